#pragma once
// What the two modeless pair dialogs share: a grid of pairs over rows of
// command buttons, an option tree that edits one pair, the list and editor
// states with their add, edit, delete and cancel, their notifications, and
// the wait for the first layout before they are filled. Each dialog works
// on copies of the pairs and the solution, which only its OK hands back.

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransControl.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class COptionTreeItemCheckBox;
class CSurveyUtility;

class CTransformPairDlg : public CXGDialog
{
public:
    static constexpr UINT IdTree = 2578;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdEdit = 1184;
    static constexpr UINT IdDelete = 1188;

    enum State
    {
        List = 0,
        EditPair = 1,
        AddPair = 2
    };

    static inline const QString AskCancel =
        QStringLiteral("Please confirm that you would like to cancel and lose all changes?");

    using CXGDialog::CXGDialog;
    ~CTransformPairDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    // In the list: closes, asking first when the list was changed. In the
    // editor: back to the list, asking first when the pair was changed.
    void OnCancel() override;

    virtual void OnItemChanged(COptionTreeItem* item) = 0;
    virtual void OnItemClicked(COptionTreeItem* item) = 0;
    void OnGridClick(int row);
    void OnGridDoubleClick(int row);
    void OnAdd();
    void OnEdit();
    void OnDelete();

    // The list (0) or the editor of a new (2) or chosen (1) pair.
    virtual void SetState(int state) = 0;
    virtual void FillGrid() = 0;
    // The editor's values into the edited pair.
    virtual void ReadPair() = 0;

    bool IsLaidOut() const { return m_laidOut; }
    void SetLayoutWait(int ms) { m_layoutWaitMs = ms; }

    // For the tests and screenshots.
    int GetState() const { return m_state; }
    int IsEditorModified() const { return m_editorModified; }
    int IsListChanged() const { return m_listChanged; }
    const CTransControl& Pairs() const { return m_pairs; }
    CCtrlPnt& EditedPair() { return m_edited; }
    CCtrlPnt* SelectedPair() const { return m_selected; }
    CGridCtrl& Grid() { return m_grid; }
    COptionTree& Tree() { return m_tree; }

protected:
    // Places the controls; ends by calling LayoutDone.
    virtual void Layout() = 0;
    virtual void UpdateButtons() = 0;
    // The solution again from the working pairs.
    virtual void Solve() = 0;
    virtual void Close() = 0;
    // The question before the chosen pair is deleted.
    virtual QString DeleteQuestion() const = 0;
    // Cancel leaves the list: what the dialog does before it closes.
    virtual void OnLeaveList() {}

    void LayoutDone();
    // Pumps messages until the first layout came, at most the wait.
    void WaitForLayout();
    // Three buttons across the area, the third up to its right edge.
    static void LayoutButtonRow(const CRect& area, int top, int height, CBtn& first, CBtn& second, CBtn& third);
    // The pair list: a header row and whole rows chosen one at a time.
    void SetUpGrid(int columns);
    // The editor tree over the dialog, built and hidden until a pair is
    // edited; ends the dialog when the tree cannot be made.
    BOOL CreateEditor();
    virtual void BuildEditor() = 0;
    COptionTreeItemCheckBox* AddCheckItem(COptionTreeItem* parent, const QString& label);
    // OK in the editor of a chosen pair: the pair takes the edited values.
    void AcceptEditedPair();
    int Ask(const QString& text);
    CSurveyUtility* Units() const;
    double ToJob(double metres) const;
    double ToMetres(double job) const;

    CTransform* m_transform = nullptr;
    CTransControl m_pairs;
    CTransSimilarity m_similarity;
    CCtrlPnt m_edited;
    CCtrlPnt* m_selected = nullptr;
    int m_state = List;
    int m_editorModified = 0;
    int m_listChanged = 0;

    CBtn m_add;
    CBtn m_edit;
    CBtn m_delete;
    CGridCtrl m_grid;
    COptionTree m_tree;

private:
    bool m_laidOut = false;
    bool m_layoutSignal = false;
    int m_layoutWaitMs = 10000;
};
