#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "tools/Pnt.h"

class CBtn;
class CComboEx;
class CEditEx;
class CStatic;
class CgPoint;
class Object;
struct FigInfo;
struct SegmentPnt;

// One stored element of the drawing bar, enough to take it back: the points
// it created and the figure node its segment was appended after.
struct DrawUndo
{
    int kind = 4; // 4 when no point was created
    double direction = 0.0;
    QString startId, endId, centreId;
    // Which of the points this element stored; undo deletes only those.
    bool endCreated = false, centreCreated = false;
    // The figure (by number) and the node after which the segment went; 0
    // and null when the element made no linework.
    int figureNumber = 0;
    SegmentPnt* node = nullptr;
};

// The computed end of a line or curve.
struct DrawElementEnd
{
    Pnt end, centre;
    double endDirection = 0.0;
};

// The drawing bar (UI mode 16): linework drawn element after element from a
// stored point by direction and distance, by curves, or by connecting stored
// points. Each element is sketched; stored, its points go to the job, its
// segment to a figure and an "OB" record to the raw file.
class CDrawToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT {
        IdStartLabel = 2938, IdStart = 2939, IdKindLabel = 2940, IdKind = 2779,
        IdDistanceLabel = 2709, IdDirectionLabel = 2708, IdDistance = 1238, IdDirection = 1887,
        IdTurnAngle = 2802, IdTurnLeft = 1153, IdTurnRight = 2935,
        IdCurveDirLabel = 2941, IdRadiusLabel = 2944, IdCurveDir = 2945, IdParamKind = 2803, IdParam = 2943,
        IdRadius = 752, IdCcw = 1154, IdCw = 2937,
        IdConnectLabel = 2942, IdSecondLabel = 2946, IdThirdLabel = 2948, IdConnectMode = 2804,
        IdSecond = 2947, IdThird = 2949,
        IdStoreAuto = 2837, IdStoreDialog = 2936, IdUndo = 28, IdClose = 2691,
    };
    enum Kind { KindLine = 0, KindCurve = 1, KindLinePoints = 2, KindCurvePoints = 3, KindConnect = 4 };
    enum ParamKind { ParamDelta = 0, ParamLength = 1, ParamChord = 2 };
    enum ConnectMode { ConnectLine = 0, ConnectArcCw = 1, ConnectArcCcw = 2, ConnectArcPoint = 3, ConnectSpline = 4 };
    static constexpr int Notice = 2382;
    static constexpr int TextNegativeTitle = 15498, TextNegative = 15496;
    static constexpr int TextExistingTitle = 32026, TextUseCentre = 32027, TextUseEnd = 32028;
    static constexpr int TextCentreTitle = 32021, TextEndTitle = 32022;
    static constexpr int EditFlags = 0x1064;

    explicit CDrawToolbar(DockEdge edge);
    ~CDrawToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint(CDC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Entering mode 16 with a start point or a figure to continue (either may
    // be null). 1.
    int Start(const Pnt* point, const FigInfo* figure);
    void DrawSketch(bool clearOnly);
    // End point, centre and end direction of the element; false when the
    // values make no element.
    bool ComputeElementEnd();
    // The same from given values: lines by direction and distance, curves by
    // start direction, radius, rotation (0 clockwise) and the parameter of
    // its kind (delta in degrees, arc or chord length).
    static bool ComputeEnd(int kind, int paramKind, int rotation, const Pnt& start, double direction,
                           double distance, double radius, double parameter, DrawElementEnd* out);
    // Appends the element to the current figure (rotation -1: an arc through
    // the third point); the node it went after, or null.
    SegmentPnt* AddElementToFigure(const Pnt& start, const Pnt& end, const Pnt* third, int rotation, bool spline);
    bool UseExistingPointAt(Pnt& point, const QString& question);
    void OnStoreAuto();
    void OnStoreDialog();
    int ConnectPoints();
    void OnUndo();
    void OnClose();
    void OnTurn(bool left);
    void OnRotation(int rotation);
    void RefreshFields();
    void UpdatePrompt();
    void OnLaserReading(WPARAM what);

    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    int InputCallback(int code, Object* object);

    // Chooser and field handlers, as the controls call them.
    void OnKindChanged();
    void OnParamKindChanged();
    void OnConnectModeChanged();
    void OnTurnAngleChosen();
    void OnTurnAngleLeft();
    void OnValueChanged(UINT id, bool leaving);
    void OnPointFieldFocus(int step);
    void OnStartLeft();
    void OnSecondLeft();
    void OnThirdLeft();

    // State, for the program and its tests.
    int GetKind() const { return m_kind; }
    int GetParamKind() const { return m_paramKind; }
    int GetRotation() const { return m_rotation; }
    int GetConnectMode() const { return m_connectMode; }
    int GetPickStep() const { return m_pickStep; }
    QString GetStartId() const { return m_startId; }
    QString GetSecondId() const { return m_secondId; }
    QString GetThirdId() const { return m_thirdId; }
    double GetDirection() const { return m_direction; }
    double GetDistance() const { return m_distance; }
    double GetTurnAngle() const { return m_turnAngle; }
    double GetRadius() const { return m_radius; }
    double GetParameter() const { return m_parameter; }
    const DrawElementEnd& GetElementEnd() const { return m_end; }
    bool IsSketchValid() const { return m_sketchValid; }
    FigInfo* GetCurrentFigure() const;
    const std::vector<DrawUndo>& GetUndoList() const { return m_undo; }
    CWnd* Control(UINT id) const;
    QString PromptText() const { return m_prompt; }
    // Control helpers for scripted runs: the text into a field as typed.
    void SetFieldText(UINT id, const QString& text);
    QString FieldText(UINT id) const;
    void ChooseByData(UINT id, int data);

private:
    void CreateControls();
    void LayOut();
    void ApplyVisibility();
    void ReadControls();
    void FocusPointField();
    void ArmPick(int step);
    void SetPrompt(const QString& text);
    void ResetKind();
    // The point field's text resolved: the stored point or null.
    CgPoint* Resolve(const QString& text, int showMessage) const;
    CgPoint* StartPoint() const;
    // Stores a computed point under the next point ID; false when refused.
    bool StoreWithNextId(Pnt& point);
    // Deletes a point stored for an element, with its "DP" record.
    void TakeBackPoint(const QString& id);
    // The start of both stores: only a sketched element, and one at a time.
    bool BeginStore(Pnt& start, Pnt& end, Pnt& centre);
    // The end of both stores: a done element goes to the figure, the undo
    // list and the raw file, and the start moves to its end; an undone one
    // takes back the centre stored for it.
    void FinishStore(bool done, int kind, const Pnt& start, Pnt& end, const Pnt* centre, bool endCreated,
                     bool centreCreated, double endDirection);
    // The second and third point fields emptied, the focus on the next one.
    void ClearConnectFields();

    int m_kind = KindConnect;
    int m_chosenKind = KindConnect;
    int m_paramKind = ParamDelta;
    int m_rotation = 0;
    int m_connectMode = ConnectLine;
    int m_pickStep = 0;
    QString m_startId, m_secondId, m_thirdId;
    QString m_startText, m_secondText, m_thirdText;
    double m_direction = 0.0;
    double m_distance = 0.0;
    double m_turnAngle = 90.0;
    double m_radius = 0.0;
    double m_parameter = 90.0;
    DrawElementEnd m_end;
    bool m_sketchValid = false;
    int m_currentFigure = 0;
    std::vector<DrawUndo> m_undo;
    bool m_initialised = false;
    bool m_layoutPending = false;
    bool m_refreshing = false;
    bool m_storing = false;
    QString m_prompt;
    CWnd* m_registeredWith = nullptr;

    std::unique_ptr<CStatic> m_startLabel, m_kindLabel, m_distanceLabel, m_directionLabel, m_curveDirLabel,
        m_radiusLabel, m_connectLabel, m_secondLabel, m_thirdLabel;
    std::unique_ptr<CEditEx> m_start, m_distanceEdit, m_directionEdit, m_curveDirEdit, m_paramEdit, m_radiusEdit,
        m_second, m_third;
    std::unique_ptr<CComboEx> m_kindCombo, m_turnCombo, m_paramCombo, m_connectCombo;
    std::unique_ptr<CBtn> m_turnLeft, m_turnRight, m_ccw, m_cw, m_storeAuto, m_storeDialog, m_undoButton, m_close;
};

// Registers the bar for its frame slot.
void InstallDrawToolbar();
