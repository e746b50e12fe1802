/*
 * Holds a hand-written copy of the instrument model table and compares the driver's own table with
 * it, row by row in the same order. The row test reads the records directly, while the capability
 * and exception tests select models in a fresh T2 and ask the driver for its answers. slotsOf and
 * literalsOf flatten a record into named commands, so that other tests can check declared lengths,
 * recompute check characters and examine request forms for several protocol families. Two of these
 * tests also count what they compared, so a filter that matches nothing can't pass unnoticed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include <cstring>

#include "totalstation/T2.h"

namespace {

// One expected record. Rows are filled by position, so a new field must be added at the same place
// in every row, and rows must stay in the order of T2ModelTable, because the first test pairs the
// two by index.
struct RowSpec
{
    std::uint32_t code;
    int baud, dataBits;
    // Written as a letter here but stored as a number in the record: 'N' is 0, 'O' is 1 and 'E' is
    // 2.
    char parity;
    int stopBits;
    char separator;
    // Compared by content, so the order of the characters counts as well as which ones are there.
    const char* terminators;
    int frame, timeout, triggered;
    // Capabilities: S search, T turn, L laser pointer, G guide light, A ATR,
    // I tilt read, H angle-only measure, Q status query; '-' for none.
    const char* caps;
    // Letters stand in entry order, but unnamed entries leave no gap, so a letter's position is
    // not always its entry index. "PPtRR" means five named entries out of 15, the third of them
    // built at run time.
    const char* edm; // P prism, R reflectorless, t built at run time, per entry in use
};

const char* const CR = "\r";
// Three terminator characters in one string, CR, ACK and NAK, not one three-byte sequence name.
const char* const CAN = "\r\x06\x15";
const char* const LF = "\n";
const char* const ETX = "\x03";

// Every row of the model table as the instrument documents give it.
const RowSpec kRows[] = {
    {0x1, 1200, 8, 'N', 1, 0, CR, 2, 1, 0, "--------", ""},
    {0x40001, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "STLGAIHQ", "PPtRR"},
    {0x40008, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x40010, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x40002, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x40004, 1200, 8, 'N', 1, 0, CR, 2, 1, 0, "--------", ""},
    {0x10001, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x10101, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPPRR"},
    {0x10040, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x10010, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x10080, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x10008, 115200, 8, 'N', 1, '\n', CR, 2, 1, 0, "--LG-I-Q", "PPPPR"},
    {0x10020, 115200, 8, 'N', 1, '\n', CR, 2, 1, 0, "--LG-I-Q", "PPPPR"},
    {0x10100, 115200, 8, 'N', 1, '\n', CR, 2, 1, 0, "--LG-IHQ", "PPPPR"},
    {0x10002, 9600, 8, 'N', 1, '\n', CR, 2, 4, 0, "STLGAI-Q", "PPRRP"},
    {0x10004, 2400, 7, 'E', 1, 0, CR, 2, 1, 0, "--------", ""},
    {0x20000002, 9600, 8, 'N', 1, 0, CR, 2, 1, 1, "--------", ""},
    {0x100001, 1200, 8, 'N', 1, 0, CR, 4, 1, 0, "--------", ""},
    {0x80010001, 1200, 8, 'N', 1, 0, CR, 4, 1, 0, "--------", ""},
    {0x80010002, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--L--IHQ", "PPPttRRRttRRRtt"},
    {0x20001, 9600, 8, 'N', 1, '\x03', ETX, 2, 4, 0, "ST-GAIHQ", "PPPPt"},
    {0x20010, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x20020, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x20002, 1200, 7, 'E', 1, '\x03', ETX, 2, 1, 0, "--------", "PP"},
    {0x2000001, 4800, 7, 'E', 1, '\n', LF, 2, 1, 0, "--------", ""},
    {0x80080001, 9600, 8, 'N', 1, 0, "", 2, 3, 0, "--------", ""},
    {0x80000001, 1200, 8, 'N', 1, '\n', CAN, 4, 2, 0, "-----I-Q", "PRP"},
    {0x80000002, 4800, 7, 'E', 1, '\n', LF, 2, 1, 0, "--------", ""},
    {0x400001, 4800, 8, 'N', 1, '\n', LF, 2, 2, 0, "-------Q", "PP"},
    {0x400002, 4800, 8, 'N', 1, '\n', LF, 2, 1, 0, "-------Q", "PP"},
    {0x800001, 1200, 7, 'O', 2, '\n', LF, 2, 4, 0, "-------Q", ""},
    {0x88880000, 1200, 7, 'O', 2, '\n', LF, 2, 1, 0, "--------", ""},
    {0x1000001, 1200, 8, 'N', 1, 0, CR, 2, 2, 0, "--------", ""},
    {0x1000002, 4800, 8, 'N', 1, 0, CR, 2, 2, 1, "--------", ""},
    {0x1000003, 4800, 8, 'N', 1, 0, CR, 2, 2, 1, "-------Q", ""},
    {0x1000004, 4800, 8, 'N', 1, 0, CR, 2, 2, 1, "-------Q", ""},
    {0x1000008, 4800, 8, 'N', 1, '\n', CR, 2, 2, 0, "------HQ", ""},
    {0x4000001, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--LG-IHQ", "PPPRRRRRR"},
    {0x4000002, 1200, 7, 'E', 1, '\x03', ETX, 2, 1, 0, "--------", "PP"},
    {0x4000004, 1200, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x4000008, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--LG-IHQ", "PPPttRRRRRRtt"},
    {0x100004, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--L--IHQ", "PPPttRRRttRRRtt"},
    {0x100008, 9600, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--L--IHQ", "PPPttRRRttRRRtt"},
    {0x8000001, 4800, 8, 'N', 1, '\x03', ETX, 2, 1, 0, "--------", "PP"},
    {0x10000001, 115200, 8, 'N', 1, '\n', CR, 2, 1, 0, "--LG-I-Q", "PPPRR"},
    {0x10000002, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x10000004, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "--L--IHQ", "PPRP"},
    {0x10000008, 19200, 8, 'N', 1, '\n', CR, 2, 7, 0, "STLGAIHQ", "PPPPtRR"},
    {0x40000002, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--LG-IHQ", "PPPRRRRRR"},
    {0x40000001, 1200, 8, 'N', 1, '\n', CAN, 4, 2, 0, "-----IH-", "PPRRPP"},
    {0x80020001, 1200, 8, 'N', 1, '\n', CAN, 4, 2, 0, "---G---Q", "PP"},
    {0x80020002, 38400, 8, 'N', 1, '\n', CAN, 4, 2, 0, "--LG-IHQ", "PPPttRRRttRRRtt"},
    {0x80040001, 9600, 8, 'N', 1, 0, CR, 2, 1, 0, "--------", ""},
};

// Every command slot of a record, with its name.
std::vector<std::pair<const char*, const T2CommandSlot*>> slotsOf(const T2ModelRecord& r)
{
    // The pointers lead into r, so the record must outlive the returned list. The names are more
    // than labels: the length test picks out "Info" by its text, so renaming that entry changes
    // which slots count as padded. A slot left out of this list escapes the length and check
    // character tests.
    return {{"Wake", &r.WakeCommand},
            {"Channel2Wake", &r.Channel2WakeCommand},
            {"Identify", &r.IdentifyCommand},
            {"Channel2Open", &r.Channel2OpenCommand},
            {"Stream", &r.StreamCommand},
            {"AngleTilt", &r.AngleTiltCommand},
            {"ReadMode1", &r.ReadModeCommand1},
            {"ReadMode2", &r.ReadModeCommand2},
            {"AngleRead", &r.AngleReadCommand},
            {"DistanceStart", &r.DistanceStartCommand},
            {"DistanceRead", &r.DistanceReadCommand},
            {"Break", &r.BreakCommand},
            {"DistanceRead2", &r.DistanceRead2Command},
            {"LaserOff", &r.LaserPointerOffCommand},
            {"LaserOn", &r.LaserPointerOnCommand},
            {"GuideOff", &r.GuideLightOffCommand},
            {"GuideLow", &r.GuideLightLowCommand},
            {"GuideMedium", &r.GuideLightMediumCommand},
            {"GuideHigh", &r.GuideLightHighCommand},
            {"SearchArea", &r.SearchAreaCommand},
            {"Search", &r.SearchCommand},
            {"Stop", &r.StopCommand},
            {"SearchNext", &r.SearchNextCommand},
            {"Channel2Stop", &r.Channel2StopCommand},
            {"LockOff", &r.LockOffCommand},
            {"LockOn", &r.LockOnCommand},
            {"Status", &r.StatusCommand},
            {"AtrOff", &r.AtrOffCommand},
            {"AtrOn", &r.AtrOnCommand},
            {"AtrStatus", &r.AtrStatusCommand},
            {"FineAdjust", &r.FineAdjustCommand},
            {"Position", &r.PositionCommand},
            {"SetHz", &r.SetHzCommand},
            {"StopMeasure", &r.StopMeasureCommand},
            {"StartContinuous", &r.StartContinuousCommand},
            {"QuickDistance", &r.QuickDistanceCommand},
            {"AngleOnly", &r.AngleOnlyCommand},
            {"PrismMode", &r.PrismModeCommand},
            {"ReflectorlessMode", &r.ReflectorlessModeCommand},
            {"Target", &r.TargetCommand},
            {"Info", &r.InfoCommand},
            {"Channel1Close", &r.Channel1CloseCommand},
            {"Channel2Close", &r.Channel2CloseCommand},
            {"CompensatorOff", &r.CompensatorOffCommand},
            {"CompensatorOn", &r.CompensatorOnCommand}};
}

// All literal command texts of a record (slots and EDM entries).
std::vector<std::pair<QByteArray, QByteArray>> literalsOf(const T2ModelRecord& r)
{
    // Texts are copied into QByteArray, so unlike the list from slotsOf this one stays valid
    // without the record. Each text ends at its first NUL, so bytes that a slot's Length counts
    // beyond that are not included.
    std::vector<std::pair<QByteArray, QByteArray>> out;
    for (const auto& [name, s] : slotsOf(r))
        if (s->Text[0])
            out.emplace_back(name, QByteArray(s->Text));
    // EDM commands live in their own array of 15 entries, outside the slots, and get their index
    // as a name, such as "EDM 2", to be found again in a failure message.
    for (int i = 0; i < 15; ++i)
        if (r.EdmModes[i].Command[0])
            out.emplace_back("EDM " + QByteArray::number(i), QByteArray(r.EdmModes[i].Command));
    return out;
}

} // namespace

TEST(ModelTable, EveryRowHasItsLineSettingsTerminatorsAndFraming)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    // Must stop the test on a mismatch: the loop runs to the table's count and would read past the
    // end of kRows if the table had more rows.
    ASSERT_EQ(count, int(std::size(kRows)));
    for (int i = 0; i < count; ++i) {
        const RowSpec& e = kRows[i];
        const T2ModelRecord& r = table[i];
        // Attached to every failure in this pass of the loop. The row number counts from zero, so
        // the second entry reports as "row 1 code 0x40001".
        SCOPED_TRACE(QStringLiteral("row %1 code 0x%2").arg(i).arg(e.code, 0, 16).toStdString());
        EXPECT_EQ(r.ModelCode, e.code);
        EXPECT_EQ(r.Baud, e.baud);
        EXPECT_EQ(r.DataBits, e.dataBits);
        EXPECT_EQ(r.Parity, e.parity == 'O' ? 1 : e.parity == 'E' ? 2 : 0);
        EXPECT_EQ(r.StopBits, e.stopBits);
        EXPECT_EQ(r.CommandSeparator, e.separator);
        EXPECT_STREQ(r.ReplyTerminators, e.terminators);
        EXPECT_EQ(int(r.PortFrameMode), e.frame);
        EXPECT_EQ(r.DefaultTimeoutSeconds, e.timeout);
        EXPECT_EQ(r.DeviceTriggered, e.triggered);
        // This value and the next are the same in all rows, which is why RowSpec has no column for
        // them. A model that needs another value needs a column too.
        EXPECT_EQ(r.ReadIntervalTimeout, -1);
        EXPECT_EQ(r.SendAttempts, 0);
        EXPECT_FALSE(T2::GetModelName(r.ModelCode).isEmpty());
        // Families: only the demo and the no-model rows have no reply parser.
        const bool noParser = e.code == 0x1 || e.code == T2_NO_MODEL;
        // Checks both directions: the two exempt codes must have no family, and every other row
        // must have one, so a model added without a family fails here.
        EXPECT_EQ(T2FamilyOf(e.code) == T2Family::None, noParser);
    }
    int lasers = 0;
    const T2LaserDeviceRecord* lt = T2LaserDeviceTable(&lasers);
    // Guards the two fixed indexes below.
    ASSERT_EQ(lasers, 2);
    EXPECT_EQ(lt[0].ModelCode, 0x20000004u);
    EXPECT_EQ(lt[1].ModelCode, 0x20000008u);
}

TEST(ModelTable, CodesAreUnique)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    QSet<std::uint32_t> seen;
    for (int i = 0; i < count; ++i)
        EXPECT_FALSE(seen.contains(table[i].ModelCode)) << std::hex << table[i].ModelCode;
    for (int i = 0; i < count; ++i)
        seen.insert(table[i].ModelCode);
}

TEST(ModelTable, CapabilityQueriesAnswerFromTheSelectedRow)
{
    for (const RowSpec& e : kRows) {
        // A new driver for each row, so no answer can be left over from the model selected before.
        T2 t;
        ASSERT_EQ(t.SelectModel(e.code, 1), 1);
        SCOPED_TRACE(QStringLiteral("code 0x%1").arg(e.code, 0, 16).toStdString());
        // Builds a string in the letter order of the caps column, closed by a zero so that it
        // compares as a C string. A model with only guide light and status query gives "---G---Q",
        // and a failure shows at once which letter differs.
        const char got[] = {t.CanSearch() ? 'S' : '-',      t.CanTurn() ? 'T' : '-',
                            t.HasLaserPointer() ? 'L' : '-', t.HasGuideLight() ? 'G' : '-',
                            t.HasAtr() ? 'A' : '-',          t.HasTiltRead() ? 'I' : '-',
                            t.HasAngleMeasure() ? 'H' : '-', t.HasStatusQuery() ? 'Q' : '-',
                            0};
        EXPECT_STREQ(got, e.caps);
        QByteArray edm;
        for (int n = 0; n < 15; ++n) {
            // An empty name marks an entry not in use. It is skipped without a placeholder, in
            // step with how the edm column is written.
            if (t.GetEdmModeName(n).isEmpty())
                continue;
            EXPECT_FALSE(t.GetEdmModeShortName(n).isEmpty());
            // The run-time question comes first, so 't' wins over 'R' and 'P'.
            edm += t.IsEdmModeBuiltAtRunTime(n) ? 't' : t.IsReflectorlessEdmMode(n) ? 'R' : 'P';
        }
        // The built-at-run-time entries are shown as 't' whatever their kind.
        EXPECT_EQ(edm, QByteArray(e.edm));
        // The driver's answer must follow from the slot alone. Any nonzero Length counts as a
        // command here, including -1.
        EXPECT_EQ(t.CanSetHzAngle() != 0, t.GetModelRecord().SetHzCommand.Length != 0);
    }
}

TEST(ModelTable, SlotLengthsFollowTheirTexts)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        const T2ModelRecord& r = table[i];
        for (const auto& [name, s] : slotsOf(r)) {
            const int len = int(std::strlen(s->Text));
            SCOPED_TRACE(QStringLiteral("0x%1 %2").arg(r.ModelCode, 0, 16).arg(QLatin1String(name)).toStdString());
            // Lengths of -1 and 0 are special values, not byte counts, so the text beside them is
            // not compared.
            if (s->Length == -1 || s->Length == 0)
                continue;
            if (len == 0) {
                EXPECT_EQ(s->Length, 1); // one NUL byte
                continue;
            }
            // Two rangefinder slots carry trailing bytes on purpose.
            const bool padded = (r.ModelCode == 0x1000003 || r.ModelCode == 0x1000004 || r.ModelCode == 0x1000008)
                                && std::strcmp(name, "Info") == 0;
            // strlen stops at the first NUL, so a padded slot must declare more bytes than its
            // visible text. Only that lower bound is checked; for all other slots the two must be
            // equal, or the command would be declared too short or too long.
            if (padded)
                EXPECT_GT(s->Length, len);
            else
                EXPECT_EQ(s->Length, len);
        }
    }
}

TEST(ModelTable, EtxCommandsCarryTheirBlockCheck)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    int checked = 0;
    for (int i = 0; i < count; ++i) {
        const T2ModelRecord& r = table[i];
        const T2Family f = T2FamilyOf(r.ModelCode);
        if (f != T2Family::Etx && f != T2Family::EtxRobotic && f != T2Family::QuoteEtx)
            continue;
        for (const auto& [name, text] : literalsOf(r)) {
            // One literal can hold several commands, each closed by ETX. Splitting removes the
            // ETX, and the piece after the last one is empty or only line framing, which the next
            // steps drop.
            for (QByteArray piece : text.split('\x03')) {
                // Pieces after the first may begin with the CR LF or ACK of the
                // line framing; the check covers the command itself.
                while (!piece.isEmpty() && (piece[0] == '\r' || piece[0] == '\n'))
                    piece.remove(0, 1);
                if (piece.isEmpty())
                    continue;
                // Radio lines (STX first) carry the two-digit sum from STX on,
                // instrument lines the three-digit XOR.
                const bool radio = piece[0] == '\x02';
                const int digits = radio ? 2 : 3;
                // A piece needs at least one byte besides its check digits. Without this test the
                // body length computed below could be zero or negative, and a negative value
                // turned into size_t would be huge.
                if (piece.size() < digits + 1) {
                    ADD_FAILURE() << "short piece " << piece.constData() << " in " << name.constData();
                    continue;
                }
                // Zero-filled, so the copied body is already a terminated string when the check is
                // appended. The old digits are left out: a ten-byte instrument line gives a
                // seven-byte body.
                char buf[64] = {};
                std::memcpy(buf, piece.constData(), size_t(piece.size() - digits));
                ASSERT_EQ(radio ? T2::AppendSumCheck(buf, sizeof buf) : T2::AppendBlockCheck(buf, sizeof buf), 1);
                // The append functions restore both the digits and the closing ETX, so the ETX
                // lost in the split is put back on the expected side as well.
                EXPECT_EQ(QByteArray(buf), piece + '\x03')
                    << std::hex << r.ModelCode << " " << name.constData();
                ++checked;
            }
        }
    }
    // Without this floor the test would pass with nothing compared, for example if the family
    // filter stopped matching.
    EXPECT_GT(checked, 40);
}

TEST(ModelTable, TcFramesCarryTheirCheckCharacter)
{
    int checked = 0;
    for (std::uint32_t code : {0x400001u, 0x400002u}) {
        T2 t;
        ASSERT_EQ(t.SelectModel(code, 0), 1);
        for (const auto& [name, text] : literalsOf(t.GetModelRecord())) {
            // Only literals that open with SOH are framed; others of these models are left alone.
            if (!text.startsWith('\x01'))
                continue;
            // SOH opens every frame, so the first piece of the split is empty and a literal with
            // several frames falls apart into one piece for each.
            for (const QByteArray& frame : text.split('\x01')) {
                if (frame.isEmpty())
                    continue;
                // "CT" STX body ETX check EOT CR LF
                ASSERT_TRUE(frame.startsWith("CT\x02")) << name.constData();
                ASSERT_TRUE(frame.endsWith("\x04\r\n")) << name.constData();
                const int etx = frame.indexOf('\x03');
                // Five bytes close the frame: ETX, check, EOT, CR and LF. As indexOf finds the
                // first ETX, this also proves that the body contains none.
                ASSERT_EQ(etx, frame.size() - 5) << name.constData();
                unsigned sum = 0;
                // The sum takes in ETX but not SOH, which the split has removed.
                for (int k = 0; k <= etx; ++k)
                    sum += static_cast<unsigned char>(frame[k]);
                // The remainder keeps the check between 32 and 95, so it is printable and can't be
                // mistaken for a control character. For a frame with an empty body the sum is 67 +
                // 84 + 2 + 3 = 156, the remainder 28 and the check 60, which is '<'.
                EXPECT_EQ(frame[etx + 1], char(sum % 64 + 32)) << name.constData() << " " << frame.constData();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 10);
}

TEST(ModelTable, RalvexRequestsNameTheirCallTwice)
{
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        const T2ModelRecord& r = table[i];
        if (T2FamilyOf(r.ModelCode) != T2Family::Ralvex)
            continue;
        for (const auto& [name, text] : literalsOf(r))
            for (const QByteArray& line : text.split('\n')) {
                // A text that ends in the separator leaves an empty last piece.
                if (line.isEmpty())
                    continue;
                // The CR belongs to the command text and the LF separates commands, so each line
                // must still end in CR after the split.
                EXPECT_TRUE(line.endsWith('\r')) << name.constData();
                if (!line.startsWith("%R1Q,"))
                    continue;
                // Drops the five-character prefix, then cuts at the colon before splitting at
                // commas, so commas between arguments don't count. "%R1Q,17,17:1,2" leaves "17"
                // and "17". Without a colon the second part would keep its CR and the comparison
                // would fail.
                const QList<QByteArray> parts = line.mid(5).split(':').first().split(',');
                ASSERT_EQ(parts.size(), 2) << line.constData();
                EXPECT_EQ(parts[0], parts[1]) << line.constData();
            }
    }
}

// What single models do otherwise is in their rows: each exception shows
// through the driver for its models and for no other row.
TEST(ModelTable, ExceptionsOfSingleModelsFollowTheirRows)
{
    struct Exception
    {
        std::uint32_t code;
        int searchMode; // a new profile's search mode
        int plummetChoices; // 0 no laser plummet
        // True where the answer of IsDeviceTriggered changes with its argument.
        bool triggeredUnlessStrict;
    };
    // Only deviating models are listed. 0x10000002 shares its search mode with 0x10000008 but has
    // no plummet choices, so neighbouring codes can't be assumed to behave alike.
    const Exception exceptions[] = {
        {0x10001, 64, 6, false},    {0x10010, 64, 6, false},   {0x10040, 64, 6, false},
        {0x10080, 64, 6, false},    {0x10101, 64, 6, false},   {0x10000002, 64, 0, false},
        {0x10000008, 64, 6, false}, {0x10002, 32, 0, false},   {0x40001, 2048, 0, false},
        {0x20001, 4096, 0, false},  {0x10000004, 0, 4, false}, {0x1000008, 0, 0, true},
    };
    int count = 0;
    const T2ModelRecord* table = T2ModelTable(&count);
    for (int i = 0; i < count; ++i) {
        const std::uint32_t code = table[i].ModelCode;
        if (code == T2_NO_MODEL || CProfileBase::IsLaserModel(code))
            continue;
        SCOPED_TRACE(QStringLiteral("code 0x%1").arg(code, 0, 16).toStdString());
        // Starts from the ordinary case, no search mode, no plummet and one trigger answer. An
        // exception that leaks into an unlisted row therefore fails just like one that is lost.
        Exception expected{code, 0, 0, false};
        for (const Exception& e : exceptions)
            if (e.code == code)
                expected = e;
        T2 t;
        ASSERT_EQ(t.SelectModel(code, 1), 1);
        EXPECT_EQ(t.GetTsProfile()->GetSearch()->Mode, expected.searchMode);
        EXPECT_EQ(int(t.GetLaserPlummetChoices().size()), expected.plummetChoices);
        EXPECT_EQ(t.HasLaserPlummet(), expected.plummetChoices ? 1 : 0);
        // Compares the two answers with each other, not with a fixed value. For 0x1000008 they
        // must differ, and for all others they must agree.
        EXPECT_EQ(t.IsDeviceTriggered(0) != t.IsDeviceTriggered(1), expected.triggeredUnlessStrict);
        EXPECT_EQ(T2FamilyOf(code), table[i].Family);
    }
    // A code in no table must give None and a null pointer, so callers have to test the pointer
    // before use.
    EXPECT_EQ(T2FamilyOf(0x12345678u), T2Family::None);
    EXPECT_EQ(T2ModelOf(0x12345678u), nullptr);
    ASSERT_NE(T2LaserDeviceOf(0x20000004u), nullptr);
    EXPECT_EQ(T2LaserDeviceOf(0x20000004u)->ThreeD, 1);
    EXPECT_EQ(T2LaserDeviceOf(0x20000008u)->ThreeD, 0);
    // A total station code must not be found among the laser devices: the two lookups stay
    // separate.
    EXPECT_EQ(T2LaserDeviceOf(0x10001u), nullptr);
}
