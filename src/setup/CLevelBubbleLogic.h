#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "totalstation/T2Records.h"

// What an electronic level shows for the instrument's two-axis tilt: the
// circular bubble, the two tube bubbles, the tilt as degree-minute-second
// texts and a within-tolerance decision per axis. It draws nothing itself.
//
// The second tilt component belongs to the display's horizontal axis
// (circular-bubble x, horizontal tube, first text), the first component to
// the vertical axis.
class CLevelBubbleLogic
{
public:
    // What the logic reads from the instrument and its profile.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual int HasTiltRead() = 0;
        virtual void GetTilt(T2Tilt& out) = 0;
        virtual int HasCompensatorSwitch() = 0;
        virtual int GetCompensatorState() = 0; // 1 on, 0 off
        virtual std::uint32_t GetModelCode() = 0;
        virtual int GetLevelSecDiv() = 0;       // vial sensitivity, seconds per division
        virtual double GetLevelTolerance() = 0; // arc-minutes
    };

    // source null: the application's total-station driver.
    explicit CLevelBubbleLogic(Source* source = nullptr);
    virtual ~CLevelBubbleLogic();
    CLevelBubbleLogic(const CLevelBubbleLogic&) = delete;
    CLevelBubbleLogic& operator=(const CLevelBubbleLogic&) = delete;

    void SetParameters(double bubbleRange, double tubeRangeFactor, int circleRadius, int pixelsPerDivision,
                       int secondsFormat);
    void ReadTilt();
    // Pixel offsets from the centres of the circle and of the tubes; 1, or 0
    // without a tilt.
    int ComputeBubble(int* bubbleX, int* bubbleY, int* tubeX, int* tubeY) const;
    // tolerance in arc-minutes; a component equal to it is within. 1 when
    // both are within; 0 otherwise and without a tilt (flags then stay).
    int CheckTolerance(double tolerance);
    int GetHorizontalStatus() const { return m_horizontalOut; }
    int GetStatus() const { return m_verticalOut; }
    void SetInverted(int flag) { m_inverted = flag ? 1 : 0; }
    int IsInverted() const { return m_inverted; }
    int IsCompensatorOn() const;
    int IsValid() const;
    int CanDraw() const;
    void GetTexts(QString& horizontal, QString& vertical) const;
    // What the texts read instead of a tilt: no valid tilt, compensator off,
    // tilt out of range; a level lays its readings out for the widest.
    static QStringList StatusTexts();
    QString FormatTilt(double degrees) const;
    // The level check before a measurement: 1 when the instrument may
    // measure, 0 with the reason in message (may be null).
    int Update(QString* message);

    static constexpr int OutOfRangeStatus = 4096;

    T2Tilt m_tilt;
    int m_tiltRead = 0;
    int m_inverted = 0;
    double m_bubbleRange = 0.15;
    double m_tubeRangeFactor = 1.0 / 15.0;
    int m_circleRadius = 45;
    int m_pixelsPerDivision = 5;
    int m_secondsFormat = 1;
    int m_horizontalOut = 0;
    int m_verticalOut = 0;

private:
    bool tiltPresent() const;
    Source* m_source;
    Source* m_ownSource = nullptr;
};
