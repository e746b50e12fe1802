// The instrument's own settings and its information, read from and written
// to scripted instruments on pseudo-terminals.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/FakeInstrument.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "totalstation/T2.h"

namespace {

// Checks how T2 reads, writes and queries instrument settings, features and information, using
// scripted instruments that also log the commands they receive. A test connects, notes the length
// of the log, makes one driver call and compares the commands added since then with the exact
// lines expected. Writing is checked as a comparison with the driver's stored record: only
// differing values are sent, and an unanswered one stays different so that the next write repeats
// it. Pauses are recorded instead of waited for, so their lengths can be checked too.
constexpr std::uint32_t kSlashD = 0x100004;
constexpr std::uint32_t kPath = 0x10000004;
constexpr std::uint32_t kRalvex = 0x10001;
constexpr std::uint32_t kFeatureRobot = 0x10040;

// A single acknowledge byte without a line end.
const QByteArray kAck("\x06", 1);
// The /D instruments are woken by a single NUL byte.
const QByteArray kEnds("\n\0", 2);

// A /D instrument holding its settings: queries answer from them, setting
// lines are acknowledged, and the lines listed in silent get no answer.
struct SlashDInstrument
{
    explicit SlashDInstrument(FakeInstrument& inst)
    {
        inst.SetScript([this](const QByteArray& cmd) -> QList<QByteArray> {
            // The first five characters name a setting line: "/Do 4,1" is looked up as "/Do 4".
            // This comes before the other answers, so a silenced line gets none at all.
            if (silent->count(cmd.left(5)))
                return {};
            if (cmd == "De\r\n")
                return {"De,0,0,18,1009,7\r\n"};
            // The fifth character is the number asked for and is repeated in the answer. "/Dm 4"
            // gives "Dm,4,0,0,0", while "/Dm 1" gives "Dm,1,0,0,2".
            if (cmd.startsWith("/Dm "))
                return {"Dm," + cmd.mid(4, 1) + ",0,0," + (cmd.mid(4, 1) == "4" ? "0" : "2") + "\r\n"};
            if (cmd.startsWith("/Dp "))
                return {"Dp," + cmd.mid(4, 1) + ",1\r\n"};
            if (cmd == "A\r\n")
                return {"A SX-10 40112\r\n"};
            // Lines not known above, among them the setting lines, are simply acknowledged.
            return {kAck};
        });
    }
    std::shared_ptr<std::set<QByteArray>> silent = std::make_shared<std::set<QByteArray>>();
};

// Fixture on top of the link tests that starts from a reset application with instrument type 2 and
// keeps the recorded pauses, in milliseconds.
class InstrumentSettings : public InstrumentLinkTest
{
protected:
    void SetUp() override
    {
        InstrumentLinkTest::SetUp();
        dlgtest::App().Reset();
        dlgtest::App().instrumentType = 2;
    }
    // Pauses are counted, never slept.
    void countPauses(T2& t)
    {
        t.SetPauseFunction([this](int ms) { pauses.push_back(ms); });
    }
    std::vector<int> pauses;
};

// Returns the commands logged from index from onwards. If nothing was sent since the length was
// noted, from equals the size and the result is empty.
QList<QByteArray> since(const FakeInstrument& inst, int from)
{
    const QList<QByteArray> all = inst.Commands();
    return all.mid(from);
}

} // namespace

TEST_F(InstrumentSettings, SlashDReadsEveryValueAndWritesOnlyDifferences)
{
    FakeInstrument inst(kEnds);
    SlashDInstrument script(inst);
    inst.Start();
    T2 t;
    prepare(t, kSlashD, inst);
    countPauses(t);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();

    // Commands sent while connecting are left out by starting from here.
    int from = int(inst.Commands().size());
    T2InstrumentSettings read = t.ReadInstrumentSettings();
    EXPECT_EQ(since(inst, from), (QList<QByteArray>{"De\r\n", "/Dm 0\r\n", "/Dm 1\r\n", "/Dm 3\r\n", "/Dm 4\r\n",
                                                    "/Dp 3\r\n", "/Dp 4\r\n", "/Dp 6\r\n"}));
    // These three come from the last fields of the one answer "De,0,0,18,1009,7".
    EXPECT_DOUBLE_EQ(read.Temperature, 18.0);
    EXPECT_DOUBLE_EQ(read.Pressure, 1009.0);
    EXPECT_DOUBLE_EQ(read.Ppm, 7.0);
    // The tilt value is the 2 that ends a "Dm" answer, and Dn4Value is the 0 that ends the answer
    // to "/Dm 4".
    EXPECT_EQ(read.TiltCorrection, 2);
    EXPECT_EQ(read.Dn4Value, 0);
    EXPECT_EQ(t.GetLaserPointer(), 1); // a zero "/Dn 4" is the pointer on
    EXPECT_EQ(read.Compensator, 1);

    // Unchanged: nothing is sent, the pause is kept.
    from = int(inst.Commands().size());
    // The read has stored its values in the driver, so writing the same ones finds no difference.
    EXPECT_EQ(t.WriteInstrumentSettings(read), 1);
    EXPECT_TRUE(since(inst, from).isEmpty());
    // The list holds only this pause, so neither connecting nor reading paused.
    EXPECT_EQ(pauses, std::vector<int>{500});

    // Temperature and pressure, and a pointer switch, go out in one line each.
    T2InstrumentSettings changed = read;
    // The line carries whole numbers, 25.4 as 25 and 1013.2 as 1013, but the record below keeps
    // 25.4. A later comparison therefore works on the exact value.
    changed.Temperature = 25.4;
    changed.Pressure = 1013.2;
    // Any value here is reversed in meaning for the pointer: 0 was on, and 3 turns it off.
    changed.Dn4Value = 3;
    changed.AtmosphericMode = 6; // no line sends it; the record keeps it
    from = int(inst.Commands().size());
    EXPECT_EQ(t.WriteInstrumentSettings(changed), 1);
    EXPECT_EQ(since(inst, from), (QList<QByteArray>{"/De 0.000,0.000,25,1013\r\n", "/Dn 4,3\r\n"}));
    EXPECT_EQ(t.GetLaserPointer(), 0);
    EXPECT_DOUBLE_EQ(t.GetInstrumentSettings().Temperature, 25.4);
    EXPECT_EQ(t.GetInstrumentSettings().AtmosphericMode, 6);
    // One more pause for the whole write, although two lines went out.
    EXPECT_EQ(pauses.size(), 2u);
    t.Disconnect();
}

TEST_F(InstrumentSettings, ALineTheInstrumentLeavesUnansweredIsSentAgain)
{
    FakeInstrument inst(kEnds);
    SlashDInstrument script(inst);
    inst.Start();
    T2 t;
    prepare(t, kSlashD, inst);
    countPauses(t);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    // The starting point is the driver's own record after connecting, without a read.
    const T2InstrumentSettings before = t.GetInstrumentSettings();

    T2InstrumentSettings changed = before;
    changed.Compensator = 1;
    changed.Do6Value = 4;
    script.silent->insert("/Do 4");
    int from = int(inst.Commands().size());
    // One unanswered line makes the result 0, but the write goes on: "/Do 6,4" is still sent and
    // its value stored.
    EXPECT_EQ(t.WriteInstrumentSettings(changed), 0);
    EXPECT_EQ(since(inst, from), (QList<QByteArray>{"/Do 4,1\r\n", "/Do 6,4\r\n"}));
    EXPECT_EQ(t.GetInstrumentSettings().Compensator, before.Compensator); // not taken
    EXPECT_EQ(t.GetInstrumentSettings().Do6Value, 4);

    script.silent->clear();
    from = int(inst.Commands().size());
    // The same settings again: Do6Value already matches the record, so only the compensator line
    // is repeated.
    EXPECT_EQ(t.WriteInstrumentSettings(changed), 1);
    EXPECT_EQ(since(inst, from), (QList<QByteArray>{"/Do 4,1\r\n"}));
    EXPECT_EQ(t.GetInstrumentSettings().Compensator, 1);
    t.Disconnect();
}

TEST_F(InstrumentSettings, PathCommandLinesAndModelsWithoutSettings)
{
    FakeInstrument inst("\n");
    inst.SetScript([](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "get/ppm\r\n")
            return {"12.5\r\n"};
        if (cmd == "get/refraction_coeff\r\n")
            return {"0.13\r\n"};
        if (cmd == "get/temp_pressure\r\n")
            return {"21.5,990.0\r\n"};
        if (cmd == "get/display_illumination\r\n")
            return {"0\r\n"};
        // The specific queries are answered above, so the order of these tests matters; this one
        // would otherwise answer them all with 1.
        if (cmd.startsWith("get/"))
            return {"1\r\n"};
        return {"?\r\n"};
    });
    inst.Start();
    T2 t;
    prepare(t, kPath, inst);
    countPauses(t);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    int from = int(inst.Commands().size());
    const T2InstrumentSettings read = t.ReadInstrumentSettings();
    EXPECT_EQ(since(inst, from).size(), 6);
    EXPECT_DOUBLE_EQ(read.Ppm, 12.5);
    EXPECT_DOUBLE_EQ(read.RefractionCoefficient, 0.13);
    EXPECT_DOUBLE_EQ(read.Pressure, 990.0);
    // The instrument answered 0, so this field is not the raw answer.
    EXPECT_EQ(read.DisplayIllumination, 5);

    T2InstrumentSettings changed = read;
    changed.Ppm = -3.25;
    changed.RefractionCoefficient = 0.2;
    changed.Temperature = 30.04;
    changed.HzCorrection = 0;
    from = int(inst.Commands().size());
    // The script answers "set/" lines with "?", and the write still reports 1.
    EXPECT_EQ(t.WriteInstrumentSettings(changed), 1);
    // Each value has its own format: six decimals for ppm, five for refraction, one for
    // temperature, so 30.04 goes out as 30.0. Pressure did not change but travels in the
    // temperature line.
    EXPECT_EQ(since(inst, from),
              (QList<QByteArray>{"set/ppm/-3.250000\r\n", "set/refraction_coeff/0.20000\r\n",
                                 "set/temp_pressure/30.0,990.0\r\n", "set/hz_correction/0\r\n"}));
    // Unlike the /D instrument, this family is written without a pause.
    EXPECT_TRUE(pauses.empty());
    t.Disconnect();

    // A model of no settings family: reading sends nothing, writing stores.
    T2 other;
    // Only selected, never connected, so the write can succeed only by storing the value.
    ASSERT_EQ(other.SelectModel(kRalvex, 0), 1);
    changed.Do3Value = 8;
    EXPECT_EQ(other.WriteInstrumentSettings(changed), 1);
    EXPECT_EQ(other.ReadInstrumentSettings().Do3Value, 8);
}

TEST_F(InstrumentSettings, InstrumentInformationOfThreeFamilies)
{
    const auto ralvex = [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,5004,"))
            return {"%R1P,0,5004:0,\"TS-16\"\r\n"};
        if (cmd.startsWith("%R1Q,5003,"))
            return {"%R1P,0,5003:0,40112\r\n"};
        // The version is put together from the first two numbers: 3,2,0 is expected as 3.2, and
        // 2,15,0 below as 2.15.
        if (cmd.startsWith("%R1Q,110,"))
            return {"%R1P,0,110:0,3,2,0\r\n"};
        if (cmd.startsWith("%R1Q,5034,"))
            return {"%R1P,0,5034:0,2,15,0\r\n"};
        if (cmd.startsWith("%R1Q,5039,"))
            return {"%R1P,0,5039:0,80,0,1\r\n"};
        return ralvexScript()(cmd);
    };
    const auto slashD = [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "A\r\n")
            return {"A SX-10 40112\r\n"};
        if (cmd == "/Dp 8\r\n")
            return {"Dp,8,7.4\r\n"};
        // The answer 12 is expected as version 1.2, while the 7.4 above is passed on as it is.
        if (cmd == "/Dp 9\r\n")
            return {"Dp,9,12\r\n"};
        return {kAck};
    };
    const auto path = [](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd == "get/SN\r\n")
            return {"40112\r\n"};
        if (cmd == "get/instrument_model\r\n")
            return {"PX-5\r\n"};
        if (cmd == "get/battery_level\r\n")
            return {"80\r\n"};
        return {"?\r\n"};
    };
    const struct
    {
        const char* name;
        std::uint32_t code;
        FakeInstrument::Script script;
        // Parts each text must hold; empty: the text stays empty.
        const char* expected[8];
    } cases[] = {
        {"Ralvex", kRalvex, ralvex, {"TS-16", "40112", "3.2", "2.15", "80", "", "", ""}},
        {"/D", kSlashD, slashD, {"", "SX-10", "1.2", "", "7.4", "", "", ""}},
        {"path-command", kPath, path, {"PX-5", "40112", "", "", "80", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst(kEnds);
        inst.SetScript(c.script);
        inst.Start();
        T2 t;
        prepare(t, c.code, inst);
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        QString texts[8];
        // The old text shows whether an output was written at all: those without a value must come
        // back empty, not merely untouched.
        for (QString& s : texts)
            s = QStringLiteral("stale");
        ASSERT_EQ(t.ReadInstrumentInfo(&texts[0], &texts[1], &texts[2], &texts[3], &texts[4], &texts[5], &texts[6],
                                       &texts[7]),
                  1);
        for (int i = 0; i < 8; ++i) {
            // The texts only have to contain the value, so a label around it does no harm.
            if (*c.expected[i])
                EXPECT_TRUE(texts[i].contains(QLatin1String(c.expected[i]))) << i << " " << texts[i].toStdString();
            else
                EXPECT_TRUE(texts[i].isEmpty()) << i << " " << texts[i].toStdString();
        }

        // Silence: every output is emptied and the result is 0 (after a
        // short wait; the model's own is up to seven seconds).
        t.ModelRecord().InfoTimeout = 1;
        inst.SetScript([](const QByteArray&) { return QList<QByteArray>{}; });
        QString model = QStringLiteral("stale"), battery = QStringLiteral("stale");
        // Outputs that are not wanted may be null; here only the first and the fifth are asked
        // for.
        EXPECT_EQ(t.ReadInstrumentInfo(&model, nullptr, nullptr, nullptr, &battery), 0);
        EXPECT_TRUE(model.isEmpty());
        EXPECT_TRUE(battery.isEmpty());
        EXPECT_TRUE(t.GetBatteryText().isEmpty()); // no text of the last answer survives
        t.Disconnect();
    }

    // A model without an information command answers 0 at once.
    T2 none;
    ASSERT_EQ(none.SelectModel(0x1000001, 0), 1);
    QString model = QStringLiteral("kept");
    EXPECT_EQ(none.ReadInstrumentInfo(&model), 0);
    // The output keeps its old text here, whereas an instrument that falls silent has its outputs
    // emptied.
    EXPECT_EQ(model, QStringLiteral("kept"));
}

TEST_F(InstrumentSettings, FeatureQueryOfTheRobot)
{
    // Feature 23 switches on all three results by itself. Otherwise 25 gives the first, 34 the
    // second and 35 the third, so {25, 35} yields 1, 0, 1.
    const struct
    {
        std::set<int> yes; // features the robot has
        int f1, f2, f3;
    } cases[] = {
        {{23}, 1, 1, 1},
        {{25, 35}, 1, 0, 1},
        {{}, 0, 0, 0},
        {{34}, 0, 1, 0},
    };
    FakeInstrument inst("\n");
    // Read by the instrument's thread, changed by the test between queries.
    struct Features
    {
        QMutex lock;
        std::set<int> yes;
    };
    auto features = std::make_shared<Features>();
    inst.SetScript([features](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd.startsWith("%R1Q,5139,5139:")) {
            // The prefix "%R1Q,5139,5139:" is 15 characters long, so what follows is the feature
            // number; trimming removes the line end.
            const int feature = cmd.mid(15).trimmed().toInt();
            QMutexLocker l(&features->lock);
            return {"%R1P,0,5139:0," + QByteArray(features->yes.count(feature) ? "1" : "0") + "\r\n"};
        }
        return ralvexScript()(cmd);
    });
    inst.Start();
    T2 t;
    prepare(t, kFeatureRobot, inst);
    countPauses(t);
    ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
    for (const auto& c : cases) {
        {
            // The inner block releases the lock before the query. Held any longer, it would block
            // the script on the instrument's thread and the query would get no answer.
            QMutexLocker l(&features->lock);
            features->yes = c.yes;
        }
        const int from = int(inst.Commands().size());
        // -1 is neither yes nor no, so a result that was not set fails the checks.
        int f1 = -1, f2 = -1, f3 = -1;
        EXPECT_EQ(t.QueryInstrumentFeatures(&f1, &f2, &f3), 1);
        // All four features are asked in every row, even when 23 has already decided the result.
        EXPECT_EQ(since(inst, from),
                  (QList<QByteArray>{"%R1Q,5139,5139:23\r\n", "%R1Q,5139,5139:25\r\n", "%R1Q,5139,5139:34\r\n",
                                     "%R1Q,5139,5139:35\r\n"}));
        EXPECT_EQ(f1, c.f1);
        EXPECT_EQ(f2, c.f2);
        EXPECT_EQ(f3, c.f3);
        EXPECT_EQ(pauses, (std::vector<int>{500, 500, 500, 500}));
        // Emptied so that the next row again counts just its own four pauses, one for each
        // command.
        pauses.clear();
    }
    t.Disconnect();
}
