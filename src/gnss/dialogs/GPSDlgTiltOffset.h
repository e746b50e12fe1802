#pragma once

#include <QFont>
#include <QString>
#include <functional>

#include "gnss/core/G2.h"
#include "gnss/core/G2Data.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/XGDialog.h"

// One tilted-pole occupation: the ground point lies on the horizontal circle
// of radius r around (e, n) at elevation g.
struct TiltCircle
{
    double e = 0, n = 0, r = 0, g = 0;
};

// The ground point of two or three circles: count 0 none, 1 one, 2 two (A
// right of the line from centre 1 to centre 2, B left).
struct TiltGroundPoint
{
    int count = 0;
    double x1 = 0, y1 = 0, h1 = 0, x2 = 0, y2 = 0, h2 = 0;
};

// Measures a ground point the pole tip cannot be held plumb over from two or
// three occupations with the pole leaning in different directions. Modeless
// and kept by the GNSS manager; the occupations come back from the measure
// dialog (mode 37) through TakeObservation.
class CGPSDlgTiltOffset : public CXGDialog
{
public:
    static constexpr UINT Template = 3523, TemplateLandscape = 3536;
    static constexpr UINT IdCount = 3524, IdMeasure1 = 3525, IdTilt1 = 3528, IdPlot = 3531, IdMessage = 1182,
                          IdChoiceA = 3534, IdChoiceB = 3535;
    static constexpr int TextTitle = 28434, TextStore = 92120, TextTwoSolutions = 23323, TextNoSolution = 28358,
                         TextTwo = 28369, TextThree = 28370, TextTilt1 = 28379, TextCancelAsk = 23107;
    static constexpr COLORREF CircleColours[3] = {RGB(255, 0, 0), RGB(0, 187, 0), RGB(0, 0, 255)};

    // occupy runs the measure dialog for one observation (command 37).
    CGPSDlgTiltOffset(G2& manager, std::function<int()> occupy, CWnd* pParent = nullptr);
    ~CGPSDlgTiltOffset() override;

    // The dialog the manager keeps, made on first use; Held gives null while
    // there is none.
    static CGPSDlgTiltOffset& Kept(G2& manager, std::function<int()> occupy);
    static CGPSDlgTiltOffset* Held(G2& manager);

    void ShowDialog();
    void TakeObservation(const G2DataStatistics& statistics, double antennaHeightMetres);
    void MeasureObservation(int index);
    void UpdateControls();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The circle of a tilt (degrees) and pole length L at (e, n, z).
    static TiltCircle Circle(double e, double n, double z, double tiltDeg, double poleLength);
    // The ground point of circles 1 and 2, or of all three (the mean of the
    // three chord intersections); false without one.
    static bool GroundPoint(int count, const TiltCircle* circles, TiltGroundPoint* out);
    // Draws frame, north arrow, circles and solutions into the rectangle.
    void DrawPlot(CDC& dc, const CRect& rect);
    // The plot's pixel of a job position (after DrawPlot mapped it).
    CPoint MapToPlot(double e, double n) const;

    // State, for the manager and tests.
    int ObservationCount() const { return m_Count; }
    void SetObservationCount(int count);
    int CurrentObservation() const { return m_Current; }
    bool IsValid(int index) const;
    const G2DataStatistics& Observation(int index) const { return m_Obs[index]; }
    double PoleLength() const { return m_L; }
    bool ComputeGroundPoint(TiltGroundPoint* out) const;
    void Choose(int b);
    int ChoiceA() const { return m_ChoiceA; }
    int ChoiceB() const { return m_ChoiceB; }
    QString TiltText(int index) const { return m_Tilt[index].IsCreated() ? m_Tilt[index].GetWindowText() : QString(); }
    QString Message() const { return m_Message.IsCreated() ? m_Message.GetWindowText() : QString(); }
    CRadioButton& RadioA() { return m_Radio[0]; }
    CRadioButton& RadioB() { return m_Radio[1]; }
    CBtn& MeasureButton(int index) { return m_Measure[index]; }
    CComboEx& CountCombo() { return m_Combo; }
    // The plot's rectangle in the dialog (the hidden placeholder's place).
    CRect PlotRect() const { return m_PlotArea; }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void Layout();
    void ResetAndHide();
    bool ObservationCircle(int index, TiltCircle* out) const;
    bool PlotExtent(double* minE, double* minN, double* maxE, double* maxN) const;

    G2& m_g2;
    std::function<int()> m_Occupy;
    int m_Count = 2;
    int m_Current = 0;
    int m_ChoiceA = 0, m_ChoiceB = 0;
    G2DataStatistics m_Obs[3];
    double m_L = 0;
    double m_CentreE = 0, m_CentreN = 0, m_PlotX = 0, m_PlotY = 0, m_ScaleX = 1, m_ScaleY = -1;
    QFont m_LabelFont;
    CRect m_PlotArea;

    CComboEx m_Combo;
    CBtn m_Measure[3];
    CEditEx m_Tilt[3];
    CStatic m_Plot;
    CStatic m_Message;
    CRadioButton m_Radio[2];
};
