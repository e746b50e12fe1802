#pragma once

#include <atomic>

class T2;

// Turns the instrument while the user holds a direction button. The screens
// only mark a start and a stop (UI thread); the driver's status thread
// advances the turn by one step per cycle. A motorised total station jogs
// faster the longer the button is held; the 3D laser device is positioned
// by relative steps whose angle grows with the steps and shrinks with the
// distance to the target. Owned by the driver.
class CRotator
{
public:
    // Directions.
    enum { Up = 0, Down = 1, Right = 2, Left = 3 };
    // The model positioned by steps instead of jogged.
    static constexpr unsigned ThreeDLaserModel = 0x20000004;

    explicit CRotator(T2& driver) : m_driver(driver) {}
    virtual ~CRotator() = default;
    CRotator(const CRotator&) = delete;
    CRotator& operator=(const CRotator&) = delete;

    // UI thread. A button press starts with count 1, a double click with
    // 100 (the largest step at once).
    void Start(int direction, unsigned initialCount);
    // UI thread: the button was released.
    void Stop();
    // While true the status thread steps the rotator instead of its status
    // query.
    bool IsActive() const;
    // Status thread: one cycle's work.
    void Step();

    // The arrow-key code T2::Jog takes for a direction (38 up, 40 down, 39
    // right, 37 left); 0 for any other direction.
    static int GetDirectionKey(int direction);
    // A raw record's "TY" field in the survey format's terms: 1 -> 2,
    // 2 -> 1, 3 -> 3, anything else 0.
    static int ConvertRawTypeCode(int code);
    // Degrees of one laser step after n steps at the distance (metres; no
    // value or not above 0 counts as 2 m): the angle under which 2 mm
    // appear, times 1, 5, 10, 20, 50, then 22.5 and 45 degrees.
    static double StepAngleAt(unsigned n, double distanceMetres);

    int GetDirection() const { return m_direction; }
    unsigned GetStepCount() const { return m_stepCount; }
    int IsStartRequested() const { return m_startRequested; }
    int IsStopRequested() const { return m_stopRequested; }
    int IsRunning() const { return m_running; }

private:
    // The driver when it is connected; else a message is posted to the UI
    // thread (never shown from the status thread) and null.
    T2* GetConnectedDriver();
    // A jog or a positioning step by model; the turn goes on.
    void turn(T2& driver);
    void JogStep(T2& driver);
    void JogStop(T2& driver);
    void PositionStep(T2& driver);
    // The step angle after the current count, at the distance the device
    // reports (2 m when it reports none).
    double GetStepAngle(T2& driver);
    // While the device answers busy (return code 100), up to five pauses of
    // 100 ms; false when it stays busy.
    bool WaitWhileBusy(T2& driver);
    bool isLaser(const T2& driver) const;

    T2& m_driver;
    // Written by the UI thread and taken by the status thread.
    std::atomic<int> m_direction{Left};
    std::atomic<unsigned> m_stepCount{0};
    std::atomic<int> m_startRequested{0};
    std::atomic<int> m_stopRequested{0};
    std::atomic<int> m_running{0};
};
