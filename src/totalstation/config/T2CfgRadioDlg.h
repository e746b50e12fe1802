#pragma once

#include <cstdint>

#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class T2;

// How the driver reaches a radio-capable instrument (the profile's radio
// connection kind) with the radio channel and addresses. It works on the
// active profile's model; every choice goes into the profile at once, and a
// new connection kind drops the link.
class CT2CfgRadioDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 532;
    static constexpr UINT IdOption[4] = {2911, 2912, 2913, 2914};
    static constexpr UINT IdChannelLabel = 1555, IdChannel = 1242;
    static constexpr UINT IdStationLabel = 1711, IdStation = 1709;
    static constexpr UINT IdRemoteLabel = 1712, IdRemote = 1710;

    static constexpr int TextTitle = 25562;
    static constexpr int TextCable = 25563, TextRadio = 25564;
    static constexpr int TextRemoteRadio = 25565, TextControllerRadio = 25566, TextControllerRemote = 25576;
    static constexpr int TextChannel = 25569, TextStation = 25570, TextRemote = 25571;

    explicit CT2CfgRadioDlg(T2& driver);
    ~CT2CfgRadioDlg() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void UpdateControls();

    // The connection kinds of the four option buttons for the model (0: no
    // such button).
    static void OptionKinds(std::uint32_t model, int kinds[4]);

    CRadioButton& Option(int n) { return m_option[n]; }
    CComboEx& ChannelList() { return m_channel; }
    CComboEx& StationList() { return m_station; }
    CComboEx& RemoteList() { return m_remote; }
    CStaticEx& ChannelLabel() { return m_labels[0]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnOption(int n);
    void LayoutFields();

    T2& m_t2;
    CRadioButton m_option[4];
    CComboEx m_channel, m_station, m_remote;
    CStaticEx m_labels[3];
    bool m_relayout = true;
};
