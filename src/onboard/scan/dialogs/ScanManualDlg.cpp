#include "onboard/scan/dialogs/ScanManualDlg.h"

#include <QLabel>
#include <limits>

#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanUnits.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {
constexpr double kNoDistance = -99999999.0;
// The labels belong to the page's layout, not to the language texts.
const char* const kLabels[CScanManualDlg::FieldCount] = {"Horizontal from:", "Horizontal to:", "Zenith from:",
                                                         "Zenith to:"};
} // namespace

CScanManualDlg::CScanManualDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CScanManualDlg::~CScanManualDlg() = default;

void CScanManualDlg::SetParameters(CScanParameters* record)
{
    if (record && record->GetPointCount() != 2) {
        record->ClearArea();
        QString ignored;
        record->AddPoint(0.0, 90.0, kNoDistance, 0, 0, ignored);
        record->AddPoint(FullCircleEnd, 130.0, kNoDistance, 0, 0, ignored);
    }
    m_record = record;
    ApplyFullCircle();
}

BOOL CScanManualDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetLeftButton(QStringLiteral("Back"), ImageBack, 0);
    SetRightButton(QStringLiteral("Next"), ImageNext, 0);
    SetHelpPage(QStringLiteral("scan_extents_partial_dome.htm"));
    CXGDialog::OnInitDialog();

    m_intro.Create(this, CRect(), IdIntro,
                   QStringLiteral("Partial Dome (Donut): A scan will be made within the constraints specified below:"));
    if (auto* l = qobject_cast<QLabel*>(m_intro.GetWidget()))
        l->setWordWrap(true);
    m_full.Create(this, CRect(), IdFullCircle);
    m_full.SetWindowText(CLoadStr(TextFullCircle));
    static constexpr UINT editIds[FieldCount] = {IdHzStart, IdHzEnd, IdZenithStart, IdZenithEnd};
    static constexpr UINT labelIds[FieldCount] = {IdHzStartLabel, IdHzEndLabel, IdZenithStartLabel, IdZenithEndLabel};
    for (int f = 0; f < FieldCount; ++f) {
        m_label[f].Create(this, CRect(), labelIds[f], QString::fromLatin1(kLabels[f]));
        m_edit[f].Create(this, CRect(), editIds[f]);
        m_edit[f].Init(CEditEx::StyleLimit256, nullptr);
    }
    LayOut();
    ShowAngles();
    return TRUE;
}

void CScanManualDlg::LayOut()
{
    if (!m_intro.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(8);
    const int left = client.left + margin;
    const int width = client.Width() - 2 * margin;
    const int line = DlgScaleY(20);
    const int gap = DlgScaleY(3);
    int y = client.top + GetHeaderHeight() + DlgScaleY(4);
    m_intro.MoveWindow(left, y, width, line * 2);
    y += line * 2 + gap;
    m_full.MoveWindow(left, y, width, line);
    y += line + gap;
    const int labelW = width * 9 / 20;
    for (int f = 0; f < FieldCount; ++f) {
        if (auto* l = qobject_cast<QLabel*>(m_label[f].GetWidget()))
            l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_label[f].MoveWindow(left, y, labelW - DlgScaleX(4), line);
        m_edit[f].MoveWindow(left + labelW, y, width - labelW, line);
        y += line + gap;
    }
}

void CScanManualDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    LayOut();
}

void CScanManualDlg::ApplyFullCircle()
{
    if (m_fullCircle != 1 || !m_record || m_record->GetPointCount() != 2)
        return;
    double v0 = 0, v1 = 0;
    m_record->GetPointData(0, nullptr, &v0);
    m_record->GetPointData(1, nullptr, &v1);
    // The stored zenith angles passed the record's checks once already.
    QString ignored;
    m_record->SetPoint(0, 0.0, v0, ignored);
    m_record->SetPoint(1, FullCircleEnd, v1, ignored);
}

void CScanManualDlg::ShowAngles()
{
    if (!IsCreated())
        return;
    if (m_record && m_record->GetPointCount() == 2) {
        double hz0 = 0, v0 = 0, hz1 = 0, v1 = 0;
        m_record->GetPointData(0, &hz0, &v0);
        m_record->GetPointData(1, &hz1, &v1);
        // As stored: the circle's orientation is not the user's business here.
        const double offset = m_record->GetOrientationOffset();
        m_text[FieldHzStart] = scanunits::FormatDegrees(hz0 - offset);
        m_text[FieldHzEnd] = scanunits::FormatDegrees(hz1 - offset);
        m_text[FieldZenithStart] = scanunits::FormatDegrees(v0);
        m_text[FieldZenithEnd] = scanunits::FormatDegrees(v1);
    }
    const BOOL hzOpen = m_fullCircle == 0 ? TRUE : FALSE;
    for (Field f : {FieldHzStart, FieldHzEnd}) {
        m_label[f].EnableWindow(hzOpen);
        m_edit[f].EnableWindow(hzOpen);
    }
    m_full.SetCheck(m_fullCircle);
    for (int f = 0; f < FieldCount; ++f)
        m_edit[f].SetWindowText(m_text[f]);
}

void CScanManualDlg::Tell(const QString& message)
{
    CPrompt(CLoadStr(TextBoxTitle), this).ShowMessage(message);
}

int CScanManualDlg::ReadAngles()
{
    if (!IsCreated() || !m_record)
        return 0;
    m_fullCircle = m_full.GetCheck() ? 1 : 0;
    double deg[FieldCount];
    for (int f = 0; f < FieldCount; ++f) {
        m_text[f] = m_edit[f].GetWindowText();
        // An unreadable text is no angle: the record refuses it.
        if (!scanunits::ReadDegrees(m_text[f], &deg[f]))
            deg[f] = std::numeric_limits<double>::quiet_NaN();
    }
    if (m_record->GetPointCount() != 2)
        SetParameters(m_record);
    QString message;
    if (!m_record->SetPoint(0, deg[FieldHzStart], deg[FieldZenithStart], message)
        || !m_record->SetPoint(1, deg[FieldHzEnd], deg[FieldZenithEnd], message)) {
        Tell(message);
        return 0;
    }
    return 1;
}

void CScanManualDlg::OnFullCircleClicked()
{
    if (!ReadAngles())
        return;
    ApplyFullCircle();
    ShowAngles();
}

void CScanManualDlg::OnOK()
{
    ReadAngles();
    EndDialog(ResultBack);
}

void CScanManualDlg::OnCancel()
{
    OnNext();
}

void CScanManualDlg::OnNext()
{
    if (!ReadAngles())
        return;
    QString message;
    if (!m_record->CheckArea(message) || !m_record->CheckResolution(message)) {
        Tell(message);
        return;
    }
    EndDialog(ResultNext);
}

LRESULT CScanManualDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdFullCircle && HIWORD(wParam) == BN_CLICKED) {
        OnFullCircleClicked();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
