#pragma once

#include "ui/dialogs/DialogHost.h"

class CQuorvexApp;

// What the dialogs ask of the program, answered by the application object.
class CAppDialogHost : public CDialogHost
{
public:
    explicit CAppDialogHost(CQuorvexApp* app) : m_app(app) {}

    int FormatBatteryStatus(QString* text) override;
    QString FindHelpFolder() override;
    CRect GetScreenRect() override;
    COLORREF KeypadTextColour() override;
    COLORREF KeypadKeyColour() override;

private:
    CQuorvexApp* m_app;
};
