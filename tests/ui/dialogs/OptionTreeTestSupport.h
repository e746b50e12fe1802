/*
 * Builds a live option tree inside a host window that logs each notification, so tests can drive
 * rows with mouse and keys and then compare the codes. The fixture creates the host first, makes
 * it the tree's parent and notification target, inserts the rows, and clears the log last. A test
 * taps or types through the helpers, which turn a row into a point in the list widget, then reads
 * the host's log. Codes put into the host's cancel set beforehand are answered with 1.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <set>
#include <vector>

#include "DialogTestSupport.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTree.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"

namespace ottest {

// A page that hosts a tree: it records every notification and answers
// "cancel" to the codes it is told to.
class NotifyHost : public CWnd
{
public:
    struct Note
    {
        int code;
        COptionTreeItem* item;
        WPARAM wParam;
        std::uintptr_t idFrom;
        HWND from;
    };

    NotifyHost()
    {
        // The handler captures this, so the host must stay at its address while it can receive
        // messages. It reads lParam as NMOPTIONTREE without checking the sender.
        MapMessage(WM_NOTIFY, [this](WPARAM w, LPARAM l) {
            const auto* r = reinterpret_cast<const NMOPTIONTREE*>(l);
            const int code = int(r->hdr.code);
            // Logged before the answer is chosen, so a cancelled notification is counted too.
            log.push_back({code, r->otiItem, w, r->hdr.idFrom, r->hdr.hwndFrom});
            return LRESULT(cancel.count(code) ? 1 : 0);
        });
    }
    int Count(int code) const
    {
        int n = 0;
        for (const Note& note : log)
            n += note.code == code ? 1 : 0;
        return n;
    }
    // Gives the codes in order of arrival, repeats included, for checking a whole sequence.
    std::vector<int> Codes() const
    {
        std::vector<int> out;
        for (const Note& note : log)
            out.push_back(note.code);
        return out;
    }
    // An item that sent the code twice appears twice.
    std::vector<COptionTreeItem*> ItemsOf(int code) const
    {
        std::vector<COptionTreeItem*> out;
        for (const Note& note : log)
            if (note.code == code)
                out.push_back(note.item);
        return out;
    }

    std::vector<Note> log;
    // Read at each notification, so a change applies from the next one; while empty, the answer is
    // 0.
    std::set<int> cancel;
};

// A settings page as the program builds one: two categories with every row
// kind. The shown order is the order of the members below.
class TreeFixture
{
public:
    explicit TreeFixture(int cx = 320, int cy = 240, DWORD options = 24)
    {
        host.Create(nullptr, CRect(0, 0, cx, cy));
        tree.Create(0, CRect(0, 0, cx, cy), &host, options, OT_TREE_ID);
        tree.SetNotify(1, &host);
        // Each category goes in before its rows, because its pointer is passed as their parent.
        general = tree.InsertItem(new COptionTreeItem(), nullptr, "General");
        receiver = Insert(new COptionTreeItemStatic(), general, "Receiver");
        receiver->SetStaticText("R10 rover");
        receiver->CreateStaticItem();
        name = Insert(new COptionTreeItemEdit(), general, "Name");
        name->CreateEditItem(0, 0, 0);
        name->SetEditText("Base");
        height = Insert(new COptionTreeItemEdit(), general, "Antenna height");
        height->CreateEditItem(OT_EDIT_NUMERICAL, 0, 0);
        height->SetEditText("2");
        tilt = Insert(new COptionTreeItemCheckBox(), general, "Tilt");
        tilt->CreateCheckBoxItem(FALSE, OT_CHECKBOX_SHOWCHECK | OT_CHECKBOX_SHOWTEXT);
        tilt->SetCheckText("On", "Off");
        rate = Insert(new COptionTreeItemComboBox(), general, "Rate");
        rate->CreateComboItem(0);
        for (int hz : {1, 5, 10}) {
            const int i = rate->AddString(QString("%1 Hz").arg(hz));
            // The item data holds the rate itself: "5 Hz" carries 5, whatever index AddString gave
            // it.
            rate->SetItemData(i, hz);
        }
        rate->SetCurSel(0);
        serial = Insert(new COptionTreeItemEdit(), general, "Serial");
        serial->CreateEditItem(OT_EDIT_READONLY, 0, 0);
        serial->SetEditText("4711");
        radio = tree.InsertItem(new COptionTreeItem(), nullptr, "Radio");
        channel = Insert(new COptionTreeItemEdit(), radio, "Channel");
        channel->CreateEditItem(0, 0, 0);
        channel->SetEditText("12");
        password = Insert(new COptionTreeItemEdit(), radio, "Password");
        password->CreateEditItem(OT_EDIT_PASSWORD, 0, 0);
        password->SetEditText("secret");
        tree.ExpandAll();
        host.ShowWindow(SW_SHOW);
        // Drops what was logged during the build, so a test counts only its own actions.
        host.log.clear();
    }

    template <class T>
    T* Insert(T* item, COptionTreeItem* parent, const QString& label)
    {
        // The cast relies on InsertItem handing back the item it was given.
        return static_cast<T*>(tree.InsertItem(item, parent, label));
    }

    // Fixed list of all ten rows in insertion order, whatever is expanded; Shown() instead walks
    // what the tree displays.
    std::vector<COptionTreeItem*> Rows()
    {
        return {general, receiver, name, height, tilt, rate, serial, radio, channel, password};
    }
    std::vector<COptionTreeItem*> Shown()
    {
        std::vector<COptionTreeItem*> out;
        for (COptionTreeItem* i = tree.GetFirstShown(); i; i = i->GetNextShown())
            out.push_back(i);
        return out;
    }

    bool Activate()
    {
        host.GetWidget()->activateWindow();
        return QTest::qWaitForWindowActive(host.GetWidget());
    }
    QWidget* List() { return tree.GetList().GetWidget(); }
    int RowMid(COptionTreeItem* item) const
    {
        // Content position to list position: y 100, scroll offset 40 and height 20 give 70.
        // Nothing scrolls the row into view first.
        return item->GetPosition().y - tree.GetScrollOffset() + item->GetRowHeight() / 2;
    }
    // A tap into the label part, or into the value part of a row.
    void TapLabel(COptionTreeItem* item) { Tap(QPoint(DlgScaleX(16) + DlgScaleX(10), RowMid(item))); }
    void TapValue(COptionTreeItem* item)
    {
        Tap(QPoint(tree.GetLabelColumn() + DlgScaleX(5) + DlgScaleX(10), RowMid(item)));
    }
    void Tap(QPoint pt) { QTest::mouseClick(List(), Qt::LeftButton, Qt::NoModifier, pt); }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // An open editor with the focus gets the key; the list gets it only when no widget has the
        // focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : List();
        QTest::keyClick(target, Qt::Key(key), mods);
    }
    // Needs an active window, as Qt reports no focus widget otherwise; call Activate() first.
    bool Editing(CWnd* item)
    {
        return qvtest::PumpUntil([&] {
            return item->GetWidget()->isVisible() && QApplication::focusWidget() == item->GetWidget();
        }, 3000);
    }

    // Declared before the tree, so it is destroyed after it and outlives its child.
    NotifyHost host;
    COptionTree tree;
    COptionTreeItem* general;
    COptionTreeItemStatic* receiver;
    COptionTreeItemEdit* name;
    COptionTreeItemEdit* height;
    COptionTreeItemCheckBox* tilt;
    COptionTreeItemComboBox* rate;
    COptionTreeItemEdit* serial;
    COptionTreeItem* radio;
    COptionTreeItemEdit* channel;
    COptionTreeItemEdit* password;
};

} // namespace ottest
