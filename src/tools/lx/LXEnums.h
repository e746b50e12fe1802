#pragma once

#include <QString>
#include <QStringList>

class FStream;

// An enumeration of LandXML words. The value is the index of the word in the
// list; parseString answers -1 for a word it does not know (compared ignoring
// case, since files from other programs vary in case).
template <typename Tag>
struct LXEnum
{
    using value_type = int;
    static const QStringList& words();
    static int parseString(const QString& text)
    {
        const QStringList& w = words();
        const QString t = text.trimmed();
        for (int i = 0; i < w.size(); ++i) {
            if (w[i].compare(t, Qt::CaseInsensitive) == 0) {
                return i;
            }
        }
        return -1;
    }
    static bool parse(const QString& text, int& out)
    {
        const int v = parseString(text);
        if (v < 0) {
            return false;
        }
        out = v;
        return true;
    }
    // An index outside the list writes nothing.
    static QString toString(int v)
    {
        const QStringList& w = words();
        return (v >= 0 && v < w.size()) ? w[v] : QString();
    }
    static void streamOut(FStream& s, int v);
};

#define LX_DECLARE_ENUM(Name) \
    struct Name##Tag; \
    using Name = LXEnum<Name##Tag>; \
    template <> const QStringList& LXEnum<Name##Tag>::words(); \
    template <> void LXEnum<Name##Tag>::streamOut(FStream& s, int v);

LX_DECLARE_ENUM(EnumStateType)
LX_DECLARE_ENUM(EnumParcelStateType)
LX_DECLARE_ENUM(EnumParcelClass)
LX_DECLARE_ENUM(EnumMetArea)
LX_DECLARE_ENUM(EnumMetLinear)
LX_DECLARE_ENUM(EnumMetVolume)
LX_DECLARE_ENUM(EnumMetTemperature)
LX_DECLARE_ENUM(EnumMetPressure)
LX_DECLARE_ENUM(EnumImpArea)
LX_DECLARE_ENUM(EnumImpLinear)
LX_DECLARE_ENUM(EnumImpVolume)
LX_DECLARE_ENUM(EnumImpTemperature)
LX_DECLARE_ENUM(EnumImpPressure)
LX_DECLARE_ENUM(EnumAngularType)
LX_DECLARE_ENUM(EnumClockwise)
LX_DECLARE_ENUM(EnumCurveType)
LX_DECLARE_ENUM(EnumSpiralType)
LX_DECLARE_ENUM(EnumSurfType)
LX_DECLARE_ENUM(EnumSurvPntType)
LX_DECLARE_ENUM(EnumSideofRoadType)
LX_DECLARE_ENUM(EnumZoneCategoryType)
LX_DECLARE_ENUM(EnumZoneSlopeType)
LX_DECLARE_ENUM(EnumZoneTransitionType)
