/*
 * Takes one observation and reports why it failed. Measure presets the shot to NOVALUE and fills
 * it in one of three ways: a demo entry, the last tracked value, or commands sent to the
 * instrument. Shots with a distance then pass one common step for prism offset, limits and unit.
 * Replies are kept in driver fields guarded by m_dataLock, while tracked values have their own
 * m_trackMutex. Failures leave a class and a detail through SetLastError, which ShowLastError
 * later turns into words with GetErrorText.
 */
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <QMutexLocker>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tools/StakeTolerance.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/Prompt.h"

// The one road by which the program takes an observation.

namespace {

// Not the whole SlashD family: 0x4000001 and 0x40000002 are left out, the two rows whose EDM modes
// all have fixed command texts. The age limit in measureTracked applies to the codes listed here.
bool isSlashDModel(std::uint32_t c)
{
    return c == 0x100004 || c == 0x100008 || c == 0x4000008 || c == 0x80010002 || c == 0x80020002;
}

// The Ralvex rows with motor, lock and search. The model table gives the same seven codes the
// default search mode 64, so a new robot belongs in both lists.
bool isRalvexRobot(std::uint32_t c)
{
    return c == 0x10001 || c == 0x10010 || c == 0x10040 || c == 0x10080 || c == 0x10101 || c == 0x10000002
           || c == 0x10000008;
}

constexpr double kRadToDeg = 57.29577951308232;
constexpr int kBarModeStaking = 17;
// Tracked values older than this (seconds) are not a measurement any more.
constexpr double kTrackedAgeLimit = 2.0;

} // namespace

// Also drops the stored answer, so that answeredReading cannot return the one from the exchange
// before. The tilt values are left as they are.
void T2::clearReply()
{
    QMutexLocker lock(&m_dataLock);
    m_replyHz = m_replyV = m_replySd = NOVALUE;
    m_answerTaken = false;
}

// Copies all five values under one lock, so angles, distance and tilt belong together even if a
// later reply overwrites the live fields.
void T2::takeAnswerReading()
{
    QMutexLocker lock(&m_dataLock);
    m_answerReading = {m_replyHz, m_replyV, m_replySd, m_tiltAcross, m_tiltAlong};
    m_answerTaken = true;
}

// Prefers the stored answer and falls back to the live reply fields. The inner block ends the lock
// before GetReplyReading is called, so m_dataLock is not held across that call.
T2::Reading T2::answeredReading() const
{
    {
        QMutexLocker lock(&m_dataLock);
        if (m_answerTaken)
            return m_answerReading;
    }
    return GetReplyReading();
}

// Returns 1 on success and 0 on failure with the error set. The shot may be null: the reading is
// then only checked, not stored.
int T2::ReadAngles(Shot* shot, CProgressWnd* progress)
{
    if (isRalvexRobot(m_model.ModelCode) && m_lockStatus != 1)
        SetLockMode(0, progress);
    const T2CommandSlot& slot = m_model.AngleReadCommand;
    // A model without an angle command counts as success, but the shot's angles stay as the caller
    // preset them.
    if (slot.Length == 0)
        return 1;
    // A stale reading must not pass for this one.
    clearReply();
    // Starts as a failure value. An exchange that returns 1 is still refused below unless the
    // reply has set this status to 0 as well.
    m_replyStatus = 256;
    m_replyStatus2 = 0;
    // Length -1 means the angles are only awaited: send becomes 0 and the length is taken from the
    // text, which gives 0 for an empty one.
    const int send = slot.Length == -1 ? 0 : 1;
    const int length = slot.Length == -1 ? int(std::strlen(slot.Text)) : slot.Length;
    int cancelled = 0, timedOut = 0;
    const int r = SendAndWait(slot.Text, length, m_model.CommandSeparator, m_model.AngleReadTimeout, progress,
                              loadText(15779, "Reading angles..."), &cancelled, send, &timedOut);
    const Reading reading = answeredReading();
    if (r == 1 && m_replyStatus == 0 && reading.Hz != NOVALUE && reading.V != NOVALUE) {
        if (shot) {
            shot->SetHA(reading.Hz);
            shot->SetZA(reading.V);
        }
        return 1;
    }
    setExchangeError(r, cancelled, timedOut);
    return 0;
}

// Puts the caller's progress text back whatever the result. Anything but a result of 1 counts as
// not found, and a cancelled search also calls HoldStop.
int T2::autoSearch(CProgressWnd* progress)
{
    QString previous;
    if (progress) {
        previous = progress->GetText();
        progress->SetText(loadText(15777, "Searching for the prism..."));
    }
    int cancelled = 0;
    const int found = SearchForTarget(1, progress, &cancelled);
    if (cancelled)
        HoldStop();
    if (progress)
        progress->SetText(previous);
    return found == 1 ? 1 : 0;
}

// Returns 1 with the shot filled, or 0 with *error set. An *error of 0 means the entry was
// cancelled, which Measure passes on as a failure without a detail.
int T2::demoShot(Shot* shot, int kind, int* error)
{
    T2ProgramServices& services = t2Services();
    Shot prefill;
    bool prefilled = false;
    if (services.BarMode() == kBarModeStaking && services.stakeTargetShot && services.stakeTargetShot(prefill)) {
        // The ideal shot is disturbed within the staking tolerance, so the
        // demonstration shows a stake that is nearly, not exactly, hit.
        const double tolerance = services.stakingTolerance ? services.stakingTolerance() : kDefaultStakeTolerance;
        const double t = tolerance * 1.2;
        double offset[3];
        for (double& o : offset) {
            // Fifteen bits, whatever the library's range: r stays in [0, 1).
            const float r = float(std::rand() % 32768) * (1.0f / 32768.0f);
            o = double(r) * (t * 1.2) - t;
        }
        const double sd = prefill.GetSD();
        // The offset is a length across the line of sight, so it is turned into an angle at the
        // shot's distance: 0.01 at 50 gives atan2(0.01, 50) = 0.0002 rad, or about 0.0115 degrees.
        prefill.SetHA(prefill.GetHA() + std::atan2(offset[0], sd) * kRadToDeg);
        prefill.SetZA(prefill.GetZA() + std::atan2(offset[1], sd) * kRadToDeg);
        prefill.SetSD(sd + offset[2]);
        prefilled = true;
    }
    Shot entered;
    // Without an entry screen the demo entry counts as cancelled.
    const int ok = services.runManualShot ? services.runManualShot(prefilled ? &prefill : nullptr, entered) : 0;
    if (!ok) {
        *error = 0;
        return 0;
    }
    // A distance of exactly zero means none was entered. That is an error only when a distance was
    // asked for (kind 1).
    if (kind == 1 && entered.GetSD() == 0.0) {
        SetLastError(64, 64);
        *error = 64;
        return 0;
    }
    shot->SetHA(entered.GetHA());
    shot->SetZA(entered.GetZA());
    shot->SetSD(entered.GetSD());
    setTracked(entered.GetHA(), entered.GetZA(), entered.GetSD(), false);
    setText(m_messageText, QString());
    return 1;
}

// Takes the last tracked value instead of sending a measuring command. Returns 0 on success,
// otherwise the code that Measure hands on: 512 target not found, 2 nothing to take, 64 value too
// old.
int T2::measureTracked(Shot* shot, CProgressWnd* progress)
{
    if (m_trackingMode && m_lockStatus != 1 && GetSearchSettings().Auto == 1 && CanSearch()) {
        if (!autoSearch(progress)) {
            SetLastError(512, 512);
            return 512;
        }
    }
    // Read only after the search above, which may have changed the lock state.
    const bool locked = m_lockStatus == 1;
    if (locked && !m_trackingMode) {
        CPrompt ask(loadText(35509, "Tracking"));
        if (ask.AskYesNo(loadText(35510, "The prism is locked but tracking is off. Switch tracking on and measure?"))
            != 1) {
            m_replyStatus = 2;
            return 2;
        }
        SetTrackingMode(Tracking::On, 0, progress);
        // Tracking has only just been switched on; the wait gives it time to deliver values before
        // they are read below.
        pause(1000);
    } else if (!locked && !m_trackingMode) {
        m_replyStatus = 2;
        return 2;
    }

    // Without the lock there is no tracked value to take: the shot is not
    // measured (going on would add the prism offset to the no-value).
    if (!m_trackMutex.Lock(500)) {
        m_replyStatus = 2;
        return 2;
    }
    int code = 0;
    // The unsigned subtraction survives a wrap of the tick counter: from 0xFFFFFF00 to 0x00000100
    // gives 0x200, so 512 ticks or 0.512 s.
    if (isSlashDModel(m_model.ModelCode) && double(DWORD(Ticks() - m_measureTime)) * 0.001 > kTrackedAgeLimit) {
        m_replyStatus = 64;
        code = 64;
    } else if (m_trackHz == NOVALUE || m_trackV == NOVALUE || m_trackSd == NOVALUE) {
        m_replyStatus = 2;
        code = 2;
    } else {
        shot->SetHA(m_trackHz);
        shot->SetZA(m_trackV);
        shot->SetSD(m_trackSd);
        m_replyStatus = 0;
    }
    // The result is carried out in code, so the error is set only after the tracking lock is
    // released.
    m_trackMutex.Unlock();
    if (code == 64)
        SetLastError(64, 64);
    else if (code == 2)
        SetLastError(2, 0);
    return code;
}

// Returns 1 with the shot complete, else 0. errorOut is written only on failure, and not for a
// null shot. Kind 1 includes the distance and kind 0 takes the default kind.
int T2::Measure(Shot* shot, int kind, CProgressWnd* progress, int* errorOut, const int* fineAim)
{
    if (!shot)
        return 0;
    // Continuous measurement rests while this one runs, on every way out.
    struct ContinuousPause
    {
        // exchange(0) fetches the old value and clears the flag in one atomic step; the destructor
        // writes that value back at every return below.
        std::atomic<int>& flag;
        int saved;
        ~ContinuousPause() { flag = saved; }
    } continuous{m_trackingActive, m_trackingActive.exchange(0)};

    // Whatever is not read stays recognisable as NOVALUE; the missing-distance check further down
    // relies on it.
    shot->SetHA(NOVALUE);
    shot->SetZA(NOVALUE);
    shot->SetSD(NOVALUE);
    if (kind == 0)
        kind = m_defaultKind;
    const bool demo = GetInstrumentType() == 3;
    int error = 0;
    const auto fail = [&](int code) {
        if (errorOut)
            *errorOut = code;
        return 0;
    };

    if (demo) {
        if (progress)
            progress->Hide();
        if (!demoShot(shot, kind, &error))
            return fail(error);
        if (progress)
            progress->Show();
    } else if (kind == 1 && IsEdmModeBuiltAtRunTime(GetEdmModeIndex())) {
        error = measureTracked(shot, progress);
        if (error != 0) {
            shot->SetHA(NOVALUE);
            shot->SetZA(NOVALUE);
            shot->SetSD(NOVALUE);
            return fail(error);
        }
    } else {
        m_replyStatus = 0;
        clearReply();
        const bool reflectorless = IsReflectorlessEdmMode(GetEdmModeIndex()) != 0;
        // autoSearch stands last, so the instrument starts searching only when all the other
        // conditions hold.
        if (GetSearchSettings().Auto == 1 && m_lockStatus != 1 && !m_atr && !reflectorless && kind == 1
            && CanSearch() && !autoSearch(progress)) {
            SetLastError(512, 512);
            return fail(512);
        }
        // Tracking is off during the commanded exchange. Each exit from here on has to switch it
        // back on if it was on before.
        const int wasTracking = m_trackingMode;
        if (wasTracking)
            SetTrackingMode(Tracking::Off, 0, progress);
        const auto readFailed = [&] {
            if (wasTracking)
                SetTrackingMode(Tracking::On, 0, progress);
            int detail = 0;
            GetLastError(&detail);
            return fail(detail);
        };
        // With m_atr set, kinds other than 2 are always fine-aimed; kind 2 only when the caller
        // passes a non-zero fineAim.
        if (m_atr && ((fineAim && *fineAim) || kind != 2)) {
            if (m_lockStatus == 1)
                t2Services().RequestRelock();
            if (!FineAim(progress)) {
                SetLastError(512, 512);
                if (wasTracking)
                    SetTrackingMode(Tracking::On, 0, progress);
                return fail(512);
            }
        }
        // This decides the order of reads. A model with DistanceReadCommand reads the angles
        // separately, before the distance or, with m_atr, after it. A model with only
        // DistanceRead2Command gets angles and distance from that one exchange for kind 1, so
        // ReadAngles is skipped.
        const bool distanceRead = m_model.DistanceReadCommand.Length != 0;
        if (!m_atr && !(kind == 1 && !distanceRead) && !ReadAngles(shot, progress))
            return readFailed();
        if (kind == 1) {
            if (distanceRead && !MeasureDistance(shot, progress))
                return readFailed();
            if (m_model.DistanceRead2Command.Length != 0 && !MeasureAnglesAndDistance(shot, progress))
                return readFailed();
            if (shot->GetSD() == NOVALUE) {
                // A model with no distance read at all gives no distance.
                SetLastError(64, 64);
                return readFailed();
            }
        }
        if (m_atr && (kind != 1 || distanceRead) && !ReadAngles(shot, progress))
            return readFailed();
        if (wasTracking)
            SetTrackingMode(Tracking::On, 0, progress);
    }

    // The prism offset is added before the limits are tested, so they apply to the corrected
    // distance: 1.48 with an offset of 0.035 is tested as 1.515. A distance equal to a limit
    // passes.
    if (kind == 1) {
        const int family = GetTargetFamily();
        double sd = shot->GetSD();
        if (family == 0 || family == 6)
            sd += GetPrismOffset(3);
        // The limits are metres; the demo's distance is already in the job's unit.
        const double lowest = demo ? MetresToJob(m_tsProfile->EdmMin) : m_tsProfile->EdmMin;
        const double highest = demo ? MetresToJob(m_tsProfile->EdmMax) : m_tsProfile->EdmMax;
        if (sd < lowest || sd > highest) {
            SetLastError(128, 0);
            m_replyStatus = 128;
            return fail(128);
        }
        // Converting the demo's distance here would convert it twice.
        shot->SetSD(demo ? sd : MetresToJob(sd));
    }
    shot->SetTH(MetresToJob(GetTargetHeight(m_targetSelection)));
    return 1;
}

// Returns 1 when *text was written and 0 when there is nothing to tell. imageKind is touched only
// for the hardware warning, so the caller must preset it.
int T2::GetErrorText(int errorClass, int detail, std::uint32_t modelCode, QString* text, int* imageKind)
{
    if (!text)
        return 0;
    if (errorClass >= 0x40001 && errorClass <= 0x40006)
        return 0;
    // Adds the instrument's own wording below ours, but only if a model is given and it has a text
    // for this detail.
    const auto withMake = [&](int id, const char* fallback) {
        QString t = loadText(id, fallback);
        QString make;
        if (modelCode != 0 && GetReturnCodeText(modelCode, detail, make) == 1)
            t += QStringLiteral("\r\n\r\n") + make;
        return t;
    };
    // The class decides first, so a class that explains itself (distance
    // limits, time-out) is told even without an instrument code.
    switch (errorClass) {
    case 64: *text = withMake(28450, "The instrument measured no distance."); return 1;
    case 128: *text = loadText(28451, "The distance is outside the EDM limits."); return 1;
    case 256: *text = loadText(28452, "The instrument could not read the angles."); return 1;
    case 2048: *text = loadText(28470, "The instrument could not complete the measurement."); return 1;
    case 4096: *text = loadText(28449, "The compensator is out of range."); return 1;
    case 8192: *text = loadText(15639, "The instrument is not ready to measure."); return 1;
    case 0x8000: *text = loadText(15854, "The instrument did not answer in time."); return 1;
    case 0x10000:
        *text = QStringLiteral("Target not available on instrument.\r\n\r\nSelect or create a different Target in "
                               "the Target Manager.");
        return 1;
    default: break;
    }
    // Classes without a case above are judged by their detail. Class 512 with detail 512 reaches
    // the prism text below, while class 2 with detail 0 ends here without a message.
    if (detail == 0)
        return 0;
    switch (detail) {
    case 64: *text = loadText(28447, "No distance was measured."); return 1;
    case 512: *text = loadText(25650, "The prism could not be found or aimed at."); return 1;
    case 0x4000:
        *text = loadText(15588, "The instrument reported a hardware warning.");
        if (imageKind)
            *imageKind = 11;
        return 1;
    case 0x20000: *text = loadText(16124, "The instrument refused the target."); return 1;
    case 0x40000: *text = loadText(16125, "The measurement was interrupted."); return 1;
    default: *text = withMake(28453, "The instrument reported an error."); return 1;
    }
}

// A non-zero detail replaces the stored one, but the class is always the stored one. Returns false
// without opening a prompt when the error has no text.
bool T2::ShowLastError(int detail, const QString& title)
{
    QString heading = title;
    if (heading.isEmpty())
        heading = m_laser.ThreeD ? loadText(15641, "Laser Meter") : loadText(35500, "Error");
    int lastDetail = 0;
    const int errorClass = GetLastError(&lastDetail);
    QString text;
    if (GetErrorText(errorClass, detail != 0 ? detail : lastDetail, GetModelCode(), &text) != 1)
        return false;
    CPrompt prompt(heading, nullptr, 10);
    prompt.ShowMessage(text);
    return true;
}
