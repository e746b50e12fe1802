#include "job/points/db/PointMessages.h"

#include "platform/mfc/App.h"
#include "tools/base/QVBaseApp.h"

QString PointText(int id)
{
    const QString t = CLoadStr(id);
    return t.isEmpty() ? QStringLiteral("[%1]").arg(id) : t;
}

void PointMessage(const QString& title, const QString& body)
{
    AfxMessageBox(body, MB_OK, title);
}

bool PointAskYesNo(const QString& title, const QString& question)
{
    return AfxMessageBox(question, MB_YESNO, title) == IDYES;
}
