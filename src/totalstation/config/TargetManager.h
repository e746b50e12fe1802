/*
 * Declares the dialog that edits the foresight and backsight targets through one shared set of
 * controls. The edit mode decides which of the two indices CurrentIndex hands out, and so which
 * target the controls are about. The edit controls, their text members and the numeric temporary
 * height are separate stores, and ReadControls and RefreshControls carry values between controls
 * and members. The getters expose the members directly, without going through the controls.
 */
#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Used here only through pointers and references, so forward declarations are enough; code that
// calls into either class has to include its header.
class CTarget;
class CTargetCollection;

// The foresight and backsight targets of the total station: which target,
// its height and EDM mode, and the temporary height. It works on a copy of
// the program's target list; OK copies it back, saves it, stores the current
// targets with the profile and sends target and EDM mode to a connected
// instrument. Cancel drops the copy.
class CTargetManager : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3297;
    static constexpr UINT TemplateHd = 3298;
    static constexpr UINT IdHeight = 744;
    static constexpr UINT IdTempHeight = 772;
    static constexpr UINT IdConstant = 3305;
    static constexpr UINT IdHeightLabel = 3306;
    static constexpr UINT IdBacksight = 1151;
    static constexpr UINT IdForesight = 1157;
    static constexpr UINT IdDefaultHeight = 1158;
    static constexpr UINT IdDefaultTempHeight = 2935;
    static constexpr UINT IdHeightDefaults = 1153;
    static constexpr UINT IdUseTempHeight = 1163;
    static constexpr UINT IdTargetMenu = 3558;
    static constexpr UINT IdEdmMenu = 3559;
    static constexpr int TextTitle = 28849;
    static constexpr int TextTargetList = 28850;
    static constexpr int TextBacksight = 28851;
    static constexpr int TextForesight = 28852;
    static constexpr int TextDefaultPrismHeight = 15801;
    static constexpr int TextDefaultReflectorlessHeight = 15802;
    static constexpr int TextDefaultTempHeight = 15803;
    static constexpr int TextHeightDefaults = 15804;
    static constexpr int TextUseTempHeight = 15859;
    static constexpr int TextTempHeightCaption = 15860;
    // The text numbers of one group need not be consecutive, as 28847, 28867 and 28848 show here,
    // so do not derive one from another by an offset.
    static constexpr int TextConstantTolvane = 28847;
    static constexpr int TextConstantPellago = 28867;
    static constexpr int TextConstantOther = 28848;
    static constexpr int TextHeightError = 26563;
    static constexpr int TextTempHeightError = 26564;
    static constexpr int TextCancel = 27610;
    static constexpr int ImageTargetList = 3348;

    struct TargetEntry
    {
        QString text;
        // EntryText is asked with this number, not with a position in the vector.
        int value = 0;
    };

    // startOnBacksight 1 opens in backsight mode, anything else in foresight.
    explicit CTargetManager(CWnd* pParent = nullptr, int startOnBacksight = 0);
    // Has to be defined where CTargetCollection is complete, because destroying the unique_ptr
    // member deletes one; an inline default here would not compile for includers that see only the
    // forward declaration.
    ~CTargetManager() override;

    // Reads the controls into the members; non-zero on success.
    virtual int ReadControls();
    // Every shown value again from the members.
    virtual void RefreshControls();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnBacksight();
    void OnForesight();
    void OnDefaultHeight();
    void OnDefaultTempHeight();
    void OnUseTempHeight();
    void OnHeightDefaults();
    void OnTargetMenu();
    void OnEdmMenu();
    void OnHeightKillFocus();
    void OnTempHeightKillFocus();

    // State, for the callers and the tests.
    int GetEditMode() const { return m_nEditMode; }
    int GetForesightIndex() const { return m_nForesightIndex; }
    int GetBacksightIndex() const { return m_nBacksightIndex; }
    int GetShownTarget() const { return m_nShownTarget; }
    int GetShownEdmMode() const { return m_nShownEdmMode; }
    int GetUseTempHeight() const { return m_bUseTempHeight; }
    double GetTempHeight() const { return m_dTempHeight; }
    // A reference to the member itself: it ends with the dialog, and references to its elements
    // can dangle once the list is refilled.
    const std::vector<TargetEntry>& GetEntries() const { return m_entries; }
    const std::vector<TargetEntry>& GetEdmEntries() const { return m_edmEntries; }
    const std::vector<int>& GetEntryImages() const { return m_entryImages; }
    // Requires m_pWorking to be set. It hands out the working copy itself, so changes made through
    // it are changes to what the dialog is editing.
    CTargetCollection& Working() { return *m_pWorking; }
    CEditEx& HeightEdit() { return m_editHeight; }
    CEditEx& TempHeightEdit() { return m_editTempHeight; }
    CStaticEx& ConstantText() { return m_constant; }
    CBtn& Button(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    CTarget* CurrentTarget();
    // Any edit mode other than 1 counts as backsight. With foresight index 3 and backsight index
    // 5, mode 1 gives 3 and mode 0 gives 5.
    int CurrentIndex() const { return m_nEditMode == 1 ? m_nForesightIndex : m_nBacksightIndex; }
    void SetCurrentIndex(int index);
    void ShowMode();
    void FillTargetEntries();
    void UpdateConstantText();
    void FillEdmEntries(CTarget* target);
    int ValidateHeights();
    void OpenTargetList();
    void Apply();
    void WriteControls();
    QString EntryText(const std::vector<TargetEntry>& entries, int value) const;
    void Layout();

    QString m_strHeight;
    QString m_strTempHeight;
    CEditEx m_editHeight;
    CEditEx m_editTempHeight;
    CStaticEx m_heightLabel;
    CStaticEx m_constant;
    CBtn m_btnBacksight;
    CBtn m_btnForesight;
    CBtn m_btnDefaultHeight;
    CBtn m_btnDefaultTempHeight;
    CBtn m_btnHeightDefaults;
    CBtn m_btnUseTempHeight;
    CBtn m_btnTargetMenu;
    CBtn m_btnEdmMenu;
    int m_bUseTempHeight = 0;
    int m_bTempHeightWasOn = 0;
    int m_bHeightDirty = 1;
    int m_bTempHeightDirty = 1;
    // 1 is foresight here, the opposite sense to the constructor's startOnBacksight, where 1 is
    // backsight; do not assign one to the other unconverted.
    int m_nEditMode = 1;
    int m_nForesightIndex = 0;
    int m_nBacksightIndex = 0;
    int m_nShownTarget = 0;
    int m_nShownEdmMode = 0;
    std::vector<TargetEntry> m_entries;
    std::vector<TargetEntry> m_edmEntries;
    std::vector<int> m_entryImages;
    // Owned by the dialog and freed with it, so no pointer to a target inside it may be kept
    // longer.
    std::unique_ptr<CTargetCollection> m_pWorking;
    double m_dTempHeight = 0.0;
};
