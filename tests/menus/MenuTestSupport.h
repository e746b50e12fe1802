#pragma once

#include <QFontMetrics>
#include <QToolButton>

#include <functional>
#include <ostream>

#include "menus/Menu1Dlg.h"
#include "menus/Menu2Dlg.h"
#include "menus/MenuHost.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/DialogTestSupport.h"

inline void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace menutest {

using namespace dlgtest;

// Answers the next menu run by acting on the laid-out menu; the act gives
// the result the run would have had.
inline void QueueMenuAnswer(std::function<int(CMenu1Dlg&)> act)
{
    ModalScript::QueueAnswer([act = std::move(act)](CDialog* dlg, const QString&) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
        if (!menu) {
            ADD_FAILURE() << "a menu was expected";
            return IDCANCEL;
        }
        menu->EnsureLaidOut();
        return act(*menu);
    });
}

// Presses the button of the item with that id; the result the run has.
inline int PressItem(CMenu1Dlg& m, int id)
{
    CMenu2Dlg* s = m.GetSurface();
    for (int n = 0; s && n < s->GetButtonCount(); ++n) {
        if (m.GetItemId(s->MapButtonToItem(n)) == id) {
            m.SendMessage(WM_COMMAND, MenuGrid::FirstButtonId + UINT(n), 0);
            return CMenu1Dlg::ResultChosen;
        }
    }
    ADD_FAILURE() << "no item with id " << id;
    m.OnCancel();
    return CMenu1Dlg::ResultCancel;
}

// The surface's button n as a tool button; null, with a failure, when it is none.
inline QToolButton* SurfaceToolButton(CMenu1Dlg& m, int n)
{
    auto* b = qobject_cast<QToolButton*>(m.GetSurface()->GetButton(n)->GetWidget());
    if (!b)
        ADD_FAILURE() << "button " << n << " is no tool button";
    return b;
}

// A menu button shows its whole label beside its icon.
inline void ExpectButtonReadable(const QToolButton& b)
{
    const QFontMetrics fm(b.font());
    EXPECT_LE(fm.horizontalAdvance(b.text()) + b.iconSize().width() + 12, b.geometry().width())
        << "label cut: " << b.text().toStdString();
    EXPECT_FALSE(b.text().isEmpty());
    EXPECT_FALSE(b.icon().isNull()) << b.text().toStdString();
}

// Chooses the item with that id by pressing its button.
inline void QueueChooseId(int id)
{
    QueueMenuAnswer([id](CMenu1Dlg& m) { return PressItem(m, id); });
}

class MenuTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetMenuHost(nullptr);
        CMenu2Dlg::SetTickSource(nullptr);
    }
    void TearDown() override
    {
        CMenu2Dlg::SetTickSource(nullptr);
        SetMenuHost(nullptr);
        DialogTest::TearDown();
    }
};

} // namespace menutest
