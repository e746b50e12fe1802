#include "frame/TrayIcon.h"

#include <QSystemTrayIcon>

CTrayIcons& CTrayIcons::Instance()
{
    static CTrayIcons icons;
    return icons;
}

bool CTrayIcons::Notify(int action, HWND owner, UINT id, UINT callbackMessage, const QIcon& icon, const QString& tip)
{
    const auto key = std::make_pair(owner, id);
    if (action == ActionDelete) {
        // An icon of an earlier run cannot outlive its process here; only
        // this run's icons are removed.
        return m_icons.erase(key) > 0;
    }
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    auto it = m_icons.find(key);
    if (action == ActionModify && it == m_icons.end())
        return false;
    if (action == ActionAdd && it != m_icons.end())
        return false;
    if (it == m_icons.end()) {
        auto tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
                         [owner, id, callbackMessage](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                                 ::PostMessage(owner, callbackMessage, WPARAM(id), LPARAM(WM_LBUTTONDOWN));
                         });
        it = m_icons.emplace(key, Entry{std::move(tray)}).first;
    }
    it->second.icon->setIcon(icon);
    it->second.icon->setToolTip(tip);
    it->second.icon->show();
    return true;
}

bool CTrayIcons::HasIcon(HWND owner, UINT id) const
{
    return m_icons.count(std::make_pair(owner, id)) > 0;
}
