#pragma once

#include <QString>

#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CBTDeviceCollection;
class CGPSConfig;
class COptionTreeItemCheckBox;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;
class COptionTreeItemStatic;
class G2;
class G2Base;
struct structProfileG2;
struct G2ReceiverModel;

// The correction link of the working GNSS profile: link type and device,
// receiver port and serial settings, the controller's forwarding port, the
// correction format, the reference id, RTCM transformation use and receiver
// logging, all in one property tree. The left button starts or stops the
// link on the connected receiver. Edits the profile in place.
class CPageGPSCfgLnk : public CXGDialog
{
public:
    static constexpr UINT Template = 348;
    static constexpr int TextTitle = 27160;
    static constexpr int TextStart = 15186, TextStop = 15187, TextDone = 15269;
    static constexpr int TextNtripMenu = 15188, TextChooseMountpoint = 15189, TextConnectTo = 15190;
    static constexpr int TextAnyId = 27366, TextNoReceiver = 27367, TextBadMountpoint = 15184;
    static constexpr int ImageStart = 3032, ImageStop = 3031;

    // Radio and modem entries of the link-type list carry these plus the model bit.
    static constexpr int RadioEntry = 0x10000000;
    static constexpr int ModemEntry = 0x20000000;

    enum Item
    {
        ItLink, ItLinkType, ItLinkPort, ItLinkDevice,
        ItSerial, ItBaud, ItDataBits, ItParity, ItStopBits, ItFlow,
        ItForward, ItForwardPort, ItForwardBaud, ItBtSearch, ItBtDevice,
        ItMessage, ItFormat, ItRtcm2, ItRefId,
        ItTrans, ItTransUse, ItTransGeoid, ItTransTrans, ItTransProj,
        ItLog, ItLogOn, ItLogName,
        ItemCount
    };

    CPageGPSCfgLnk(G2& manager, CWnd* pParent = nullptr);
    ~CPageGPSCfgLnk() override;

    BOOL OnInitDialog() override;
    // Starts the link, or stops it while it runs.
    void OnOK() override;
    // Validates and saves the profile set, then closes.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void FillItems();
    void UpdateVisibility();
    void UpdateLinkButton();
    void StopLink();
    int StartLink();

    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* GetItem(Item item) const { return m_items[item]; }
    COptionTreeItemComboBox* Combo(Item item) const;
    COptionTreeItemCheckBox* Check(Item item) const;
    COptionTreeItemEdit* LogNameEdit() const;
    // Shown: the item and every parent take a row.
    bool IsItemShown(Item item) const;
    int CanStart() const { return m_canStart; }
    int IsFilled() const { return m_filled; }

    // The result the dialog ended itself with; 0 while it runs.
    int ClosedWith() const { return m_closedWith; }

protected:
    void OnPaint(CDC& dc) override;
    void OnDestroy() override;

private:
    void Close(int result);
    bool BuildTree();
    // One pass of the fill; false when a stored value not offered was
    // replaced by the first entry, so the lists must be filled again.
    bool FillPass();
    // Selects the entry of the value; else commits the first entry. False
    // when the profile changed.
    bool SelectOrFirst(Item item, int value);
    void SelectExact(Item item, int value);
    // A list's value into the profile; true when the items must be refilled.
    bool CommitList(Item item, int value);
    void OnItemChanged(COptionTreeItem* item);
    void OnItemClicked(COptionTreeItem* item);
    void RunNtripMenu();
    void ValidateAndSave();
    void Notice(int text);
    Item ItemOf(const COptionTreeItem* item) const;
    void SetShown(Item item, bool shown);
    int LinkType() const;
    bool IsReference() const;
    G2Base* Driver() const;
    CBTDeviceCollection* PairedDevices() const;
    structProfileG2& Profile() const;
    const G2ReceiverModel& Model() const;

    G2& m_g2;
    CGPSConfig* m_pConfig = nullptr;
    int m_canStart = 1;
    int m_filled = 0;
    int m_idFirst = -1;
    int m_idLast = -1;
    bool m_relayout = true;
    int m_closedWith = 0;
    COptionTree m_tree;
    COptionTreeItem* m_items[ItemCount] = {};
};
