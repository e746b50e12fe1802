#pragma once
// The answers that make a new project in the start dialogs, for tests and
// benches that start the real program. No test framework here.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "platform/mfc/ModalScript.h"

namespace apptest {

// Types the name into the new-project name dialog and presses OK. A missing
// automap template would be asked about; the program's is made here (a
// header-only library), as a user who has one would.
inline int AnswerNewProjectName(CDialog* dlg, const QString& name)
{
    auto* named = dynamic_cast<CNewProjNameDlg*>(dlg);
    if (!named || !named->GetEngine())
        return IDCANCEL;
    const QString templ = named->GetEngine()->GetProjectFiles().GetAutomapTemplateFile(1);
    if (!templ.isEmpty() && !QFileInfo::exists(templ)) {
        QDir().mkpath(QFileInfo(templ).absolutePath());
        QFile f(templ);
        if (f.open(QIODevice::WriteOnly))
            f.write(CQuorvexDoc::AutomapHeader);
    }
    named->NameEdit().SetWindowText(name);
    return IDOK;
}

// The start dialog's answers: "New" in the project manager, then the name.
inline void QueueNewProject(const QString& name)
{
    ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
    ModalScript::QueueAnswer([name](CDialog* dlg, const QString&) { return AnswerNewProjectName(dlg, name); });
}

} // namespace apptest
