#pragma once

// A road editor's menu button as the user meets it: the entries its menu
// offers (greyed or not, as its dialog's update handlers say) and a choice
// made by a tap on the button and on one entry.
#include <QAbstractButton>
#include <QMenu>
#include <QPainter>
#include <functional>
#include <vector>

#include "platform/mfc/ModalScript.h"
#include "tools/controls/Btn.h"
#include "tools/controls/MenuOD.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace roadtest {

struct MenuEntryState
{
    UINT command;
    bool enabled;
    bool operator==(const MenuEntryState&) const = default;
};

// The entries of the button's menu as they show now; separators left out.
inline std::vector<MenuEntryState> MenuOf(CCeButtonST& button)
{
    std::vector<MenuEntryState> out;
    CMenuOD menu;
    if (!button.GetMenu() || !menu.LoadMenu(button.GetMenu(), button.GetParent()))
        return out;
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (!menu.IsSeparator(i))
            out.push_back({menu.GetMenuItemID(i), menu.IsEnabled(i)});
    return out;
}

// Taps the button and chooses the entry of that command in the menu it
// opens; `then` queues the answers of what the entry asks next.
inline void ChooseFromMenu(CCeButtonST& button, UINT command, const std::function<void()>& then = nullptr)
{
    ModalScript::QueueAnswer(int(command));
    if (then)
        then();
    qobject_cast<QAbstractButton*>(button.GetWidget())->click();
}

// The dialog with the button's menu open under the button, as one picture
// saved as name.png: the menu is a window of its own, drawn in over the
// dialog where it stands on the screen.
inline QImage ShootWithMenu(CDialog* dialog, CCeButtonST& button, const QString& name)
{
    CMenuOD menu;
    if (!menu.LoadMenu(button.GetMenu(), button.GetParent()))
        return QImage();
    QWidget* top = dialog->GetWidget();
    const QSize size = menu.GetMenu()->sizeHint();
    const CPoint at = button.MenuPosition(size.height(), size.width());
    menu.GetMenu()->popup(QPoint(at.x, at.y));
    dlgtest::Pump(50);
    top->grab();
    QImage shot = top->grab().toImage();
    QPainter p(&shot);
    p.drawPixmap(top->mapFromGlobal(menu.GetMenu()->pos()), menu.GetMenu()->grab());
    p.end();
    menu.GetMenu()->hide();
    shot.save(dlgtest::ScreenshotFolder() + "/" + name + ".png");
    return shot;
}

} // namespace roadtest
