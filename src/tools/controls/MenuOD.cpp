#include "tools/controls/MenuOD.h"

#include <QAction>
#include <QMenu>

#include "platform/mfc/ModalScript.h"
#include "platform/mfc/Wnd.h"

CMenuOD::CMenuOD() = default;

CMenuOD::~CMenuOD()
{
    DestroyMenu();
}

BOOL CMenuOD::CreatePopupMenu()
{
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
    a->setData(command);
    if (flags & MF_CHECKED) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return TRUE;
}

int CMenuOD::GetMenuItemCount() const
{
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
        QFont bold = m_font;
        bold.setBold(true);
        actions[0]->setFont(bold);
    }
}

UINT CMenuOD::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner)
{
    if (!m_menu)
        return 0;
    QString what = QStringLiteral("popup menu");
    for (QAction* a : m_menu->actions()) {
        if (!a->isSeparator())
            what += QStringLiteral("\n") + a->text();
    }
    int scripted = 0;
    if (ModalScript::TakeAnswer(nullptr, what, &scripted))
        return (flags & TPM_RETURNCMD) ? UINT(scripted) : UINT(scripted != 0);
    if (ModalScript::IsStrict())
        return (flags & TPM_RETURNCMD) ? UINT(ModalScript::Unanswered(what)) : 0;
    QPoint at(x, y);
    if (flags & TPM_VCENTERALIGN)
        at.setY(y - m_menu->sizeHint().height() / 2);
    (void)owner; // the menu is a window of its own, placed on the screen
    QAction* chosen = m_menu->exec(at);
    const UINT command = chosen && !chosen->isSeparator() ? chosen->data().toUInt() : 0;
    return (flags & TPM_RETURNCMD) ? command : UINT(command != 0);
}
