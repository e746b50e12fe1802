/*
 * Runs two settings pages, one for the limits of a reference station and one for automatic
 * recording, and supplies the unit lookup and row layout they use. Both pages edit the working
 * profile directly: leaving a field parses its text, stores the value if it could be read, and
 * calls Refresh, which writes the fields again from the profile. Refused text is thereby replaced
 * by the stored value. The reference page checks its ranges only when it is about to close, so the
 * profile can hold an out-of-range limit until then. Refresh also sets m_relayout, and the next
 * OnPaint places the rows.
 */
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/config/structAutoRecordG2.h"
#include "gnss/config/structToleranceG2.h"

#include <QLabel>
#include <QWidget>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextOk = 2629;
constexpr int ImageOk = 594, ImageOkDisabled = 628;
// Labels of the elevation, PDOP and satellite rows.
constexpr int TextRefLabels[3] = {27312, 27313, 27314};

// The integer part of a number read from the text; false when none was read.
bool ReadNumber(const QString& text, double* value)
{
    CSurveyUtilityBase* units = PageUnits();
    bool ok = false;
    const double v = units ? units->ParseNumber(text, &ok) : text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Drops the fraction and clamps to the int range first, because converting an out-of-range double
// to int is undefined. 12.9 gives 12, -0.5 gives 0 and 3e9 gives 2147483647. A NaN would pass both
// comparisons, so callers hand in only values that ReadNumber accepted.
int Truncated(double v)
{
    return v >= 2147483647.0 ? 2147483647 : v <= -2147483648.0 ? -2147483647 - 1 : int(v);
}

void StartPage(CXGDialog& page, int title, const char* help)
{
    page.SetTitle(CLoadStr(title));
    page.SetButtonLayout(5);
    page.SetLeftButton(page.GetDefaultLeftButtonText(), ImageOk, ImageOkDisabled);
    page.SetHelpPage(QString::fromLatin1(help));
}

} // namespace

// The result has to be tested before use; the pages then fall back to plain number conversion.
CSurveyUtilityBase* PageUnits()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

void LayoutLabelledRows(CXGDialog& page, CStaticEx* labels[], CWnd* fields[], int rows)
{
    const CRect client = page.GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(4);
    QWidget* probe = fields[0]->GetWidget();
    // The first field sets the height of all rows, so at least one row is required. Its size hint
    // is held between 14 and 20 scaled units: at a scale of one, a hint of 10 gives 14, 17 stays
    // 17 and 30 gives 20.
    const int line = probe ? qMin(DlgScaleY(20), qMax(probe->sizeHint().height(), DlgScaleY(14))) : DlgScaleY(20);
    const int left = client.left + DlgScaleX(10);
    const int right = client.right - DlgScaleX(10);
    const int labelW = (right - left) / 2;
    int y = client.top + page.GetHeaderHeight() + vgap * 2;
    for (int i = 0; i < rows; ++i) {
        int x = left;
        if (labels[i]) {
            if (auto* text = qobject_cast<QLabel*>(labels[i]->GetWidget()))
                text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            labels[i]->MoveWindow(left, y, labelW - gap, line);
            x = left + labelW;
        }
        // A combo gets six line heights to leave room for its open list, while the next row still
        // starts only one line and a gap further down.
        if (auto* combo = dynamic_cast<CComboEx*>(fields[i]))
            combo->PlaceWindow(x, y, right - x, line * 6);
        else
            fields[i]->MoveWindow(x, y, right - x, line);
        y += line + vgap;
    }
}

// ------------------------------------------------------------ reference limits

CPageGPSCfgRef::CPageGPSCfgRef(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
}

CPageGPSCfgRef::~CPageGPSCfgRef() = default;

BOOL CPageGPSCfgRef::OnInitDialog()
{
    StartPage(*this, TextTitle, "gps_reference.htm");
    const UINT ids[3] = {IdElevation, IdPdop, IdSatellites};
    for (int i = 0; i < 3; ++i) {
        m_edits[i].Create(this, CRect(), ids[i]);
        m_labels[i].Create(this, CRect(), 0, CLoadStr(TextRefLabels[i]));
    }
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edits)
        e.Init(CEditEx::StyleLimit256);
    Refresh();
    return TRUE;
}

// m_texts keeps exactly what was put into the edits, so that OnOK can tell a field with
// uncommitted typing from one that still shows the profile.
void CPageGPSCfgRef::Refresh()
{
    const structToleranceG2& t = m_config.WorkingProfile.Tolerance[0];
    m_texts[0] = QString::asprintf("%d °", t.SVElevation);
    m_texts[1] = QString::asprintf("%.2f", t.PDOP);
    m_texts[2] = QString::asprintf("%d", t.SVComputed);
    for (int i = 0; i < 3; ++i)
        m_edits[i].SetWindowText(m_texts[i]);
    m_relayout = true;
    Invalidate();
}

// Stores one field without checking its range; that is left to Validate. Elevation and satellite
// count lose their fraction (12.7 becomes 12), the PDOP keeps it. The closing Refresh runs after a
// failed parse too and brings the old value back.
void CPageGPSCfgRef::OnFieldKillFocus(int index)
{
    QString text = m_edits[index].GetWindowText();
    // The elevation is shown with its degree sign; a typed one is no error.
    if (index == 0)
        text.remove(QChar(0x00B0));
    double value = 0.0;
    if (ReadNumber(text, &value)) {
        structToleranceG2& t = m_config.WorkingProfile.Tolerance[0];
        if (index == 0)
            t.SVElevation = Truncated(value);
        else if (index == 1)
            t.PDOP = value;
        else
            t.SVComputed = Truncated(value);
    }
    Refresh();
}

// Judges the profile and not the edits, so typed text must be committed first. Accepted are
// elevations from 0 to 89, a PDOP of at least 1 and 3 or more satellites. Only the first failure
// is reported: with elevation 90 and 2 satellites the user hears about the elevation.
CEditEx* CPageGPSCfgRef::Validate()
{
    const structToleranceG2& t = m_config.WorkingProfile.Tolerance[0];
    int message = 0;
    CEditEx* field = nullptr;
    if (t.SVElevation < 0 || t.SVElevation > 89) {
        message = TextBadElevation;
        field = &m_edits[0];
    } else if (!(t.PDOP >= 1.0)) {
        // The negated comparison refuses a NaN as well, which a plain "less than 1" would let
        // through.
        message = TextBadPdop;
        field = &m_edits[1];
    } else if (t.SVComputed <= 2) {
        message = TextBadSatellites;
        field = &m_edits[2];
    }
    if (!field)
        return nullptr;
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(CLoadStr(message), QString(), QString(), ImageOk, ImageOkDisabled);
    field->SetFocus();
    field->SetSel(0, -1);
    return field;
}

// Each commit refreshes all three edits, so the loop relies on at most one of them, the one with
// the focus, holding uncommitted text. Unchanged fields are skipped: a stored PDOP of 2.456, shown
// as 2.46, is not overwritten here by its rounded text.
void CPageGPSCfgRef::OnOK()
{
    // A value typed but not yet left counts as well.
    for (int i = 0; i < 3; ++i)
        if (m_edits[i].GetWindowText() != m_texts[i])
            OnFieldKillFocus(i);
    if (Validate())
        return;
    CXGDialog::OnOK();
}

void CPageGPSCfgRef::OnCancel()
{
    OnOK();
}

LRESULT CPageGPSCfgRef::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        const UINT id = LOWORD(wParam);
        // The order must match m_edits, since the position found here is the index
        // OnFieldKillFocus works with.
        const UINT ids[3] = {IdElevation, IdPdop, IdSatellites};
        for (int i = 0; i < 3; ++i)
            if (id == ids[i]) {
                OnFieldKillFocus(i);
                return 0;
            }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgRef::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so that the answer is not affected by what the base does
    // with its own layout.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        CStaticEx* labels[3] = {&m_labels[0], &m_labels[1], &m_labels[2]};
        CWnd* fields[3] = {&m_edits[0], &m_edits[1], &m_edits[2]};
        LayoutLabelledRows(*this, labels, fields, 3);
        m_relayout = false;
    }
}

// ----------------------------------------------------------- automatic recording

CPageGPSCfgAuto::CPageGPSCfgAuto(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
}

CPageGPSCfgAuto::~CPageGPSCfgAuto() = default;

BOOL CPageGPSCfgAuto::OnInitDialog()
{
    StartPage(*this, TextTitle, "GPS_Auto_Recording.htm");
    m_kind.Create(this, CRect(), IdKind);
    m_threshold.Create(this, CRect(), IdThreshold);
    m_label.Create(this, CRect(), IdThresholdLabel);
    CXGDialog::OnInitDialog();
    m_threshold.Init(CEditEx::StyleLimit256);
    Refresh();
    return TRUE;
}

// Mode 1 shows the distance; any other value shows the time. The distance is held in metres and
// converted to the job's unit for display, or shown in metres with three decimals when there is no
// unit service.
void CPageGPSCfgAuto::Refresh()
{
    const structAutoRecordG2& a = m_config.WorkingProfile.AutoRecord;
    m_kind.ResetContent();
    m_kind.AddItem(CLoadStr(TextByDistance), 1);
    m_kind.AddItem(CLoadStr(TextByTime), 0);
    m_kind.SelectByData(a.Mode, 1);
    if (a.Mode == 1) {
        m_label.SetWindowText(CLoadStr(TextDistanceLabel));
        CSurveyUtilityBase* units = PageUnits();
        m_threshold.SetWindowText(units ? units->FormatLength(a.Distance, 0, UL_Metre, UL_Job, -1)
                                        : QString::number(a.Distance, 'f', 3));
    } else {
        m_label.SetWindowText(CLoadStr(TextTimeLabel));
        m_threshold.SetWindowText(QString::asprintf("%d", a.Time));
    }
    m_relayout = true;
    Invalidate();
}

// Writes only the threshold of the current kind, using the reverse of the conversion in Refresh.
// Without a unit service, "12.5" is stored as 12.5 metres in mode 1 and as 12 in the time mode.
void CPageGPSCfgAuto::OnThresholdKillFocus()
{
    structAutoRecordG2& a = m_config.WorkingProfile.AutoRecord;
    const QString text = m_threshold.GetWindowText();
    CSurveyUtilityBase* units = PageUnits();
    if (a.Mode == 1) {
        bool ok = false;
        const double metres =
            units ? units->RecallDistance(text, UL_Job, UL_Metre, 1, nullptr, 0, 0, &ok) : text.toDouble(&ok);
        // An unreadable entry has been reported; the stored distance stays.
        if (ok && std::isfinite(metres))
            a.Distance = metres;
    } else {
        double value = 0.0;
        if (ReadNumber(text, &value))
            a.Time = Truncated(value);
    }
    Refresh();
}

LRESULT CPageGPSCfgAuto::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IdKind && code == CBN_SELCHANGE) {
            // The mode must be stored before Refresh, which picks the label and the threshold text
            // by it.
            m_config.WorkingProfile.AutoRecord.Mode = m_kind.GetSelData();
            Refresh();
            return 0;
        }
        if (id == IdThreshold && code == EN_KILLFOCUS) {
            OnThresholdKillFocus();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgAuto::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        // The kind list has the first row to itself.
        CStaticEx* labels[2] = {nullptr, &m_label};
        // The combo comes first, so the row height is taken from a closed list.
        CWnd* fields[2] = {&m_kind, &m_threshold};
        LayoutLabelledRows(*this, labels, fields, 2);
        m_relayout = false;
    }
}
