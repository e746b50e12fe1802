#pragma once
// A receiver with a tilt sensor and a magnetometer for the bubble and
// calibration screens. What the test sets (capabilities, the calibration
// date, the finish and cancel answers) is kept here; every receiver action
// is a line on the played receiver: "TILTCAL START", "TILTCAL?" answered
// "P <running> <percent> <timed out>", "TILTCAL CANCEL", the same with
// "COMPASSCAL", "CAL FINISH", "BUBBLE?" answered "B <0|1>", "BUBBLE <0|1>",
// "STOP" and "OUTPUT". "OK" accepts, "ERR" refuses. The receiver streams
// its tilt as "T <x> <y>" (degrees).

#include <QByteArray>
#include <QList>
#include <atomic>

#include "support/HelloDriver.h"

struct TiltScript
{
    int tiltSensor = 1;
    int tiltCalibration = 1;
    int compassCalibration = 1;
    int compensation = 1;
    int compensationFixed = 0;
    int external = 0;
    int receiverBubble = 0;
    int appliesDeclination = 0;
    int canCancel[2] = {1, 1};
    int needsFinish[2] = {0, 0};
    // The calibration date, sent when dated is 1.
    int dated = 0;
    int date[6] = {2026, 3, 7, 9, 5, 0};
};

class TiltDriver : public HelloProtocolDriver
{
public:
    explicit TiltDriver(TiltScript* script) : m_script(script) {}
    ~TiltDriver() override { Shutdown(); }

    int ProcessReceivedData(const char* frame, int length, int* verdict) override
    {
        const QByteArray line(frame, length);
        if (line == "ERR") {
            *verdict = kRefused;
            return 1;
        }
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 4 && parts[0] == "P") {
            m_running = parts[1].toInt();
            m_percent = parts[2].toInt();
            m_timedOut = parts[3].toInt();
            *verdict = kAccepted;
            return 1;
        }
        if (parts.size() == 3 && parts[0] == "T") {
            // The sensor's tilt, as the receiver streams it.
            m_Working.m_Position.m_TiltX = parts[1].toDouble();
            m_Working.m_Position.m_TiltY = parts[2].toDouble();
            m_Working.m_Position.m_RoverMode = 1;
            PublishPosition(2, 0);
            ++m_tilts;
            return 1;
        }
        if (parts.size() == 2 && parts[0] == "B") {
            m_bubble = parts[1].toInt();
            *verdict = kAccepted;
            return 1;
        }
        return HelloProtocolDriver::ProcessReceivedData(frame, length, verdict);
    }

    int StartPositionOutput() override { return Line("OUTPUT"); }
    int StopOutput() override { return Line("STOP"); }
    int HasTiltSensor() override { return m_script->tiltSensor; }
    int UsesExternalCalibrationTool() override { return m_script->external; }
    int IsTiltCompensationFixed() override { return m_script->compensationFixed; }
    int HasTiltCompensation() override { return m_script->compensation; }
    int SupportsTiltCalibration() override { return m_script->tiltCalibration; }
    int SupportsCompassCalibration() override { return m_script->compassCalibration; }
    int AppliesDeclinationItself() override { return m_script->appliesDeclination; }
    int HasReceiverBubbleSetting() override { return m_script->receiverBubble; }
    int GetReceiverBubble(int* on, int) override
    {
        if (!Line("BUBBLE?"))
            return 0;
        *on = m_bubble.load();
        return 1;
    }
    int SetReceiverBubble(int on) override { return Line("BUBBLE " + QByteArray::number(on)); }
    int GetSensorCalibrationDate(int* y, int* mo, int* d, int* h, int* mi, int* s) override
    {
        if (m_script->dated != 1)
            return 0;
        int* out[6] = {y, mo, d, h, mi, s};
        for (int i = 0; i < 6; ++i)
            *out[i] = m_script->date[i];
        return 1;
    }

    int StartTiltCalibration() override { return Line("TILTCAL START"); }
    int CanCancelTiltCalibration() override { return m_script->canCancel[0]; }
    int CancelTiltCalibration() override { return Line("TILTCAL CANCEL"); }
    int TiltCalibrationNeedsFinish() override { return m_script->needsFinish[0]; }
    int GetTiltCalibrationProgress(int* percent, int* timedOut) override { return Progress("TILTCAL?", percent, timedOut); }
    int StartCompassCalibration() override { return Line("COMPASSCAL START"); }
    int CanCancelCompassCalibration() override { return m_script->canCancel[1]; }
    int CancelCompassCalibration() override { return Line("COMPASSCAL CANCEL"); }
    int CompassCalibrationNeedsFinish() override { return m_script->needsFinish[1]; }
    int GetCompassCalibrationProgress(int* percent, int* timedOut) override
    {
        return Progress("COMPASSCAL?", percent, timedOut);
    }
    int FinishCalibration() override { return Line("CAL FINISH"); }
    // Tilt lines published so far.
    int TiltsPublished() const { return m_tilts.load(); }

private:
    int Line(const QByteArray& text)
    {
        const QByteArray line = text + "\r\n";
        return SendCommand(line.constData(), int(line.size()), 1, 1, 0) == kAccepted ? 1 : 0;
    }
    int Progress(const QByteArray& command, int* percent, int* timedOut)
    {
        if (!Line(command))
            return 0;
        *percent = m_percent.load();
        *timedOut = m_timedOut.load();
        return m_running.load();
    }

    TiltScript* m_script;
    std::atomic<int> m_running{0}, m_percent{0}, m_timedOut{0}, m_bubble{0}, m_tilts{0};
};
