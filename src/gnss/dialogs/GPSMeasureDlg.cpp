/*
 * Runs one GNSS occupation as a modal dialog and passes the averaged position to a store routine
 * picked by mode. UpdatePosition puts each epoch into a copy guarded by the G2 data mutex and
 * posts a message; the handler takes the copy, feeds the position service, refreshes the fields
 * and, on completion, frees the left button or accepts by itself. OnOK turns the statistics into a
 * job point, stores it and reports the outcome to the manager, while OnCancel ends without
 * storing. DoModalForMode is the way in, because it sets the mode and profile that OnInitDialog
 * reads. Other program features are reached through optional hooks, each tested before it is
 * called.
 */
#include "gnss/dialogs/GPSMeasureDlg.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/config/structToleranceG2.h"

#include <QPainter>
#include <QPolygon>
#include <cmath>

#include "messages/RegisteredMessages.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/store/G2PointStore.h"
#include "job/points/CSvPnts.h"
#include "platform/mfc/DC.h"
#include "platform/win/Sync.h"
#include "tools/DuzStat.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "tools/controls/ResImage.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

// The function-local static gives one instance, built on first use, so a hook set here is seen by
// each later dialog.
G2MeasureHost& g2MeasureHost()
{
    static G2MeasureHost host;
    return host;
}

namespace {

// Limits the wait for the data mutex, so neither side hangs on the other: after 100 ms an update
// is dropped, or a read reports failure.
constexpr DWORD kDataWaitMs = 100;

// Modes whose stored points also move the group codes on, see AfterGroupStore. Mode 17 is left out
// because stakes go through StakePath.
bool StoresLikePoint(int mode)
{
    return mode == 15 || mode == 32 || mode == 38 || mode == 44;
}

// Modes whose left button keeps the dialog's own store text.
bool StoreTextMode(int mode)
{
    return mode == 15 || mode == 17 || mode == 32 || mode == 38 || mode == 44;
}

// A missing hook counts as off, and so does any answer other than 1.
bool GroupCodingOn()
{
    const auto& on = g2MeasureHost().groupCodingOn;
    return on && on() == 1;
}

// Group coding is asked first, so offset values left over while it is off have no effect.
bool OffsetsActive()
{
    const auto& has = g2MeasureHost().hasOffsetValues;
    return GroupCodingOn() && has && has();
}

// Null while there is no application object; callers then fall back to plain metres.
CSurveyUtilityBase* Units()
{
    CQVBaseApp* app = DlgBaseApp();
    return app ? app->UtilBase() : nullptr;
}

// The statistics are in metres while the point takes job units. Without a converter the number
// passes through unchanged.
double MetresToJob(double metres)
{
    // A dynamic_cast of a null pointer gives null, so this one test covers both a missing
    // application and a utility of another class.
    if (auto* util = dynamic_cast<CSurveyUtility*>(Units()))
        return util->ConvertDistance(metres, UL_Metre, 0);
    return metres;
}

QString LengthText(double metres)
{
    if (CSurveyUtilityBase* util = Units())
        return util->FormatLength(metres, 0, UL_Metre, 0, -1);
    // Without the unit utility the length is shown in metres with three decimals: 0.0126 becomes
    // "0.013".
    return QString::number(metres, 'f', 3);
}

void SetColour(CStaticEx& field, COLORREF colour)
{
    field.SetTextColor(colour);
}

// Fills %1, %2... of a loaded text; the text is never a printf format.
QString Filled(int textId, const QStringList& values)
{
    QString text = CLoadStr(textId);
    // Each arg call replaces the lowest-numbered marker left, so the values must be listed in
    // marker order.
    for (const QString& v : values)
        text = text.arg(v);
    return text;
}

} // namespace

CGPSMeasureDlg::CGPSMeasureDlg(G2& manager, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateAlt : Template, pParent), m_g2(manager)
{
    MapMessage(QvMessages().GNSS_Measure_Message,
               [this](WPARAM w, LPARAM l) -> LRESULT { return OnMeasureMessage(w, l); });
    MapCommand(IdStart, [this] { OnStartPostProcessing(); });
}

// Repeats the detaching that DoModalForMode does after the modal loop, for a dialog destroyed by
// another route. With the handle at 0 UpdatePosition posts nothing.
CGPSMeasureDlg::~CGPSMeasureDlg()
{
    // No publishing thread reaches a dialog that is going.
    m_g2.m_MeasureFeed = 0;
    m_g2.SetMeasureDialog(nullptr);
    m_Handle = 0;
}

G2Base* CGPSMeasureDlg::Driver() const
{
    return m_g2.GetDriver();
}

// An index outside 0 to 2 falls back to the first tolerance set. The reference points into
// m_Profile, so it shows the new values once the profile is copied again.
const structToleranceG2& CGPSMeasureDlg::Tolerance() const
{
    const int i = m_Profile.Selected_Tolerance;
    return m_Profile.Tolerance[i >= 0 && i < 3 ? i : 0];
}

// Finds the control by its position in the id table. The table must keep the same order as the one
// in OnInitDialog that creates the fields; an id not in it gives the solution field.
CStaticEx& CGPSMeasureDlg::Field(UINT id)
{
    static constexpr UINT ids[8] = {IdSolution, IdPdop, IdSatellites, IdRtStatus,
                                    IdHorizontal, IdVertical, IdPpStatus, IdPpTime};
    for (int i = 0; i < 8; ++i)
        if (ids[i] == id)
            return m_Fields[i];
    return m_Fields[0];
}

int CGPSMeasureDlg::DoModalForMode(int mode)
{
    m_Mode = mode;
    // Taken as a copy before DoModal: OnInitDialog reads it, and may switch post-processing off in
    // it without touching the configuration.
    m_Profile = m_g2.GetConfig().WorkingProfile;
    m_g2.SetMeasureDialog(this);
    const int result = DoModal();
    m_g2.m_MeasureFeed = 0;
    m_g2.SetMeasureDialog(nullptr);
    return result;
}

// Hands over an epoch without waiting for the dialog to process it. If the lock is not gained the
// epoch is not copied, yet the message still goes out; the handler then finds no new stamp and
// returns.
void CGPSMeasureDlg::UpdatePosition(const G2Data& data, int positionChanged, int sensorChanged)
{
    CMutex& lock = G2::DataMutex();
    if (lock.Lock(kDataWaitMs)) {
        m_Copy = data;
        // A stamp per copy: the handler averages each copy at most once, and
        // flags gathered between two reads are not lost.
        ++m_CopyStamp;
        // The flags are or-ed because several updates can arrive before one read; a sensor change
        // followed by a position change must leave both set.
        m_CopyPosition |= positionChanged;
        m_CopySensor |= sensorChanged;
        lock.Unlock();
    }
    // Read once into a local, so that the test and the post use the same value even if the dialog
    // clears the handle in between.
    const HWND h = m_Handle.load();
    if (h)
        ::PostMessage(h, QvMessages().GNSS_Measure_Message, WPARAM(positionChanged), LPARAM(sensorChanged));
}

// Only a caller that passes fresh consumes the copy. Others just look, so GetDataCopy cannot take
// an epoch away from the message handler. On a failed lock the outputs stay as they were.
bool CGPSMeasureDlg::TakeCopy(G2Data& out, bool* fresh, int* position, int* sensor)
{
    CMutex& lock = G2::DataMutex();
    if (!lock.Lock(kDataWaitMs))
        return false;
    out = m_Copy;
    if (fresh)
        *fresh = m_CopyStamp != m_HandledStamp;
    if (position)
        *position = m_CopyPosition;
    if (sensor)
        *sensor = m_CopySensor;
    // With stamps 5 and 6 arriving before the first message is handled, that message reads copy 6
    // and marks it handled; the second message finds 6 equal to 6 and is not fresh.
    if (fresh) {
        m_HandledStamp = m_CopyStamp;
        m_CopyPosition = 0;
        m_CopySensor = 0;
    }
    lock.Unlock();
    return true;
}

// If the lock is not gained in time, the result is a default-constructed record, not the last
// epoch.
G2Data CGPSMeasureDlg::GetDataCopy()
{
    G2Data copy;
    TakeCopy(copy, nullptr, nullptr, nullptr);
    return copy;
}

// The offsets are those read in OnInitDialog, and the override flag is set in OnOK, so this is
// complete only once OnOK has passed its override step.
G2RawPointValues CGPSMeasureDlg::RawValues() const
{
    G2RawPointValues v;
    v.offsetAzimuth = m_OffsetDir;
    v.offsetZenith = m_OffsetZenith;
    v.offsetSlope = m_OffsetSlope;
    v.toleranceOverride = m_OverrideUsed;
    return v;
}

// Switches units at 60 seconds before rounding: 59600 ms gives "60 sec", 100000 ms gives "2 min".
QString CGPSMeasureDlg::PpTimeText(std::uint32_t elapsedMs)
{
    const double seconds = double(elapsedMs) * 0.001;
    if (seconds < 60)
        return QStringLiteral("%1 sec").arg(QString::number(seconds, 'f', 0));
    return QStringLiteral("%1 min").arg(QString::number(seconds / 60.0, 'f', 0));
}

// Uses the averaged deviations, or those of the current epoch when either average is still zero.
// Both values are replaced together, so horizontal and vertical come from the same source: an
// average of 0.01 and 0 is dropped as a pair.
void CGPSMeasureDlg::Precisions(const G2DataStatistics& s, const G2Data& epoch, double* horizontal, double* vertical)
{
    double h = CGPSPosition::Length2D(s.m_Geod.m_SdLat, s.m_Geod.m_SdLon);
    double v = s.m_Geod.m_SdHeight;
    if (h == 0 || v == 0) {
        const G2DataPosGeod& g = epoch.m_Position.m_Geod;
        h = CGPSPosition::Length2D(g.m_SdLat, g.m_SdLon);
        v = g.m_SdHeight;
    }
    *horizontal = h;
    *vertical = v;
}

void CGPSMeasureDlg::CWarningSign::OnPaint(CDC& dc)
{
    const CRect r = GetClientRect();
    QPainter* p = dc.GetPainter();
    if (!p)
        return;
    const QImage image = LoadToolsImage(ImageWarning);
    if (!image.isNull()) {
        p->drawImage(QRect(r.left, r.top, r.Width(), r.Height()), image);
        return;
    }
    // Without the module's picture: a yellow triangle with a mark.
    const int w = r.Width(), h = r.Height();
    QPolygon tri;
    tri << QPoint(w / 2, 1) << QPoint(w - 2, h - 2) << QPoint(1, h - 2);
    p->setRenderHint(QPainter::Antialiasing);
    p->setBrush(QColor(255, 204, 0));
    p->setPen(QPen(Qt::black, 2));
    p->drawPolygon(tri);
    QFont f = p->font();
    f.setBold(true);
    // Half the height of the sign but at least 8 pixels: 48 gives 24, 10 gives 8.
    f.setPixelSize(std::max(8, h / 2));
    p->setFont(f);
    p->drawText(QRect(0, h / 4, w, h * 3 / 4), Qt::AlignCenter, QStringLiteral("!"));
}

BOOL CGPSMeasureDlg::OnInitDialog()
{
    // Refers to the tolerance chosen on entry. It only settles the first state of the left button;
    // the profile may be copied again further down.
    const structToleranceG2& tol0 = Tolerance();
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("gps_measurement.htm"));
    SetButtonLayout(1);
    SetLeftButton(StoreTextMode(m_Mode) ? CLoadStr(TextStore) : GetAltLeftButtonText(), XGDlg::ImageOk,
                  XGDlg::ImageOkDisabled);

    static constexpr UINT ids[8] = {IdSolution, IdPdop, IdSatellites, IdRtStatus,
                                    IdHorizontal, IdVertical, IdPpStatus, IdPpTime};
    for (int i = 0; i < 8; ++i) {
        m_Fields[i].Create(this, CRect(), ids[i]);
        m_Fields[i].SetBold(1);
    }
    static constexpr UINT labelIds[9] = {3020, 3021, 3022, 3029, 3031, 3033, 3034, 3035, 3023};
    static const char* labelTexts[9] = {"Solution:", "PDOP:", "Satellites:", "Status:", "Horizontal:",
                                        "Vertical:", "Post-processing:", "Time:", "Real time"};
    for (int i = 0; i < 9; ++i)
        m_Labels[i].Create(this, CRect(), labelIds[i], QString::fromLatin1(labelTexts[i]));
    m_Start1157.Initialize(this, IdStart, 0, QStringLiteral("Start"), 0, 32, 1);
    m_Start1157.SetWindowText(QString());
    m_Start1157.SetTooltipText(QStringLiteral("Start"));
    m_Warning.Create(this, CRect(), IdWarning);
    m_Warning.ShowWindow(SW_HIDE);
    G2LevelCtrl::RegisterWindowClass();
    m_Bubble.Create(this, CRect(), IdBubble);
    m_Bubble.SetManager(&m_g2);
    CXGDialog::OnInitDialog();
    // Set only after the controls exist, because from here on UpdatePosition posts messages and
    // their handler writes to the fields.
    m_Handle = GetSafeHwnd();

    if (CBottomButton* ok = GetLeftButton()) {
        // With override allowed the user may accept at any time. Otherwise the left button stays
        // disabled until the handler sees the occupation complete.
        if (tol0.Override == 1) {
            SetLeftButton(StoreTextMode(m_Mode) ? CLoadStr(TextStore) : GetAltLeftButtonText(), ImageOverride,
                          ImageOverrideDisabled);
            RefreshButtons();
            ok->EnableWindow(TRUE);
        } else {
            ok->EnableWindow(FALSE);
        }
    }

    // Staking asks for real-time checks: the user may choose another mode.
    if (m_Mode == 17 && Tolerance().RealTime == 0) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextStakeNoChecks), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        if (g2MeasureHost().manageProfiles)
            g2MeasureHost().manageProfiles();
        // The hook may have changed the working profile, so it is copied again before the settings
        // below are derived from it.
        m_Profile = m_g2.GetConfig().WorkingProfile;
    }
    // Same fallback as Tolerance(), repeated because the next step needs an entry it can write to.
    const int sel = m_Profile.Selected_Tolerance >= 0 && m_Profile.Selected_Tolerance < 3
        ? m_Profile.Selected_Tolerance : 0;
    // A receiver model without post-processing turns it off in the dialog's own copy, which also
    // keeps the handler from running its post-processing part.
    if (m_g2.GetConfig().GetCurrentModel().PostProcessing == 0)
        m_Profile.Tolerance[sel].PostProcess = 0;
    const structToleranceG2& tol = Tolerance();

    // Only the value 1 enables a group. The null test passes over ids for which the dialog has no
    // control.
    for (UINT id : {UINT(IdRtFrame), UINT(IdRtStatus), UINT(IdHorizontal), UINT(IdVertical), 3029u, 3031u, 3033u})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(tol.RealTime == 1);
    for (UINT id : {UINT(IdPpFrame), UINT(IdPpStatus), UINT(IdPpTime), 3034u, 3035u})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(tol.PostProcess == 1);
    // The start button appears only when post-processing is on with PPUsage 2; pressing it sets
    // the m_PpStart that goes to the position service with each epoch.
    m_Start1157.ShowWindow(tol.PostProcess == 1 && tol.PPUsage == 2 ? SW_SHOW : SW_HIDE);

    G2Base* driver = Driver();
    const structElectronicBubbleG2& bubble = m_Profile.ElectronicBubble;
    if (driver && driver->HasTiltSensor() == 1 && bubble.Enable == 1) {
        m_Bubble.SetTiltSettings(driver->HasTiltCompensation(), bubble.TiltReject, bubble.TiltRejectValue,
                                 CGPSConfig::GetMakeOfModel(m_Profile.Model) == 0x00100000u ? 0 : -1);
        m_Bubble.ShowWindow(SW_SHOW);
        // Layout reads this flag to decide whether the text rows must leave room for the bubble.
        m_BubbleShown = true;
    } else {
        m_Bubble.ShowWindow(SW_HIDE);
        m_BubbleShown = false;
    }

    // Read once at the start, so one set of offsets goes into the raw values for the whole
    // occupation.
    if (OffsetsActive() && g2MeasureHost().offsetVasd)
        g2MeasureHost().offsetVasd(&m_OffsetDir, &m_OffsetZenith, &m_OffsetSlope);

    m_Point = Pnt();
    // Map refresh stays off during the measurement; EndAs turns it back on.
    if (g2MeasureHost().setMapRefresh)
        g2MeasureHost().setMapRefresh(0);
    // Paired with SetDynamics(1, 1), which OnCancel sends, and OnOK sends when no raw occupation
    // is open.
    if (driver)
        driver->SetDynamics(0, 1);

    // The occupation is started with its tolerance before m_MeasureFeed is set, so the service is
    // ready when epochs come in.
    m_g2.GetPositionService().StartOccupation(tol);
    m_g2.m_MeasureFeed = 1;
    G2Data current;
    // A provisional start time. When the post-processing timer starts with raw logging on, the
    // handler replaces it with the time of that epoch.
    if (m_g2.GetCurrentData(&current) == 1 && current.m_Valid == 1)
        m_Start = current.m_Position.m_Time;
    if (m_Mode == 38) {
        Field(IdRtStatus).SetWindowText(QStringLiteral("Shake GNSS"));
        // OnOK and OnCancel answer this with AuxCommandB.
        if (driver)
            driver->AuxCommandA(1, 0);
    }
    // m_Complete records that the service has enough data, m_Handled that the dialog has already
    // reacted to it. Both start at 0 so the reaction happens once.
    m_Complete = 0;
    m_Handled = 0;
    Layout();
    return TRUE;
}

void CGPSMeasureDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the controls are created, when there is nothing to move yet.
    if (IsInitialised())
        Layout();
}

// Stacks eight label and value rows from the top, then the warning sign and start button, and puts
// the bubble beside the rows or under them depending on the shape of the area.
void CGPSMeasureDlg::Layout()
{
    CRect area = GetClientRect();
    LayoutControls(area);
    // Eleven row heights fill the area, with a floor of 20 pixels: a height of 440 gives 40, a
    // height of 200 gives 20.
    const int rowH = std::max(20, area.Height() / 11);
    const int gap = 4;
    // The area must be more than 40 pixels wider than high: 480 by 400 counts as wide, 440 by 400
    // does not.
    const bool wide = area.Width() > area.Height() + 40;
    const int bubbleSize = std::min(wide ? area.Width() / 3 : area.Width() / 2, area.Height() / 2);
    const bool bubbleShown = m_BubbleShown;
    const int textRight = wide && bubbleShown ? area.right - bubbleSize - 2 * gap : area.right - gap;
    const int labelW = (textRight - area.left) * 4 / 10;
    int y = area.top + gap;
    // Each call moves y down by one row, so the order of the calls is the order on screen.
    auto row = [&](CStaticEx& label, CWnd& value) {
        label.MoveWindow(CRect(area.left + gap, y, area.left + labelW, y + rowH));
        value.MoveWindow(CRect(area.left + labelW + gap, y, textRight, y + rowH));
        y += rowH;
    };
    row(m_Labels[0], m_Fields[0]);
    row(m_Labels[1], m_Fields[1]);
    row(m_Labels[2], m_Fields[2]);
    y += gap;
    row(m_Labels[3], m_Fields[3]);
    row(m_Labels[4], m_Fields[4]);
    row(m_Labels[5], m_Fields[5]);
    y += gap;
    row(m_Labels[6], m_Fields[6]);
    row(m_Labels[7], m_Fields[7]);
    m_Labels[8].ShowWindow(SW_HIDE);
    const int warn = std::min(rowH * 2, 48);
    m_Warning.MoveWindow(CRect(area.left + gap, y + gap, area.left + gap + warn, y + gap + warn));
    m_Start1157.MoveWindow(CRect(area.left + 2 * gap + warn, y + gap, area.left + 2 * gap + warn + 48,
                                 y + gap + std::max(warn, 40)));
    // In the narrow case the top edge is kept below the rows even if that flattens the bubble. For
    // an area of 400 by 400 at the origin the rows end at 300, so the bubble runs from 304 to 396
    // instead of being 200 high.
    if (wide)
        m_Bubble.MoveWindow(CRect(area.right - bubbleSize - gap, area.top + gap, area.right - gap,
                                  area.top + gap + bubbleSize));
    else
        m_Bubble.MoveWindow(CRect(area.right - bubbleSize - gap, std::max(y + gap, area.bottom - bubbleSize - gap),
                                  area.right - gap, area.bottom - gap));
}

// Handles one new epoch. The message parameters are ignored, because the flags in the copy also
// cover updates whose own messages find nothing fresh.
LRESULT CGPSMeasureDlg::OnMeasureMessage(WPARAM, LPARAM)
{
    // Messages posted before the end can still be in the queue; they must not touch a finished
    // occupation.
    if (m_Ended)
        return 0;
    G2Data record;
    bool fresh = false;
    int position = 0, sensor = 0;
    // A missed lock skips the tick; a copy already handled by an earlier
    // queued message is not averaged again.
    if (!TakeCopy(record, &fresh, &position, &sensor) || !fresh)
        return 0;
    G2Base* driver = Driver();
    const bool bubble = driver && driver->HasTiltSensor() == 1 && m_Profile.ElectronicBubble.Enable == 1;
    if (sensor == 1 && bubble)
        m_Bubble.SetTiltData(record);
    // A sensor-only update has done its work with the bubble and must not count as an epoch of the
    // average.
    if (position != 1)
        return 0;

    const structToleranceG2& tol = Tolerance();
    ++m_EpochsAveraged;
    // The service adds the epoch to m_Statistics and returns 1 when the occupation is complete.
    // m_Complete is never cleared here, so a later epoch cannot take completion back.
    if (m_g2.GetPositionService().ProcessOccupationEpoch(&record, &m_Statistics, m_PpStart, m_Mode == 38 ? 1 : 0)
        == 1)
        m_Complete = 1;

    CWnd* ok = GetLeftButton();
    if (ok && tol.Override == 1 && (m_Statistics.m_Observations >= 1 || (tol.RealTime == 0 && tol.PostProcess == 1)))
        ok->EnableWindow(TRUE);

    // Comes before the solution type is read, so the fields show the record as it stands after the
    // check.
    record.CheckCorrectionAge(tol.Solution, tol.CorrectionAge, 0, 0);
    const int type = record.m_Position.m_SolutionType;
    const double pdop = record.m_Satellites.m_Pdop;
    const int sats = record.m_Satellites.m_SatsUsed;
    Field(IdSolution).SetWindowText(m_g2.GetSolutionTypeText(type, 1));
    Field(IdPdop).SetWindowText(QString::asprintf("%.2f", pdop));
    Field(IdSatellites).SetWindowText(QString::number(sats));

    bool warning = false;
    if (tol.RealTime == 1) {
        // Written so that a PDOP that is no number fails.
        const bool badSolution = type < tol.Solution;
        const bool badPdop = !(pdop <= tol.PDOP);
        // The limits themselves pass: with SVComputed at 6, six satellites are green and five are
        // red.
        const bool badSats = sats < tol.SVComputed;
        SetColour(Field(IdSolution), badSolution ? Red : Green);
        SetColour(Field(IdPdop), badPdop ? Red : Green);
        SetColour(Field(IdSatellites), badSats ? Red : Green);
        warning = badSolution || badPdop || badSats;
    } else {
        for (UINT id : {UINT(IdSolution), UINT(IdPdop), UINT(IdSatellites)})
            SetColour(Field(id), Black);
    }

    if (tol.RealTime == 1) {
        double horizontal = 0, vertical = 0;
        // These deviations join the solution, PDOP and satellite checks in deciding the warning
        // sign; as with the PDOP, a value that is no number fails.
        Precisions(m_Statistics, record, &horizontal, &vertical);
        if (!(horizontal <= tol.StdDevHorz) || !(vertical <= tol.StdDevVert))
            warning = true;
        if (m_RawOpen == 0 && driver && driver->IsRawLogging() == 1 && m_Mode != 37) {
            NameOccupation();
            // Naming can end the dialog when the user declines it, and then nothing below may run.
            if (m_Ended)
                return 0;
        }
        if (!m_Statistics.m_RtStatusText.isEmpty())
            Field(IdRtStatus).SetWindowText(m_Statistics.m_RtStatusText);
        // The texts are kept in members because mode 35 hands them on to the offset measurement. A
        // value that is infinite or no number gets a fixed text instead of a length.
        m_HorzText = std::isfinite(horizontal) ? LengthText(horizontal) : CLoadStr(26745);
        m_VertText = std::isfinite(vertical) ? LengthText(vertical) : CLoadStr(26745);
        Field(IdHorizontal).SetWindowText(m_HorzText);
        Field(IdVertical).SetWindowText(m_VertText);
        if (m_Statistics.m_RtComplete == 1) {
            SetColour(Field(IdRtStatus), Green);
            // Once the real-time part is complete the sign goes away, even if the present epoch
            // misses a limit.
            warning = false;
        } else {
            SetColour(Field(IdRtStatus), Black);
        }
        m_Warning.ShowWindow(warning ? SW_SHOW : SW_HIDE);
    }

    if (tol.PostProcess == 1) {
        // Runs once, at the first epoch with the timer running and raw logging on; m_RawOpen then
        // keeps it from repeating and is passed on when the point is stored.
        if (m_Statistics.m_PpTimerRunning == 1 && m_RawOpen == 0 && driver && driver->IsRawLogging() == 1) {
            NameOccupation();
            if (m_Ended)
                return 0;
            // Moves the start time to this epoch, so that the stored interval begins with the
            // post-processing occupation and not with the opening of the dialog.
            m_Start = record.m_Position.m_Time;
            m_RawOpen = 1;
        }
        Field(IdPpStatus).SetWindowText(m_Statistics.m_PpStatusText);
        SetColour(Field(IdPpStatus), m_Statistics.m_PpComplete == 1 ? Green : Black);
        Field(IdPpTime).SetWindowText(PpTimeText(m_Statistics.m_PpElapsed));
    }

    if (m_Complete == 1 && m_Handled == 0) {
        // Must be set before OnOK can run below, because OnOK takes a value of 0 as the user
        // overriding the tolerance.
        m_Handled = 1;
        if (CQVBaseApp* app = DlgBaseApp())
            app->PlayAppSound(2);
        SetLeftButton(StoreTextMode(m_Mode) ? CLoadStr(TextStore) : GetAltLeftButtonText(), XGDlg::ImageOk,
                      XGDlg::ImageOkDisabled);
        RefreshButtons();
        if (CWnd* left = GetLeftButton()) {
            left->EnableWindow(TRUE);
            left->SetFocus();
        }
        // With AutoStatistics on, the dialog accepts itself as soon as the occupation is complete.
        if (tol.AutoStatistics == 1)
            OnOK();
    }
    return 0;
}

// Puts a start mark into the raw data, once per occupation. A receiver that supports names gets
// the id and description from the point editor; others get a mark with empty texts.
void CGPSMeasureDlg::NameOccupation()
{
    G2Base* driver = Driver();
    if (m_Named || !driver || driver->IsRawLogging() != 1)
        return;
    if (driver->SupportsOccupationNames() == 1) {
        // The feed is paused while the editor is open and resumed only after a name is accepted.
        m_g2.m_MeasureFeed = 0;
        const auto& edit = g2MeasureHost().editPoint;
        if (edit && edit(m_Point, 0x4060) == 1) {
            m_MarkId = m_Point.GetIdTxt();
            m_MarkDesc = m_Point.GetDesc();
            driver->MarkOccupationText(0, m_MarkId, m_MarkDesc);
            m_Named = 1;
            m_IdChosen = 1;
        } else {
            // Leaving the editor without accepting cancels the whole measurement, as does a
            // missing editor hook.
            EndAs(IDCANCEL);
            return;
        }
        m_g2.m_MeasureFeed = 1;
        return;
    }
    driver->MarkOccupationText(0, QString(), QString());
    m_Named = 1;
}

// Only sets a flag that the next epoch passes to the service. The button is disabled so that the
// start is given once.
void CGPSMeasureDlg::OnStartPostProcessing()
{
    m_Start1157.EnableWindow(FALSE);
    m_PpStart = 1;
}

// The common way out. Later calls are ignored, so the first result stands.
void CGPSMeasureDlg::EndAs(int result)
{
    if (m_Ended)
        return;
    // Serves both as the result and as the ended flag, so a result must not be 0; IDOK and
    // IDCANCEL are both nonzero.
    m_Ended = result;
    m_g2.m_MeasureFeed = 0;
    m_Handle = 0;
    if (g2MeasureHost().setMapRefresh)
        g2MeasureHost().setMapRefresh(1);
    EndDialog(result);
}

void CGPSMeasureDlg::ApplyScriptedAnswer(int result)
{
    // A run that already ended itself (accepted by the occupation, or
    // cancelled while naming it) keeps its own result.
    if (m_Ended) {
        EndDialog(m_Ended);
        return;
    }
    CXGDialog::ApplyScriptedAnswer(result);
}

void CGPSMeasureDlg::OnCancel()
{
    if (m_Ended)
        return;
    // The feed stops while the question is open and starts again if the user decides to go on.
    m_g2.m_MeasureFeed = 0;
    CPrompt prompt(GetTitle(), this);
    if (prompt.AskYesNo(CLoadStr(TextCancelAsk), 0) != 1) {
        m_g2.m_MeasureFeed = 1;
        return;
    }
    G2Base* driver = Driver();
    if (m_Mode == 37 && g2MeasureHost().showTiltOffset)
        g2MeasureHost().showTiltOffset();
    if (m_Mode == 38 && driver)
        driver->AuxCommandB();
    // Closes the mark set by NameOccupation, using the same id and description, since this
    // occupation will not be stored.
    if (m_Named && driver)
        driver->MarkOccupationText(2, m_MarkId, m_MarkDesc);
    if (driver)
        driver->SetDynamics(1, 1);
    EndAs(IDCANCEL);
}

void CGPSMeasureDlg::OnOK()
{
    if (m_Ended)
        return;
    // Stops the feed first, because prompts and store screens may stay open for some time below.
    m_g2.m_MeasureFeed = 0;
    G2Base* driver = Driver();
    const structToleranceG2& tol = Tolerance();
    CGPSPosition& service = m_g2.GetPositionService();

    bool usable = true;
    G2Data current;
    if (m_g2.GetCurrentData(&current) == 1 && current.m_Valid == 1) {
        m_End = current.m_Position.m_Time;
        // Nothing has been averaged yet, as can happen with an early override, so the current
        // epoch alone becomes the statistics and its grid position is worked out here.
        if (m_Statistics.m_Observations == 0) {
            current.MakeStatistics(m_Statistics);
            const G2DataPosGeod& g = current.m_Position.m_Geod;
            double n = 0, e = 0, z = 0;
            const int r = service.WgsToGrid(g.m_Lat, g.m_Lon, g.m_Height, &n, &e, &z);
            m_Statistics.m_Cart.m_ConvertResult = r;
            // Result 4 means the service gave no coordinates. The user sees its message and the
            // point is neither marked as defined nor stored.
            if (r == 4) {
                // No point at coordinates the service could not give.
                usable = false;
                CPrompt prompt(GetTitle(), this);
                prompt.ShowMessage(service.GetErrorMessage());
            } else {
                m_Statistics.m_Cart.m_North = n;
                m_Statistics.m_Cart.m_East = e;
                m_Statistics.m_Cart.m_Elev = z;
            }
        }
    }
    // Nothing averaged and no epoch to fall back on: no position to store.
    if (m_Statistics.m_Observations == 0 && m_Statistics.m_Cart.m_ConvertResult == 4)
        usable = false;

    if (m_Mode == 38 && driver)
        driver->AuxCommandB();
    if (m_RawOpen == 0 && driver)
        driver->SetDynamics(1, 1);
    // Accepting before the handler has seen completion counts as an override. The parts in use are
    // then marked complete, post-processing only if a raw occupation was opened.
    if (tol.Override == 1 && m_Handled == 0) {
        m_OverrideUsed = 1;
        if (tol.RealTime == 1)
            m_Statistics.m_RtComplete = 1;
        if (tol.PostProcess == 1 && m_RawOpen == 1)
            m_Statistics.m_PpComplete = 1;
    }

    // SetXYZ takes east before north, the reverse of the order in which WgsToGrid returns them.
    m_Point.SetXYZ(MetresToJob(m_Statistics.m_Cart.m_East), MetresToJob(m_Statistics.m_Cart.m_North),
                   MetresToJob(m_Statistics.m_Cart.m_Elev));
    // The measured position is the point's: the store screen must not take
    // it for a point without coordinates and clear them.
    m_Point.SetDefined(usable ? 1 : 0);
    // Order matters: the transformation works on the measured position, and the offsets are then
    // applied to its result. Mode 39 keeps the untransformed coordinates.
    if (m_Mode != 39 && g2StoreHost().transformPoint)
        g2StoreHost().transformPoint(m_Point);
    if (OffsetsActive() && g2MeasureHost().applyOffsets)
        g2MeasureHost().applyOffsets(m_Point);

    int antennaChanged = 0;
    int stored = 0;
    if (usable) {
        // AutoStore skips the store screen in modes 32, 38 and 44 only; mode 15 still goes through
        // StoreForMode.
        if (tol.AutoStore == 1 && (m_Mode == 32 || m_Mode == 38 || m_Mode == 44))
            stored = StoreDirect();
        else
            stored = StoreForMode(&antennaChanged);
    }
    // Called whether or not a point was stored; stored tells the manager which.
    m_g2.FinishOccupation(stored, m_Named, &m_Point, m_RawOpen, antennaChanged);
    // An occupation that ends unstored loses its start mark; the offset
    // dialog takes a mode-35 occupation over and ends it itself.
    if (stored != 1 && m_Named && m_Mode != 35 && driver)
        driver->MarkOccupationText(2, m_MarkId, m_MarkDesc);
    // IDOK means the measurement was accepted, not that a point was stored: it is returned even
    // when the store was declined or there was no usable position.
    EndAs(IDOK);
}

// Packs the state of this measurement for a store routine that records it itself; the caller owns
// the helper. The point, times and override flag must already be final, as they are once OnOK has
// reached the store step.
std::unique_ptr<CSaveRawHelper_GPSMeasureDlg> CGPSMeasureDlg::MakeSaveRawHelper()
{
    auto helper = std::make_unique<CSaveRawHelper_GPSMeasureDlg>(m_Mode);
    const int stake = m_Mode == 17 ? 1 : 0;
    helper->SetMeasurement(&m_g2, m_Point, m_Statistics, stake, GetDataCopy(), m_Start, m_End, stake, m_RawOpen,
                           RawValues());
    return helper;
}

// Records the measurement behind a point already accepted. The epoch data are the latest copy,
// while the coordinates come from the averaged statistics.
int CGPSMeasureDlg::StoreObservation(Pnt& point, int stake)
{
    const G2Data data = GetDataCopy();
    return m_g2.StoreMeasuredPoint(&point, &m_Statistics, stake, &data, &m_Start, &m_End, m_RawOpen, RawValues(),
                                   QString());
}

void CGPSMeasureDlg::AfterGroupStore(int advancesBefore)
{
    const G2MeasureHost& h = g2MeasureHost();
    if (!StoresLikePoint(m_Mode) || !GroupCodingOn() || !h.advanceGroupCodes)
        return;
    // The store screen moves the codes on for a new point itself.
    if (advancesBefore >= 0 && h.groupCodeAdvances && h.groupCodeAdvances() != advancesBefore)
        return;
    h.advanceGroupCodes();
}

void CGPSMeasureDlg::StoreDialogPath(int withGroupCodes, int* antennaChanged, int& result)
{
    const auto& store = g2MeasureHost().storePoint;
    const auto& advances = g2MeasureHost().groupCodeAdvances;
    // Read before the store screen opens, as AfterGroupStore needs the count from before it.
    const int advancesBefore = advances ? advances() : -1;
    int changed = 0;
    // The program's store hook hands the store routine this dialog's
    // save-raw helper; an averaged point (any result but 1) is recorded by
    // that helper, not here. Without the hook nothing is stored.
    const int r = store ? store(*this, m_Point, StoreFlags() + 1, &changed) : 0;
    if (r != 1) {
        result = 0;
        return;
    }
    StoreObservation(m_Point, m_Mode == 17 ? 1 : 0);
    if (antennaChanged)
        *antennaChanged = changed;
    m_StoredId = m_Point.GetIdTxt();
    if (withGroupCodes)
        AfterGroupStore(advancesBefore);
    result = 1;
}

// The verdict picks the path: 2 drops the point, 1 records the stake without the store screen, and
// any other value sets the stake's point id and opens the screen. StoreObservation gets 1 here to
// mark a stake.
void CGPSMeasureDlg::StakePath(int* antennaChanged, int& result)
{
    G2MeasureHost& h = g2MeasureHost();
    // Without the stake bar's hooks a stake is declined.
    const int verdict = h.confirmStakeStore ? h.confirmStakeStore(m_Point) : 2;
    if (verdict == 2) {
        result = 0;
        return;
    }
    if (verdict == 1) {
        if (h.recordStakedPoint)
            h.recordStakedPoint(m_Point);
        StoreObservation(m_Point, 1);
        if (h.afterStakeStore)
            h.afterStakeStore();
        result = 1;
        return;
    }
    if (h.setStakePointId)
        h.setStakePointId(m_Point);
    int changed = 0;
    const int r = h.storePoint ? h.storePoint(*this, m_Point, StoreFlags() + 0x11, &changed) : 0;
    if (r != 1) {
        result = 0;
        return;
    }
    if (h.recordStakedPoint)
        h.recordStakedPoint(m_Point);
    StoreObservation(m_Point, 1);
    if (h.afterStakeStore)
        h.afterStakeStore();
    if (antennaChanged)
        *antennaChanged = changed;
    m_StoredId = m_Point.GetIdTxt();
    result = 1;
}

int CGPSMeasureDlg::StoreForMode(int* antennaChanged)
{
    G2MeasureHost& h = g2MeasureHost();
    // Starts at 1, so a mode that leaves it alone, such as 37 or 40, counts as stored and OnOK
    // does not close its start mark.
    int result = 1;
    switch (m_Mode) {
    case 15:
    case 32:
    case 38:
    case 44:
        StoreDialogPath(1, antennaChanged, result);
        break;
    case 17:
        StakePath(antennaChanged, result);
        break;
    case 26: {
        // Without a pending point of the traverse controller nothing happens.
        Pnt pending;
        if (h.pendingPoint && h.pendingPoint(&pending)) {
            if (h.checkShot && h.checkShot(pending, m_Point) == 1)
                StoreDialogPath(0, antennaChanged, result);
            // The pending point is dropped whether or not the shot passed the check, so it cannot
            // be matched with a later measurement.
            if (h.clearPendingPoint)
                h.clearPendingPoint();
        }
        break;
    }
    case 33:
        // Mode 33 only leaves the geodetic position in the manager for its caller. Nothing is
        // stored, hence the 0.
        m_g2.m_MeasuredLat = m_Statistics.m_Geod.m_Lat;
        m_g2.m_MeasuredLon = m_Statistics.m_Geod.m_Lon;
        m_g2.m_MeasuredHeight = m_Statistics.m_Geod.m_Height;
        result = 0;
        break;
    case 35:
        // Hands over everything needed to store later, as the offset point is not known yet. The 0
        // tells OnOK that no point was stored.
        m_g2.SetOffsetMeasurement(m_Point, m_Statistics, GetDataCopy(), m_Start, m_End, m_RawOpen, m_OverrideUsed,
                                  StoreFlags());
        m_g2.SetOffsetPrecisionTexts(m_HorzText, m_VertText);
        result = 0;
        break;
    case 37:
        // The hook receives only the statistics and the antenna height, so the times must travel
        // inside the statistics.
        m_Statistics.m_StartTime = m_Start;
        m_Statistics.m_EndTime = m_End;
        // The tilt-offset dialog the manager holds takes it.
        if (h.tiltObservation)
            h.tiltObservation(m_Statistics, m_g2.GetConfig().GetAntennaHeight(1));
        break;
    case 39: {
        CPrompt prompt(GetTitle(), this);
        if (prompt.AskYesNo(CLoadStr(TextControlStore), 1) == 1) {
            const int r = h.editPoint ? h.editPoint(m_Point, StoreFlags() + 1) : 0;
            if (r == 1) {
                StoreObservation(m_Point, 0);
                m_StoredId = m_Point.GetIdTxt();
            }
        }
        // The control dialog gets the position whatever the user answered about storing it.
        if (h.showControlDialog)
            h.showControlDialog(m_Statistics.m_Geod.m_Lat, m_Statistics.m_Geod.m_Lon, m_Statistics.m_Geod.m_Height);
        break;
    }
    case 40:
        if (h.measureCallback)
            h.measureCallback(m_Statistics.m_Geod.m_Lat, m_Statistics.m_Geod.m_Lon, m_Statistics.m_Geod.m_Height);
        if (h.restoreBarMode)
            h.restoreBarMode();
        break;
    default:
        break;
    }
    return result;
}

// Stores without the store screen and returns 1 only once the point has been added. A return of 0
// makes OnOK close the start mark.
int CGPSMeasureDlg::StoreDirect()
{
    G2StoreHost& sh = g2StoreHost();
    G2MeasureHost& h = g2MeasureHost();
    QString code = sh.currentCode ? sh.currentCode() : QString();
    // With group coding on, the group's code replaces the current code.
    if (GroupCodingOn() && h.groupCode)
        code = h.groupCode();
    m_Point.SetDesc(code);
    if (h.activeFigureToStation)
        h.activeFigureToStation();
    m_Point.SetIdTxt(sh.nextPointId ? sh.nextPointId() : QString());
    CSvPnts* store = sh.pointStore ? sh.pointStore() : nullptr;
    if (!store)
        return 0;
    // Without an id from the counter, the point store supplies a free name, searching from "1".
    if (m_Point.GetIdTxt().isEmpty())
        m_Point.SetIdTxt(store->GetNextFreeName(QStringLiteral("1")));
    const QString lower = h.pointIdRangeMin ? h.pointIdRangeMin() : QString();
    const QString upper = h.pointIdRangeMax ? h.pointIdRangeMax() : QString();
    // The range is checked only when both limits are given. A name outside it stops here, before
    // anything has been added.
    if (!lower.isEmpty() && !upper.isEmpty() && store->IsNameInRange(m_Point.GetIdTxt(), lower, upper) != 1) {
        CPrompt prompt(CLoadStr(TextOutOfRangeTitle), this);
        prompt.ShowNotice(Filled(TextOutOfRange, {m_Point.GetIdTxt(), lower, upper}), QString(), QString(),
                          XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        return 0;
    }
    const int kind = sh.currentFeatureIsLine && sh.currentFeatureIsLine() == 1 ? 2 : 1;
    const int mode = sh.lineMode ? sh.lineMode() : 0;
    if (store->AddPoint(&m_Point, 1, 1, crds_roleMeas, kind, 0, 1, 0, mode, 1, 0) != 1)
        return 0;
    if (mode >= 2332 && mode <= 2334) {
        // Offers a code that is not yet a known feature for the automap. The answer does not
        // affect the point, which is already in the store.
        if (GroupCodingOn() && h.isFeature && !h.isFeature(code) && h.addToAutomap) {
            CPrompt prompt(QString(), this, 4);
            if (prompt.AskYesNo(Filled(TextAddFeature, {code}), 1) == 1)
                h.addToAutomap(code);
        }
        if (h.joinFigure)
            h.joinFigure(m_Point, mode);
        else if (sh.addPointToFigure)
            sh.addPointToFigure(m_Point, mode);
        // Line mode 2334 holds for one point only; 2332 follows it.
        if (mode == 2334 && sh.setLineMode)
            sh.setLineMode(2332);
    }
    // Reached only after AddPoint succeeded, so a failed store does not use up an id.
    if (sh.advancePointId)
        sh.advancePointId(m_Point.GetIdTxt());
    StoreObservation(m_Point, 0);
    m_StoredId = m_Point.GetIdTxt();
    // No store screen has run on this path that could have moved the codes on, so -1 skips the
    // comparison.
    AfterGroupStore(-1);
    return 1;
}
