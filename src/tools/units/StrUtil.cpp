#include "tools/units/StrUtil.h"

bool str_isIntStr(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString str_whitespaceChop(const QString& text)
{
    return text.trimmed();
}
