#pragma once

#include <QString>
#include <array>

#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CSettingsHost;
class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;

// The program-wide settings in one property tree, a section per topic. OK
// checks every shown item first and applies nothing while one is wrong;
// the keypad colours are stored as soon as they are chosen.
class CSettingsDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 94;
    static constexpr UINT IdTree = OT_TREE_ID;
    static constexpr int TextTitle = 28871;
    static constexpr int TextRestartNotice = 28958;
    static constexpr int TextBadRange = 28971;
    static constexpr int TextNotANumber = 28959;
    static constexpr int TextBadScale = 23585;

    // Dialog modes and the sections they show.
    enum Mode
    {
        ModeAll = 0,
        ModeStaking = 1,
        ModeStationing = 2,
        ModeMapLabels = 3,
    };

    enum class Section
    {
        Display,
        PointIds,
        MapLabels,
        DefaultUnits,
        Gnss,
        Keypad,
        Stationing,
        Staking,
        System,
        Count
    };

    // Every item the dialog can build, in tree order.
    enum class Item
    {
        DisplayTheme,
        MapColour,
        LargeFont,
        CoordinateOrder,
        AlphaNumericIds,
        CaseSensitive,
        PointIdMin,
        PointIdMax,
        PromptNewDesc,
        TimeStamp,
        IncludeNotes,
        LabelId,
        LabelDesc,
        LabelElev,
        LabelLod,
        HudFontSize,
        MapToolbar,
        MapDxfSelect,
        DistanceFamily,
        FeetFormat,
        DistanceDecimals,
        AngleFamily,
        AngleFormat,
        AngleDecimals,
        Direction,
        DefaultScale,
        EpochRecord,
        OnPozTagging,
        LeapSeconds,
        PromptRawLogging,
        SkipModemSetting,
        ShowRefSetup,
        SipType,
        KeyPadTextColour,
        KeyPadBackColour,
        ExtendedEdit,
        MenuShortcuts,
        InstControls,
        StationFormat,
        ForceTangential,
        DynamicHorizontal,
        ElementStationLabels,
        StationLabelInterval,
        StationLabelAngle,
        StationLabelSize,
        Tolerance,
        RefModeTs,
        RefModeGs,
        RefPoint,
        RefLine1,
        RefLine2,
        CompassThreshold,
        StakeId,
        LineMode,
        RoboticMode,
        Turn3D,
        StakingSurface,
        FadeStakedOut,
        ShowPointLayoutDlg,
        ShowPointResultsDlg,
        StoreStakePoint,
        ShowStakedStoredPoints,
        UseStakeList,
        FindNextNearest,
        ShowToolTips,
        TraceLog,
        ShowUseLastSetup,
        AutoReconnect,
        ShowDatumWarnDlg,
        MemoryStatusCheck,
        Count
    };

    explicit CSettingsDlg(CWnd* pParent = nullptr);
    ~CSettingsDlg() override;

    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    // Sets the mode and runs the dialog modally.
    virtual int RunModal(int mode);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnItemChanged(COptionTreeItem* item);
    void OnItemClicked(COptionTreeItem* item);
    // The OK sequence; true when the values were applied.
    bool ApplyAll();
    // Refills the default-units lists from the working unit values.
    void FillDefaultUnits();

    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* SectionHeader(Section s) const { return m_headers[size_t(s)]; }
    COptionTreeItem* ItemOf(Item i) const { return m_items[size_t(i)]; }
    int WorkingDistanceUnit() const { return m_workDistUnit; }
    int WorkingAngleUnit() const { return m_workAngUnit; }
    int WorkingAngleDecimals() const { return m_workAngDecimals; }

    // The keypad palette entry for a chooser index; 255 and above give 0.
    static COLORREF KeypadPaletteColour(int index);

    // Which sections a mode shows.
    static bool ShowsSection(int mode, Section s);

    // One row's description (label, kind, entries, where its value lives).
    struct ItemSpec;

protected:
    void OnPaint(CDC& dc) override;
    // The tree window; tests replace it to fail.
    virtual BOOL CreateTree(const CRect& area);

private:
    struct Problem
    {
        COptionTreeItem* item = nullptr;
        QString text;
    };

    void BuildSection(Section s);
    void BuildItem(COptionTreeItem* header, const ItemSpec& spec);
    void BuildDefaultUnits(COptionTreeItem* header);
    COptionTreeItemComboBox* AddList(COptionTreeItem* header, Item id, const QString& label);
    COptionTreeItemEdit* AddEdit(COptionTreeItem* header, Item id, const QString& label, DWORD options);
    void FillList(COptionTreeItemComboBox* list, const QList<QPair<QString, int>>& entries, int value, bool exact);
    // The first item whose value cannot be applied, in applying order.
    Problem FindProblem() const;
    // Writes the section's built items; true when a notice item changed.
    bool ApplySection(Section s);
    void ApplyItem(const ItemSpec& spec, bool* notice);
    void ApplyDefaultUnits();
    void ApplyStakingExtras();
    void ShowReferencePointRule();
    void SetCaseSensitiveReadOnly();
    void ShowProblem(const Problem& problem);
    void Close(int result);
    void RefreshStakeBar(int recompute);
    CSettingsHost* Host() const;

    COptionTree m_tree;
    int m_mode = ModeAll;
    int m_workDistUnit = 1;
    int m_workAngUnit = 8;
    int m_workAngDecimals = 0;
    std::array<COptionTreeItem*, size_t(Section::Count)> m_headers{};
    std::array<COptionTreeItem*, size_t(Item::Count)> m_items{};
    // Lengths as first shown: rounded to the display unit, so only a
    // changed text is read back.
    std::array<QString, size_t(Item::Count)> m_shownTexts{};
    bool m_firstPaint = false;
    bool m_filling = false;
};
