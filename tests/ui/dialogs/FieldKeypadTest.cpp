// The keypad for a field: which fields it opens for, what it hands the
// keypad, and how the text comes back (as if typed and ended with Enter).
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "tools/controls/EditEx.h"
#include "tools/controls/GridCell.h"
#include "tools/controls/GridCtrl.h"
#include "ui/dialogs/FieldKeypad.h"
#include "ui/dialogs/KeyPadDlg.h"

using namespace dlgtest;

namespace {

class FieldKeypad : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        page.Create(nullptr, CRect(0, 0, 320, 240));
    }
    void TearDown() override
    {
        page.DestroyWindow();
        DialogTest::TearDown();
    }
    // The keypad answers with a text and a result, and tells what it was given.
    void Answer(const QString& text, int result)
    {
        ModalScript::QueueAnswer([this, text, result](CDialog* dlg, const QString&) {
            auto* k = dynamic_cast<CKeyPadDlg*>(dlg);
            EXPECT_NE(k, nullptr);
            if (k) {
                given = k->m_strText;
                digits = k->m_bDigitsOnly;
                password = k->m_bPassword;
                limit = k->m_nLimitText;
                k->m_strText = text;
            }
            return result;
        });
    }
    static void Settle() { QCoreApplication::processEvents(); }

    CWnd page;
    QString given;
    bool digits = false, password = false;
    int limit = 0;
};

TEST_F(FieldKeypad, EditFieldsGetTheTextBackAsTypedAndEnded)
{
    struct Case
    {
        const char* name;
        bool readOnly, disabled, noEnter;
        int result;
        QString expectText;
        bool expectRun, expectEnded;
    };
    const Case cases[] = {
        {"plain field, OK", false, false, false, IDOK, "4711", true, true},
        {"plain field, Cancel", false, false, false, IDCANCEL, "12", true, false},
        {"read-only", true, false, false, IDOK, "12", false, false},
        {"disabled", false, true, false, IDOK, "12", false, false},
        {"field that takes no Enter", false, false, true, IDOK, "4711", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEditEx edit;
        edit.Create(&page, CRect(0, 0, 100, 20), 744);
        edit.SetWindowText("12");
        edit.SetReadOnly(c.readOnly);
        edit.EnableWindow(!c.disabled);
        given.clear();
        if (c.expectRun)
            Answer("4711", c.result);
        const int ran = RunKeypadForField(&edit, 1, 1, 8, [&](CWnd* w) { return c.noEnter && w == &edit; });
        Settle(); // the posted Enter
        EXPECT_EQ(ran, c.expectRun && c.result == IDOK ? 1 : 0);
        EXPECT_EQ(edit.GetWindowText(), c.expectText);
        EXPECT_EQ(edit.IsEditEnded(), c.expectEnded);
        EXPECT_FALSE(edit.GetKeypadMarker()) << "a set marker is used up by the Enter";
        if (c.expectRun) {
            EXPECT_EQ(given, "12");
            EXPECT_TRUE(digits);
            EXPECT_TRUE(password);
            EXPECT_EQ(limit, 8);
        }
        edit.DestroyWindow();
    }
}

TEST_F(FieldKeypad, OnlyEditableGridCellsAndEditWindowsOpenIt)
{
    CGridCtrl grid;
    grid.Create(&page, CRect(0, 0, 300, 200), 1150);
    grid.SetColumnCount(2);
    grid.SetFixedRowCount(1);
    grid.SetRowCount(3);
    grid.SetEditable(TRUE);
    grid.SetItemText(1, 1, "5.000");
    grid.SetItemText(2, 1, "6.000");
    grid.SetItemState(2, 1, GVIS_READONLY);

    grid.SetFocusCell(1, 1);
    Answer("7.250", IDOK);
    EXPECT_EQ(RunKeypadForField(&grid, 1, 0, -1), 1);
    Settle();
    EXPECT_EQ(given, "5.000");
    EXPECT_EQ(grid.GetItemText(1, 1), "7.250");
    EXPECT_TRUE(grid.IsEditEnded());
    EXPECT_FALSE(grid.GetKeypadMarker());

    grid.SetFocusCell(2, 1); // not editable: no keypad (strict mode fails a run)
    EXPECT_EQ(RunKeypadForField(&grid, 1, 0, -1), 0);
    EXPECT_EQ(grid.GetItemText(2, 1), "6.000");

    CStatic label;
    label.Create(&page, CRect(0, 0, 50, 20));
    EXPECT_EQ(RunKeypadForField(&label, 0, 0, -1), 0);
    EXPECT_EQ(RunKeypadForField(nullptr, 0, 0, -1), 0);
    label.DestroyWindow();
    grid.DestroyWindow();
}

TEST_F(FieldKeypad, TheDialogHostPassesTheNumberStyleOn)
{
    CEditEx edit;
    edit.Create(&page, CRect(0, 0, 100, 20), 744);
    SetDialogHost(nullptr); // the default host, which calls the application
    GetDialogHost().OpenKeypadForControl(&edit, 1);
    GetDialogHost().OpenKeypadForControl(&edit, 0);
    SetDialogHost(&host);
    ASSERT_EQ(App().keypadRuns.size(), 2u);
    EXPECT_EQ(App().keypadRuns[0].field, &edit);
    EXPECT_EQ(App().keypadRuns[0].digitsOnly, 1);
    EXPECT_EQ(App().keypadRuns[0].password, 0);
    EXPECT_EQ(App().keypadRuns[0].limit, -1);
    EXPECT_EQ(App().keypadRuns[1].digitsOnly, 0);
    edit.DestroyWindow();
}

} // namespace
