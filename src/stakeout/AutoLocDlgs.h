#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CAutoLocPipeData;
class CAutoLocator;
class CBtn;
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

// The wall and pipe dialogs: the engine's pipe-and-wall record, and a line
// chosen on the map that either may be given by.
class CAutoLocLineDlg : public CAutoLocDlgBase
{
public:
    // A segment of the job's linework, or the refusal of one: the dialog
    // comes back in line mode either way.
    void SetLine(const SegmentPnt* segment);
    virtual void UpdateControls() = 0;
    const SegmentPnt* GetChosenLine() const { return m_line; }
    QString GetLineText() const { return m_lineText; }

protected:
    struct LineTexts
    {
        int drawing, otherDrawing, arc, refused, title;
    };
    CAutoLocLineDlg(UINT landscape, UINT portrait, CAutoLocator* engine, CWnd* parent, const LineTexts& texts);
    ~CAutoLocLineDlg() override;

    virtual void enterLineMode() = 0;
    // Keeps the record; before the first showing the line is forgotten.
    void keepRecord(CAutoLocPipeData* pipe);
    // The line's description, or that none is chosen, into the label.
    void showLineText(CStatic& label);

    CAutoLocPipeData* m_pipe = nullptr;
    const SegmentPnt* m_line = nullptr;
    QString m_lineText;

private:
    LineTexts m_texts;
};

// A point on a wall whose position is not modelled: the design point and,
// optionally, the wall through two job points or along a segment.
class CAutoLocWallDlg : public CAutoLocLineDlg
{
public:
    static constexpr UINT TemplatePortrait = 3352, TemplateLandscape = 3389;
    enum : UINT {
        IdTarget = 772, IdWall1 = 744, IdWall2 = 747, IdUseList = 1416, IdModeText = 825, IdWall1Caption = 3263,
        IdWall2Caption = 823, IdLineCaption = 3276, IdLineText = 821, IdModeMeasure = 1157, IdModePoints = 1158,
        IdModeLine = 1159, IdChooseLine = 1151, IdPrevious = 1153, IdNext = 2935, IdNearest = 1163,
        IdStakeList = 1217, IdTargetCaption = 3277,
    };
    enum WallMode { WallMeasured = 0, WallByPoints = 1, WallByLine = 2 };

    explicit CAutoLocWallDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocWallDlg() override;

    void SetData(CAutoLocPipeData* pipe, const Pnt* point);
    void UpdateControls() override;
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetWallMode() const { return m_mode; }
    QString GetTargetText() const { return m_target; }
    int GetUseStakeList() const { return m_useStakeList; }
    CEditEx& TargetEdit() { return m_targetEdit; }
    CEditEx& Wall1Edit() { return m_wallEdit[0]; }
    CEditEx& Wall2Edit() { return m_wallEdit[1]; }

protected:
    void layout() override;
    void enterLineMode() override { m_mode = WallByLine; }

private:
    void readControls();

    int m_mode = WallMeasured;
    QString m_target, m_wall[2];
    int m_useStakeList = 0;
    CEditEx m_targetEdit, m_wallEdit[2];
    CStatic m_targetCaption, m_modeText, m_wallCaption[2], m_lineCaption, m_lineLabel;
    CCheckBox m_useList;
    std::unique_ptr<CBtn> m_modeButtons[3], m_choose, m_previous, m_next, m_nearest, m_list;
};

// A point on the floor (mode 2) or the ceiling (mode 3), and whether the
// run starts where the instrument points or aims at the point first.
class CAutoLocPointDlg : public CAutoLocDlgBase
{
public:
    static constexpr UINT TemplatePortrait = 3471, TemplateLandscape = 3472;
    enum : UINT {
        IdTarget = 772, IdUseList = 1416, IdCaption = 823, IdOptionText = 3276, IdPrevious = 1151, IdNext = 1157,
        IdNearest = 1158, IdAsAimed = 1159, IdAimFirst = 1153, IdStakeList = 1217,
    };

    explicit CAutoLocPointDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocPointDlg() override;

    // floor 1 for the floor, else the ceiling.
    void SetData(int floor, const Pnt* point);
    void UpdateControls();
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int IsFloor() const { return m_floor; }
    int GetStartOption() const { return m_option; }
    QString GetTargetText() const { return m_target; }
    CEditEx& TargetEdit() { return m_targetEdit; }

protected:
    void layout() override;

private:
    void readControls();
    int layoutMode() const { return m_floor == 1 ? 2 : 3; }

    int m_floor = 1;
    int m_option = 0;
    QString m_target;
    int m_useStakeList = 0;
    CEditEx m_targetEdit;
    CStatic m_caption, m_optionText;
    CCheckBox m_useList;
    std::unique_ptr<CBtn> m_asAimed, m_aimFirst, m_previous, m_next, m_nearest, m_list;
};

// A pipe through a wall: its axis through two job points or along a
// segment, and whether the run first turns to the pipe's midpoint.
class CAutoLocPipeDlg : public CAutoLocLineDlg
{
public:
    static constexpr UINT TemplatePortrait = 3349, TemplateLandscape = 3390;
    enum : UINT {
        IdStart = 744, IdEnd = 747, IdStartCaption = 823, IdEndCaption = 825, IdLineCaption = 3263,
        IdLineText = 821, IdOptionText = 3276, IdModePoints = 1157, IdModeLine = 1158, IdAsAimed = 1159,
        IdAimFirst = 1153, IdChooseLine = 1151,
    };
    enum PipeMode { PipeByPoints = 2, PipeByLine = 3 };

    explicit CAutoLocPipeDlg(CAutoLocator* engine, CWnd* parent = nullptr);
    ~CAutoLocPipeDlg() override;

    void SetData(CAutoLocPipeData* pipe, const Pnt* point);
    void UpdateControls() override;
    bool Validate(QString* message);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetPipeMode() const { return m_mode; }
    int GetStartOption() const { return m_option; }
    CEditEx& StartEdit() { return m_pointEdit[0]; }
    CEditEx& EndEdit() { return m_pointEdit[1]; }

protected:
    void layout() override;
    void enterLineMode() override { m_mode = PipeByLine; }

private:
    void readControls();

    int m_mode = PipeByPoints;
    int m_option = 0;
    QString m_points[2];
    CEditEx m_pointEdit[2];
    CStatic m_pointCaption[2], m_lineCaption, m_lineLabel, m_optionText;
    std::unique_ptr<CBtn> m_modeButtons[2], m_asAimed, m_aimFirst, m_choose;
};
