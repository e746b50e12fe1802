/*
 * Builds a popup menu on a QMenu, by hand or from a text resource, and returns the command the
 * user picks. Each text entry stores its command number as the action's data, which lookup and
 * tracking read back. Loading replaces any earlier menu, parses the resource line by line, greys
 * entries through the owner's update handler and then sets the title font. Tracking first asks the
 * modal script for an answer and opens the menu on screen only when there is none and the script
 * is not strict.
 */
#include "tools/controls/MenuOD.h"

#include <QAction>
#include <QMenu>

#include "platform/mfc/CmdUI.h"
#include "platform/mfc/ModalScript.h"
#include "platform/mfc/Wnd.h"
#include "platform/resources/ResourceModule.h"
#include "tools/base/QVBaseApp.h"

namespace {

// The menu resource of the translation, else of the English module.
QByteArray menuResource(UINT menuId)
{
    CQVBaseApp* app = QVGetBaseApp();
    if (!app)
        return QByteArray();
    // The first module that has the resource wins, so the translation goes ahead of the default; a
    // null module is passed over.
    for (const CResourceModule* module : {app->GetResourceModule(), app->GetDefaultResourceModule()}) {
        bool found = false;
        const QByteArray data = module ? module->GetCustomResource(QStringLiteral("menu"), int(menuId), &found) : QByteArray();
        if (found)
            return data;
    }
    return QByteArray();
}

// Whether the owner's update handler leaves the command enabled.
bool enabledBy(CWnd* owner, UINT command)
{
    if (!owner)
        return true;
    CCmdUI ui(command, nullptr);
    // An entry is greyed only when the update is handled, the handler calls Enable, and it leaves
    // the command off. A handler that sets just a check mark, say, keeps the entry enabled.
    return !owner->UpdateCommand(&ui) || !ui.EnableCalled() || ui.IsEnabled();
}

} // namespace

CMenuOD::CMenuOD() = default;

CMenuOD::~CMenuOD()
{
    DestroyMenu();
}

BOOL CMenuOD::CreatePopupMenu()
{
    // An existing menu is never replaced here; LoadMenu therefore destroys the old one first.
    if (m_menu)
        return FALSE;
    m_menu = std::make_unique<QMenu>();
    m_font = m_menu->font();
    return TRUE;
}

void CMenuOD::DestroyMenu()
{
    m_menu.reset();
}

BOOL CMenuOD::AppendMenu(UINT flags, UINT command, const QString& text)
{
    if (!m_menu)
        return FALSE;
    if (flags & MF_SEPARATOR) {
        m_menu->addSeparator();
        return TRUE;
    }
    QAction* a = m_menu->addAction(text);
    // GetMenuItemID and TrackPopupMenu read the command back from here.
    a->setData(command);
    a->setEnabled(!(flags & MF_GRAYED));
    if (flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return TRUE;
}

BOOL CMenuOD::LoadMenu(UINT menuId, CWnd* owner, QString* error)
{
    const QByteArray data = menuResource(menuId);
    auto fail = [error, menuId](const QString& why) {
        if (error)
            *error = QStringLiteral("Menu %1 %2.").arg(menuId).arg(why);
        return FALSE;
    };
    // Tested before the old menu is destroyed, so a missing resource leaves the current menu as it
    // was. Failing later, for want of readable entries, leaves no menu at all.
    if (data.isEmpty())
        return fail(QStringLiteral("is not in the language module"));
    DestroyMenu();
    CreatePopupMenu();
    int entries = 0;
    for (const QByteArray& raw : data.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line == QLatin1String("-")) {
            AppendMenu(MF_SEPARATOR);
            continue;
        }
        // Empty parts are skipped, so several tabs between the numbers still give two fields.
        // "120<TAB>45" becomes command 120 with text 45.
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        bool commandOk = false, textOk = false;
        const uint command = fields.size() == 2 ? fields[0].toUInt(&commandOk) : 0;
        const int text = fields.size() == 2 ? fields[1].toInt(&textOk) : 0;
        // Command 0 is refused because it means "nothing chosen" in tracking and "separator" in
        // GetMenuItemID; 65535 is the highest accepted.
        if (!commandOk || !textOk || command == 0 || command > 0xFFFF)
            continue; // a damaged line loses that entry only
        AppendMenu(enabledBy(owner, command) ? MF_STRING : MF_STRING | MF_GRAYED, command, CLoadStr(text));
        ++entries;
    }
    // Separators do not count as entries, so a resource of nothing but "-" lines fails too.
    if (entries == 0) {
        DestroyMenu();
        return fail(QStringLiteral("holds no entry that can be read"));
    }
    SetupOwnerDraw();
    return TRUE;
}

int CMenuOD::GetMenuItemCount() const
{
    // Separators are included, as they are in the positions the other getters take; -1 means there
    // is no menu.
    return m_menu ? int(m_menu->actions().size()) : -1;
}

UINT CMenuOD::GetMenuItemID(int pos) const
{
    if (!m_menu || pos < 0 || pos >= m_menu->actions().size())
        return 0;
    QAction* a = m_menu->actions()[pos];
    return a->isSeparator() ? 0 : a->data().toUInt();
}

QString CMenuOD::GetMenuString(int pos) const
{
    if (!m_menu || pos < 0 || pos >= m_menu->actions().size())
        return QString();
    return m_menu->actions()[pos]->text();
}

bool CMenuOD::IsChecked(int pos) const
{
    return m_menu && pos >= 0 && pos < m_menu->actions().size() && m_menu->actions()[pos]->isChecked();
}

bool CMenuOD::IsEnabled(int pos) const
{
    return m_menu && pos >= 0 && pos < m_menu->actions().size() && m_menu->actions()[pos]->isEnabled();
}

bool CMenuOD::IsSeparator(int pos) const
{
    return m_menu && pos >= 0 && pos < m_menu->actions().size() && m_menu->actions()[pos]->isSeparator();
}

void CMenuOD::SetupOwnerDraw()
{
    if (!m_menu)
        return;
    const QList<QAction*> actions = m_menu->actions();
    if (actions.size() >= 2 && actions[1]->isSeparator()) {
        // Bold is set on a copy, so GetFont keeps returning the regular font.
        QFont bold = m_font;
        bold.setBold(true);
        actions[0]->setFont(bold);
    }
}

UINT CMenuOD::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    if (!m_menu)
        return 0;
    // The script is shown the entry texts, one a line without separators, to match its answer
    // against.
    QString what = QStringLiteral("popup menu");
    for (QAction* a : m_menu->actions()) {
        if (!a->isSeparator())
            what += QStringLiteral("\n") + a->text();
    }
    int scripted = 0;
    if (ModalScript::TakeAnswer(nullptr, what, &scripted)) {
        // A scripted choice of a greyed entry counts as a dismissed menu and gives 0, as a user
        // could not pick it either.
        bool greyed = false;
        for (QAction* a : m_menu->actions())
            greyed = greyed || (!a->isSeparator() && !a->isEnabled() && a->data().toInt() == scripted);
        const UINT command = greyed ? 0 : UINT(scripted);
        return (flags & TPM_RETURNCMD) ? command : UINT(command != 0);
    }
    // A strict run never opens the menu, which would wait for a user.
    if (ModalScript::IsStrict())
        return (flags & TPM_RETURNCMD) ? UINT(ModalScript::Unanswered(what)) : 0;
    QPoint at(x, y);
    // With y 400 and a menu 120 pixels high, the top edge goes to 340.
    if (flags & TPM_VCENTERALIGN)
        at.setY(y - m_menu->sizeHint().height() / 2);
    (void)owner; // the menu is a window of its own, placed on the screen
    // Blocks until an entry is chosen or the menu is dismissed, which gives null and so command 0.
    // Without TPM_RETURNCMD the result only says whether something was chosen, 1 or 0.
    QAction* chosen = m_menu->exec(at);
    const UINT command = chosen && !chosen->isSeparator() ? chosen->data().toUInt() : 0;
    return (flags & TPM_RETURNCMD) ? command : UINT(command != 0);
}
