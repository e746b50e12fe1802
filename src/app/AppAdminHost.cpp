/*
 * Lets the administrator dialogs reach the program by forwarding their calls to a CQuorvexApp,
 * which must outlive the host. Installing creates the host and publishes a plain pointer to it;
 * removing withdraws that pointer before the object is freed.
 */
#include "app/AppAdminHost.h"

#include <memory>

#include "app/QuorvexApp.h"
#include "ui/admin/AdminHost.h"

namespace {

class CAppAdminHost : public CAdminHost
{
public:
    explicit CAppAdminHost(CQuorvexApp* app) : m_app(app) {}
    int RequireAdminMode(int warn) override { return m_app->RequireAdminMode(warn); }
    int CheckAdminCode(const QString& code) override { return m_app->CheckAdminCode(code); }
    void ShowSettingsDlg() override { m_app->ShowSettingsDlg(0); }
    // Reports success in either case: non-zero text selects the text colour, zero the background.
    bool KeyPadColour(int text, COLORREF* colour) override
    {
        *colour = text ? m_app->KeyPadTextColor : m_app->KeyPadBackGroundColor;
        return true;
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAdminHost> g_adminHost;

} // namespace

void InstallAdminHost(CQuorvexApp* app)
{
    g_adminHost = std::make_unique<CAppAdminHost>(app);
    SetAdminHost(g_adminHost.get());
}

void RemoveAdminHost()
{
    SetAdminHost(nullptr);
    g_adminHost.reset();
}
