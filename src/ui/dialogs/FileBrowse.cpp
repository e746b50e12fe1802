/*
 * Wraps the chooser dialog so that callers need not include its header: settings and results pass
 * straight through to one CFileBrowseQV that lives as long as this object. The name and extension
 * are cut from the dialog's path on each call.
 */
#include "ui/dialogs/FileBrowse.h"

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"

CFileBrowse::CFileBrowse() : m_dlg(std::make_unique<CFileBrowseQV>(nullptr)) {}

// Defined here because unique_ptr needs the complete dialog type to delete it.
CFileBrowse::~CFileBrowse() = default;

void CFileBrowse::SetFlags(int flags)
{
    m_dlg->SetFlags(flags);
}

void CFileBrowse::SetFolder(const QString& folder)
{
    m_dlg->SetFolder(folder);
}

void CFileBrowse::SetFilter(const QString& pattern, const QString& description)
{
    m_dlg->SetFilter(pattern, description);
}

void CFileBrowse::SetTitle(const QString& title)
{
    m_dlg->SetTitle(title);
}

void CFileBrowse::SetHelpPage(const QString& page)
{
    m_dlg->SetHelpPage(page);
}

int CFileBrowse::DoModal()
{
    return m_dlg->DoModal() == IDOK ? IDOK : IDCANCEL;
}

QString CFileBrowse::GetPathName() const
{
    return m_dlg->GetPathName();
}

QString CFileBrowse::GetFileName() const
{
    const QString path = m_dlg->GetPathName();
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole text.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString CFileBrowse::GetFolderPath() const
{
    return m_dlg->GetFolder();
}

QString CFileBrowse::GetFileExt() const
{
    // A dot in a folder name is no extension of the file.
    const QString name = GetFileName();
    const int dot = name.lastIndexOf(u'.');
    // "/data/plan.old.TXT" gives "txt"; a name ending in a dot gives empty text.
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

void CFileBrowse::ReportFileWritten()
{
    ShowFileWritten(m_dlg->GetTitle(), m_dlg->GetPathName());
}

void CFileBrowse::ShowFileWritten(const QString& title, const QString& path)
{
    CPrompt prompt(title, nullptr, 4);
    prompt.ShowMessage(CLoadStr(CFileBrowseQV::TextWritten).arg(path));
}
