#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class G2;
class COptionTreeItemComboBox;
struct G2ReceiverModel;

// Which NMEA sentences the connected receiver puts out, at which rates, on
// which of its ports, baud and NMEA version: read from the driver at
// opening, offered as the model's catalogue row allows and sent back by OK.
class CGPSDlgNMEA : public CXGDialog
{
public:
    static constexpr UINT Template = 2890;
    static constexpr UINT IdTree = 2578;
    static constexpr int TextTitle = 15886, TextNotRead = 15887, TextBaud = 15888, TextMessages = 15889;
    static constexpr int TextNotSent = 15890, TextOwnPort = 16321, TextVersion = 16176, TextPort = 15215;
    static constexpr int TextSettings = 20337, TextOff = 15310;

    // Rows of the tree; the rates in the driver's order (ZDA first), which
    // is also the order of the message bits (ZDA 1 ... GST 0x100).
    enum Item
    {
        ItSettings, ItVersion, ItPort, ItBaud, ItMessages,
        ItZda, ItGga, ItGsa, ItGsv, ItVtg, ItGll, ItGns, ItRmc, ItGst, ItemCount
    };
    static constexpr int RateCount = 9;

    // Apply's results.
    enum Sent
    {
        NotSent = 0, SentOk = 1, DeclinedOwnPort = 2
    };

    using Entries = QList<std::pair<QString, int>>;
    // What a model offers, in list order; a list's values are what the
    // driver takes. Messages come in tree order with their rate index.
    static Entries VersionEntries(const G2ReceiverModel& model);
    static Entries PortEntries(const G2ReceiverModel& model);
    static Entries BaudEntries(const G2ReceiverModel& model);
    static Entries RateEntries(const G2ReceiverModel& model);
    static QList<std::pair<QString, int>> Messages(const G2ReceiverModel& model);

    explicit CGPSDlgNMEA(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgNMEA() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    void FillTree();
    void AddRateChoices(COptionTreeItemComboBox* combo, int rate);
    // SentOk, NotSent, or DeclinedOwnPort when the user kept the
    // controller's own port from being changed.
    int Apply();
    LRESULT OnGnssMessage(WPARAM, LPARAM);

    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* ItemAt(Item which) const { return m_items[which]; }
    // As read at opening: version, port, baud, then the rates.
    int ReadValue(int index) const { return m_values[index]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    const G2ReceiverModel& Model() const;
    int Chosen(Item which, int missing, int unselected) const;

    G2& m_g2;
    COptionTree m_tree;
    bool m_treeMade = false;
    bool m_relayout = true;
    COptionTreeItem* m_items[ItemCount] = {};
    int m_values[3 + RateCount] = {};
};

// Runs the dialog on the manager's receiver; the dialog's result.
int RunNmeaOutputDialog(G2& manager, CWnd* parent);
