// The radio configuration dialog on a played receiver whose test driver
// reads the radio record from the script and writes it back as one line:
// layouts by radio model and record, dependent rows, the range question,
// the model change of the channel-table radio, Channel Setup and a refused
// write.
#include <gtest/gtest.h>

#include "gnss/config/CGPSConfig.h"
#include "gnss/dialogs/GPSDlgLinkInfo.h"
#include "gnss/dialogs/GPSDlgRadio.h"
#include "gnss/dialogs/TreePageItems.h"
#include "gnss/pages/PageShots.h"
#include "gnss/pages/RadioDriver.h"
#include "menus/MenuTestSupport.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"

using namespace pagetest;
using R = CGPSDlgRadio;
using treepage::SelectedData;

namespace {

// A record with every list and flag; radios differ by what the case keeps.
void FullRecord(G2DataRadioConfig& r, int channels)
{
    r.SetCaption(QStringLiteral("UHF Radio"));
    r.SetInfoLine1(QStringLiteral("Firmware"), QStringLiteral("2.4"));
    r.SetInfoLine2(QStringLiteral("Serial"), QStringLiteral("R-77"));
    // Numbers start at 3, so a channel's number never equals its list index. With three channels
    // the result is 3 at 445025000 Hz, 4 at 445037500 and 5 at 445050000, and the first is the
    // selected one.
    for (int i = 0; i < channels; ++i)
        r.AddChannel(i + 3, QStringLiteral("Ch %1").arg(i + 3), 445025000.0 + i * 12500.0, i == 0 ? 1 : 0);
    r.AddBandwidth(12500, QStringLiteral("12.5 kHz"), 1);
    r.AddBandwidth(25000, QStringLiteral("25 kHz"), 0);
    r.AddProtocol(1, QStringLiteral("Transparent"), 1);
    r.AddProtocol(12, QStringLiteral("Satel"), 0);
    r.AddProtocol(20, QStringLiteral("PDL"), 0);
    r.AddLinkRate(9600, QStringLiteral("9600"), 1);
    r.AddPower(500, QStringLiteral("0.5 W"), 1);
    r.AddPower(1000, QStringLiteral("1 W"), 0);
    for (auto* pair : {r.m_Pairs9[0], r.m_Pairs9[1], r.m_Pairs9[2], r.m_Pair10}) {
        pair[0] = 1;
        pair[1] = 1;
    }
    r.m_CurrentFrequency = 445025000;
    r.m_CurrentFrequencyPresent = 1;
}

QStringList Labels(const char* info)
{
    // The expected rows are written as one string with "|" between the labels, which keeps the
    // case table short. The order counts, because the lists are compared as a whole.
    return QString::fromLatin1(info).split(u'|');
}

// The played radio record is built from two fields, channels and change. A test sets them,
// connects, and opens the dialog with run, which reads the record again each time, so the fields
// may change between two runs on one connection.
class RadioDialog : public RadioTest
{
protected:
    void SetUp() override
    {
        RadioTest::SetUp();
        structProfileG2& p = g2.GetConfig().WorkingProfile;
        p.Correction.Mode = 4;
        channels = 3;
        // The callback works on the values the fixture holds at the time of the read. change runs
        // last, so it can remove or override what FullRecord put in.
        radio.record = [this](G2DataRadioConfig& r) {
            FullRecord(r, channels);
            if (change)
                change(r);
        };
    }
    void TearDown() override
    {
        // The instrument type is global to the program. The layout test changes it, so it goes
        // back to 64 here.
        App().instrumentType = 64;
        RadioTest::TearDown();
    }
    // ASSERT_EQ returns from the function it stands in, which therefore has to be void.
    void connect() { ASSERT_EQ(g2.Connect(nullptr), 1); }
    // The model is written to the profile before the dialog is made, because it decides which rows
    // appear. The value returned by body acts like a pressed button: IDOK makes the dialog run its
    // OK handling once more, IDCANCEL leaves it without writing.
    int run(int model, const std::function<int(R&)>& body)
    {
        g2.GetConfig().WorkingProfile.Radio.Model = model;
        R dlg(g2.GetConfig());
        ModalScript::QueueAnswer([&](CDialog*, const QString&) { return body(dlg); });
        return dlg.DoModal();
    }
    // The result is null when the row is not in the tree or is of another kind. Ask only for rows
    // that the model's layout contains, since callers use the pointer directly.
    static COptionTreeItemComboBox* Combo(R& d, R::Item i)
    {
        return dynamic_cast<COptionTreeItemComboBox*>(d.ItemAt(i));
    }
    static COptionTreeItemEdit* Edit(R& d, R::Item i) { return dynamic_cast<COptionTreeItemEdit*>(d.ItemAt(i)); }
    // Selecting alone changes just the combo box. OnItemChanged commits the row as a user's choice
    // would, and that is what updates dependent rows.
    static void Choose(R& d, R::Item i, int value)
    {
        Combo(d, i)->SelectByData(value, TRUE);
        d.OnItemChanged(d.ItemAt(i));
    }
    // This is the driver's own record, the one the dialog edits, so it exists only while g2 is
    // connected.
    G2DataRadioConfig& record() { return g2.GetDriver()->m_RadioConfig; }

    int channels = 3;
    std::function<void(G2DataRadioConfig&)> change;
};

TEST_F(RadioDialog, LayoutsByRadioModelAndRecord)
{
    struct Case
    {
        const char* name;
        int model;
        int channels;
        int instrument;
        std::function<void(G2DataRadioConfig&)> change;
        QStringList labels;
    };
    // Each case names a radio model, a number of channels, an instrument type and an optional
    // change to the record, with the rows expected from them. For 0x2, for example, three channels
    // give a "Channel" row, while one channel and no powers lose both "Channel" and "Transmit
    // Power".
    const Case cases[] = {
        {"0x2", 0x2, 3, 64, nullptr,
         Labels("Settings|Firmware|Serial|Channel|Bandwidth|Protocol|Link Rate|Repeater|Squelch|Scrambling|FEC|"
                "Transmit Power")},
        {"0x2 with one channel and no powers", 0x2, 1, 64, [](G2DataRadioConfig& r) { r.RemoveAllPowers(); },
         Labels("Settings|Firmware|Serial|Bandwidth|Protocol|Link Rate|Repeater|Squelch|Scrambling|FEC")},
        {"0x4 without channels", 0x4, 0, 64, nullptr, Labels("Settings|Firmware")},
        {"0x200000 with sixty channels", 0x200000, 60, 64, nullptr, Labels("Settings|Firmware|Channel")},
        {"0x8 with one channel", 0x8, 1, 64, nullptr,
         Labels("Settings|Firmware|Serial|Channel|Frequency|Channel Spacing|Protocol|FEC|Transmit Power")},
        {"0x8 without channels", 0x8, 0, 64, nullptr,
         Labels("Settings|Firmware|Serial|Frequency (MHz)|Channel Spacing|Protocol|FEC|Transmit Power")},
        {"0x80", 0x80, 1, 64, nullptr, Labels("Settings|Channel")},
        {"0x800: FEC only for protocols 12 and 13", 0x800, 3, 64, nullptr,
         Labels("Settings|Firmware|Channel|Channel Spacing|Protocol|Scrambling|Transmit Power")},
        {"0x80000 on a rover", 0x80000, 3, 64, [](G2DataRadioConfig& r) { r.m_Int13 = 1; },
         Labels("Settings|Firmware|Channel|Protocol|Channel Frequencies|Channel 1 (MHz)|Channel 2 (MHz)|"
                "Channel 3 (MHz)|Channel 4 (MHz)|Channel 5 (MHz)|Channel 6 (MHz)|Channel 7 (MHz)|Channel 8 (MHz)")},
        {"0x80000 on a reference, no channels", 0x80000, 0, 16, nullptr,
         Labels("Settings|Firmware|Channel|Protocol|Transmit Power")},
        {"another model: listed devices, the frequency, empty lists left out", 0x40000, 0, 16,
         [](G2DataRadioConfig& r) {
             // The added device brings the "Model" row and the emptied link rates drop "Link
             // Rate". The call sign and antenna rows appear in this case alone, the only one that
             // sets the fields below.
             G2DataRadioDeviceConfig d;
             d.m_Name = QStringLiteral("Internal UHF");
             d.m_Int1 = 1;
             r.AddDevice(d);
             r.RemoveAllLinkRates();
             r.m_CallSignPresent = 1;
             r.m_Words12[1] = 3;
             r.m_Antenna[1] = 1;
         },
         Labels("Settings|Firmware|Serial|Model|Frequency (MHz)|Channel Spacing|Protocol|FEC|Squelch|Scrambling|"
                "Call Sign Message|Call Sign Interval|Transmit Power|Antenna")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields must be set before the dialog opens, because its read of the record uses
        // them.
        channels = c.channels;
        change = c.change;
        App().instrumentType = c.instrument;
        connect();
        run(c.model, [&](R& d) {
            EXPECT_EQ(d.GetTitle(), "UHF Radio");
            EXPECT_EQ(d.ShownLabels(), c.labels);
            return IDCANCEL;
        });
        // Opening the dialog costs exactly one read, connecting costs none, and leaving with
        // Cancel writes nothing. The read counter is cleared for the next case, which starts with
        // a new connection.
        EXPECT_EQ(radio.reads, 1);
        EXPECT_EQ(radio.writes, 0);
        radio.reads = 0;
        g2.Disconnect(1, 0);
    }
}

TEST_F(RadioDialog, RowValuesOfTheLayouts)
{
    channels = 1;
    connect();
    run(0x8, [&](R& d) {
        // With a single channel this model shows the number in an edit row, not a list, and the
        // frequency row repeats it in brackets.
        EXPECT_EQ(Edit(d, R::ItChannelEdit)->GetEditText(), "3");
        EXPECT_EQ(Edit(d, R::ItFrequency)->GetEditText(), "445.0250MHz (CH 3)");
        return IDCANCEL;
    });
    channels = 60;
    run(0x200000, [&](R& d) {
        // All sixty channels are listed, and the first is current because FullRecord marks it as
        // selected.
        EXPECT_EQ(Combo(d, R::ItChannelList)->GetCount(), 60);
        EXPECT_EQ(Combo(d, R::ItChannelList)->GetCurSel(), 0);
        return IDCANCEL;
    });
    channels = 2;
    change = [](G2DataRadioConfig& r) { r.m_Int13 = 1; };
    run(0x80000, [&](R& d) {
        EXPECT_EQ(d.ChannelFrequency(0)->GetEditText(), "445.025");
        EXPECT_EQ(d.ChannelFrequency(1)->GetEditText(), "445.037"); // 445.0375 lies just below in binary
        // The record has only two channels, so the third of the frequency rows stays empty.
        EXPECT_EQ(d.ChannelFrequency(2)->GetEditText(), QString());
        return IDCANCEL;
    });
    run(0x2000, [&](R& d) {
        // This model adds the frequency to the channel's name, with five decimals, where the rows
        // above show three.
        EXPECT_EQ(Combo(d, R::ItChannelList)->GetLBText(0), "Ch 3 - 445.02500 MHz");
        EXPECT_EQ(Combo(d, R::ItScrambling)->GetCount(), 256);
        return IDCANCEL;
    });
}

TEST_F(RadioDialog, DependentRowsFollowTheProtocol)
{
    connect();
    // For this model FEC belongs to protocol 12: the row comes with 12 and goes again with 1,
    // without the dialog being reopened.
    run(0x2000, [&](R& d) {
        EXPECT_FALSE(d.ShownLabels().contains("FEC"));
        Choose(d, R::ItProtocol, 12);
        EXPECT_TRUE(d.ShownLabels().contains("FEC"));
        Choose(d, R::ItProtocol, 1);
        EXPECT_FALSE(d.ShownLabels().contains("FEC"));
        return IDCANCEL;
    });
    // 0x4000000 follows only from the first committed item.
    change = [](G2DataRadioConfig& r) { r.SelectProtocol(20); };
    run(0x4000000, [&](R& d) {
        EXPECT_TRUE(d.ShownLabels().contains("FEC"));
        // Committing the unchanged spacing is enough to apply the rule. Protocol 20 then loses its
        // FEC row, and protocol 1 brings it back, the reverse of what model 0x2000 does with
        // protocol 1.
        d.OnItemChanged(d.ItemAt(R::ItSpacing));
        EXPECT_FALSE(d.ShownLabels().contains("FEC"));
        Choose(d, R::ItProtocol, 1);
        EXPECT_TRUE(d.ShownLabels().contains("FEC"));
        return IDCANCEL;
    });
}

TEST_F(RadioDialog, OkWritesTheChosenValuesAndARefusedWriteKeepsTheDialog)
{
    connect();
    // The first write is refused and the dialog must survive it. Refusal is switched off inside
    // the script, so the IDOK it returns presses OK again and that second write succeeds.
    refuseWrites = true;
    const int result = run(0x2, [&](R& d) {
        // The values are only selected, not committed with OnItemChanged, which shows that OK
        // collects them from the rows itself.
        Combo(d, R::ItChannelList)->SelectByData(5, TRUE);
        Combo(d, R::ItProtocol)->SelectByData(12, TRUE);
        Combo(d, R::ItPower)->SelectByData(1000, TRUE);
        Combo(d, R::ItFec)->SelectByData(0, TRUE);
        d.OnOK();
        EXPECT_EQ(radio.writes, 1);
        EXPECT_EQ(errorsShown(), 1);
        refuseWrites = false;
        return IDOK;
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(writesSeen().size(), 2);
    // Index 1 is the write that was taken; the refused one is counted at index 0. Channel 5 is
    // chosen, but hz stays at the record's current frequency of 445025000. Spacing keeps its
    // default of 12500, and device is -1 because the record lists no devices.
    EXPECT_EQ(writesSeen()[1], "RADIO SET hz=445025000 channel=5 protocol=12 spacing=12500 mw=1000 fec=0 device=-1 "
                               "channels=3:445025000,4:445037500,5:445050000,");
}

TEST_F(RadioDialog, TheRangeQuestionMayKeepAFrequencyOutsideTheLimits)
{
    // Without channels the frequency is an editable row. The limits are set in Hz, while the row
    // and the question use MHz.
    channels = 0;
    change = [](G2DataRadioConfig& r) {
        r.m_Doubles8[0] = 430e6;
        r.m_Doubles8[1] = 450e6;
        r.m_Int8 = 1;
    };
    connect();
    // OK means "let me correct it", so nothing is written. Cancel keeps the value, and 480.5 MHz
    // goes out as 480500000 Hz although the limit is 450 MHz.
    for (int answer : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(answer);
        radio.writes = 0;
        QStringList asked;
        run(0x40000, [&](R& d) {
            Edit(d, R::ItFrequency)->SetEditText("480.5");
            // The question comes up inside OnOK, so its answer is queued after the edit and right
            // before that call. The prompt's message is copied here because the prompt no longer
            // exists when the check runs.
            ModalScript::QueueAnswer([&](CDialog* p, const QString&) {
                asked << static_cast<CPrompt*>(p)->GetMessage();
                return answer;
            });
            d.OnOK();
            EXPECT_EQ(radio.writes, answer == IDOK ? 0 : 1);
            return IDCANCEL;
        });
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], "The entered frequency is outside the valid range (430.0000 - 450.0000 MHz). " +
                                CLoadStr(R::TextCorrectIt));
        if (answer == IDCANCEL)
            EXPECT_TRUE(writesSeen().last().startsWith("RADIO SET hz=480500000 "));
    }
    // Models 0x800 and 0x2000 are never asked.
    radio.writes = 0;
    run(0x2000, [&](R& d) {
        d.OnOK();
        EXPECT_EQ(radio.writes, 1);
        return IDCANCEL;
    });
}

TEST_F(RadioDialog, NoDriverOrAFailedReadEndsWithCancel)
{
    // A real modal run is used because the dialog has to end by itself during its start. With a
    // scripted answer, the script would decide how it ends.
    RealModalRuns real;
    g2.GetConfig().WorkingProfile.Radio.Model = 0x2;
    {
        R dlg(g2.GetConfig());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(dlg.ShownLabels().isEmpty());
    }
    // The script answers the radio query with an error, so this time there is a driver but no
    // record. The tree stays empty, as it does without a driver.
    rx.script("RADIO?", {"ERR"});
    connect();
    {
        R dlg(g2.GetConfig());
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(dlg.ShownLabels().isEmpty());
    }
    // The count covers both runs: only the failed read reports an error, the missing driver ends
    // the dialog silently.
    EXPECT_EQ(errorsShown(), 1);
}

// The record gets two devices, so the dialog has a model to switch between. The helpers queue
// answers for the prompts in the order in which they will open.
class ChannelTable : public RadioDialog
{
protected:
    void SetUp() override
    {
        RadioDialog::SetUp();
        change = [](G2DataRadioConfig& r) {
            for (const char* name : {"Radio A", "Radio B"}) {
                G2DataRadioDeviceConfig d;
                d.m_Name = QString::fromLatin1(name);
                d.m_Int1 = 1;
                r.AddDevice(d);
            }
            // Every read selects device 0 again, whatever was written before. The model change
            // test relies on this to tell a fresh read from a kept choice.
            r.SelectDevice(0);
        };
    }
    // The names come from the driver's record and not from the tree, so they show what the dialog
    // really stored.
    QStringList channelNames()
    {
        QStringList out;
        for (int i = 0; i < record().GetChannelCount(); ++i)
            out << record().GetChannel(i)->m_Name;
        return out;
    }
    // Answers the next text question with the text.
    static void Answer(const QString& text)
    {
        // The text is captured by value, because the lambda runs only when the prompt opens, after
        // Answer has returned.
        ModalScript::QueueAnswer([text](CDialog* d, const QString&) {
            d->SetDlgItemText(CPrompt::IdEntry, text);
            return IDOK;
        });
    }
    QStringList notices;
    // Accepts the next message box and keeps its text, so a test can check at the end which
    // messages came and in which order.
    void Notice()
    {
        ModalScript::QueueAnswer([this](CDialog* d, const QString&) {
            notices << static_cast<CPrompt*>(d)->GetMessage();
            return IDOK;
        });
    }
};

TEST_F(ChannelTable, ModelChangeWritesAndReadsAgain)
{
    connect();
    run(0x8000000, [&](R& d) {
        EXPECT_NE(d.GetMiddleButton(), nullptr);
        // A committed model is written at once, without OK, and the record is read again, which
        // makes two reads with the one from opening. That read selects device 0, so the tree goes
        // back from 1 to 0.
        Choose(d, R::ItModel, 1);
        EXPECT_EQ(radio.writes, 1);
        EXPECT_EQ(radio.reads, 2);
        // The tree is rebuilt through the event loop, so the check pumps events until the row
        // shows the value. The row may be missing in between, hence the test for null.
        EXPECT_TRUE(qvtest::PumpUntil([&] { return d.ItemAt(R::ItModel) && SelectedData(Combo(d, R::ItModel)) == 0; }));
        // The failing write is told and the tree shows what the record holds.
        refuseWrites = true;
        Notice();
        Choose(d, R::ItModel, 1);
        EXPECT_EQ(notices, QStringList{CLoadStr(R::TextModelNotTaken)});
        // After a refused write there is no new read, so the count stays at 2 and the tree shows
        // device 1 from the record as it stands.
        EXPECT_EQ(radio.reads, 2);
        EXPECT_TRUE(qvtest::PumpUntil([&] { return SelectedData(Combo(d, R::ItModel)) == 1; }));
        return IDCANCEL;
    });
}

TEST_F(ChannelTable, ChannelSetupAddsEditsAndDeletes)
{
    using namespace menutest;
    connect();
    run(0x8000000, [&](R& d) {
        // Add, with a number that is no number: refused, nothing added.
        QueueChooseId(0);
        Answer("seven");
        Notice();
        d.OnChannelSetup();
        EXPECT_EQ(record().GetChannelCount(), 3);
        // A frequency outside the prompt's range (the radio tells no limits).
        QueueChooseId(0);
        // The number 7 is accepted, but 500 MHz lies above the upper limit of 473 that applies
        // when the record has no limits of its own.
        Answer("7");
        Answer("500");
        Notice();
        d.OnChannelSetup();
        EXPECT_EQ(record().GetChannelCount(), 3);
        // A good one is added and selected.
        QueueChooseId(0);
        Answer("7");
        Answer("446.5");
        d.OnChannelSetup();
        // The name is made from the number and the frequency with four decimals. The new channel
        // is also the selected one, both in the record and in the list.
        EXPECT_EQ(channelNames().last(), "7 - 446.5000 MHz");
        EXPECT_EQ(record().GetSelectedChannel(), 7);
        EXPECT_EQ(SelectedData(Combo(d, R::ItChannelList)), 7);
        // Edit the current channel.
        QueueChooseId(1);
        ModalScript::QueueAnswer([](CDialog* p, const QString&) {
            // The prompt opens with the channel's present frequency, so an edit starts from the
            // old value.
            EXPECT_EQ(p->GetDlgItemText(CPrompt::IdEntry), "446.5000");
            p->SetDlgItemText(CPrompt::IdEntry, "447.125");
            return IDOK;
        });
        d.OnChannelSetup();
        EXPECT_EQ(channelNames().last(), "7 - 447.1250 MHz");
        // The new channel is the fourth, at index 3 after 3, 4 and 5. The 447.125 MHz entered are
        // stored in Hz.
        EXPECT_EQ(record().GetChannel(3)->m_Frequency, 447125000.0);
        // Delete it.
        QueueChooseId(2);
        ModalScript::QueueAnswer([](CDialog* p, const QString&) {
            EXPECT_EQ(static_cast<CPrompt*>(p)->GetMessage(), "Delete \"7 - 447.1250 MHz\"?");
            return IDOK;
        });
        d.OnChannelSetup();
        // Only the added channel is gone; the three from the record keep their names and order.
        EXPECT_EQ(channelNames(), QStringList({"Ch 3", "Ch 4", "Ch 5"}));
        return IDCANCEL;
    });
    // Exactly two notices came, first the bad number and then the limits. Neither the good add nor
    // the edit or the delete raised one.
    EXPECT_EQ(notices, QStringList({CLoadStr(R::TextBadNumber),
                                    G2FillText(CLoadStr(R::TextFrequencyLimits), {{"low", "403.0000"}, {"high", "473.0000"}})}));
}

TEST_F(ChannelTable, DeleteIsNotOfferedForTheOnlyChannel)
{
    using namespace menutest;
    channels = 1;
    connect();
    run(0x8000000, [&](R& d) {
        QueueMenuAnswer([](CMenu1Dlg& m) {
            QList<int> ids;
            for (int i = 0; i < m.GetItemCount(); ++i)
                ids << m.GetItemId(i);
            // The menu holds add and edit but not id 2, so the last remaining channel cannot be
            // deleted from here. The menu is then cancelled, which ends OnChannelSetup without a
            // change.
            EXPECT_EQ(ids, QList<int>({0, 1}));
            m.OnCancel();
            return CMenu1Dlg::ResultCancel;
        });
        d.OnChannelSetup();
        return IDCANCEL;
    });
}

TEST_F(RadioDialog, Screenshot)
{
    App().SetScreen(640, 480, true);
    App().landscape = 1;
    App().instrumentType = 16;
    connect();
    run(0x2, [&](R& d) {
        pageshots::ShootAndCheck(d, "gnss_radio_dialog_640x480", {&d.Tree()});
        const QRect g = d.Tree().GetWidget()->geometry();
        // The tree starts one pixel in from the left edge and one pixel below the header.
        EXPECT_EQ(g.left(), 1);
        EXPECT_EQ(g.top(), d.GetHeaderHeight() + 1);
        return IDCANCEL;
    });
}

} // namespace
