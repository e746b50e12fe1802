#pragma once

#include <QStringList>

#include "platform/mfc/Wnd.h"
#include "tools/controls/MenuOD.h"

// A popup menu of up to 16 text entries shown at a screen position, with an
// optional title entry; the map offers the points under a tap through it.
class CMenuPopup : public CWnd
{
public:
    static constexpr int MaxEntries = 16;
    static constexpr UINT FirstCommand = 2413;

    CMenuPopup();
    ~CMenuPopup() override;

    // 1 on success, 0 when an entry could not be added.
    int Build(const QStringList& entries, int hasTitle, int marked);
    // The chosen entry counted without the title, -1 for the title or none.
    int Track(int x, int y, CWnd* owner);

    // Where the menu goes for a reference rectangle: x below 0 centres it,
    // a menu passing the right edge is moved left; the menu is centred on y
    // and kept inside the rectangle's top and bottom.
    static CPoint Place(const CRect& reference, int x, int y, int width, int height);

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const CMenuOD& GetMenu() const { return m_menu; }

private:
    CMenuOD m_menu;
    int m_hasTitle = 0;
    int m_width = 0;
    int m_height = 0;
    int m_marked = -1;
};
