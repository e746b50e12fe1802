#pragma once

#include <QIcon>
#include <map>
#include <memory>

#include "platform/mfc/Wnd.h"

class QSystemTrayIcon;

// The notification-area icon: a tray icon where the desktop has a tray.
// A click on it posts the callback message to its owner with the icon's
// identifier and WM_LBUTTONDOWN, as the device's shell does.
class CTrayIcons
{
public:
    static constexpr int ActionAdd = 0;
    static constexpr int ActionModify = 1;
    static constexpr int ActionDelete = 2;

    static CTrayIcons& Instance();

    // False when the desktop has no tray or the action does not apply.
    bool Notify(int action, HWND owner, UINT id, UINT callbackMessage, const QIcon& icon, const QString& tip);
    bool HasIcon(HWND owner, UINT id) const;

private:
    struct Entry
    {
        std::unique_ptr<QSystemTrayIcon> icon;
    };
    std::map<std::pair<HWND, UINT>, Entry> m_icons;
};
