// The electronic bubble dialog on a played receiver with a tilt sensor:
// start page and buttons by what the driver offers, the tilt streamed by
// the receiver reaching the bubble, the settings tree's rows and their
// visibility, saving (also into a receiver that keeps the bubble itself),
// the calibration date line, and who may open the dialog.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "LevelSupport.h"
#include "gnss/config/CGPSConfig.h"
#include "gnss/dialogs/GPSDlgLevel.h"
#include "gnss/dialogs/TreePageItems.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

using L = CGPSDlgLevel;
using treepage::Check;
using treepage::Combo;
using treepage::Edit;

namespace {

// Both values have to match the bubble's fill colours to the last digit, since count() compares
// whole pixels without any tolerance.
const QColor kLightRed(255, 128, 128);
const QColor kLightGreen(81, 255, 81);

// Reads the widget's own hidden flag and not isVisible(), which stays false for children until the
// dialog window itself is on screen. A window without a widget counts as not shown.
bool shown(CWnd& w)
{
    return w.GetWidget() && !w.GetWidget()->isHidden();
}

// Splits at each bar, so a label may not contain one. An empty string would give a list with one
// empty label, not an empty list.
QStringList Labels(const char* list)
{
    return QString::fromLatin1(list).split(u'|');
}

// Fixture for the tests below. They set what the driver offers in tilt and what the user stored in
// profile(), then let run() open the dialog and check it from inside the body.
class LevelDialog : public leveltest::TiltReceiverTest
{
protected:
    void SetUp() override
    {
        TiltReceiverTest::SetUp();
        // Starts from the struct's default values, so that a test states just the members it
        // depends on.
        profile().ElectronicBubble = structElectronicBubbleG2{};
    }
    structProfileG2& profile() { return g2.GetConfig().WorkingProfile; }
    // Runs the dialog for the model with the body while it is up; the
    // body's result is what the script answers.
    int run(std::uint32_t model, const std::function<int(L&)>& body)
    {
        L dlg(g2);
        // Replaces the calibration by a recorder, so a pressed button leaves its type number in
        // calibrations and no calibration dialog has to be answered.
        dlg.runCalibration = [this](G2Base*, int type, CWnd*) {
            calibrations << type;
            return 0;
        };
        // Has to be queued before DoModalForModel, which blocks until the dialog ends. For the
        // same reason the references to dlg and body are still valid when the answer runs.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(dlg); });
        return dlg.DoModalForModel(model);
    }
    // Counts exact matches; blended pixels at the edge of a shape are left out. The caller
    // converts the picture to an opaque 32-bit format first, so alpha plays no part in the
    // comparison.
    static int count(const QImage& img, const QColor& c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c ? 1 : 0;
        return n;
    }
    // The tests use the existence of this file to tell a real save from values merely taken into
    // the profile.
    QString settingsFile() const { return dir.file(QStringLiteral("Settings.xml")); }

    // Type numbers in the order of the calls: 0 for the tilt button, 1 for the compass button.
    QList<int> calibrations;
};

// One offered calibration is enough to start on the bubble page; with none the dialog starts on
// the settings. The compass button also needs tilt compensation, and with an external program the
// tilt button stands alone, whatever the two calibration flags say.
TEST_F(LevelDialog, StartPageAndButtonsByWhatTheDriverOffers)
{
    struct Case
    {
        const char* what;
        // Input for the driver's script; the members from page onwards are what the dialog must
        // make of it.
        int tiltCal, compassCal, compensation, external;
        std::uint32_t model;
        int page;
        bool tilt, compass;
        const char* tiltText;
        int displayMode;
    };
    const Case cases[] = {
        {"both calibrations", 1, 1, 1, 0, pagetest::kModel, L::PageBubble, true, true, "Tilt Calibration", 2},
        {"compass needs compensation", 1, 1, 0, 0, pagetest::kModel, L::PageBubble, true, false, "Tilt Calibration", 2},
        {"compass only", 0, 1, 1, 0, pagetest::kModel, L::PageBubble, false, true, "Tilt Calibration", 2},
        {"an external program", 0, 1, 1, 1, 0x80010004, L::PageBubble, true, false, "Calibration", 2},
        {"a make whose control shows the bubble only", 1, 0, 1, 0, 0x100005, L::PageBubble, true, false,
         "Tilt Calibration", 0},
        {"no calibration at all", 0, 0, 1, 0, pagetest::kModel, L::PageSettings, false, false, "Tilt Calibration", 2},
    };
    // One connection serves all cases. The driver holds a pointer to tilt, so new values there
    // reach it without connecting again.
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tilt.tiltCalibration = c.tiltCal;
        tilt.compassCalibration = c.compassCal;
        tilt.compensation = c.compensation;
        tilt.external = c.external;
        run(c.model, [&](L& d) {
            EXPECT_EQ(d.GetPage(), c.page);
            // The timer that feeds the bubble belongs to the bubble page; on the settings page it
            // must not run.
            EXPECT_EQ(d.IsBubbleTimerRunning(), c.page == L::PageBubble);
            EXPECT_EQ(d.GetModel(), c.model);
            EXPECT_EQ(d.GetButtonLayout(), 2);
            const bool bubble = c.page == L::PageBubble;
            // The bubble and its settings button appear together and the tree takes their place,
            // so exactly one of the two groups is shown at a time.
            EXPECT_EQ(shown(d.Level()), bubble);
            EXPECT_EQ(shown(d.SettingsButton()), bubble);
            EXPECT_EQ(shown(d.Tree()), !bubble);
            EXPECT_EQ(shown(d.TiltButton()), c.tilt);
            EXPECT_EQ(shown(d.CompassButton()), c.compass);
            // The caption matters just where the button can be seen: "Calibration" for the
            // external program, "Tilt Calibration" otherwise.
            if (c.tilt) {
                EXPECT_EQ(d.TiltButton().GetWindowText(), QString::fromLatin1(c.tiltText));
            }
            EXPECT_EQ(d.Level().m_displayMode, c.displayMode);
            EXPECT_EQ(d.Level().GetTiltCompensation(), c.compensation);
            return 0;
        });
    }
}

// Tilt streamed by the receiver reaches the bubble on the dialog's timer;
// the profile's rejection flag and angle decide its colour.
TEST_F(LevelDialog, StreamedTiltReachesTheBubble)
{
    connect();
    struct Case
    {
        int reject;
        double limit;
        QColor fill;
    };
    // A tilt of 0.40 on both axes comes to about 0.57 in total (the root of 0.32). That is over
    // the limit of 0.5 although neither axis is, so the first case also shows that the axes are
    // combined. The same tilt stays below 1.0, and with rejection off the limit has no effect.
    const Case cases[] = {{1, 0.5, kLightRed}, {0, 0.5, kLightGreen}, {1, 1.0, kLightGreen}};
    for (const Case& c : cases) {
        // Gives each case its own number in a failure message: 10.5, 0.5 and 11.
        SCOPED_TRACE(c.reject * 10 + c.limit);
        profile().ElectronicBubble.TiltReject = c.reject;
        profile().ElectronicBubble.TiltRejectValue = c.limit;
        run(pagetest::kModel, [&](L& d) {
            // Taken before the line is sent, because the count goes on from case to case on the
            // same connection and the wait has to see this very tilt arrive.
            const int before = driver()->TiltsPublished();
            rx.send("T 0.40 0.40\r\n");
            EXPECT_TRUE(dlgtest::PumpUntil([&] { return driver()->TiltsPublished() > before; }, 10000));
            // Calls the timer handler directly, so the test does not depend on when the real timer
            // fires.
            d.OnTimer(L::BubbleTimerId);
            EXPECT_DOUBLE_EQ(d.Level().GetTiltX(), 0.4);
            EXPECT_DOUBLE_EQ(d.Level().GetTiltY(), 0.4);
            d.ShowWindow(SW_SHOW);
            d.GetWidget()->grab();
            const QImage img = d.Level().GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Over a hundred pixels means a filled area and not a few stray dots; the next check
            // wants the other colour to be wholly absent.
            EXPECT_GT(count(img, c.fill), 100);
            EXPECT_EQ(count(img, c.fill == kLightRed ? kLightGreen : kLightRed), 0);
            return 0;
        });
    }
}

// Checks the tree by the labels a user would see, first for rows built from a given state, then
// for rows that change under the user's hand.
TEST_F(LevelDialog, SettingsRowsAndTheirVisibility)
{
    struct Case
    {
        const char* what;
        // The first three come from the driver, the next three from the profile; together they
        // decide the expected labels.
        int compensation, fixed, applies;
        int enable, reject, computed;
        QStringList labels;
    };
    // Switching the bubble off hides the rows below it just where the "Tilt Compensated" row
    // exists, that is with compensation offered and not fixed. A value row follows its own switch:
    // no rejection, no rejection angle; computed declination, no declination angle.
    const Case cases[] = {
        {"everything", 1, 0, 0, 1, 1, 0,
         Labels("Settings|Electronic Bubble|Tilt Compensated|Tilt Rejection|Tilt Rejection (Deg)|"
                "Magnetic Declination|Magnetic Declination (Deg)")},
        {"bubble off hides the rest", 1, 0, 0, 0, 1, 0, Labels("Settings|Electronic Bubble")},
        {"bubble off without compensation hides nothing", 0, 0, 0, 0, 1, 0,
         Labels("Settings|Electronic Bubble|Tilt Rejection|Tilt Rejection (Deg)|Magnetic Declination|"
                "Magnetic Declination (Deg)")},
        {"fixed compensation: no such row, bubble off hides nothing", 1, 1, 0, 0, 1, 1,
         Labels("Settings|Electronic Bubble|Tilt Rejection|Tilt Rejection (Deg)|Magnetic Declination")},
        {"rejection off and computed declination hide their values", 1, 0, 0, 1, 0, 1,
         Labels("Settings|Electronic Bubble|Tilt Compensated|Tilt Rejection|Magnetic Declination")},
        {"a receiver that applies declination itself", 1, 0, 1, 1, 1, 0,
         Labels("Settings|Electronic Bubble|Tilt Compensated|Tilt Rejection|Tilt Rejection (Deg)")},
    };
    // Without any calibration the dialog opens on the settings page, so the bodies below need no
    // OnSettings() first.
    tilt.tiltCalibration = 0;
    tilt.compassCalibration = 0;
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tilt.compensation = c.compensation;
        tilt.compensationFixed = c.fixed;
        tilt.appliesDeclination = c.applies;
        // The profile has to be filled before run(), as the dialog takes the rows' values from it
        // when it opens.
        structElectronicBubbleG2& b = profile().ElectronicBubble;
        b.Enable = c.enable;
        b.TiltReject = c.reject;
        b.MagneticDeclinationComputed = c.computed;
        // Chosen to show the rounding: 0.456 appears with two decimals as 0.46, and -3.26 below
        // with one decimal as -3.3.
        b.TiltRejectValue = 0.456;
        b.MagneticDeclinationValue = -3.26;
        run(pagetest::kModel, [&](L& d) {
            EXPECT_EQ(d.ShownLabels(), c.labels);
            // In a case where Edit gives no item the text check is skipped; whether the row is
            // expected is already settled by the labels.
            if (auto* e = Edit(d.ItemAt(L::ItTiltRejectValue))) {
                EXPECT_EQ(e->GetEditText(), QStringLiteral("0.46"));
            }
            if (auto* e = Edit(d.ItemAt(L::ItDeclinationValue))) {
                EXPECT_EQ(e->GetEditText(), QStringLiteral("-3.3"));
            }
            return 0;
        });
    }
    // Changing rows as the user does.
    tilt.compensation = 1;
    tilt.compensationFixed = 0;
    // The last case of the table left this at 1, which would take the declination rows away from
    // the checks that follow.
    tilt.appliesDeclination = 0;
    profile().ElectronicBubble = structElectronicBubbleG2{};
    run(pagetest::kModel, [&](L& d) {
        // SetCheck alone stands for the click, and the call to OnTreeItemChanged after it for the
        // tree's notice to the dialog.
        Check(d.ItemAt(L::ItBubble))->SetCheck(FALSE);
        d.OnTreeItemChanged(d.ItemAt(L::ItBubble));
        EXPECT_EQ(d.ShownLabels(), Labels("Settings|Electronic Bubble"));
        // No notice is sent for this change. The one for the declination row below must bring all
        // rows back, which shows that the handler works out the visibility of the whole tree and
        // not of the changed row alone.
        Check(d.ItemAt(L::ItBubble))->SetCheck(TRUE);
        Combo(d.ItemAt(L::ItDeclination))->SelectByData(0, TRUE);
        d.OnTreeItemChanged(d.ItemAt(L::ItDeclination));
        EXPECT_EQ(d.ShownLabels(), Labels("Settings|Electronic Bubble|Tilt Compensated|Tilt Rejection|"
                                          "Tilt Rejection (Deg)|Magnetic Declination|Magnetic Declination (Deg)"));
        Check(d.ItemAt(L::ItTiltReject))->SetCheck(FALSE);
        d.OnTreeItemChanged(d.ItemAt(L::ItTiltReject));
        EXPECT_EQ(d.ShownLabels(), Labels("Settings|Electronic Bubble|Tilt Compensated|Tilt Rejection|"
                                          "Magnetic Declination|Magnetic Declination (Deg)"));
        return 0;
    });
}

// The right button on the settings page saves into the profile and the
// settings file; with calibrations it goes back to the bubble, without it
// closes. Enter only takes the values.
TEST_F(LevelDialog, SavingFromTheSettingsPage)
{
    connect();
    for (int offers : {1, 0}) {
        SCOPED_TRACE(offers);
        // The round before has saved, and a file left over from it would break the check that
        // Enter writes nothing.
        QFile::remove(settingsFile());
        tilt.tiltCalibration = offers;
        tilt.compassCalibration = 0;
        profile().ElectronicBubble = structElectronicBubbleG2{};
        run(pagetest::kModel, [&](L& d) {
            // With a calibration on offer the dialog starts on the bubble page and has to be
            // switched; without one it is on the settings already.
            if (offers)
                d.OnSettings();
            EXPECT_EQ(d.GetPage(), L::PageSettings);
            // Leaves before the casts below would be used on a row that does not exist.
            if (!d.ItemAt(L::ItTiltCompensated))
                return 0;
            Check(d.ItemAt(L::ItTiltCompensated))->SetCheck(FALSE);
            Check(d.ItemAt(L::ItTiltReject))->SetCheck(FALSE);
            Edit(d.ItemAt(L::ItTiltRejectValue))->SetEditText(QStringLiteral("1.25"));
            Combo(d.ItemAt(L::ItDeclination))->SelectByData(0, TRUE);
            Edit(d.ItemAt(L::ItDeclinationValue))->SetEditText(QStringLiteral("not a number"));
            // Stands for Enter: 1.25 reaches the profile, yet the dialog stays open on its page
            // and no file appears.
            d.OnOK();
            EXPECT_FALSE(d.IsClosed());
            EXPECT_EQ(d.GetPage(), L::PageSettings);
            EXPECT_EQ(profile().ElectronicBubble.TiltRejectValue, 1.25);
            EXPECT_FALSE(QFile::exists(settingsFile()));
            // Changed again after Enter, so the 2.5 found in the profile later proves that the
            // save takes the values itself.
            Edit(d.ItemAt(L::ItTiltRejectValue))->SetEditText(QStringLiteral("2.5"));
            // Despite its name this is the handler of the right button, and it saves. The page
            // goes back to the bubble in both rounds; just the one without calibrations also
            // closes.
            d.OnCancel();
            EXPECT_TRUE(QFile::exists(settingsFile()));
            EXPECT_EQ(d.GetPage(), L::PageBubble);
            EXPECT_EQ(d.IsClosed(), offers == 0) << "closes only without calibrations";
            return 0;
        });
        const structElectronicBubbleG2& b = profile().ElectronicBubble;
        // Never touched in the tree, so it keeps the default; the values after it come from the
        // rows changed above.
        EXPECT_EQ(b.Enable, 1);
        EXPECT_EQ(b.TiltCompensated, 0);
        EXPECT_EQ(b.TiltReject, 0);
        EXPECT_EQ(b.TiltRejectValue, 2.5);
        EXPECT_EQ(b.MagneticDeclinationComputed, 0);
        // Text that is no number leaves the stored value.
        EXPECT_EQ(b.MagneticDeclinationValue, 0.0);
    }
    // Without declination rows the stored declination stays as it was.
    tilt.appliesDeclination = 1;
    profile().ElectronicBubble.MagneticDeclinationComputed = 0;
    profile().ElectronicBubble.MagneticDeclinationValue = 7.5;
    // The loop ended with no calibration offered, so this dialog opens on the settings and
    // OnCancel saves at once. The 7.5 must come through a save that has no row to read it from.
    run(pagetest::kModel, [&](L& d) {
        d.OnCancel();
        return 0;
    });
    EXPECT_EQ(profile().ElectronicBubble.MagneticDeclinationComputed, 0);
    EXPECT_EQ(profile().ElectronicBubble.MagneticDeclinationValue, 7.5);
}

// A receiver that keeps the bubble itself is asked on every rebuild and
// told the new state on save; the profile's value is not what shows.
TEST_F(LevelDialog, ReceiverHeldBubbleIsReadOnRebuildAndSentOnSave)
{
    tilt.receiverBubble = 1;
    rx.script("BUBBLE?", {"B 1"});
    connect();
    // Set against the receiver's "B 1", so a ticked box can come from the receiver's answer alone.
    profile().ElectronicBubble.Enable = 0;
    run(pagetest::kModel, [&](L& d) {
        d.OnSettings();
        EXPECT_TRUE(Check(d.ItemAt(L::ItBubble))->GetCheck());
        // Saves with the box untouched, which still sends "BUBBLE 1"; opening the settings again
        // then asks the receiver a second time.
        d.OnCancel();
        d.OnSettings();
        Check(d.ItemAt(L::ItBubble))->SetCheck(FALSE);
        d.OnCancel();
        return 0;
    });
    // The exact order matters: one question per visit to the settings page, each followed by the
    // state that was saved.
    EXPECT_EQ(seen({"BUBBLE"}), QList<QByteArray>({"BUBBLE?", "BUBBLE 1", "BUBBLE?", "BUBBLE 0"}));
    EXPECT_EQ(profile().ElectronicBubble.Enable, 0);
}

TEST_F(LevelDialog, CalibrationDateLine)
{
    struct Case
    {
        int dated;
        // Year, month, day, hour, minute, second. The text leaves the seconds out: 9:05:42 shows
        // as 09:05.
        int date[6];
        QString text; // empty: hidden
    };
    // The line is hidden in two ways: the third case has a good date but says there is none, the
    // fourth claims a date whose month 13, day 40 and hour 25 do not exist.
    const Case cases[] = {
        {1, {2026, 3, 7, 9, 5, 42}, QStringLiteral("Calibration date: March 07, 2026 09:05")},
        {1, {2025, 12, 31, 23, 59, 0}, QStringLiteral("Calibration date: December 31, 2025 23:59")},
        {0, {2026, 3, 7, 9, 5, 0}, QString()},
        {1, {2026, 13, 40, 25, 0, 0}, QString()},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        tilt.dated = c.dated;
        std::copy(std::begin(c.date), std::end(c.date), tilt.date);
        run(pagetest::kModel, [&](L& d) {
            EXPECT_EQ(shown(d.DateText()), !c.text.isEmpty());
            if (!c.text.isEmpty()) {
                EXPECT_EQ(d.DateText().GetWindowText(), c.text);
            }
            return 0;
        });
    }
}

TEST_F(LevelDialog, CalibrationButtonsRunTheirType)
{
    connect();
    run(pagetest::kModel, [&](L& d) {
        // Sent as a command message, so the test also covers the way from the button's id to its
        // handler. The compass goes first, hence 1 before 0 in the list.
        d.SendMessage(WM_COMMAND, L::IdCalibrateCompass, 0);
        d.SendMessage(WM_COMMAND, L::IdCalibrateTilt, 0);
        EXPECT_EQ(d.GetPage(), L::PageBubble);
        return 0;
    });
    EXPECT_EQ(calibrations, QList<int>({1, 0}));
    // An external-program driver with a model outside the table: nothing.
    calibrations.clear();
    tilt.external = 1;
    // Counted before the press, so that the check at the end shows nothing went to the receiver.
    const int before = int(rx.received().size());
    run(pagetest::kModel, [&](L& d) {
        d.OnCalibrateTilt();
        return 0;
    });
    EXPECT_TRUE(calibrations.isEmpty());
    EXPECT_EQ(int(rx.received().size()), before);
}

// Offered only for a rover whose connected receiver has a tilt sensor (the
// key map's electronic-bubble action comes here).
TEST_F(LevelDialog, OpenedOnlyForATiltSensingRover)
{
    struct Case
    {
        const char* what;
        int mode;
        bool online;
        int sensor;
        bool opened;
    };
    // Mode 4 is the rover and 16 the reference. Each of the last three cases breaks one condition
    // and leaves the others met.
    const Case cases[] = {
        {"rover with a tilt sensor", 4, true, 1, true},
        {"rover without one", 4, true, 0, false},
        {"not connected", 4, false, 1, false},
        {"reference", 16, true, 1, false},
    };
    g2.m_ShowRefSetup = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tilt.tiltSensor = c.sensor;
        profile().Mode = c.mode;
        if (c.online)
            connect();
        int openedModel = -1;
        // An answer is queued just where a dialog is expected; otherwise openedModel keeps its -1,
        // which tells that nothing was opened.
        if (c.opened)
            ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
                // Makes sure that the dialog which came up is the bubble dialog and not some other
                // one that took the answer.
                auto* level = dynamic_cast<L*>(d);
                EXPECT_NE(level, nullptr);
                openedModel = level ? int(level->GetModel()) : -1;
                return IDCANCEL;
            });
        RunElectronicBubble(g2, nullptr);
        EXPECT_EQ(openedModel, c.opened ? int(pagetest::kModel) : -1);
        g2.Disconnect(1, 0);
    }
}

// The two pages on a 640 x 480 screen, for the eye.
TEST_F(LevelDialog, Screenshots)
{
    dlgtest::App().SetScreen(640, 480, true);
    // Brings in the date line as well, so the layout is checked with this extra text on the page.
    tilt.dated = 1;
    connect();
    run(pagetest::kModel, [&](L& d) {
        rx.send("T 0.21 -0.12\r\n");
        EXPECT_TRUE(dlgtest::PumpUntil([&] { return driver()->TiltsPublished() > 0; }, 10000));
        d.OnTimer(L::BubbleTimerId);
        d.ShowWindow(SW_SHOW);
        QImage img = dlgtest::Shoot(&d, QStringLiteral("level-bubble-page"));
        EXPECT_EQ(img.size(), QSize(640, 480));
        // Besides the pictures, this is the real check: no layout faults may be found on either
        // page at this small size.
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        d.OnSettings();
        img = dlgtest::Shoot(&d, QStringLiteral("level-settings-page"));
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        return 0;
    });
}

} // namespace
