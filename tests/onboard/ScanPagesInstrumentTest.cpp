// The scan pages' measuring buttons against the scripted scanning total
// station behind the controller's local instrument service: corners aimed
// and added, the laser pointer, and the reference distance measured into
// the resolution page in a feet job.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ScanConnectedApp.h"
#include "ScanInstrument.h"
#include "app/commands/CommandsFixture.h"
#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanExtentsDlg.h"
#include "onboard/scan/dialogs/ScanSetPage.h"
#include "onboard/scan/dialogs/ScanSettingsDlg.h"
#include "platform/mfc/ModalScript.h"
#include "support/LoopbackInstrument.h"
#include "support/StatusStepper.h"
#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using scantest::kScanner;

// Tests find out what a button sent by position in the service's command log: Mark before the
// click, SentSince after it, so the traffic of the connection and of earlier steps does not count.
class ScanPagesInstrument : public scantest::ScanConnectedApp
{
protected:
    void SetUp() override
    {
        // RunningApp's step is called by name because the connection is made below, with this
        // fixture's own script. A fatal assertion only returns from the function it stands in, so
        // HasFatalFailure is asked before going on.
        RunningApp::SetUp();
        if (HasFatalFailure())
            return;
        // The wrapper keeps its own copy of the script, and the script shares ownership of the
        // scanner. What a test sets on the scanner later still shows in the answers.
        auto base = ScanInstrument::Script(scanner);
        // The reflectorless distance answers 20 m rather than the usual 10.
        ConnectScanner([base](const QByteArray& cmd) {
            // The base script answers first, then only the distance inside a 2108 reply is
            // rewritten. When that call is silent the list is empty and stays so.
            QList<QByteArray> out = base(cmd);
            if (cmd.startsWith("%R1Q,2108,"))
                for (QByteArray& line : out)
                    line.replace(",1.5,10", ",1.5,20");
            return out;
        });
        if (HasFatalFailure())
            return;
        // Tests start from a metre job. The unit is the application's and not the dialog's, so
        // TearDown sets it back after the test that works in feet.
        app->GetUtility()->SetUnitLen(UL_Metre, 0);
    }
    void TearDown() override
    {
        // The instrument is disconnected while the application still exists.
        DisconnectScanner();
        app->GetUtility()->SetUnitLen(UL_Metre, 0);
        RunningApp::TearDown();
    }
    int Mark() const { return int(service->inst.Commands().size()); }
    // The commands are joined without a separator, so a size of 0 means that nothing was sent
    // after the mark.
    QByteArray SentSince(int mark) const { return service->inst.Commands().mid(mark).join(); }
    void AnswerBox(QStringList& texts, int result = 1)
    {
        // The queued answer holds the caller's list by reference, so the list must outlive the
        // dialog run. It has to be queued before the click that raises the box.
        ModalScript::QueueAnswer([&texts, result](CDialog*, const QString& text) {
            texts << text;
            return result;
        });
    }
    static void Click(CWnd& button) { QTest::mouseClick(button.GetWidget(), Qt::LeftButton); }

    // The dialogs get a pointer to this record and write into it, so the tests can check it after
    // the dialog has closed.
    CScanParameters record;
};

TEST_F(ScanPagesInstrument, MeasuredCornersOpenNextAndAThirdAsksForAPolygon)
{
    for (const int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        // The pass answered with 1 leaves a polygon of three points behind, so the next pass needs
        // a new record and new readings.
        record = CScanParameters();
        record.SetScanType(CScanParameters::TypeRectangle);
        scanner->SetReadings({12.0, 48.0, 75.0}, 75.0);
        CScanExtentsDlg dlg;
        dlg.SetParameters(&record);
        QStringList boxes;
        // The starting values are the opposite of what is expected, so steps that never ran cannot
        // pass the checks below.
        int afterTwo = 0, measuredOnNo = -1;
        bool nextAfterOne = true, nextAfterTwo = false;
        dlgtest::RunShown(dlg, [&] {
            Click(dlg.AddButton());
            nextAfterOne = dlg.GetRightButton()->IsWindowEnabled() != FALSE;
            Click(dlg.AddButton());
            afterTwo = record.GetPointCount();
            nextAfterTwo = dlg.GetRightButton()->IsWindowEnabled() != FALSE;
            // The answer is queued only for the third click, because two corners must be taken
            // without a question.
            AnswerBox(boxes, answer);
            const int mark = Mark();
            Click(dlg.AddButton());
            if (answer == 0)
                measuredOnNo = int(SentSince(mark).size());
            dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
        });
        EXPECT_EQ(afterTwo, 2);
        EXPECT_FALSE(nextAfterOne);
        EXPECT_TRUE(nextAfterTwo);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], CLoadStr(15768));
        if (answer == 1) {
            EXPECT_EQ(record.GetScanType(), CScanParameters::TypePolygon);
            ASSERT_EQ(record.GetPointCount(), 3);
        } else {
            EXPECT_EQ(record.GetScanType(), CScanParameters::TypeRectangle);
            EXPECT_EQ(record.GetPointCount(), 2);
            // Nothing was asked of the instrument.
            EXPECT_EQ(measuredOnNo, 0);
        }
        // The corners are the instrument's directions, as it aimed.
        double hz = 0, v = 0;
        record.GetPointData(1, &hz, &v);
        EXPECT_NEAR(v, 88.0, 1e-6);
        double hz0 = 0;
        record.GetPointData(0, &hz0, nullptr);
        // The difference is checked because an orientation offset would be in both angles and
        // cancels out. The scripted readings 12 and 48 lie 36 degrees apart, far above the limit
        // of 1.
        EXPECT_GT(std::fabs(hz - hz0), 1.0);
    }
}

TEST_F(ScanPagesInstrument, TheLaserButtonSwitchesThePointerOn)
{
    // The scripted scanner reports no pointer, so the connect dropped its
    // commands; one that has a pointer gets them back here.
    auto slot = [](T2CommandSlot& s, const char* text) {
        // Length leaves out the closing zero, but the copy includes it: the 18 characters of the
        // "on" command take 19 bytes of Text.
        s.Length = int(std::strlen(text));
        std::memcpy(s.Text, text, size_t(s.Length) + 1);
    };
    slot(t->ModelRecord().LaserPointerOnCommand, "%R1Q,1004,1004:1\r\n");
    slot(t->ModelRecord().LaserPointerOffCommand, "%R1Q,1004,1004:0\r\n");
    const QByteArray on("%R1Q,1004,1004:1");
    record.SetScanType(CScanParameters::TypePolygon);
    CScanExtentsDlg dlg;
    dlg.SetParameters(&record);
    QByteArray sent;
    dlgtest::RunShown(dlg, [&] {
        // The mark is taken with the dialog already open, so only what the click sends is looked
        // at.
        const int mark = Mark();
        Click(dlg.LaserButton());
        sent = SentSince(mark);
        dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
    });
    EXPECT_TRUE(sent.contains(on.trimmed())) << sent.toStdString();
    EXPECT_EQ(record.GetPointCount(), 0);
}

TEST_F(ScanPagesInstrument, TheMeasuredReferenceIsKeptInMetresAndShownInTheJobsUnit)
{
    // The unit is set before the dialog is made, so the page is built in feet: 20 m / 0.3048006096
    // = 65.6167, shown as 65.617.
    app->GetUtility()->SetUnitLen(UL_UsFoot, 0);
    CScanSettingsDlg dlg;
    dlg.SetParameters(&record, 0);
    QString shown;
    double afterSpacing = 0;
    dlgtest::RunShown(dlg, [&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
        auto& p = *static_cast<CScanSetPage_Res*>(dlg.Tabs().GetPage(CScanSetTabCtrl::PageRes));
        Click(p.MeasureButton());
        shown = p.Edit(CScanSetPage_Res::FieldRef).GetWindowText();
        // 0.1 m typed in US feet.
        auto* e = qobject_cast<QLineEdit*>(p.Edit(CScanSetPage_Res::FieldHzSpacing).GetWidget());
        e->setFocus();
        e->selectAll();
        // The six decimals typed, 0.328083, are about 1e-7 m short of 0.1 m. At 20 m that shifts
        // the angle by about 3e-7 degrees, inside the tolerance of 1e-6.
        QTest::keyClicks(e, QString::number(0.1 / 0.3048006096012192, 'f', 6));
        // Another tab writes what was typed.
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageDist);
        afterSpacing = record.GetHzResolution();
        dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
    });
    EXPECT_NEAR(record.GetRefDistance(), 20.0, 1e-6);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("65.617"))) << shown.toStdString();
    // The angle that 0.1 m gives at 20 m, whatever the job's unit.
    EXPECT_NEAR(afterSpacing, std::asin(0.1 / 20.0) * 180.0 / M_PI, 1e-6);
}

TEST_F(ScanPagesInstrument, AMeasurementThatFailsLeavesTheReferenceDistance)
{
    t->Disconnect();
    // 33 is neither the default reference nor the scripted distance, both 20, so a reset or a
    // measurement would show.
    record.SetRefDistance(33.0);
    CScanSettingsDlg dlg;
    dlg.SetParameters(&record, 0);
    QStringList boxes;
    QString shown;
    dlgtest::RunShown(dlg, [&] {
        dlg.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
        auto& p = *static_cast<CScanSetPage_Res*>(dlg.Tabs().GetPage(CScanSetTabCtrl::PageRes));
        AnswerBox(boxes);
        Click(p.MeasureButton());
        shown = p.Edit(CScanSetPage_Res::FieldRef).GetWindowText();
        dlg.SendMessage(WM_COMMAND, XGDlg::IdLeft, 0);
    });
    // The driver said why; the page keeps what it had.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], CLoadStr(15748));
    EXPECT_DOUBLE_EQ(record.GetRefDistance(), 33.0);
    EXPECT_EQ(shown, app->GetUtility()->FormatLength(33.0, 0, UL_Metre, UL_Job, -1));
}

} // namespace
