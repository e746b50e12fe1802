// The GNSS configuration menu and the operations that open one page of the
// working profile, with a receiver played on a pseudo-terminal: the items by
// mode, receiver state and program flags, the administrator gate, validation
// and saving around each page, the tolerance mode choice sending the
// elevation mask to the receiver, the correction link's guard and the choice
// between the radio dialog and the radio page.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include "PlayedReceiver.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/config/pages/PageGPSCfgAnt.h"
#include "gnss/config/pages/PageGPSCfgLnk.h"
#include "gnss/config/pages/PageGPSCfgMod.h"
#include "gnss/config/pages/PageGPSCfgRad.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/config/pages/PageGPSCfgSen.h"
#include "gnss/config/pages/PageGPSCfgTol.h"
#include "gnss/config/structProfileG2.h"
#include "menus/MenuTestSupport.h"

using namespace dlgtest;
using namespace pagetest;

namespace {

// What one menu run showed. The three lists run in parallel, so index i is the same item in each.
// Reading appends to them, so every run needs a fresh object.
struct MenuSeen
{
    QList<int> ids, bitmaps;
    QStringList labels;
    QString title;
};

// Reads the next menu run and answers it by choosing an id (-1: cancel).
void QueueMenu(MenuSeen* seen, int choose)
{
    // The answer runs later, when the menu is shown, so an object passed as seen must outlive that
    // run. A null seen skips the recording and just answers.
    if (choose >= 0) {
        menutest::QueueMenuAnswer([seen, choose](CMenu1Dlg& m) {
            for (int i = 0; seen && i < m.GetItemCount(); ++i) {
                seen->ids << m.GetItemId(i);
                seen->bitmaps << m.GetItemBitmap(i);
                seen->labels << m.GetItemLabel(i);
            }
            if (seen)
                seen->title = m.GetTitle();
            // The item is matched by id because its position shifts with the mode: id 6 sits at
            // position 5 in the offline rover menu but at position 2 in the reference station's.
            for (int i = 0; i < m.GetItemCount(); ++i)
                if (m.GetItemId(i) == choose) {
                    m.ChooseItem(i);
                    return CMenu1Dlg::ResultChosen;
                }
            // A missing item fails the test but still cancels, so the menu ends instead of waiting
            // for a choice.
            ADD_FAILURE() << "no item " << choose;
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        return;
    }
    menutest::QueueMenuAnswer([seen](CMenu1Dlg& m) {
        for (int i = 0; seen && i < m.GetItemCount(); ++i) {
            seen->ids << m.GetItemId(i);
            seen->bitmaps << m.GetItemBitmap(i);
            seen->labels << m.GetItemLabel(i);
        }
        if (seen)
            seen->title = m.GetTitle();
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
}

// Runs the real configuration operations against a played receiver while every page is replaced by
// a recorder. A call on the configuration ends in a service stub, which appends a line to opened
// and returns pageResult, so a test reads from opened which page was reached, with which arguments
// and in which order.
class GPSConfigMenuTest : public PlayedReceiverTest
{
protected:
    void SetUp() override
    {
        PlayedReceiverTest::SetUp();
        GnssConfigServices& s = gnssConfigServices();
        s = GnssConfigServices();
        // Builds a stub for the pages that differ just in name. It keeps the pointer, not a copy
        // of the text, so name has to be a string literal. pageResult is read when the stub is
        // called, so a test can change it after SetUp.
        auto page = [this](const char* name) {
            return [this, name](CGPSConfig&, CWnd*) {
                opened << QString::fromLatin1(name);
                return pageResult;
            };
        };
        s.receiverPage = page("receiver");
        s.antennaPage = page("antenna");
        s.referencePage = page("reference");
        s.autoRecordPage = page("auto record");
        s.modemPage = page("modem");
        s.correctionLinkPage = [this](CGPSConfig& c, CWnd* parent) {
            opened << QStringLiteral("correction link");
            // The hook runs while the page counts as open, which lets a test call back into the
            // configuration from inside it.
            if (onLinkPage)
                onLinkPage(c, parent);
            return pageResult;
        };
        s.tolerancePage = [this](CGPSConfig&, int index, CWnd*) {
            opened << QStringLiteral("tolerance %1").arg(index);
            return pageResult;
        };
        s.radioPage = [this](CGPSConfig&, int type, CWnd*) {
            opened << QStringLiteral("radio page %1").arg(type);
            return pageResult;
        };
        s.radioDialog = [this](CGPSConfig&, int type, CWnd*) {
            opened << QStringLiteral("radio dialog %1").arg(type);
            return pageResult;
        };
        s.levelDialog = [this](CGPSConfig&, std::uint32_t model, CWnd*) { opened << QStringLiteral("level %1").arg(model, 0, 16); };
        s.linkInfoDialog = [this](int type, int used, CWnd*) {
            opened << QStringLiteral("link info %1 %2").arg(type).arg(used);
        };
        // Stands in for the administrator prompt: it notes the argument it was asked with and
        // answers with admin, where 0 refuses.
        s.requireAdminMode = [this](int warn) {
            adminAsked << warn;
            return admin;
        };
        s.receiverItemHidden = [this] { return receiverHidden; };
        structProfileG2& p = config().WorkingProfile;
        // Indices are zero-based and names one-based: index 1, selected below, is "Mode 2".
        for (int i = 0; i < 3; ++i)
            p.Tolerance[i].Description = QStringLiteral("Mode %1").arg(i + 1);
        // The selected mode carries the mask of 15 degrees that the scripted command "ELEV 15"
        // expects. Change one and the other must follow, or the receiver has no scripted answer
        // for the command sent.
        p.Tolerance[1].SVElevation = 15;
        p.Selected_Tolerance = 1;
        rx.script("ELEV 15", {"OK"});
    }
    void TearDown() override
    {
        // The stubs capture this fixture, so they must be replaced before it is destroyed. Answers
        // a failed test left queued are dropped as well, or they would answer the dialogs of the
        // next one.
        gnssConfigServices() = GnssConfigServices::Defaults();
        ModalScript::Clear();
        PlayedReceiverTest::TearDown();
    }
    CGPSConfig& config() { return g2.GetConfig(); }
    QString settingsFile() const { return dir.file(QStringLiteral("Settings.xml")); }
    void connect() { ASSERT_EQ(g2.Connect(nullptr), 1); }

    QStringList opened;
    QList<int> adminAsked;
    // These values are read at the moment of the call, so a test can alter them between two
    // operations.
    int pageResult = IDOK;
    int admin = 1;
    int receiverHidden = 0;
    std::function<void(CGPSConfig&, CWnd*)> onLinkPage;
};

// Shows the menu once per row and cancels it, comparing the ids in their exact order.
TEST_F(GPSConfigMenuTest, ItemsFollowModeReceiverAndProgramFlags)
{
    struct Case
    {
        const char* what;
        int mode;
        bool online;
        int tilt;
        int debug;
        int hidden;
        QList<int> ids;
    };
    // Going online drops the receiver item 0, and so does the hidden flag. A reference station
    // trades the tolerance items 1 to 4 and item 7 for item 5. Item 8 needs a tilt sensor and
    // rover mode together, as the last two rows differ in mode alone. The debug view adds item 9
    // at the end.
    const Case cases[] = {
        {"rover", 4, false, 0, 0, 0, {0, 1, 2, 3, 4, 6, 7}},
        {"reference", 16, false, 0, 0, 0, {0, 5, 6}},
        {"demo", 32, false, 0, 0, 0, {1, 2, 3, 4, 6, 7}},
        {"rover, receiver item hidden", 4, false, 0, 0, 1, {1, 2, 3, 4, 6, 7}},
        {"rover, debug view", 4, false, 0, 1, 0, {0, 1, 2, 3, 4, 6, 7, 9}},
        {"rover online", 4, true, 0, 0, 0, {1, 2, 3, 4, 6, 7}},
        {"rover online with a tilt sensor", 4, true, 1, 0, 0, {1, 2, 3, 4, 6, 7, 8}},
        {"demo online with a tilt sensor", 32, true, 1, 0, 0, {1, 2, 3, 4, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.online)
            connect();
        // Set after connecting, so the menu has to go by the mode and sensor as they stand when it
        // opens.
        config().WorkingProfile.Mode = c.mode;
        driver.tiltSensor = c.tilt;
        App().viewDebug = c.debug;
        receiverHidden = c.hidden;
        MenuSeen seen;
        QueueMenu(&seen, -1);
        config().ShowConfigurationMenu(nullptr);
        EXPECT_EQ(seen.ids, c.ids);
        EXPECT_EQ(seen.title, CLoadStr(26514));
        EXPECT_TRUE(opened.isEmpty());
        // The next row may expect an offline receiver, and item 0 depends on that.
        g2.Disconnect(1, 0);
    }
    // The flag lives in App(), outside this fixture, so it is put back here; left on, it would add
    // item 9 to menus shown later.
    App().viewDebug = 0;
}

TEST_F(GPSConfigMenuTest, ToleranceItemsNameTheirModes)
{
    struct Case
    {
        int selected;
        int selectBitmap;
        QString selectLabel;
    };
    // The selection item borrows the bitmap of the mode it names, 3513 plus the index: selection 1
    // gives 3514 and "Mode 2", selection 2 gives 3515 and "Mode 3". Index 9 lies outside the three
    // modes, so the bitmap falls back to 3000 and the brackets stay empty.
    const Case cases[] = {
        {1, 3514, QStringLiteral("Select Tolerance Mode [Mode 2]")},
        {2, 3515, QStringLiteral("Select Tolerance Mode [Mode 3]")},
        {9, 3000, QStringLiteral("Select Tolerance Mode []")}, // a damaged selection names none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        config().WorkingProfile.Selected_Tolerance = c.selected;
        MenuSeen seen;
        QueueMenu(&seen, -1);
        config().ShowConfigurationMenu(nullptr);
        // Stops the test here if items are missing, because the checks below index labels and
        // bitmaps up to 4.
        ASSERT_EQ(seen.ids.mid(0, 5), (QList<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(seen.labels[1], QStringLiteral("Tolerance\n[Mode 1]"));
        EXPECT_EQ(seen.labels[3], QStringLiteral("Tolerance\n[Mode 3]"));
        EXPECT_EQ(seen.bitmaps.mid(0, 4), (QList<int>{2913, 3513, 3514, 3515}));
        EXPECT_EQ(seen.labels[4], c.selectLabel);
        EXPECT_EQ(seen.bitmaps[4], c.selectBitmap);
    }
}

// Each row chooses one item and then cancels the menu that returns. It checks the page opened,
// whether an administrator was asked for, and that the profile was saved.
TEST_F(GPSConfigMenuTest, EachItemOpensItsPageThenValidatesAndSaves)
{
    struct Case
    {
        const char* what;
        int mode;
        int admin;
        int item;
        QStringList opened;
        QList<int> adminAsked;
    };
    // Tolerance items 1 to 3 stand for indices 0 to 2, so item 2 opens "tolerance 1". The
    // tolerance and reference pages ask for the administrator and open nothing when refused. The
    // antenna, recording and receiver rows run with admin 0 and still open, with no question
    // asked.
    const Case cases[] = {
        {"tolerance mode 2", 4, 1, 2, {"tolerance 1"}, {1}},
        {"tolerance mode 3, no administrator", 4, 0, 3, {}, {1}},
        {"reference station", 16, 1, 5, {"reference"}, {1}},
        {"reference station, no administrator", 16, 0, 5, {}, {1}},
        {"antenna", 4, 0, 6, {"antenna"}, {}},
        {"auto recording", 4, 0, 7, {"auto record"}, {}},
        {"receiver", 4, 0, 0, {"receiver"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        opened.clear();
        adminAsked.clear();
        config().WorkingProfile.Mode = c.mode;
        admin = c.admin;
        // Removed for each row, so finding the file afterwards proves that this row wrote it.
        QFile::remove(settingsFile());
        QueueMenu(nullptr, c.item);
        QueueMenu(nullptr, -1); // the menu comes back after the item
        config().ShowConfigurationMenu(nullptr);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(adminAsked, c.adminAsked);
        EXPECT_TRUE(QFile::exists(settingsFile())) << "saved after the item, opened or not";
        // Nothing left in the queue proves that the menu ran twice, the second time to be
        // cancelled.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

TEST_F(GPSConfigMenuTest, ValidationAfterAnItemThatOpenedNothing)
{
    // With the administrator refused, item 1 opens no page, so nothing a page does can account for
    // the repair.
    admin = 0;
    // The model has no post-processing, so a tolerance mode that asks for it is invalid and
    // validation must clear the flag.
    config().CurrentModel.PostProcessing = 0;
    // The first menu run spoils the profile as a page would; the item opens
    // nothing, and the validation after it still mends the profile.
    menutest::QueueMenuAnswer([this](CMenu1Dlg& m) {
        // Spoiled from inside the menu answer, when the menu is already up. Spoiling it before the
        // call would let a validation on the way in hide a missing one after the item.
        config().WorkingProfile.Tolerance[0].PostProcess = 1;
        for (int i = 0; i < m.GetItemCount(); ++i)
            if (m.GetItemId(i) == 1)
                m.ChooseItem(i);
        return CMenu1Dlg::ResultChosen;
    });
    // Starts at -1, which neither flag value uses, so a second menu run that never came cannot
    // pass for a cleared flag.
    int postProcessSeen = -1;
    menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
        postProcessSeen = config().WorkingProfile.Tolerance[0].PostProcess;
        m.OnCancel();
        return CMenu1Dlg::ResultCancel;
    });
    config().ShowConfigurationMenu(nullptr);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(postProcessSeen, 0) << "the menu came back after validation";
}

TEST_F(GPSConfigMenuTest, ReceiverItemClosesTheMenuOnlyWhenItConnected)
{
    struct Case
    {
        const char* what;
        bool connects;
        int menuRuns;
    };
    const Case cases[] = {
        {"the page connects", true, 1},
        {"the page leaves the receiver offline", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page returns IDCANCEL in both rows, so the connection state alone can decide whether
        // the menu comes back.
        gnssConfigServices().receiverPage = [&](CGPSConfig&, CWnd*) {
            if (c.connects)
                EXPECT_EQ(g2.Connect(nullptr), 1);
            return IDCANCEL;
        };
        int runs = 0;
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            ++runs;
            // Chosen by position: offline, the receiver item comes first in the menu.
            m.ChooseItem(0);
            return CMenu1Dlg::ResultChosen;
        });
        // Queued for both rows, though the connecting row is expected to leave it unused. The
        // Clear after the checks drops it, or it would still be waiting when the next row queues
        // its own answers.
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            ++runs;
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        config().ShowConfigurationMenu(nullptr);
        EXPECT_EQ(runs, c.menuRuns);
        ModalScript::Clear();
        g2.Disconnect(1, 0);
    }
}

// Counts how often the receiver got the mask. The count runs on through the whole test: 1 after
// the choice, still 1 after a cancel, 2 after an edit.
TEST_F(GPSConfigMenuTest, ToleranceEditAndChoiceSendTheElevationMask)
{
    connect();
    // The already selected mode chosen again: saved and sent all the same.
    QFile::remove(settingsFile());
    MenuSeen seen;
    // In this menu the item ids are the mode indices themselves, so choosing 1 picks "Mode 2".
    QueueMenu(&seen, 1);
    config().SelectToleranceMode(nullptr);
    EXPECT_EQ(seen.title, CLoadStr(26528));
    EXPECT_EQ(seen.labels, (QStringList{"Mode 1", "Mode 2", "Mode 3"}));
    // Bitmap 594 marks the selected mode and 561 the others, here with index 1 selected on
    // opening.
    EXPECT_EQ(seen.bitmaps, (QList<int>{561, 594, 561}));
    EXPECT_EQ(config().WorkingProfile.Selected_Tolerance, 1);
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_EQ(rx.timesReceived("ELEV 15"), 1);

    // Closed without a choice: nothing saved, nothing sent.
    QFile::remove(settingsFile());
    QueueMenu(nullptr, -1);
    config().SelectToleranceMode(nullptr);
    EXPECT_FALSE(QFile::exists(settingsFile()));
    EXPECT_EQ(rx.timesReceived("ELEV 15"), 1);

    // Editing a mode sends the mask after validating and saving.
    config().EditToleranceMode(1, nullptr);
    EXPECT_EQ(opened, QStringList{"tolerance 1"});
    EXPECT_TRUE(QFile::exists(settingsFile()));
    EXPECT_EQ(rx.timesReceived("ELEV 15"), 2);

    // A damaged selection marks no mode.
    config().WorkingProfile.Selected_Tolerance = 4;
    // Index 4 matches none of the modes 0 to 2, so all three show the unmarked bitmap 561.
    MenuSeen damaged;
    QueueMenu(&damaged, -1);
    config().SelectToleranceMode(nullptr);
    EXPECT_EQ(damaged.bitmaps, (QList<int>{561, 561, 561}));
}

// Follows the correction link through four openings: from the debug item, with a stop request and
// a nested call, after release, and after Cancel. Each part starts from the state the one before
// it left, so their order matters.
TEST_F(GPSConfigMenuTest, CorrectionLinkGuardStopAndLinkInformation)
{
    connect();
    G2Base* d = g2.GetDriver();
    ASSERT_NE(d, nullptr);
    // This flag makes the link count as running. With it set, a stop request reaches the driver;
    // with it 0, further down, the same request stops nothing.
    d->m_AlertFlag = 1;
    App().viewDebug = 1;

    // The debug item opens the page without stopping the link.
    QueueMenu(nullptr, 9);
    // Cancels the menu that returns after the page.
    QueueMenu(nullptr, -1);
    config().ShowConfigurationMenu(nullptr);
    EXPECT_EQ(opened, QStringList{"correction link"});
    EXPECT_EQ(driver.stopLinkCalls, 0);

    // Asked to stop, it stops; a second opening from inside the page does nothing.
    opened.clear();
    // Starts at -1, so the 0 checked below must have come from the nested call.
    int inner = -1;
    // Calls the same operation again while its page is still open. The guard must turn it away
    // with 0, before a second page is opened or a second stop is sent.
    onLinkPage = [&](CGPSConfig& c, CWnd*) { inner = c.EditCorrectionLink(1, nullptr); };
    config().WorkingProfile.RTCMTransformation.Enable = 0;
    EXPECT_EQ(config().EditCorrectionLink(1, nullptr), IDOK);
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(driver.stopLinkCalls, 1);
    EXPECT_EQ(opened, QStringList{"correction link"}) << "no link information without the transformation";

    // Released after the page: the next call opens it, and with the
    // transformation on the link information follows an OK.
    opened.clear();
    // The hook has to go before the next opening, or it would make another nested call.
    onLinkPage = nullptr;
    config().WorkingProfile.RTCMTransformation.Enable = 1;
    d->m_AlertFlag = 0;
    EXPECT_EQ(config().EditCorrectionLink(1, nullptr), IDOK);
    EXPECT_EQ(driver.stopLinkCalls, 1) << "no link running, nothing stopped";
    // Guards the access to opened[1] below.
    ASSERT_EQ(opened.size(), 2);
    // Built from the current profile, so the check pins which two values are handed on, not what
    // they happen to be.
    EXPECT_EQ(opened[1], QStringLiteral("link info %1 %2")
                             .arg(config().WorkingProfile.Correction.Mode)
                             .arg(config().IsRtcmTransformationUsed()));

    opened.clear();
    // The transformation is still enabled from the step above, so the page's Cancel is what must
    // hold the link information back.
    pageResult = IDCANCEL;
    config().EditCorrectionLink(0, nullptr);
    EXPECT_EQ(opened, QStringList{"correction link"}) << "no link information after Cancel";
    App().viewDebug = 0;
}

TEST_F(GPSConfigMenuTest, RadioDialogOrRadioPageByRadioAndReceiver)
{
    struct Case
    {
        int linkType;
        std::uint32_t radio;
        int correctionPort;
        std::uint32_t receiver;
        const char* opens;
    };
    // For link type 4, radios 0x800 and 0x1000000 go to the dialog. Radio 0x2000 depends on the
    // correction port: 1 gives the dialog, 2 the page. Radio 0x4 depends on the receiver: kModel
    // gives the page, the two other models the dialog. The last row pairs a radio and a receiver
    // that each lead to the dialog under type 4, yet type 32 still opens the page.
    const Case cases[] = {
        {4, 0x800, 0, kModel, "radio dialog 4"},
        {4, 0x1000000, 0, kModel, "radio dialog 4"},
        {4, 0x2000, 1, kModel, "radio dialog 4"},
        {4, 0x2000, 2, kModel, "radio page 4"},
        {4, 0x4, 0, kModel, "radio page 4"},
        {4, 0x4, 0, 0x80240010, "radio dialog 4"},
        {4, 0x4, 0, 0x80100004, "radio dialog 4"},
        {32, 0x800, 0, 0x80240010, "radio page 32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        opened.clear();
        structProfileG2& p = config().WorkingProfile;
        p.Radio.Model = int(c.radio);
        p.Correction.Port.Port = c.correctionPort;
        // The receiver model comes from the profile, so no connection is needed here.
        p.Model = c.receiver;
        config().EditRadio(c.linkType, nullptr);
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.opens)});
    }
}

TEST_F(GPSConfigMenuTest, ProgramPagesOpenBehindTheOperations)
{
    // Puts the program's own pages back in place of the recording stubs from SetUp, so each
    // operation opens its real dialog.
    gnssConfigServices() = GnssConfigServices::Defaults();
    struct Case
    {
        const char* what;
        std::function<int()> open;
        std::function<bool(CDialog*)> isPage;
        QString title;
    };
    CGPSConfig& c = config();
    // Every row pairs an operation with a cast that recognises its dialog class and with the
    // expected title. The title adds what the class can't show: index 2 must read "Tolerance Mode
    // 3", and radio type 32 must bring the L-band title.
    const Case cases[] = {
        {"receiver", [&] { return c.EditReceiver(nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgSen*>(d) != nullptr; }, CLoadStr(CPageGPSCfgSen::TextTitle)},
        {"antenna", [&] { return c.EditAntenna(nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgAnt*>(d) != nullptr; }, CLoadStr(CPageGPSCfgAnt::TextTitle)},
        {"reference", [&] { return c.EditReferenceStation(nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgRef*>(d) != nullptr; }, CLoadStr(CPageGPSCfgRef::TextTitle)},
        {"auto record", [&] { return c.EditAutoRecord(nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgAuto*>(d) != nullptr; }, CLoadStr(CPageGPSCfgAuto::TextTitle)},
        {"tolerance 3", [&] { return c.EditToleranceMode(2, nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgTol*>(d) != nullptr; }, QStringLiteral("Tolerance Mode 3")},
        {"correction link", [&] { return c.EditCorrectionLink(0, nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgLnk*>(d) != nullptr; }, CLoadStr(CPageGPSCfgLnk::TextTitle)},
        {"modem", [&] { return c.EditModem(nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgMod*>(d) != nullptr; }, CLoadStr(CPageGPSCfgMod::TextTitle)},
        {"L-band page", [&] { return c.EditRadio(32, nullptr); },
         [](CDialog* d) { return dynamic_cast<CPageGPSCfgRad*>(d) != nullptr; }, CLoadStr(CPageGPSCfgRad::TextLBandTitle)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        bool right = false;
        QString title;
        // The dialog is inspected while it is open, and what the checks need is copied out.
        // Answering IDCANCEL closes it.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
            right = k.isPage(d);
            // A dialog of another base class leaves the title empty, so the comparison below fails
            // instead of the cast crashing.
            if (auto* x = dynamic_cast<CXGDialog*>(d))
                title = x->GetTitle();
            return IDCANCEL;
        });
        k.open();
        EXPECT_TRUE(right);
        EXPECT_EQ(title, k.title);
        // An operation that opened no dialog would leave its answer in the queue.
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

// The rover menu at 640x480, in the normal and the large font, and on the
// smallest screen in the large font. The menu shrinks to fit: where its four
// rows would need the scroll bar the buttons take half height, so every one
// stays in view.
TEST_F(GPSConfigMenuTest, RoverMenuScreenshot)
{
    struct Case
    {
        int w, h, large;
        bool shrinks;
        const char* name;
    };
    const Case cases[] = {
        {640, 480, 0, false, "gnss_configuration_menu_640x480"},
        {640, 480, 1, false, "gnss_configuration_menu_large_640x480"},
        {320, 240, 1, true, "gnss_configuration_menu_large_320x240"},
    };
    // Debug view adds item 9 to the seven offline rover items, which makes the eight buttons that
    // fill the four rows.
    App().viewDebug = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App().SetScreen(c.w, c.h, true);
        App().landscape = 1;
        App().largeFont = c.large;
        QImage img;
        int buttons = 0, height = 0, clientHeight = 0;
        // Both start at the failing value, so a menu without a surface cannot pass the checks.
        bool scrolls = true, inView = false;
        menutest::QueueMenuAnswer([&](CMenu1Dlg& m) {
            EXPECT_EQ(m.GetShrinkToFit(), 1);
            m.ShowWindow(SW_SHOW);
            m.GetWidget()->grab();
            img = m.GetWidget()->grab().toImage();
            img.save(ScreenshotFolder() + "/" + c.name + ".png");
            // Measured inside the answer, while the menu still exists at its final size.
            if (CMenu2Dlg* s = m.GetSurface()) {
                buttons = s->GetButtonCount();
                height = s->GetItemHeight();
                scrolls = s->GetLayout().scrollBarShown;
                clientHeight = s->GetClientRect().Height();
                // The last button ends lowest, so if its bottom edge is within the client area the
                // others are in view too. The empty check must come first, since back() on an
                // empty list is undefined.
                inView = !s->GetLayout().buttons.empty() && s->GetLayout().buttons.back().bottom <= clientHeight;
            }
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        config().ShowConfigurationMenu(nullptr);
        EXPECT_EQ(img.size(), QSize(c.w, c.h));
        EXPECT_EQ(buttons, 8) << "every item has its button";
        const int full = MenuGrid::ItemHeight(true, c.large != 0);
        // Each row takes its height plus one pixel of gap, with one more pixel at the edge. At a
        // full height of 60, for example, four rows need 4 * 61 + 1 = 245 pixels and would not fit
        // a client area 240 high. The row's shrinks value must agree with this sum.
        EXPECT_EQ(4 * (full + 1) + 1 > clientHeight, c.shrinks) << "four rows at full height scroll";
        // Halving is integer division, so an odd full height rounds down.
        EXPECT_EQ(height, c.shrinks ? full / 2 : full);
        EXPECT_FALSE(scrolls);
        EXPECT_TRUE(inView);
    }
    App().largeFont = 0;
    App().viewDebug = 0;
}

} // namespace
