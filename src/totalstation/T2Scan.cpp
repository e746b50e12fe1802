/*
 * Readies the instrument for a scan and puts its circle back afterwards. The installed factory
 * makes the scan driver on the first GetScanDriver call, which publishes it through m_scanFace;
 * the orientation methods only read that pointer and make nothing. OrientForScan copies the
 * controller's orientation, sends the station, and turns the circle into azimuths when the set-up
 * left it out of them. RestoreScanOrientation works the same correction out again from the
 * orientation and takes it off, so it belongs after an OrientForScan that succeeded.
 */
#include "totalstation/T2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "tools/Angles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/COrientate.h"

namespace {

constexpr std::uint32_t kScanModel = 0x00010040u;
// Two reads further apart than this: the instrument is still turning.
constexpr double kReadingTolerance = 0.0001;
constexpr double kFaceOffset = 180.0;

enum Text {
    TextNoStation = 16080,
    TextCircleNotSet = 16081,
    TextStillTurning = 16195,
    TextNotRestored = 16196,
};

std::mutex g_scanFactoryLock;
T2ScanDriverFactory& scanFactory()
{
    static T2ScanDriverFactory factory;
    return factory;
}

// The controller's orientation, as a copy; false without a controller.
bool takeOrientation(COrientate& out)
{
    CQVBaseApp* app = QVGetBaseApp();
    CTraverseCtrlBase* controller = app ? app->GetTraverseCtrlBase() : nullptr;
    const COrientate* orientation = controller ? controller->GetOrientation() : nullptr;
    if (!orientation)
        return false;
    out = *orientation;
    return true;
}

// Set-ups 1 and 2 leave the circle out of azimuths: the scan area's
// directions would not be the instrument's.
bool circleNeedsTurning(const T2ScanSupport* scan)
{
    // Without a scan the mode counts as 1, so the circle is taken to need turning.
    const int mode = scan ? scan->GetSetupMode() : 1;
    return mode == 1 || mode == 2;
}

// A zenith angle above 180 means the backsight was shot in the second face, where the horizontal
// reading is half a turn off: 270 gives 180, 90 gives 0. NOVALUE counts as the first face.
double faceOffset(const Shot& backsight)
{
    return backsight.GetZA() != NOVALUE && backsight.GetZA() > 180.0 ? kFaceOffset : 0.0;
}

void setError(QString* out, int id)
{
    if (out)
        *out = CLoadStr(id);
}

QString productTitle()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetProductTitle() : QString();
}

void showRestoreBox(int id)
{
    CPrompt prompt(productTitle(), nullptr, 4);
    prompt.ShowMessage(CLoadStr(id), QString(), QString(), 594, 628);
}

} // namespace

void T2::SetScanDriverFactory(T2ScanDriverFactory factory)
{
    std::lock_guard<std::mutex> hold(g_scanFactoryLock);
    scanFactory() = std::move(factory);
}

void T2::makeScanDriver()
{
    // Held through the whole making, so two threads asking at once get one driver. The factory is
    // copied under its own lock and called after that lock is released.
    std::lock_guard<std::mutex> made(m_scanMakeLock);
    if (m_scan)
        return;
    T2ScanDriverFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_scanFactoryLock);
        factory = scanFactory();
    }
    if (!factory)
        return;
    m_scan = factory(*this);
    // Published only once m_scan owns the finished object; the release store pairs with the
    // acquire loads, which run without m_scanMakeLock.
    m_scanFace.store(m_scan.get(), std::memory_order_release);
}

CScanDriver* T2::GetScanDriver()
{
    makeScanDriver();
    T2ScanSupport* face = m_scanFace.load(std::memory_order_acquire);
    return face ? face->GetScanDriver() : nullptr;
}

int T2::SetStation(const Pnt* station, double instrumentHeight)
{
    if (!station || GetModelCode() != kScanModel)
        return 0;
    // A station without coordinates would go out as garbage numbers.
    for (double v : {station->GetX(), station->GetY(), station->GetZ(), instrumentHeight})
        if (v == NOVALUE || !std::isfinite(v))
            return 0;
    char line[256];
    const int n = std::snprintf(line, sizeof line, "%%R1Q,2010,2010:%.5f,%.5f,%.5f,%.5f\r\n",
                                jobDistanceToMetres(station->GetX()), jobDistanceToMetres(station->GetY()),
                                jobDistanceToMetres(station->GetZ()), jobDistanceToMetres(instrumentHeight));
    if (n <= 0 || n >= int(sizeof line))
        return 0;
    if (SendAndWait(line, n, m_model.CommandSeparator, 0, nullptr, QString()) != 1)
        return 0;
    // A refused station must not be taken for one the instrument has: the
    // circle would then be turned to a set-up it does not know.
    return m_replyStatus2 == 0 ? 1 : 0;
}

int T2::OrientForScan(QString* errorText)
{
    COrientate orientation;
    T2ScanSupport* scan = m_scanFace.load(std::memory_order_acquire);
    if (!scan || !takeOrientation(orientation)) {
        setError(errorText, TextNoStation);
        return 0;
    }
    // Nothing of an earlier scan's correction may rotate this scan's area:
    // it stays 0 unless the circle is turned below.
    if (!scan->StoreOrientationOffset(0.0)) {
        setError(errorText, TextNoStation);
        return 0;
    }
    if (SetStation(orientation.GetStationPnt(), orientation.InstrumentHeight) != 1) {
        setError(errorText, TextNoStation);
        return 0;
    }
    if (!circleNeedsTurning(scan))
        return 1;

    const double azimuth = orientation.BacksightAzimuth;
    const Shot backsight = orientation.BacksightShot;
    Shot first, second;
    if (ReadAngles(&first) != 1 || ReadAngles(&second) != 1 || first.GetHA() == NOVALUE
        || second.GetHA() == NOVALUE || angles::separation(first.GetHA(), second.GetHA()) > kReadingTolerance) {
        setError(errorText, TextStillTurning);
        return 0;
    }
    // Backsight azimuth 120 read as 0 in the first face gives 0 + 120; read as 180 in the second
    // face it gives 120 - 180 + 180, again 120. A current reading of 30 is then set to 150.
    const double correction = azimuth - backsight.GetHA() + faceOffset(backsight);
    if (SetHzAngle(first.GetHA() + correction, nullptr) != 1) {
        setError(errorText, TextCircleNotSet);
        return 0;
    }
    // Stored only after the circle was really turned, so a failure above leaves the offset at 0.
    scan->StoreOrientationOffset(correction);
    return 1;
}

int T2::RestoreScanOrientation()
{
    COrientate orientation;
    if (!takeOrientation(orientation))
        return 0;
    if (!circleNeedsTurning(m_scanFace.load(std::memory_order_acquire)))
        return 1;
    // The second round is only for an instrument that was still turning; a refused SetHzAngle ends
    // the work at once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const double azimuth = orientation.BacksightAzimuth;
        const Shot backsight = orientation.BacksightShot;
        Shot first, second;
        if (ReadAngles(&first) != 1 || ReadAngles(&second) != 1 || first.GetHA() == NOVALUE
            || second.GetHA() == NOVALUE || angles::separation(first.GetHA(), second.GetHA()) > kReadingTolerance) {
            if (attempt == 0) {
                showRestoreBox(TextStillTurning);
                continue;
            }
            showRestoreBox(TextNotRestored);
            return 0;
        }
        // Undoes the example of OrientForScan: 150 + 0 - 120 gives 30. The face offset is added
        // here too, since plus and minus 180 are the same direction on a full circle.
        const double back = first.GetHA() + backsight.GetHA() - azimuth + faceOffset(backsight);
        if (SetHzAngle(back, nullptr) == 1)
            return 1;
        showRestoreBox(TextNotRestored);
        return 0;
    }
    return 0;
}
