#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/Shot.h"

// The computation dialogs of the instrument bar's measurement modes, as the
// observation controller drives them: it makes each on first use (through
// TraverseCtrlHost::makeModeDialog), hands it shots and picked points and
// runs it modally. The dialogs themselves live with the measurement modes.
// The line modes (11 to 14) are not among them: CLineModes runs those.
enum class ModeDialogKind
{
    AngleOffset,        // modes 5 and 6
    Trilateration,      // mode 15
    PlanarProjection,   // mode 10
    Benchmark,          // mode 24
    CheckBacksight,     // mode 25
    TraverseDefine,     // calculations menu
    MultiSetList,       // mode 3
    Tape,               // calculations menu: the tape layout dialog
};

class TraverseModeDialog
{
public:
    virtual ~TraverseModeDialog() = default;

    // 1 accepted, 2 cancelled, 3 and 4 a map pick wanted (by dialog).
    virtual int DoModal() = 0;

    // The mode's shot operation: the shot or none, the angle-offset mode
    // (0 horizontal, 1 vertical), clear 1 empties the dialog's slots.
    virtual void SetShot(const Shot* shot, int mode, int clear) { (void)shot, (void)mode, (void)clear; }
    // Benchmark: the reference point (or none), instrument height in the
    // job unit and the benchmark shot.
    virtual void SetBenchmark(const Pnt* point, double height, const Shot& shot)
    {
        (void)point, (void)height, (void)shot;
    }
    // What the benchmark dialog changed (the point it found, or an empty
    // one; the typed heights), so that a pick and reopening keep them; 1
    // when it gives them.
    virtual int GetBenchmark(Pnt* point, double* height, Shot* shot) const
    {
        (void)point, (void)height, (void)shot;
        return 0;
    }
    // Traverse definition: slot 1 its first point, 2 its second.
    virtual void SetPickedPoint(int slot, const Pnt& point) { (void)slot, (void)point; }
    // Trilateration runs modeless.
    virtual void ShowModeless() {}
    virtual void Start() {}

    // Multi-set list: new sets for a backsight row (all sets cleared), an
    // observation for a point's row, and the row to be measured next.
    virtual void StartMultiSet(const QString& backsightId) { (void)backsightId; }
    virtual void AddObservation(const QString& id, const Shot& shot) { (void)id, (void)shot; }
    virtual QString GetCurrentTargetName() const { return QString(); }
};
