#pragma once

#include "ui/dialogs/DialogHost.h"

class CQuorvexApp;

// What the dialogs ask of the program, answered by the application object.
class CAppDialogHost : public CDialogHost
{
public:
    explicit CAppDialogHost(CQuorvexApp* app) : m_app(app) {}

    int FormatBatteryStatus(QString* text) override;
    int IsOnboardShell() override;
    QString FindHelpFolder() override;
    CRect GetScreenRect() override;
    COLORREF KeypadTextColour() override;
    COLORREF KeypadKeyColour() override;
    void ShowResultsFile(const QString& path, const QString& title, const QString& helpPage) override;

private:
    CQuorvexApp* m_app;
};
