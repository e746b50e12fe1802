#include "totalstation/config/T2LevelDlg.h"
#include "totalstation/T2ProgramServices.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <vector>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/App.h"
#include "platform/mfc/WaitCursor.h"
#include "setup/CLevelBubbleLogic.h"
#include "tools/HiDpi.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/settings/Profiles.h"

namespace {

// Labels of the template's texts.
enum Text
{
    TextTiltA = 25490,
    TextTiltB = 25491,
    TextPlummet = 25492,
    TextSecDiv = 25493,
    TextTolerance = 25494,
    TextFinalCommand = 25495,
    TextCheckLevel = 25496,
    TextOff = 25497,
};

int sx(int v)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleX(v) : v;
}

int sy(int v)
{
    CQVBaseApp* app = QVGetBaseApp();
    const CHiDpi* dpi = app ? app->GetHiDpi() : nullptr;
    return dpi ? dpi->ScaleY(v) : v;
}

T2* programDriver()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

UINT levelTemplate()
{
    CQVBaseApp* app = QVGetBaseApp();
    return !app || app->IsLandscape() ? CT2LevelDlg::TemplateLandscape : CT2LevelDlg::TemplatePortrait;
}

constexpr WPARAM kKeyEscape = 27;

// The models whose compensator the tolerance may switch off.
bool offersCompensatorOff(std::uint32_t code)
{
    switch (code) {
    case 0x10001: case 0x10008: case 0x10010: case 0x10020: case 0x10040: case 0x10080: case 0x10100:
    case 0x10101: case 0x10000001: case 0x10000002: case 0x10000008: return true;
    default: return false;
    }
}

// The picture in the base units of a 320 x 240 screen: the circle of the
// circular bubble, its vial below and the other vial to its right.
constexpr int kPicture = 150;
constexpr int kCircleRadius = 45;
constexpr int kBubble = 16;
// Bubbles stand with their top-left corner at kBubbleAt plus their offset;
// the circle's centre is where a bubble's centre is at no tilt.
constexpr int kBubbleAt = 48;
constexpr int kCircleCentre = kBubbleAt + kBubble / 2;
constexpr int kVialAcross = 12;
constexpr int kVialAt = 130;

// A picture on white; drawn with andDraw its white takes whatever lies below.
void drawBubble(CSTScreenBuffer& buffer, int w, int h, QColor colour)
{
    buffer.Create(w, h, RGB(255, 255, 255));
    QPainter* p = buffer.GetDC()->GetPainter();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(colour.darker(160), 1));
    p->setBrush(colour);
    p->drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
    buffer.ReleaseDC();
}

// The picture's raster AND: white keeps what is below, colour darkens it.
void andDraw(CDC& dc, const CSTScreenBuffer& picture, CPoint at)
{
    QPainter* p = dc.GetPainter();
    const QPainter::CompositionMode was = p->compositionMode();
    p->setCompositionMode(QPainter::CompositionMode_Multiply);
    p->drawImage(QPoint(at.x, at.y), picture.GetImage());
    p->setCompositionMode(was);
}

} // namespace

// ---- base ----------------------------------------------------------------------

CT2LevelBaseDlg::CT2LevelBaseDlg(UINT templateId, CWnd* pParent)
    : CXGDialog(templateId, pParent), m_pBubble(std::make_unique<CLevelBubbleLogic>())
{
}

CT2LevelBaseDlg::~CT2LevelBaseDlg() = default;

CProfileT2& CT2LevelBaseDlg::Profile()
{
    if (m_pT2)
        if (CProfileT2* p = m_pT2->GetTsProfile())
            return *p;
    if (!m_scratchProfile) {
        m_scratchProfile = std::make_unique<CProfileT2>();
        m_scratchProfile->Init();
    }
    return *m_scratchProfile;
}

void CT2LevelBaseDlg::ExchangeControls(bool save)
{
    if (!m_btnCheckLevel.GetSafeHwnd())
        return;
    if (!save)
        m_btnCheckLevel.SetCheck(Profile().GetCheckLevel());
}

int CT2LevelBaseDlg::SaveControls()
{
    if (!m_btnCheckLevel.GetSafeHwnd())
        return 0;
    ExchangeControls(true);
    Profile().SetCheckLevel(m_btnCheckLevel.GetCheck() ? 1 : 0);
    return 1;
}

void CT2LevelBaseDlg::RefreshControls()
{
    ExchangeControls(false);
}

void CT2LevelBaseDlg::OnOptionClicked()
{
    SaveControls();
    RefreshControls();
}

LRESULT CT2LevelBaseDlg::OnT2Message()
{
    if (!IsWindowVisible())
        return 0;
    m_pBubble->ReadTilt();
    m_pBubble->GetTexts(m_strTiltA, m_strTiltB);
    RefreshControls();
    Invalidate(FALSE);
    return 0;
}

LRESULT CT2LevelBaseDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == QvMessages().T2_Message && message != 0)
        return OnT2Message();
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CT2LevelBaseDlg::Unregister()
{
    if (m_pT2)
        m_pT2->SetNotifyWindow(nullptr);
}

void CT2LevelBaseDlg::RestoreInstrument()
{
    if (m_pT2 && m_pT2->HasTiltRead()) {
        CWaitCursor wait;
        m_pT2->SetStreamMode(T2::StreamMode::TiltOff);
        m_pT2->SetTrackingMode(T2::Tracking(m_bSavedTracking), 0, nullptr);
    }
}

void CT2LevelBaseDlg::OnOK()
{
    SaveControls();
    Unregister();
    RestoreInstrument();
    if (m_pT2 && m_bFinalCommand == 1) {
        CWaitCursor wait;
        m_pT2->SetStreamMode(T2::StreamMode::Stream);
    }
    t2Services().SaveSettings();
    CXGDialog::OnOK();
}

void CT2LevelBaseDlg::OnCancel()
{
    // Cancel saves nothing, but an instrument left reading tilt with its
    // tracking off would neither measure nor track after the dialog.
    Unregister();
    RestoreInstrument();
    CXGDialog::OnCancel();
}

BOOL CT2LevelBaseDlg::PreTranslateMessage(MSG* pMsg)
{
    // No Cancel button is shown, so the base would swallow Escape; here it
    // is the keyboard's way out.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kKeyEscape) {
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

// ---- level dialog --------------------------------------------------------------

CT2LevelDlg::CT2LevelDlg(CWnd* pParent)
    : CT2LevelBaseDlg(levelTemplate(), pParent), m_landscape(levelTemplate() == TemplateLandscape),
      m_btnMirror(std::make_unique<CBtn>())
{
    m_pT2 = programDriver();
}

CT2LevelDlg::~CT2LevelDlg()
{
    m_pT2 = nullptr;
}

void CT2LevelDlg::ExchangeControls(bool save)
{
    if (!m_stTiltA.GetSafeHwnd())
        return;
    if (save) {
        m_bFinalCommand = m_chkFinalCommand.GetCheck() ? 1 : 0;
    } else {
        m_stTiltA.SetWindowText(m_strTiltA);
        m_stTiltB.SetWindowText(m_strTiltB);
        m_chkFinalCommand.SetCheck(m_bFinalCommand);
    }
    CT2LevelBaseDlg::ExchangeControls(save);
}

BOOL CT2LevelDlg::OnInitDialog()
{
    m_stTiltA.Create(this, CRect(), IdTiltA);
    m_stTiltB.Create(this, CRect(), IdTiltB);
    m_stLabel1714.Create(this, CRect(), IdLabelA, CLoadStr(TextTiltA));
    m_stLabel1715.Create(this, CRect(), IdLabelB, CLoadStr(TextTiltB));
    m_stPlummetLabel.Create(this, CRect(), IdPlummetLabel, CLoadStr(TextPlummet));
    m_stLabel821.Create(this, CRect(), IdSecDivLabel, CLoadStr(TextSecDiv));
    m_stLabel3276.Create(this, CRect(), IdToleranceLabel, CLoadStr(TextTolerance));
    m_cbPlummet.Create(this, CRect(), IdPlummet);
    m_cbSecDiv.Create(this, CRect(), IdSecDiv);
    m_cbTolerance.Create(this, CRect(), IdTolerance);
    m_chkFinalCommand.Create(this, CRect(), IdFinalCommand);
    m_chkFinalCommand.SetWindowText(CLoadStr(TextFinalCommand));
    m_btnCheckLevel.Create(this, CRect(), IdCheckLevel);
    m_btnCheckLevel.SetWindowText(CLoadStr(TextCheckLevel));
    // Each label beside the middle of its value.
    for (CStaticEx* label : {&m_stLabel1714, &m_stLabel1715, &m_stPlummetLabel, &m_stLabel821, &m_stLabel3276,
                             &m_stTiltA, &m_stTiltB})
        if (auto* w = qobject_cast<QLabel*>(label->GetWidget()))
            w->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(5);
    SetLeftButton(GetAltLeftButtonText(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetHelpPage(QStringLiteral("check_level.htm"));
    CXGDialog::OnInitDialog();

    // The driver's notices go to a window handle, so the registration
    // waits until the window exists.
    if (m_pT2)
        m_pT2->SetNotifyWindow(this);
    m_stTiltB.SetBold(1);
    m_stTiltA.SetBold(1);
    m_btnMirror->Initialize(this, IdMirror, 0, CLoadStr(TextMirror), 0, 32, 1);
    m_btnMirror->SetWindowText(CLoadStr(TextMirror));

    MakePictures();

    const bool final = m_pT2 && m_pT2->HasStreamMode();
    m_chkFinalCommand.ShowWindow(final ? SW_SHOW : SW_HIDE);
    m_bFinalCommand = final ? 1 : 0;

    if (m_pT2 && m_pT2->HasLaserPlummet()) {
        m_cbPlummet.ResetContent();
        for (const auto& [text, value] : m_pT2->GetLaserPlummetChoices())
            m_cbPlummet.AddItem(text, value);
        // An intensity the instrument did not report leaves none selected
        // (the list would otherwise show its first entry as chosen).
        const int now = m_pT2->ReadLaserPlummetIntensity();
        m_cbPlummet.SetCurSel(now != -1 ? FindEntryByData(m_cbPlummet, now, 0) : -1);
    } else {
        m_cbPlummet.ShowWindow(SW_HIDE);
        m_stPlummetLabel.ShowWindow(SW_HIDE);
    }

    if (m_pT2 && m_pT2->HasTiltRead()) {
        m_bSavedTracking = m_pT2->GetTrackingMode();
        m_pT2->SetTrackingMode(T2::Tracking::Off, 0, nullptr);
        CWaitCursor wait;
        m_pT2->SetStreamMode(T2::StreamMode::TiltOn);
    }

    for (int s : {20, 30, 60})
        m_cbSecDiv.AddItem(QStringLiteral("%1\"").arg(s), s);
    m_cbSecDiv.SelectByData(Profile().GetLevelSecDiv(), 1);

    CQVBaseApp* base = QVGetBaseApp();
    if (t2Services().OnboardFlag() != 1 && !(base && base->IsUnattended()))
        m_btnMirror->ShowWindow(SW_HIDE);

    for (int m : {2, 3, 4, 6})
        m_cbTolerance.AddItem(QStringLiteral("%1'").arg(m), m);
    if (m_pT2 && offersCompensatorOff(m_pT2->GetModelCode()))
        m_cbTolerance.AddItem(CLoadStr(TextOff), 0);
    // A stored tolerance that no entry has leaves none selected.
    const int tolerance = int(Profile().GetLevelTolerance());
    m_cbTolerance.SetCurSel(FindEntryByData(m_cbTolerance, tolerance, 1));

    m_pBubble->SetParameters(0.15, 1.0 / 15.0, sx(kCircleRadius), sx(5), 1);
    m_pBubble->GetTexts(m_strTiltA, m_strTiltB);
    RefreshControls();
    return TRUE;
}

void CT2LevelDlg::MakePictures()
{
    const int w = sx(kPicture), h = sy(kPicture);
    m_sbBackground.Create(w, h, RGB(255, 255, 255));
    {
        QPainter& p = *m_sbBackground.GetDC()->GetPainter();
        p.setRenderHint(QPainter::Antialiasing);
        const QPen frame(QColor(40, 40, 40), std::max(1, sx(1)));
        const QColor glass(232, 240, 214);
        // Circle with its tolerance ring and cross.
        const QPointF c(sx(kCircleCentre), sy(kCircleCentre));
        const double r = sx(kCircleRadius) + sx(kBubble) / 2.0;
        p.setPen(frame);
        p.setBrush(glass);
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, sx(kBubble) * 0.75, sx(kBubble) * 0.75);
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        // Vial A below the circle, vial B to its right, each with its marks.
        const QRectF vialA(c.x() - r, sy(kVialAt) - sy(2), 2 * r, sy(kVialAcross) + sy(4));
        const QRectF vialB(sx(kVialAt) - sx(2), c.y() - r, sx(kVialAcross) + sx(4), 2 * r);
        p.setBrush(glass);
        p.drawRoundedRect(vialA, vialA.height() / 2, vialA.height() / 2);
        p.drawRoundedRect(vialB, vialB.width() / 2, vialB.width() / 2);
        const double half = sx(kBubble) / 2.0 + sx(1);
        p.drawLine(QPointF(c.x() - half, vialA.top()), QPointF(c.x() - half, vialA.bottom()));
        p.drawLine(QPointF(c.x() + half, vialA.top()), QPointF(c.x() + half, vialA.bottom()));
        p.drawLine(QPointF(vialB.left(), c.y() - half), QPointF(vialB.right(), c.y() - half));
        p.drawLine(QPointF(vialB.left(), c.y() + half), QPointF(vialB.right(), c.y() + half));
        m_sbBackground.ReleaseDC();
    }
    const QColor in(60, 170, 60), out(210, 40, 40);
    drawBubble(m_sbCircle, sx(kBubble), sy(kBubble), in);
    drawBubble(m_sbCircleOut, sx(kBubble), sy(kBubble), out);
    drawBubble(m_sbVialA, sx(kBubble), sy(kVialAcross), in);
    drawBubble(m_sbVialAOut, sx(kBubble), sy(kVialAcross), out);
    drawBubble(m_sbVialB, sx(kVialAcross), sy(kBubble), in);
    drawBubble(m_sbVialBOut, sx(kVialAcross), sy(kBubble), out);
    m_sbCompose.Create(w, h, m_stTiltA.GetBackColor());
}

void CT2LevelDlg::Compose()
{
    // Every compose starts from the clean picture, so a bubble never
    // leaves a trace where it stood before.
    m_sbCompose.Create(m_sbBackground.GetSize().cx, m_sbBackground.GetSize().cy, m_stTiltA.GetBackColor());
    CDC* dc = m_sbCompose.GetDC();
    if (!dc)
        return;
    andDraw(*dc, m_sbBackground, CPoint(0, 0));
    if (m_pBubble->CanDraw()) {
        int dx = 0, dy = 0, vialA = 0, vialB = 0;
        m_pBubble->ComputeBubble(&dx, &dy, &vialA, &vialB);
        m_pBubble->CheckTolerance(Profile().GetLevelTolerance());
        const bool outA = m_pBubble->GetHorizontalStatus() != 0;
        const bool outB = m_pBubble->GetStatus() != 0;
        const int corner = sx(kBubbleAt);
        const int cornerY = sy(kBubbleAt);
        andDraw(*dc, outA || outB ? m_sbCircleOut : m_sbCircle, CPoint(corner + dx, cornerY + dy));
        andDraw(*dc, outA ? m_sbVialAOut : m_sbVialA, CPoint(corner + vialA, sy(kVialAt)));
        andDraw(*dc, outB ? m_sbVialBOut : m_sbVialB, CPoint(sx(kVialAt), cornerY + vialB));
    }
    m_sbCompose.ReleaseDC();
}

void CT2LevelDlg::LayOut()
{
    CRect free = GetClientRect();
    LayoutControls(free);
    const int gap = DlgScaleX(4);
    const int pw = m_sbBackground.GetSize().cx, ph = m_sbBackground.GetSize().cy;
    // The landscape screen has the controls beside the picture, the
    // portrait one below it, the picture centred above them.
    const int left = m_landscape ? free.left + sx(5) : free.left + std::max(0, (free.Width() - pw) / 2);
    m_rcImage = CRect(left, free.top + sy(5), left + pw, free.top + sy(5) + ph);
    CRect area = free;
    if (m_landscape)
        area.left = m_rcImage.right + sx(5);
    else
        area.top = m_rcImage.bottom + sy(2);
    area.top += DlgScaleY(2);

    auto shown = [this](CWnd& w) { return w.GetSafeHwnd() && w.GetWidget()->isVisibleTo(GetWidget()); };
    struct Row
    {
        CWnd* label; // null: the control takes the whole row
        CWnd* value; // null: the label alone, its reading on the row below
        CWnd* beside = nullptr; // a second control at the row's right end
    };
    // The readings take the room their widest text needs ("Invalid Level
    // Data" in bold at the program's font): beside their labels where that
    // fits, else each on a line of its own under its label.
    int tiltW = 0;
    for (CWnd* l : {static_cast<CWnd*>(&m_stLabel1714), static_cast<CWnd*>(&m_stLabel1715)})
        if (auto* text = qobject_cast<QLabel*>(l->GetWidget()))
            tiltW = std::max(tiltW, text->fontMetrics().horizontalAdvance(text->text()) + 2 * gap);
    QStringList readings = CLevelBubbleLogic::StatusTexts();
    readings << m_pBubble->FormatTilt(-0.99);
    int reading = 0;
    if (auto* text = qobject_cast<QLabel*>(m_stTiltA.GetWidget()))
        for (const QString& t : readings)
            reading = std::max(reading, text->fontMetrics().horizontalAdvance(t));
    const bool under = reading > area.Width() - 2 * gap - tiltW;
    std::vector<Row> rows;
    for (const Row r : {Row{&m_stLabel1714, &m_stTiltA}, Row{&m_stLabel1715, &m_stTiltB}}) {
        if (under) {
            rows.push_back({r.label, nullptr});
            rows.push_back({nullptr, r.value});
        } else {
            rows.push_back(r);
        }
    }
    for (const Row r : {Row{&m_stLabel821, &m_cbSecDiv}, Row{&m_stLabel3276, &m_cbTolerance},
                        Row{&m_stPlummetLabel, &m_cbPlummet}})
        if (shown(*r.value))
            rows.push_back(r);
    // The level check and the mirror button share a row where both fit.
    const int mirrorW = std::min(area.Width() - 2 * gap, DlgScaleX(90));
    const bool check = shown(m_btnCheckLevel), mirror = shown(*m_btnMirror);
    int checkW = 0;
    if (auto* box = m_btnCheckLevel.GetWidget())
        checkW = box->sizeHint().width() + gap;
    const bool paired = check && mirror && checkW + gap + mirrorW <= area.Width() - 2 * gap;
    if (check)
        rows.push_back({nullptr, &m_btnCheckLevel, paired ? m_btnMirror.get() : nullptr});
    if (shown(m_chkFinalCommand))
        rows.push_back({nullptr, &m_chkFinalCommand});
    if (mirror && !paired)
        rows.push_back({nullptr, m_btnMirror.get()});
    // Rows share the height there is, never more than their natural pitch.
    const int pitch = std::min(DlgScaleY(24), area.Height() / int(rows.size()));
    const int line = pitch - std::max(1, DlgScaleY(3));
    // The button's caption needs the height of its type and the frame round
    // it more than the rows need their spacing.
    const int buttonH = pitch - 1;
    // The choices' labels take their longest text ("Laser plummet:"), within
    // two fifths to two thirds of the area, so none wraps or is cut.
    int labelW = area.Width() * 2 / 5;
    for (const Row& r : rows)
        if (auto* text = r.label && r.value ? qobject_cast<QLabel*>(r.label->GetWidget()) : nullptr;
            text && r.value != &m_stTiltA && r.value != &m_stTiltB)
            labelW = std::max(labelW, text->fontMetrics().horizontalAdvance(text->text()) + 2 * gap);
    labelW = std::min(labelW, area.Width() * 2 / 3);
    int y = area.top;
    for (const Row& r : rows) {
        if (r.label && !r.value) {
            r.label->MoveWindow(area.left + gap, y, area.Width() - 2 * gap, line);
        } else if (r.label) {
            const int w = r.value == &m_stTiltA || r.value == &m_stTiltB ? tiltW : labelW;
            const int valueX = area.left + gap + w;
            r.label->MoveWindow(area.left + gap, y, w - gap, line);
            r.value->MoveWindow(valueX, y, area.right - gap - valueX, line);
        } else if (r.beside) {
            r.value->MoveWindow(area.left + gap, y, area.Width() - 3 * gap - mirrorW, line);
            r.beside->MoveWindow(area.right - gap - mirrorW, y, mirrorW, buttonH);
        } else if (r.value == m_btnMirror.get()) {
            r.value->MoveWindow(area.left + gap, y, mirrorW, buttonH);
        } else {
            r.value->MoveWindow(area.left + gap, y, area.Width() - 2 * gap, line);
        }
        y += pitch;
    }
}

void CT2LevelDlg::OnPaint(CDC& dc)
{
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout || !m_bImageReady) {
        LayOut();
        m_bImageReady = 1;
    }
    Compose();
    m_sbCompose.Draw(dc, CPoint(m_rcImage.left, m_rcImage.top));
}

int CT2LevelDlg::SaveControls()
{
    return CT2LevelBaseDlg::SaveControls() != 0 ? 1 : 0;
}

void CT2LevelDlg::RefreshControls()
{
    if (m_btnMirror->GetSafeHwnd())
        m_btnMirror->SetWindowText(CLoadStr(m_pBubble->IsInverted() ? TextMirrored : TextMirror));
    CT2LevelBaseDlg::RefreshControls();
}

void CT2LevelDlg::OnPlummetChange()
{
    SaveControls();
    const int value = m_cbPlummet.GetSelData();
    if (value != -1 && m_cbPlummet.GetCurSel() >= 0 && m_pT2)
        m_pT2->SetLaserPlummetIntensity(value);
    RefreshControls();
}

void CT2LevelDlg::OnSecDivChange()
{
    SaveControls();
    if (m_cbSecDiv.GetCurSel() >= 0)
        Profile().SetLevelSecDiv(m_cbSecDiv.GetSelData());
    RefreshControls();
}

void CT2LevelDlg::OnToleranceChange()
{
    SaveControls();
    if (m_cbTolerance.GetCurSel() >= 0) {
        const double tolerance = m_cbTolerance.GetSelData();
        if (m_pT2)
            m_pT2->SetCompensator(tolerance != 0.0 ? 1 : 0, nullptr);
        Profile().SetLevelTolerance(tolerance);
    }
    RefreshControls();
    Invalidate(FALSE);
}

void CT2LevelDlg::OnMirror()
{
    SaveControls();
    m_pBubble->SetInverted(m_pBubble->IsInverted() ? 0 : 1);
    RefreshControls();
    Invalidate(FALSE);
}

BOOL CT2LevelDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdCheckLevel:
    case IdFinalCommand: OnOptionClicked(); return TRUE;
    case IdMirror: OnMirror(); return TRUE;
    default: return CT2LevelBaseDlg::OnCommand(id);
    }
}

LRESULT CT2LevelDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        switch (LOWORD(wParam)) {
        case IdPlummet: OnPlummetChange(); return 0;
        case IdSecDiv: OnSecDivChange(); return 0;
        case IdTolerance: OnToleranceChange(); return 0;
        default: break;
        }
    }
    return CT2LevelBaseDlg::WindowProc(message, wParam, lParam);
}

int RunT2LevelDialog(CWnd* parent)
{
    CT2LevelDlg dlg(parent);
    const int result = dlg.DoModal();
    // Whatever ended the dialog, the driver no longer notifies it.
    if (T2* t2 = programDriver())
        t2->SetNotifyWindow(nullptr);
    return result;
}
