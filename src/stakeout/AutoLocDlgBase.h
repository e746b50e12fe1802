#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CAutoLocator;
class CBtn;
class StkManager;
struct SegmentPnt;

// What the three automatic layout dialogs share: the engine they start,
// job point look-up, stepping through the points to stake, the nearest
// point, the stake list and the line choice on the map. Each is made once
// by the engine and hidden, not destroyed, between requests.
class CAutoLocDlgBase : public CLayoutDialog
{
public:
    // The line selection's callers, as the main window hands the segment back.
    enum Picker { PickerWall = 1, PickerPipe = 2 };

    BOOL DestroyWindow() override;

    // The engine (tests give their own).
    CAutoLocator* Engine() const { return m_engine; }

    // A point of the job by ID; false (the output left alone) when none.
    static bool LookUpPoint(const QString& id, Pnt* out);
    // Why a segment cannot be the line (a text id), or 0 when it can: a
    // segment of a drawing (figure kind 6 or 7), an arc, or one with no
    // node after it.
    static int RefusalOf(const SegmentPnt* segment, int drawingText, int otherDrawingText, int arcText,
                         int defaultText);

protected:
    CAutoLocDlgBase(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent);
    ~CAutoLocDlgBase() override;

    // Point-ID entry.
    static constexpr UINT kKindPointId = 56;
    // The program's stake manager; null before it is made.
    static StkManager* stakeManager();

    // The shared controls.
    void makeButton(std::unique_ptr<CBtn>& b, UINT id, int text, bool toggle);
    void makeEdit(CEditEx& e, UINT id, UINT kind);
    void makeLabel(CStatic& s, UINT id, int text);
    static void show(CWnd* w, bool on);
    static void check(CBtn* b, bool on);
    static bool wide();
    // The height of a row when `units` rows (a button counts 1.4) and
    // `gaps` gaps share the space between the header and the buttons.
    int fittedRow(double units, int gaps) const;

    // Previous and next through the points to stake, on the target text.
    void stepTarget(QString* targetText, bool forward, int useStakeList);
    // Toggles the nearest-point setting; when on, the nearest point to
    // stake to the instrument's last measured point becomes the target.
    void toggleNearest(QString* targetText, int useStakeList);
    void openStakeList(const QString& targetText);
    // Hands the map to the line selection; the dialog comes back through
    // its SetLine.
    void chooseLine(Picker picker);
    // The validation's one-button message.
    void showFailure(int titleText, int messageText);

    CAutoLocator* m_engine = nullptr;
    bool m_initialised = false;
};
