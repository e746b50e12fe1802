/*
 * Collects the directions that bound the scan area and lets the user go on only when they suit the
 * scan type. Button clicks arrive in WindowProc and act on the shared record, after which
 * UpdateControls reads it again to refresh the hint, the count and the Next button. Points are
 * measured by the scan driver, which appends them to the same record. OnNext repeats the count
 * checks and adds the record's own area and resolution checks before it closes the dialog.
 */
#include "onboard/scan/dialogs/ScanExtentsDlg.h"

#include <QLabel>
#include <algorithm>

#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {
constexpr int TextAddTip = 15727, TextAddCaption = 15728;
constexpr int TextClearTip = 15773, TextClearCaption = 15774, TextLaser = 15775;

T2* instrument()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->GetT2() : nullptr;
}
} // namespace

CScanExtentsDlg::CScanExtentsDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CScanExtentsDlg::~CScanExtentsDlg() = default;

// Empties the record's area, so points from an earlier visit are lost. Call it before the dialog
// opens, since OnInitDialog looks at the scan type just once to hide controls. The record is not
// owned.
void CScanExtentsDlg::SetParameters(CScanParameters* record)
{
    if (record)
        record->ClearArea();
    m_record = record;
}

BOOL CScanExtentsDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetLeftButton(QStringLiteral("Back"), ImageBack, 0);
    SetRightButton(QStringLiteral("Next"), ImageNext, 0);
    SetHelpPage(QStringLiteral("scan_extents.htm"));
    CXGDialog::OnInitDialog();

    m_hint.Create(this, CRect(), IdHint);
    if (auto* l = qobject_cast<QLabel*>(m_hint.GetWidget())) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_count.Create(this, CRect(), IdCount);
    m_add.Initialize(this, IdAddPoint, 0, CLoadStr(TextAddTip));
    m_add.SetWindowText(CLoadStr(TextAddCaption));
    m_clear.Initialize(this, IdClear, 0, CLoadStr(TextClearTip));
    m_clear.SetWindowText(CLoadStr(TextClearCaption));
    m_laser.Initialize(this, IdLaser, 0, CLoadStr(TextLaser));
    m_laser.SetWindowText(CLoadStr(TextLaser));
    // A full dome takes no area points, so the controls for them are hidden.
    if (m_record && m_record->GetScanType() == CScanParameters::TypeFullDome)
        for (CWnd* w : std::initializer_list<CWnd*>{&m_count, &m_add, &m_clear, &m_laser})
            w->ShowWindow(SW_HIDE);
    LayOut();
    UpdateControls();
    return TRUE;
}

void CScanExtentsDlg::LayOut()
{
    // A size message can come before OnInitDialog has created the child windows; there is nothing
    // to place then.
    if (!m_hint.IsCreated())
        return;
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(8);
    const int left = client.left + margin;
    const int width = client.Width() - 2 * margin;
    int y = client.top + GetHeaderHeight() + DlgScaleY(6);
    const int line = DlgScaleY(20);
    m_hint.MoveWindow(left, y, width, line * 2);
    y += line * 2 + DlgScaleY(4);
    m_count.MoveWindow(left, y, width, line);
    y += line + DlgScaleY(6);
    const int gap = DlgScaleX(6);
    // Three buttons and two gaps fill the width: 300 with gaps of 6 gives 96 each, starting 0, 102
    // and 204 from the left margin.
    const int buttonW = (width - 2 * gap) / 3;
    const int buttonH = DlgScaleY(28);
    m_add.MoveWindow(left, y, buttonW, buttonH);
    m_clear.MoveWindow(left + buttonW + gap, y, buttonW, buttonH);
    m_laser.MoveWindow(left + 2 * (buttonW + gap), y, buttonW, buttonH);
}

void CScanExtentsDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    LayOut();
}

void CScanExtentsDlg::UpdateControls()
{
    if (!m_record || !IsCreated())
        return;
    const int type = m_record->GetScanType();
    const int points = m_record->GetPointCount();
    int hint = 0;
    if (type == CScanParameters::TypeRectangle)
        hint = TextHintRectangle;
    else if (type == CScanParameters::TypePolygon)
        hint = TextHintPolygon;
    else if (type == CScanParameters::TypeFullDome)
        hint = TextHintFullDome;
    m_hint.SetWindowText(hint ? CLoadStr(hint) : QString());
    m_count.SetWindowText(CLoadStr(TextCount).arg(points));
    // Types without a required point count leave Next enabled. Three points also enable it for a
    // rectangle; OnNext then explains and clears them.
    bool next = true;
    if (type == CScanParameters::TypeRectangle)
        next = points >= 2;
    else if (type == CScanParameters::TypePolygon)
        next = points >= 3;
    if (CBottomButton* right = GetRightButton())
        right->EnableWindow(next ? TRUE : FALSE);
}

void CScanExtentsDlg::Tell(const QString& message)
{
    CPrompt(CLoadStr(TextBoxTitle), this).ShowMessage(message);
}

void CScanExtentsDlg::OnAddPoint()
{
    if (!m_record || !IsCreated())
        return;
    if (m_record->GetScanType() == CScanParameters::TypeRectangle && m_record->GetPointCount() == 2) {
        CPrompt ask(CLoadStr(TextMakePolygonTitle), this);
        if (ask.AskYesNo(CLoadStr(TextMakePolygon)) != 1)
            return;
        // The type changes before the shot, so it stays a polygon even if the measurement fails;
        // Next then waits for a third point.
        m_record->SetScanType(CScanParameters::TypePolygon);
    }
    T2* t2 = instrument();
    if (CScanDriver* driver = t2 ? t2->GetScanDriver() : nullptr) {
        // The driver appends the point, or says why it could not.
        driver->SetParameters(m_record);
        driver->MeasureAreaPoint();
    }
    UpdateControls();
}

void CScanExtentsDlg::OnClearPoints()
{
    if (!m_record || !IsCreated())
        return;
    // The scan type stays, so a rectangle that became a polygon remains one.
    m_record->ClearArea();
    UpdateControls();
}

void CScanExtentsDlg::OnLaserPointer()
{
    if (!IsCreated())
        return;
    if (T2* t2 = instrument())
        t2->SetLaserPointer(1);
    UpdateControls();
}

// Handled as Next, so the same checks apply before the dialog closes.
void CScanExtentsDlg::OnCancel()
{
    OnNext();
}

void CScanExtentsDlg::OnNext()
{
    if (!m_record || !IsCreated())
        return;
    const int type = m_record->GetScanType();
    const int points = m_record->GetPointCount();
    // With too many corners the area is emptied and the user starts again; with too few, a point
    // already measured is kept.
    if (type == CScanParameters::TypeRectangle && points >= 3) {
        Tell(CLoadStr(TextRectangleTooMany));
        m_record->ClearArea();
        UpdateControls();
        return;
    }
    if (type == CScanParameters::TypeRectangle && points <= 1) {
        Tell(CLoadStr(TextRectangleTooFew));
        return;
    }
    if (type == CScanParameters::TypePolygon && points < 3) {
        Tell(CLoadStr(TextPolygonTooFew));
        return;
    }
    QString message;
    if ((type == CScanParameters::TypeRectangle || type == CScanParameters::TypePartialDome)
        && !m_record->CheckArea(message)) {
        Tell(message);
        return;
    }
    // Corners 0.05 degrees apart pass CheckArea's arc-minute limit (about 0.0167) but fail here at
    // a resolution of 0.1. This check also covers the polygon, which CheckArea does not judge.
    if (!m_record->CheckResolution(message)) {
        Tell(message);
        return;
    }
    EndDialog(ResultNext);
}

LRESULT CScanExtentsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdAddPoint: OnAddPoint(); return 0;
        case IdClear: OnClearPoints(); return 0;
        case IdLaser: OnLaserPointer(); return 0;
        default: break;
        }
    }
    // Everything except a click on one of the three point buttons goes to the base class.
    return CXGDialog::WindowProc(message, wParam, lParam);
}
