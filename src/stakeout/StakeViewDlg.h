#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "platform/mfc/Dialog.h"

class CBtn;
class Pnt;
class QPainter;

// The graphical stake view: the stake bar's navigation in large graphics
// laid over the map (1 compass, 2 delta rows, 3 turn). It never computes a
// staking value; the bar hands it each position through the main window,
// and it reaches the bar, the frame and the picker through stakeHost().
// There is one for the life of the main window.
class CStakeViewDlg : public CDialog
{
public:
    static constexpr UINT TemplateId = 515;
    static constexpr UINT IdRefButton = 1186;
    static constexpr UINT WaitTimer = 1, StillTimer = 2, NearTimer = 3;
    static constexpr UINT WaitMs = 300, FirstWaitMs = 1200, StillMs = 10000, NearMs = 3000;
    static constexpr COLORREF TickColour = 0x008000;  // RGB(0,128,0)
    static constexpr COLORREF CrossColour = 0x0000CA; // RGB(202,0,0)
    // Slower than this (metres per second while tracking) is standing still.
    static constexpr double MovingSpeed = 0.3;

    CStakeViewDlg();
    ~CStakeViewDlg() override;
    // The one view while it exists.
    static CStakeViewDlg* Instance();

    // Clears values, flags and timers and waits for data; the first call
    // makes the window. An empty message waits longer, with text 27033.
    void Restart(const QString& message);
    void SetNavigationData(int method, double deltaA, double deltaB, double deltaZ, double speed, double heading,
                           double targetAngle, double turnAngle);
    // Asks for a repaint; posts already waiting make no further one.
    void PostUpdate();
    // To the top of the window order, without moving or sizing.
    void RaiseWindow();

    void OnPaint(CDC& dc) override;
    void OnTimer(UINT id) override;
    BOOL OnCommand(UINT id) override;
    void OnReferenceButton();
    // 1 when a reference point was chosen from the list.
    int ChooseReferencePoint();
    // The point selection's answer after ChooseReferencePoint's map pick.
    static int OnReferencePointPicked(int code, const Pnt* point);
    void UpdateTitle();
    // The header caption for the stake manager's reference mode.
    QString ReferenceTitle() const;

    // The picture of the drawing area (below the header) at a size, as a
    // paint draws it; headerHeight sizes the message font.
    QImage RenderArea(int width, int height, int headerHeight) const;
    static int HeaderHeight(int clientHeight);

    // Shapes, relative to their centre, for the paint and the tests. An even
    // size is made odd first.
    static QPoint RotatePoint(double x, double y, double degrees);
    static std::vector<QPoint> BlockArrow(QPoint centre, int size, double angle);
    // The bar (4 points) and the triangle (3 points).
    static std::array<std::vector<QPoint>, 2> LevelArrow(QPoint centre, int size, double angle);
    // The right and the left half.
    static std::array<std::vector<QPoint>, 2> CompassArrow(QPoint centre, int size, double angle);
    // The circle's box and the white mark.
    static std::pair<QRect, std::vector<QPoint>> Tick(QPoint centre, int size);
    static std::pair<QRect, std::vector<QPoint>> Cross(QPoint centre, int size);

    // State, for the frame and the tests.
    int Method() const { return m_method; }
    int DataValid() const { return m_dataValid; }
    double RowAngle(int row) const { return m_rowAngle[row]; }
    const QString& RowDirText(int row) const { return m_rowDirText[row]; }
    const QString& RowValueText(int row) const { return m_rowValueText[row]; }
    int RowTolerance(int row) const { return m_rowTolerance[row]; }
    const QString& AngleText() const { return m_angleText; }
    const QString& TurnText() const { return m_turnText; }
    double TurnAngle() const { return m_turnAngle; }
    double CompassAngle() const { return m_compassAngle; }
    const QString& DistanceText() const { return m_distanceText; }
    double Heading() const { return m_heading; }
    const QString& WaitText() const { return m_waitText; }
    int NoData() const { return m_noData; }
    int StandingStill() const { return m_standingStill; }
    int NearTarget() const { return m_nearTarget; }
    CBtn* RefButton() const { return m_refButton.get(); }
    int Paints() const { return m_paints; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    void Reset(const QString& message, UINT waitMs);
    void StopTimer(UINT id, UINT* slot);
    void PlaceOverMap();
    QFont MakeFont(int height, bool bold) const;
    void DrawMessage(QPainter& p, const QRect& area, int headerHeight) const;
    void DrawCompass(QPainter& p, const QRect& area) const;
    void DrawRows(QPainter& p, const QRect& area) const;
    void DrawTurn(QPainter& p, const QRect& area) const;
    // A text centred on its point (made smaller to fit maxWidth, 0: any
    // width), or a bitmap as high as the font ANDed into the drawing.
    void DrawLabel(QPainter& p, QPoint at, int bitmap, const QString& text, int fontHeight, int maxWidth = 0) const;

    std::unique_ptr<CBtn> m_refButton;
    int m_created = 0;
    COLORREF m_backColour = 0xFFFFFF;
    int m_method = 2;
    QFont m_logFont;
    int m_dataValid = 0;
    double m_rowAngle[3] = {-1.0, -1.0, -1.0};
    QString m_rowDirText[3];
    QString m_rowValueText[3];
    int m_rowTolerance[3] = {0, 0, 0};
    QString m_angleText;
    QString m_turnText;
    double m_turnAngle = -1.0;
    double m_compassAngle = 0.0;
    QString m_distanceText;
    double m_heading = 0.0;
    QString m_waitText;
    UINT m_waitTimer = 0;
    int m_noData = 0;
    UINT m_stillTimer = 0;
    int m_standingStill = 0;
    UINT m_nearTimer = 0;
    int m_nearTarget = 0;
    UINT m_textFlags = 0x8000; // end ellipsis
    bool m_updatePosted = false;
    int m_paints = 0;
};
