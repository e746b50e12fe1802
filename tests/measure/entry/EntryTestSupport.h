#pragma once

#include "../../ui/dialogs/DialogTestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QRect>
#include <functional>
#include <vector>

#include "measure/entry/EntryDialog.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/units/CSurveyUtility.h"

namespace entrytest {

using namespace dlgtest;

// The dialogs on the test's unit service (metres, three places unless a
// case changes it) and driver; message boxes are recorded as they come.
class EntryTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        units.SetUnitLen(UL_Metre, 0);
        units.SetPrecLen(3, 0);
        units.SetMessageHook([this](const UnitsMessage& m) { unitMessages.push_back(m.text); });
        App().SetUtility(&units);
        ASSERT_TRUE(help.isValid());
        for (const char* page :
             {"measurement_mode_distance_offset.htm", "measurement_mode_manual_distance.htm",
              "measurement_mode_manual_entry.htm", "Screen-EditTarget.htm", "Screen-EditTarget-Tolvane.htm",
              "Screen-EditTarget-Pellago.htm", "Screen-TM-NewTarget.htm", "Screen-TM-NewTarget-Tolvane.htm",
              "Screen-TM-NewTarget-Pellago.htm"}) {
            QFile file(help.filePath(QString::fromLatin1(page)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("<html></html>");
        }
        host.helpFolder = help.path() + "/";
    }
    void TearDown() override
    {
        App().SetUtility(nullptr);
        t2Services().saveSettings = nullptr;
        DialogTest::TearDown();
    }
    // Runs the dialog; act drives it once it is up and gives the answer.
    int Run(CEntryDialog& dlg, std::function<int()> act)
    {
        dlg.SetUnits(&units);
        ModalScript::QueueAnswer([act](CDialog*, const QString&) { return act(); });
        return dlg.DoModal();
    }
    // A real modal run on the test's units (dlgtest::RunShown).
    int RunShown(CEntryDialog& dlg, std::function<void()> act)
    {
        dlg.SetUnits(&units);
        return dlgtest::RunShown(dlg, std::move(act));
    }
    static void Press(CWnd& dlg, int button) { dlg.SendMessage(WM_COMMAND, WPARAM(button), 0); }
    // The next message box: its text is kept, it is closed.
    void Record()
    {
        ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
            messages.append(text);
            return 0;
        });
    }
    // Types the text and leaves the field.
    static void Leave(CEditEx& edit, const QString& typed)
    {
        edit.SetWindowText(typed);
        edit.OnFocusOut();
    }
    static void Click(CWnd& dlg, UINT id) { dlg.SendMessage(WM_COMMAND, WPARAM(id), 0); }
    // The control that holds the keyboard focus is the edit.
    static bool HasFocus(CEditEx& edit)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == edit.GetWidget() || edit.GetWidget()->isAncestorOf(focus));
    }
    QString Len(double metres) const { return units.FormatLength(metres, 0, UL_Metre, UL_Job, -1); }

    CSurveyUtility units;
    QTemporaryDir help;
    QStringList messages;
    std::vector<QString> unitMessages;
};

// Widgets shown inside the dialog's client area and clear of each other.
inline void ExpectLaidOut(CWnd& dlg, const std::vector<CWnd*>& controls)
{
    const QRect area = dlg.GetWidget()->rect();
    std::vector<QRect> rects;
    for (CWnd* c : controls) {
        if (!c->IsWindowVisible())
            continue;
        const QRect r = c->GetWidget()->geometry();
        EXPECT_FALSE(r.isEmpty()) << c->GetDlgCtrlID();
        EXPECT_TRUE(area.contains(r)) << c->GetDlgCtrlID();
        for (const QRect& other : rects)
            EXPECT_FALSE(r.intersects(other)) << c->GetDlgCtrlID();
        rects.push_back(r);
    }
}

} // namespace entrytest
