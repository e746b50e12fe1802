// The rotator: turning while a direction button is held, one step per
// status cycle.
#include "totalstation/T2Rotator.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cmath>

#include "tools/QvConst.h"
#include "totalstation/T2.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr double kDegreesPerRadian = 57.295779513082195;
constexpr int kBusyCode = 100;

QByteArray formatPosition(double hz, double v)
{
    // No minus zero: the device would read "-0.000" as a turn.
    return QByteArray("POSIT/R/") + QByteArray::number(hz + 0.0, 'f', 3) + '/' + QByteArray::number(v + 0.0, 'f', 3)
           + "\r\n";
}

// The message that a turn needs a link, shown on the UI thread: the step
// asking for it runs on the status thread, which never touches a window.
void postNotConnected(bool laser)
{
    const auto show = [laser] {
        CPrompt prompt(QString::fromLatin1(laser ? "3D Farlo Error" : "Instrument Error"));
        prompt.ShowMessage(QStringLiteral("Must be connected to the instrument!"), QString(), QString(), 594, 628);
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread())
        show();
    else
        QMetaObject::invokeMethod(app, show, Qt::QueuedConnection);
}

} // namespace

void CRotator::Start(int direction, unsigned initialCount)
{
    m_direction = direction;
    m_stepCount = initialCount;
    m_startRequested = 1;
}

void CRotator::Stop()
{
    m_stopRequested = 1;
    m_stepCount = 0;
}

bool CRotator::IsActive() const
{
    return m_startRequested == 1 || m_stopRequested == 1 || m_running == 1;
}

int CRotator::GetDirectionKey(int direction)
{
    switch (direction) {
    case Up: return 38;
    case Down: return 40;
    case Right: return 39;
    case Left: return 37;
    default: return 0;
    }
}

int CRotator::ConvertRawTypeCode(int code)
{
    switch (code) {
    case 1: return 2;
    case 2: return 1;
    case 3: return 3;
    default: return 0;
    }
}

double CRotator::StepAngleAt(unsigned n, double distanceMetres)
{
    const double d = distanceMetres == NOVALUE || !(distanceMetres > 0.0) ? 2.0 : distanceMetres;
    const double base = std::atan2(0.002, d) * kDegreesPerRadian;
    if (n >= 18)
        return 45.0;
    if (n >= 15)
        return 22.5;
    if (n >= 12)
        return 50 * base;
    if (n >= 9)
        return 20 * base;
    if (n >= 6)
        return 10 * base;
    if (n >= 2)
        return 5 * base;
    return base;
}

bool CRotator::isLaser(const T2& driver) const
{
    return driver.GetModelCode() == ThreeDLaserModel;
}

T2* CRotator::GetConnectedDriver()
{
    if (m_driver.IsConnected())
        return &m_driver;
    postNotConnected(isLaser(m_driver));
    return nullptr;
}

void CRotator::Step()
{
    T2* driver = GetConnectedDriver();
    if (!driver)
        return; // the requests stay for the next cycle
    const int start = m_startRequested.exchange(0);
    if (start == 1) {
        if (m_stopRequested == 1) {
            // A tap: one step and no stop command.
            PositionStep(*driver);
            m_stopRequested = 0;
            m_running = 0;
            return;
        }
        turn(*driver);
        return;
    }
    if (m_stopRequested == 1) {
        JogStop(*driver);
        m_stopRequested = 0;
        m_running = 0;
        return;
    }
    turn(*driver);
}

void CRotator::turn(T2& driver)
{
    if (isLaser(driver))
        PositionStep(driver);
    else
        JogStep(driver);
    m_running = 1;
}

void CRotator::JogStep(T2& driver)
{
    int speed = 0;
    if (m_stopRequested == 0) {
        const unsigned n = m_stepCount;
        speed = n == 0 ? 0 : n <= 3 ? 1 : n <= 6 ? 2 : n <= 9 ? 3 : n <= 12 ? 4 : 5;
    }
    driver.Jog(GetDirectionKey(m_direction), speed);
    ++m_stepCount;
}

void CRotator::JogStop(T2& driver)
{
    if (!isLaser(driver))
        driver.Jog(GetDirectionKey(m_direction), 0);
    m_stepCount = 0;
    m_running = 0;
}

bool CRotator::WaitWhileBusy(T2& driver)
{
    for (int pauses = 0; driver.GetReplyStatus() == kBusyCode; ++pauses) {
        if (pauses == 5)
            return false;
        driver.Pause(100);
    }
    return true;
}

double CRotator::GetStepAngle(T2& driver)
{
    static const char kDistance[] = "GET/M/WI31\r\n";
    driver.SendAndWait(kDistance, int(sizeof kDistance - 1), '\0', 1);
    double d = 2.0;
    if (WaitWhileBusy(driver)) {
        const double sd = driver.GetReplyReading().Sd;
        if (sd != NOVALUE)
            d = sd;
    }
    return StepAngleAt(m_stepCount, d);
}

void CRotator::PositionStep(T2& driver)
{
    if (!isLaser(driver)) {
        ++m_stepCount;
        return;
    }
    const double angle = GetStepAngle(driver);
    double hz = 0.0, v = 0.0;
    switch (m_direction) {
    case Up: v = -angle; break;
    case Down: v = angle; break;
    case Right: hz = -angle; break;
    case Left: hz = angle; break;
    default: break;
    }
    const QByteArray line = formatPosition(hz, v);
    driver.SendAndWait(line.constData(), int(line.size()), '\0', 1);
    if (!WaitWhileBusy(driver))
        return; // dropped; the turn goes on next cycle
    ++m_stepCount;
}
