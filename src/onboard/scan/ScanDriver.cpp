/*
 * Drives a scan on the instrument: it builds request lines, sends them one at a time and turns
 * failures into message boxes. A start orients the instrument, defines the scan with its points
 * and settings, then launches it; pause, resume and abort move m_state on from there. Progress,
 * file name and orientation offset come from the reader thread through the Store methods, which
 * share m_paramLock with SetParameters. GetStatusText combines state and progress and marks the
 * scan complete. The orientation outlives a failed start and stays until RestoreOrientation
 * succeeds.
 */
#include "onboard/scan/ScanDriver.h"

#include <QDateTime>

#include <cstdio>

#include "job/TDSRaw.h"
#include "onboard/scan/ScanParameters.h"
#include "setup/TraverseCtrl.h"
#include "setup/orientation/StationSetup.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2LevelDlg.h"
#include "totalstation/config/TargetCollection.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

// Differs from pi/180 in its last digits, and the request lines show it: 90 degrees gives
// 1.570796326794900 at fifteen decimals, where pi/180 would give 1.570796326794897.
constexpr double kDegToRad = 0.017453292519943334;

// Resource numbers for CLoadStr. Some texts have places to fill: TextStepFailed takes the step
// name and then the code, TextPaused and TextScanning the progress.
enum Text {
    TextNoScanner = 15747,
    TextNoScannerMessage = 15748,
    TextStartTitle = 15749,
    TextStepFailed = 15750,
    TextCreateRefused = 15751,
    TextStartRefused = 15752,
    TextAbortTitle = 15753,
    TextAbortRefused = 15754,
    TextPauseTitle = 15755,
    TextResumeTitle = 15756,
    TextResumeRefused = 15757,
    TextFileNameTitle = 15758,
    TextReady = 15759,
    TextPaused = 15760,
    TextScanning = 15761,
    TextInstrument = 15812,
    TextNotLevel = 16175,
    TextPleaseWait = 27613,
    TextLevelTitle = 35500,
    TextPauseRefused = 93480,
    TextAbortLinkDown = 93481,
};

QString productTitle()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetProductTitle() : QString();
}

void showBox(const QString& title, const QString& message)
{
    CPrompt prompt(title);
    prompt.ShowMessage(message);
}

// A line that does not fit the buffer comes back empty rather than cut short, and send() refuses
// an empty line, so no partial request goes out.
QByteArray format(const char* pattern, auto... values)
{
    char line[256];
    const int n = std::snprintf(line, sizeof line, pattern, values...);
    return n > 0 && n < int(sizeof line) ? QByteArray(line, n) : QByteArray();
}

// Both tests are needed: an instrument can still count as connected after its link was lost.
bool linkUp(T2* t) { return t->IsConnected() == 1 && !t->IsLinkLost(); }

// The longest file name an SC record can carry beside its other fields at
// their widest.
constexpr int kMaxFileName = CTDSRaw::MaxRecordChars - int(sizeof "SC,TY0,FI,NP-1,HS400.000000,VS400.000000");

bool isStorableFileName(const QString& name)
{
    // The length is checked in UTF-8 bytes as well, since one accented letter takes two of them.
    if (name.isEmpty() || name.size() > kMaxFileName || name.toUtf8().size() > kMaxFileName)
        return false;
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

} // namespace

// The instrument is kept as a plain pointer and not owned.
CScanDriver::CScanDriver(T2* instrument) : m_instrument(instrument) {}

CScanDriver::~CScanDriver() = default;

// New parameters start from the idle state. Taking the lock keeps the reader thread from storing a
// value while the pointer is changed; after a null, the Store methods drop what arrives.
void CScanDriver::SetParameters(CScanParameters* parameters)
{
    std::lock_guard<std::mutex> hold(m_paramLock);
    m_parameters = parameters;
    m_state = StateIdle;
}

CScanParameters* CScanDriver::GetParameters() const
{
    std::lock_guard<std::mutex> hold(m_paramLock);
    return m_parameters;
}

// Tells the user itself when no connected scanner is there, so callers just return 0 without a box
// of their own.
T2* CScanDriver::GetScanInstrument()
{
    T2* t = m_instrument;
    if (t && t->GetModelCode() == ScanModelCode && t->IsConnected() == 1)
        return t;
    showBox(CLoadStr(TextNoScanner), CLoadStr(TextNoScannerMessage));
    return nullptr;
}

// ---- request lines ------------------------------------------------------------

QByteArray CScanDriver::CreateScanRequest(int createType)
{
    return format("%%R1Q,23808,23808:%d,%d\r\n", createType, 2);
}

QByteArray CScanDriver::AddScanPointRequest(double hzRadians, double vRadians)
{
    return format("%%R1Q,23810,23810:%.15f,%.15f\r\n", hzRadians, vRadians);
}

QByteArray CScanDriver::AngleResolutionRequest(double hzRadians, double vRadians)
{
    return format("%%R1Q,23811,23811:%.15f,%.15f\r\n", hzRadians, vRadians);
}

QByteArray CScanDriver::IntRequest(int call, int value)
{
    return format("%%R1Q,%d,%d:%d\r\n", call, call, value);
}

QByteArray CScanDriver::MinMaxDistRequest(double minMetres, double maxMetres)
{
    return format("%%R1Q,23822,23822:%.3f,%.3f\r\n", minMetres, maxMetres);
}

// For calls without arguments: 23809 becomes "%R1Q,23809,23809:" and a line end.
QByteArray CScanDriver::PlainRequest(int call)
{
    return format("%%R1Q,%d,%d:\r\n", call, call);
}

// ---- sending ------------------------------------------------------------------

int CScanDriver::send(T2* instrument, const QByteArray& line, int waitSeconds)
{
    // A result of 1 means only that the exchange took place. Whether the instrument accepted the
    // request is in GetReplyStatus2, which callers read afterwards.
    if (line.isEmpty())
        return 0;
    return instrument->SendAndWait(line.constData(), int(line.size()), instrument->ModelRecord().CommandSeparator,
                                   waitSeconds, nullptr, QString());
}

void CScanDriver::showFailure(T2* instrument, const QString& title, const char* stepName, int returnCode)
{
    int code = returnCode;
    // Code 0 stands for a failed exchange, which has no reply code to show, so the instrument's
    // last error is shown instead.
    if (code == 0) {
        int detail = 0;
        code = instrument->GetLastError(&detail);
    }
    showBox(title, CLoadStr(TextStepFailed).arg(QString::fromLatin1(stepName)).arg(code));
}

int CScanDriver::sendStep(T2* instrument, const QByteArray& line, const char* stepName, const QString& title)
{
    if (send(instrument, line, 1) != 1) {
        showFailure(instrument, title, stepName, 0);
        return 0;
    }
    // A refusal is no step done: the scan would start on settings the
    // instrument does not have.
    const int rc = instrument->GetReplyStatus2();
    if (rc != 0) {
        showFailure(instrument, title, stepName, rc);
        return 0;
    }
    return 1;
}

// ---- the scan -----------------------------------------------------------------

int CScanDriver::StartScan()
{
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    const QString title = CLoadStr(TextStartTitle);
    // Reset before anything can fail, so that a start that breaks off at any later step leaves the
    // driver idle.
    m_state = StateIdle;
    CScanParameters* p = GetParameters();
    if (!p)
        return 0;

    QString error;
    // If a later step fails the orientation stays in force; the next start then passes straight
    // through here because m_oriented is still set.
    if (!PrepareOrientation(error)) {
        showBox(productTitle(), error);
        return 0;
    }

    if (send(t, CreateScanRequest(p->GetCreateScanType()), 1) != 1) {
        showFailure(t, title, "CreateScan", 0);
        return 0;
    }
    // Code 2 has a message of its own, which is why this request and the final start go through
    // send() and not sendStep().
    if (const int rc = t->GetReplyStatus2(); rc != 0) {
        if (rc == 2)
            showBox(title, CLoadStr(TextCreateRefused));
        else
            showFailure(t, title, "CreateScan", rc);
        return 0;
    }
    // The points can only follow an accepted CreateScan. The first one that fails ends the start,
    // so the scan never runs with part of its area.
    for (int i = 0; i < p->GetPointCount(); ++i) {
        // Degrees (the correction added) turned into radians with the
        // instrument's own factor, so that the lines are the ones it expects.
        double hz = 0.0, v = 0.0;
        p->GetPointData(i, &hz, &v);
        if (!sendStep(t, AddScanPointRequest(hz * kDegToRad, v * kDegToRad), "AddScanPoint", title))
            return 0;
    }
    if (!sendStep(t, AngleResolutionRequest(p->GetHzResolution() * kDegToRad, p->GetVResolution() * kDegToRad),
                  "SetAngleResolution", title)
        || !sendStep(t, IntRequest(23819, p->GetScanRate()), "SetScanRate", title)
        || !sendStep(t, IntRequest(23820, p->GetScanMode()), "SetScanMode", title)
        || !sendStep(t, IntRequest(23825, p->GetStoreSnr()), "SetStoreSNR", title)
        || !sendStep(t, IntRequest(23829, p->GetArtifactFilter()), "SetArtifactFilter", title))
        return 0;
    // The distance limits are sent only when the filter is on; otherwise no request about them
    // goes out.
    if (p->GetDistFilter() == 1
        && !sendStep(t, MinMaxDistRequest(p->GetMinDistance(), p->GetMaxDistance()), "SetMinMaxDist", title))
        return 0;

    if (send(t, PlainRequest(23809), 1) != 1) {
        showFailure(t, title, "StartScan", 0);
        return 0;
    }
    if (const int rc = t->GetReplyStatus2(); rc != 0) {
        if (rc == 2)
            showBox(title, CLoadStr(TextStartRefused));
        else
            showFailure(t, title, "StartScan", rc);
        return 0;
    }
    // Time and state are set only after the instrument accepted the start, so a refused one leaves
    // the earlier start time as it was.
    p->SetStartTime(QDateTime::currentDateTime());
    m_state = StateScanning;
    return 1;
}

int CScanDriver::PauseScan()
{
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    const QString title = CLoadStr(TextPauseTitle);
    if (send(t, PlainRequest(23813), 1) != 1) {
        showFailure(t, title, "PauseScan", 0);
        return 0;
    }
    // A refused pause leaves the instrument scanning.
    if (const int rc = t->GetReplyStatus2(); rc != 0) {
        showBox(title, CLoadStr(TextPauseRefused).arg(rc));
        return 0;
    }
    // Reached only with reply code 0; on any other outcome the state stays as it was.
    m_state = StatePaused;
    return 1;
}

int CScanDriver::ResumeScan()
{
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    const QString title = CLoadStr(TextResumeTitle);
    if (send(t, PlainRequest(23814), 1) != 1) {
        showFailure(t, title, "ResumeScan", 0);
        return 0;
    }
    if (t->GetReplyStatus2() == 3) {
        showBox(title, CLoadStr(TextResumeRefused));
        return 0;
    }
    m_state = StateScanning;
    return 1;
}

int CScanDriver::AbortScan()
{
    const QString title = CLoadStr(TextAbortTitle);
    T2* t = m_instrument;
    // With the link gone nothing can stop or continue the scan from here:
    // the page must not keep the user in it.
    if (t && t->GetModelCode() == ScanModelCode && !linkUp(t) && GetState() != StateIdle) {
        // This case is handled before GetScanInstrument, which would show the no-scanner message
        // and return with the state still scanning or paused.
        showBox(title, CLoadStr(TextAbortLinkDown));
        m_state = StateIdle;
        return 0;
    }
    t = GetScanInstrument();
    if (!t)
        return 0;
    // An abort is given ten seconds to be answered, where the other requests get one.
    if (send(t, PlainRequest(23812), 10) != 1) {
        // The link can drop during that wait, so it is tested again: a dead link ends the scan
        // here, while any other failure keeps the state so the user can retry.
        if (!linkUp(t)) {
            showBox(title, CLoadStr(TextAbortLinkDown));
            m_state = StateIdle;
        } else {
            showFailure(t, title, "AbortScan", 0);
        }
        return 0;
    }
    if (t->GetReplyStatus2() == 3) {
        showBox(title, CLoadStr(TextAbortRefused));
        return 0;
    }
    m_state = StateIdle;
    return 1;
}

int CScanDriver::GetScanDataFileName()
{
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    if (send(t, PlainRequest(23817), 1) != 1) {
        showFailure(t, CLoadStr(TextFileNameTitle), "GetScanDataFileName", 0);
        return 0;
    }
    // Says only that the exchange worked, not that a name is known. GetStatusText therefore looks
    // into the parameters again after calling this.
    return 1;
}

int CScanDriver::QueryProgress(T2* instrument)
{
    // Shows no box on failure, unlike the user's own commands, so it can be called repeatedly
    // during a scan.
    if (!instrument)
        return 0;
    return send(instrument, PlainRequest(23816), 1);
}

// Returns 1 only when the scan is complete and its file name is known; text then holds that name.
// At 99 percent a running scan reports its progress and returns 0; at 100 the state becomes
// complete and the name is requested. A paused scan stays paused whatever its progress.
int CScanDriver::GetStatusText(QString& text)
{
    CScanParameters* p = GetParameters();
    const int progress = p ? p->GetProgress() : 0;
    switch (GetState()) {
    case StatePaused: text = CLoadStr(TextPaused).arg(progress); return 0;
    case StateScanning:
        if (progress < 100) {
            text = CLoadStr(TextScanning).arg(progress);
            return 0;
        }
        m_state = StateComplete;
        break;
    case StateComplete: break;
    default: text = CLoadStr(TextReady); return 0;
    }
    if (!p) {
        text = CLoadStr(TextReady);
        return 0;
    }
    if (p->GetScanFileName(true).isEmpty())
        GetScanDataFileName();
    // Without the file's name the scan cannot be recorded: it is asked for
    // again the next time.
    if (p->GetScanFileName(true).isEmpty()) {
        // The text still says scanning, but the state is already complete, so the next call goes
        // straight to asking for the name.
        text = CLoadStr(TextScanning).arg(progress);
        return 0;
    }
    text = p->GetScanFileName(false);
    return 1;
}

// ---- orientation --------------------------------------------------------------

int CScanDriver::PrepareOrientation(QString& errorText)
{
    // Orienting twice is avoided by this flag, which makes repeated calls harmless for a start
    // that is tried again.
    if (m_oriented)
        return 1;
    if (!m_instrument || m_instrument->OrientForScan(&errorText) != 1)
        return 0;
    m_oriented = 1;
    return 1;
}

int CScanDriver::RestoreOrientation()
{
    // Nothing to undo counts as success, so callers need not know whether a start ever got as far
    // as orienting.
    if (!m_oriented)
        return 1;
    // A restore that failed stays due: leaving the page or the wizard tries
    // again rather than leave the circle in azimuths.
    if (!m_instrument || m_instrument->RestoreScanOrientation() != 1)
        return 0;
    m_oriented = 0;
    return 1;
}

// ---- measuring ----------------------------------------------------------------

int CScanDriver::CheckLevel()
{
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    CProgressWnd* window = t->ShowProgress(0, 0, CLoadStr(TextInstrument), QString());
    // Stays 1, and the check passes, when the instrument has no tilt reading or there is no
    // instrument bar.
    int level = 1;
    CT2DialogBar* bar = CT2DialogBar::GetInstance();
    if (t->HasTiltRead() && bar) {
        level = bar->CheckLevelBeforeMeasure(window);
        while (level != 1) {
            // The progress window is taken down before the question, and a new one is fetched
            // after the levelling dialog, since the old pointer must not be used again. The loop
            // ends when the instrument is level or the user declines, which returns 0.
            t->HideProgress();
            CPrompt prompt(CLoadStr(TextLevelTitle));
            if (prompt.AskYesNo(CLoadStr(TextNotLevel)) != 1)
                break;
            NDCRedrawGuard hold;
            RunT2LevelDialog(nullptr);
            window = t->ShowProgress(0, 0, CLoadStr(TextInstrument), QString());
            level = bar->CheckLevelBeforeMeasure(window);
        }
    }
    t->HideProgress();
    return level == 1 ? 1 : 0;
}

int CScanDriver::MeasureAreaPoint()
{
    CScanParameters* p = GetParameters();
    if (!p)
        return 0;
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    Shot shot;
    int status = 2;
    const int result = t->Measure(&shot, 2, nullptr, &status);
    if (result == 1) {
        QString message;
        // A corner of the area needs only its angles, so no distance is passed. If the parameters
        // refuse the point, their message is shown and the instrument bar is not told of the
        // measurement.
        if (!p->AddPoint(shot.GetHA(), shot.GetZA(), NoDistance, 0, 0, message)) {
            showBox(productTitle(), message);
            return 0;
        }
    }
    // The bar is told of failed measurements too, with their result and status.
    if (CT2DialogBar* bar = CT2DialogBar::GetInstance())
        bar->OnMeasureResult(shot, result, status);
    return result;
}

int CScanDriver::MeasureDistance(double& distance)
{
    // Set first so that every early return leaves the caller with a clear no-value; the return
    // value at the end is derived from it as well.
    distance = NoDistance;
    T2* t = GetScanInstrument();
    if (!t)
        return 0;
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr;
    if (CTargetCollection* targets = settings ? settings->GetTargetCollection() : nullptr) {
        // The target is applied only if a matching one could be selected; the measurement goes
        // ahead either way.
        if (targets->SelectTargetOfType(1, 1, t->GetTargetFamily(), 0.0))
            t2Services().ApplyCurrentTarget();
    }
    CProgressWnd* window = t->ShowProgress(0, 0, CLoadStr(TextInstrument), CLoadStr(TextPleaseWait));
    Shot shot;
    const int result = t->Measure(&shot, 1, window);
    if (result == 1 && shot.GetSD() != NOVALUE) {
        // The driver hands out the job's unit; the settings page works in metres.
        const auto* units = app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
        distance = units ? units->ConvertDistance(shot.GetSD(), UL_Job, UL_Metre) : shot.GetSD();
    }
    t->HideProgress();
    return distance != NoDistance ? 1 : 0;
}

// ---- values from the reader thread ---------------------------------------------

void CScanDriver::StoreProgress(int percent)
{
    if (percent < 0)
        return;
    std::lock_guard<std::mutex> hold(m_paramLock);
    // Values above 100 are cut, so 120 is stored as 100, which GetStatusText takes as finished.
    if (m_parameters)
        m_parameters->SetProgress(std::min(percent, 100));
}

void CScanDriver::StoreScanFileName(const QString& name)
{
    // The name goes into the raw file's SC record as it stands.
    if (!isStorableFileName(name))
        return;
    std::lock_guard<std::mutex> hold(m_paramLock);
    if (m_parameters)
        m_parameters->SetScanFileName(name);
}

// Returns 0 when there are no parameters to hold the offset, so the caller can tell that it was
// dropped.
int CScanDriver::StoreOrientationOffset(double degrees)
{
    std::lock_guard<std::mutex> hold(m_paramLock);
    if (!m_parameters)
        return 0;
    m_parameters->SetOrientationOffset(degrees);
    return 1;
}

int CScanDriver::GetSetupMode() const
{
    CQVBaseApp* app = QVGetBaseApp();
    auto* controller = app ? dynamic_cast<TraverseCtrl*>(app->GetTraverseCtrlBase()) : nullptr;
    // Without an application or a traverse controller the mode is 1.
    return controller ? controller->GetPreparedSetup().CircleMode : 1;
}

namespace onboard {

void InstallScanDriver()
{
    // The caller of the factory owns the new driver, which points back to its T2 and so must not
    // outlive it.
    T2::SetScanDriverFactory([](T2& owner) -> std::unique_ptr<T2ScanSupport> {
        return std::make_unique<CScanDriver>(&owner);
    });
}

} // namespace onboard
