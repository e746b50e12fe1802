/*
 * Shows the name of a scan file and offers an export under an editable name. Init comes before the
 * dialog is shown, as OnInitDialog fills the controls from what it stored. ReadControls then
 * copies the controls into the members and UpdateControls copies the members back, so a change has
 * to be read before it is shown. OnOK completes the name, calls m_exporter with the full path and
 * closes the page if that gives 1 or the export is off.
 */
#include "onboard/scan/wizard/ScanCompleteDlg.h"

#include <QLabel>
#include <QLineEdit>

#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Longest name a file system here takes.
constexpr int kMaxNameChars = 255;

// The name with the extension, unless it ends in it already; 0 with the
// reason when the name cannot be a file's.
int addExtension(const QString& name, const QString& extension, QString& result, QString& error)
{
    if (!CProjectFiles::IsAsciiOnly(name)) {
        error = CLoadStr(CScanCompleteDlg::TextNotAscii).arg(name);
        return 0;
    }
    QString out = name;
    // With xml, "site" and "site." both become "site.xml", while "site.XML" stays as it is. The
    // limit below counts the finished name: 251 characters plus ".xml" just reach 255.
    const QString dotted = u'.' + extension;
    if (!out.endsWith(dotted, Qt::CaseInsensitive))
        out += out.endsWith(u'.') ? extension : dotted;
    // Dots alone name a folder, not a file.
    if (QString(name).remove(u'.').trimmed().isEmpty() || out.size() > kMaxNameChars) {
        error = CLoadStr(CScanCompleteDlg::TextNotAName).arg(name);
        return 0;
    }
    result = out;
    return 1;
}

} // namespace

CScanCompleteDlg::CScanCompleteDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CScanCompleteDlg::~CScanCompleteDlg() = default;

QString CScanCompleteDlg::DefaultExportName(const QString& folder)
{
    // The folder ends in its separator: the name is the part before it.
    QString path = folder;
    while (!path.isEmpty() && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    // The trailing separators are gone by now, else the last part of the path would be empty.
    // "C:\Jobs\North\" becomes "C:/Jobs/North" and gives "North_Scan.xml".
    path.replace(u'\\', u'/');
    return CProjectFiles::GetFileNameFromPath(path) + QStringLiteral("_Scan.xml");
}

void CScanCompleteDlg::Init(const QString& folder, const QString& scanFileName)
{
    // OnOK joins the folder and the name without adding a separator, so the folder has to end in
    // one.
    m_folder = folder;
    m_scanFileName = scanFileName;
    m_exportName = DefaultExportName(folder);
}

int CScanCompleteDlg::CheckFileName(const QString& name, QString& result, QString& error)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        error = CLoadStr(TextEmptyName);
        return 0;
    }
    // One refused character is enough to end the check, but the message lists them all, parted by
    // spaces. On a refusal result stays untouched.
    const QString refused = QString::fromLatin1(RefusedChars);
    for (const QChar c : trimmed) {
        if (refused.contains(c)) {
            QString list;
            for (const QChar r : refused)
                list += r + QStringLiteral(" ");
            error = CLoadStr(TextRefusedChars) + u' ' + list;
            return 0;
        }
    }
    return addExtension(trimmed, QStringLiteral("xml"), result, error);
}

BOOL CScanCompleteDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(5);
    SetHelpPage(QStringLiteral("scan_complete.htm"));
    CXGDialog::OnInitDialog();

    m_fileLabel.Create(this, CRect(), IdFileLabel, CLoadStr(TextFileLabel));
    m_fileName.Create(this, CRect(), IdFileName);
    if (auto* l = qobject_cast<QLabel*>(m_fileName.GetWidget()))
        l->setWordWrap(true);
    m_exportBox.Create(this, CRect(), IdExport);
    m_exportBox.SetWindowText(CLoadStr(TextExportOption));
    m_nameEdit.Create(this, CRect(), IdExportName);
    m_nameEdit.Init(CEditEx::StyleLimit256, nullptr);
    m_nameEdit.SetWindowText(m_exportName);
    LayOut();
    UpdateControls();
    return TRUE;
}

void CScanCompleteDlg::LayOut()
{
    if (!m_fileName.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(8);
    const int left = client.left + margin;
    const int width = client.Width() - 2 * margin;
    const int line = DlgScaleY(22);
    int y = client.top + GetHeaderHeight() + DlgScaleY(8);
    m_fileLabel.MoveWindow(left, y, width, line);
    y += line;
    m_fileName.MoveWindow(left, y, width, line);
    y += line + DlgScaleY(10);
    m_exportBox.MoveWindow(left, y, width, line);
    y += line + DlgScaleY(4);
    m_nameEdit.MoveWindow(left, y, width, DlgScaleY(24));
}

void CScanCompleteDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    LayOut();
}

void CScanCompleteDlg::UpdateControls()
{
    if (!IsCreated() || !m_fileName.IsCreated())
        return;
    m_fileName.SetWindowText(m_scanFileName);
    m_exportBox.SetCheck(m_export);
    m_nameEdit.EnableWindow(m_export == 1 ? TRUE : FALSE);
    // Setting the text of a QLineEdit moves its cursor to the end and drops the selection, so an
    // unchanged name is left alone.
    if (m_nameEdit.GetWindowText() != m_exportName)
        m_nameEdit.SetWindowText(m_exportName);
}

void CScanCompleteDlg::ReadControls()
{
    if (!m_fileName.IsCreated())
        return;
    m_export = m_exportBox.GetCheck() ? 1 : 0;
    m_exportName = m_nameEdit.GetWindowText();
}

void CScanCompleteDlg::OnOptionClicked()
{
    // The box is read first: UpdateControls sets it from m_export and would otherwise undo the
    // click.
    ReadControls();
    UpdateControls();
}

void CScanCompleteDlg::OnOK()
{
    ReadControls();
    // With the export off the name is neither used nor editable: it cannot
    // keep the page open.
    if (m_export == 1) {
        QString name, error;
        const bool named = CheckFileName(m_exportName, name, error) == 1;
        if (named) {
            // The completed name goes into the edit before the export, so that a failed write
            // leaves the user with the name that was tried.
            m_exportName = name;
            UpdateControls();
        }
        const QString path = m_folder + m_exportName;
        // A missing m_exporter counts as a failed write, like any result but 1. A refused name
        // never reaches the exporter and keeps the error from CheckFileName.
        if (named && !(m_exporter && m_exporter(path) == 1))
            error = CLoadStr(TextNotWritten).arg(path);
        else if (named)
            error.clear();
        if (!error.isEmpty()) {
            CPrompt(CLoadStr(TextBoxTitle), this).ShowMessage(error);
            m_nameEdit.SetFocus();
            // The whole name selected, its end in view.
            if (auto* e = qobject_cast<QLineEdit*>(m_nameEdit.GetWidget())) {
                e->setCursorPosition(0);
                e->end(true);
            } else {
                m_nameEdit.SetSel(0, -1);
            }
            return;
        }
    }
    CXGDialog::OnOK();
}

LRESULT CScanCompleteDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A WM_COMMAND from a control carries the notification in the high word and the control's id
    // in the low word; only clicks on the export box are taken here.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IdExport) {
        OnOptionClicked();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
