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

// An enumeration whose stored values count from 1, so that 0 means none:
// the first word is 1.
template <typename Tag>
struct LXEnumFrom1
{
    using value_type = int;
    static int parseString(const QString& text)
    {
        const int v = LXEnum<Tag>::parseString(text);
        return v < 0 ? -1 : v + 1;
    }
    static bool parse(const QString& text, int& out)
    {
        if (!LXEnum<Tag>::parse(text, out)) {
            return false;
        }
        ++out;
        return true;
    }
    static QString toString(int v) { return LXEnum<Tag>::toString(v - 1); }
    static void streamOut(FStream& s, int v) { LXEnum<Tag>::streamOut(s, v - 1); }
};

// The word list and writer of an enumeration's tag.
#define LX_DECLARE_ENUM_WORDS(Name) \
    struct Name##Tag; \
    template <> const QStringList& LXEnum<Name##Tag>::words(); \
    template <> void LXEnum<Name##Tag>::streamOut(FStream& s, int v);
#define LX_DECLARE_ENUM(Name) \
    LX_DECLARE_ENUM_WORDS(Name) \
    using Name = LXEnum<Name##Tag>;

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
#define LX_DECLARE_ENUM_FROM1(Name) \
    LX_DECLARE_ENUM_WORDS(Name) \
    using Name = LXEnumFrom1<Name##Tag>;

// 1 right, 2 left, 3 both.
LX_DECLARE_ENUM_FROM1(EnumSideofRoadType)
// 1 slope in percent, 2 vertical offset.
LX_DECLARE_ENUM_FROM1(EnumZoneVertType)
LX_DECLARE_ENUM(EnumZoneSurfaceType)
LX_DECLARE_ENUM(EnumXsVolCalcMethodType)
LX_DECLARE_ENUM(EnumZoneCategoryType)
LX_DECLARE_ENUM(EnumZoneTransitionType)
