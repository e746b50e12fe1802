#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "platform/mfc/Geometry.h"
#include "platform/mfc/WinTypes.h"

class CWnd;
class QAction;
class QMenu;

// Menu-entry flags and tracking flags as the callers pass them.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_RETURNCMD = 0x0100;

// The tools library's popup menu whose entries it draws itself: text
// entries with a command number and a check mark, and separators.
class CMenuOD
{
public:
    CMenuOD();
    ~CMenuOD();
    CMenuOD(const CMenuOD&) = delete;
    CMenuOD& operator=(const CMenuOD&) = delete;

    BOOL CreatePopupMenu();
    // Builds the popup menu of that number from the language module (the
    // translation's, else the English one): its "menu" resource holds one
    // entry a line, "<command><TAB><text number>", or "-" for a separator.
    // With an owner, an entry whose update handler disables it is greyed.
    // FALSE, with the reason in *error, when the module holds no such menu
    // or no entry of it can be read.
    BOOL LoadMenu(UINT menuId, CWnd* owner = nullptr, QString* error = nullptr);
    void DestroyMenu();
    bool IsCreated() const { return m_menu != nullptr; }
    // FALSE when there is no menu.
    BOOL AppendMenu(UINT flags, UINT command = 0, const QString& text = QString());
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int pos) const;      // 0 for a separator
    QString GetMenuString(int pos) const;
    bool IsChecked(int pos) const;
    bool IsSeparator(int pos) const;
    bool IsEnabled(int pos) const;

    // The font the entries are drawn in; measure with it.
    const QFont& GetFont() const { return m_font; }
    // Prepares the drawing before a track: the first entry, when it is a
    // title followed by a separator, is drawn bold.
    void SetupOwnerDraw();

    // Shows the menu with its top-left corner at (x, y) on the screen, or
    // centred vertically on y with TPM_VCENTERALIGN. With TPM_RETURNCMD the
    // chosen command comes back, 0 when the menu was dismissed. Scripted
    // runs take their answer (a command number) from the modal script; a
    // greyed entry cannot be chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner);
    QMenu* GetMenu() const { return m_menu.get(); }

private:
    std::unique_ptr<QMenu> m_menu;
    QFont m_font;
};
