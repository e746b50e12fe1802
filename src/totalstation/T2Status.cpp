#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <QMutexLocker>

#include "messages/RegisteredMessages.h"
#include "platform/mfc/Wnd.h"
#include "platform/resources/ResourceModule.h"
#include "platform/win/WinBase.h"
#include "totalstation/BasicMeasure.h"
#include "totalstation/T2Rotator.h"
#include "ui/units/COrientate.h"
#include "tools/Shot.h"
#include "tools/SurveyGeom.h"
#include "tools/controls/ProgressWnd.h"

// The status thread's cycle, tracked points and the hand-over of
// measurements. Everything here may run on the status thread: it sends
// through send-and-wait and only posts to windows.

namespace {

bool isSlashDModel(std::uint32_t c)
{
    return c == 0x100004 || c == 0x100008 || c == 0x4000008 || c == 0x80010002 || c == 0x80020002;
}

constexpr DWORD kCycleMs = 500;
constexpr int kBinaryResource = 3118;

} // namespace

void T2::SetStatusWait(StatusWait wait)
{
    QMutexLocker lock(&m_tickLock);
    m_statusWait = std::move(wait);
}

void T2::SetNotifyWindow(CWnd* wnd)
{
    m_notifyWindow = wnd ? wnd->GetSafeHwnd() : 0;
}

void T2::SetLaserNoticeWindow(CWnd* wnd)
{
    m_laserNoticeWindow = wnd ? wnd->GetSafeHwnd() : 0;
}

void T2::SetInstrumentBarWindow(CWnd* wnd)
{
    m_barWindow = wnd ? wnd->GetSafeHwnd() : 0;
}

T2ModelRecord T2::GetModelRecord() const
{
    QMutexLocker lock(&m_modelLock);
    return m_model;
}

T2CommandSlot T2::GetModelSlot(T2CommandSlot T2ModelRecord::* slot) const
{
    QMutexLocker lock(&m_modelLock);
    return m_model.*slot;
}

int T2::GetSearchMode() const
{
    QMutexLocker lock(&m_modelLock);
    return m_tsProfile->GetSearch()->Mode;
}

void T2::SetSearchMode(int mode)
{
    QMutexLocker lock(&m_modelLock);
    m_tsProfile->GetSearch()->Mode = mode;
}

void T2::statusThread()
{
    StatusWait wait;
    {
        QMutexLocker lock(&m_tickLock);
        wait = m_statusWait;
    }
    DWORD timeout = 0; // the first cycle runs at once
    for (;;) {
        const bool stop = wait ? wait(m_statusStop, timeout) : m_statusStop.Wait(timeout) == WAIT_OBJECT_0;
        if (stop)
            return;
        // The period counts from the start of a cycle; a long one is followed at once.
        const DWORD start = GetTickCount();
        StatusCycle();
        const DWORD spent = GetTickCount() - start;
        timeout = spent >= kCycleMs ? 0 : kCycleMs - spent;
    }
}

void T2::StatusCycle()
{
    if (m_pause)
        return;
    if (m_streamMode) {
        ReadAnglesAndTilt();
        return;
    }
    // A running scan has the instrument to itself: only its progress is asked.
    if (T2ScanSupport* scan = m_scanFace.load(std::memory_order_acquire); scan && scan->GetState() == 1) {
        scan->QueryProgress(this);
        return;
    }
    if (m_rotator->IsActive()) {
        m_rotator->Step();
        return;
    }
    if (!IsLaserLayoutMode()) {
        QueryStatus();
        if (!PollTrackedMeasurement())
            ReadTrackingMeasurement(nullptr);
        double hz = 0.0, v = 0.0;
        GetJogRates(&hz, &v);
        if (hz != 0.0 || v != 0.0)
            TurnRelative(hz, v, 1, nullptr, nullptr);
    } else if (!m_continuousDistance) {
        QueryStatus();
    }
}

int T2::QueryStatus()
{
    const T2CommandSlot status = GetModelSlot(&T2ModelRecord::StatusCommand);
    if (status.Length > 0) {
        const int r = SendSlot(status);
        if (r == 1 && m_connected == 1)
            postBarMove();
        return r;
    }
    if (status.Length == -1) {
        postBarMove();
        return 1;
    }
    return 0;
}

int T2::PollTrackedMeasurement()
{
    const T2CommandSlot quick = GetModelSlot(&T2ModelRecord::QuickDistanceCommand);
    if (quick.Length != 0 && m_trackingMode) {
        if (m_lockStatus != 1) {
            onUiThread([] { t2Services().ClearStakeArrow(); });
            if (m_trackMutex.Lock(500)) {
                m_trackHz = m_trackV = m_trackSd = NOVALUE;
                m_trackMutex.Unlock();
            }
            return 0;
        }
        if (quick.Length > 0 && SendSlot(quick) != 1)
            return 0;
    } else if (!IsTrackingEdmModeSelected()) {
        return 0;
    }
    return ProcessTrackedPoint();
}

int T2::ProcessTrackedPoint()
{
    if (!IsStationOriented())
        return 0;
    // The demo takes the lock as well: its values are written by the UI.
    if (!m_trackMutex.Lock(500))
        return 0;
    const Shot raw(m_trackHz, m_trackV, m_trackSd);
    m_trackMutex.Unlock();

    int result = 0;
    Pnt point;
    double speed = 0.0, azimuth = 0.0;
    if (raw.GetHA() != NOVALUE && raw.GetZA() != NOVALUE && raw.GetSD() != NOVALUE) {
        Shot work = raw;
        double sd = work.GetSD();
        if (GetTargetFamily() == 0)
            sd += GetPrismOffset(3);
        work.SetSD(MetresToJob(sd));
        work.SetTH(MetresToJob(GetTrackTargetHeight(m_targetSelection)));
        if (ComputePointFromShot(work, &point, 1) == 1) {
            const DWORD now = Ticks();
            if (m_hasPrevTrack) {
                const double a = azm(m_prevTrackPoint, point);
                azimuth = a == NOVALUE ? 0.0 : a;
                // Both points are in the job's unit already.
                const double moved = dist(m_prevTrackPoint, point, 1);
                const double seconds = double(DWORD(now - m_prevTrackTick)) * 0.001;
                speed = moved != NOVALUE && seconds > 0.0 ? moved / seconds : 0.0;
            }
            m_prevTrackTick = now;
            m_prevTrackPoint = point;
            m_hasPrevTrack = true;
            result = 1;
        }
    }
    if (m_trackingActive)
        DeliverMeasurement(raw, 1);
    if (result != 1)
        return 0;
    const T2ProgramServices& services = t2Services();
    if (services.postTrackUpdate)
        services.postTrackUpdate(point.GetX(), point.GetY(), point.GetZ(), speed, azimuth);
    if (m_trackMapOn == 1 && services.postViewRecenter)
        services.postViewRecenter(point);
    return 1;
}

int T2::ReadTrackingMeasurement(Shot* shot)
{
    if (!m_trackingActive)
        return 0;
    const T2CommandSlot angles = GetModelSlot(&T2ModelRecord::AngleOnlyCommand);
    if (angles.Length > 0) {
        if (SendSlot(angles) != 1)
            return 0;
    } else if (angles.Length != -1) {
        return 0;
    }
    if (!m_trackMutex.Lock(500))
        return 0;
    const Shot tracked(m_trackHz, m_trackV, m_trackSd);
    const int fresh = m_newTrackData.exchange(0);
    m_trackMutex.Unlock();
    DeliverMeasurement(tracked, fresh);
    if (shot)
        *shot = tracked;
    return 1;
}

int T2::SetStreamMode(StreamMode mode)
{
    switch (mode) {
    case StreamMode::TiltOn:
        if (m_model.AngleTiltCommand.Length == 0)
            return 0;
        {
            QMutexLocker lock(&m_dataLock);
            m_tiltAcross = m_tiltAlong = 0.0;
            m_tiltFactor = 1.0;
            if (m_model.StreamTiltCorrection)
                m_settings.TiltCorrection = m_model.StreamTiltCorrection;
        }
        if (m_model.ReadModeCommand1.Length > 0)
            SendSlot(m_model.ReadModeCommand1);
        m_streamMode = 1;
        return 1;
    case StreamMode::TiltOff:
        m_streamMode = 0;
        if (m_model.ReadModeCommand2.Length > 0)
            SendSlot(m_model.ReadModeCommand2);
        return 1;
    case StreamMode::Stream:
        m_streamMode = 0;
        if (m_model.StreamCommand.Length != 0
            && (SendSlot(m_model.StreamCommand, m_model.StreamTimeout) != 1 || m_streamState == 0))
            return 0;
        return 1;
    default: return 1;
    }
}

int T2::ReadAnglesAndTilt()
{
    const T2CommandSlot read = GetModelSlot(&T2ModelRecord::AngleTiltCommand);
    int done = 0;
    if (read.Length > 0)
        done = SendSlot(read) == 1 ? 1 : 0;
    else if (read.Length == -1)
        done = 1;
    // Posted: the level redraws on its own thread, and a closed window just
    // does not get it.
    const HWND notify = m_notifyWindow.load();
    if (done && notify && ::IsWindow(notify))
        ::PostMessage(notify, QvMessages().T2_Message, 0, 0);
    return done;
}

void T2::RefreshTilt(CProgressWnd* progress)
{
    if (m_streamMode == 1)
        return;
    QString previous;
    if (progress) {
        previous = progress->GetText();
        progress->SetText(loadText(15778, "Reading the tilt..."));
    }
    SetStreamMode(StreamMode::TiltOn);
    pause(100);
    if (HasTiltRead())
        SendSlot(m_model.AngleTiltCommand);
    SetStreamMode(StreamMode::TiltOff);
    pause(100);
    if (progress)
        progress->SetText(previous);
}

int T2::LoadBinaryResource(const CResourceModule* module)
{
    bool found = false;
    const QByteArray data = module ? module->GetCustomResource(QStringLiteral("BINARY"), kBinaryResource, &found)
                                   : QByteArray();
    if (!found)
        return 0;
    m_binary.append(data);
    return 1;
}

QByteArray T2::GetBinaryData() const
{
    return m_binary;
}

void T2::DeliverMeasurement(const Shot& shot, int newShot)
{
    const QString marker =
        isSlashDModel(m_model.ModelCode) && double(DWORD(Ticks() - m_measureTime)) * 0.001 > 2.0
            ? QStringLiteral("!!! ")
            : QString();
    Shot working;
    {
        QMutexLocker lock(&m_deliveryLock);
        if (!m_delivered || newShot == 1)
            m_deliveredShot = shot;
        m_delivered = true;
        working = m_deliveredShot;
    }
    if (working.GetSD() != NOVALUE) {
        double sd = working.GetSD();
        if (GetTargetFamily() == 0)
            sd += GetPrismOffset(3);
        working.SetSD(MetresToJob(sd));
    }
    const QString error = m_replyStatus == 4096 ? loadText(15247, "Tilt out of range") : QString();
    const T2ProgramServices& services = t2Services();
    if (services.showObservation)
        services.showObservation(shot, working, error, marker);
    if (services.postStakeBarShot)
        services.postStakeBarShot(shot, working);
    GetBasicMeasure()->OnMeasured(shot, working, marker);
}
