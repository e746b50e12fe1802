/*
 * Finds, stores, removes and writes objects kept by name. The point-rule look-up asks the design
 * host how names compare and falls back to the exact look-up by calling itself. No function here
 * deletes an object, so ownership stays with the callers.
 */
#include "design/NameMap.h"

#include <QSet>

#include "design/DesignHost.h"

int FindInNameMap(const NameMap& map, const QString& name, Object*& out, int mode)
{
    if (mode == NameMapExact) {
        auto it = map.constFind(name);
        if (it == map.constEnd()) {
            return 0;
        }
        out = it.value();
        return 1;
    }
    if (mode == NameMapExistsNoCase) {
        const QString wanted = name.toLower();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            if (it.key().toLower() == wanted) {
                return 1;
            }
        }
        return 0;
    }
    const DesignHost& host = designHost();
    if (host.alphaNumericIds() && !host.alphaNumericCaseSensitive()) {
        // Two keys are tried, all upper case and then all lower case: "Ab1" looks for "AB1", then
        // "ab1".
        auto it = map.constFind(name.toUpper());
        if (it == map.constEnd()) {
            it = map.constFind(name.toLower());
        }
        if (it == map.constEnd()) {
            return 0;
        }
        out = it.value();
        return 1;
    }
    return FindInNameMap(map, name, out, NameMapExact);
}

Object* AddToNameMap(NameMap& map, const QString& name, Object* obj)
{
    Object* old = map.value(name, nullptr);
    map.insert(name, obj);
    // Storing the same object again returns null, so a caller that deletes the result cannot
    // delete the object still in the map.
    return old == obj ? nullptr : old;
}

bool RemoveFromNameMap(NameMap& map, const QString& name)
{
    return map.remove(name) > 0;
}

void WriteMapValues(const NameMap& map, FStream& s)
{
    QSet<const Object*> seen;
    for (const Object* o : map) {
        if (o && !seen.contains(o)) {
            seen.insert(o);
            o->toXml(s);
        }
    }
}
