/*
 * Asks for the code and name of a new figure and shows the sequence number it would get.
 * OnInitDialog picks a starting code, ComputeSequence derives the number from it, and Fill puts
 * the result on the controls; choosing another code repeats the last two steps. The typed name
 * travels the other way through Read, when the edit loses the focus and on OK. No figure is
 * created here: the public members hold the answer once the dialog ends with IDOK.
 */
#include "linework/figures/DlgNewFig.h"

#include "design/DesignHost.h"
#include "job/automap/DlgAutomapList.h"
#include "linework/figures/CFigures.h"
#include "tools/EdFcfDocBase.h"
#include "tools/FeatureControl.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

CDlgNewFig::CDlgNewFig(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CDlgNewFig::~CDlgNewFig() = default;

BOOL CDlgNewFig::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("New_Figure.htm"));
    SetButtonLayout(1);
    m_nameEdit.Create(this, CRect(), IdName);
    m_identLabel.Create(this, CRect(), IdIdent, QString());
    CXGDialog::OnInitDialog();
    m_codeButton.Initialize(this, IdCode, 0, CLoadStr(TextCode));
    m_codeButton.EnableLargeFont();
    m_nameEdit.Init(CEditEx::StyleLimit256);

    // The active figure's feature decides the starting code. Without one it is the current code of
    // the automap services, or an empty code when that callback is not set.
    auto* figures = dynamic_cast<CFigures*>(designHost().jobFigures());
    const FigInfo* current = figures ? figures->GetActiveFigure() : nullptr;
    if (current && current->feature) {
        m_code = current->feature->GetCode();
    } else {
        const AutomapDlgServices& s = automapDlgServices();
        m_code = s.currentCode ? s.currentCode() : QString();
    }
    ComputeSequence();
    Fill();
    m_nameEdit.SetFocus();
    return FALSE;
}

void CDlgNewFig::ComputeSequence()
{
    const CEdFcfDocBase* doc = designHost().featureDoc();
    const FeatureControl* feature = doc ? doc->FindFeatNotDefault(m_code) : nullptr;
    auto* figures = dynamic_cast<CFigures*>(designHost().jobFigures());
    // A code without a feature of its own gives 0, so code "ABC" would then be shown as "ABC:0".
    m_sequence = (feature && figures) ? figures->NextFeatureSequence(feature) : 0;
}

void CDlgNewFig::Fill()
{
    m_ident = m_code + QStringLiteral(":") + QString::number(m_sequence);
    m_identLabel.SetWindowText(m_ident);
    m_nameEdit.SetWindowText(m_name);
    const QString shown = (m_code.isEmpty() || m_code == QStringLiteral(" ")) ? CLoadStr(TextNoCode) : m_code;
    m_codeButton.SetWindowText(shown);
}

int CDlgNewFig::Read()
{
    const QString name = m_nameEdit.GetWindowText();
    // A name of exactly 32 characters passes; a longer one leaves m_name as it was.
    if (name.size() > MaxNameLength)
        return 0;
    m_name = name;
    return 1;
}

void CDlgNewFig::OnOK()
{
    if (!Read()) {
        // The framework's length check: the dialog stays open.
        CPrompt(GetTitle(), this).ShowMessage(CLoadStr(TextNameTooLong).arg(MaxNameLength));
        m_nameEdit.SetFocus();
        return;
    }
    EndDialog(IDOK);
}

void CDlgNewFig::OnChooseCode()
{
    const AutomapDlgServices& s = automapDlgServices();
    QString code = m_code;
    // The translation works on a copy, so a result other than 1 keeps the old code and its
    // sequence.
    if (s.translateCode && s.translateCode(code) == 1) {
        m_code = code;
        ComputeSequence();
    }
    Fill();
}

BOOL CDlgNewFig::OnCommand(UINT id)
{
    if (id == IdCode) {
        OnChooseCode();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

LRESULT CDlgNewFig::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdName && HIWORD(wParam) == EN_KILLFOCUS) {
        Read();
        Fill();
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CDlgNewFig::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    // The controls are placed on the first paint, through m_relayout, and again when the base
    // needed a layout before it painted.
    if (base || m_relayout) {
        const CRect client = GetClientRect();
        const int gap = DlgScaleX(4);
        const int line = DlgScaleY(22);
        int y = client.top + GetHeaderHeight() + DlgScaleY(6);
        m_codeButton.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, DlgScaleY(32));
        y += DlgScaleY(36);
        m_identLabel.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, line);
        y += line + DlgScaleY(4);
        m_nameEdit.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, line);
        m_relayout = false;
    }
}
