#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/LayoutDialog.h"

class CBtn;
class CgPoint;
class Object;
class Pnt;
class StakingListQV;
class StkManager;

// The design staking list of the open project: the listed job points in
// stake order, added by map pick, the find dialog or a map area, removed,
// moved, sorted by ID or by path, and the selected one staked. Made once by
// the application and shown modeless; each showing reloads it.
class CStakeListDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 2161;
    enum : UINT {
        IdGrid = 1150, IdClear = 1602, IdFind = 1873, IdRemove = 1721, IdPick = 1990, IdUp = 1993, IdDown = 1994,
        IdStake = 1995, IdSortById = 1151, IdSortByPath = 1152,
    };
    static constexpr int TextTitle = 24759, TextAddFailed = 24775, TextPickPrompt = 32137, TextClearQuestion = 32139,
                         TextRemoveQuestion = 32149, TextStakedTitle = 32140, TextStakeAgain = 32143,
                         TextNoInstrument = 24888, TextNoInstrumentTitle = 24886, TextNoSetup = 25990,
                         TextSetupTitle = 25989;
    static constexpr int kAccept = 2382;

    explicit CStakeListDlg(CWnd* parent = nullptr);
    ~CStakeListDlg() override;
    // The one dialog while it exists, for the map callbacks.
    static CStakeListDlg* Current();

    // Remembers the caller, refills the grid, applies the stored sort order
    // and selects the point's row (row 1 without one).
    void Load(CWnd* caller, const Pnt* point);
    CWnd* GetCaller() const { return m_caller; }

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The commands, as their buttons give them.
    void OnClear();
    void OnFind();
    void OnRemove();
    void OnPick();
    void OnMove(bool up);
    void OnStake();
    void OnSortById();
    void OnSortByPath();
    // The map's answers: a picked point, and the points of an area.
    int OnPointPicked(int code, const Pnt* point);
    void OnAreaChosen(int code, const std::vector<Object*>& objects);

    // Whether a code passes the find dialog's text filter.
    static bool PassesFilter(const QString& code, const QString& pattern, int wholeText, int matchCase);

    // Button states after every change and on a click in the grid.
    void UpdateButtons();
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;
    void SelectPointRow(const CgPoint* point);
    CGridCtrl& Grid() { return m_grid; }
    CBtn* Button(UINT id) const;

protected:
    void layout() override;
    void OnPaint(CDC& dc) override;

private:
    StakingListQV* List() const;
    StkManager* Manager() const;
    void FillGrid();
    void Refresh();
    void ShowAgain();
    void SelectRow(int row);
    void RenumberByPathIfSorted();
    int RowCount() const;

    CGridCtrl m_grid;
    // The point-kind images of column 2, made on the first fill.
    CImageList m_images;
    struct Entry
    {
        UINT id;
        std::unique_ptr<CBtn> button;
    };
    std::vector<Entry> m_buttons;
    CWnd* m_caller = nullptr;
    int m_selectLast = 0;
};
