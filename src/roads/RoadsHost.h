#pragma once

#include <QList>
#include <QString>
#include <functional>

class AlignmentQV;
class CComboBox;
class LXDocQV;
class Object;
class CAlignStakeRefLogic;
class CWnd;
class Pnt;
class SurfaceQV;

// What the road dialogs and editors need of the program beyond the stake
// manager's host: the stake manager's setting for re-chained lines, the main
// window's point pick, line selection, map bar and point staking bar, the
// active surface and the settings file. The application installs its own
// host; the built-in one answers as a program without a main window, so the
// picks never start.
class CRoadsHost
{
public:
    using PointPicked = std::function<int(int code, const Pnt* point)>;

    virtual ~CRoadsHost() = default;

    // The stake manager's DynamicHorizontal: 1 when a re-chained line takes
    // the new direction, 0 when it keeps its own and only its start moves.
    virtual int DynamicHorizontal() { return 1; }
    // The main window's select-point mode on (with the prompt and the
    // callback for every pick) or off. 1 when the mode was entered.
    virtual int EnterSelectPoint(int /*on*/, const QString& /*prompt*/, PointPicked /*done*/) { return 0; }
    // The main window's line selection for the alignment editor's chain
    // editor; the chosen line's points come back through
    // CChainEditor::AddPoints. 1 when the selection started.
    virtual int SelectLineForChain() { return 0; }
    // The main window's map bar with the dialog to show again when it is
    // left. 1 when the bar came up.
    virtual int ShowMapViewBar(CWnd* /*returnTo*/) { return 0; }
    // Leaves the frame's map view bar mode.
    virtual void LeaveMapViewBar() {}

    // The frame's point staking on the alignment: the stake point at the
    // station and signed offset (mode 7); with a reference-line logic the
    // bar guides against its line.
    virtual void ShowStakePointBar(AlignmentQV* /*alignment*/, const Pnt& /*point*/, double /*station*/,
                                   double /*offset*/, CAlignStakeRefLogic* /*refLineLogic*/ = nullptr) {}
    // The stake bar's hinge of slope staking.
    virtual void SetStakeHingePoint(const Pnt& /*hinge*/) {}
    virtual void SetActiveSurface(SurfaceQV* /*surface*/) {}
    // Writes the program settings file (Korvath.ini).
    virtual void SaveSettings() {}

    // ---- road settings, start dialog, alignment list and road tool bar
    // The project document's work-area object; setting it returns the one
    // it replaces. The selected design object is the one tapped on the map.
    virtual Object* WorkAreaObject() { return nullptr; }
    virtual Object* SetWorkAreaObject(Object* /*object*/) { return nullptr; }
    virtual Object* SelectedDesignObject() { return nullptr; }
    // Every alignment of the project's design and of its background
    // documents, group by group; the position of wanted in it, or -1.
    virtual int CollectAlignments(QList<Object*>* /*list*/, Object* /*wanted*/) { return -1; }
    // The project's design document and its text (the project file without
    // extension), and the background design documents in load order.
    virtual LXDocQV* ProjectDesign() { return nullptr; }
    virtual QString ProjectText() { return QString(); }
    virtual QList<LXDocQV*> BackgroundDesigns() { return {}; }
    // The surface manager: the loaded surfaces into the combo (the active
    // one chosen), and its dialog with the combo to refill on close.
    virtual void FillSurfaceCombo(CComboBox* /*combo*/) {}
    virtual void ShowSurfaceManager(CComboBox* /*refill*/) {}
    // The frame's line selection for the road settings; the chosen line
    // comes back through CAlignSettings::SetReferenceLine. 1 when started.
    virtual int SelectLineForSettings() { return 0; }
    // The program settings dialog on a page.
    virtual void ShowSettingsPage(int /*page*/) {}
    virtual void RestoreFullScreen() {}
    // The menu tree's stop flag cleared and the main menu posted (2589).
    virtual void ShowMainMenu() {}
    virtual void RedrawMap() {}
    // The frame's offset bar on the alignment, and the road bar's mode left.
    virtual void ShowOffsetToolbar(AlignmentQV* /*alignment*/) {}
    virtual void LeaveRoadTool() {}
};

CRoadsHost& roadsHost();
void setRoadsHost(CRoadsHost* host); // null: the built-in host

// Puts the road dialogs into the stake manager's reach; the application
// calls it once at start.
void InstallRoadDialogs();
// The road tool bar as the frame's bar of its slot; and back to the empty bar.
void InstallRoadTool();
void RemoveRoadTool();
