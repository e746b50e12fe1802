#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "setup/ModeDialogs.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCtrl.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/settings/ProfileRecords.h"

// One observation of a multi-set target, kept in face-1 terms.
struct structMultiSetObsRec
{
    int face = 0; // 0 face 1, 1 face 2
    int used = 1;
    Shot shot;
};

// One target of the rounds: the backsight ("BS") or a new point ("FS").
struct structMultiSetListRec
{
    QString name;
    QString kind = QStringLiteral("FS");
    int usedCount[2] = {0, 0};
    int canMeasure = 1;
    int stored = 0;
    Shot mean;
    Shot spread;
    int setupStored = 0;
    std::vector<structMultiSetObsRec> observations;
};

// The target list of the multi-set rounds. The controller keeps one for
// the program run: it outlives each showing and holds the rounds between
// shots. OK tells the driver which target comes next (and turns to it);
// Observations opens the reduction of the current target.
class CMultiSetListDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 663;
    static constexpr UINT IdName = 1282;
    static constexpr UINT IdTurn = 1402;
    static constexpr UINT IdAdd = 1190;
    static constexpr UINT IdNextId = 1739;
    static constexpr UINT IdGrid = 1150;
    // The robotic model whose wide searches are narrowed for the rounds.
    static constexpr std::uint32_t SearchModel = 0x20001;

    explicit CMultiSetListDlg(CWnd* pParent = nullptr);
    ~CMultiSetListDlg() override;

    // ---- the controller's calls ----
    void StartMultiSet(const QString& backsightName);
    // False when no target has the name (the shot is dropped).
    bool AddObservation(const QString& name, const Shot& shot);
    QString GetCurrentTargetName() const;

    // ---- targets ----
    structMultiSetListRec* AddTarget(const QString& name);
    structMultiSetListRec* FindTarget(const QString& name) const;
    int GetTargetCount() const { return int(m_targets.size()); }
    structMultiSetListRec* GetTarget(int i) const { return m_targets.at(size_t(i)).get(); }
    structMultiSetListRec* GetCurrent() const { return m_current; }
    structMultiSetListRec* GetBacksight() const { return m_backsight; }
    // The same conversion turns face 2 into face-1 terms and back.
    static void ToOtherFace(double& hz, double& zenith);

    void SwitchSearchMode();
    void RestoreSearchMode();
    int IsSearchSwitched() const { return m_searchSwitched; }

    // ---- the dialog ----
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void FillGrid();
    void OnAdd();
    void OnNextId();
    void OnTurnChanged();
    void OnObservations();
    // A grid click on a row (row 0 is the header).
    void OnGridClick(int row, bool doubleClick);

    // ---- controls (tests type into them) ----
    CEditEx& NameEdit() { return m_name; }
    CBtn& TurnCheck() { return m_turn; }
    CGridCtrl& Grid() { return m_grid; }
    int TurnToTarget = 1;

protected:

private:
    void layout() override;
    void selectCurrent();
    void enableButtons();

    CEditEx m_name;
    CBtn m_turn;
    CBtn m_add;
    CBtn m_nextId;
    CGridCtrl m_grid;
    CImageList m_images;
    QString m_nameText;
    std::vector<std::unique_ptr<structMultiSetListRec>> m_targets;
    structMultiSetListRec* m_current = nullptr;
    structMultiSetListRec* m_backsight = nullptr;
    int m_pendingRow = -1;
    int m_searchSwitched = 0;
    T2SearchSettings m_savedSearch;
};

// The controller's view of the list: the mode-dialog interface over it.
class MultiSetListModeDialog : public TraverseModeDialog
{
public:
    int DoModal() override { return m_dlg.DoModal(); }
    void StartMultiSet(const QString& backsightId) override { m_dlg.StartMultiSet(backsightId); }
    void AddObservation(const QString& id, const Shot& shot) override { m_dlg.AddObservation(id, shot); }
    QString GetCurrentTargetName() const override { return m_dlg.GetCurrentTargetName(); }
    CMultiSetListDlg& Dialog() { return m_dlg; }

private:
    CMultiSetListDlg m_dlg;
};
