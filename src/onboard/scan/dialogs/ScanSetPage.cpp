#include "onboard/scan/dialogs/ScanSetPage.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanUnits.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr UINT kKeyTab = 9;
constexpr UINT kKeyEnter = 13;
constexpr double kPi = 3.14159265358979323846;

// Texts of the pages.
constexpr int TextTypeRectangle = 15736, TextTypePolygon = 15737, TextTypeFullDome = 15964,
              TextTypePartialDome = 16120;
constexpr int TextRates[3] = {15738, 15739, 15740};
constexpr int TextTypeLabel = 93501, TextRateLabel = 93502, TextSnr = 93503, TextArtifact = 93504;
constexpr int TextBySpacing = 15713, TextByAngle = 15714, TextCheckTitle = 15715;
constexpr int TextNoReference = 15716, TextNoHzSpacing = 15717, TextNoVSpacing = 15718;
constexpr int TextNoHzStep = 15719, TextNoVStep = 15720;
constexpr int TextMeasureTip = 15771, TextMeasure = 15772;
constexpr int TextResLabels[5] = {93505, 93506, 93507, 93508, 93509};
constexpr int TextFilter = 93510, TextMinLabel = 93511, TextMaxLabel = 93512;
constexpr int TextMinUnreadable = 15721, TextMaxUnreadable = 15722, TextMinNotBelowMax = 15723,
              TextMinNotPositive = 15724, TextMaxNotPositive = 15725;
constexpr int TextVideo = 16095, TextVideoModes[2] = {16096, 16097};
constexpr int TextModeLabel = 93513, TextIntervalLabel = 93514, TextLevelLabel = 93515, TextNote = 93516;

// A resolution the instrument can take: a number, and above zero.
bool usableResolution(double degrees)
{
    return std::isfinite(degrees) && degrees > 1e-4;
}

void leftAligned(CWnd& label)
{
    if (auto* l = qobject_cast<QLabel*>(label.GetWidget()))
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

// ---------------------------------------------------------------------------

CScanSetPage::CScanSetPage(UINT templateId, CScanSettingsDlg* owner) : CDialog(templateId), m_owner(owner) {}

CScanSetPage::~CScanSetPage() = default;

BOOL CScanSetPage::OnInitDialog()
{
    if (QWidget* w = GetWidget())
        w->setAutoFillBackground(true);
    return TRUE;
}

int CScanSetPage::EnterPage()
{
    FillFromRecord();
    return 1;
}

int CScanSetPage::LeavePage()
{
    return WriteToRecord() ? 1 : 0;
}

int CScanSetPage::Check(UINT& controlId, QString& title, QString& message)
{
    controlId = 0;
    title.clear();
    message.clear();
    return WriteToRecord();
}

BOOL CScanSetPage::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && UINT(pMsg->wParam) == kKeyEnter)
        pMsg->wParam = kKeyTab;
    return FALSE;
}

void CScanSetPage::OnSize(UINT type, int cx, int cy)
{
    CDialog::OnSize(type, cx, cy);
    LayOut();
}

int CScanSetPage::RowHeight() const
{
    return DlgScaleY(20);
}

int CScanSetPage::PlaceRow(int y, CWnd* label, CWnd* control, int controlWidth)
{
    const CRect client = GetClientRect();
    const int margin = DlgScaleX(6);
    const int gap = DlgScaleX(4);
    const int left = client.left + margin;
    const int right = client.right - margin;
    const int labelW = label ? (right - left) * 9 / 20 : 0;
    const int line = RowHeight();
    if (label) {
        leftAligned(*label);
        label->MoveWindow(left, y, labelW - gap, line);
    }
    if (control) {
        const int x = left + labelW;
        const int w = controlWidth > 0 ? std::min(controlWidth, right - x) : right - x;
        control->MoveWindow(x, y, w, line);
    }
    return y + line + DlgScaleY(4);
}

// --- type ------------------------------------------------------------------

BOOL CScanSetPage_Type::OnInitDialog()
{
    CScanSetPage::OnInitDialog();
    m_typeLabel.Create(this, CRect(), IdTypeLabel, CLoadStr(TextTypeLabel));
    m_type.Create(this, CRect(), IdType);
    m_rateLabel.Create(this, CRect(), IdRateLabel, CLoadStr(TextRateLabel));
    m_rate.Create(this, CRect(), IdRate);
    m_snr.Create(this, CRect(), IdSnr);
    m_snr.SetWindowText(CLoadStr(TextSnr));
    m_artifact.Create(this, CRect(), IdArtifact);
    m_artifact.SetWindowText(CLoadStr(TextArtifact));
    m_type.AddItem(CLoadStr(TextTypeRectangle), CScanParameters::TypeRectangle);
    m_type.AddItem(CLoadStr(TextTypePolygon), CScanParameters::TypePolygon);
    m_type.AddItem(CLoadStr(TextTypeFullDome), CScanParameters::TypeFullDome);
    m_type.AddItem(CLoadStr(TextTypePartialDome), CScanParameters::TypePartialDome);
    for (int i = 0; i < 3; ++i)
        m_rate.AddItem(CLoadStr(TextRates[i]), i);
    FillFromRecord();
    return TRUE;
}

void CScanSetPage_Type::LayOut()
{
    int y = GetClientRect().top + DlgScaleY(6);
    y = PlaceRow(y, &m_typeLabel, &m_type);
    y = PlaceRow(y, &m_rateLabel, &m_rate);
    y = PlaceRow(y, nullptr, &m_snr);
    PlaceRow(y, nullptr, &m_artifact);
}

void CScanSetPage_Type::FillFromRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !IsCreated())
        return;
    m_type.SelectByData(r->GetScanType(), 1);
    m_rate.SetCurSel(r->GetScanRate());
    m_snr.SetCheck(r->GetStoreSnr() ? 1 : 0);
    m_artifact.SetCheck(r->GetArtifactFilter() ? 1 : 0);
}

int CScanSetPage_Type::WriteToRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !ReadControls())
        return 0;
    if (m_type.GetCurSel() >= 0)
        r->SetScanType(m_type.GetSelData());
    if (m_rate.GetCurSel() >= 0)
        r->SetScanRate(m_rate.GetSelData());
    r->SetStoreSnr(m_snr.GetCheck() ? 1 : 0);
    r->SetArtifactFilter(m_artifact.GetCheck() ? 1 : 0);
    return 1;
}

int CScanSetPage_Type::Check(UINT& controlId, QString& title, QString& message)
{
    if (!CScanSetPage::Check(controlId, title, message))
        return 0;
    // Polygon corners left over would make a rectangle of three points.
    CScanParameters* r = GetRecord();
    if (r->GetScanType() == CScanParameters::TypeRectangle && r->GetPointCount() > 2)
        r->ClearArea();
    return 1;
}

// --- resolution --------------------------------------------------------------

bool CScanSetPage_Res::ResolutionFromSpacing(double spacing, double reference, double* degrees)
{
    if (!std::isfinite(spacing) || !std::isfinite(reference) || spacing <= 0.001 || reference <= 0.0)
        return false;
    // No angle spans more than the reference distance.
    if (spacing > reference)
        return false;
    *degrees = std::asin(spacing / reference) * 180.0 / kPi;
    return true;
}

BOOL CScanSetPage_Res::OnInitDialog()
{
    CScanSetPage::OnInitDialog();
    static constexpr UINT editIds[FieldCount] = {IdHzStep, IdVStep, IdRefDistance, IdHzSpacing, IdVSpacing};
    static constexpr UINT labelIds[FieldCount] = {IdHzStepLabel, IdVStepLabel, IdRefLabel, IdHzSpacingLabel,
                                                  IdVSpacingLabel};
    m_formList.Create(this, CRect(), IdForm);
    m_formList.AddItem(CLoadStr(TextBySpacing), FormSpacing);
    m_formList.AddItem(CLoadStr(TextByAngle), FormAngle);
    for (int f = 0; f < FieldCount; ++f) {
        m_label[f].Create(this, CRect(), labelIds[f], CLoadStr(TextResLabels[f]));
        m_edit[f].Create(this, CRect(), editIds[f]);
        m_edit[f].Init(CEditEx::StyleLimit256, this);
        // The measure button sits beside the reference distance, in the
        // focus order too.
        if (f == FieldRef)
            m_measure.Initialize(this, IdMeasure, 0, CLoadStr(TextMeasureTip));
    }
    m_measure.SetWindowText(CLoadStr(TextMeasure));
    FillFromRecord();
    return TRUE;
}

void CScanSetPage_Res::LayOut()
{
    int y = GetClientRect().top + DlgScaleY(6);
    y = PlaceRow(y, nullptr, &m_formList);
    const int top = y;
    // Both forms use the same rows; only one of them is shown.
    y = PlaceRow(top, &m_label[FieldHzStep], &m_edit[FieldHzStep]);
    PlaceRow(y, &m_label[FieldVStep], &m_edit[FieldVStep]);
    const CRect client = GetClientRect();
    const int buttonW = DlgScaleX(56);
    y = PlaceRow(top, &m_label[FieldRef], &m_edit[FieldRef]);
    // The reference field leaves room for the measure button.
    if (QWidget* e = m_edit[FieldRef].GetWidget()) {
        const QRect g = e->geometry();
        const int right = client.right - DlgScaleX(6);
        const int editW = std::max(DlgScaleX(30), right - g.left() - buttonW - DlgScaleX(4));
        e->setGeometry(g.left(), g.top(), editW, g.height());
        m_measure.MoveWindow(g.left() + editW + DlgScaleX(4), g.top(), right - g.left() - editW - DlgScaleX(4),
                             g.height());
    }
    y = PlaceRow(y, &m_label[FieldHzSpacing], &m_edit[FieldHzSpacing]);
    PlaceRow(y, &m_label[FieldVSpacing], &m_edit[FieldVSpacing]);
}

void CScanSetPage_Res::FillFromRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !IsCreated())
        return;
    m_formList.SelectByData(m_form, 1);
    const bool angle = m_form == FormAngle;
    if (angle) {
        m_edit[FieldHzStep].SetWindowText(scanunits::FormatDegrees(r->GetHzResolution()));
        m_edit[FieldVStep].SetWindowText(scanunits::FormatDegrees(r->GetVResolution()));
    } else {
        const double ref = r->GetRefDistance();
        m_edit[FieldRef].SetWindowText(scanunits::FormatMetres(ref));
        m_edit[FieldHzSpacing].SetWindowText(scanunits::FormatMetres(ref * std::sin(r->GetHzResolution() * kPi / 180.0)));
        m_edit[FieldVSpacing].SetWindowText(scanunits::FormatMetres(ref * std::sin(r->GetVResolution() * kPi / 180.0)));
    }
    std::fill(std::begin(m_changed), std::end(m_changed), false);
    for (int f = 0; f < FieldCount; ++f) {
        const bool angleField = f == FieldHzStep || f == FieldVStep;
        const int show = angleField == angle ? SW_SHOW : SW_HIDE;
        m_edit[f].ShowWindow(show);
        m_label[f].ShowWindow(show);
    }
    m_measure.ShowWindow(angle ? SW_HIDE : SW_SHOW);
}

int CScanSetPage_Res::WriteToRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !ReadControls())
        return 0;
    if (m_formList.GetCurSel() >= 0)
        m_form = m_formList.GetSelData() == FormAngle ? FormAngle : FormSpacing;
    if (m_form == FormAngle) {
        double deg = 0;
        if (m_changed[FieldHzStep] && scanunits::ReadDegrees(m_edit[FieldHzStep].GetWindowText(), &deg))
            r->SetHzResolution(deg);
        if (m_changed[FieldVStep] && scanunits::ReadDegrees(m_edit[FieldVStep].GetWindowText(), &deg))
            r->SetVResolution(deg);
        return 1;
    }
    double metres = 0;
    if (m_changed[FieldRef] && scanunits::ReadMetres(m_edit[FieldRef].GetWindowText(), &metres))
        r->SetRefDistance(metres);
    double spacing = 0, deg = 0;
    if (m_changed[FieldHzSpacing] && scanunits::ReadMetres(m_edit[FieldHzSpacing].GetWindowText(), &spacing)
        && ResolutionFromSpacing(spacing, r->GetRefDistance(), &deg))
        r->SetHzResolution(deg);
    if (m_changed[FieldVSpacing] && scanunits::ReadMetres(m_edit[FieldVSpacing].GetWindowText(), &spacing)
        && ResolutionFromSpacing(spacing, r->GetRefDistance(), &deg))
        r->SetVResolution(deg);
    return 1;
}

int CScanSetPage_Res::Check(UINT& controlId, QString& title, QString& message)
{
    controlId = 0;
    message.clear();
    title = CLoadStr(TextCheckTitle);
    if (!WriteToRecord())
        return 0;
    const CScanParameters* r = GetRecord();
    auto refuse = [&](UINT id, int text) {
        controlId = id;
        message = CLoadStr(text);
        return 0;
    };
    if (m_form == FormAngle) {
        if (!usableResolution(r->GetHzResolution()))
            return refuse(IdHzStep, TextNoHzStep);
        if (!usableResolution(r->GetVResolution()))
            return refuse(IdVStep, TextNoVStep);
        return 1;
    }
    if (!std::isfinite(r->GetRefDistance()) || r->GetRefDistance() <= 1e-4)
        return refuse(IdRefDistance, TextNoReference);
    if (!usableResolution(r->GetHzResolution()))
        return refuse(IdHzSpacing, TextNoHzSpacing);
    if (!usableResolution(r->GetVResolution()))
        return refuse(IdVSpacing, TextNoVSpacing);
    return 1;
}

int CScanSetPage_Res::FieldOf(UINT id) const
{
    for (int f = 0; f < FieldCount; ++f)
        if (m_edit[f].GetDlgCtrlID() == id)
            return f;
    return -1;
}

void CScanSetPage_Res::OnMeasure()
{
    WriteToRecord();
    CScanParameters* r = GetRecord();
    CQVBaseApp* app = DlgBaseApp();
    T2* t2 = app ? app->GetT2() : nullptr;
    CScanDriver* driver = t2 ? t2->GetScanDriver() : nullptr;
    double metres = CScanDriver::NoDistance;
    // The driver tells the user why a measurement failed.
    if (r && driver && driver->MeasureDistance(metres) && std::isfinite(metres) && metres > 0.0)
        r->SetRefDistance(metres);
    FillFromRecord();
}

LRESULT CScanSetPage_Res::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        const int f = FieldOf(id);
        if (f >= 0 && code == EN_CHANGE) {
            m_changed[f] = true;
            return 0;
        }
        if (f >= 0 && code == EN_KILLFOCUS) {
            // Typed values come back in the job's format.
            WriteToRecord();
            FillFromRecord();
            return 0;
        }
        if (id == IdForm && code == CBN_SELCHANGE) {
            WriteToRecord();
            FillFromRecord();
            LayOut();
            return 0;
        }
        if (id == IdMeasure && code == BN_CLICKED) {
            OnMeasure();
            return 0;
        }
    }
    return CScanSetPage::WindowProc(message, wParam, lParam);
}

// --- distance ----------------------------------------------------------------

BOOL CScanSetPage_Dist::OnInitDialog()
{
    CScanSetPage::OnInitDialog();
    m_filter.Create(this, CRect(), IdFilter);
    m_filter.SetWindowText(CLoadStr(TextFilter));
    m_minLabel.Create(this, CRect(), IdMinLabel, CLoadStr(TextMinLabel));
    m_min.Create(this, CRect(), IdMin);
    m_min.Init(CEditEx::StyleLimit256, this);
    m_maxLabel.Create(this, CRect(), IdMaxLabel, CLoadStr(TextMaxLabel));
    m_max.Create(this, CRect(), IdMax);
    m_max.Init(CEditEx::StyleLimit256, this);
    FillFromRecord();
    return TRUE;
}

void CScanSetPage_Dist::LayOut()
{
    int y = GetClientRect().top + DlgScaleY(6);
    y = PlaceRow(y, nullptr, &m_filter);
    y = PlaceRow(y, &m_minLabel, &m_min);
    PlaceRow(y, &m_maxLabel, &m_max);
}

bool CScanSetPage_Dist::ReadLimit(const QString& text, double noValue, double* metres)
{
    if (text.trimmed().isEmpty()) {
        *metres = noValue;
        return true;
    }
    return scanunits::ReadMetres(text, metres);
}

void CScanSetPage_Dist::FillFromRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !IsCreated())
        return;
    m_filter.SetCheck(r->GetDistFilter() ? 1 : 0);
    m_min.SetWindowText(QString());
    m_max.SetWindowText(QString());
    if (r->GetMinDistance() != NoMinimum)
        m_min.SetWindowText(scanunits::FormatMetres(r->GetMinDistance()));
    if (r->GetMaxDistance() != NoMaximum)
        m_max.SetWindowText(scanunits::FormatMetres(r->GetMaxDistance()));
    m_minChanged = m_maxChanged = false;
}

int CScanSetPage_Dist::WriteToRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !ReadControls())
        return 0;
    r->SetDistFilter(m_filter.GetCheck() ? 1 : 0);
    double metres = 0;
    if (m_minChanged && ReadLimit(m_min.GetWindowText(), NoMinimum, &metres))
        r->SetMinDistance(metres);
    if (m_maxChanged && ReadLimit(m_max.GetWindowText(), NoMaximum, &metres))
        r->SetMaxDistance(metres);
    return 1;
}

int CScanSetPage_Dist::Check(UINT& controlId, QString& title, QString& message)
{
    controlId = 0;
    message.clear();
    title = CLoadStr(TextCheckTitle);
    if (!WriteToRecord())
        return 0;
    CScanParameters* r = GetRecord();
    double minimum = NoMinimum, maximum = NoMaximum;
    const bool minRead = ReadLimit(m_min.GetWindowText(), NoMinimum, &minimum);
    const bool maxRead = ReadLimit(m_max.GetWindowText(), NoMaximum, &maximum);
    auto refuse = [&](UINT id, int text) {
        controlId = id;
        message = CLoadStr(text);
        return 0;
    };
    if (r->GetDistFilter()) {
        if (!minRead)
            return refuse(IdMin, TextMinUnreadable);
        if (!maxRead)
            return refuse(IdMax, TextMaxUnreadable);
        if (!(minimum < maximum - 0.001))
            return refuse(IdMin, TextMinNotBelowMax);
        if (!(minimum > 0.001))
            return refuse(IdMin, TextMinNotPositive);
        if (!(maximum > 0.001))
            return refuse(IdMax, TextMaxNotPositive);
    }
    // Off, the limits are kept as typed; a text that does not read keeps
    // what the record had.
    if (minRead)
        r->SetMinDistance(minimum);
    if (maxRead)
        r->SetMaxDistance(maximum);
    return 1;
}

LRESULT CScanSetPage_Dist::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if ((id == IdMin || id == IdMax) && code == EN_CHANGE) {
            (id == IdMin ? m_minChanged : m_maxChanged) = true;
            return 0;
        }
        if ((id == IdMin || id == IdMax) && code == EN_KILLFOCUS) {
            WriteToRecord();
            FillFromRecord();
            return 0;
        }
    }
    return CScanSetPage::WindowProc(message, wParam, lParam);
}

// --- video -------------------------------------------------------------------

BOOL CScanSetPage_Video::OnInitDialog()
{
    CScanSetPage::OnInitDialog();
    m_videoOn.Initialize(this, IdVideoOn, 0, CLoadStr(TextVideo), 1);
    m_videoOn.SetWindowText(CLoadStr(TextVideo));
    m_modeLabel.Create(this, CRect(), IdModeLabel, CLoadStr(TextModeLabel));
    m_mode.Create(this, CRect(), IdMode);
    m_intervalLabel.Create(this, CRect(), IdIntervalLabel, CLoadStr(TextIntervalLabel));
    m_interval.Create(this, CRect(), IdInterval);
    m_levelLabel.Create(this, CRect(), IdLevelLabel, CLoadStr(TextLevelLabel));
    m_level.Create(this, CRect(), IdLevel);
    m_level.SetRange(0, 10);
    m_note.Create(this, CRect(), IdNote, CLoadStr(TextNote));
    if (auto* l = qobject_cast<QLabel*>(m_note.GetWidget()))
        l->setWordWrap(true);
    LevelFollowsMode();
    FillFromRecord();
    return TRUE;
}

void CScanSetPage_Video::LevelFollowsMode()
{
    if (CScanParameters* r = GetRecord())
        r->SetVideoLevel(r->GetVideoMode() != 0 ? 10 : 0);
}

CWnd* CScanSetPage_Video::VideoControl(int n)
{
    CWnd* six[6] = {&m_modeLabel, &m_mode, &m_intervalLabel, &m_interval, &m_levelLabel, &m_level};
    return n >= 0 && n < 6 ? six[n] : nullptr;
}

void CScanSetPage_Video::LayOut()
{
    int y = GetClientRect().top + DlgScaleY(6);
    y = PlaceRow(y, nullptr, &m_videoOn, DlgScaleX(90));
    const int below = y;
    y = PlaceRow(y, &m_modeLabel, &m_mode);
    y = PlaceRow(y, &m_intervalLabel, &m_interval);
    PlaceRow(y, &m_levelLabel, &m_level);
    const CRect client = GetClientRect();
    m_note.MoveWindow(client.left + DlgScaleX(6), below, client.Width() - DlgScaleX(12), RowHeight() * 2);
}

void CScanSetPage_Video::FillFromRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !IsCreated())
        return;
    m_mode.ResetContent();
    for (int i = 0; i < 2; ++i)
        m_mode.AddItem(CLoadStr(TextVideoModes[i]), i);
    m_mode.SelectByDataOrFirst(r->GetVideoMode());
    m_interval.ResetContent();
    for (int s : {3, 5, 10})
        m_interval.AddItem(QString::number(s), s);
    const int interval = r->GetVideoInterval();
    m_interval.SetCurSel(interval == 5 ? 1 : interval == 10 ? 2 : 0);
    m_level.SetPos(r->GetVideoLevel());
    const int on = r->GetVideoOn();
    m_videoOn.SetCheck(on ? 1 : 0);
    const bool dome =
        r->GetScanType() == CScanParameters::TypeFullDome || r->GetScanType() == CScanParameters::TypePartialDome;
    for (int n = 0; n < 6; ++n) {
        CWnd* w = VideoControl(n);
        w->EnableWindow(on ? TRUE : FALSE);
        w->ShowWindow(dome ? SW_HIDE : SW_SHOW);
    }
    m_note.ShowWindow(dome ? SW_SHOW : SW_HIDE);
}

int CScanSetPage_Video::WriteToRecord()
{
    CScanParameters* r = GetRecord();
    if (!r || !ReadControls())
        return 0;
    if (m_mode.GetCurSel() >= 0)
        r->SetVideoMode(m_mode.GetSelData());
    static constexpr int intervals[3] = {3, 5, 10};
    const int i = m_interval.GetCurSel();
    if (i >= 0 && i < 3)
        r->SetVideoInterval(intervals[i]);
    r->SetVideoLevel(m_level.GetPos());
    r->SetVideoOn(m_videoOn.GetCheck() ? 1 : 0);
    return 1;
}

LRESULT CScanSetPage_Video::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdVideoOn && code == BN_CLICKED) {
            WriteToRecord();
            FillFromRecord();
            return 0;
        }
        if (id == IdMode && code == CBN_SELCHANGE) {
            WriteToRecord();
            LevelFollowsMode();
            FillFromRecord();
            return 0;
        }
    }
    return CScanSetPage::WindowProc(message, wParam, lParam);
}
