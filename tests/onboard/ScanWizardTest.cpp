// The scan wizard end to end in the onboard program, against the scripted
// scanning total station on the controller's local link: every page is
// answered through its own controls, the progress comes from the status
// thread, and the raw file and the LandXML export are read back.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ScanConnectedApp.h"
#include "ScanInstrument.h"
#include "app/MainFrame.h"
#include "app/commands/CommandsFixture.h"
#include "job/RawTestSupport.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "menus/MenuTestSupport.h"
#include "onboard/scan/ScanDriver.h"
#include "onboard/scan/ScanParameters.h"
#include "onboard/scan/dialogs/ScanExtentsDlg.h"
#include "onboard/scan/dialogs/ScanManualDlg.h"
#include "onboard/scan/dialogs/ScanSetPage.h"
#include "onboard/scan/dialogs/ScanSettingsDlg.h"
#include "onboard/scan/wizard/ScanCompleteDlg.h"
#include "onboard/scan/wizard/ScanControlDlg.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "support/OrientedStation.h"
#include "support/TestSupport.h"
#include "support/Xmllint.h"
#include "tools/Subject.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/T2ScanDlg.h"
#include "ScanDialogTestSupport.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace {

using scantest::kScanner;
using Answer = std::function<int(CDialog*)>;

// The buttons of the control page as the user sees them.
struct Buttons
{
    bool back, right, start, abort, pause;
    bool operator==(const Buttons&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Buttons& b)
{
    return os << "back " << b.back << " right " << b.right << " start " << b.start << " abort " << b.abort
              << " pause " << b.pause;
}

Buttons ButtonsOf(CScanControlDlg& c)
{
    auto on = [](CWnd* w) { return w && w->IsWindowEnabled() != FALSE; };
    return {on(c.GetLeftButton()), on(c.GetRightButton()), on(&c.StartButton()), on(&c.AbortButton()),
            on(&c.PauseButton())};
}

void Click(CWnd& page, UINT id)
{
    page.SendMessage(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0);
}

class ScanWizard : public scantest::ScanConnectedApp
{
protected:
    void SetUp() override
    {
        StartConnected();
        if (HasFatalFailure())
            return;
        app->GetUtility()->SetUnitLen(UL_Metre, 0);
        ctrl = app->GetTraverseCtrl();
        ASSERT_NE(ctrl, nullptr);
        // The set-up left the circle in azimuths: nothing to turn.
        ctrl->GetPreparedSetup().CircleMode = 0;
        Pnt station("ST1", 512.3, 2048.7, 101.2);
        ASSERT_EQ(doc->GetPoints()->AddPoint(&station, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        OrientNorth(ctrl->GetCurrentOrientation(), "ST1", 1.6);
        ASSERT_NE(app->GetMainFrame(), nullptr);
        subject = app->GetMainFrame()->GetScanSubject();
        ASSERT_NE(app->GetRawFile(), nullptr);
        rawPath = app->GetRawFile()->GetPath();
        // The set-up's record, as the station set-up leaves it in the job.
        ASSERT_EQ(app->GetRawFile()->WriteRecordText(QStringLiteral("OC,OPST1,N 2048.7000,E 512.3000,EL101.2000,--")), 1);
    }
    void TearDown() override
    {
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "a queued answer was not used";
        DisconnectScanner();
        RunningApp::TearDown();
    }

    void Queue(Answer a)
    {
        ModalScript::QueueAnswer([a = std::move(a)](CDialog* d, const QString&) { return a(d); });
    }
    // The settings page: the type chosen on its first tab and written by a
    // switch of tab, then left (IDOK, its left button) or Next (IDCANCEL).
    void AnswerSettings(int type, int result, CScanParameters* seen = nullptr)
    {
        Queue([type, result, seen](CDialog* d) {
            auto* s = dynamic_cast<CScanSettingsDlg*>(d);
            EXPECT_NE(s, nullptr) << "not the settings page";
            if (!s)
                return int(IDCANCEL);
            if (seen)
                *seen = *s->GetParameters();
            ChooseType(*s, type);
            return result;
        });
    }
    // The type chosen on the settings' first tab, written by a switch of tab.
    static void ChooseType(CScanSettingsDlg& s, int type)
    {
        auto& p = *static_cast<CScanSetPage_Type*>(s.Tabs().GetPage(CScanSetTabCtrl::PageType));
        s.Tabs().SelectPage(CScanSetTabCtrl::PageType);
        dlgtest::ChooseInList(p, p.TypeList(), CScanSetPage_Type::IdType, type);
        s.Tabs().SelectPage(CScanSetTabCtrl::PageRes);
    }
    // The area page: two corners measured, then Next.
    void AnswerCorners()
    {
        scanner->SetReadings({12.0, 48.0}, 48.0);
        scanner->SetZeniths({80.0, 95.0}, 95.0);
        Queue([](CDialog* d) {
            auto* e = dynamic_cast<CScanExtentsDlg*>(d);
            EXPECT_NE(e, nullptr) << "not the extents page";
            if (!e)
                return int(IDCANCEL);
            Click(*e, CScanExtentsDlg::IdAddPoint);
            Click(*e, CScanExtentsDlg::IdAddPoint);
            EXPECT_EQ(e->GetParameters()->GetPointCount(), 2);
            return int(IDCANCEL);
        });
    }
    // The completion page: what it shows and the raw file as it opens, then OK.
    void QueueCompletion(QString& shownName, QString& defaultName, QStringList& raw, int& exportEnabled)
    {
        Queue([&, this](CDialog* d) {
            auto* done = dynamic_cast<CScanCompleteDlg*>(d);
            EXPECT_NE(done, nullptr) << "not the completion page";
            if (!done)
                return int(IDCANCEL);
            shownName = done->FileName().GetWindowText();
            defaultName = done->ExportNameEdit().GetWindowText();
            exportEnabled = done->ExportNameEdit().IsWindowEnabled() ? 1 : 0;
            raw = RawRecords();
            done->GetWidget()->resize(640, 480);
            dlgtest::Shoot(done, QStringLiteral("scan-complete"));
            return int(IDOK);
        });
    }
    // A full dome (no corners) through to the control page, where act
    // works the page and gives the page's answer.
    void ToControlPage(std::function<int(CScanControlDlg&)> act)
    {
        AnswerSettings(CScanParameters::TypeFullDome, IDCANCEL);
        Queue([](CDialog*) { return int(IDCANCEL); });
        Queue([act = std::move(act)](CDialog* d) {
            auto* c = dynamic_cast<CScanControlDlg*>(d);
            EXPECT_NE(c, nullptr) << "not the control page";
            return c ? act(*c) : int(IDCANCEL);
        });
    }
    // One status cycle with the instrument at this progress; true once the
    // page has shown it.
    bool Progress(CScanControlDlg& c, int percent)
    {
        scanner->SetProgress(QByteArray::number(percent));
        if (!stepper.cycle())
            return false;
        return qvtest::PumpUntil(
            [&] { return c.IsEnding() || c.HasScriptedRunEnded() || c.Status().GetWindowText() == CLoadStr(15761).arg(percent); },
            10000);
    }
    // Read with a reader of its own, which replays the set-up: only once
    // the instrument no longer needs the station.
    QStringList RawRecords() const
    {
        const CTDSRaw* raw = app->GetRawFile();
        return ReadAllRecords(rawPath, raw->IsEnciphered(), raw->GetCipherKey());
    }
    static int Count(const QStringList& records, const QString& start)
    {
        int n = 0;
        for (const QString& r : records)
            n += r.startsWith(start) ? 1 : 0;
        return n;
    }
    int Mark() const { return int(service->inst.Commands().size()); }
    QList<QByteArray> SentSince(int mark) const { return service->inst.Commands().mid(mark); }

    TraverseCtrl* ctrl = nullptr;
    CSubject* subject = nullptr;
    QString rawPath;
};

QString XPath(const QString& file, const QString& expr)
{
    QString out;
    return qvtest::XmllintXPath(file, expr, &out) ? out : QStringLiteral("<xpath failed>");
}

// Settings, two corners, start; the progress closes the control page; the
// raw file has the scan before the completion page names its file; the
// export is a LandXML file with the scan; a second run starts afresh.
TEST_F(ScanWizard, AScanFromSettingsToExportAndASecondRun)
{
    scandlgtest::ProgramScreen screen(app.get(), 640, 480);
    AnswerSettings(CScanParameters::TypeRectangle, IDCANCEL);
    AnswerCorners();
    bool endedItself = false, startedScanning = false;
    Buttons atEnd{};
    QStringList rawBeforeEnd;
    QString shownName, defaultName;
    QStringList rawAtCompletion;
    int exportEnabled = -1;
    // The control page runs for real: only a page that ends itself returns
    // to the wizard without a press.
    dlgtest::RealModalRuns real;
    dlgtest::WhenModalUp([&] {
        auto* c = dynamic_cast<CScanControlDlg*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        ASSERT_NE(c, nullptr) << "not the control page";
        Click(*c, CScanControlDlg::IdStart);
        startedScanning = c->GetDriver()->GetState() == CScanDriver::StateScanning;
        for (int p : {0, 50})
            EXPECT_TRUE(Progress(*c, p)) << p;
        EXPECT_FALSE(c->IsEnding());
        rawBeforeEnd = RawRecords();
        QueueCompletion(shownName, defaultName, rawAtCompletion, exportEnabled);
        Progress(*c, 100);
        endedItself = qvtest::PumpUntil([&] { return c->IsEnding(); }, 10000);
        atEnd = ButtonsOf(*c);
        if (!endedItself)
            c->EndDialog(IDCANCEL);
    });
    app->RunScanWizard();
    ASSERT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(startedScanning);
    EXPECT_TRUE(endedItself);
    EXPECT_EQ(atEnd, (Buttons{false, true, false, false, false}));
    EXPECT_EQ(Count(rawBeforeEnd, "SC,"), 0);
    EXPECT_EQ(Count(rawAtCompletion, "SC,"), 1);
    EXPECT_GE(Count(rawAtCompletion, "--scan_def_dir"), 2);
    EXPECT_EQ(Count(rawAtCompletion, "--scan_time"), 1);
    EXPECT_EQ(shownName, QStringLiteral("SCAN0001.SDB"));
    EXPECT_EQ(exportEnabled, 1);
    // The folder's own name, not an empty one before the suffix.
    const QString folder = app->GetProjectFolder();
    const QString wanted = QDir(folder).dirName() + QStringLiteral("_Scan.xml");
    ASSERT_GT(wanted.size(), QStringLiteral("_Scan.xml").size());
    EXPECT_EQ(defaultName, wanted);

    // The page has gone: the subject holds nobody, a late notice reaches
    // nothing.
    EXPECT_EQ(subject->GetCount(), 0);
    subject->Notify(0, 0, 0);
    // The driver let go of the wizard's copy.
    EXPECT_EQ(t->GetScanDriver()->GetParameters(), nullptr);

    // The document keeps the settings and the area, not the result.
    const CScanParameters* kept = doc->GetScanParameters();
    EXPECT_EQ(kept->GetScanType(), CScanParameters::TypeRectangle);
    EXPECT_EQ(kept->GetPointCount(), 2);
    EXPECT_EQ(kept->GetProgress(), 0);
    EXPECT_TRUE(kept->GetScanFileName(true).isEmpty());
    EXPECT_TRUE(kept->GetEndTime().isValid());

    // Second run: from the first run's settings and area, without its result.
    CScanParameters seen;
    AnswerSettings(CScanParameters::TypeRectangle, IDOK, &seen);
    app->RunScanWizard();
    EXPECT_EQ(seen.GetScanType(), CScanParameters::TypeRectangle);
    EXPECT_EQ(seen.GetPointCount(), 2);
    EXPECT_EQ(seen.GetProgress(), 0);
    EXPECT_TRUE(seen.GetScanFileName(true).isEmpty());
    EXPECT_EQ(Count(RawRecords(), "SC,"), 1);

    const QString xml = folder + wanted;
    ASSERT_TRUE(QFileInfo::exists(xml)) << xml.toStdString();
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer ends a process that starts a program once its
    // threads run; the plain build checks the file with xmllint.
    GTEST_SKIP() << "xmllint is not run under the thread sanitizer";
#endif
    QString lint;
    const int code = qvtest::RunXmllint({QStringLiteral("--noout"), xml}, &lint);
    if (code == -1)
        GTEST_SKIP() << "xmllint is not installed";
    ASSERT_EQ(code, 0) << lint.toStdString();
    EXPECT_EQ(XPath(xml, QStringLiteral("count(//*[local-name()='Scan'])")), QStringLiteral("1"));
    const QString def = QStringLiteral("//*[local-name()='Scan']/*[local-name()='ScanDefinition']/*");
    EXPECT_EQ(XPath(xml, QStringLiteral("local-name(%1)").arg(def)), QStringLiteral("ScanAreaRectangular"));
    EXPECT_EQ(XPath(xml, QStringLiteral("count(%1/*[local-name()='ScanDefPoints'])").arg(def)), QStringLiteral("2"));
}

TEST_F(ScanWizard, LeavingFromTheSettingsKeepsThemAndWritesNothing)
{
    const QByteArray before = ReadAll(rawPath);
    AnswerSettings(CScanParameters::TypeFullDome, IDOK);
    app->RunScanWizard();
    EXPECT_EQ(doc->GetScanParameters()->GetScanType(), CScanParameters::TypeFullDome);
    EXPECT_EQ(ReadAll(rawPath), before);
    EXPECT_EQ(subject->GetCount(), 0);
}

// The area page follows the type each time it opens.
TEST_F(ScanWizard, ThePartialDomeTypeShowsItsOwnAreaPage)
{
    std::vector<QString> pages;
    auto area = [&](CDialog* d) {
        pages.push_back(dynamic_cast<CScanManualDlg*>(d)     ? QStringLiteral("dome")
                        : dynamic_cast<CScanExtentsDlg*>(d) ? QStringLiteral("extents")
                                                             : QStringLiteral("other"));
        return int(IDOK); // Back
    };
    AnswerSettings(CScanParameters::TypePartialDome, IDCANCEL);
    Queue(area);
    AnswerSettings(CScanParameters::TypePolygon, IDCANCEL);
    Queue(area);
    AnswerSettings(CScanParameters::TypePolygon, IDOK);
    app->RunScanWizard();
    EXPECT_EQ(pages, (std::vector<QString>{"dome", "extents"}));
}

// Back from the control page gives the instrument its circle back, and
// goes to the area page.
TEST_F(ScanWizard, BackFromTheControlPageRestoresTheCircle)
{
    // The set-up's circle is not in azimuths: the scan turns it.
    ctrl->GetPreparedSetup().CircleMode = 1;
    int mark = 0;
    bool turned = false;
    Buttons afterAbort{};
    ToControlPage([&](CScanControlDlg& page) {
        CScanControlDlg* c = &page;
        Click(*c, CScanControlDlg::IdStart);
        turned = c->GetDriver()->IsOriented() == 1;
        Click(*c, CScanControlDlg::IdAbort);
        afterAbort = ButtonsOf(*c);
        mark = Mark();
        return int(IDOK);
    });
    QList<QByteArray> sentOnBack;
    Queue([&](CDialog* d) {
        EXPECT_NE(dynamic_cast<CScanExtentsDlg*>(d), nullptr);
        sentOnBack = SentSince(mark);
        return int(IDOK);
    });
    AnswerSettings(CScanParameters::TypeFullDome, IDOK);
    app->RunScanWizard();
    EXPECT_TRUE(turned);
    EXPECT_EQ(afterAbort, (Buttons{true, false, true, false, false}));
    bool restored = false;
    for (const QByteArray& line : sentOnBack)
        restored = restored || !std::isnan(CircleSetTo(line));
    EXPECT_TRUE(restored) << sentOnBack.join().toStdString();
    EXPECT_EQ(t->GetScanDriver()->IsOriented(), 0);
}

// Each state's buttons, the notices that only refresh the status, and the
// screens at 640 by 480.
TEST_F(ScanWizard, TheControlButtonsFollowTheStateAndNoticesOnlyRefresh)
{
    struct Row
    {
        const char* step;
        int state;
        Buttons buttons;
        int startCaption;
    };
    const Row rows[] = {
        {"idle", CScanDriver::StateIdle, {true, false, true, false, false}, CScanControlDlg::TextStart},
        {"start", CScanDriver::StateScanning, {false, false, false, true, true}, CScanControlDlg::TextStart},
        {"pause", CScanDriver::StatePaused, {false, false, true, true, false}, CScanControlDlg::TextResume},
        // Disabled while scanning: its caption is not read.
        {"resume", CScanDriver::StateScanning, {false, false, false, true, true}, 0},
        {"abort", CScanDriver::StateIdle, {true, false, true, false, false}, CScanControlDlg::TextStart},
    };
    scandlgtest::ProgramScreen screen(app.get(), 640, 480);
    std::vector<QString> problems;
    QString idleNotice, pausedNotice;
    bool endedOnNotice = true;
    ToControlPage([&](CScanControlDlg& page) {
        CScanControlDlg* c = &page;
        c->GetWidget()->resize(640, 480);
        for (const Row& r : rows) {
            const QByteArray step(r.step);
            if (step == "start" || step == "resume")
                Click(*c, CScanControlDlg::IdStart);
            else if (step == "pause")
                Click(*c, CScanControlDlg::IdPause);
            else if (step == "abort")
                Click(*c, CScanControlDlg::IdAbort);
            if (c->GetDriver()->GetState() != r.state)
                problems.push_back(QStringLiteral("%1: state %2").arg(r.step).arg(c->GetDriver()->GetState()));
            if (!(ButtonsOf(*c) == r.buttons))
                problems.push_back(QStringLiteral("%1: buttons").arg(r.step));
            if (r.startCaption && c->StartButton().GetWindowText() != CLoadStr(r.startCaption))
                problems.push_back(QStringLiteral("%1: caption %2").arg(r.step, c->StartButton().GetWindowText()));
            if (step == "idle" || step == "start" || step == "pause") {
                const QString name = QStringLiteral("scan-control-") + (step == "idle" ? "idle" : step == "start" ? "scanning" : "paused");
                dlgtest::Shoot(c, name);
            }
            if (step == "idle" || step == "pause") {
                // A notice now only refreshes the status line.
                c->GetParameters()->SetProgress(step == "idle" ? 0 : 60);
                subject->Notify(0, 0, 0);
                qvtest::PumpUntil([] { return false; }, 20);
                (step == "idle" ? idleNotice : pausedNotice) = c->Status().GetWindowText();
                if (!(ButtonsOf(*c) == r.buttons))
                    problems.push_back(QStringLiteral("%1: buttons after the notice").arg(r.step));
            }
        }
        endedOnNotice = c->HasScriptedRunEnded();
        return int(IDOK);
    });
    Queue([](CDialog* d) {
        EXPECT_NE(dynamic_cast<CScanExtentsDlg*>(d), nullptr);
        return int(IDOK);
    });
    AnswerSettings(CScanParameters::TypeFullDome, IDOK);
    app->RunScanWizard();
    EXPECT_TRUE(problems.empty()) << problems.front().toStdString();
    EXPECT_FALSE(endedOnNotice);
    EXPECT_EQ(idleNotice, CLoadStr(15759));
    EXPECT_EQ(pausedNotice, CLoadStr(15760).arg(60));
}

TEST_F(ScanWizard, AGivenUpLevelCheckStartsNothing)
{
    if (!t->HasTiltRead())
        GTEST_SKIP() << "the scanner's model reads no tilt";
    if (!CT2DialogBar::GetInstance())
        GTEST_SKIP() << "no instrument bar";
    scanner->SetTilt(30.0);
    QString asked;
    int state = -1;
    QList<QByteArray> sent;
    ToControlPage([&](CScanControlDlg& page) {
        CScanControlDlg* c = &page;
        ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
            asked = text;
            return 2; // give up
        });
        const int mark = Mark();
        Click(*c, CScanControlDlg::IdStart);
        sent = SentSince(mark);
        state = c->GetDriver()->GetState();
        // Back through the area page and out of the settings.
        Queue([](CDialog*) { return int(IDOK); });
        AnswerSettings(CScanParameters::TypeFullDome, IDOK);
        return int(IDOK);
    });
    app->RunScanWizard();
    scanner->SetTilt(0.0);
    EXPECT_EQ(asked, CLoadStr(16175));
    EXPECT_EQ(state, CScanDriver::StateIdle);
    EXPECT_FALSE(sent.join().contains("%R1Q,23809,")) << "no start request";
}

// The instrument finishes but never names its file: asked again at the
// end, the user is told, nothing is recorded and no completion page opens.
TEST_F(ScanWizard, ACompleteScanWithoutItsFileNameIsToldNotDropped)
{
    int mark = 0;
    bool ended = false;
    ToControlPage([&](CScanControlDlg& page) {
        CScanControlDlg* c = &page;
        Click(*c, CScanControlDlg::IdStart);
        scanner->SetFileName("");
        Progress(*c, 100);
        ended = qvtest::PumpUntil([&] { return c->GetDriver()->GetState() == CScanDriver::StateComplete; }, 10000);
        mark = Mark();
        return 0;
    });
    QString told;
    QList<QByteArray> askedAfter;
    ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
        auto* x = dynamic_cast<CXGDialog*>(d);
        told = (x ? x->GetTitle() : QString()) + u'|' + text;
        askedAfter = SentSince(mark);
        return int(IDOK);
    });
    const QByteArray before = ReadAll(rawPath);
    app->RunScanWizard();
    EXPECT_TRUE(ended);
    EXPECT_EQ(told, CLoadStr(93629) + u'|' + CLoadStr(93630));
    EXPECT_TRUE(askedAfter.join().contains("%R1Q,23817,")) << "the name asked once more";
    EXPECT_EQ(ReadAll(rawPath), before);
}

// With the link gone mid-scan the abort still returns the page to idle.
TEST_F(ScanWizard, ALostLinkStillLetsThePageBeLeft)
{
    Buttons afterAbort{};
    QString told;
    ToControlPage([&](CScanControlDlg& page) {
        CScanControlDlg* c = &page;
        Click(*c, CScanControlDlg::IdStart);
        service->service->HangUp();
        EXPECT_TRUE(qvtest::PumpUntil([&] { return t->IsLinkLost() || t->IsConnected() != 1; }, 10000));
        ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
            told = text;
            return int(IDOK);
        });
        Click(*c, CScanControlDlg::IdAbort);
        afterAbort = ButtonsOf(*c);
        Queue([](CDialog*) { return int(IDOK); });
        AnswerSettings(CScanParameters::TypeFullDome, IDOK);
        return int(IDOK);
    });
    app->RunScanWizard();
    EXPECT_EQ(told, CLoadStr(93481));
    EXPECT_EQ(afterAbort.back, true);
    EXPECT_EQ(afterAbort.abort, false);
}

// The bar's scan mode in the onboard program: the wizard for the scanner,
// the point-scanning dialog for the robot.
TEST_F(ScanWizard, TheBarsScanModeOpensTheWizardForTheScanner)
{
    CT2DialogBar* bar = CT2DialogBar::GetInstance();
    if (!bar)
        GTEST_SKIP() << "no instrument bar";
    bool settings = false;
    Queue([&](CDialog* d) {
        settings = dynamic_cast<CScanSettingsDlg*>(d) != nullptr;
        return int(IDOK);
    });
    bar->RunMeasurementMode(28, QString());
    EXPECT_TRUE(settings);
}

// The scan is reached as the instrument bar reaches its modes: from the
// measurement modes page, whose Scan item hands mode 28 to the bar. The
// scanner's wizard then shows its settings, area and control pages in turn;
// another robot gets the point scanning dialog from the same item.
TEST_F(ScanWizard, TheMeasurementModesPageOpensTheScan)
{
    if (!CT2DialogBar::GetInstance())
        GTEST_SKIP() << "no instrument bar";
    constexpr std::uint32_t kRobot = 0x10001;
    struct Case
    {
        std::uint32_t model;
        QStringList shown;
    };
    const Case cases[] = {
        {kScanner, {CLoadStr(28404), "settings", "extents", "control"}},
        {kRobot, {CLoadStr(28404), "point scanning"}},
    };
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(menu, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.model, 16).toStdString());
        ASSERT_EQ(t->SelectModel(c.model, 1), 1);
        ASSERT_EQ(t->GetModelCode(), c.model);
        QStringList shown;
        QString label;
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            shown << m.GetTitle();
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == 28)
                    label = m.GetItemLabel(i);
            if (c.model == kScanner) {
                m.GetWidget()->resize(640, 480);
                dlgtest::Shoot(&m, QStringLiteral("measurement-modes-scan-640x480"));
            }
            return menutest::PressItem(m, 28);
        });
        // Each page goes on (Next, done) or closes (the point scanning); the
        // settings page chooses the full dome, which needs no corners.
        const int pages = int(c.shown.size()) - 1;
        for (int n = 0; n < pages; ++n)
            Queue([&shown](CDialog* d) {
                if (auto* s = dynamic_cast<CScanSettingsDlg*>(d))
                    ChooseType(*s, CScanParameters::TypeFullDome);
                shown << (dynamic_cast<CScanSettingsDlg*>(d)  ? "settings"
                          : dynamic_cast<CScanExtentsDlg*>(d) ? "extents"
                          : dynamic_cast<CScanControlDlg*>(d) ? "control"
                          : dynamic_cast<CT2ScanDlg*>(d)      ? "point scanning"
                                                              : "other");
                return int(IDCANCEL);
            });
        menu->ClearPages();
        menu->PushPage(MenuPageMeasurementModes);
        menu->Show();
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        ModalScript::Clear();
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(label, CLoadStr(93660));
        EXPECT_EQ(menu->GetPageCount(), 0);
    }
}

} // namespace
