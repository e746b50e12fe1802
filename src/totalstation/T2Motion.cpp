#include "totalstation/T2.h"

#include <QMutexLocker>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "link/CGPSSerial.h"
#include "tools/Angles.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"

// Set angle, turning, jogging, lock and aiming: one line per model code.

namespace {

constexpr double kDegToRad = M_PI / 180.0;
constexpr int kTextWait = 27613;

bool isRalvexFamily(std::uint32_t c)
{
    return T2FamilyOf(c) == T2Family::Ralvex;
}

bool isRalvexRobot(std::uint32_t c)
{
    return c == 0x10001 || c == 0x10010 || c == 0x10040 || c == 0x10080 || c == 0x10101 || c == 0x10000002
           || c == 0x10000008;
}

struct Dms
{
    double d, m, s;
};

Dms dms(double angle)
{
    int deg = 0, min = 0;
    double sec = 0;
    T2::SplitAngle(angle, 0, nullptr, &deg, &min, &sec);
    return {double(deg), double(min), sec};
}

QByteArray format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
QByteArray format(const char* fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0 || std::size_t(n) >= sizeof buf)
        return QByteArray();
    return QByteArray(buf, n);
}

QByteArray withBlockCheck(const QByteArray& line)
{
    char buf[512];
    if (line.size() >= int(sizeof buf) - 8)
        return QByteArray();
    std::memcpy(buf, line.constData(), std::size_t(line.size()));
    buf[line.size()] = 0;
    if (!T2::AppendBlockCheck(buf, sizeof buf))
        return QByteArray();
    return QByteArray(buf);
}

} // namespace

bool T2::IsUsableAngle(double degrees)
{
    // Any real direction fits in a few turns; beyond that the value is junk
    // and would format into a command of hundreds of digits.
    return std::isfinite(degrees) && std::fabs(degrees) < 1e6;
}

int T2::writeSlot(T2CommandSlot& slot, const QByteArray& text)
{
    if (text.isEmpty() || std::size_t(text.size()) >= sizeof slot.Text)
        return 0;
    QMutexLocker lock(&m_modelLock);
    std::memset(slot.Text, 0, sizeof slot.Text);
    std::memcpy(slot.Text, text.constData(), std::size_t(text.size()));
    slot.Length = int(text.size());
    return 1;
}

int T2::sendLine(const QByteArray& line, int timeout, CProgressWnd* progress, int textId, int* cancelled,
                 int* timedOut)
{
    if (line.isEmpty())
        return 0;
    const QString text = textId > 0 ? CLoadStr(textId) : QString();
    return SendAndWait(line.constData(), int(line.size()), m_model.CommandSeparator, timeout, progress, text,
                       cancelled, 1, timedOut);
}

int T2::sendSlotWith(const T2CommandSlot& slot, int timeout, CProgressWnd* progress, int textId)
{
    if (slot.Length <= 0)
        return 0;
    return sendLine(QByteArray(slot.Text, slot.Length), timeout, progress, textId);
}

// ---- set horizontal angle ----------------------------------------------------------

int T2::SetHzAngle(double hz, CProgressWnd* progress)
{
    if (!IsUsableAngle(hz))
        return 0;
    const double a = angles::wrap360(hz);
    const Dms d = dms(a);
    const std::uint32_t c = m_model.ModelCode;
    QByteArray line;
    if (isRalvexFamily(c)) {
        sendLine("%R1Q,2008,2008:3\r\n", 0, progress, 15835);
        line = format("%%R1Q,2113,2113:%f\r\n", a * kDegToRad);
    } else if (c == 0x10002) {
        line = format("PUT/21...3+%08.0f \r\n", a * 100000.0);
    } else if (c == 0x20001) {
        line = withBlockCheck(format("ZB1+%03.0f%02.0f%02.0fd", d.d, d.m, d.s));
        if (radioKind() == 3 && !line.isEmpty())
            line = "N078\x03" + line + "F123118\x03";
    } else if (c == 0x20002 || c == 0x4000002 || c == 0x8000001) {
        const QByteArray j = withBlockCheck(format("J+%03.0f%02.0f%02.0fd", d.d, d.m, d.s));
        line = j.isEmpty() ? QByteArray() : "J074\x03" + j;
        if (c == 0x8000001)
            pause(1000);
    } else if (c == 0x2000001 || c == 0x80000002 || c == 0x80080001) {
        const QByteArray j = withBlockCheck(format("J+%03.0f%02.0f%02.0fd", d.d, d.m, d.s));
        line = j.isEmpty() ? QByteArray() : "J074\x03\r\n" + j + "\r\n";
    } else if (c == 0x40001) {
        line = format("*ST0\r\n/Dc %.0f.%02.0f%02.0f\r\n", d.d, d.m, d.s)
               + (m_trackingMode ? "*ST3\r\n" : "*ST1\r\n");
    } else if (c == 0x40002 || c == 0x40008 || c == 0x40010 || c == 0x20010 || c == 0x20020 || c == 0x100004
               || c == 0x100008 || c == 0x4000001 || c == 0x4000004 || c == 0x4000008 || c == 0x40000001
               || c == 0x40000002 || c == 0x80000001 || c == 0x80010002 || c == 0x80020001 || c == 0x80020002) {
        const char* fmt = c == 0x40000001 ? "/Dc %.4f\r\n" : "/Dc %.5f\r\n";
        switch (m_slashBAngleUnit) {
        case 0: line = format("/Dc %.0f.%02.0f%02.0f\r\n", d.d, d.m, d.s); break;
        case 1: line = format(fmt, angles::degreesToGons(a)); break;
        case 2: line = format(fmt, a * 6400.0 / 360.0); break;
        case 3: line = format(fmt, a); break;
        default: break;
        }
    } else if (c == 0x400001) {
        line = TcFrame(format("!HAN%03.0f%02.0f%02.0f", d.d, d.m, d.s).constData());
    } else if (c == 0x800001) {
        line = format("!KHz   |%11.0f.%02.0f%02.0f DMS \r\n", d.d, d.m, d.s);
    } else if (c == 0x10000004) {
        line = format("set/hz_angle/%.6f\r\n", a * kDegToRad);
    }
    if (line.isEmpty())
        return 0;
    // The formatted line is the model's set-angle command from now on.
    writeSlot(m_model.SetHzCommand, line);
    return sendLine(line, 0, progress, 15835);
}

// ---- turning ---------------------------------------------------------------------------

int T2::TurnTo(double hz, double v, int precise, CProgressWnd* progress, int* errorOut)
{
    if (!IsUsableAngle(hz) || !IsUsableAngle(v))
        return 0;
    const double h = angles::wrap360(hz), z = angles::wrap360(v);
    const Dms dh = dms(h), dz = dms(z);
    const std::uint32_t c = m_model.ModelCode;
    QByteArray line;
    if (isRalvexFamily(c)) {
        SetLockMode(0);
        line = format("%%R1Q,9027,9027:%f,%f,%d,0,0\r\n", h * kDegToRad, z * kDegToRad, precise);
    } else if (c == 0x10002) {
        SetLockMode(0);
        line = format("PASSWORD\r\nZRN/EXTEND\r\nSET/40/2\r\nPOSIT/A/%.0f.%02.0f%02.0f/%.0f.%02.0f%02.0f\r\n", dh.d,
                      dh.m, dh.s, dz.d, dz.m, dz.s);
    } else if (c == 0x20001) {
        // The turn is relative: the angles are read first, in the caller's
        // window or else in the driver's with Cancel, so that a silent
        // instrument does not hold the screen.
        Shot measured;
        CProgressWnd* wait = progress;
        const QWidget* up = m_progress[1] ? m_progress[1]->GetWidget() : nullptr;
        const bool ownWait = !wait && !(up && up->isVisible());
        if (ownWait)
            wait = ShowProgress(1, 0, QVGetBaseApp() ? QVGetBaseApp()->GetProductTitle() : QString(),
                                CLoadStr(kTextWait));
        else if (!wait)
            wait = m_progress[1].get();
        const int read = Measure(&measured, 2, wait);
        if (ownWait)
            wait->Hide();
        if (!read || !IsUsableAngle(measured.GetHA()) || !IsUsableAngle(measured.GetZA()))
            return 0;
        double dHz = angles::diff(h, measured.GetHA());
        double dV = angles::diff(z, measured.GetZA());
        char hSign = '+', vSign = '-';
        if (dHz < 0) {
            hSign = '-';
            dHz = -dHz;
        }
        if (dV < 0) {
            vSign = '+';
            dV = -dV;
        }
        const Dms rh = dms(dHz), rv = dms(dV);
        const QByteArray t10 = withBlockCheck(
            format("T10%c%03.0f%02.0f%02.0f%c%03.0f%02.0f%02.0fd", vSign, rv.d, rv.m, rv.s, hSign, rh.d, rh.m, rh.s));
        if (t10.isEmpty())
            return 0;
        if (radioKind() == 3) {
            sendLine("N078\x03", m_model.PositionTimeout, progress, 15790);
            line = t10;
        } else {
            SetLockMode(0);
            sendLine(t10, 0, progress, 15790);
            line = "C50070\x03";
        }
    } else if (c == 0x20002) {
        SetLockMode(0);
        line = withBlockCheck(
            format("TFA+%03.0f%02.0f%02.0f+%03.0f%02.0f%02.0fd", dz.d, dz.m, dz.s, dh.d, dh.m, dh.s));
    } else if (c == 0x40001) {
        SetLockMode(0);
        line = format("*ST0\r\n*/PA 0,0,1.3000,1.3000\r\n*DHA%03.0f%02.0f%02.0fVA%03.0f%02.0f%02.0f\r\n", dh.d, dh.m,
                      dh.s, dz.d, dz.m, dz.s);
        if (m_atr)
            line += "*/PA 1,0,1.3000,1.3000\r\n";
        line += m_trackingMode ? "*ST3\r\n" : "*ST1\r\n";
    }
    if (line.isEmpty() || !writeSlot(m_model.PositionCommand, line))
        return 0;

    m_turning = 1;
    m_replyStatus = 0;
    const int sent = sendSlotWith(m_model.PositionCommand, m_model.PositionTimeout, progress, 15790);
    const int errorClass = m_replyStatus;
    // The flag goes down on every way out, an instrument error included.
    m_turning = 0;
    if (errorClass != 0) {
        if (errorOut)
            *errorOut = errorClass;
        SetLastError(errorClass, m_replyStatus2);
        return 0;
    }
    return sent;
}

int T2::TurnRelative(double dHz, double dV, int precise, CProgressWnd* progress, int* errorOut)
{
    if (!IsUsableAngle(dHz) || !IsUsableAngle(dV))
        return 0;
    Shot shot;
    // The read waits in the caller's window too, so its Cancel ends it.
    if (!Measure(&shot, 2, progress))
        return 0;
    return TurnTo(shot.GetHA() + dHz, shot.GetZA() + dV, precise, progress, errorOut);
}

// ---- jogging ---------------------------------------------------------------------------

int T2::Jog(int key, int speedStep)
{
    const int step = std::clamp(speedStep, 0, 5);
    const std::uint32_t c = m_model.ModelCode;
    static const double ralvex[] = {0, 0.06, 0.13, 0.26, 0.5, 0.79};
    static const double etxRobot[] = {0, 20, 85, 105, 0, 0};
    static const double st[] = {0, 11, 13, 16, 0, 0};
    static const double other[] = {0, 10, 20, 40, 0, 0};
    const bool ralvexJog = c == 0x10001 || c == 0x10010 || c == 0x10040 || c == 0x10080 || c == 0x10101
                           || c == 0x10000002 || c == 0x10000008;
    const double* table = ralvexJog ? ralvex : c == 0x20001 ? etxRobot : c == 0x40001 ? st : other;
    const double speed = table[step];
    // Up turns the telescope up: a smaller zenith angle except on the ETX robot.
    const double upSign = c == 0x20001 ? 1.0 : -1.0;
    double h = 0, v = 0;
    switch (key) {
    case 37: h = speed; break;
    case 39: h = -speed; break;
    case 38: v = upSign * speed; break;
    case 40: v = -upSign * speed; break;
    default: break;
    }
    // No minus zero: "-000" is not a stop.
    h += 0.0;
    v += 0.0;

    if (ralvexJog) {
        if (h == 0 && v == 0)
            return sendLine("%R1Q,6002,6002:0\r\n%R1Q,6001,6001:2\r\n", 0, nullptr, 0);
        SetLockMode(0);
        return sendLine(format("%%R1Q,6001,6001:1\r\n%%R1Q,6004,6004:%f,%f\r\n", h, v), 0, nullptr, 0);
    }
    if (c == 0x20001) {
        SetLockMode(0);
        QByteArray line = withBlockCheck(format("T1C%+04.0f%+04.0f", v, h));
        if (h == 0 && v == 0)
            line += "ZB52031\x03";
        return sendLine(line, 0, nullptr, 0);
    }
    if (c == 0x40001) {
        const bool stopping = step == 0 || (h == 0 && v == 0);
        m_jogRunning = stopping ? 0 : 1;
        const int wait = stopping ? 0 : m_model.DefaultTimeoutSeconds + 1;
        if (m_lockStatus == 1) {
            SetLockMode(0);
            m_prevLockStatus = 1;
            m_lockStatus = 0;
        }
        QByteArray line = format("*ST0\r\n*JH%+03.0fV%+03.0f\r\n", h, v);
        if (stopping)
            line += m_trackingMode ? "*ST3\r\n" : "*ST1\r\n";
        const int r = sendLine(line, wait, nullptr, 0);
        if (m_port1)
            m_port1->InactivityCheck = stopping ? 1 : 0;
        return r;
    }
    QMutexLocker lock(&m_dataLock);
    m_jogRateHz = h;
    m_jogRateV = v;
    return 1;
}

void T2::GetJogRates(double* hz, double* v) const
{
    QMutexLocker lock(&m_dataLock);
    if (hz)
        *hz = m_jogRateHz;
    if (v)
        *v = m_jogRateV;
}

// ---- lock, ATR, stop and fine aim ---------------------------------------------------------

int T2::SetLockMode(int on, CProgressWnd* progress)
{
    m_lockRequested = on ? 1 : 0;
    if (on) {
        SetAtrMode(0, progress);
        return m_model.LockOnCommand.Length > 0 ? LockOnTarget(progress) : 0;
    }
    if (m_model.LockOffCommand.Length <= 0)
        return 0;
    const int r = sendSlotWith(m_model.LockOffCommand, 0, progress, 15786);
    // Out of lock once the instrument took the command: a search asked for
    // before the next status poll must not take the old lock for the target.
    if (r == 1 && m_lockStatus == 1)
        setLockDirect(0);
    return r;
}

int T2::SetAtrMode(int on, CProgressWnd* progress)
{
    int r = 0;
    if (on) {
        SetLockMode(0, progress);
        if (m_model.AtrOnCommand.Length != 0)
            r = sendSlotWith(m_model.AtrOnCommand, 0, progress, 15787);
        m_atr = 1;
    } else {
        if (m_model.AtrOffCommand.Length != 0)
            r = sendSlotWith(m_model.AtrOffCommand, 0, progress, 15788);
        m_atr = 0;
    }
    return r;
}

int T2::lockOnRalvex(CProgressWnd* progress)
{
    m_replyStatus2 = 0;
    sendLine("%R1Q,18007,18007:1\r\n%R1Q,9037,9037:0.00,0.00,0\r\n", 0, progress, 15785);
    if (m_replyStatus2 == 8710)
        return 0;
    m_replyStatus = 0;
    const int r = sendLine("%R1Q,9013,9013:\r\n", m_model.LockOnTimeout, progress, 15785);
    return r == 1 && m_replyStatus == 0 ? 1 : 0;
}

int T2::LockOnTarget(CProgressWnd* progress)
{
    if (isRalvexRobot(m_model.ModelCode))
        return lockOnRalvex(progress);
    m_replyStatus = 0;
    const int r = sendSlotWith(m_model.LockOnCommand, m_model.LockOnTimeout, progress, 15785);
    return r == 1 && m_replyStatus == 0 ? 1 : 0;
}

int T2::StopMotion()
{
    if (m_model.Channel2StopCommand.Length > 0 && m_port2 && m_port2->IsOpen())
        SendSlot(m_model.Channel2StopCommand, 0, 1);
    if (m_model.StopCommand.Length <= 0)
        return 0;
    return SendSlot(m_model.StopCommand, 0, 0);
}

int T2::FineAim(CProgressWnd* progress)
{
    if (m_model.FineAdjustCommand.Length <= 0)
        return 1;
    if (m_model.FineAimBySearch) {
        patchModel([](T2ModelRecord& m) { m.SearchResend = 1; });
        SetSearchState(m_searchRunning, Ticks());
        writeSlot(m_model.SearchCommand, "C50070\x03");
        m_replyStatus = 0;
        sendSlotWith(m_model.FineAdjustCommand, 5, progress, 15789);
        const int r = sendSlotWith(m_model.SearchCommand, 40, progress, 15789);
        return m_replyStatus != 0 ? 0 : r;
    }
    return sendSlotWith(m_model.FineAdjustCommand, 10, progress, 15789);
}
