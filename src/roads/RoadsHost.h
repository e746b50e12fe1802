#pragma once

#include <QString>
#include <functional>

class CWnd;
class Pnt;

// What the road editors need of the program: the stake manager's setting
// for re-chained lines and the main window's point pick, line selection and
// map bar. The application installs its own host; without one there is no
// main window and the picks never start.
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
};

CRoadsHost& roadsHost();
void setRoadsHost(CRoadsHost* host); // null: the built-in host
