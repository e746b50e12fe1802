// The instrument settings tree against scripted instruments of both setting
// families: what is read at opening, what each commit sends, the close,
// and that showing a setting never changes it.
#include "InstrumentDialogFixture.h"

#include <QProcess>
#include <QStandardPaths>

#include <map>

#include "totalstation/config/T2SettingDlg.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"

using namespace instrtest;
using Field = CT2SettingDlg::Field;

namespace {

// Runs the settings tree against two simulated instruments, one for "/D" lines and one for "get/"
// and "set/" lines, and checks the rows shown and the lines sent. Each state object answers
// queries from its stored values and keeps what is written, so a read after a commit sees the new
// value. A connect helper starts one instrument and points link at it; since() then returns the
// lines logged after its previous call, and writes() keeps those that change a setting. A bare
// since() at the start of a lambda discards the reads made at opening.
constexpr std::uint32_t kSlashD = 0x100004;
constexpr std::uint32_t kPath = 0x10000004;

// A "/D" instrument keeping its settings: queries answer from them, setting
// lines change them and are acknowledged.
struct SlashDState
{
    // Taken for the whole of a command, so its reads and changes of the values are not mixed with
    // another's.
    QMutex lock;
    QByteArray temperature = "20", pressure = "1013", ppm = "7";
    // Keyed by the number in the command: "/Dm " reads dm and "/Dn " writes it, "/Dp " reads dp
    // and "/Do " writes it.
    std::map<QByteArray, QByteArray> dm{{"0", "4"}, {"1", "2"}, {"3", "3"}, {"4", "0"}};
    std::map<QByteArray, QByteArray> dp{{"3", "30"}, {"4", "1"}, {"6", "1"}};

    FakeInstrument::Script script()
    {
        return [this](const QByteArray& cmd) -> QList<QByteArray> {
            QMutexLocker l(&lock);
            // Without its line end "De\r\n" compares equal to "De", and the last field of a write
            // is stored clean of it.
            const QByteArray c = cmd.trimmed();
            if (c == "De")
                return {"De,0,0," + temperature + "," + pressure + "," + ppm + "\r\n"};
            // The number starts after the four characters of "/Dm ", so "/Dm 1" is answered
            // "Dm,1,0,0,2".
            if (c.startsWith("/Dm "))
                return {"Dm," + c.mid(4) + ",0,0," + dm[c.mid(4)] + "\r\n"};
            if (c.startsWith("/Dp "))
                return {"Dp," + c.mid(4) + "," + dp[c.mid(4)] + "\r\n"};
            if (c.startsWith("/De ")) {
                // In "/De 0.000,0.000,25,1013" fields 2 and 3 are the 25 and the 1013; the first
                // two are ignored and ppm stays as it was.
                const QList<QByteArray> f = c.mid(4).split(',');
                temperature = f.value(2);
                pressure = f.value(3);
            } else if (c.startsWith("/Dn ") || c.startsWith("/Do ")) {
                // "/Do 4,2" stores "2" under "4" in dp, which the next "/Dp 4" then reports.
                const QList<QByteArray> f = c.mid(4).split(',');
                (c.startsWith("/Dn ") ? dm : dp)[f.value(0)] = f.value(1);
            }
            // Writes end here, and so does any line not recognised above; all get the single byte
            // 6.
            return {QByteArray("\x06", 1)};
        };
    }
};

// A path-command instrument: "get/" lines answer from its values, "set/"
// lines change them.
struct PathState
{
    QMutex lock;
    // Temperature and pressure share one entry, so they are read and written together as a pair.
    std::map<QByteArray, QByteArray> values{{"ppm", "12.5"},           {"refraction_coeff", "0.13"},
                                            {"temp_pressure", "20.4,1013.2"}, {"display_illumination", "3"},
                                            {"compensator", "1"},     {"hz_correction", "1"}};

    FakeInstrument::Script script()
    {
        return [this](const QByteArray& cmd) -> QList<QByteArray> {
            QMutexLocker l(&lock);
            const QByteArray c = cmd.trimmed();
            if (c.startsWith("get/")) {
                // A name that is not in the table is answered "1" rather than left without an
                // answer.
                const auto it = values.find(c.mid(4));
                return {(it == values.end() ? QByteArray("1") : it->second) + "\r\n"};
            }
            if (c.startsWith("set/")) {
                // "set/temp_pressure/-3.6,1013.2" splits at the slashes only, so the pair stays
                // one value.
                const QList<QByteArray> f = c.mid(4).split('/');
                values[f.value(0)] = f.value(1);
            }
            return {"?\r\n"};
        };
    }
};

// Holds both instruments, of which a test starts the one it needs. GoogleTest builds a new fixture
// for each test, so values written in one test are back at their defaults in the next.
class SettingTest : public InstrumentDialogTest
{
protected:
    void connectSlashD()
    {
        slashD.SetScript(slashDState.script());
        slashD.Start();
        prepare(driver, kSlashD, slashD);
        // Must be set before finishConnect, which counts the logged commands through it.
        link = &slashD;
        finishConnect();
    }
    void connectPath()
    {
        path.SetScript(pathState.script());
        path.Start();
        prepare(driver, kPath, path);
        link = &path;
        finishConnect();
    }
    void finishConnect()
    {
        driver.GetTsProfile()->GetPort(1)->Port = 0;
        // Pauses the driver makes through this function take no time in the tests.
        driver.SetPauseFunction([](int) {});
        // An ASSERT returns from this function without a value, so the helper has to stay void;
        // the calling test still runs on after a failure.
        ASSERT_EQ(driver.Connect(), 1) << driver.GetLastConnectError().toStdString();
        // Leaves the exchange of the connect itself out of the first since().
        from = int(link->Commands().size());
    }
    // What went to the instrument since the last look.
    QList<QByteArray> since()
    {
        const QList<QByteArray> all = link->Commands();
        const QList<QByteArray> out = all.mid(from);
        // Taken from the same copy as out, so a line logged meanwhile falls to the next call
        // instead of being lost.
        from = int(all.size());
        return out;
    }
    static QList<QByteArray> writes(const QList<QByteArray>& lines)
    {
        QList<QByteArray> out;
        // A new kind of write command has to be added here, or the checks that nothing was written
        // would pass without seeing it.
        for (const QByteArray& l : lines)
            if (l.startsWith("/De ") || l.startsWith("/Dn ") || l.startsWith("/Do ") || l.startsWith("set/"))
                out << l;
        return out;
    }
    static COptionTreeItemEdit* edit(CT2SettingDlg& d, Field f)
    {
        // Null when the field has no row or a row of another kind.
        return dynamic_cast<COptionTreeItemEdit*>(d.ItemOf(f));
    }
    static COptionTreeItemComboBox* combo(CT2SettingDlg& d, Field f)
    {
        return dynamic_cast<COptionTreeItemComboBox*>(d.ItemOf(f));
    }
    static int selectedData(CT2SettingDlg& d, Field f)
    {
        COptionTreeItemComboBox* c = combo(d, f);
        // -1 stands both for a missing row and for a list without a choice.
        return c && c->GetCurSel() >= 0 ? int(c->GetItemData(c->GetCurSel())) : -1;
    }
    // The user types the text and leaves the row; the posted work is done.
    void type(CT2SettingDlg& d, Field f, const QString& text)
    {
        COptionTreeItemEdit* e = edit(d, f);
        ASSERT_NE(e, nullptr);
        e->BeginEdit();
        e->SetEditText(text);
        // The commit only posts its work, so a test that looked at the log before settle() could
        // miss the write.
        e->CommitChanges();
        settle();
    }
    void choose(CT2SettingDlg& d, Field f, int value)
    {
        COptionTreeItemComboBox* c = combo(d, f);
        ASSERT_NE(c, nullptr);
        c->BeginEdit();
        c->SelectByData(value, TRUE);
        // Checked before the commit, so a value the list does not offer fails here and not later
        // as a missing write.
        ASSERT_EQ(int(c->GetItemData(c->GetCurSel())), value);
        c->CommitChanges();
        settle();
    }
    // Until the dialog has handled what the commit posted.
    void settle()
    {
        // Several passes, since handling one event may post another.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The length is given because the bytes include a zero, at which a plain C string would end.
    FakeInstrument slashD{QByteArray("\n\0", 2)};
    FakeInstrument path{"\n"};
    SlashDState slashDState;
    PathState pathState;
    // Null until a connect, so since() must not be called before one.
    FakeInstrument* link = nullptr;
    int from = 0;
};

// A dialog whose tree window cannot be made.
class NoTreeDlg : public CT2SettingDlg
{
protected:
    BOOL CreateTree(const CRect&) override { return FALSE; }
};

} // namespace

TEST_F(SettingTest, ReadAtOpeningInBothLayouts)
{
    struct Case
    {
        const char* name;
        bool slash;
        // Compared line by line and in order for the "/D" family; for the other only the count of
        // 6 is checked.
        QList<QByteArray> reads;
        std::map<Field, QString> shown;
        std::map<Field, int> chosen;
    };
    const Case cases[] = {
        {"the /D family",
         true,
         {"De\r\n", "/Dm 0\r\n", "/Dm 1\r\n", "/Dm 3\r\n", "/Dm 4\r\n", "/Dp 3\r\n", "/Dp 4\r\n", "/Dp 6\r\n"},
         {{Field::Temperature, "20.0"}, {Field::Pressure, "1013.0"}, {Field::Ppm, "7"}, {Field::Int1, "30"}},
         {{Field::TemperatureUnit, 0}, {Field::PressureUnit, 0}, {Field::Int9, 1}, {Field::Int8, 1},
          {Field::Int2, 3}, {Field::Int3, 2}, {Field::Int4, 4}}},
        {"the path-command family",
         false,
         {},
         {{Field::Temperature, "20.4"}, {Field::Pressure, "1013.2"}, {Field::Ppm, "12.5000"},
          {Field::Refraction, "0.130000"}},
         {{Field::Int8, 1}, {Field::Int7, 1}, {Field::Int2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.slash)
            connectSlashD();
        else
            connectPath();
        CT2SettingDlg dlg;
        run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
            const QList<QByteArray> read = since();
            if (c.slash)
                EXPECT_EQ(read, c.reads);
            else
                EXPECT_EQ(read.size(), 6);
            for (const auto& [field, text] : c.shown) {
                COptionTreeItemEdit* e = edit(d, field);
                // An ASSERT cannot be used in a lambda that returns a value, hence the check
                // followed by the if.
                EXPECT_NE(e, nullptr) << int(field);
                if (e)
                    EXPECT_EQ(e->GetEditText(), text) << int(field);
            }
            for (const auto& [field, value] : c.chosen)
                EXPECT_EQ(selectedData(d, field), value) << int(field);
            // Every item is shown at the first opening.
            for (COptionTreeItem* h = d.Tree().GetRootItem()->GetFirstChild(); h; h = h->GetNextSibling())
                EXPECT_TRUE(h->IsExpanded());
            return IDOK; // closes without writing
        });
        EXPECT_TRUE(writes(since()).isEmpty());
        // The next pass connects the same driver to the other instrument.
        driver.Disconnect();
    }
}

TEST_F(SettingTest, TemperatureInFahrenheitIsSentOnlyWhenItChanged)
{
    connectSlashD();
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        since();
        // A unit converts what is shown and talks to nobody.
        choose(d, Field::TemperatureUnit, 1);
        // 20 degrees Celsius is 20 * 9 / 5 + 32 = 68.
        EXPECT_EQ(edit(d, Field::Temperature)->GetEditText(), QStringLiteral("68.0"));
        EXPECT_TRUE(since().isEmpty());

        // 68 is the 20 degrees the instrument already has, so the commit reads back but writes
        // nothing.
        type(d, Field::Temperature, "68");
        QList<QByteArray> sent = since();
        EXPECT_TRUE(writes(sent).isEmpty()) << sent.join().toStdString();
        EXPECT_TRUE(sent.contains("De\r\n")) << "the settings are read back after a commit";

        type(d, Field::Temperature, "77");
        sent = since();
        // (77 - 32) * 5 / 9 = 25: the line carries Celsius whatever unit is shown, and the
        // unchanged pressure goes with it.
        EXPECT_EQ(writes(sent), QList<QByteArray>{"/De 0.000,0.000,25,1013\r\n"});
        EXPECT_EQ(edit(d, Field::Temperature)->GetEditText(), QStringLiteral("77.0"));
        return IDOK;
    });
}

TEST_F(SettingTest, UntouchedValuesGoBackAsTheInstrumentReportedThem)
{
    connectPath();
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        since();
        choose(d, Field::PressureUnit, 2);
        // 29.92 inHg is about 1013.21 hPa, not quite the reported 1013.2 that the temperature
        // write below has to carry.
        EXPECT_EQ(edit(d, Field::Pressure)->GetEditText(), QStringLiteral("29.92"));
        EXPECT_TRUE(since().isEmpty());

        // Another item that writes at once: 20.4 degrees and 29.92 inHg stay
        // as they were, so only the illumination goes.
        choose(d, Field::Int2, 5);
        EXPECT_EQ(writes(since()), QList<QByteArray>{"set/display_illumination/5\r\n"});
        EXPECT_EQ(edit(d, Field::Temperature)->GetEditText(), QStringLiteral("20.4"));

        // A sign and a decimal point may be typed; an unreadable text keeps
        // the setting.
        type(d, Field::Temperature, "-3.6");
        EXPECT_EQ(writes(since()), QList<QByteArray>{"set/temp_pressure/-3.6,1013.2\r\n"});
        type(d, Field::Temperature, "warm");
        EXPECT_TRUE(writes(since()).isEmpty());
        // The row returns to the last accepted value instead of keeping the unreadable text.
        EXPECT_EQ(edit(d, Field::Temperature)->GetEditText(), QStringLiteral("-3.6"));
        return IDOK;
    });
}

TEST_F(SettingTest, TheCloseWritesTheItemsThatWait)
{
    connectSlashD();
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        since();
        choose(d, Field::Int8, 2);
        EXPECT_TRUE(since().isEmpty()) << "the compensator waits for the close";
        // A list left without a choice keeps the instrument's value.
        combo(d, Field::Int9)->SetCurSel(-1);
        // This close writes the waiting items, while IDOK closes without writing.
        return IDCANCEL; // the right button
    });
    // One line only: the list left without a choice adds no write.
    EXPECT_EQ(writes(since()), QList<QByteArray>{"/Do 4,2\r\n"});
}

TEST_F(SettingTest, UnitsItemsAndExpansionSurviveReopening)
{
    connectSlashD();
    // The same object is run twice, since the units, items and expansion are kept in it between
    // openings.
    CT2SettingDlg dlg;
    COptionTreeItem* first = nullptr;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        choose(d, Field::TemperatureUnit, 1);
        first = d.ItemOf(Field::Temperature);
        COptionTreeItem* second = d.Tree().GetRootItem()->GetFirstChild()->GetNextSibling();
        second->Expand(FALSE);
        return IDCANCEL;
    });
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        // The same pointer means the rows were kept and not built again.
        EXPECT_EQ(d.ItemOf(Field::Temperature), first);
        EXPECT_EQ(edit(d, Field::Temperature)->GetEditText(), QStringLiteral("68.0"));
        EXPECT_EQ(selectedData(d, Field::TemperatureUnit), 1);
        COptionTreeItem* heading = d.Tree().GetRootItem()->GetFirstChild();
        EXPECT_TRUE(heading->IsExpanded());
        EXPECT_FALSE(heading->GetNextSibling()->IsExpanded());
        return IDCANCEL;
    });
    // Both closes were of the kind that writes waiting items, so a changed unit does not count as
    // a changed setting.
    EXPECT_TRUE(writes(since()).isEmpty());
}

TEST_F(SettingTest, AModelOfNeitherLayoutAndATreeThatCannotBeMade)
{
    ASSERT_EQ(driver.SelectModel(0x10001, 0), 1);
    T2InstrumentSettings before;
    // Recognisable values, so that a close that wrote an empty tree's settings back would show.
    before.Temperature = 12.5;
    before.Compensator = 3;
    driver.WriteInstrumentSettings(before);
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        EXPECT_EQ(d.Tree().GetRootItem()->GetFirstChild(), nullptr);
        return IDCANCEL;
    });
    EXPECT_DOUBLE_EQ(driver.GetInstrumentSettings().Temperature, 12.5);
    EXPECT_EQ(driver.GetInstrumentSettings().Compensator, 3);

    connectSlashD();
    ModalScript::SetStrict(nullptr);
    NoTreeDlg broken;
    // DoModal is called directly because the dialog gives up before a user could act.
    EXPECT_EQ(broken.DoModal(), IDCANCEL);
    EXPECT_TRUE(since().isEmpty());
}

TEST_F(SettingTest, ShownConversionsAgreeWithGnuUnits)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("units"));
    if (tool.isEmpty())
        GTEST_SKIP() << "GNU units is not installed";
    const auto convert = [&tool](const QString& from, const QString& to) {
        QProcess p;
        // The arguments go as a list without a shell, so the brackets and the space in "1013.2
        // hPa" need no quoting; -t prints the bare number.
        p.start(tool, {QStringLiteral("-t"), from, to});
        p.waitForFinished(10000);
        // Output that is no number becomes 0, which is outside the tolerance of every case below.
        return QString::fromLatin1(p.readAllStandardOutput()).trimmed().toDouble();
    };
    connectPath();
    struct Case
    {
        Field unitField;
        int unit;
        Field shownField;
        QString from, to;
        double half; // half the last shown digit
    } cases[] = {
        {Field::TemperatureUnit, 1, Field::Temperature, "tempC(20.4)", "tempF", 0.05},
        {Field::PressureUnit, 1, Field::Pressure, "1013.2 hPa", "mmHg", 0.05},
        {Field::PressureUnit, 2, Field::Pressure, "1013.2 hPa", "inHg", 0.005},
        {Field::PressureUnit, 0, Field::Pressure, "1013.2 hPa", "hPa", 0.05},
    };
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [&](CT2SettingDlg& d) {
        // One dialog serves all cases, so the last one goes from inHg back to hPa and must show
        // 1013.2 again.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.to.toStdString());
            choose(d, c.unitField, c.unit);
            const double shown = edit(d, c.shownField)->GetEditText().toDouble();
            // 20.4 degrees Celsius is 68.72 Fahrenheit, shown as 68.7: 0.02 off and within 0.05.
            // The tiny addition allows for floating-point error at exactly half a digit.
            EXPECT_NEAR(shown, convert(c.from, c.to), c.half + 1e-9);
        }
        return IDOK;
    });
    EXPECT_TRUE(writes(since()).isEmpty());
}

TEST_F(SettingTest, ScreenAt640x480)
{
    connectSlashD();
    CT2SettingDlg dlg;
    run<CT2SettingDlg>(dlg, [](CT2SettingDlg& d) {
        look(d, "ts_instrument_settings");
        return IDOK;
    });
}
