#pragma once

#include <QList>
#include <QString>
#include <utility>

#include "gnss/core/RadioModemSetup.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class G2Base;

// The details of a simple UHF radio link (link type 4) or of the L-band
// service (link type 32): rows of ordinary controls chosen by the radio
// model or the receiver's service bits. Radios and L-band receivers whose
// settings live in the receiver are read when the page opens and written
// on OK through the driver's connection thread.
class CPageGPSCfgRad : public CXGDialog
{
public:
    static constexpr UINT Template = 409;
    static constexpr UINT IdChannelLabel = 1555, IdChannel = 1242;
    static constexpr UINT IdFrequencyLabel = 1556, IdFrequency = 1336, IdBeam = 2803;
    static constexpr UINT IdRateLabel = 1559, IdRate = 1331;
    static constexpr UINT IdProtocolLabel = 1561, IdProtocol = 1337;
    static constexpr UINT IdSpacingLabel = 3121, IdSpacing = 3122;
    static constexpr UINT IdScramblingLabel = 3008, IdScrambling = 2779;
    static constexpr UINT IdPowerLabel = 2915, IdPower = 2802;
    static constexpr UINT IdServiceA = 1402, IdServiceB = 1403;
    static constexpr int TextRadioTitle = 27273, TextLBandTitle = 27271;
    static constexpr int TextBadFrequency = 91889;
    // Receiver model without the beam list.
    static constexpr std::uint32_t ModelWithoutBeams = 0x40004;

    explicit CPageGPSCfgRad(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CPageGPSCfgRad() override;

    virtual int DoModalForLink(int linkType);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Refresh();

    // Whether the radio model's settings live in the receiver.
    static bool ReadsReceiver(int radioModel);
    // The transmit power entries (text, mW) of a power range; none when
    // either end is 0.
    static QList<std::pair<QString, int>> PowerEntries(int lowest, int highest);

    const RadioModemSetup& Block() const { return m_block; }
    RadioModemSetup& Block() { return m_block; }
    int ReadBack() const { return m_readBack; }
    CComboEx& ChannelList() { return m_channel; }
    CEditEx& FrequencyEdit() { return m_frequency; }
    CComboEx& BeamList() { return m_beam; }
    CComboEx& RateList() { return m_rate; }
    CComboEx& ProtocolList() { return m_protocol; }
    CComboEx& SpacingList() { return m_spacing; }
    CComboEx& ScramblingList() { return m_scrambling; }
    CComboEx& PowerList() { return m_power; }
    CCheckBox& ServiceA() { return m_serviceA; }
    CCheckBox& ServiceB() { return m_serviceB; }
    CStaticEx& FrequencyLabel() { return m_labels[1]; }
    // Rows in layout order; a row is placed only when shown.
    enum Row { RowChannel, RowFrequency, RowBeam, RowProtocol, RowSpacing, RowScrambling, RowPower, RowRate,
               RowServiceA, RowServiceB, RowCount };
    bool RowShown(Row row) const { return m_show[row]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    // Has the driver read (3) or write (4) the link device with the block;
    // 1 when the connection thread reported success.
    int RunDataLink(int action);
    void BuildRadioRows();
    void BuildLBandRows();
    void LayoutRows();
    // false when the text was refused.
    bool OnFrequencyKillFocus();
    CWnd* ControlOf(int row);
    CStaticEx* LabelOf(int row);
    void OnServiceClicked(bool boxA);
    void OnSelected(UINT id);

    CGPSConfig& m_config;
    int m_linkType = 0;
    int m_kind = 0;
    int m_radioModel = 0;
    int m_readBack = 0;
    int m_built = 0;
    RadioModemSetup m_block;
    QString m_frequencyText;
    int m_checkA = 0;
    int m_checkB = 0;
    bool m_relayout = true;
    bool m_show[RowCount] = {};

    CStaticEx m_labels[7]; // channel, frequency, rate, protocol, spacing, scrambling, power
    CComboEx m_channel, m_beam, m_rate, m_protocol, m_spacing, m_scrambling, m_power;
    CEditEx m_frequency;
    CCheckBox m_serviceA, m_serviceB;
};
