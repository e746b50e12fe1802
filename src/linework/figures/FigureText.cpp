/*
 * Both lookups share CLoadStr and differ only in handling an empty text.
 */
#include "linework/figures/FigureText.h"

#include "tools/base/QVBaseApp.h"

QString FigureText(int id)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QStringLiteral("[%1]").arg(id) : t;
}

QString FigureTextOrEmpty(int id) { return CLoadStr(id); }
