/*
 * Averages the receiver's autonomous positions and, on OK, makes the mean the reference position
 * and starts the base link. A reader thread copies the epoch under the shared data lock and posts
 * a message; the dialog's thread takes the copy, has the position service judge it and adds an
 * accepted one to running sums. The manager's m_ReferenceFeed gates this: Start sets it to 1 after
 * preparing the receiver, and OnCancel, OnOK and the destructor set it to 0. In mode 1 OnOK also
 * hands a named job point and the mean to the transformation.
 */
#include "gnss/dialogs/GPSDlgRefAuto.h"

#include <QLabel>
#include <chrono>
#include <cmath>
#include <memory>

#include "messages/RegisteredMessages.h"
#include "coordsys/Transform.h"
#include "gnss/config/structToleranceG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/dialogs/GnssReferenceHost.h"
#include "gnss/store/G2PointStore.h"
#include "job/points/CSvPnts.h"
#include "platform/win/Sync.h"
#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// Upper limit for both threads' wait on the data lock; when it runs out, that copy or that message
// is dropped instead of stalling the reader or the dialog.
constexpr DWORD kDataWaitMs = 100;
constexpr int TextLatLabel = 26499, TextLonLabel = 26500, TextHeightLabel = 26501;
constexpr int TextStatusLabel = 92106, TextKnownLabel = 92107, TextNoDriver = 92104, TextNotLocalized = 92105;

const char kScaleQuestion[] =
    "Calculate and apply the elevation factor and grid factor for scale?\r\n\r\n"
    "Note: It is not recommended to apply these combined scale factors if successive control points will be "
    "added for the determination of the similarity transformation parameters.";

UINT TemplateFor(int mode)
{
    const bool landscape = DlgBaseApp() && DlgBaseApp()->IsLandscape();
    if (mode == 1)
        return landscape ? CGPSDlgRefAuto::Template1Landscape : CGPSDlgRefAuto::Template1;
    return landscape ? CGPSDlgRefAuto::Template0Landscape : CGPSDlgRefAuto::Template0;
}

using g2ref::Units;

CTransform* Transform()
{
    const auto& t = g2ReferenceHost().transform;
    return t ? t() : nullptr;
}

} // namespace

CGPSDlgRefAuto::CGPSDlgRefAuto(G2& manager, int mode, CWnd* pParent)
    : CXGDialog(TemplateFor(mode), pParent), m_g2(manager), m_Mode(mode == 1 ? 1 : 0)
{
    MapMessage(QvMessages().GNSS_Reference_Message,
               [this](WPARAM w, LPARAM l) -> LRESULT { return OnReferenceMessage(w, l); });
    MapCommand(XGDlg::IdMiddle, [this] { Restart(); });
    m_g2.SetReferenceDialog(this);
}

CGPSDlgRefAuto::~CGPSDlgRefAuto()
{
    // No publishing thread reaches a dialog that is going.
    m_g2.m_ReferenceFeed = 0;
    m_g2.SetReferenceDialog(nullptr);
    m_Handle = 0;
}

// The destructor clears the manager's registration, so if the earlier dialog died after the new
// constructor had run, the new one would get no positions. The manager owns the dialog; the
// returned pointer is borrowed and comes back even when Start has cancelled.
CGPSDlgRefAuto* CGPSDlgRefAuto::Open(G2& manager, int mode, CWnd* parent)
{
    // The earlier dialog goes first: the feed has room for one.
    manager.KeepReferenceDialog(1, nullptr);
    auto made = std::make_unique<CGPSDlgRefAuto>(manager, mode, parent);
    CGPSDlgRefAuto* dialog = made.get();
    manager.KeepReferenceDialog(1, std::move(made));
    dialog->ShowModeless(1);
    dialog->Start();
    return dialog;
}

std::uint64_t CGPSDlgRefAuto::Now() const
{
    if (m_Clock)
        return m_Clock();
    using namespace std::chrono;
    return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

BOOL CGPSDlgRefAuto::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextOk), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetMiddleButton(CLoadStr(TextRestart), -1, -1);
    SetHelpPage(QStringLiteral("Reference_Receiver_Position.htm"));
    // The same order indexes the first seven of m_Texts: 3 is the name, 4 to 6 are the known
    // point's north, east and elevation.
    static constexpr UINT ids[7] = {IdLat, IdLon, IdHeight, IdName, IdNorth, IdEast, IdElev};
    for (int i = 0; i < 7; ++i)
        m_Edits[i].Create(this, CRect(), ids[i]);
    m_StatusField.Create(this, CRect(), IdStatus);
    if (auto* status = qobject_cast<QLabel*>(m_StatusField.GetWidget()))
        status->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    static constexpr int texts[5] = {TextLatLabel, TextLonLabel, TextHeightLabel, TextStatusLabel, TextKnownLabel};
    for (int i = 0; i < 5; ++i)
        m_Labels[i].Create(this, CRect(), i == 4 ? IdGroupFirst : 0, CLoadStr(texts[i]));
    // The known point's coordinates: each label names its axis as the job
    // shows it.
    CSurveyUtilityBase* units = Units();
    // The inner loop searches for the display position that shows this axis. If the job shows east
    // first, position 1 carries axis 0 and its label goes to m_Labels[5], beside the north field.
    for (int axis = 0; axis < 3; ++axis) {
        QString label;
        for (int position = 0; units && position < 3; ++position)
            if (units->AxisAt(position) == axis)
                label = units->GetCoordLabel(position, 1, 0, -1);
        m_Labels[5 + axis].Create(this, CRect(), IdGroupFirst + 1 + UINT(axis), label);
    }
    CXGDialog::OnInitDialog();
    for (int i = 0; i < 7; ++i)
        m_Edits[i].EnableWindow(i == 3);
    m_Edits[3].Init(CEditEx::StyleLimit256 | CEditEx::StylePoint | CEditEx::StylePointAny);
    // Published last: until this is set the reader thread posts nothing to the dialog.
    m_Handle = GetSafeHwnd();
    return TRUE;
}

void CGPSDlgRefAuto::Start()
{
    const bool known = m_Mode == 1;
    for (int i = 3; i < 7; ++i)
        m_Edits[i].ShowWindow(known ? SW_SHOW : SW_HIDE);
    for (int i = 4; i < 8; ++i)
        m_Labels[i].ShowWindow(known ? SW_SHOW : SW_HIDE);
    m_relayout = true;

    CTransform* transform = Transform();
    if (transform && transform->IsActive()) {
        CPrompt ask(GetTitle(), this, 4);
        if (ask.AskYesNo(CLoadStr(TextTransformActive), 1) != 1) {
            OnCancel();
            return;
        }
    }
    G2Base* driver = m_g2.GetDriver();
    if (!driver) {
        CPrompt notice(GetTitle(), this, 4);
        notice.ShowNotice(CLoadStr(TextNoDriver), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        OnCancel();
        return;
    }
    m_Known.InitPnt();
    Restart();
    {
        G2WaitCursor wait;
        // Autonomous positions only: no corrections come in.
        driver->SetRoverCorrectionInput(-1);
        driver->StopDataLink();
        // Opened last, after Restart has zeroed the sums and the correction input is off, since
        // OnReferenceMessage discards epochs until this is 1.
        m_g2.m_ReferenceFeed = 1;
    }
    Refresh(false);
}

// Leaves the shown texts and the buttons alone; they change with the next handled epoch. OK can
// therefore still be enabled with a count of 0, which OnOK checks for.
void CGPSDlgRefAuto::Restart()
{
    m_Count = 0;
    for (int i = 0; i < 3; ++i) {
        m_Sum[i] = 0;
        m_Avg[i] = 0;
    }
    m_FirstLon = 0;
    m_StartMs = Now();
}

void CGPSDlgRefAuto::UpdateReferencePosition(const G2Data& data)
{
    CMutex& lock = G2::DataMutex();
    if (lock.Lock(kDataWaitMs)) {
        m_Latest = data;
        ++m_LatestStamp;
        lock.Unlock();
    }
    // Read once into a local, since the destructor may zero the member between the test and the
    // post. Posting rather than sending keeps the reader from waiting on the dialog.
    const HWND h = m_Handle.load();
    if (h)
        ::PostMessage(h, QvMessages().GNSS_Reference_Message, 0, 0);
}

LRESULT CGPSDlgRefAuto::OnReferenceMessage(WPARAM, LPARAM)
{
    G2Data epoch;
    {
        CMutex& lock = G2::DataMutex();
        // A missed lock skips the tick; a copy handled by an earlier message
        // is not averaged again.
        if (!lock.Lock(kDataWaitMs))
            return 0;
        // If copies 1, 2 and 3 arrive before the first message is handled, that message takes copy
        // 3 and sets the handled stamp to 3; the other two find equal stamps and return. A busy
        // dialog loses epochs but never counts one twice.
        const bool fresh = m_LatestStamp != m_HandledStamp;
        epoch = m_Latest;
        m_HandledStamp = m_LatestStamp;
        lock.Unlock();
        if (!fresh)
            return 0;
    }
    // Tested after the stamp is taken over, so a copy handled while the feed is closed cannot
    // enter a later average.
    if (m_g2.m_ReferenceFeed.load() != 1)
        return 0;

    // A local copy, so the limits set here do not reach the working profile.
    structToleranceG2 tolerance = m_g2.GetConfig().WorkingProfile.Tolerance[0];
    tolerance.Observations = 1;
    tolerance.Solution = 8;
    tolerance.StdDevHorz = 1000.0;
    tolerance.StdDevVert = 1000.0;
    CGPSPosition& position = m_g2.GetPositionService();
    position.StartOccupation(tolerance);
    G2DataStatistics statistics;
    const int accepted = position.ProcessOccupationEpoch(&epoch, &statistics, 0, 0);
    if (accepted == 1 && epoch.m_Valid == 1) {
        const G2DataPosGeod& g = epoch.m_Position.m_Geod;
        if (m_Count == 0)
            m_FirstLon = g.m_Lon;
        // Longitudes are summed as offsets from the first accepted one. With 179.9 and then -179.7
        // the raw difference of -359.6 wraps to 0.4, the mean offset is 0.2, and 180.1 wraps to
        // -179.9; a plain mean would give 0.1.
        m_Sum[0] += g.m_Lat;
        m_Sum[1] += angles::wrap180(g.m_Lon - m_FirstLon);
        m_Sum[2] += g.m_Height;
        ++m_Count;
        const double share = 1.0 / double(m_Count);
        m_Avg[0] = m_Sum[0] * share;
        m_Avg[1] = angles::wrap180(m_FirstLon + m_Sum[1] * share);
        m_Avg[2] = m_Sum[2] * share;
        // Whole seconds first, by integer division: 90500 ms gives 90 s and shows as 1.5 minutes.
        const double minutes = double((Now() - m_StartMs) / 1000) * (1.0 / 60.0);
        m_Status = g2ref::Filled(TextAveraged, {QString::number(m_Count), QString::number(minutes, 'f', 1)});
    } else {
        // A rejected epoch changes only the status text; count, sums and averages stay as they
        // were.
        m_Status = CLoadStr(TextRejected) + statistics.m_RtStatusText + QLatin1Char('.');
    }
    Refresh(true);
    return 0;
}

// With messageMode the name field stays as typed; without it the name and the known coordinates
// are rewritten from m_Known. The texts are filled even when no window exists, so GetText does not
// depend on one.
void CGPSDlgRefAuto::Refresh(bool messageMode)
{
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(m_Count != 0);
    if (messageMode) {
        // A name being typed survives the refresh.
        m_Texts[3] = m_Edits[3].GetWindowText();
    } else {
        m_Texts[3] = m_Known.GetIdTxt();
        const bool named = !m_Known.GetIdTxt().isEmpty();
        CSurveyUtilityBase* units = Units();
        const double v[3] = {m_Known.GetY(), m_Known.GetX(), m_Known.GetZ()};
        for (int i = 0; i < 3; ++i)
            m_Texts[4 + i] = !named ? QString() : units ? units->FormatLength(v[i], 0, 0, 0, -1)
                                                        : QString::number(v[i], 'f', 3);
    }
    m_Texts[7] = m_Status;
    if (m_Avg[0] != 0 && m_Avg[1] != 0) {
        m_Texts[0] = g2ref::LatText(m_Avg[0]);
        m_Texts[1] = g2ref::LonText(m_Avg[1]);
        m_Texts[2] = g2ref::LengthText(m_Avg[2]);
    } else {
        m_Texts[0].clear();
        m_Texts[1].clear();
        m_Texts[2].clear();
    }
    if (!IsCreated())
        return;
    for (int i = 0; i < 7; ++i)
        m_Edits[i].SetWindowText(m_Texts[i]);
    m_StatusField.SetWindowText(m_Texts[7]);
}

// A blank name, a missing store and an unknown name all reset m_Known; Refresh and OnOK take its
// empty name to mean that no point is chosen.
void CGPSDlgRefAuto::FindKnownPoint(const QString& name)
{
    const auto& store = g2StoreHost().pointStore;
    CSvPnts* points = store ? store() : nullptr;
    CgPoint* found = points && !name.trimmed().isEmpty() ? points->FindPoint(name.trimmed()) : nullptr;
    if (found)
        m_Known = found->getPnt();
    else
        m_Known.InitPnt();
}

void CGPSDlgRefAuto::OnNameKillFocus()
{
    FindKnownPoint(m_Edits[3].GetWindowText());
    Refresh(false);
}

// Hides the window without destroying it; the manager still holds the object, and a message
// already queued is ignored because the feed is closed.
void CGPSDlgRefAuto::OnCancel()
{
    m_g2.m_ReferenceFeed = 0;
    HideModeless();
}

Pnt CGPSDlgRefAuto::GridRecord()
{
    Pnt record;
    double n = 0, e = 0, z = 0;
    if (m_g2.GetPositionService().WgsToGrid(m_Avg[0], m_Avg[1], m_Avg[2], &n, &e, &z)
        != CGPSPosition::ConversionFailed) {
        record.SetY(g2ref::MetresToJob(n));
        record.SetX(g2ref::MetresToJob(e));
        record.SetZ(g2ref::MetresToJob(z));
        record.SetDefined(1);
    }
    return record;
}

void CGPSDlgRefAuto::OnOK()
{
    if (m_Count == 0)
        return;
    if (m_Mode == 1) {
        // The name typed last counts, also when the field still has the focus.
        if (m_Edits[3].GetWindowText().trimmed() != m_Known.GetIdTxt())
            FindKnownPoint(m_Edits[3].GetWindowText());
        // The return leaves the feed open, so averaging goes on while the user corrects the name.
        if (m_Known.GetIdTxt().isEmpty()) {
            Refresh(false);
            CPrompt notice(GetTitle(), this, 4);
            notice.ShowNotice(CLoadStr(TextNoKnownPoint), QString(), QString(), XGDlg::ImageOk,
                              XGDlg::ImageOkDisabled);
            return;
        }
    }
    // Closed before the calls below, whose prompts may let queued messages through, so one and the
    // same average goes into the reference position, the stored point, the base setup and the
    // localization.
    m_g2.m_ReferenceFeed = 0;
    g2ref::SetReferencePosition(m_g2, m_Avg[0], m_Avg[1], m_Avg[2], true);

    Pnt record = GridRecord();
    const int stored = g2ref::StoreBasePoint(record, m_Avg[0], m_Avg[1], m_Avg[2],
                                             m_Mode == 1 ? TextStoreKnownAsk : TextStoreAsk, TextTitle, GetTitle(),
                                             this);
    g2ref::ConfirmAntenna(m_g2);
    g2ref::WriteBaseSetup(m_g2, stored == 1 ? &record : nullptr, m_Avg[0], m_Avg[1], m_Avg[2]);

    if (m_Mode == 1) {
        CPrompt ask(GetTitle(), this, 4);
        const int scale = ask.AskYesNo(QString::fromLatin1(kScaleQuestion), 1) == 1 ? 1 : 0;
        CTransform* transform = Transform();
        // A pair the transformation cannot use leaves the job's as it was;
        // the user is told rather than left believing it set. A refused
        // save (-2) the transformation has told already.
        if (!transform
            || transform->LocalizeOnePoint(m_Known.GetIdTxt(), m_Known.GetDesc(), m_Known.GetX(), m_Known.GetY(),
                                           m_Known.GetZ(), m_Avg[0], m_Avg[1], m_Avg[2], scale, 0)
                   == -1) {
            // The notice does not stop the sequence; Finish still starts the base.
            CPrompt notice(GetTitle(), this, 4);
            notice.ShowNotice(CLoadStr(TextNotLocalized), QString(), QString(), XGDlg::ImageOk,
                              XGDlg::ImageOkDisabled);
        }
    }
    Finish();
}

// Painting is forced before the link starts, so the closing status is on screen during that call.
void CGPSDlgRefAuto::Finish()
{
    m_Status = CLoadStr(TextDone);
    Refresh(true);
    Invalidate();
    UpdateWindow();
    g2ref::StartBaseLink(m_g2);
    HideModeless();
}

LRESULT CGPSDlgRefAuto::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && LOWORD(wParam) == IdName) {
        OnNameKillFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgRefAuto::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!base && !m_relayout)
        return;
    std::vector<std::vector<CWnd*>> rows = {{&m_Labels[0], &m_Edits[0]},
                                            {&m_Labels[1], &m_Edits[1]},
                                            {&m_Labels[2], &m_Edits[2]},
                                            {&m_Labels[3], &m_StatusField}};
    // Labels run one ahead of the edits here, as label 3 belongs to the status field, which is not
    // among the edits.
    if (m_Mode == 1)
        for (int i = 0; i < 4; ++i)
            rows.push_back({&m_Labels[4 + i], &m_Edits[3 + i]});
    g2ref::PlaceRows(*this, rows);
    m_relayout = false;
}
