#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "gnss/core/G2DataStatus.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;
class G2Base;
class G2CorrectionServer;
struct G2ReceiverModel;
struct structProfileG2;

// The settings of a correction link over a data network, link type 8 (the
// receiver's own cellular modem) or 1024 (the controller's internet
// connection), in one property tree. It fills the working profile in place;
// casters, network and intRTK servers are picked from the stored server
// list. The tree is built once; the connection mode and the modem make only
// change what is shown.
class CPageGPSCfgMod : public CXGDialog
{
public:
    static constexpr UINT Template = 2890;
    static constexpr int TextTitle = 15191;
    static constexpr int TextNetworkSummary = 15946, TextCasterSummary = 15947, TextIntRtkSummary = 16543;
    static constexpr int TextBadAddress = 15948, TextBadBaseId = 15949, TextCorrect = 15945;
    static constexpr int TextBadMountpoint = 15184;

    enum Item
    {
        ItModem, ItMake, ItAntenna, ItBand, ItUmts, ItPin, ItPuk, ItApn, ItGsmUser, ItGsmPassword,
        ItDataPortGroup, ItDataPort,
        ItConnection, ItMode, ItNetworkRtk, ItPppAddress, ItPppPort, ItDialNumber, ItDialRetry, ItProtocol,
        ItDataRate, ItElement,
        ItNetwork, ItNetDescription, ItNetAddress, ItNetPort, ItNetGga, ItNetUser, ItNetPassword,
        ItNetworkPort,
        ItCaster, ItCasterDescription, ItCasterAddress, ItCasterPort, ItCasterUser, ItCasterPassword,
        ItNtripAddress, ItNtripPort, ItNtripMountpoint, ItNtripUser, ItNtripPassword,
        ItBaseAddress, ItBasePort, ItBaseId,
        ItIntRtk, ItIntRtkDescription, ItIntRtkAddress, ItIntRtkPort, ItIntRtkUserId, ItIntRtkStationId,
        ItDdnsProvider, ItDdnsHost, ItDdnsPort, ItDdnsUser, ItDdnsPassword, ItDdnsMax,
        ItemCount
    };

    explicit CPageGPSCfgMod(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CPageGPSCfgMod() override;

    BOOL OnInitDialog() override;
    // Closing: the typed values into the profile, then the check.
    void OnCancel() override;
    void OnOK() override { OnCancel(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The connection modes a link type offers the model, in the list's order.
    static std::vector<int> ModeEntries(int linkType, int profileMode, const G2ReceiverModel& model);
    // The controller ports offered for the receiver's data: 0 first when the
    // word has 0x2, then COM1 to COM10 without the receiver's own port.
    static std::vector<int> DataPorts(std::uint32_t word, int receiverPort);
    // The two dynamic-DNS providers' host domains (settings).
    static QString DynamicDnsDomain(int provider);

    void UpdateItemVisibility();
    // The typed values into the profile; the first refused item (its value
    // not stored) with its message, or null.
    COptionTreeItem* SaveToProfile(int* refusal = nullptr);
    bool ValidateSettings();

    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* GetItem(Item item) const { return m_items[item]; }
    COptionTreeItemComboBox* Combo(Item item) const;
    COptionTreeItemEdit* Edit(Item item) const;
    COptionTreeItemCheckBox* Check(Item item) const;
    COptionTreeItemStatic* Static(Item item) const;
    // Shown: the item and every parent take a row.
    bool IsItemShown(Item item) const;
    int ClosedWith() const { return m_closedWith; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void BuildTree();
    COptionTreeItem* Add(Item item, Item parent, int kind, const QString& label, DWORD options = 0, int limit = 0);
    void FillSummaries();
    void OnItemChanged(COptionTreeItem* item);
    void OnItemClicked(COptionTreeItem* item);
    void RunServers(int type);
    void CommitMode();
    void CommitMake();
    // The refusal of an edit's typed text, 0 when it may be stored.
    int Refusal(Item item) const;
    QString StoredText(Item item) const;
    void Message(int text);
    void SelectItem(COptionTreeItem* item);
    void SaveSettings();
    void Close(int result);
    Item ItemOf(const COptionTreeItem* item) const;
    void SetShown(Item item, bool shown);
    bool UsesReportedModems() const;
    bool HasNetworkRtk() const;
    int StoredMode() const;
    G2Base* Driver() const;
    structProfileG2& Profile() const;
    const G2ReceiverModel& Model() const;

    CGPSConfig& m_config;
    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
    // The driver's modem devices as they stood when the page opened.
    std::vector<G2DataMobileDeviceConfig> m_devices;
    int m_selectedDevice = -1;
    bool m_relayout = true;
    int m_closedWith = 0;
};
