#pragma once

#include <QString>
#include <array>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/GridCtrl.h"
#include "tools/base/CommandKeys.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/XGDialog.h"

class CKeyMapHost;

// One binding of the shortcut table.
struct ShortcutEntry
{
    int command = 0;     // 1-54; 0 in an empty slot
    QString description; // from the language module
    QString keyName;     // fixed; the entry's key in the settings group
    int keyCode = 0;     // a virtual-key code (0xC1-0xCF: the device keys); 0 none
};

// The program-wide keyboard shortcut map and the dialog that edits it. The
// application makes one and keeps it; the main window offers it every key,
// and every dialog asks it for its input-panel, OK and Cancel keys.
//
// Three tables of 54 slots, 52 filled: the defaults, the active bindings and
// the dialog's working copy. The active table changes only through the
// settings reader, OK in the dialog and ResetShortcuts.
class CKeyMapDlg : public CXGDialog, public CCommandKeys
{
public:
    static constexpr UINT TemplateId = 2677;
    static constexpr int SlotCount = 54;
    static constexpr int FilledCount = 52;
    using ShortcutTable = std::array<ShortcutEntry, SlotCount>;

    // Controls.
    static constexpr UINT IdDisable = 1402;
    static constexpr UINT IdPrompt = 1368;
    static constexpr UINT IdAssign = 1153;
    static constexpr UINT IdClear = 1154;
    static constexpr UINT IdUserButton = 1151;
    static constexpr UINT IdDefaults = 1152;
    static constexpr int UserButtonImage = 37;

    explicit CKeyMapDlg(CWnd* pParent = nullptr);
    ~CKeyMapDlg() override;

    // ---- the map ------------------------------------------------------------
    // Built on first use and kept for the program's life.
    static const ShortcutTable& GetDefaultShortcuts();
    static int GetShortcutCount() { return FilledCount; }
    // The defaults over the active table; the switch and the user button stay.
    void ResetShortcuts();

    int IsCommandKey(int command, int key) const override
    {
        if (m_disabled || key == 0)
            return 0;
        for (const ShortcutEntry& e : m_active)
            if (e.command == command)
                return e.keyCode == key ? 1 : 0;
        return 0;
    }
    // The main window's entry: runs the command of the highest entry bound to
    // the key (Enter also while the map is off). 1 when the key was used.
    int HandleKey(unsigned key, int frameMode);
    // 1 when the command ran (or a silent toggle or target key used the key).
    int RunCommand(int command, int key, int frameMode);

    static QString GetKeyName(int key);

    // ---- the settings group SHORTCUTS of the global settings file -----------
    // Read from and written to the ini store between the caller's open and close.
    void ReadSettings();
    void WriteSettings() const;
    // The code of a stored key: "0x" and hexadecimal digits of a code 0-0xFF.
    static bool ParseKeyValue(const QString& text, int* code);
    static QString FormatKeyValue(int code);

    int IsDisabled() const { return m_disabled; }
    void SetDisabled(int disabled) { m_disabled = disabled ? 1 : 0; }
    int GetUserButton() const { return m_userButton; }
    const ShortcutTable& GetActiveShortcuts() const { return m_active; }
    // Binds a key to the command's first entry in the active table.
    void SetCommandKey(int command, int key);
    int KeyOf(int command) const;

    // ---- the dialog -----------------------------------------------------------
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;

    void OnAssignKey();
    void OnClearKey();
    void OnSetUserButton();
    void OnDefaults();
    void WarnDuplicateKey(int row);

    // State, for the tests.
    int GetCaptureRow() const { return m_captureRow; }
    int GetWorkingUserButton() const { return m_workingUserButton; }
    const ShortcutTable& GetWorkingShortcuts() const { return m_working; }
    CGridCtrl& Grid() { return m_grid; }
    CCheckBox& DisableBox() { return m_disableBox; }
    CStatic& PromptText() { return m_prompt; }
    CBtn& AssignButton() { return m_assign; }
    CBtn& ClearButton() { return m_clear; }
    CBtn& UserButton() { return m_user; }
    CBtn& DefaultsButton() { return m_defaults; }
    // Selects the row of a table position (from 0) as a tap does.
    void SelectEntry(int position);

protected:
    void OnPaint(CDC& dc) override;

private:
    // The n-th target key (0 based) of a total station in modes 3, 4, 7.
    static int RunTargetKey(CKeyMapHost& host, int n, bool bar);
    void DoDataExchange(bool save);
    int SelectedRow() const;
    QString RowDescription(int position) const;
    void ShowKeyCell(int position);
    void MarkUserButton();
    void EndCapture();
    void LayoutKeyMap(const CRect& area);
    void MakeImageList();

    int m_disabled = 1;
    int m_captureRow = -1;
    int m_userButton = 24;
    int m_workingUserButton = 24;
    ShortcutTable m_active;
    ShortcutTable m_working;

    CCheckBox m_disableBox;
    CStatic m_prompt;
    CBtn m_assign;
    CBtn m_clear;
    CBtn m_user;
    CBtn m_defaults;
    CGridCtrl m_grid;
    CImageList m_images;
};
