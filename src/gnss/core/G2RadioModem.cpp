// UHF radio modems reached through the receiver port: reading a modem's
// settings into the radio configuration and writing the user's choices back,
// one command dialect per radio kind.
#include "gnss/core/G2Base.h"

#include <bit>
#include <cstring>

#include "gnss/core/G2PortRestore.h"
#include "gnss/core/G2RadioEscape.h"

namespace {

// Each kind is a single bit, but the dialect switches compare the whole value. Two kinds combined
// match no case and end in the default branch, which returns 0.
constexpr int kPacificCrest = 2;
constexpr int kPacificCrestAdl = 0x2000000;
constexpr int kSatelDirect = 8;
constexpr int kSatelLink = 0x4000000;
constexpr int kSatelInternal = 32;
constexpr int kUhf1 = 2048;
constexpr int kUhf2 = 4096;
constexpr int kUhf3 = 0x40000;
constexpr int kInternalRadio = 0x80000;
constexpr int kHopping = 256;
constexpr int kCaretChannel = 0x10000;
constexpr int kCaretFrequency = 0x20000;

const QString kFrequencyRefused = QStringLiteral(
    "An invalid frequency has been entered. See the radio's manual for the frequencies it can use.");
const QString kPowerRefused = QStringLiteral(
    "An invalid power value has been selected. See the radio's manual for the power values it can use.");
const QString kPowerMayHaveChanged =
    QStringLiteral("The radio did not take back its power setting; its transmit power may have changed.");

// The dialect runs with the reader handing frames to the radio parser; the
// port and the idle kind come back on every path.
class RadioSession
{
public:
    // The restore member is built before the constructor body runs, so it records the terminators,
    // framing and inactivity check as the caller left them. Moving the assignments below ahead of
    // it would make the session restore its own settings.
    RadioSession(G2Base& driver, int kind) : m_driver(driver), m_restore(driver.Port(), driver.m_ReaderRoute)
    {
        driver.Port().InactivityCheck = 0;
        // The kind is stored before the route opens, so that a frame handed over at once already
        // meets the right dialect. The destructor works in the opposite order: it closes the route
        // first and then sets the idle kind 1.
        driver.m_RadioKind = kind;
        driver.m_ReaderRoute = 1;
    }
    ~RadioSession()
    {
        // This body runs before the restore member is destroyed, so the route is already closed
        // when the terminators and framing change back. The restore member then writes 0 to the
        // route a second time, which changes nothing.
        m_driver.m_ReaderRoute = 0;
        m_driver.m_RadioKind = 1;
    }
    RadioSession(const RadioSession&) = delete;
    RadioSession& operator=(const RadioSession&) = delete;

private:
    G2Base& m_driver;
    G2PortRestore m_restore;
};

// The format must hold exactly one %d, and a literal percent sign has to be doubled: "SL%%F=%d"
// with 3 gives "SL%F=3". Commands passed straight to RadioText are not formatted and keep a single
// percent sign.
QByteArray printf1(const char* format, int value)
{
    return QByteArray(QString::asprintf(format, value).toLatin1());
}

// Takes hertz and prints megahertz: 438125000 with "SL&F=%.5lf" gives "SL&F=438.12500". Five
// decimals resolve 10 Hz.
QByteArray printfMHz(const char* format, double hertz)
{
    return QByteArray(QString::asprintf(format, hertz * 0.000001).toLatin1());
}

// The modem answers either way; only the first acceptance counts.
bool accepted(ReplyVerdict code)
{
    return code == kAccepted;
}

// Sends the IEEE bit pattern with the highest byte first, whatever the host's byte order: 1.0f is
// 0x3F800000 and becomes 3F 80 00 00. ReadModem puts a received frequency together in the same
// order.
QByteArray floatBigEndian(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b.append(char((bits >> shift) & 0xFF));
    return b;
}

} // namespace

// ------------------------------------------------------------------ steps

ReplyVerdict G2Base::RadioText(const QByteArray& command, int wait)
{
    // Callers pass the bare command, because the line end is added here. The return value is only
    // the verdict; values in the answer reach m_RadioConfig or m_ModemSetup through the radio
    // parser, so callers read those fields after an accepted query.
    const QByteArray line = command + "\r\n";
    return SendCommand(line.constData(), int(line.size()), wait, 1, 1000);
}

// Sends the low byte of each value followed by a checksum byte. For {0x01, 0x08} the sum is 9 and
// the last byte is 256 - 9 = 0xF7. When the sum is already a multiple of 256, the outer mask turns
// 256 into 0.
ReplyVerdict G2Base::RadioSum(std::initializer_list<int> bytes, int wait)
{
    QByteArray command;
    unsigned sum = 0;
    for (int b : bytes) {
        command.append(char(b & 0xFF));
        sum += unsigned(b & 0xFF);
    }
    // The modem checks that the command's bytes add up to 0 modulo 256.
    command.append(char((256 - (sum & 0xFF)) & 0xFF));
    return SendCommand(command.constData(), int(command.size()), wait, 1, 1000);
}

// Writes the character three times, 100 ms apart, and then stays silent for a second. It uses
// WritePort and not SendCommand, so no answer is waited for and the caller learns of success only
// from the next command. Two calls with '+' make two separate groups of three.
void G2Base::RadioTyped(char c)
{
    // Typed slowly: the link passes them on as typed characters, not as data.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            Pause(100);
        WritePort(&c, 1);
    }
    Pause(1000);
}

// Returns 1 at the first accepted escape and 0 once the tries are used up. The first try goes out
// without a pause, so a caller that needs silence before it must wait first, as the kUhf1 branches
// do with 2000 ms.
int G2Base::RadioEscape(const QByteArray& escape, int tries, bool cleanEachTry)
{
    // A modem takes an escape only after a silent guard time; the pause also
    // lets a late answer to the previous try arrive while nothing waits, so
    // that it cannot release this one.
    for (int t = 0; t < tries; ++t) {
        if (t > 0) {
            Pause(kRadioGuardMs);
            // An answer that came after its wait must not pass for this one's.
            m_Port.DiscardInput();
        }
        // Without cleanEachTry, datamode is sent just once, ahead of the fifth try, and its answer
        // is not waited for. A caller that allows fewer than five tries never reaches this step.
        // The length 12 is eight letters plus a line end on both sides.
        if (!cleanEachTry && t == 4) {
            SendCommand("\r\ndatamode\r\n", 12, 0, 1, 1000);
            Pause(1000);
        }
        if (accepted(SendCommand(escape.constData(), int(escape.size()), 1, 1, 1000)))
            return 1;
        // With cleanEachTry, each refused escape is followed by datamode, the last one included,
        // so a failed call does not end on a bare escape.
        if (cleanEachTry)
            SendCommand("\r\ndatamode\r\n", 12, 1, 1, 1000);
    }
    return 0;
}

int G2ModemEscape(G2Base& driver, const QByteArray& escape, const QByteArray& check, int tries, int firstPauseMs,
                  const std::function<void(int)>& pause)
{
    for (int t = 0; t < tries; ++t) {
        if (t == 0) {
            pause(firstPauseMs);
        } else {
            pause(kRadioGuardMs);
            driver.Port().DiscardInput();
        }
        // The verdict on the escape itself is ignored; only the check command that follows decides
        // whether this try succeeded. The check is therefore sent even when the escape got no
        // acceptance.
        driver.SendCommand(escape.constData(), int(escape.size()), 1, 1, 1000);
        if (accepted(driver.SendCommand(check.constData(), int(check.size()), 1, 1, 1000)))
            return 1;
    }
    return 0;
}

// The probed limits choose a fixed table of settings, or an even division when no table fits. A
// table may start above the low limit: limits of 30 and 2000 give 100, 250, 500, 1000 and 2000 mW.
void G2Base::FillPowerList(G2DataRadioConfig& config, int low, int high, PowerNames names)
{
    struct Entry { int value; const char* name; };
    const auto add = [&](std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) {
            // Only whole watts are renamed: 5000 becomes "5 W", while 500 keeps its table name.
            // The fallback list below does not use this and is labelled in milliwatts.
            const bool watts = names == PowerNames::Watts && e.value >= 1000 && e.value % 1000 == 0;
            config.AddPower(e.value, watts ? QString::asprintf("%d W", e.value / 1000) : QString::fromLatin1(e.name), 0);
        }
    };
    if ((low == 30 || low == 100) && (high == 1000 || high == 2000)) {
        add({{100, "100 mW"}, {250, "250 mW"}, {500, "500 mW"}, {1000, "1000 mW"}});
        if (high == 2000)
            add({{2000, "2000 mW"}});
    } else if (low == 320 && high == 35000) {
        add({{500, "500 mW"}, {1000, "1 W"}, {5000, "5 W"}, {10000, "10 W"}, {15000, "15 W"}, {20000, "20 W"},
             {35000, "35 W"}});
    } else if (low == 10 && high == 1000) {
        add({{10, "10 mW"}, {20, "20 mW"}, {50, "50 mW"}, {100, "100 mW"}, {200, "200 mW"}, {500, "500 mW"},
             {1000, "1000 mW"}});
    } else if (low == 1000 && high == 10000) {
        add({{1000, "1 W"}, {2000, "2 W"}, {5000, "5 W"}, {10000, "10 W"}});
    } else {
        // Limits of 100 and 1100 give a step of 200 and the values 100, 300, 500 and 700. The high
        // limit is then added as it stands, so the remainder of the integer division cannot shift
        // it.
        const unsigned step = (unsigned(high) - unsigned(low)) / 5u;
        for (unsigned k = 0; k < 4; ++k) {
            const int v = int(unsigned(low) + k * step);
            config.AddPower(v, QString::asprintf("%d mW", v), 0);
        }
        config.AddPower(high, QString::asprintf("%d mW", high), 0);
    }
}

// Finds the power limits by trying settings, then puts the power read at the
// start back. 0 when that last step was refused: the radio may now transmit
// at a probed power, so the caller must fail and say so.
int G2Base::ProbeRadioPower(int kind, int* low, int* high)
{
    // The caller must have had "link pwrw" accepted just before, since this value is what the
    // radio gets back at the end. Both query branches that probe do so inside that check.
    const int current = m_RadioConfig.m_Ints2[2];
    const auto setPower = [&](int mw) {
        if (kind == kUhf2)
            Pause(200);
        return accepted(RadioText(printf1("link pwrw %d", mw)));
    };
    // The low limit is searched upwards and the high limit downwards, each stopping at the first
    // accepted setting. A radio taking 100 to 2000 mW refuses 30 and takes 100, then refuses 35000
    // and 15000 and takes 2000. It is left at 2000 mW until the restore below. If nothing is
    // accepted, 30 and 1000 stand.
    if (kind == kUhf1) {
        *low = 30;
        for (int mw : {30, 100, 320, 2000})
            if (setPower(mw)) {
                *low = mw;
                break;
            }
        *high = 1000;
        for (int mw : {35000, 15000, 2000, 1000})
            if (setPower(mw)) {
                *high = mw;
                break;
            }
    } else {
        // The modem answers a setting it cannot take with the nearest it can.
        const auto readBack = [&](int mw, int fallback) {
            // A refused setting or a failed read gives the fallback, so the limit then equals the
            // value that was tried. An accepted read replaces m_Ints2[2] with the power the modem
            // settled on.
            if (!setPower(mw))
                return fallback;
            Pause(200);
            return accepted(RadioText("link pwrw")) ? m_RadioConfig.m_Ints2[2] : fallback;
        };
        *low = readBack(30, 30);
        *high = readBack(35000, 35000);
    }
    // The read-backs above may have overwritten this field, so the configuration gets its first
    // value back whether or not the radio accepts the setting that follows.
    m_RadioConfig.m_Ints2[2] = current;
    if (!setPower(current)) {
        WaitError(kPowerMayHaveChanged);
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ query

int G2Base::QueryRadioModem(int kind)
{
    // Old channels and lists are cleared first, so what the configuration holds afterwards comes
    // from this query. The session covers the whole dialect, which lets the branches return early
    // without restoring the port themselves.
    m_RadioConfig.Reset();
    RadioSession session(*this, kind);
    return QueryRadioDialect(kind);
}

int G2Base::QueryRadioDialect(int kind)
{
    G2DataRadioConfig& rc = m_RadioConfig;
    switch (kind) {
    case kPacificCrest:
    case kPacificCrestAdl: {
        rc.SetCaption(QStringLiteral("Pacific Crest"));
        m_Port.SetFrameMode(Framing::Raw, 500);
        Pause(2000);
        SendCommand("+++", 3, 2, 1, 1000);
        // The verdict on "+++" is not used; this first checksummed query shows whether the modem
        // is listening. If it is refused, the long series of queries is skipped.
        bool ok = accepted(RadioSum({0x01, 0x08}));
        if (ok && kind == kPacificCrest) {
            rc.RemoveAllChannels();
            // The call stands before "&& ok" so that a refusal does not stop the queries after it.
            // With the operands swapped, the first refusal would short-circuit the rest. The same
            // form is used throughout the dialects.
            for (int q : {0x04, 0x0C, 0x2A, 0x59})
                ok = accepted(RadioSum({0x01, q})) && ok;
        } else if (ok) {
            ok = accepted(RadioSum({0x01, 0x34})) && ok;
            ok = accepted(RadioSum({0x01, 0x33})) && ok;
            rc.RemoveAllChannels();
            for (int n = 1; n <= 32; ++n)
                ok = accepted(RadioSum({0x01, 0x38, n})) && ok;
            for (int q : {0x04, 0x36, 0x0C, 0x2A, 0x59, 0x06})
                ok = accepted(RadioSum({0x01, q})) && ok;
        }
        ok = accepted(RadioSum({0x01, 0x1D, 0x00})) && ok;
        return ok ? 1 : 0;
    }
    case kSatelDirect: {
        m_Port.SetFrameMode(Framing::Raw, 500);
        RadioText("SL%D?");
        RadioText("SL%V?");
        // The frequency and the power are the two answers that decide the result. The other
        // queries add details where the modem has them, and their refusal is not counted.
        bool ok = accepted(RadioText("SL&F?"));
        ok = accepted(RadioText("SL@P?")) && ok;
        RadioText("SL&W?");
        RadioText("SL@S?");
        return ok ? 1 : 0;
    }
    case kSatelLink: {
        m_Port.SetFrameMode(Framing::Raw, 500);
        RadioTyped('+');
        RadioTyped('+');
        RadioText("SL%D?");
        RadioText("SL%V?");
        bool ok = true;
        // A refusal here means there is no channel list to read, and the single frequency is asked
        // for instead. That frequency must then be accepted for the query to succeed.
        if (!accepted(RadioText("SL$C?"))) {
            ok = accepted(RadioText("SL&F?"));
        } else {
            // The count comes from the reply just parsed and is copied before further replies
            // arrive. A count of 3 sends SL$L?00, SL$L?01 and SL$L?02; a count of 0 sends none.
            const int count = rc.m_Ints2[2];
            for (int i = 0; i < count; ++i)
                RadioText(printf1("SL$L?%02d", i));
            RadioText("SL$F?");
        }
        if (accepted(RadioText("SL@E?")))
            RadioText("SL@S?");
        ok = accepted(RadioText("SL@P?")) && ok;
        RadioText("SL&W?");
        RadioText("SL%F?");
        // This branch has no early return after the '+' groups, so the closing '-' group is typed
        // even when queries were refused. A new return above would leave it out.
        Pause(1000);
        RadioTyped('-');
        return ok ? 1 : 0;
    }
    case kUhf1: {
        rc.SetCaption(QStringLiteral("Digital UHF"));
        Pause(2000);
        // A modem that never answered the escape is sent nothing more.
        if (!RadioEscape("+++", 8, false))
            return 0;
        RadioText("state temp", 1);
        RadioText("info sw");
        if (accepted(RadioText("link pwrw"))) {
            const int current = rc.m_Ints2[2];
            int low = 30, high = 1000;
            const int restored = ProbeRadioPower(kind, &low, &high);
            FillPowerList(rc, low, high);
            rc.SelectNearestPower(current);
            // The power list is filled even when the old power was not restored, but the query
            // still fails. The modem is sent back to data mode before leaving.
            if (!restored) {
                RadioText("datamode", 0);
                return 0;
            }
        }
        if (!accepted(RadioText("map"))) {
            RadioText("state freq");
            // Kept as the reference for the scan, because each "state freq" below replaces
            // m_CurrentFrequency. The comparison can be exact since both values come from replies
            // to the same command.
            const double current = rc.m_CurrentFrequency;
            int last = 0;
            // Selecting the channels one by one is how the list is built, so the scan moves the
            // radio. It ends at the first refused number. A channel whose frequency cannot be read
            // is left out, but the scan goes on.
            for (int n = 1; n <= 9601 && accepted(RadioText(printf1("link chan %d", n))); ++n) {
                if (!accepted(RadioText("state freq")))
                    continue;
                const bool here = rc.m_CurrentFrequency == current;
                rc.AddChannel(n, QString::number(n), rc.m_CurrentFrequency, here ? 1 : 0);
                if (here)
                    last = n;
            }
            // Puts the radio back on the channel whose frequency matched at the start. If channels
            // 2 and 5 share that frequency, both are marked and 5 is selected, because the later
            // match wins.
            if (last > 0)
                RadioText(printf1("link chan %d", last));
        } else {
            RadioText("link chan");
            RadioText("state freq");
        }
        for (const char* q : {"link prot", "link mod", "link scram", "link space", "link fec"})
            RadioText(q);
        // Success depends on having at least one channel. Refusals of the protocol, modulation and
        // similar queries do not count.
        const bool ok = rc.GetChannelCount() > 0;
        RadioText("datamode", 0);
        return ok ? 1 : 0;
    }
    case kUhf2: {
        rc.SetCaption(QStringLiteral("Digital UHF"));
        if (!RadioEscape("++++", 8, true))
            return 0;
        RadioText("state temp", 1);
        RadioText("info sw");
        Pause(200);
        bool ok = true;
        if (accepted(RadioText("link pwrw"))) {
            const int current = rc.m_Ints2[2];
            int low = 30, high = 35000;
            ok = ProbeRadioPower(kind, &low, &high) == 1;
            FillPowerList(rc, low, high);
            rc.SelectNearestPower(current);
        }
        // When the power could not be put back, the remaining queries are skipped, but datamode is
        // still sent below and the result is 0.
        if (ok) {
            rc.RemoveAllChannels();
            Pause(200);
            if (accepted(RadioText("link map"))) {
                Pause(200);
                RadioText("link chan");
            }
            Pause(200);
            RadioText("link prot");
            Pause(200);
            RadioText("link scram");
        }
        Pause(200);
        RadioText("datamode", 0);
        return ok ? 1 : 0;
    }
    case kUhf3: {
        rc.SetCaption(QStringLiteral("Digital UHF"));
        const int escaped = RadioEscape("++++", 8, true);
        RadioText("state temp", 1);
        if (!escaped)
            return 0;
        bool ok = true;
        for (const char* q : {"ati", "link pwrw", "link map", "link freq", "link space", "link prot", "link mod",
                              "link scram", "link fec"})
            ok = accepted(RadioText(q)) && ok;
        RadioText("datamode", 0);
        return ok ? 1 : 0;
    }
    case kInternalRadio: {
        m_Port.SetFrameMode(Framing::RadioModem, 0);
        Pause(8000);
        // The last byte is the sum of the bytes after the 0x55 0xAA pair: 0x03 + 0x24 = 0x27. The
        // length is passed as a number because the frame contains zero bytes.
        const char query[] = {char(0x55), char(0xAA), 0x03, 0x24, 0x00, 0x00, 0x27};
        return accepted(SendCommand(query, 7, -1, 1, 1000)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------------------ apply

int G2Base::ApplyRadioModemSettings(int kind)
{
    // The configuration is not reset here, unlike in the query, because it carries the user's
    // selections that the dialect is about to write.
    RadioSession session(*this, kind);
    return ApplyRadioDialect(kind);
}

int G2Base::ApplyRadioDialect(int kind)
{
    G2DataRadioConfig& rc = m_RadioConfig;
    switch (kind) {
    case kPacificCrest:
    case kPacificCrestAdl: {
        m_Port.SetFrameMode(Framing::Raw, 500);
        Pause(2000);
        SendCommand("+++", 3, 2, 1, 1000);
        bool ok = accepted(RadioSum({0x01, 0x07, rc.GetSelectedProtocol()}));
        if (kind == kPacificCrest) {
            Pause(2000);
            SendCommand("+++", 3, 2, 1, 1000);
        }
        ok = accepted(RadioSum({0x01, 0x03, rc.GetSelectedChannel()})) && ok;
        if (kind == kPacificCrestAdl)
            ok = accepted(RadioSum({0x01, 0x70, 0x04, rc.GetSelectedBandwidth()})) && ok;
        ok = accepted(RadioSum({0x01, 0x0B, rc.m_Pairs9[2][0]})) && ok;
        ok = accepted(RadioSum({0x01, 0x29, rc.m_Pairs9[1][0]})) && ok;
        ok = accepted(RadioSum({0x01, 0x58, rc.m_Pair10[0]})) && ok;
        if (kind == kPacificCrestAdl)
            ok = accepted(RadioSum({0x01, 0x05, rc.GetSelectedLinkRate()})) && ok;
        ok = accepted(RadioSum({0x01, 0x1E})) && ok;
        ok = accepted(RadioSum({0x01, 0x1D, 0x00})) && ok;
        return ok ? 1 : 0;
    }
    case kSatelDirect: {
        m_Port.SetFrameMode(Framing::Raw, 500);
        // A refused frequency or power returns at once, so the later settings and the final SL**>
        // are not sent. The other settings are all tried, and a refusal among them only turns the
        // result to 0.
        if (!accepted(RadioText(printfMHz("SL&F=%.5lf", rc.m_CurrentFrequency)))) {
            WaitError(kFrequencyRefused);
            return 0;
        }
        if (rc.GetPowerCount() > 0 && !accepted(RadioText(printf1("SL@P=%d", rc.GetSelectedPower())))) {
            WaitError(kPowerRefused);
            return 0;
        }
        bool ok = true;
        // The bandwidth is held in hertz and sent in tens of hertz: 25000 becomes SL&W=2500. It is
        // skipped when the configuration has no bandwidth list to choose from.
        if (rc.GetBandwidthCount() > 0)
            ok = accepted(RadioText(printf1("SL&W=%d", rc.GetSelectedBandwidth() / 10))) && ok;
        if (rc.GetProtocolCount() > 0)
            ok = accepted(RadioText(printf1("SL@S=%d", rc.GetSelectedProtocol()))) && ok;
        ok = accepted(RadioText("SL**>")) && ok;
        return ok ? 1 : 0;
    }
    case kSatelLink: {
        m_Port.SetFrameMode(Framing::Raw, 500);
        RadioTyped('+');
        RadioTyped('+');
        bool ok = true;
        // From here on failures are noted in ok instead of returned, because the '-' group at the
        // end has to be typed on each path once the '+' groups have gone out.
        if (rc.GetChannelCount() == 0) {
            if (!accepted(RadioText(printfMHz("SL&F=%.5lf", rc.m_CurrentFrequency)))) {
                WaitError(kFrequencyRefused);
                ok = false;
            }
        } else {
            const int channel = rc.GetSelectedChannel();
            // Defines the channel before it is selected. Channel 3 at 438125000 Hz with a
            // bandwidth of 12500 Hz gives "SL$L=I03,N3,F438.125000,W12.50,P0". Its verdict is not
            // counted; those of the three commands after it are.
            RadioText(QByteArray(QString::asprintf("SL$L=I%02d,N%d,F%.6f,W%.2f,P0", channel, channel,
                                                   rc.GetSelectedChannelFrequency() * 0.000001,
                                                   rc.GetSelectedBandwidth() * 0.001)
                                     .toLatin1()));
            ok = accepted(RadioText(printf1("SL$D=%d", channel))) && ok;
            ok = accepted(RadioText(printf1("SL$F=%d", channel))) && ok;
            ok = accepted(RadioText("SL$M=1")) && ok;
        }
        if (ok && rc.GetPowerCount() > 0 && !accepted(RadioText(printf1("SL@P=%d", rc.GetSelectedPower())))) {
            WaitError(kPowerRefused);
            ok = false;
        }
        if (ok) {
            if (rc.GetProtocolCount() > 0)
                ok = accepted(RadioText(printf1("SL@S=%d", rc.GetSelectedProtocol()))) && ok;
            if (rc.GetBandwidthCount() > 0)
                ok = accepted(RadioText(printf1("SL&W=%d", rc.GetSelectedBandwidth() / 10))) && ok;
            // The second element says whether this setting applies, and the first holds the value
            // to send.
            if (rc.m_Pairs9[0][1])
                ok = accepted(RadioText(printf1("SL%%F=%d", rc.m_Pairs9[0][0]))) && ok;
            ok = accepted(RadioText("SL**>")) && ok;
        }
        Pause(1000);
        RadioTyped('-');
        return ok ? 1 : 0;
    }
    case kUhf1:
    case kUhf2: {
        const bool first = kind == kUhf1;
        if (first) {
            Pause(2000);
            if (!RadioEscape("+++", 8, false))
                return 0;
        } else if (!RadioEscape("++++", 8, true)) {
            return 0;
        }
        RadioText("state temp", 1);
        // Shared by two dialects: kUhf2 gets 200 ms of silence before each command, kUhf1 gets
        // none. The wait is passed on so that save can ask for a different one.
        const auto step = [&](const QByteArray& command, int wait = -1) {
            if (!first)
                Pause(200);
            return accepted(RadioText(command, wait));
        };
        bool ok = step(printf1("link chan %d", rc.GetSelectedChannel()));
        ok = step(printf1("link prot %d", rc.GetSelectedProtocol())) && ok;
        ok = step(printf1("link scram %d", rc.m_Pairs9[2][0])) && ok;
        if (first) {
            ok = step(printf1("link fec %d", rc.m_Pairs9[0][0])) && ok;
            // This dialect takes a code for the spacing: 12500 sends "link space 1". A bandwidth
            // without a code, such as 10000, leaves -1, and the command is not sent.
            int space = -1;
            switch (rc.GetSelectedBandwidth()) {
            case 6250: space = 2; break;
            case 12500: space = 1; break;
            case 20000: space = 3; break;
            case 25000: space = 0; break;
            default: break;
            }
            if (space >= 0)
                ok = step(printf1("link space %d", space)) && ok;
        }
        if (rc.GetSelectedPower() > 0)
            ok = step(printf1("link pwrw %d", rc.GetSelectedPower())) && ok;
        // Sent even after a refused step, so a result of 0 does not mean the modem was left
        // unchanged.
        ok = step("save", 10) && ok;
        RadioText("datamode", 0);
        return ok ? 1 : 0;
    }
    case kUhf3: {
        const int escaped = RadioEscape("++++", 8, true);
        RadioText("state temp", 1);
        if (!escaped)
            return 0;
        bool ok = accepted(RadioText(printf1("link pwrw %d", rc.GetSelectedPower())));
        ok = accepted(RadioText(printf1("link freq %d", rc.GetSelectedChannel()))) && ok;
        ok = accepted(RadioText(printf1("link prot %d", rc.GetSelectedProtocol()))) && ok;
        // Here the selected bandwidth goes out as it is stored, without the code table used for
        // kUhf1. The channel number above likewise goes out under "link freq".
        ok = accepted(RadioText(printf1("link space %d", rc.GetSelectedBandwidth()))) && ok;
        ok = accepted(RadioText(printf1("link mod %d", rc.GetSelectedModulation()))) && ok;
        ok = accepted(RadioText(printf1("link scram %d", rc.m_Pairs9[2][0]))) && ok;
        ok = accepted(RadioText(printf1("link fec %d", rc.m_Pairs9[0][0]))) && ok;
        ok = accepted(RadioText("save", 10)) && ok;
        RadioText("datamode", 0);
        return ok ? 1 : 0;
    }
    case kInternalRadio: {
        // Checked before the framing changes and the eight-second pause, so an invalid channel
        // fails at once and sends nothing.
        const int n = rc.GetSelectedChannel();
        // The radio has eight channels; anything else cannot have been set.
        if (n < 1 || n > 8)
            return 0;
        m_Port.SetFrameMode(Framing::RadioModem, 0);
        Pause(8000);
        // The last byte sums the bytes after the 0x55 0xAA pair: 0x06 + 0x07 + n. Channel 3 gives
        // 0x10.
        const char set[] = {char(0x55), char(0xAA), 0x06, 0x07, char(n), 0, 0, 0, 0, char(0x0D + n)};
        return accepted(SendCommand(set, 10, -1, 1, 1000)) ? 1 : 0;
    }
    default:
        return 0;
    }
}

// ------------------------------------------------------- receiver-internal

int G2Base::QueryModemSettings(int kind, const char* prefix, RadioModemSetup* out)
{
    // The fields are cleared first, so a failed read leaves zeros and not the values of an earlier
    // modem. Old channel labels may remain, but a channel count of 0 puts them out of use. The
    // result is copied to out even on failure, and out may be null.
    RadioModemSetup& s = m_ModemSetup;
    s.m_Kind = kind;
    s.m_Frequency = 0;
    s.m_ChannelCount = 0;
    s.m_CurrentChannel = 0;
    s.m_LowestPower = s.m_HighestPower = s.m_Power = 0;
    s.m_ProtocolCount = 0;
    s.m_Protocol = 0;
    s.m_Scrambling = 0;
    s.m_YesNo = s.m_LinkRate = s.m_ChannelSpacing = 0;
    m_RadioConfig.Reset();
    int r;
    {
        RadioSession session(*this, kind);
        r = ReadModem(kind, prefix ? QByteArray(prefix) : QByteArray());
    }
    if (out)
        *out = m_ModemSetup;
    return r;
}

int G2Base::ReadModem(int kind, const QByteArray& prefix)
{
    RadioModemSetup& s = m_ModemSetup;
    // Puts the modem command in quotes behind the caller's prefix. A null prefix has become an
    // empty one by now, so the line is then just the quoted command.
    const auto quoted = [&](const QByteArray& c) { return RadioText(prefix + '"' + c + '"'); };
    switch (kind) {
    case kSatelInternal: {
        const bool ok = accepted(quoted("SL&F?")) && accepted(quoted("SL@P?"));
        if (!ok)
            return 0;
        const int current = s.m_Power;
        // The limits are found by trying the two extremes, with 1000 standing in for a refused
        // one. A modem that takes 10 but refuses 10000 gets limits of 10 and 1000. Replies may
        // change m_Power, so it is set back afterwards.
        s.m_LowestPower = accepted(quoted("SL@P=10")) ? 10 : 1000;
        s.m_HighestPower = accepted(quoted("SL@P=10000")) ? 10000 : 1000;
        s.m_Power = current;
        // The modem keeps the last power it accepted: give it its own back.
        if (!accepted(quoted(printf1("SL@P=%d", current)))) {
            WaitError(kPowerMayHaveChanged);
            return 0;
        }
        return 1;
    }
    case kCaretChannel:
    case kCaretFrequency: {
        char reply[kCommandSize];
        int length = 0;
        if (SendCaretFrame(66, nullptr, 0, 0, reply, &length) != 1 || length < 5)
            return 0;
        // Numbers the data bytes from 1, starting at reply[4], which is why at least five bytes
        // are required above. The unsigned cast keeps bytes from 0x80 upwards from turning
        // negative. The exact length checks below cover the further bytes read.
        const auto data = [&](int k) { return int(static_cast<unsigned char>(reply[3 + k])); }; // from 1
        const int type = data(1);
        if ((type == 0 || type == 2 || type == 7) && length == 8) {
            s.m_Protocol = data(2);
            s.m_CurrentChannel = data(3);
            s.m_ChannelCount = 16;
            for (int i = 0; i < 16; ++i)
                s.m_Channels[i].m_Label = QString::number(i);
            return 1;
        }
        if (type == 32 && length == 11) {
            s.m_Protocol = data(2);
            // Bytes 3 to 6 are a big-endian float in megahertz: 43 DB 10 00 is 438.125, stored as
            // 438125000 Hz.
            const std::uint32_t bits = std::uint32_t(data(3)) << 24 | std::uint32_t(data(4)) << 16
                | std::uint32_t(data(5)) << 8 | std::uint32_t(data(6));
            s.m_Frequency = double(std::bit_cast<float>(bits)) * 1000000.0;
            return 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

int G2Base::SetFrequencyHoppingModem(int kind, const char* prefix, int hoppingType, int value, int,
                                     int powerMw, RadioModemSetup* setup)
{
    if (setup)
        m_ModemSetup = *setup;
    // The caret kinds take their values from m_ModemSetup and not from the arguments, so without a
    // setup there is nothing given to write. The check comes before the session opens, which
    // leaves the port untouched.
    if ((kind == kCaretChannel || kind == kCaretFrequency) && !setup)
        return 0;
    int r;
    {
        RadioSession session(*this, kind);
        r = WriteModem(kind, prefix ? QByteArray(prefix) : QByteArray(), hoppingType, value, powerMw);
    }
    if (setup)
        *setup = m_ModemSetup;
    return r;
}

int G2Base::WriteModem(int kind, const QByteArray& prefix, int hoppingType, int value, int powerMw)
{
    const RadioModemSetup& s = m_ModemSetup;
    switch (kind) {
    case kSatelInternal: {
        const auto quoted = [&](const QByteArray& c) { return accepted(RadioText(prefix + '"' + c + '"')); };
        bool ok = quoted(printfMHz("SL&F=%.5lf", value));
        ok = quoted(printf1("SL@P=%d", powerMw)) && ok;
        ok = quoted("SL**>") && ok;
        return ok ? 1 : 0;
    }
    case kHopping: {
        // Checked before the modem is escaped, so a value outside 1 to 5 sends nothing.
        if (value < 1 || value > 5)
            return 0;
        Pause(500);
        SendCommand("+++", 3, 2, 1, 1000);
        // The four percent signs are printed as two: type 1 sends "%%set,modem/fh/type,1". A
        // hoppingType other than 1 is sent as 2.
        bool ok = accepted(RadioText(printf1("%%%%set,modem/fh/type,%d", hoppingType == 1 ? 1 : 2), 1));
        ok = accepted(RadioText(printf1("%%%%set,modem/fh/base,%d", value), 1)) && ok;
        ok = accepted(RadioText("ato", 1)) && ok;
        return ok ? 1 : 0;
    }
    case kCaretChannel: {
        // The range matches the 16 channels, 0 to 15, that ReadModem offers. The number is sent as
        // one binary byte, not as text.
        if (s.m_CurrentChannel < 0 || s.m_CurrentChannel > 15)
            return 0;
        const char channel = char(s.m_CurrentChannel);
        return SendCaretFrame(67, &channel, 1, 0, nullptr, nullptr);
    }
    case kCaretFrequency: {
        if (s.m_Frequency == 0)
            return 0;
        // The payload is five bytes: the low byte of the protocol plus 208, then the frequency in
        // megahertz as a big-endian float. Protocol 2 gives 0xD2. A frequency of 0 was rejected
        // above, since that is the value of a cleared setup.
        const QByteArray data =
            QByteArray(1, char((s.m_Protocol + 208) & 0xFF)) + floatBigEndian(float(s.m_Frequency * 0.000001));
        return SendCaretFrame(68, data.constData(), int(data.size()), 0, nullptr, nullptr);
    }
    default:
        return 0;
    }
}
