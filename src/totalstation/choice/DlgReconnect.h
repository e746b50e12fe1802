#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/XGDialog.h"

// Offers to reconnect the remembered instrument, to choose another one or
// (the left button) to go on without one. The result names the choice.
class CDlgReconnect : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 3397;
    static constexpr UINT TemplateIdHD = 3398;
    static constexpr UINT IdReconnect = 3399;
    static constexpr UINT IdContinue = 3400;
    static constexpr UINT IdChooseOther = 3401;
    static constexpr UINT IdAutoReconnect = 1401;
    static constexpr int TextConnect = 15892;
    static constexpr int TextContinue = 15893;
    static constexpr int TextChooseOther = 15894;
    static constexpr int TextAutoReconnect = 15896;
    static constexpr int ImageContinue = 2997;
    static constexpr int ImageReconnect = 2998;
    static constexpr int ImageChooseOther = 3051;

    CDlgReconnect();
    ~CDlgReconnect() override;

    // 3399 reconnect, 3401 choose another, 3400 go on without; 0 when the
    // dialog closed another way.
    int GetResult() const { return m_nResult; }
    // "Connect <kind> profile" for the kinds with profiles, else
    // "Connect <kind>".
    static QString BuildInstrumentLabel(int type);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    void OnPaint(CDC& dc) override;

    CBtn& ReconnectButton() { return *m_pReconnect; }
    CBtn& ChooseOtherButton() { return *m_pChooseOther; }
    CCheckBox& AutoReconnectBox() { return m_autoBox; }

private:
    void Finish(int result);

    std::unique_ptr<CBtn> m_pReconnect;
    std::unique_ptr<CBtn> m_pChooseOther;
    CCheckBox m_autoBox;
    int m_bAutoReconnect = 0;
    int m_nResult = 0;
};
