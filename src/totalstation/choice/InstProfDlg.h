#pragma once

#include <QString>
#include <array>
#include <memory>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/XGDialog.h"

class CKindRadio;
class G2;
class T2;

// One instrument kind as the choice dialog and the reconnect label know it.
struct InstrumentKind
{
    int type;       // the application's instrument type
    UINT radioId;   // its radio button
    int position;   // place in the radio group, -1 none
    const char* name; // as the reconnect label names it
};
// The kinds by type; null for a type that is none of them.
const InstrumentKind* FindInstrumentKind(int type);

// The raw-file note of the chosen instrument, "Instrument Selected:
// Type=..,Profile=..,Model=.."; empty for types without an instrument.
QString BuildInstrumentSelectionNote(int type, T2* driver, G2* gnss);

// The choice of instrument kind and profile, with New, Delete and Edit of
// profiles and the connect button. Every choice takes effect at once.
// The left button closes; only the right button connects or disconnects.
class CInstProfDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2856;
    static constexpr UINT TemplateIdHD = 2857;
    static constexpr UINT IdNew = 1190;
    static constexpr UINT IdDelete = 1188;
    static constexpr UINT IdEdit = 1184;
    static constexpr UINT IdCreate = 1263;
    static constexpr UINT IdName = 1531;
    static constexpr UINT IdList = 1216;
    static constexpr UINT IdAutoReconnect = 1401;
    static constexpr UINT IdTotalStation = 2855;
    static constexpr UINT IdReference = 2859;
    static constexpr UINT IdRover = 2858;
    static constexpr UINT IdLaser = 3288;
    static constexpr UINT IdDemo = 35660;
    static constexpr UINT IdNone = 2857;
    static constexpr int KindCount = 6;
    static constexpr int MaxDriverProfileName = 149;
    static constexpr int TextTitle = 28680;
    static constexpr int TextConnect = 28682;
    static constexpr int TextDisconnect = 28683;
    static constexpr int TextEmptyName = 28684;
    static constexpr int TextLastProfile = 28685;
    static constexpr int TextDeleteQuestion = 28686;
    static constexpr int TextNewTitle = 28687;
    static constexpr int TextNewQuestion = 28688;
    static constexpr int TextNewInitial = 28689;
    static constexpr int TextNameTooLong = 28690;
    static constexpr int TextNameTaken = 15337;
    static constexpr int TextGnssDemo = 16542;
    static constexpr int TextTotalStationDemo = 16541;
    static constexpr int TextKindFirst = 28691; // six captions in group order
    static constexpr int TextNew = 28697;
    static constexpr int TextDelete = 28698;
    static constexpr int TextEdit = 28699;
    static constexpr int TextAutoReconnect = 15896;
    static constexpr int ImageLeft = 2922;
    static constexpr int ImageRight = 2963;

    explicit CInstProfDlg(CWnd* pParent = nullptr);
    ~CInstProfDlg() override;

    // Connects (connect 1) the instrument of the current kind through its
    // driver, or disconnects both drivers; 1 when connected. It uses nothing
    // of a dialog object.
    static int ConnectInstrument(CWnd* parent, int connect);
    static void RefreshInstrumentBar();
    static int IsInstrumentConnected();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;

    void FillProfiles(int userChange);
    void UpdateConnectButton();
    void OnKindChanged(UINT id);
    void OnProfileChanged();
    void OnNewProfile();
    void CreateProfile();
    void OnDeleteProfile();
    void OnEditProfile();
    void SaveAndClose();
    void ToggleConnection();

    // The controls and state, for scripted runs and tests.
    CComboEx& ProfileList() { return m_list; }
    CBtn& NewButton() { return m_new; }
    CBtn& DeleteButton() { return m_delete; }
    CBtn& EditButton() { return m_edit; }
    CCheckBox& AutoReconnectBox() { return m_autoBox; }
    CWnd& KindRadio(int position);
    int GetKindIndex() const { return m_nKindIndex; }
    // The position whose radio button shows checked, -1 none.
    int GetCheckedKind() const;
    static bool IsToggling();

private:
    void ReadControls();
    void WriteControls();
    void LayoutChoice();
    void Message(int textId);
    bool IsNameTaken(const QString& name) const;

    CBtn m_new, m_delete, m_edit, m_create;
    CEditEx m_nameEdit;
    CComboEx m_list;
    CCheckBox m_autoBox;
    std::array<std::unique_ptr<CKindRadio>, KindCount> m_radios;
    QString m_strNewName;
    int m_bUserChange = 1;
    int m_bAutoReconnect = 0;
    int m_nKindIndex = -1;
    int m_nDemoKind = -1;
};
