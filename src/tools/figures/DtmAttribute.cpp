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
