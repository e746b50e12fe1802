/*
 * Turns the numeric attributes of stored points into display names. Each getter looks its number
 * up in its own fixed table through one shared helper, so unknown numbers are treated alike. The
 * names are literals and do not pass through the language module.
 */
#include "tools/base/QVBaseApp.h"

#include <map>

namespace {

QString named(const std::map<int, const char*>& names, int value)
{
    const auto it = names.find(value);
    return it != names.end() ? QString::fromLatin1(it->second) : QStringLiteral("?%1").arg(value);
}

} // namespace

QString CQVBaseApp::GetCgPntStringRole(int role)
{
    static const std::map<int, const char*> names = {
        {0, "None"},     {1, "Measured"}, {2, "Stake list"}, {3, "Staked"},  {4, "Edited"},
        {5, "Computed"}, {6, "Entered"},  {7, "Imported"},   {8, "Located"},
    };
    return named(names, role);
}

QString CQVBaseApp::GetCgPntStringDTM(int dtm)
{
    // The numbers have a gap, so the table is keyed rather than indexed: 12 gives "Not set", while
    // 3 gives "?3".
    static const std::map<int, const char*> names = {
        {0, "None"}, {1, "Include"}, {2, "Exclude"}, {12, "Not set"}};
    return named(names, dtm);
}

QString CQVBaseApp::GetCgPntStringPnt(int type)
{
    static const std::map<int, const char*> names = {
        {0, "Monument"}, {1, "Control"}, {2, "Traverse"}, {3, "Side shot"}};
    return named(names, type);
}

QString CQVBaseApp::GetCgPntStringGeometry(int geometry)
{
    static const std::map<int, const char*> names = {{0, "None"}, {1, "Point"}, {2, "Line"}};
    return named(names, geometry);
}
