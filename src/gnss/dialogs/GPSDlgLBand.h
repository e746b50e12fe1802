#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class G2Base;
class G2DataLBandConfig;
struct structProfileG2;

// The receiver's satellite-delivered correction service: read from the
// receiver when the dialog opens, edited in a property tree whose layout the
// receiver family chooses, sent back on OK. The dialog edits the driver's
// L-band record and the working profile; the driver builds the commands.
class CGPSDlgLBand : public CXGDialog
{
public:
    static constexpr UINT Template = 2890;
    static constexpr UINT IdTree = 2578;

    static constexpr int TextTitle = 15305, TextTitleBeam = 27286, TextTitleOmniStar = 27271,
                         TextTitleSkelvar = 35559, TextTitleSwitch = 35560;
    static constexpr int TextService = 93240, TextOn = 15309, TextOff = 15310;
    static constexpr int TextChannelRange = 35576, TextFrequencyRange = 35574;
    static constexpr int TextBadAccessCode = 93242;

    enum Layout { LayoutNone, LayoutBeam, LayoutOmniStar, LayoutSkelvar, LayoutSwitch };
    static Layout LayoutOf(std::uint32_t model);

    enum Item
    {
        // categories
        CatService, CatAutoSeed, CatOffset, CatMasks, CatGeneral, CatSkelvar, CatOverIp, CatDatum,
        // every layout
        ItService,
        // beam layout
        ItUserId, ItAccessCode, ItAccessStatus, ItBeam, ItBand1, ItBand2, ItBand3, ItAutoSeed, ItOffsetX, ItOffsetY,
        ItOffsetZ,
        // OmniSTAR layout
        ItReceiverId, ItFrequency, ItUserFrequency, ItDataRate, ItVbs, ItHp, ItStation1,
        ItStation6 = ItStation1 + 5,
        // Skelvar layout
        ItSource, ItAutoSwitch, ItVantix, ItVantixOtherBases, ItRapidRecovery, ItFigureOfMerit, ItChannel,
        ItUserChannel, ItUserChannelFrequency, ItPrimaryCaster, ItBackupCaster, ItMountpoint, ItDatum, ItDatumFirst,
        ItDatumLast = ItDatumFirst + 14,
        ItemCount
    };

    explicit CGPSDlgLBand(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CGPSDlgLBand() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void BuildTree();
    void ReadItems();
    void UpdateItemStates();
    void ShowBandValues();
    void ShowDatumParameters();
    // false after telling the user and focusing the item.
    bool ValidateUserChannel();
    // false after telling the user that the access code cannot be sent.
    bool ValidateAccessCode();
    void OnItemChanged(COptionTreeItem* item);
    LRESULT OnG2Message(WPARAM, LPARAM);

    Layout GetLayout() const { return m_layout; }
    // The help page asked for; the base keeps it only when the file exists.
    QString HelpPageName() const { return m_helpName; }
    COptionTree& Tree() { return m_tree; }
    COptionTreeItem* ItemAt(int which) const { return which >= 0 && which < ItemCount ? m_items[which] : nullptr; }
    // The labels of the shown rows in display order, group rows included.
    QStringList ShownLabels() const;
    // The value column of a row as it reads: the entry, the text, "1"/"0" for
    // a check box; empty for a group row.
    static QString ValueText(COptionTreeItem* item);

    // The frequency choice's value of a beam: its frequency in Hz with its
    // rate's code added (600 +1, 1200 +2); 0 for a beam that has none.
    static int PackedBeam(double hz, int rate);
    // True when the access code can go to the receiver as typed.
    static bool IsSendableAccessCode(const QString& code);

protected:
    void OnPaint(CDC& dc) override;

private:
    G2DataLBandConfig* Record() const;
    structProfileG2& Profile() const;
    int ItemOf(const COptionTreeItem* item) const;
    COptionTreeItem* Add(int which, int kind, COptionTreeItem* parent, const QString& label, DWORD options = 0);
    void AddOnOffRow(int which, COptionTreeItem* parent, const QString& label, int value);
    // The service category with its on/off row, the start of most layouts.
    COptionTreeItem* AddServiceRows(int on);
    void BuildBeam(G2DataLBandConfig& r);
    void BuildOmniStar(G2DataLBandConfig& r);
    void BuildSkelvar(G2DataLBandConfig& r);
    void ReadBeam(G2DataLBandConfig& r);
    void ReadOmniStar(G2DataLBandConfig& r);
    void ReadSkelvar(G2DataLBandConfig& r);
    void Focus(COptionTreeItem* item);

    CGPSConfig& m_config;
    G2Base* m_driver = nullptr;
    Layout m_layout = LayoutNone;
    QString m_helpName;
    COptionTree m_tree;
    bool m_treeMade = false;
    bool m_relayout = true;
    COptionTreeItem* m_items[ItemCount] = {};
};
