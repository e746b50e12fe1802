#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "platform/graphics/Kit.h"
#include "tools/Pnt.h"
#include "tools/lx/LXObject.h"

class CBtn;
class CComboEx;
class CEditEx;
class CStatic;

// The traverse and intersection bar (UI mode 8): a new point from known job
// points without measuring. Kind 1 a traverse leg (azimuth and distance from
// a point), 5 azimuth from one point against distance from another, 6 two
// distances, 8 two azimuths, 9 an angle from a baseline and a distance. The
// construction and the solution(s) are drawn live in the sketch
// "traversetoolbar"; a stored result also goes to the project's COGO
// history. Inputs, kind and results live as long as the frame.
class CTravIntersect : public CXGToolbar, public Object, public IPickListener
{
public:
    enum : UINT {
        IdValue2 = 2752, IdValue1 = 2751, IdPoint2 = 2754, IdPoint1 = 2753, IdStore = 2837, IdClose = 2691,
        IdReport = 2815, IdKind = 2759, IdValue1Label = 2755, IdValue2Label = 2756, IdPoint1Label = 2757,
        IdPoint2Label = 2758,
    };
    enum : int {
        KindTraverse = 1, KindAzimuthDistance = 5, KindDistanceDistance = 6, KindAzimuthAzimuth = 8,
        KindBaseline = 9,
    };
    static constexpr int PickEvent = 2382;
    // Entry flags of the edits: a distance, a direction; the plain limits
    // the layout pass gives the value and point edits.
    static constexpr UINT DistanceEntry = 2432, DirectionEntry = 1280, ValueEntry = 256, PointEntry = 304;
    static constexpr int SolutionMarkerKind = 8;
    static constexpr int TextStore = 26051, TextClose = 26052, TextStoreLandscape = 26053, TextCloseLandscape = 26054;
    static constexpr int TextNoSolution = 32112, TextNoSolutionLandscape = 32113, TextPromptSolution = 32114,
                         TextPromptNoSolution = 32115;
    static constexpr int TextChooseTitle = 26070, TextChooseA = 26071, TextChooseB = 26072, TextChoose = 26073;
    static constexpr int TextNote = 26074, TextTitleA = 26075, TextTitleB = 26076, TextReportTitle = 26171;

    explicit CTravIntersect(DockEdge edge);
    ~CTravIntersect() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    // The frame's start of the bar on entering mode 8.
    int StartBar() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Activate();
    // Clears the drawing, recomputes and redraws; closing only clears.
    void Refresh(int closing);
    // Map picks: 2382 with a job point fills the point edit being picked for.
    int InputCallback(int event, void* data) override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;

    void Recompute();
    // The number of solutions of the kind; below 1 none.
    int Compute();
    // One construction guide from the point: a line at the azimuth (in the
    // job's direction convention unless asAzimuth), its length given or
    // reaching the farther solution; without an azimuth a circle of that
    // radius.
    void DrawGuide(const Pnt& point, double azimuth, double length, int asAzimuth = 0);
    // 0 the display report, 1 the history report.
    QString BuildReport(int mode) const;
    void ResetInputs(int keep);

    void OnKindChanged();
    void CommitPoint(int slot);
    void CommitValue(int slot);
    void StartPicking(int slot);
    void OnValueFocus();
    void OnStore();
    void OnReport();
    void OnCloseBar();

    // State, for the frame and the tests.
    int GetKind() const { return m_kind; }
    const Pnt& GetPoint(int slot) const { return slot == 1 ? m_point1 : m_point2; }
    int IsPointValid(int slot) const { return slot == 1 ? m_point1Valid : m_point2Valid; }
    double GetAngle(int slot) const { return slot == 1 ? m_angle1 : m_angle2; }
    double GetDistance(int slot) const { return slot == 1 ? m_distance1 : m_distance2; }
    const Pnt& GetSolution(int which) const { return which == 1 ? m_solutionA : m_solutionB; }
    const Pnt& GetResultPnt() const { return m_resultPnt; }
    int HasSolution() const { return m_hasSolution; }
    int HasTwoSolutions() const { return m_twoSolutions; }
    int GetActivePointEdit() const { return m_activePointEdit; }
    const QString& GetReportText() const { return m_reportText; }
    QString GetStoreCaption() const;
    // The edits in their tab order.
    QList<UINT> TabOrder() const;

private:
    void CreateControls();
    void LayOut();
    void PushData();
    void PullData();
    void RestackEdits();
    void DrawConstruction();
    // The number an edit holds, or the text read as a distance or a
    // direction; no value for an empty or unreadable text.
    double ReadValue(CEditEx* edit, const QString& text, int what) const;
    double AO(double direction) const;
    QString Coordinates(const Pnt& p, int text) const;

    std::unique_ptr<CComboEx> m_kindList;
    std::unique_ptr<CEditEx> m_value2Edit, m_value1Edit, m_point2Edit, m_point1Edit;
    std::unique_ptr<CBtn> m_store, m_close, m_report;
    std::unique_ptr<CStatic> m_value1Label, m_value2Label, m_point1Label, m_point2Label;

    QString m_point1Text, m_point2Text, m_value1Text, m_value2Text;
    QString m_value1LabelText, m_value2LabelText, m_point1LabelText, m_point2LabelText;
    Pnt m_resultPnt, m_solutionA, m_solutionB, m_point1, m_point2;
    double m_angle1 = NOVALUE, m_angle2 = NOVALUE, m_distance1 = NOVALUE, m_distance2 = NOVALUE;
    int m_kind = KindTraverse;
    int m_point1Valid = 0, m_point2Valid = 0;
    int m_hasSolution = 0, m_twoSolutions = 0;
    int m_activePointEdit = 0;
    QString m_reportText;
    hk::Key m_sketchSegment = hk::InvalidKey;

    bool m_controlsCreated = false;
    bool m_created = false;
    bool m_layoutPending = true;
    bool m_pushing = false;
    bool m_storeWasEnabled = false;
};

// Registers the bar for its frame slot.
void InstallTravIntersect();
