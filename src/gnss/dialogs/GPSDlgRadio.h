#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class G2Base;
class G2DataRadioConfig;
class COptionTreeItemComboBox;
class COptionTreeItemEdit;

// The UHF radio behind the correction link, as the receiver driver reads it
// into its radio record: a property tree whose rows the radio model
// chooses. OK writes the record back through the driver's connection
// thread; one radio model also edits its channel table.
class CGPSDlgRadio : public CXGDialog
{
public:
    static constexpr UINT Template = 2890;
    static constexpr UINT IdTree = 2578;
    static constexpr int TextCorrectIt = 15319;
    static constexpr int TextBadNumber = 91890, TextBadFrequency = 91891, TextFrequencyLimits = 91892;
    static constexpr int TextModelNotTaken = 91893;

    // The rows a layout may have.
    enum Item
    {
        ItRoot, ItInfo1, ItInfo2, ItModel, ItChannelList, ItChannelEdit, ItFrequency, ItSpacing, ItNetworkId,
        ItProtocol, ItModulation, ItLinkRate, ItSensitivity, ItFec, ItSquelch, ItScrambling, ItRepeater,
        ItAntenna, ItPower, ItCallSignMessage, ItCallSignInterval, ItChannelGroup, ItemCount
    };

    explicit CGPSDlgRadio(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CGPSDlgRadio() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildTree();
    void UpdateDependentRows();
    void ApplyToConfig();
    // false when the user went back to the frequency.
    bool CheckFrequencyRange();
    void OnItemChanged(COptionTreeItem* item);
    LRESULT OnG2Message(WPARAM, LPARAM);
    void OnChannelSetup();

    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* ItemAt(Item which) const { return m_items[which]; }
    COptionTreeItemEdit* ChannelFrequency(int i) const { return m_channelFrequencies[i]; }
    int RadioModel() const { return m_radioModel; }
    // The labels of the shown rows in display order, group rows included.
    QStringList ShownLabels() const;

protected:
    void OnPaint(CDC& dc) override;

private:
    // Pending link action 3 reads, 4 writes, the record's name as caption.
    int RunDataLink(int action, const QString& caption);
    G2DataRadioConfig* Record() const;
    Item ItemOf(const COptionTreeItem* item) const;
    // false after telling the user that the text is no number.
    bool AskNumber(const QString& title, const QString& question, const QString& initial, bool integer,
                   double* value);
    bool FrequencyAllowed(const QString& title, double mhz);

    CGPSConfig& m_config;
    G2Base* m_driver = nullptr;
    int m_radioModel = 1;
    COptionTree m_tree;
    bool m_treeMade = false;
    bool m_relayout = true;
    COptionTreeItem* m_items[ItemCount] = {};
    COptionTreeItemEdit* m_channelFrequencies[8] = {};
};
