#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <mutex>

#include "platform/mfc/Wnd.h"

class CSTScreenBuffer;
class G2;
class G2Data;

// The electronic bubble of a receiver with a tilt sensor: a bubble inside two
// circles that turns red past the level limit, a north arrow on the outer
// circle, the two tilt angles and the sensor's warning or error text. A tap
// offers the tilt and compass calibrations of the manager's driver. Every
// paint is composed off screen and copied to the window in one step.
class G2LevelCtrl : public CWnd
{
public:
    static constexpr const char* kClassName = "G2LevelCtrl";

    G2LevelCtrl();
    ~G2LevelCtrl() override;

    // Takes tilt, heading and sensor texts from the record's position and
    // repaints without erasing. Any thread: the values are copied under the
    // control's lock and, off the window's thread, the repaint is posted to
    // it. Returns 1.
    int SetTiltData(const G2Data& data);
    // The owner's settings before an update, from any thread (layout < 0
    // keeps the layout).
    void SetTiltSettings(int compensation, int checkLimit, double tiltLimit, int layout);
    int GetTiltCompensation() const;
    static int RegisterWindowClass();
    QString GetClassName() const override { return QString::fromLatin1(kClassName); }

    // The manager whose driver the calibration menu works on; null: none.
    void SetManager(G2* manager) { m_pManager = manager; }

    void OnPaint(CDC& dc) override;
    void OnLButtonDown(UINT flags, CPoint pt) override;

    // Set by the owner.
    int m_showHeading = 1;
    double m_fullScale = 1.0;  // degrees at which the bubble touches the outer circle
    int m_checkLimit = 1;
    double m_tiltLimit = 0.5;  // degrees
    int m_menuEnabled = 0;
    int m_displayMode = 2;     // 0 circle, 1 texts, 2 both; one paint only
    int m_tiltCompensation = 1;

    // What SetTiltData took, for the owner and tests.
    double GetTiltX() const { return m_tiltX; }
    double GetTiltY() const { return m_tiltY; }
    int IsTiltShown() const { return m_tiltShown; }
    const CSTScreenBuffer* GetDrawingBuffer() const { return m_drawing.get(); }

    // The calibration menu's commands.
    enum MenuCommand
    {
        MenuCancel = 0,
        MenuSettings = 1,
        MenuCompass = 2,
        MenuTilt = 3,
    };

protected:
    static constexpr UINT kRepaintMessage = WM_USER + 0x161;
    void RequestRepaint();
    void CreateBuffers();
    static CPoint RotatePoint(double q, double p, double angleDegrees);
    static void DrawArrowHead(CDC& dc, int x, int y, double angleDegrees, int size, COLORREF colour);
    void ShowContextMenu(CPoint pt);

private:
    std::unique_ptr<CSTScreenBuffer> m_background;
    std::unique_ptr<CSTScreenBuffer> m_drawing;
    COLORREF m_backColour;
    QFont m_font;
    double m_tiltX = 0;
    double m_tiltY = 0;
    double m_heading = 0;
    int m_headingValid = 0;
    int m_tiltShown = 0;
    int m_warning = 0;
    QString m_warningText;
    int m_error = 0;
    QString m_errorText;
    G2* m_pManager = nullptr;
    // Guards what a producer hands over against the paint that reads it.
    mutable std::mutex m_dataLock;
};
