// The raw-data logging dialog against the scripted receiver: controls by the
// model's capabilities, name checks, start and stop with their raw-file
// notes, the profile-kept state, memory, format and the model rules.
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstring>

#include "RawLoggingSupport.h"
#include "gnss/dialogs/GPSDlgLogCtrl.h"
#include "gnss/dialogs/GPSDlgLogView.h"
#include "job/RawTestSupport.h"
#include "job/TDSRaw.h"

using namespace logtest;
using D = CGPSDlgLogCtrl;

namespace {

// Works the raw-data logging dialog as a user would and compares its controls, prompts and driver
// calls with what the scripted receiver and the profile were set to. The fixture opens a new
// dialog for a run and hands it to the test's code from inside the modal call, so state passes
// from one run to the next through the profile and the receiver script. What the dialog shows on
// opening comes from these two, so they are set first. Prompts take the queued answers in order,
// so an answer is queued before the click that needs it.
class LogCtrl : public LogTest
{
public:
    void SetUp() override
    {
        LogTest::SetUp();
        // Interval 16 is one second: the start note writes it as 1000mSec. Tests that expect "16"
        // in a StartRawLogging call without setting a rate rely on this value.
        profile().RawLogging.Rate = 16;
    }
    // Runs the dialog; act works the controls, then the dialog is cancelled.
    int run(const std::function<void(D&)>& act)
    {
        D dlg(g2);
        dlg.SetPauseMs(0);
        ModalScript::QueueAnswer([&](CDialog*, const QString&) {
            act(dlg);
            return IDCANCEL;
        });
        return dlg.DoModal();
    }
    void type(D& dlg, const QString& name) { dlg.NameEdit().SetWindowText(name); }
    // Hands the command straight to the dialog's WindowProc, so the handler has finished when
    // click returns and the expectations can follow at once. The widget itself is not pressed: a
    // check box has to be given its new state with SetCheck before its click.
    void click(D& dlg, UINT id) { dlg.WindowProc(WM_COMMAND, MAKELONG(WORD(id), BN_CLICKED), 0); }
    // Filters seen, not the live recorder, so a test has to move the calls over with calls.take()
    // first; otherwise the list is empty or stale.
    QStringList started() const
    {
        QStringList out;
        for (const QString& c : seen)
            if (c.startsWith(QLatin1String("StartRawLogging")))
                out << c;
        return out;
    }
    QStringList seen;
};

TEST(LogCtrlText, MemorySizesChooseTheirUnit)
{
    struct Case
    {
        std::uint64_t kb;
        const char* shown;
    };
    // The unit changes at 1000 but the divisor is 1024. So 1000 kB is 0.98 MB and shows as 1.0 MB,
    // and 1000 * 1024 - 1 kB is 999.999 MB and rounds to 1000.0 MB, while one kB more moves on to
    // GB.
    const Case cases[] = {
        {0, "0.0 kB"},
        {999, "999.0 kB"},
        {1000, "1.0 MB"},
        {1000 * 1024 - 1, "1000.0 MB"},
        {1000 * 1024, "1.0 GB"},
        {64ull * 1024 * 1024, "64.0 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(D::MemoryText(c.kb), QLatin1String(c.shown)) << c.kb;
}

TEST(LogCtrlText, NameFaultsAndTheCharacterToSelect)
{
    struct Case
    {
        QString name;
        int maxLength;
        int text;
        int badAt;
    };
    // The result is the text to show, or 0 for a good name. Position is given for a bad character
    // alone, counted from 0, and the first one wins: "log/.." reports the slash at 3, not the
    // dots. Eight characters still fit a limit of 8, nine do not. Letters outside ASCII count as
    // bad.
    const Case cases[] = {
        {QString(), 8, D::TextNoName, -1},
        {QStringLiteral("ABCDEFGHI"), 8, D::TextNameTooLong, -1},
        {QStringLiteral("ABCDEFGH"), 8, 0, -1},
        {QStringLiteral("ab-_09Z"), 8, 0, -1},
        {QStringLiteral("AB.C"), 8, D::TextBadCharacter, 2},
        {QStringLiteral("A B"), 8, D::TextBadCharacter, 1},
        {QStringLiteral(" AB"), 8, D::TextBadCharacter, 0},
        {QStringLiteral("Z\u00fcri"), 8, D::TextBadCharacter, 1},
        {QStringLiteral("log/.."), 8, D::TextBadCharacter, 3},
        // A model that does not check names takes any.
        {QStringLiteral("any name.dat"), 0, 0, -1},
        {QString(), 0, 0, -1},
    };
    for (const Case& c : cases) {
        // 99 is no possible result here, so the check also proves that CheckName writes -1 when
        // there is no character to select.
        int badAt = 99;
        EXPECT_EQ(D::CheckName(c.name, c.maxLength, &badAt), c.text) << c.name.toStdString();
        EXPECT_EQ(badAt, c.badAt) << c.name.toStdString();
    }
}

TEST_F(LogCtrl, ControlsFollowTheModel)
{
    // The interval mask holds the intervals themselves as bits, so 16 | 64 | 512 must come back as
    // the list 16, 64, 512. The format mask works alike: 7 gives 1, 2 and 4.
    ASSERT_TRUE(connectModel(kGeneric, [](G2ReceiverModel& m) { m.LogIntervals = 16 | 64 | 512; }));
    struct Case
    {
        int profileRate;
        int selected;
    };
    // The profile's rate selects the nearest offered interval.
    for (const Case& c : {Case{32, 16}, Case{400, 512}, Case{64, 64}, Case{4096, 512}}) {
        profile().RawLogging.Rate = c.profileRate;
        run([&](D& dlg) {
            EXPECT_EQ(ComboData(dlg.IntervalList()), (QList<int>{16, 64, 512}));
            EXPECT_EQ(dlg.IntervalList().GetSelData(), c.selected) << c.profileRate;
            EXPECT_EQ(ComboData(dlg.FormatList()), (QList<int>{1, 2, 4}));
            QStringList names;
            for (int i = 0; i < dlg.FormatList().GetCount(); ++i)
                names << dlg.FormatList().GetLBText(i);
            EXPECT_EQ(names, (QStringList{"Native", "RINEX2", "RINEX3"}));
            EXPECT_EQ(dlg.FormatList().GetSelData(), 1);
            EXPECT_FALSE(dlg.FilesButton().GetWidget()->isHidden());
            EXPECT_FALSE(dlg.FormatMemoryButton().GetWidget()->isHidden());
            EXPECT_FALSE(dlg.AutoStartCheck().GetWidget()->isHidden());
            EXPECT_TRUE(dlg.NameEdit().IsWindowEnabled());
            // The limit is the model's MaxFileNameLength, which FullCapabilities sets to 8.
            EXPECT_EQ(dlg.NameEdit().GetLimitText(), 8);
            EXPECT_EQ(dlg.StartStopButton().GetWindowText(), CLoadStr(D::TextStart));
            // Memory stays hidden until the first tick.
            EXPECT_TRUE(dlg.TotalField().GetWidget()->isHidden());
        });
    }
}

// The template is asked of a dialog built after the screen was set and not run, so nothing has to
// be queued here.
TEST_F(LogCtrl, TheScreensShapeChoosesTheTemplate)
{
    ASSERT_TRUE(connectModel(kGeneric));
    App().SetScreen(320, 240, true);
    EXPECT_EQ(D(g2).GetTemplateId(), D::TemplateWide);
    App().SetScreen(240, 320, true);
    EXPECT_EQ(D(g2).GetTemplateId(), D::TemplateTall);
}

TEST_F(LogCtrl, MissingCapabilitiesHideTheirControls)
{
    struct Case
    {
        const char* name;
        std::function<void(G2ReceiverModel&)> change;
        int autoStartResult;
        std::function<void(D&)> check;
    };
    // A case takes one capability away from the full set and checks the one control that depends
    // on it. In "auto start not read" the model still has the capability, but the receiver's
    // answer fails, and the box must hide just the same.
    const Case cases[] = {
        {"one format", [](G2ReceiverModel& m) { m.LogFormats = 1; }, 1,
         [](D& d) { EXPECT_TRUE(d.FormatList().GetWidget()->isHidden()); }},
        {"no file list", [](G2ReceiverModel& m) { m.LogFileList = 0; }, 1,
         [](D& d) { EXPECT_TRUE(d.FilesButton().GetWidget()->isHidden()); }},
        {"no memory format", [](G2ReceiverModel& m) { m.LogMemoryFormat = 0; }, 1,
         [](D& d) { EXPECT_TRUE(d.FormatMemoryButton().GetWidget()->isHidden()); }},
        {"no auto start", [](G2ReceiverModel& m) { m.LogAutoStart = 0; }, 1,
         [](D& d) { EXPECT_TRUE(d.AutoStartCheck().GetWidget()->isHidden()); }},
        {"auto start not read", nullptr, 0, [](D& d) { EXPECT_TRUE(d.AutoStartCheck().GetWidget()->isHidden()); }},
        {"names not checked", [](G2ReceiverModel& m) { m.MaxFileNameLength = 0; }, 1,
         [](D& d) { EXPECT_FALSE(d.NameEdit().IsWindowEnabled()); }},
        {"RINEX only", [](G2ReceiverModel& m) { m.LogFormats = 2 | 4; }, 1,
         [](D& d) { EXPECT_EQ(ComboData(d.FormatList()), (QList<int>{2, 4})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.autoStartResult = c.autoStartResult;
        ASSERT_TRUE(connectModel(kGeneric, c.change));
        run(c.check);
        // Disconnected so that the next case connects with its own change to the model instead of
        // meeting the previous connection.
        g2.Disconnect(1, 0);
    }
}

TEST_F(LogCtrl, StartAndStopWriteTheirNotesIntoTheRawFile)
{
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(dir.file("job.raw"), 1), 1);
    // The service holds a reference to the local raw file. It has to be reset before raw goes out
    // of scope, or a later note would be written through a dead object.
    driverServices().writeRawNote = [&](const QString& t) { return raw.WriteNote(t); };
    ASSERT_TRUE(connectModel(kGeneric));
    profile().RawLogging.Rate = 16;
    run([&](D& dlg) {
        type(dlg, QStringLiteral("LOG01"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(dlg.FileNameText(), QLatin1String("LOG01"));
        EXPECT_EQ(dlg.StartStopButton().GetWindowText(), CLoadStr(D::TextStop));
        EXPECT_FALSE(dlg.NameEdit().IsWindowEnabled());
        EXPECT_FALSE(dlg.IntervalList().IsWindowEnabled());
        // The same button starts and stops; which of the two it does depends on the logging state,
        // so the second click must end what the first began.
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 0);
        EXPECT_EQ(dlg.StartStopButton().GetWindowText(), CLoadStr(D::TextStart));
        EXPECT_TRUE(dlg.NameEdit().IsWindowEnabled());
    });
    seen = calls.take();
    EXPECT_TRUE(seen.contains("StartRawLogging LOG01 16 1"));
    EXPECT_TRUE(seen.contains("StopRawLogging"));
    // The file is closed before it is read back by name, so that the notes written during the run
    // are looked for in a finished file.
    raw.Close();
    driverServices().writeRawNote = nullptr;
    const QStringList records = ReadAllRecords(dir.file("job.raw"));
    const QString all = records.join('\n');
    EXPECT_TRUE(all.contains("GNSS Raw Data Logging Started: File=LOG01,Rate=1000mSec")) << all.toStdString();
    EXPECT_TRUE(all.contains("GNSS Raw Data Logging Stopped: File=LOG01")) << all.toStdString();
    // The profile did not keep what the receiver reports.
    EXPECT_EQ(profile().RawLogging.Active, 0);
}

// With LogReportsState at 0 the receiver cannot be asked, so Active and Filename in the profile
// are the state. A start fills both, a second dialog reads them on opening, and a stop sets them
// back to 0 and the empty string.
TEST_F(LogCtrl, TheProfileKeepsTheStateOfReceiversThatDoNotReportIt)
{
    ASSERT_TRUE(connectModel(kGeneric, [](G2ReceiverModel& m) { m.LogReportsState = 0; }));
    media.nameResult = 0; // never asked
    const QString saved = dir.file("Settings.xml");
    // Removed before the run, so that finding the file afterwards proves this run saved it. The
    // same is done before the second run.
    QFile::remove(saved);
    run([&](D& dlg) {
        type(dlg, QStringLiteral("DAY1"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(profile().RawLogging.Active, 1);
        EXPECT_STREQ(profile().RawLogging.Filename, "DAY1");
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(dlg.NameEdit().GetWindowText(), QLatin1String("DAY1"));
    });
    EXPECT_TRUE(QFileInfo::exists(saved)) << "Settings.xml is saved when the dialog closes";
    // A new dialog takes the state from the profile.
    QFile::remove(saved);
    run([&](D& dlg) {
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(dlg.FileNameText(), QLatin1String("DAY1"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 0);
    });
    EXPECT_EQ(profile().RawLogging.Active, 0);
    EXPECT_STREQ(profile().RawLogging.Filename, "");
    EXPECT_TRUE(QFileInfo::exists(saved));
}

// The two refusals differ for the user: a failed start raises a prompt, a failed stop raises none
// and leaves the button on Stop. In both the dialog keeps the state it had before the click.
TEST_F(LogCtrl, RefusedStartAndStopKeepTheState)
{
    ASSERT_TRUE(connectModel(kGeneric));
    media.startResult = 0;
    run([&](D& dlg) {
        type(dlg, QStringLiteral("LOG02"));
        answer(IDOK);
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 0);
    });
    EXPECT_EQ(prompts, QStringList{CLoadStr(D::TextNotStarted)});
    prompts.clear();
    media.startResult = 1;
    // A name here makes the scripted receiver one that is already logging, so the dialog opens
    // with Stop on its button and the first click is a stop.
    media.logging = QStringLiteral("RUNNING");
    media.stopResult = 0;
    run([&](D& dlg) {
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(dlg.FileNameText(), QLatin1String("RUNNING"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 1);
        EXPECT_EQ(dlg.StartStopButton().GetWindowText(), CLoadStr(D::TextStop));
    });
    EXPECT_TRUE(prompts.isEmpty());
    // The call count shows that the stop reached the driver and was refused there, rather than
    // being dropped in the dialog.
    EXPECT_EQ(calls.count("StopRawLogging"), 1);
}

TEST_F(LogCtrl, InvalidNamesStartNothingAndSelectTheFault)
{
    ASSERT_TRUE(connectModel(kGeneric));
    struct Case
    {
        QString name;
        int text;
        int selStart, selEnd;
    };
    // The selection covers the one bad character, with the end one past it: "AB.C" has its fault
    // at 2 and selects 2 to 3. An empty name has nothing to select and leaves 0 to 0.
    const Case cases[] = {
        {QString(), D::TextNoName, 0, 0},
        {QStringLiteral("AB.C"), D::TextBadCharacter, 2, 3},
        {QStringLiteral("A B"), D::TextBadCharacter, 1, 2},
        {QStringLiteral("\u00c4BC"), D::TextBadCharacter, 0, 1},
    };
    for (const Case& c : cases) {
        prompts.clear();
        run([&](D& dlg) {
            type(dlg, c.name);
            answer(IDOK);
            click(dlg, D::IdStartStop);
            int s = -1, e = -1;
            dlg.NameEdit().GetSel(&s, &e);
            EXPECT_EQ(s, c.selStart) << c.name.toStdString();
            EXPECT_EQ(e, c.selEnd) << c.name.toStdString();
            EXPECT_EQ(dlg.IsLogging(), 0);
        });
        EXPECT_EQ(prompts, QStringList{CLoadStr(c.text)}) << c.name.toStdString();
    }
    // The calls are taken once after the loop, so the empty list speaks for all the cases
    // together.
    seen = calls.take();
    EXPECT_TRUE(started().isEmpty()) << seen.join(", ").toStdString();
}

// "ABC" must meet "abc.dat": the letters' case and the listed extension do not count. What follows
// depends on LogAppend: at 0 the start is refused with a notice, at 1 the user decides.
TEST_F(LogCtrl, ATypedNameMatchesAListedFileWithoutRegardToCase)
{
    media.files = {File(QStringLiteral("other.dat"), 5), File(QStringLiteral("abc.dat"), 12)};
    const QString ask = QStringLiteral("The file name already exists. Would you like to append the data?");
    struct Case
    {
        const char* name;
        int append;
        int answer; // -1: nothing asked
        QStringList prompts;
        bool starts;
    };
    const Case cases[] = {
        {"without append", 0, -1, {CLoadStr(D::TextNameExists)}, false},
        {"append answered yes", 1, IDOK, {ask}, true},
        {"append answered no", 1, IDCANCEL, {ask}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectModel(kGeneric, [&](G2ReceiverModel& m) { m.LogAppend = c.append; }));
        prompts.clear();
        // Throws away the calls recorded so far, so that the checks below see those of this dialog
        // alone.
        calls.take();
        run([&](D& dlg) {
            type(dlg, QStringLiteral("ABC"));
            // In the case marked -1 there is no question, but the notice that the name exists is
            // still a prompt and needs an answer, so OK is queued.
            answer(c.answer == -1 ? IDOK : c.answer);
            click(dlg, D::IdStartStop);
        });
        EXPECT_EQ(prompts, c.prompts);
        seen = calls.take();
        EXPECT_TRUE(seen.contains("RequestFileList"));
        EXPECT_EQ(started(), c.starts ? QStringList{"StartRawLogging ABC 16 1"} : QStringList());
        g2.Disconnect(1, 0);
        // Cleared because a name left here would make the next case's dialog open as already
        // logging, and its click would stop instead of start.
        media.logging.clear();
    }
}

TEST_F(LogCtrl, ANameBeforeAnotherFilesExtensionIsFree)
{
    // "ABC" is not "ABCD.dat"; an unanswered list checks nothing more.
    media.files = {File(QStringLiteral("ABCD.dat"), 5)};
    ASSERT_TRUE(connectModel(kGeneric));
    run([&](D& dlg) {
        type(dlg, QStringLiteral("ABC"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 1);
    });
    media.logging.clear();
    // With the list failing, "abc.dat" cannot be compared although it would match.
    // FullCapabilities leaves LogAppend at 0, so a list that was read would have refused this
    // start; logging must begin without a prompt.
    media.listResult = 0;
    media.files = {File(QStringLiteral("abc.dat"), 5)};
    run([&](D& dlg) {
        type(dlg, QStringLiteral("ABC"));
        click(dlg, D::IdStartStop);
        EXPECT_EQ(dlg.IsLogging(), 1);
    });
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(LogCtrl, PositionTaggingAsksAboutLongIntervals)
{
    ASSERT_TRUE(connectModel(kGeneric));
    // The fixture sets this to 0, which is why the other tests can start at long intervals without
    // being asked.
    g2.m_OnPozTagging = 1;
    struct Case
    {
        int rate;
        int answer; // -1: not asked
        bool starts;
    };
    // The answers work the other way round from a plain confirmation: OK gives up the start,
    // Cancel goes on with it. The question comes above one second, so 16 starts unasked and 32 is
    // the first interval here to ask.
    for (const Case& c : {Case{16, -1, true}, Case{32, IDOK, false}, Case{32, IDCANCEL, true}, Case{1024, IDOK, false}}) {
        prompts.clear();
        media.logging.clear();
        profile().RawLogging.Rate = c.rate;
        run([&](D& dlg) {
            type(dlg, QStringLiteral("TAG"));
            if (c.answer != -1)
                answer(c.answer);
            click(dlg, D::IdStartStop);
            EXPECT_EQ(dlg.IsLogging(), c.starts ? 1 : 0) << c.rate;
        });
        EXPECT_EQ(prompts, c.answer == -1 ? QStringList() : QStringList{CLoadStr(D::TextPositionTagging)}) << c.rate;
    }
}

TEST_F(LogCtrl, MemoryTicksShowWhatTheReceiverSets)
{
    ASSERT_TRUE(connectModel(kGeneric));
    run([&](D& dlg) {
        media.freeKb = 999;
        media.totalKb = 1000 * 1024;
        // The memory is read on the tick, so the script can be changed while the dialog is open
        // and takes effect with the next OnTimer.
        dlg.OnTimer(D::TimerMemory);
        EXPECT_EQ(dlg.TotalText(), QLatin1String("1.0 GB"));
        EXPECT_EQ(dlg.FreeText(), QLatin1String("999.0 kB"));
        EXPECT_EQ(dlg.TotalField().GetWindowText(), QLatin1String("1.0 GB"));
        EXPECT_FALSE(dlg.TotalField().GetWidget()->isHidden());
        EXPECT_FALSE(dlg.FreeField().GetWidget()->isHidden());
        // Only the free size: the total and its label hide.
        media.totalKb = -1;
        dlg.OnTimer(D::TimerMemory);
        EXPECT_TRUE(dlg.TotalField().GetWidget()->isHidden());
        EXPECT_FALSE(dlg.FreeField().GetWidget()->isHidden());
        // Not answered: nothing shown.
        media.memoryResult = 0;
        // A usable total is set again, so that the hiding below can come from the failed answer
        // alone and not from the -1 of the step before.
        media.totalKb = 5;
        dlg.OnTimer(D::TimerMemory);
        EXPECT_TRUE(dlg.TotalField().GetWidget()->isHidden());
        EXPECT_TRUE(dlg.FreeField().GetWidget()->isHidden());
        EXPECT_EQ(dlg.FreeText(), CLoadStr(D::TextNoValue));
    });
}

TEST_F(LogCtrl, IntervalFormatAndAutoStartChoices)
{
    ASSERT_TRUE(connectModel(kGeneric));
    profile().RawLogging.Rate = 16;
    run([&](D& dlg) {
        ChooseInList(dlg, dlg.IntervalList(), D::IdInterval, 128);
        // The interval goes into the profile as soon as it is chosen, before any start, while the
        // format is read back from the dialog.
        EXPECT_EQ(profile().RawLogging.Rate, 128);
        ChooseInList(dlg, dlg.FormatList(), D::IdFormat, 4);
        EXPECT_EQ(dlg.FormatChoice(), 4);
        // Only the Pellago models give RINEX 3 a fixed name.
        EXPECT_TRUE(dlg.NameEdit().IsWindowEnabled());
        type(dlg, QStringLiteral("R3"));
        // The check is set by hand first, because the click only notifies the dialog; the handler
        // then sends the box's state, here 1.
        dlg.AutoStartCheck().SetCheck(1);
        click(dlg, D::IdAutoStart);
        click(dlg, D::IdStartStop);
    });
    seen = calls.take();
    EXPECT_TRUE(seen.contains("SetLoggingAutoStart 1"));
    EXPECT_EQ(started(), QStringList{"StartRawLogging R3 128 4"});
}

TEST_F(LogCtrl, PellagoRinexThreeTakesTheReceiversName)
{
    ASSERT_TRUE(connectModel(kPellagoRinex));
    run([&](D& dlg) {
        type(dlg, QStringLiteral("MINE"));
        ChooseInList(dlg, dlg.FormatList(), D::IdFormat, 4);
        EXPECT_FALSE(dlg.NameEdit().IsWindowEnabled());
        EXPECT_EQ(dlg.NameEdit().GetWindowText(), QLatin1String("RINEX"));
        ChooseInList(dlg, dlg.FormatList(), D::IdFormat, 2);
        EXPECT_TRUE(dlg.NameEdit().IsWindowEnabled());
        // Leaving RINEX 3 empties the field: neither the receiver's fixed name nor the "MINE"
        // typed earlier comes back, so the user has to type a name again.
        EXPECT_TRUE(dlg.NameEdit().GetWindowText().isEmpty());
        ChooseInList(dlg, dlg.FormatList(), D::IdFormat, 4);
        // The disabled field is not checked: its name goes as it is.
        click(dlg, D::IdStartStop);
    });
    seen = calls.take();
    EXPECT_EQ(started(), QStringList{"StartRawLogging RINEX 16 4"});
}

TEST_F(LogCtrl, ModelRulesForMissingMedia)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int nameResult;
        QString reported;
        QString shown;
        bool startOn, nameOn, filesOn, formatOn;
    };
    // The rules belong to the model, not to the text: the same "sd-card missing" locks an S320 but
    // leaves a generic receiver fully usable with an empty name. An S320 offers no formatting even
    // with a card, although the full capabilities include it. On a Pyrlo the name is not editable;
    // an empty name with result 0 means no card, while "P0002" with result 0 is a ready card that
    // can be formatted.
    const Case cases[] = {
        {"S320 without a card", kS320, 0, QStringLiteral("sd-card missing"), QStringLiteral("NO SD-CARD"), false, false,
         false, false},
        {"S320 without flash", kS320, 0, QStringLiteral("no flash"), QStringLiteral("NO FLASH"), false, false, false,
         false},
        {"S320 with a card", kS320, 1, QString(), QString(), true, true, true, false},
        {"Pyrlo without a card", kPyrlo, 0, QString(), QStringLiteral("NO SD-CARD"), false, false, false, false},
        {"Pyrlo logging", kPyrlo, 1, QStringLiteral("P0001"), QStringLiteral("P0001"), true, false, true, false},
        {"Pyrlo card ready", kPyrlo, 0, QStringLiteral("P0002"), QStringLiteral("P0002"), true, false, true, true},
        {"other model keeps its text", kGeneric, 0, QStringLiteral("sd-card missing"), QString(), true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.nameResult = c.nameResult;
        // Result and text are both set before connecting, as together they decide what the dialog
        // finds when it opens.
        media.logging = c.reported;
        ASSERT_TRUE(connectModel(c.model));
        run([&](D& dlg) {
            EXPECT_EQ(dlg.NameEdit().GetWindowText(), c.shown);
            EXPECT_EQ(bool(dlg.StartStopButton().IsWindowEnabled()), c.startOn);
            EXPECT_EQ(bool(dlg.NameEdit().IsWindowEnabled()), c.nameOn);
            EXPECT_EQ(bool(dlg.FilesButton().IsWindowEnabled()), c.filesOn);
            EXPECT_EQ(bool(dlg.FormatMemoryButton().IsWindowEnabled()), c.formatOn);
        });
        g2.Disconnect(1, 0);
    }
}

TEST_F(LogCtrl, FormatMemoryAsksAndRunsOnTheConnectionThread)
{
    struct Case
    {
        const char* name;
        std::uint32_t model;
        int result;
        int answer;
        bool restartNote;
        bool formats, told;
    };
    // The notice follows success alone: a refused format reaches the driver but ends silently, and
    // a declined question does not reach it at all, whatever result is scripted.
    const Case cases[] = {
        {"formatted", kGeneric, 1, IDOK, false, true, true},
        {"refused", kGeneric, 0, IDOK, false, true, false},
        {"declined", kGeneric, 1, IDCANCEL, false, false, false},
        {"restarting model", kPellagoRestart, 1, IDOK, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        media.formatResult = c.result;
        ASSERT_TRUE(connectModel(c.model));
        prompts.clear();
        calls.take();
        run([&](D& dlg) {
            answer(c.answer);
            // The second answer is for the notice after the question. It is queued just where that
            // notice is expected, so that none is left over for the next case's dialog.
            if (c.told)
                answer(IDOK);
            click(dlg, D::IdFormatMemory);
        });
        QString question = CLoadStr(D::TextAskFormat);
        if (c.restartNote)
            question += ' ' + CLoadStr(D::TextFormatRestart);
        QStringList expected{question};
        if (c.told)
            expected << CLoadStr(D::TextFormatted);
        EXPECT_EQ(prompts, expected);
        EXPECT_EQ(calls.count("FormatMemory"), c.formats ? 1 : 0);
        g2.Disconnect(1, 0);
    }
}

TEST_F(LogCtrl, ChcReceiversLoggingByTheirOwnSettingsOnlyGetANotice)
{
    ASSERT_TRUE(connectModel(kChcOwnLogging));
    D dlg(g2);
    answer(IDOK);
    // The notice takes the single queued answer, and DoModal then returns 0 without opening the
    // dialog, which is why run, with its own queued answer, is not used. Both texts come in one
    // prompt, joined by a line break.
    EXPECT_EQ(dlg.DoModal(), 0);
    EXPECT_EQ(prompts, QStringList{CLoadStr(D::TextOwnLogging) + '\n' + CLoadStr(D::TextOwnLoggingDetail)});
}

TEST_F(LogCtrl, TheFilesButtonOpensTheReceiversFiles)
{
    media.files = {File(QStringLiteral("A.DAT"), 1)};
    ASSERT_TRUE(connectModel(kGeneric));
    // Stays -1 if the file list does not open, which sets that failure apart from an empty grid.
    int rows = -1;
    run([&](D& dlg) {
        // Queued from inside the outer dialog's answer, so it goes to the dialog opened by the
        // click below. The cast tells whether that is the file list; EXPECT does not stop the
        // lambda, hence the test for null before the grid is used.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            auto* files = dynamic_cast<CGPSDlgLogView*>(d);
            EXPECT_NE(files, nullptr);
            if (files)
                rows = files->Grid().GetRowCount();
            return IDCANCEL;
        });
        click(dlg, D::IdFiles);
    });
    // One row for the headings and one for the single file.
    EXPECT_EQ(rows, 2);
}

} // namespace
