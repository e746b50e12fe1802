/*
 * Fills a popup menu from a list of texts, then shows it next to a point and reports the pick as
 * an index. Build must come before Track, because it adds the entries and measures the width and
 * height that Track hands to Place. Command numbers link the two: Build counts up from
 * FirstCommand and Track subtracts it again.
 */
#include "menus/MenuPopup.h"

#include <QFontMetrics>

#include "platform/mfc/App.h"
#include "ui/dialogs/DialogHost.h"

CMenuPopup::CMenuPopup()
{
    m_menu.CreatePopupMenu();
}

CMenuPopup::~CMenuPopup()
{
    m_menu.DestroyMenu();
}

int CMenuPopup::Build(const QStringList& entries, int hasTitle, int marked)
{
    m_hasTitle = hasTitle;
    m_marked = marked;
    m_width = 0;
    m_height = 0;
    const QFontMetrics fm(m_menu.GetFont());
    const int t = hasTitle ? 1 : 0;
    const int count = int(qMin<qsizetype>(entries.size(), MaxEntries));
    for (int i = 0; i < count; ++i) {
        BOOL ok = TRUE;
        // The title gets command 0, which Track reads as no choice, so it can never come back as
        // an entry.
        if (t && i == 0) {
            ok = m_menu.AppendMenu(MF_STRING, 0, entries[i]) && m_menu.AppendMenu(MF_SEPARATOR);
        } else {
            // Numbering skips the title: with a title, entries[1] gets k 0 and command 2413.
            // marked counts the same way.
            const int k = i - t;
            const UINT flags = MF_STRING | ((marked >= 0 && k == marked) ? MF_CHECKED : 0);
            ok = m_menu.AppendMenu(flags, FirstCommand + UINT(k), entries[i]);
        }
        if (!ok)
            return 0;
        m_width = qMax(m_width, fm.horizontalAdvance(entries[i]));
        m_height += fm.height();
    }
    m_width += 12;
    return 1;
}

CPoint CMenuPopup::Place(const CRect& ref, int x, int y, int width, int height)
{
    if (x < 0)
        x = (ref.left + ref.right) / 2 - width / 2;
    else if (x + width > ref.right)
        x = ref.right - width;
    if (y < 0) {
        y = (ref.top + ref.bottom) / 2;
    } else {
        // y is the menu's middle. For height 101 the halves are 50 and 51; with bottom 480 and y
        // 470, 470 + 51 passes the edge and y becomes 429. The top is checked last, so it wins
        // when the menu is too tall for both.
        const int half = height / 2;
        if (y + (height - half) > ref.bottom)
            y = ref.bottom - (height - half);
        if (y + half - height < ref.top)
            y = ref.top + (height - half);
    }
    return CPoint(x, y);
}

int CMenuPopup::Track(int x, int y, CWnd* owner)
{
    CWnd* ref = owner ? owner : AfxGetMainWnd();
    // Without a window to refer to, the program's screen stands in.
    const CRect r = ref && ref->IsCreated() ? ref->GetWindowRect() : GetDialogHost().GetScreenRect();
    const CPoint at = Place(r, x, y, m_width, m_height);
    m_menu.SetupOwnerDraw();
    const UINT command = m_menu.TrackPopupMenu(TPM_RETURNCMD | TPM_VCENTERALIGN, at.x, at.y, ref);
    const int index = int(command) - int(FirstCommand);
    if (command == 0 || index < 0 || index >= m_menu.GetMenuItemCount())
        return -1;
    return index;
}
