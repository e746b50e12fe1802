#pragma once

#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
struct structToleranceG2;

// One of the three tolerance modes of the working profile: its name, the
// limits a real-time measurement must meet, the occupation times for
// post-processing and the automatic statistics and storing. The page can
// only be left with values that pass its checks.
class CPageGPSCfgTol : public CXGDialog
{
public:
    static constexpr UINT Template = 3037;
    static constexpr UINT IdNameLabel = 1564;
    static constexpr UINT IdName = 1286;
    static constexpr UINT IdTree = OT_TREE_ID;

    static constexpr int TextTitle = 27334;
    static constexpr int TextRealTime = 15217, TextObservations = 15218, TextSolution = 15178;
    static constexpr int TextElevation = 15219, TextPdop = 15220, TextSatellites = 15221;
    static constexpr int TextStdDevHorz = 15223, TextStdDevVert = 15224, TextCorrectionAge = 28922;
    static constexpr int TextPostProcess = 15225, TextUsage = 15226, TextUsages[3] = {15227, 15228, 15229};
    static constexpr int TextTimes[5] = {15230, 15231, 15232, 15233, 15234};
    static constexpr int TextTimeFormat = 15235;
    static constexpr int TextGroup = 26525, TextOverride = 26527, TextAutoStatistics = 28920, TextAutoStore = 28921;
    static constexpr int TextNothingOn = 15236, TextBadElevation = 27337, TextBadPdop = 27339;
    static constexpr int TextBadSatellites = 27341, TextBadStdDevHorz = 27343, TextBadStdDevVert = 27345;
    static constexpr int TextBadObservations = 27347, TextBadUsage = 15237;

    // Solution codes in the order the list offers them.
    static constexpr int SolutionOrder[15] = {4,      8,      64,     32,      256,     512,     1024,   2048,
                                              4096,   8192,   0x4000, 0x8000, 0x10000, 0x20000, 0x40000};

    CPageGPSCfgTol(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CPageGPSCfgTol() override;

    // Edits tolerance mode index (0-2) and returns the dialog's result.
    virtual int DoModalForMode(int index);

    BOOL OnInitDialog() override;
    // Stores every value, then checks; a failure keeps the page open.
    void OnOK() override;
    // Escape is held to the same checks as OK: no way out keeps refused values.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildTree();
    // Every shown item's value into the mode.
    void StoreValues();
    // The message of the last failing check (0 when all pass) and its item.
    int Check(COptionTreeItem** item) const;

    COptionTree& Tree() { return m_tree; }
    CEditEx& NameEdit() { return m_name; }
    COptionTreeItemCheckBox* RealTimeItem() const { return m_realTime; }
    COptionTreeItemCheckBox* PostProcessItem() const { return m_postProcess; }
    COptionTreeItemComboBox* SolutionItem() const { return m_solution; }
    COptionTreeItemComboBox* UsageItem() const { return m_usage; }
    // Observations, elevation, PDOP, satellites, the two standard deviations,
    // correction age; null when not shown.
    COptionTreeItemEdit* Edit(int which) const { return m_edits[which]; }
    COptionTreeItemEdit* TimeItem(int which) const { return m_times[which]; }
    COptionTreeItemCheckBox* GroupItem(int which) const { return m_group[which]; }
    enum EditItem
    {
        Observations,
        Elevation,
        Pdop,
        Satellites,
        StdDevHorz,
        StdDevVert,
        CorrectionAge,
        EditCount
    };

protected:
    void OnPaint(CDC& dc) override;

private:
    structToleranceG2& Mode() const;
    void OnItemChanged(COptionTreeItem* item);
    void OnNameKillFocus();
    void ShowChildren(COptionTreeItem* heading, bool open);
    void FormatStdDevs();
    void Layout();

    CGPSConfig& m_config;
    int m_index = 0;
    COptionTree m_tree;
    CStaticEx m_nameLabel;
    CEditEx m_name;
    COptionTreeItemCheckBox* m_realTime = nullptr;
    COptionTreeItemCheckBox* m_postProcess = nullptr;
    COptionTreeItemComboBox* m_solution = nullptr;
    COptionTreeItemComboBox* m_usage = nullptr;
    COptionTreeItem* m_groupHeading = nullptr;
    COptionTreeItemEdit* m_edits[EditCount] = {};
    COptionTreeItemEdit* m_times[5] = {};
    COptionTreeItemCheckBox* m_group[3] = {};
    bool m_relayout = true;
};
