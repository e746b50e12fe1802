// The driver's instrument commands through scripted instruments on
// pseudo-terminals: the exact bytes each model receives (checks recomputed
// here), the verdicts and the error classes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <termios.h>

#include <QDir>
#include <QPushButton>
#include <QWidget>

#include "job/TDSRaw.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/ModalScript.h"
#include "support/FakeInstrument.h"
#include "support/TestSupport.h"
#include "tools/Shot.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"

namespace {

constexpr char ETX = '\x03';

// The XOR check of the ETX families, computed independently of the driver.
QByteArray xorChecked(const QByteArray& body)
{
    int x = 0;
    for (char c : body)
        x ^= static_cast<unsigned char>(c);
    if (x > 127)
        x -= 256; // the instrument prints the byte as a signed number
    return body + QByteArray::number(x).rightJustified(3, '0') + ETX;
}

// The TC family's framed word: sum after SOH modulo 64 plus 32.
QByteArray tcFramed(const QByteArray& word)
{
    const QByteArray body = "CT\x02" + word + ETX;
    int sum = 0;
    for (char c : body)
        sum += static_cast<unsigned char>(c);
    return '\x01' + body + char(sum % 64 + 32) + "\x04\r\n";
}

// The Ralvex instrument through its identification; the call listed fails
// with the code.
FakeInstrument::Script ralvexFamily(int failingCall = -1, int returnCode = 0)
{
    const FakeInstrument::Script plain = ralvexScript(failingCall, returnCode);
    return [plain](const QByteArray& cmd) -> QList<QByteArray> {
        if (!cmd.startsWith("%R1Q,"))
            return {"?\r\n"};
        if (cmd.startsWith("%R1Q,5035,"))
            return {"%R1P,0,5035:0,0,3072\r\n"}; // search modes and reflectorless fitted
        return plain(cmd);
    };
}

// Each family's acknowledgement of whatever it is sent.
FakeInstrument::Script familyScript(std::uint32_t code)
{
    switch (T2FamilyOf(code)) {
    case T2Family::Ralvex: return ralvexFamily();
    case T2Family::EtxRobotic:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd == "C51071\x03")
                return {"Q2000\x03"};
            if (cmd == "C50070\x03")
                return {"Q100000\x03"};
            if (cmd == "C56064\x03")
                return {"Q0100000\x03"};
            if (cmd.startsWith('\x06'))
                return {};
            return {"006\x03"};
        };
    case T2Family::Etx:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("TFA"))
                return {"TMS\x03"};
            if (cmd.startsWith('\x06'))
                return {};
            return {"006\x03"};
        };
    case T2Family::QuoteEtx:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("C067"))
                return {"<0901530+0450000+d123\r\n"};
            return {"006\r\n"};
        };
    case T2Family::Zrn: return zrnIdentifiedScript();
    case T2Family::PathCommand: return [](const QByteArray&) -> QList<QByteArray> { return {"?\r\n"}; };
    case T2Family::Tc:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.contains("?BAT"))
                return {"TCBAT:4R\n"};
            if (cmd.contains("!TGTR") || cmd.contains("!TGTN"))
                return {"TC=\n"};
            if (cmd.contains("?CND"))
                return {"TCCND:000000000MP\n"};
            return {"TC \n"};
        };
    case T2Family::BangK:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd == "FMW\r\n")
                return {"Hz 123.4530 V1 90.0000 DMS\r\n"};
            return {"Q\r\n"};
        };
    case T2Family::StarSt:
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("*DHA") || cmd.startsWith("*SJ") || cmd.startsWith("*TBON"))
                return {"OK\r"};
            if (cmd == "B\r\n")
                return {"\x06", "B 0 0 0 0 0 0 0 0 2 0 0 0\r"};
            return {"\x06"};
        };
    default: return [](const QByteArray&) -> QList<QByteArray> { return {"\x06"}; };
    }
}

QByteArray endBytes(std::uint32_t code)
{
    const char sep = [&] {
        int n = 0;
        const T2ModelRecord* table = T2ModelTable(&n);
        for (int i = 0; i < n; ++i)
            if (table[i].ModelCode == code)
                return table[i].CommandSeparator;
        return '\n';
    }();
    // A lone NUL is how several families are woken.
    return (sep == ETX ? QByteArray(1, ETX) : QByteArray("\n")) + '\0';
}

// A driver whose angle read is the instrument's last answer to the model's
// angle command (the measurement road itself is another part's).
class AngleReadingDriver : public T2
{
public:
    double hz = 10.0, v = 90.0;
    int Measure(Shot* shot, int kind, CProgressWnd*, int*, const int*) override
    {
        if (kind != 2 || !shot)
            return 0;
        shot->SetHA(hz);
        shot->SetZA(v);
        return 1;
    }
};

struct Row
{
    const char* name;
    std::uint32_t code;
    std::function<void(T2&)> before; // after the connect
    std::function<int(T2&)> op;
    int result;
    QList<QByteArray> frames;
};

QList<QByteArray> slotLines(const T2CommandSlot& s, char sep)
{
    QList<QByteArray> out;
    QByteArray text(s.Text, s.Length);
    int from = 0;
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == sep) {
            out.append(text.mid(from, i - from + 1));
            from = i + 1;
        }
    if (from < text.size())
        out.append(text.mid(from));
    return out;
}

class CommandLink : public InstrumentLinkTest
{
protected:
    void connect(T2& t, FakeInstrument& inst, std::uint32_t code, FakeInstrument::Script script = {})
    {
        inst.SetScript(script ? script : familyScript(code));
        inst.Start();
        prepare(t, code, inst);
        t.GetTsProfile()->GetPort(1)->Port = 0;
        t.SetPauseFunction([this](int ms) { pauses.append(ms); });
        // Every reading of the clock is five seconds on: waits on time pass at once.
        t.SetTickSource([clock = std::make_shared<DWORD>(100000)] { return *clock += 5000; });
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        mark = int(inst.Commands().size());
    }
    QList<QByteArray> sent(const FakeInstrument& inst) const { return inst.Commands().mid(mark); }
    int mark = 0;
    QList<int> pauses;
};

} // namespace

// Set angle, turning, jogging and lock for each model family: one row per
// case, the instrument answering as its family does.
TEST_F(CommandLink, EveryFamilyReceivesItsExactLines)
{
    const QByteArray ralvexLockOff = "%R1Q,18007,18007:0\r\n";
    std::vector<Row> rows = {
        {"Ralvex set angle -10 sends 350 in radians", 0x10008, nullptr, [](T2& t) { return t.SetHzAngle(-10); }, 1,
         {"%R1Q,2008,2008:3\r\n", "%R1Q,2113,2113:6.108652\r\n"}},
        {"Ralvex set angle 360 sends 0", 0x10008, nullptr, [](T2& t) { return t.SetHzAngle(360); }, 1,
         {"%R1Q,2008,2008:3\r\n", "%R1Q,2113,2113:0.000000\r\n"}},
        {"ZRN set angle in hundred-thousandths", 0x10002, nullptr, [](T2& t) { return t.SetHzAngle(12.5); }, 1,
         {"PUT/21...3+01250000 \r\n"}},
        {"ETX robot set angle in DMS with its check", 0x20001, nullptr, [](T2& t) { return t.SetHzAngle(123.5); }, 1,
         {xorChecked("ZB1+1233000d")}},
        {"ETX robot over radio kind 3 wraps the line", 0x20001,
         [](T2& t) { t.GetRadioSettings()->SetConnection(3); }, [](T2& t) { return t.SetHzAngle(0.25); }, 1,
         {"N078\x03", xorChecked("ZB1+0001500d"), "F123118\x03"}},
        {"ETX set angle after J074", 0x20002, nullptr, [](T2& t) { return t.SetHzAngle(45.5); }, 1,
         {"J074\x03", xorChecked("J+0453000d")}},
        {"quote ETX set angle with line ends", 0x2000001, nullptr, [](T2& t) { return t.SetHzAngle(45.5); }, 1,
         {"J074\x03\r\n", xorChecked("J+0453000d") + "\r\n"}},
        {"*ST set angle returns to measuring", 0x40001, nullptr, [](T2& t) { return t.SetHzAngle(10.5); }, 1,
         {"*ST0\r\n", "/Dc 10.3000\r\n", "*ST1\r\n"}},
        {"/B set angle in DMS", 0x40000001, nullptr, [](T2& t) { return t.SetHzAngle(90.0 + 1.0 / 60); }, 1,
         {"/Dc 90.0100\r\n"}},
        {"/B set angle in gon after the settings answer", 0x40002,
         nullptr, [](T2& t) { return t.SetHzAngle(90); }, 1, {"/Dc 100.00000\r\n"}},
        {"TC set angle framed with its check", 0x400001, nullptr, [](T2& t) { return t.SetHzAngle(1.5); }, 1,
         {tcFramed("!HAN0013000")}},
        {"!K set angle", 0x800001, nullptr, [](T2& t) { return t.SetHzAngle(1.5); }, 1,
         {"!KHz   |          1.3000 DMS \r\n"}},
        {"path set angle in radians", 0x10000004, nullptr, [](T2& t) { return t.SetHzAngle(180); }, 1,
         {"set/hz_angle/3.141593\r\n"}},
        {"NaN never becomes a command", 0x10008, nullptr,
         [](T2& t) { return t.SetHzAngle(std::numeric_limits<double>::quiet_NaN()); }, 0, {}},
        {"a huge angle never becomes a command", 0x800001, nullptr, [](T2& t) { return t.SetHzAngle(1e300); }, 0,
         {}},
        {"infinite turn sends nothing", 0x10001, nullptr,
         [](T2& t) { return t.TurnTo(std::numeric_limits<double>::infinity(), 90); }, 0, {}},

        {"Ralvex turn: lock off, then both angles in radians", 0x10001, nullptr,
         [](T2& t) { return t.TurnTo(90, 80, 1); }, 1,
         {ralvexLockOff, "%R1Q,9027,9027:1.570796,1.396263,1,0,0\r\n"}},
        {"ZRN turn: the positioning block", 0x10002, nullptr, [](T2& t) { return t.TurnTo(45.5, 90); }, 1,
         {"PASSWORD\r\n", "ZRN/EXTEND\r\n", "SET/40/2\r\n", "POSIT/A/45.3000/90.0000\r\n"}},
        {"ETX robot turns 200 degrees as minus 160 and +5 vertical as minus 5", 0x20001, nullptr,
         [](T2& t) { return t.TurnTo(210, 95); }, 1,
         {"T30087\x03", xorChecked("T10-0050000-1600000d"), "C50070\x03"}},
        {"ETX robot relative turn over radio kind 3", 0x20001,
         [](T2& t) { t.GetRadioSettings()->SetConnection(3); }, [](T2& t) { return t.TurnTo(5, 85); }, 1,
         {"N078\x03", xorChecked("T10+0050000-0050000d")}},
        // The turn's end is acknowledged; the acknowledgement reaches the
        // instrument after the turn has returned.
        {"ETX turn: vertical first", 0x20002, nullptr, [](T2& t) { return t.TurnTo(45, 90.5); }, 1,
         {xorChecked("TFA+0903000+0450000d"), QByteArray("\x06" "006\x03", 5)}},
        {"*ST turn with ATR on", 0x40001, [](T2& t) { t.SetAtrOn(1); }, [](T2& t) { return t.TurnTo(1.5, 90); }, 1,
         {"*ST0\r\n", "*TBSP\r\n", "*R\r\n", "*ST1\r\n", "*ST0\r\n", "*/PA 0,0,1.3000,1.3000\r\n",
          "*DHA0013000VA0900000\r\n", "*/PA 1,0,1.3000,1.3000\r\n", "*ST1\r\n"}},

        {"Ralvex jog step 7 acts as 5", 0x10001, nullptr, [](T2& t) { return t.Jog(37, 7); }, 1,
         {ralvexLockOff, "%R1Q,6001,6001:1\r\n", "%R1Q,6004,6004:0.790000,0.000000\r\n"}},
        {"Ralvex jog stop pair without lock off", 0x10001, nullptr, [](T2& t) { return t.Jog(38, 0); }, 1,
         {"%R1Q,6002,6002:0\r\n", "%R1Q,6001,6001:2\r\n"}},
        {"ETX robot jog up: vertical first, plus", 0x20001, nullptr, [](T2& t) { return t.Jog(38, 2); }, 1,
         {"T30087\x03", xorChecked("T1C+085+000")}},
        {"ETX robot jog step 4 stops the motors", 0x20001, nullptr, [](T2& t) { return t.Jog(39, 4); }, 1,
         {"T30087\x03", xorChecked("T1C+000+000"), "ZB52031\x03"}},
        {"*ST jog right", 0x40001, nullptr, [](T2& t) { return t.Jog(39, 1); }, 1, {"*ST0\r\n", "*JH-11V+00\r\n"}},
        {"*ST jog stop measures again", 0x40001, nullptr, [](T2& t) { return t.Jog(0, 3); }, 1,
         {"*ST0\r\n", "*JH+00V+00\r\n", "*ST1\r\n"}},
        {"models without motor speeds keep the rates", 0x40002, nullptr,
         [](T2& t) {
             const int r = t.Jog(40, 3);
             double h = -1, v = -1;
             t.GetJogRates(&h, &v);
             EXPECT_EQ(h, 0.0);
             EXPECT_EQ(v, 40.0);
             return r;
         },
         1, {}},

        {"Ralvex lock on: search, aim, then lock", 0x10001, nullptr, [](T2& t) { return t.LockOnTarget(); }, 1,
         {"%R1Q,18007,18007:1\r\n", "%R1Q,9037,9037:0.00,0.00,0\r\n", "%R1Q,9013,9013:\r\n"}},
        {"stop on channel 1 without a second port", 0x20001, nullptr, [](T2& t) { return t.StopMotion(); }, 1,
         {"T1C+000+000038\x03"}},
        {"fine aim of the ETX robot resends its search", 0x20001, nullptr, [](T2& t) { return t.FineAim(); }, 1,
         {"T40080\x03", "C50070\x03"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeInstrument inst(endBytes(row.code));
        std::unique_ptr<T2> t = std::make_unique<AngleReadingDriver>();
        FakeInstrument::Script script = familyScript(row.code);
        if (row.code == 0x40002) {
            // Its settings answer names gon as the angle unit.
            script = [](const QByteArray& cmd) -> QList<QByteArray> {
                if (cmd == "B\r\n")
                    return {"B 0 0 0 0 1 0 0 0 2 0 0 0\r"};
                return {"\x06"};
            };
        }
        connect(*t, inst, row.code, script);
        if (row.before)
            row.before(*t);
        EXPECT_EQ(row.op(*t), row.result);
        if (!row.frames.isEmpty()) {
            // Frames the driver writes after the operation returned arrive late.
            const QByteArray& last = row.frames.last();
            inst.WaitForFrames(last, int(inst.Commands().mid(0, mark).count(last) + row.frames.count(last)), 5000);
        }
        EXPECT_EQ(sent(inst), row.frames);
        t->Disconnect();
    }
}

// The ETX robot turns by the difference to the angles it reads first: that
// read waits in a window with Cancel, the caller's when it gives one, else
// the driver's, which is gone again once the read is over.
TEST_F(CommandLink, TheAngleReadOfARelativeTurnWaitsInAWindowWithCancel)
{
    class WindowSeeingDriver : public AngleReadingDriver
    {
    public:
        CProgressWnd* seen = nullptr;
        bool shownWithCancel = false;
        int Measure(Shot* shot, int kind, CProgressWnd* progress, int* error, const int* fine) override
        {
            seen = progress;
            const QWidget* w = progress ? progress->GetWidget() : nullptr;
            shownWithCancel = w && w->isVisible() && progress->HasCancelButton();
            return AngleReadingDriver::Measure(shot, kind, progress, error, fine);
        }
    };
    FakeInstrument inst(endBytes(0x20001));
    WindowSeeingDriver t;
    connect(t, inst, 0x20001);
    EXPECT_EQ(t.TurnTo(210, 95), 1);
    ASSERT_NE(t.seen, nullptr) << "the read had no window";
    EXPECT_TRUE(t.shownWithCancel);
    EXPECT_FALSE(t.seen->GetWidget()->isVisible()) << "the driver's window is hidden again";

    CProgressWnd own;
    own.Create(nullptr, QStringLiteral("Turn"), FALSE, TRUE);
    own.Show();
    EXPECT_EQ(t.TurnTo(200, 95, 0, &own), 1);
    EXPECT_EQ(t.seen, &own);
    EXPECT_TRUE(own.GetWidget()->isVisible()) << "the caller's window stays";
    own.Hide();
    t.Disconnect();
}

// The Ralvex lock answers 8710 (no prism): no lock is asked for.
TEST_F(CommandLink, RalvexLockStopsWhenTheInstrumentFindsNoPrism)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10001, ralvexFamily(9037, 8710));
    EXPECT_EQ(t.LockOnTarget(), 0);
    EXPECT_EQ(sent(inst), (QList<QByteArray>{"%R1Q,18007,18007:1\r\n", "%R1Q,9037,9037:0.00,0.00,0\r\n"}));
    t.Disconnect();
}

// A turn the instrument refuses: the class goes to the caller and the last
// error, and the turning flag is down again.
TEST_F(CommandLink, RefusedTurnReportsTheInstrumentsClass)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10001, ralvexFamily(9027, 8710));
    int error = 0;
    EXPECT_EQ(t.TurnTo(10, 90, 1, nullptr, &error), 0);
    EXPECT_EQ(error, 512);
    int detail = 0;
    EXPECT_EQ(t.GetLastError(&detail), 512);
    EXPECT_EQ(detail, 8710);
    EXPECT_EQ(t.IsTurning(), 0);
    t.Disconnect();
}

// A return code in place of the values a read waits for: the read fails at
// once with the code and its text, never by running out its wait.
TEST_F(CommandLink, ARalvexRefusalFailsTheReadAtOnceWithTheCodesText)
{
    struct Case
    {
        const char* name;
        int code;
        int errorClass;
    };
    const std::vector<Case> cases = {
        {"angles not measured", 1283, 256},
        {"an instrument fault", 3077, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        const FakeInstrument::Script plain = ralvexFamily();
        const int code = c.code;
        T2 t;
        connect(t, inst, 0x10001, [plain, code](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd.startsWith("%R1Q,2107,"))
                return {"%R1P,0,2107:" + QByteArray::number(code) + "\r\n"};
            return plain(cmd);
        });
        Shot shot;
        EXPECT_EQ(t.ReadAngles(&shot), 0);
        int detail = 0;
        EXPECT_EQ(t.GetLastError(&detail), c.errorClass);
        EXPECT_EQ(detail, c.code);
        QString codeText, text;
        ASSERT_EQ(t.GetReturnCodeText(0x10001, c.code, codeText), 1);
        ASSERT_EQ(t.GetErrorText(c.errorClass, detail, 0x10001, &text), 1);
        EXPECT_TRUE(text.contains(codeText)) << text.toStdString();
        t.Disconnect();
    }
}

namespace {

// The target list as the driver sees it: one target for each kind.
struct TargetList
{
    T2TargetInfo target;
    bool present = true;
    TargetList()
    {
        t2Services().currentTarget = [this](int, T2TargetInfo& out) {
            out = target;
            return present;
        };
    }
    ~TargetList() { t2Services() = T2ProgramServices(); }
};

T2TargetInfo userTarget(const QString& name, double constantMm, int define = 9)
{
    T2TargetInfo t;
    t.Name = name;
    t.Manufacturer = 0;
    t.Type = 0;
    t.Define = define;
    t.PrismConstant = constantMm;
    return t;
}

} // namespace

// What each model is told of the current target.
TEST_F(CommandLink, TargetDefinitionPerModel)
{
    struct Case
    {
        const char* name;
        std::uint32_t code;
        T2TargetInfo target;
        int edmIndex;
        int result;
        QList<QByteArray> frames;
    };
    T2TargetInfo builtIn2 = userTarget("Round", 0, 2);
    builtIn2.Manufacturer = 5;
    T2TargetInfo builtInPath = userTarget("Mini", 0, 3);
    builtInPath.Manufacturer = 4;
    T2TargetInfo tape = userTarget("Foil", 34.4);
    tape.Type = 2;
    const std::vector<Case> cases = {
        {"user target: defined in metres, then selected with 9", 0x10008, userTarget("Mine", -17.4), 0, 1,
         {"%R1Q,17032,17032:\"Mine\",-0.0174,1,\"Varnholt\"\r\n", "%R1Q,17030,17030:9,\"Mine\"\r\n"}},
        {"tape is reflector type 2", 0x10000002, tape, 0, 1,
         {"%R1Q,17032,17032:\"Foil\",0.0344,2,\"Varnholt\"\r\n", "%R1Q,17030,17030:9,\"Foil\"\r\n"}},
        {"code 13 sends nothing", 0x10008, userTarget("None", 0, 13), 0, 1, {}},
        {"built-in target on the newer series: only its code", 0x10101, builtIn2, 0, 1,
         {"%R1Q,17008,17008:2\r\n"}},
        {"user code on the newer series: defined by code, then selected", 0x10101, userTarget("Mine", 12.5, 5), 0, 1,
         {"%R1Q,17024,17024:5,\"Mine\",0.013,1,\"Varnholt\"\r\n", "%R1Q,17008,17008:5\r\n"}},
        {"path model, reflectorless mode: only the EDM mode", 0x10000004, userTarget("Mine", 3), 2, 1,
         {"set/edm_mode/7\r\n"}},
        {"path model, built-in target", 0x10000004, builtInPath, 0, 1,
         {"set/edm_mode/0\r\n", "set/prism_type/3\r\n"}},
        {"path model, user target in millimetres", 0x10000004, userTarget("Mine", -17.4), 0, 1,
         {"set/edm_mode/0\r\n", "set/prism_type/0\r\n", "set/prism_cons/-17.4\r\n"}},
        {"ZRN keeps its own targets", 0x10002, userTarget("Mine", 3), 0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TargetList list;
        list.target = c.target;
        FakeInstrument inst("\n");
        T2 t;
        connect(t, inst, c.code);
        t.GetTsProfile()->EdmModeIndex = c.edmIndex;
        EXPECT_EQ(t.SendTarget(1, 1, nullptr), c.result);
        EXPECT_EQ(sent(inst), c.frames);
        t.Disconnect();
    }
}

// A name that would end the quoted field or start another request never
// reaches the instrument; the user is told.
TEST_F(CommandLink, TargetNamesThatWouldBreakTheCommandAreRefused)
{
    struct Case
    {
        QString name;
        bool sendable;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("Prism 1"), true},
        {QStringLiteral("Ab\"\r\n%R1Q,1,1:"), false},
        {QStringLiteral("tab\there"), false},
        {QStringLiteral("a\x7F"), false},
        {QString(19, QLatin1Char('x')), true},
        {QString(20, QLatin1Char('x')), false},
        {QStringLiteral("Pr\u00e4zise"), true},
        {QStringLiteral("\u041f\u0440\u0438\u0437\u043c\u0430"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(T2::IsSendableTargetName(c.name), c.sendable) << c.name.toStdString();

    TargetList list;
    list.target = userTarget(QStringLiteral("A\",0,1,\"x\"\r\n%R1Q,2008,2008:0"), 0);
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10008);
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return 0;
    });
    EXPECT_EQ(t.SendTarget(1, 1, nullptr), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(told.contains(QStringLiteral("quotation mark"))) << told.toStdString();
    EXPECT_TRUE(sent(inst).isEmpty());

    t.Disconnect();

    // The search takes the same care with the name it sends.
    FakeInstrument robot("\n");
    T2 r;
    connect(r, robot, 0x10001);
    r.SetTargetName(QStringLiteral("x\"y"));
    r.GetTsProfile()->GetSearch()->Mode = 32;
    QString error;
    EXPECT_EQ(r.SearchForTarget(0, nullptr, nullptr, &error), 0);
    EXPECT_FALSE(error.isEmpty());
    for (const QByteArray& f : sent(robot))
        EXPECT_FALSE(f.contains("x\"y")) << f.constData();
    r.SetTargetName(QStringLiteral("Mine"));
    r.SearchForTarget(0);
    EXPECT_TRUE(sent(robot).contains("%R1Q,9110,9110:0.523599,0.523599,0,\"Mine\"\r\n"))
        << sent(robot).join("|").constData();
    r.Disconnect();
}

TEST(TargetFamily, ByModelAndInstrumentType)
{
    struct Case
    {
        std::uint32_t code;
        int family;
    };
    for (const Case& c : std::vector<Case>{{0x10001, 1}, {0x10100, 1}, {0x10000002, 2}, {0x10000008, 2},
                                           {0x10000001, 3}, {0x10000004, 4}, {0x10101, 5}, {0x10002, 6},
                                           {0x20001, 0}, {0x40001, 0}}) {
        T2 t;
        ASSERT_EQ(t.SelectModel(c.code, 1), 1);
        EXPECT_EQ(t.GetTargetFamily(), c.family) << std::hex << c.code;
    }
}

namespace {

bool inOrder(const QList<QByteArray>& frames, const QList<QByteArray>& wanted)
{
    int at = 0;
    for (const QByteArray& f : frames)
        if (at < wanted.size() && f == wanted[at])
            ++at;
    return at == wanted.size();
}

} // namespace

// The distance read and its error classes: success, an instrument error,
// silence until the wait runs out, and the user's cancel.
TEST_F(CommandLink, DistanceMeasurementVerdicts)
{
    struct Case
    {
        const char* name;
        int failingCall;
        int returnCode;
        bool silent;
        bool cancel;
        int result;
        int errorClass;
        int detail;
    };
    const std::vector<Case> cases = {
        {"measured", -1, 0, false, false, 1, 0, 0},
        {"the instrument's own class", 2108, 1284, false, false, 0, 4096, 1284},
        {"silence until the wait runs out", -1, 0, true, false, 0, 0x8000, 0},
        {"cancelled in the progress window", -1, 0, true, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst("\n");
        const FakeInstrument::Script answer = ralvexFamily(c.failingCall, c.returnCode);
        const bool silent = c.silent;
        T2 t;
        connect(t, inst, 0x10008, [answer, silent](const QByteArray& cmd) -> QList<QByteArray> {
            if (silent && cmd.startsWith("%R1Q,2108,"))
                return {};
            return answer(cmd);
        });
        t.SetEdmTimeout(1);
        std::unique_ptr<CProgressWnd> progress;
        if (c.cancel) {
            progress = std::make_unique<CProgressWnd>();
            progress->Create(nullptr, QStringLiteral("Measure"), FALSE, TRUE);
            progress->Cancel();
        }
        Shot shot;
        EXPECT_EQ(t.MeasureDistance(&shot, progress.get()), c.result);
        int detail = -1;
        EXPECT_EQ(t.GetLastError(&detail), c.errorClass);
        EXPECT_EQ(detail, c.detail);
        if (c.result == 1)
            EXPECT_DOUBLE_EQ(shot.GetSD(), 10.0);
        if (!c.cancel)
            EXPECT_TRUE(inOrder(sent(inst), {"%R1Q,2020,2020:2\r\n", "%R1Q,2008,2008:1,1\r\n",
                                             "%R1Q,2108,2108:30000,1\r\n"}));
        t.Disconnect();
    }
}

// Angles and distance together fill the whole shot.
TEST_F(CommandLink, FullMeasurementFillsTheShot)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10008);
    Shot shot;
    EXPECT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
    EXPECT_NEAR(shot.GetHA(), 0.5 * 180 / M_PI, 1e-9);
    EXPECT_NEAR(shot.GetZA(), 1.5 * 180 / M_PI, 1e-9);
    EXPECT_DOUBLE_EQ(shot.GetSD(), 10.0);
    t.Disconnect();
}

// Angle and distance reads on the screens' thread while the status thread polls
// without a pause: each read is its own, and the model copy the poll reads
// is never patched for one exchange (the thread sanitizer reports a patch).
TEST_F(CommandLink, AngleAndDistanceReadsBesideAFreeRunningStatusPoll)
{
    FakeInstrument inst("\n");
    T2 t;
    connectScripted(t, inst, 0x10001, ralvexRobotScript(),
                    [&] { t.SetStatusWait([](CEvent& stop, DWORD) { return stop.Wait(0) == WAIT_OBJECT_0; }); });
    const auto polls = [&] {
        int n = 0;
        for (const QByteArray& c : inst.Commands())
            n += c.startsWith("%R1Q,6021,") ? 1 : 0;
        return n;
    };
    const int before = polls();
    for (int i = 0; i < 20 || polls() - before < 20; ++i) {
        ASSERT_LT(i, 2000) << "the status thread does not poll";
        Shot shot;
        ASSERT_EQ(t.MeasureAnglesAndDistance(&shot), 1);
        EXPECT_NEAR(shot.GetHA(), 0.5 * 180 / M_PI, 1e-9);
        EXPECT_DOUBLE_EQ(shot.GetSD(), 10.0);
    }
    t.Disconnect();
}

// Two updates in a row with the same mode send it once and write one note
// into the job's raw file; a new mode goes out with its own note.
TEST_F(CommandLink, EdmUpdateSendsOnceAndNotesOnce)
{
    qvtest::TempFolder dir;
    CTDSRaw raw;
    ASSERT_EQ(raw.OpenForJob(dir.file("job.raw"), 1), 1);
    t2Services().writeRawNote = [&](const QString& text) { raw.WriteNote(text); };
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10008);
    EXPECT_EQ(t.UpdateEdmMode(), 1);
    EXPECT_EQ(t.UpdateEdmMode(), 1);
    EXPECT_EQ(sent(inst), (QList<QByteArray>{"%R1Q,2020,2020:2\r\n"}));
    EXPECT_EQ(t.SetEdmMode(2, 0), 1); // only recorded
    EXPECT_EQ(sent(inst).size(), 1);
    EXPECT_EQ(t.UpdateEdmMode(), 1);
    EXPECT_EQ(sent(inst).last(), QByteArray("%R1Q,2020,2020:3\r\n"));
    t.Disconnect();
    raw.Close();
    t2Services() = T2ProgramServices();
    const QByteArray bytes = dir.read("job.raw");
    EXPECT_EQ(bytes.count("EDM Mode: IR Standard\n"), 1) << bytes.constData();
    EXPECT_EQ(bytes.count("EDM Mode: IR Fast"), 1);
    EXPECT_EQ(bytes.count("EDM Mode: "), 2);
}

// Entries past the table or empty are refused; a change of mode on the
// newer series goes out as its reflectorless switch.
TEST_F(CommandLink, EdmModeChoices)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10101);
    EXPECT_EQ(t.SetEdmMode(15), 0);
    EXPECT_EQ(t.SetEdmMode(14), 0); // an empty entry
    EXPECT_TRUE(sent(inst).isEmpty());
    const int reflectorless = [&] {
        for (int n = 0; n < 15; ++n)
            if (t.IsReflectorlessEdmMode(n) && t.GetModelRecord().EdmModes[n].Length > 0)
                return n;
        return -1;
    }();
    ASSERT_GE(reflectorless, 0);
    EXPECT_EQ(t.SetEdmMode(reflectorless), 1);
    EXPECT_EQ(t.GetEdmModeIndex(), reflectorless);
    EXPECT_TRUE(sent(inst).contains("%R1Q,17021,17021:1\r\n"));
    t.Disconnect();
}

// The search per family and mode.
TEST_F(CommandLink, TapeModeNeverSearches)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10000004);
    t.GetTsProfile()->EdmModeIndex = 3; // "Foil"
    EXPECT_EQ(t.SearchForTarget(1), 1);
    EXPECT_TRUE(sent(inst).isEmpty());
    t.Disconnect();
}

TEST_F(CommandLink, RalvexPowerSearchRunsWhileLockedWithinTheRange)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x10001);
    T2SearchSettings s = t.GetSearchSettings();
    s.Mode = 64;
    t.SetSearchSettings(s);
    t.SetEdmTolerance(-5, 1);
    t.SetEdmTolerance(1000, 2);
    t.SetLockStatus(1);
    EXPECT_EQ(t.SearchForTarget(1), 1);
    EXPECT_TRUE(inOrder(sent(inst), {"%R1Q,18007,18007:1\r\n", "%R1Q,9047,9047:0,400\r\n", "%R1Q,9048,9048:1\r\n",
                                     "%R1Q,9051,9051:1,1\r\n", "%R1Q,9037,9037:0.00,0.00,0\r\n"}))
        << sent(inst).join("|").constData();
    EXPECT_EQ(t.IsPaused(), 0);
    t.Disconnect();
}

// A power search that finds nothing stops and turns on by ten degrees.
TEST_F(CommandLink, FailedPowerSearchTurnsOnByTenDegrees)
{
    struct Case
    {
        int mode;
        int direction;
        QByteArray search;
        QByteArray turn;
    };
    const std::vector<Case> cases = {
        {64, 1, "%R1Q,9051,9051:-1,1\r\n", "%R1Q,9027,9027:0.000000,1.570796,1,0,0\r\n"},
        {128, 1, "%R1Q,9051,9051:1,1\r\n", "%R1Q,9027,9027:0.349066,1.570796,1,0,0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FakeInstrument inst("\n");
        AngleReadingDriver t; // measured Hz 10
        connect(t, inst, 0x10001, ralvexFamily(9051, 8710));
        t.GetTsProfile()->GetSearch()->Mode = c.mode;
        EXPECT_EQ(t.SearchForTarget(1, nullptr, nullptr, nullptr, c.direction), 0);
        const QList<QByteArray> frames = sent(inst);
        EXPECT_TRUE(frames.contains(c.search)) << frames.join("|").constData();
        ASSERT_FALSE(frames.isEmpty());
        EXPECT_EQ(frames.last(), c.turn);
        EXPECT_EQ(t.IsPaused(), 0);
        t.Disconnect();
    }
}

TEST_F(CommandLink, SearchCommandsOfTheOtherFamilies)
{
    struct Case
    {
        const char* name;
        std::uint32_t code;
        int mode;
        QList<QByteArray> frames;
    };
    const std::vector<Case> cases = {
        {"*ST area search in DMS", 0x40001, 32,
         {"*ST0\r\n", "*/PA 1,1,30.0000,12.3000\r\n", "*SJ000000\r\n"}},
        {"*ST second area search", 0x40001, 2048, {"*ST0\r\n", "*/PA 2,1,6.0000,6.0000\r\n", "*SJ101000\r\n"}},
        {"ZRN area search", 0x10002, 32,
         {"SET/158/1\r\n", "PASSWORD\r\n", "ZRN/EXTEND\r\n", "SET/40/2\r\n", "POSIT/S/30.000000/12.500000\r\n"}},
        {"ETX robot area search", 0x20001, 32, {xorChecked("ZC400060015d0"), "T34083\x03", "C50070\x03"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst(endBytes(c.code));
        T2 t;
        connect(t, inst, c.code);
        T2SearchSettings s = t.GetSearchSettings();
        s.Mode = c.mode;
        s.RangeHorz = 30;
        s.RangeVert = 12.5;
        t.SetSearchSettings(s);
        t.SearchForTarget(0);
        EXPECT_TRUE(inOrder(sent(inst), c.frames)) << sent(inst).join("|").constData();
        t.Disconnect();
    }
}

// A mode the model cannot search in, or a profile that names no search mode
// at all, asks whether to change the settings and sends nothing; yes opens
// the search page.
TEST_F(CommandLink, ImpossibleModeAsksAndSendsNothing)
{
    struct Case
    {
        const char* name;
        std::uint32_t code;
        int mode;
        int answer;
    };
    const Case cases[] = {
        {"ZRN power search", 0x10002, 64, 0},
        {"ZRN without a mode", 0x10002, 0, 0},
        {"Ralvex without a mode", 0x10001, 0, 1},
        {"ETX robot without a mode", 0x20001, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInstrument inst(endBytes(c.code));
        T2 t;
        connect(t, inst, c.code);
        t.GetTsProfile()->GetSearch()->Mode = c.mode;
        QString asked;
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            asked = text;
            return c.answer;
        });
        std::vector<int> pages;
        t2Services().runConfigurationPage = [&pages](int item, CWnd*) {
            pages.push_back(item);
            return IDCANCEL;
        };
        CProgressWnd progress;
        EXPECT_EQ(t.SearchForTarget(0, &progress), 0);
        t2Services().runConfigurationPage = nullptr;
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        EXPECT_TRUE(asked.contains(QStringLiteral("search mode"))) << asked.toStdString();
        EXPECT_EQ(pages, c.answer == 1 ? std::vector<int>{T2::ConfigSearch} : std::vector<int>{});
        EXPECT_TRUE(sent(inst).isEmpty()) << sent(inst).join("|").constData();
        EXPECT_EQ(progress.GetCancelText(), QString()) << "the caption is the window's own again";
        t.Disconnect();
    }
}

// The robot's search is stopped, not cancelled: while it runs the window's
// button says so (the window is looked at, and kept as a picture, while the
// instrument holds its answer); afterwards the window has its own caption
// back.
TEST_F(CommandLink, TheRobotsSearchWindowOffersToStopTheSearch)
{
    FakeInstrument inst(endBytes(0x20001));
    T2 t;
    CProgressWnd progress(nullptr, QStringLiteral("Search"), FALSE, TRUE);
    progress.SetCancelText(QStringLiteral("Close"));
    QString whileSearching;
    QPushButton* button = progress.GetWidget() ? progress.GetWidget()->findChild<QPushButton*>() : nullptr;
    const FakeInstrument::Script plain = familyScript(0x20001);
    connect(t, inst, 0x20001, [&](const QByteArray& cmd) -> QList<QByteArray> {
        if (cmd != "C50070\x03")
            return plain(cmd);
        QMetaObject::invokeMethod(
            qApp,
            [&] {
                whileSearching = progress.GetCancelText();
                if (QWidget* w = progress.GetWidget()) {
                    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
                    QDir().mkpath(dir);
                    w->grab().save(dir + "/t2_search_progress_stop.png");
                    if (button)
                        EXPECT_EQ(button->text(), QStringLiteral("Stop Search"));
                }
                inst.Send("Q100000\x03");
            },
            Qt::QueuedConnection);
        return {};
    });
    t.GetTsProfile()->GetSearch()->Mode = 32;
    t.SearchForTarget(0, &progress);
    EXPECT_TRUE(sent(inst).contains("C50070\x03")) << sent(inst).join("|").constData();
    EXPECT_EQ(whileSearching, QStringLiteral("Stop Search"));
    EXPECT_EQ(progress.GetCancelText(), QStringLiteral("Close"));
    if (button)
        EXPECT_EQ(button->text(), QStringLiteral("Close"));
    t.Disconnect();
}

namespace {

speed_t outputSpeed(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return 0;
    termios tio{};
    const speed_t s = tcgetattr(fd, &tio) == 0 ? cfgetospeed(&tio) : 0;
    ::close(fd);
    return s;
}

} // namespace

// The robot's radio search: on its own second port the wake line goes there;
// on a port shared with the instrument the port runs at 4800 baud for it
// and goes back to the profile's rate.
TEST_F(CommandLink, RoboticRadioSearchOnSecondOrSharedPort)
{
    {
        SCOPED_TRACE("own port");
        FakeInstrument inst(QByteArray(1, ETX));
        FakeInstrument radio(QByteArray(1, ETX));
        radio.SetScript(remoteUnitScript());
        radio.Start();
        AngleReadingDriver t;
        inst.SetScript(familyScript(0x20001));
        inst.Start();
        prepare(t, 0x20001, inst);
        prepareRadio(t, radio);
        t.GetTsProfile()->GetSearch()->Mode = 1024;
        t.SetPauseFunction([](int) {});
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        t.ModelRecord().SearchTimeout = 1;
        const int m1 = int(inst.Commands().size()), m2 = int(radio.Commands().size());
        EXPECT_EQ(t.SearchForTarget(0), 0);
        EXPECT_EQ(radio.Commands().mid(m2), (QList<QByteArray>{"\x02Kt93\x03", "\x02Kn87\x03"}));
        EXPECT_EQ(inst.Commands().mid(m1), (QList<QByteArray>{"ZRC000000075\x03", "T30087\x03"}));
        t.Disconnect();
    }
    {
        SCOPED_TRACE("shared port");
        FakeInstrument inst(QByteArray(1, ETX));
        std::atomic<speed_t> during{0}; // set on the instrument's thread
        const QString path = inst.Path();
        const FakeInstrument::Script plain = familyScript(0x20001);
        inst.SetScript([&, plain](const QByteArray& cmd) {
            if (cmd == "\x02Kt93\x03")
                during = outputSpeed(path);
            return plain(cmd);
        });
        inst.Start();
        AngleReadingDriver t;
        prepare(t, 0x20001, inst);
        t.GetTsProfile()->GetPort(1)->Port = kCom;
        t.GetTsProfile()->GetSearch()->Mode = 1024;
        t.SetPauseFunction([](int) {});
        ASSERT_EQ(t.Connect(), 1) << t.GetLastConnectError().toStdString();
        t.ModelRecord().SearchTimeout = 1;
        const int m1 = int(inst.Commands().size());
        EXPECT_EQ(t.SearchForTarget(0), 0);
        EXPECT_EQ(during.load(), speed_t(B4800));
        EXPECT_EQ(outputSpeed(path), speed_t(B9600));
        EXPECT_EQ(inst.Commands().mid(m1),
                  (QList<QByteArray>{"\x02Kt93\x03", "ZRC000000075\x03", "T30087\x03"}));
        t.Disconnect();
    }
}

// The *ST instrument: tracking on and off leaves every rewritten command as
// it was; its guide light and laser pointer are one light.
TEST_F(CommandLink, StarStTrackingAndLights)
{
    FakeInstrument inst("\n");
    T2 t;
    connect(t, inst, 0x40001);
    const T2ModelRecord before = t.GetModelRecord();
    EXPECT_EQ(t.SetTrackingMode(T2::Tracking::On), 0);
    EXPECT_EQ(QByteArray(t.GetModelRecord().LockOffCommand.Text), QByteArray("*ST0\r\n*TBSP\r\n*R\r\n*ST3\r\n"));
    EXPECT_EQ(t.SetTrackingMode(T2::Tracking::On), 1); // no second rewrite
    EXPECT_EQ(t.SetTrackingMode(T2::Tracking::Off), 1);
    const T2ModelRecord after = t.GetModelRecord();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    EXPECT_EQ(t.SetLaserPointer(1), 1);
    EXPECT_EQ(t.GetLaserPointer(), 1);
    EXPECT_EQ(t.SetGuideLight(1), 1);
    EXPECT_EQ(t.GetGuideLightOn(), 1);
    EXPECT_EQ(t.GetLaserPointer(), 0);
    EXPECT_EQ(t.SetLaserPointer(1), 1);
    EXPECT_EQ(t.GetGuideLightOn(), 0);
    t.Disconnect();
}

// A switch the instrument never answered leaves its flag as it was; a level
// the model lacks sends nothing.
TEST_F(CommandLink, DeviceFlagsFollowOnlyAnsweredSwitches)
{
    FakeInstrument inst("\n");
    T2 t;
    std::atomic<bool> silent{false}; // the instrument's thread answers by it
    const FakeInstrument::Script plain = ralvexFamily();
    connect(t, inst, 0x10001, [&, plain](const QByteArray& cmd) {
        return silent ? QList<QByteArray>{} : plain(cmd);
    });
    t.ModelRecord().DefaultTimeoutSeconds = 1;
    silent = true;
    EXPECT_EQ(t.SetLaserPointer(1), 0);
    EXPECT_EQ(t.GetLaserPointer(), 0);
    EXPECT_EQ(t.SetCompensator(0), 0);
    EXPECT_EQ(t.GetCompensatorState(), 1);
    silent = false;
    EXPECT_EQ(t.SetCompensator(0), 1);
    EXPECT_EQ(t.GetCompensatorState(), 0);

    const int m = int(inst.Commands().size());
    t.GetTsProfile()->EGLLevel = 0;
    EXPECT_EQ(t.SetGuideLight(1), 0);
    EXPECT_EQ(t.SetLaserPlummetIntensity(150), 0);
    EXPECT_EQ(inst.Commands().size(), m);
    t.SetLaserPlummetIntensity(60);
    EXPECT_EQ(inst.Commands().mid(m), (QList<QByteArray>{"%R1Q,5040,5040:60\r\n"}));
    EXPECT_EQ(t.GetLaserPlummetIntensity(), 60);
    t.Disconnect();
}

// The /D instrument warns before its visible laser goes on.
TEST_F(CommandLink, LaserPointerWarningComesFirst)
{
    FakeInstrument inst(endBytes(0x100004));
    T2 t;
    connect(t, inst, 0x100004);
    ASSERT_GT(t.GetModelRecord().LaserPointerOnCommand.Length, 0);
    int framesWhenWarned = -1;
    ModalScript::QueueAnswer([&](CDialog*, const QString&) {
        framesWhenWarned = int(inst.Commands().size());
        return 0;
    });
    EXPECT_EQ(t.SetLaserPointer(1), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(framesWhenWarned, mark);
    EXPECT_GT(int(inst.Commands().size()), mark);
    t.Disconnect();
}

// The EDM-mode menu lists the kinds asked for, marks the current mode, and
// a choice becomes the driver's mode and is saved. The picture goes beside
// the test executable to be looked at.
TEST(EdmModeMenu, ListsMarksAndChooses)
{
    T2 t;
    ASSERT_EQ(t.SelectModel(0x10001, 1), 1);
    int saved = 0;
    t2Services().saveSettings = [&] { ++saved; };
    QList<int> offered;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* menu = dynamic_cast<CMenu1Dlg*>(dlg);
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return IDCANCEL;
        menu->EnsureLaidOut();
        const QString dir = QCoreApplication::applicationDirPath() + "/screenshots";
        QDir().mkpath(dir);
        menu->GetWidget()->grab();
        EXPECT_TRUE(menu->GetWidget()->grab().toImage().save(dir + "/edm_mode_menu.png"));
        EXPECT_EQ(menu->GetTitle(), QStringLiteral("EDM Mode"));
        for (int k = 0; k < menu->GetItemCount(); ++k) {
            const int id = menu->GetItemId(k);
            offered.append(id);
            EXPECT_EQ(menu->GetItemLabel(k), t.GetEdmModeName(id));
            EXPECT_EQ(menu->GetItemBitmap(k), id == 0 ? 594 : 561);
        }
        menu->ChooseItem(1);
        return CMenu1Dlg::ResultChosen;
    });
    EXPECT_EQ(t.ChooseEdmMode(1, 0), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    QList<int> prismModes;
    for (int n = 0; !t.GetEdmModeName(n).isEmpty(); ++n)
        if (!t.IsReflectorlessEdmMode(n))
            prismModes.append(n);
    EXPECT_EQ(offered, prismModes);
    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(t.GetEdmModeIndex(), offered[1]);
    EXPECT_EQ(saved, 1);
    t2Services() = T2ProgramServices();
}

namespace {

// An angle read whose answer runs out its wait, in every family with an
// angle read of its own: the answer that was due is 14.32 degrees, the one
// of the next read 28.65. The answer is cut where the row says; its first
// part arrives while the first read waits.
struct LateAnswer
{
    const char* name;
    std::uint32_t code;
    QByteArray angleLine; // the line of the read that carries the angles
    QByteArray due;       // the answer the first read waited for
    QByteArray next;      // the answer to the next read
    double dueHz;
    double nextHz;
};

// The ETX robot's angle and tilt record in gon, level, with its end.
QByteArray rec39Line(const char* v, const char* hz)
{
    return "Q" + QByteArray(v) + '+' + hz + "+00000+00000g " + "0000000" + ETX;
}

std::vector<LateAnswer> lateAnswers()
{
    const double dms1432 = 14 + 19 / 60.0 + 12 / 3600.0;
    const double dms2865 = 28 + 39 / 60.0;
    return {
        {"Ralvex", 0x10008, "%R1Q,2107,2107:1\r\n", "%R1P,0,2107:0,0.25,1.25\r\n", "%R1P,0,2107:0,0.5,1.5\r\n",
         0.25 * 180 / M_PI, 0.5 * 180 / M_PI},
        {"ZRN-8", 0x10004, "p\r\n", "21.103+01432000 22.104+07100000\r", "21.103+02865000 22.104+08500000\r",
         14.32, 28.65},
        {"path commands", 0x10000004, "meas/angle_gon\r\n", "16.0000,80.0000\r", "32.0000,96.0000\r", 14.4,
         28.8},
        {"ETX robot", 0x20001, "C32066\x03", rec39Line("08000000", "01600000"), rec39Line("09600000", "03200000"),
         14.4, 28.8},
        {"ETX", 0x20002, "C067\x03", "<0710000+0141912\x03", "<0850000+0283900\x03", dms1432, dms2865},
        {"!K", 0x800001, "FMW\r\n", "Hz 14.1912 V1 71.0000 DMS\r\n", "Hz 28.3900 V1 85.0000 DMS\r\n", dms1432,
         dms2865},
        {"*ST", 0x40001, "Ee\r\n", "Ee 0 0 0 0 71.0000 14.1912 0.0030 359.5930\r",
         "Ee 0 0 0 0 85.0000 28.3900 0.0030 359.5930\r", dms1432, dms2865},
    };
}

class LateAnswers : public CommandLink
{
protected:
    // The row's instrument: its family's answers, the angle line answered by
    // the scripted list of chunk lists, one list a read.
    void connectRow(T2& t, FakeInstrument& inst, const LateAnswer& row, QList<QList<QByteArray>> answers)
    {
        const FakeInstrument::Script family = familyScript(row.code);
        auto queue = std::make_shared<QList<QList<QByteArray>>>(std::move(answers));
        auto lock = std::make_shared<QMutex>();
        auto armed = std::make_shared<std::atomic<bool>>(false);
        const QByteArray line = row.angleLine;
        const QByteArray whole = row.next;
        connect(t, inst, row.code,
                [family, queue, lock, armed, line, whole](const QByteArray& cmd) -> QList<QByteArray> {
                    if (cmd != line)
                        return family(cmd);
                    if (!*armed)
                        return {whole}; // the connect reads angles as well
                    QMutexLocker l(lock.get());
                    return queue->isEmpty() ? QList<QByteArray>() : queue->takeFirst();
                });
        *armed = true;
        t.ModelRecord().AngleReadTimeout = 1;
    }
    // The first read waits out its second with only the first part in.
    static void firstReadRunsOut(T2& t)
    {
        Shot shot;
        EXPECT_EQ(t.ReadAngles(&shot), 0);
        int detail = 0;
        EXPECT_EQ(t.GetLastError(&detail), 0x8000); // timed out
    }
    // Every row: the first read runs out, then the next read (the rest of
    // the late answer before its own when restComes) takes its own angles.
    void nextReadAfterARunOut(bool restComes)
    {
        for (const LateAnswer& row : lateAnswers()) {
            SCOPED_TRACE(row.name);
            const int cut = int(row.due.size()) / 2;
            FakeInstrument inst(endBytes(row.code));
            T2 t;
            QList<QByteArray> second{row.next};
            if (restComes)
                second.prepend(row.due.mid(cut));
            connectRow(t, inst, row, {{row.due.left(cut)}, second});
            firstReadRunsOut(t);
            Shot shot;
            EXPECT_EQ(t.ReadAngles(&shot), 1);
            EXPECT_NEAR(shot.GetHA(), row.nextHz, 1e-6) << "the late answer was " << row.dueHz;
            t.Disconnect();
        }
    }
};

} // namespace

// The rest of the late answer comes once the next read is sent, ahead of
// that read's own answer: the next read takes its own angles, never the
// late ones.
TEST_F(LateAnswers, TheNextReadTakesItsOwnAnswer)
{
    nextReadAfterARunOut(true);
}

// An answer cut off half-way never comes whole: the next read gets its own
// answer at once instead of having it spoilt by the bytes left over and
// waiting out its time.
TEST_F(LateAnswers, AnAnswerCutOffHalfWayCostsTheNextReadNothing)
{
    nextReadAfterARunOut(false);
}
