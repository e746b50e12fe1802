#pragma once

#include <QMutex>
#include <QString>

#include "tools/Shot.h"

class CBasicMeasure;
class T2;

// The screen of the basic measurement, as the driver's object sees it. The
// dialog lives above the driver's library and is made by class name.
class IBasicMeasureDialog
{
public:
    static constexpr const char* ClassName = "CBasicMeasureDlg";
    virtual ~IBasicMeasureDialog() = default;
    // Before the dialog runs.
    virtual void SetLogic(CBasicMeasure* logic) = 0;
    // Runs the dialog modally; its end code.
    virtual int RunModal() = 0;
};

// The simple instrument screen's data: the instrument's latest angles and the
// latest shot with a distance, written by the driver's status thread and read
// by the screen on the user-interface thread. Made by the driver on first use
// and kept for the driver's life.
class CBasicMeasure
{
public:
    explicit CBasicMeasure(T2* instrument);
    virtual ~CBasicMeasure();
    CBasicMeasure(const CBasicMeasure&) = delete;
    CBasicMeasure& operator=(const CBasicMeasure&) = delete;

    // Opens the screen modally while a total station (kind 2, not the demo)
    // is connected; the instrument measures continuously while it is open.
    void Run();

    // Status thread: copies the angles shot (degrees), the last shot with a
    // distance (degrees, the job's length unit) and the prefix for stale
    // data, then posts T2_Measure to the main window.
    void OnMeasured(const Shot& angleShot, const Shot& distanceShot, const QString& prefix);

    // The texts of the horizontal angle, vertical angle, horizontal
    // distance, height difference and slope distance; any output may be
    // null. Without a slope distance the three distance outputs are left as
    // they came. 1 when filled.
    int GetDisplayTexts(QString* hz, QString* v, QString* hd, QString* dh, QString* sd) const;

    // 0 without a connected driver, else the driver's answer.
    int HasLaserPointer() const;
    int GetLaserPointer() const;
    int CanSetHzAngle() const;
    // Switches the laser pointer to the other state behind the progress window.
    void ToggleLaserPointer();
    // Sets the horizontal circle (degrees); 1 when set. A failure leaves the
    // message to show in message (text 24888 not connected, 16211 refused).
    int SetHzAngle(double angle, QString* message);

    T2* GetInstrument() const { return m_instrument; }
    // Copies under the lock, for the screen and the tests.
    Shot GetAngleShot() const;
    Shot GetDistanceShot() const;
    QString GetPrefix() const;

private:
    bool isConnected() const;

    T2* m_instrument;
    Shot m_angleShot;
    Shot m_distanceShot;
    QString m_prefix;
    mutable QMutex m_lock;
};
