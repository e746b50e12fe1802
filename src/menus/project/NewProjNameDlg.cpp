/*
 * Asks for the name of a new project and shows below it the summary the engine makes of it. The
 * name moves from the edit box into m_strName and through Validate into the engine; RefreshSummary
 * then reads the summary back from there. Leaving the box takes this path without checking the
 * name, while OK checks it first and closes the dialog only when it passes. The options menu edits
 * a copy of the engine, which replaces the original on OK. Without an engine the dialog still
 * takes a name but fills in no summary.
 */
#include "menus/project/NewProjNameDlg.h"

#include <QFont>
#include <QWidget>

#include "menus/project/NewProjEngine.h"
#include "menus/Menu1Dlg.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {
constexpr int TextNameRefused = 22109;
constexpr int TextUnitsItem = 20402, TextCoordSysItem = 20483, TextFilesItem = 15922, TextJobItem = 23386;
constexpr int BitmapUnits = 3050, BitmapCoordSys = 3052, BitmapFiles = 696, BitmapJob = 3054;

// The orientation is read once, while the dialog is constructed; with no application object the
// portrait template is used.
UINT NameTemplate()
{
    CQVBaseApp* app = DlgBaseApp();
    return (app && app->IsLandscape()) ? CNewProjNameDlg::TemplateLandscape : CNewProjNameDlg::TemplatePortrait;
}
} // namespace

CNewProjNameDlg::CNewProjNameDlg() : CXGDialog(NameTemplate(), nullptr) {}

CNewProjNameDlg::~CNewProjNameDlg() = default;

// The dialog keeps the pointer without owning it, so the engine must live as long as the dialog
// uses it. Null is accepted and leaves the dialog without an engine.
void CNewProjNameDlg::SetEngine(CNewProjEngine* engine)
{
    m_engine = engine;
    if (m_engine)
        m_engine->ProjectFiles().SetUseTemplateFlag(1);
}

// Both boxes are tested for a widget first, so a call before OnInitDialog does nothing. The name
// is written only when it differs from the box's text.
void CNewProjNameDlg::RefreshSummary()
{
    if (m_engine && m_summary.GetWidget())
        m_summary.SetWindowText(m_engine->GetSummary());
    if (m_nameEdit.GetWidget() && m_nameEdit.GetWindowText() != m_strName)
        m_nameEdit.SetWindowText(m_strName);
}

// Returns 1 when the name was taken, 0 when the box does not exist yet or a check failed. With
// okFlag 0 even an unfinished name reaches the engine, so that the summary can follow it; OK reads
// the box again and checks it then.
int CNewProjNameDlg::Validate(int okFlag)
{
    if (!m_nameEdit.GetWidget())
        return 0;
    m_strName = m_nameEdit.GetWindowText();
    if (!m_engine)
        return 1;
    if (okFlag == 1) {
        QString why;
        if (!m_engine->CheckProjectName(m_strName, &why)) {
            // An engine without a folder refuses silently.
            if (!why.isEmpty()) {
                CPrompt prompt(CLoadStr(TextNameRefused), this);
                prompt.ShowMessage(why);
            }
            // The whole refused name is selected, so typing replaces it.
            m_nameEdit.SetFocus();
            m_nameEdit.SetSel(0, -1);
            m_nameEdit.ScrollCaret();
            return 0;
        }
        // Asked only once the name has passed; a 0 here keeps the dialog open, and this call does
        // not hand the name to the engine.
        if (!m_engine->CheckAutomapTemplate())
            return 0;
    }
    m_engine->SetProjectName(m_strName);
    return 1;
}

// Validate(0) puts the current name into the engine before the copy is taken. Without it, OK in
// the menu would bring back the name the engine held before.
void CNewProjNameDlg::OnOptions()
{
    if (!Validate(0))
        return;
    // Every page works on a copy that only the menu's OK hands back.
    CNewProjEngine copy;
    if (m_engine)
        copy = *m_engine;
    for (;;) {
        CMenu1Dlg menu(this);
        menu.SetTitle(CLoadStr(TextOptions));
        menu.SetButtonLayout(1);
        menu.AddItem(CLoadStr(TextUnitsItem), ItemUnits, BitmapUnits, 0, 1);
        menu.AddItem(CLoadStr(TextCoordSysItem), ItemCoordSys, BitmapCoordSys, 0, 1);
        menu.AddItem(CLoadStr(TextFilesItem), ItemFiles, BitmapFiles, 0, 1);
        menu.AddItem(CLoadStr(TextJobItem), ItemJob, BitmapJob, 0, 1);
        const int result = menu.RunMenu(1);
        // A chosen page edits the copy and the loop then shows the menu again, so several pages
        // can be visited in one go. Choosing units, then the job page, then Cancel drops both
        // edits together with the copy.
        if (result == CMenu1Dlg::ResultChosen) {
            switch (menu.GetChosenId()) {
            case ItemUnits: copy.EditUnits(); break;
            case ItemCoordSys: copy.EditCoordSys(); break;
            case ItemFiles: copy.EditProjectFiles(); break;
            case ItemJob: copy.EditJobInfo(); break;
            default: break;
            }
        } else if (result == CMenu1Dlg::ResultOk) {
            if (m_engine)
                *m_engine = copy;
            break;
        } else if (result == CMenu1Dlg::ResultCancel) {
            break;
        }
    }
    RefreshSummary();
}

BOOL CNewProjNameDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetMiddleButton(CLoadStr(TextOptions), ImageOptions, -1);
    m_nameEdit.Create(this, CRect(), IdName);
    m_summary.Create(this, CRect(), IdSummary);
    CXGDialog::OnInitDialog();
    m_nameEdit.Init(CEditEx::StyleLimit256);
    QFont font(QStringLiteral("Courier New"));
    font.setBold(true);
    if (QWidget* w = m_summary.GetWidget())
        w->setFont(font);
    m_summary.SetReadOnly(TRUE);
    m_nameEdit.SetWindowText(m_strName);
    RefreshSummary();
    m_relayout = true;
    // The focus is set by hand, so FALSE is returned to keep it there, as in MFC.
    m_nameEdit.SetFocus();
    return FALSE;
}

void CNewProjNameDlg::OnOK()
{
    if (Validate(1) == 1)
        CXGDialog::OnOK();
}

BOOL CNewProjNameDlg::OnCommand(UINT id)
{
    if (id == IdOptions) {
        OnOptions();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CNewProjNameDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Leaving the name shows the file names derived from it; no message.
    if (message == WM_COMMAND && LOWORD(wParam) == IdName && HIWORD(wParam) == EN_KILLFOCUS) {
        if (Validate(0) == 1)
            RefreshSummary();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CNewProjNameDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the fields are still laid out whatever that paint does
    // to the flag.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

// The summary takes all the height between the name and the bottom buttons, or the client area's
// end when there is no left button. With a gap of 4 and a line of 18, the name box is 22 high and
// the summary starts 26 below the name's top.
void CNewProjNameDlg::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(18);
    int bottom = client.bottom;
    if (CBottomButton* b = GetLeftButton(); b && b->GetWidget())
        bottom = b->GetWidget()->geometry().top();
    const int top = client.top + GetHeaderHeight() + gap;
    m_nameEdit.MoveWindow(client.left + gap, top, client.Width() - 2 * gap, line + 4);
    const int summaryTop = top + line + 4 + gap;
    m_summary.MoveWindow(client.left + gap, summaryTop, client.Width() - 2 * gap, bottom - gap - summaryTop);
}
