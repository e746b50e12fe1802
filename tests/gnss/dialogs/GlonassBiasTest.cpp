// The GLONASS bias dialog on a played receiver: the setting read on opening,
// the lists in their order, the rows shown by mode and make, the values on
// the wire, and the receiver's refusals; a picture at 640x480.
#include <gtest/gtest.h>

#include "SatelliteSupport.h"
#include "gnss/dialogs/GPSDlgGlonassBias.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/units/CSurveyUtility.h"

using namespace skytest;
using dlgtest::App;

namespace {

using D = CGPSDlgGlonassBias;

// The fixture lends the application a unit service for the length of a test. run() scripts the
// receiver's answer to the query, queues the body as the modal run's answer and returns what
// DoModal gives, so a test sees both the dialog while it runs and its final result.
class GlonassBias : public SatelliteTest
{
protected:
    // Typed values go through the unit service's number parser.
    void SetUp() override
    {
        SatelliteTest::SetUp();
        App().SetUtility(&units);
    }
    void TearDown() override
    {
        // Undone in reverse: the application lets go of the units before the base fixture is torn
        // down and before the member itself is destroyed.
        App().SetUtility(nullptr);
        SatelliteTest::TearDown();
    }
    // Runs the dialog on the receiver's setting; body drives it and gives
    // the answer that ends it.
    int run(const QByteArray& setting, const std::function<int(D&)>& body)
    {
        // The reply must be in place before DoModal, because the dialog queries the receiver while
        // opening. The question mark marks the query; the set command starts with "GLOBIAS " and a
        // space, so the two are scripted and counted apart.
        reply("GLOBIAS?", setting);
        D dlg(g2);
        // The lambda holds dlg and body by reference, which works because DoModal runs it before
        // this frame ends.
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(dlg); });
        return dlg.DoModal();
    }
    static QStringList entries(CComboEx& list)
    {
        QStringList out;
        for (int i = 0; i < list.GetCount(); ++i)
            out << list.GetLBText(i);
        return out;
    }
    // isHidden() reads the widget's own hidden flag, so a row can be tested even where its parent
    // is not on screen.
    static bool shown(CWnd& w) { return !w.GetWidget()->isHidden(); }
    // The value is the entry's data, not its position: mode 1 picks "On", which is the first
    // entry.
    void choose(D& d, CComboEx& list, UINT id, int value) { dlgtest::ChooseInList(d, list, id, value); }

    CSurveyUtility units;
};

// "G 2 5 0.125" is mode 2 (Auto), make 5 (Javad) and a bias of 0.125. With a make other than 1 the
// value row stays hidden, yet the bias is still held and reads "0.1250".
TEST_F(GlonassBias, OpensOnTheReceiversSetting)
{
    connect();
    const int result = run("G 2 5 0.125", [&](D& d) {
        EXPECT_EQ(d.GetTitle(), "GLONASS Bias");
        EXPECT_EQ(d.GetButtonLayout(), 5);
        // Showing and painting the dialog first means the right button is checked in its final
        // state, after anything that could have brought it back.
        d.ShowWindow(SW_SHOW);
        d.GetWidget()->grab();
        EXPECT_TRUE(d.GetRightButton()->GetWidget()->isHidden());
        EXPECT_FALSE(d.GetRightButton()->IsWindowEnabled()); // no way round the single OK
        EXPECT_EQ(entries(d.ModeCombo()), QStringList({"On", "Auto", "Off"}));
        // Off has data 0 but stands last, so list position and mode number differ.
        EXPECT_EQ(dlgtest::ComboData(d.ModeCombo()), QList<int>({1, 2, 0}));
        EXPECT_EQ(entries(d.MakeCombo()),
                  QStringList({"Unknown", "Manual", "Pyrlo", "Novatel", "Trimble", "Javad", "Marvane", "Tolvane"}));
        EXPECT_EQ(dlgtest::ComboData(d.MakeCombo()), QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
        EXPECT_EQ(d.ModeCombo().GetSelText(), "Auto");
        EXPECT_EQ(d.MakeCombo().GetSelText(), "Javad");
        EXPECT_TRUE(shown(d.MakeCombo()));
        EXPECT_FALSE(shown(d.ValueEdit()));
        EXPECT_FALSE(shown(d.ValueLabel()));
        EXPECT_EQ(d.GetBiasText(), "0.1250");
        return IDCANCEL;
    });
    EXPECT_EQ(result, IDCANCEL);
    // Cancelling sends no set command; the query made on opening does not match because of the
    // trailing space.
    EXPECT_EQ(seen("GLOBIAS ").size(), 0);
}

TEST_F(GlonassBias, RowsShownByModeAndMake)
{
    struct Case
    {
        int mode, make;
        bool makeRow, valueRow;
    };
    // Mode 0 hides both rows whatever the make; with mode 1 or 2 the make row shows, and the value
    // row joins it for make 1 alone. So 1/1 shows both rows, 1/0 just the make.
    const Case cases[] = {
        {0, 1, false, false}, {0, 5, false, false}, {1, 1, true, true}, {2, 1, true, true},
        {1, 0, true, false},  {2, 7, true, false},  {1, 3, true, false},
    };
    connect();
    // One dialog goes through the whole table, so rows must also come back after being hidden, as
    // between 0/5 and 1/1.
    run("G 0 0 0", [&](D& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.mode << "/" << c.make);
            // The make is chosen while its row is shown, then the mode.
            choose(d, d.ModeCombo(), D::IdMode, 1);
            choose(d, d.MakeCombo(), D::IdMake, c.make);
            choose(d, d.ModeCombo(), D::IdMode, c.mode);
            EXPECT_EQ(d.GetMode(), c.mode);
            EXPECT_EQ(d.GetMake(), c.make);
            EXPECT_TRUE(shown(d.ModeCombo()));
            EXPECT_TRUE(shown(d.ModeLabel()));
            EXPECT_EQ(shown(d.MakeCombo()), c.makeRow);
            EXPECT_EQ(shown(d.MakeLabel()), c.makeRow);
            EXPECT_EQ(shown(d.ValueEdit()), c.valueRow);
            EXPECT_EQ(shown(d.ValueLabel()), c.valueRow);
        }
        return IDCANCEL;
    });
}

TEST_F(GlonassBias, SendsWhatTheUserChose)
{
    struct Case
    {
        const char* setting;
        int mode, make;
        const char* typed; // null: the value left alone
        const char* shownText;
        QByteArray sent;
    };
    // The value is parsed from its leading number and rounded to four decimals: " -1.23456 "
    // becomes "-1.2346", and "12.5m" gives 12.5 and drops the letter.
    const Case cases[] = {
        {"G 0 0 0", 1, 1, " -1.23456 ", "-1.2346", "GLOBIAS 1 1 -1.2346"},
        {"G 2 1 0.5", 2, 1, "abc", "0.0000", "GLOBIAS 2 1 0.0000"}, // no leading number: 0
        {"G 2 1 0.5", 2, 1, "12.5m", "12.5000", "GLOBIAS 2 1 12.5000"},
        // Off hides make and value, which still go as they are.
        {"G 1 1 2.5", 0, 1, nullptr, "2.5000", "GLOBIAS 0 1 2.5000"},
        {"G 1 4 0", 2, 4, nullptr, "0.0000", "GLOBIAS 2 4 0.0000"},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // The record of commands grows over the cases, so each case looks only at what came after
        // this count. Exactly one command must follow.
        const int earlier = seen("GLOBIAS ").size();
        const int result = run(c.setting, [&](D& d) {
            choose(d, d.ModeCombo(), D::IdMode, 1);
            choose(d, d.MakeCombo(), D::IdMake, c.make);
            if (c.typed) {
                d.ValueEdit().SetWindowText(QString::fromLatin1(c.typed));
                // SetWindowText moves no focus, so the kill-focus notification is delivered by
                // hand; it is what makes the dialog take over and reformat the typed text.
                d.WindowProc(WM_COMMAND, MAKELONG(WORD(D::IdValue), EN_KILLFOCUS), 0);
            }
            // The final mode comes last, since mode 0 would hide the rows the earlier steps work
            // on.
            choose(d, d.ModeCombo(), D::IdMode, c.mode);
            EXPECT_EQ(d.ValueEdit().GetWindowText(), c.shownText);
            return IDOK;
        });
        EXPECT_EQ(result, IDOK);
        EXPECT_EQ(seen("GLOBIAS ").mid(earlier), QList<QByteArray>({c.sent}));
    }
}

TEST_F(GlonassBias, ASettingTheReceiverCannotReportCancels)
{
    connect();
    reply("GLOBIAS?", "ERR");
    expectNotices(1);
    D dlg(g2);
    dlg.SetScriptedRuns(false); // it ends while opening, never shown
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(notices, QStringList({"The receiver did not report its GLONASS bias setting."}));
    EXPECT_EQ(seen("GLOBIAS ").size(), 0);
}

// Two refusals are played. In the first the body calls OnOK itself, stays in the dialog, and
// succeeds on a second OK; in the second the closing OK is the refused one.
TEST_F(GlonassBias, ARefusedSettingKeepsTheDialogWithTheChoice)
{
    connect();
    // Only the set command is refused; the query keeps its own reply, so the dialog still opens.
    reply("GLOBIAS ", "ERR");
    int result = run("G 0 0 0", [&](D& d) {
        expectNotices(1);
        choose(d, d.ModeCombo(), D::IdMode, 1);
        choose(d, d.MakeCombo(), D::IdMake, 1);
        d.ValueEdit().SetWindowText(QStringLiteral("0.75"));
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(D::IdValue), EN_KILLFOCUS), 0);
        // Calling OnOK directly makes the first attempt inside the running dialog, so its state
        // after the refusal can be examined before the body returns.
        d.OnOK();
        EXPECT_EQ(notices, QStringList({"The receiver did not accept the GLONASS bias setting."}));
        EXPECT_EQ(d.ModeCombo().GetSelText(), "On");
        EXPECT_EQ(d.MakeCombo().GetSelText(), "Manual");
        EXPECT_EQ(d.ValueEdit().GetWindowText(), "0.7500");
        EXPECT_TRUE(shown(d.ValueEdit()));
        // A way out beside OK, which the single button of the opening lacked.
        EXPECT_EQ(d.GetButtonLayout(), 1);
        EXPECT_EQ(d.GetRightButton()->GetWindowText(), d.GetDefaultRightButtonText());
        d.ShowWindow(SW_SHOW);
        d.GetWidget()->grab();
        EXPECT_FALSE(d.GetRightButton()->GetWidget()->isHidden());
        EXPECT_TRUE(d.GetRightButton()->IsWindowEnabled());
        // Sent again once the receiver takes it.
        reply("GLOBIAS ", "OK");
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    // Both attempts carry the same text, which shows that the refusal changed none of the choices.
    EXPECT_EQ(seen("GLOBIAS "), QList<QByteArray>({"GLOBIAS 1 1 0.7500", "GLOBIAS 1 1 0.7500"}));

    // An OK the receiver refuses never closes the dialog as accepted.
    reply("GLOBIAS ", "ERR");
    // The notices of the first run are dropped, so the comparison below sees just the new one.
    notices.clear();
    result = run("G 2 3 0", [&](D&) {
        expectNotices(1);
        return IDOK;
    });
    // The body answered IDOK, but the run ends as IDCANCEL, so a caller cannot take the refused
    // setting for an accepted one.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(notices, QStringList({"The receiver did not accept the GLONASS bias setting."}));
    EXPECT_EQ(seen("GLOBIAS ").last(), "GLOBIAS 2 3 0.0000");
}

TEST_F(GlonassBias, Picture)
{
    connect();
    // Mode 1 with make 1 shows the three rows together, the fullest layout to check for faults.
    run("G 1 1 -0.0625", [&](D& d) {
        const QImage img = dlgtest::Shoot(&d, QStringLiteral("gnss_glonass_bias_640x480"));
        EXPECT_EQ(img.size(), QSize(640, 480));
        EXPECT_TRUE(dlgtest::LayoutFaults(&d).isEmpty()) << dlgtest::LayoutFaults(&d).join(", ").toStdString();
        for (CWnd* w : std::initializer_list<CWnd*>{&d.ModeLabel(), &d.MakeLabel(), &d.ValueLabel()}) {
            auto* label = w->GetWidget();
            // A label narrower than its text's advance, or lower than the font, would cut the text
            // off.
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(w->GetWindowText()));
            EXPECT_GE(label->height(), label->fontMetrics().height());
        }
        return IDCANCEL;
    });
}

} // namespace
