/*
 * Maps the surface values to their LandXML words and back; the way back searches through ToString,
 * so each word is spelt in one place.
 */
#include "tools/figures/DtmAttribute.h"

QString DtmAttribute::ToString(int value)
{
    switch (value) {
    case Breakline:
        return QStringLiteral("breakline");
    case Ignore:
        return QStringLiteral("ignore");
    default:
        return QStringLiteral("null");
    }
}

bool DtmAttribute::FromString(const QString& word, int& value)
{
    for (const int v : {Null, Breakline, Ignore}) {
        if (word == ToString(v)) {
            value = v;
            return true;
        }
    }
    return false;
}
