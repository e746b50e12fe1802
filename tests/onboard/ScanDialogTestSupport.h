#pragma once

// The scan wizard's pages under test: an application base with the
// program's texts and a unit service of the test's choosing, real modal
// runs, and the message boxes the pages show, answered and recorded.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/ScreenScale.h"
#include "onboard/scan/ScanParameters.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace scandlgtest {

// The screen as the program's frame sets it up, application font included,
// so that a picture shows what the user sees; the font is given back after.
struct ProgramScreen
{
    ProgramScreen(CQVBaseApp* app, int width, int height) { screenscale::Apply(app, width, height); }
    ~ProgramScreen() { screenscale::RestoreFont(); }
    ProgramScreen(const ProgramScreen&) = delete;
    ProgramScreen& operator=(const ProgramScreen&) = delete;
};

// A message box as the user saw it.
struct Box
{
    QString title;
    QString text;
};

class ScanDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = std::make_unique<dlgtest::TestApp>();
        app->Reset();
        units.SetUnitLen(UL_Metre);
        units.SetUnitAng(UA_DecDeg);
        units.SetPrecLen(3);
        units.SetPrecAng(6);
        app->SetUtility(&units);
        // The pages name their help only when it is there.
        ASSERT_TRUE(help.isValid());
        for (const char* page : {"screen-scan-settings.htm", "scan_extents.htm", "scan_extents_partial_dome.htm"}) {
            QFile f(help.filePath(QString::fromLatin1(page)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        host.helpFolder = help.path() + "/";
        SetDialogHost(&host);
        ModalScript::Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        ModalScript::Clear();
        SetDialogHost(nullptr);
        app->SetUtility(nullptr);
        app.reset();
        QCoreApplication::processEvents();
    }

    // The next message box is answered with result and recorded.
    void AnswerBox(int result = 1)
    {
        ModalScript::QueueAnswer([this, result](CDialog* d, const QString& text) {
            auto* x = dynamic_cast<CXGDialog*>(d);
            boxes.push_back({x ? x->GetTitle() : QString(), text});
            return result;
        });
    }

    // Types the text over the field's contents as a user does, so that the
    // page hears of the change; leaving it is left to the caller.
    static void Type(CWnd& field, const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(field.GetWidget());
        ASSERT_NE(e, nullptr);
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }
    // Moves the focus away from the field, which ends its edit.
    static void Leave(CWnd& field)
    {
        auto* e = qobject_cast<QLineEdit*>(field.GetWidget());
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->hasFocus());
        QTest::keyClick(e, Qt::Key_Tab);
        ASSERT_FALSE(e->hasFocus());
    }
    static void TypeAndLeave(CWnd& field, const QString& text)
    {
        Type(field, text);
        Leave(field);
    }
    static void PressRight(CXGDialog& dlg) { dlg.SendMessage(WM_COMMAND, XGDlg::IdRight, 0); }
    static void PressLeft(CXGDialog& dlg) { dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0); }

    std::unique_ptr<dlgtest::TestApp> app;
    CSurveyUtility units;
    dlgtest::TestHost host;
    QTemporaryDir help;
    std::vector<Box> boxes;
};

} // namespace scandlgtest
