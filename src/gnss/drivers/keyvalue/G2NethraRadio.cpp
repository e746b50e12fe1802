// The "#sic" driver's internal UHF radio: reading its settings into the
// radio configuration and writing the user's choice back.
#include "gnss/drivers/keyvalue/G2Nethra.h"

#include "gnss/core/G2Texts.h"

namespace {

// For this model radioRead builds the channel list itself and asks only for the current channel.
constexpr std::uint32_t kNumberedChannelsModel = 0x30008;
constexpr int kChannels = 8;

// Rows of the reply table this file answers; the "uhf" row pairs its
// queries in this order.
enum Row {
    // These must equal the row in sic::Match, which parseRadioValue switches on.
    kRadioModel = 9,
    kRadioProtocol = 10,
    kRadioChannel = 13,
    kRadioFrequency = 15,
    kUhf = 45,
};
// The order is also that of the queries radioRead sends to set 5; a query moved in the pairing
// would hand its answer to another handler.
enum UhfPair { kUhfModel, kUhfFrequency, kUhfChannel, kUhfAvailable, kUhfProtocol, kUhfPower };

// Kept in m_RadioModel, where it decides whether the protocol is read and whether protocol and
// frequencies are written.
enum RadioModel { kNone, kNethra, kXdl, kHxi, kSdl400 };

// The "radio." protocols: the id is the list's value.
struct Protocol
{
    // Compared with the answer in upper case, so it must be upper case itself; it can differ from
    // the word sent, as "TRIMTALK" and "trimtalk 450s" do.
    const char* reply;
    const char* command;
    const char* name;
};
// The index is the id for listing, selecting and sending. The first two must stay in front,
// because rebuildProtocols cuts the list to them for some models.
constexpr Protocol kRadioProtocols[] = {
    {"NETHRA", "#sic,,set,radio.protocol,nethra", "Nethra"},
    {"TRIMTALK", "#sic,,set,radio.protocol,trimtalk 450s", "TRIMTALK 450S"},
    {"TT450", "#sic,,set,radio.protocol,tt450s", "TT450 (HW)"},
    {"TRIMMARK3", "#sic,,set,radio.protocol,trimmark3", "TRIMMARK3"},
    {"TRIMMARKLL", "#sic,,set,radio.protocol,trimmarkll", "TRIMTALKll"},
    {"SATEL", "#sic,,set,radio.protocol,satel", "SATEL"},
};
// Indexed by the ids onUhfProtocols hands out, 0 and 1; the power commands below follow the ids of
// onUhfPower in the same way.
constexpr const char* kUhfProtocolCommands[] = {"#sic,,set,uhf.protocol,nethra", "#sic,,set,uhf.protocol,trimtalk"};
constexpr const char* kUhfPowerCommands[] = {"#sic,,set,uhf.power,low", "#sic,,set,uhf.power,middle",
                                             "#sic,,set,uhf.power,high"};

// Radios of these models speak only the first two protocols.
bool twoProtocols(std::uint32_t model)
{
    switch (model) {
    case 0x30100:
    case 0x30200:
    case 0x80030008:
    case 0x80030080:
    case 0x80040002:
    case 0x80100004:
    case 0x80240001:
    case 0x80280001: return true;
    default: return false;
    }
}

// A missing field gives an empty string, so *present is what tells it from an empty value.
QString field6(const QString& line, bool* present)
{
    QString v;
    *present = G2BaseHelpers::GetField(line, 6, v) == 1;
    return v;
}

QString starsToCommas(QString s)
{
    // Text behind a star becomes a field of its own: "XDL*5C" leaves just "XDL" to compare.
    return s.replace(u'*', u',');
}

} // namespace

// ------------------------------------------------------------ read and write

int G2Nethra::radioRead()
{
    WaitText(G2Text(15143));
    if (Model() == kNumberedChannelsModel) {
        // The list has to exist before the query, whose answer selects a channel in it.
        // Frequencies are unknown here and stay 0.
        m_RadioConfig.RemoveAllChannels();
        for (int n = 1; n <= kChannels; ++n)
            m_RadioConfig.AddChannel(n, QString::asprintf("%d", n), 0.0, 0);
        return SendSicCommand("#sic,,get,radio.cur_channel", 3, 3, 1000);
    }
    const int set = CommandSet();
    // Sums the send results, so 0 means nothing failed; a command set without a branch below sends
    // nothing and also gives 0.
    int errors = 0;
    if (set >= 1 && set <= 3) {
        // The model comes first because its answer decides on the protocol query and on how
        // channels are named. Frequencies precede the current channel because their answer
        // rebuilds the list it selects from.
        errors += SendSicCommand("#sic,,get,radio.info.model", -1, 1, 1000);
        errors += SendSicCommand("#sic,,get,radio.frequency", 3, 3, 1000);
        const int model = m_RadioModel.load();
        if (model == kXdl || model == kHxi)
            errors += SendSicCommand("#sic,,get,radio.protocol", -1, 1, 1000);
        errors += SendSicCommand("#sic,,get,radio.cur_channel", 3, 3, 1000);
    } else if (set == 5) {
        // Lists come before selections here too: frequencies before the channel, available
        // protocols before the chosen one, since the former answers empty and refill their lists.
        for (const char* c : {"#sic,,get,uhf.info.model", "#sic,,get,uhf.frequency", "#sic,,get,uhf.cur_channel",
                              "#sic,,get,uhf.available_protocol", "#sic,,get,uhf.protocol", "#sic,,get,uhf.power"})
            errors += SendSicCommand(c, -1, 1, 1000);
    }
    return errors;
}

namespace {

// The first eight channels' frequencies in MHz, '|'-joined; 0 for a
// missing one.
QByteArray frequencyList(const G2DataRadioConfig& rc)
{
    QByteArray out;
    for (int i = 0; i < kChannels; ++i) {
        // Channels are fetched by position from 0, not by number. Hertz become megahertz with
        // three decimals: 450125000 is written "450.125", a missing channel "0.000".
        const G2DataRadioChannelConfig* c = rc.GetChannel(i);
        if (i > 0)
            out += '|';
        out += QString::asprintf("%.3f", c ? c->m_Frequency * 0.000001 : 0.0).toLatin1();
    }
    return out;
}

} // namespace

int G2Nethra::radioWrite()
{
    WaitText(G2Text(15144));
    const int set = CommandSet();
    const G2DataRadioConfig& rc = m_RadioConfig;
    int errors = 0;
    if (set >= 1 && set <= 3) {
        errors += SendSicCommand("#sic,,set,radio.cur_channel," + QByteArray::number(rc.GetSelectedChannel()), -1, 1,
                                 1000);
        // This is the model from the last model answer, so the write depends on an earlier read;
        // for models other than these two only the channel is sent.
        const int model = m_RadioModel.load();
        if (model == kXdl || model == kHxi) {
            // The id indexes the table, so it is checked first. One outside it counts as an error,
            // but the frequencies are still sent.
            const int id = rc.GetSelectedProtocol();
            if (id >= 0 && id < int(std::size(kRadioProtocols)))
                errors += SendSicCommand(kRadioProtocols[id].command, -1, 1, 1000);
            else
                ++errors;
            errors += SendSicCommand("#sic,,set,radio.frequency," + frequencyList(rc), 8, 1, 1000);
        }
    } else if (set == 5) {
        // An empty list means there is no choice to write, so its commands are skipped without an
        // error; protocols and powers below are treated alike.
        if (rc.GetChannelCount() > 0) {
            errors += SendSicCommand("#sic,,set,uhf.cur_channel," + QByteArray::number(rc.GetSelectedChannel()), -1,
                                     1, 1000);
            errors += SendSicCommand("#sic,,set,uhf.frequency," + frequencyList(rc), 8, 1, 1000);
        }
        if (rc.GetProtocolCount() > 0) {
            const int id = rc.GetSelectedProtocol();
            // Only ids 0 and 1 have a command; another selection adds one error and sends nothing.
            if (id == 0 || id == 1)
                errors += SendSicCommand(kUhfProtocolCommands[id], -1, 1, 1000);
            else
                ++errors;
        }
        if (rc.GetPowerCount() > 0) {
            const int power = rc.GetSelectedPower();
            if (power >= 0 && power <= 2)
                errors += SendSicCommand(kUhfPowerCommands[power], -1, 1, 1000);
            else
                ++errors;
        }
    }
    return errors;
}

// ------------------------------------------------------------ replies

bool G2Nethra::parseRadioValue(const sic::Match& m, const QString& line, int* verdict)
{
    // Returning false leaves *verdict alone and tells the caller that the row is not a radio one.
    switch (m.row) {
    case kRadioModel: *verdict = onRadioModel(line, false); return true;
    case kRadioProtocol: *verdict = onRadioProtocol(line); return true;
    case kRadioChannel: *verdict = onRadioChannel(line); return true;
    case kRadioFrequency: *verdict = onRadioFrequencies(line); return true;
    case kUhf:
        // The "uhf" queries share one row, so only the pair tells which of them was answered.
        switch (m.pair) {
        case kUhfModel: *verdict = onRadioModel(line, true); return true;
        case kUhfFrequency: *verdict = onRadioFrequencies(line); return true;
        case kUhfChannel: *verdict = onRadioChannel(line); return true;
        case kUhfAvailable: *verdict = onUhfProtocols(line); return true;
        case kUhfProtocol: *verdict = onUhfProtocol(line); return true;
        case kUhfPower: *verdict = onUhfPower(line); return true;
        default: return false;
        }
    default: return false;
    }
}

int G2Nethra::onRadioModel(const QString& line, bool uhf)
{
    // Reset first, so a missing or unknown answer cannot leave the former radio's model in force.
    m_RadioModel = kNone;
    bool present = false;
    const QString value = field6(starsToCommas(line), &present);
    if (!present)
        return kRefused;
    // Set before the name is checked, so an unknown model is shown even though the answer is
    // refused.
    m_RadioConfig.SetInfoLine1(QStringLiteral("Model"), value);
    // The same kHxi radio is expected as "HARXON" in a "uhf." answer and as "HXI" in a "radio."
    // one.
    int model = kNone;
    if (value == u"NETHRA")
        model = kNethra;
    else if (value == u"XDL")
        model = kXdl;
    else if (value == (uhf ? u"HARXON" : u"HXI"))
        model = kHxi;
    else if (value == u"SDL400")
        model = kSdl400;
    if (model == kNone)
        return kRefused;
    m_RadioModel = model;
    // These radios name their channels by number only.
    if (model != kNethra)
        m_RadioConfig.m_Int13 = 1;
    return kAccepted;
}

int G2Nethra::onRadioFrequencies(const QString& line)
{
    QString s = line;
    // The frequencies arrive as one '|'-joined value; split at commas they fill fields 6 to 13.
    s.replace(u'|', u',');
    G2DataRadioConfig& rc = m_RadioConfig;
    rc.RemoveAllChannels();
    // Set to 1 by onRadioModel, it keeps the frequency out of the channel's name; the channel
    // still stores it.
    const bool byNumber = rc.m_Int13 == 1;
    for (int i = 0; i < kChannels; ++i) {
        double mhz = 0;
        // Eight values are required: a single missing one empties the list again, so no partial
        // list is left to choose from or write back.
        if (G2BaseHelpers::GetFieldDouble(s, 6 + i, &mhz) != 1) {
            WaitError(G2Text(15822));
            rc.RemoveAllChannels();
            return kRefused;
        }
        // Channel numbers start at 1: field 6 holding 450.125 becomes channel 1, named "1 -
        // 450.125 MHz" and stored as 450125000 Hz.
        const int n = i + 1;
        rc.AddChannel(n, byNumber ? QString::asprintf("%d", n) : QString::asprintf("%d - %.3f MHz", n, mhz),
                      mhz * 1000000.0, 0);
    }
    return kAccepted;
}

int G2Nethra::onRadioChannel(const QString& line)
{
    int channel = 0;
    if (G2BaseHelpers::GetFieldInt(starsToCommas(line), 6, &channel) != 1)
        return kRefused;
    // Selects in the list that the frequency answer, or radioRead itself, has filled before.
    m_RadioConfig.SelectChannel(channel);
    return kAccepted;
}

void G2Nethra::rebuildProtocols()
{
    G2DataRadioConfig& rc = m_RadioConfig;
    rc.RemoveAllProtocols();
    // The ids are table positions, so a shortened list still matches the commands radioWrite
    // picks.
    const int count = twoProtocols(Model()) ? 2 : int(std::size(kRadioProtocols));
    for (int id = 0; id < count; ++id)
        rc.AddProtocol(id, QString::fromLatin1(kRadioProtocols[id].name), 0);
}

int G2Nethra::onRadioProtocol(const QString& line)
{
    bool present = false;
    const QString value = field6(starsToCommas(line), &present).toUpper();
    if (!present)
        return kRefused;
    // The list is refilled before the selection, as emptying it afterwards would take away the
    // selected entry. An unknown protocol is refused but leaves the fresh list.
    rebuildProtocols();
    for (int id = 0; id < int(std::size(kRadioProtocols)); ++id)
        if (value == QLatin1String(kRadioProtocols[id].reply)) {
            m_RadioConfig.SelectProtocol(id);
            return kAccepted;
        }
    return kRefused;
}

int G2Nethra::onUhfProtocols(const QString& line)
{
    G2DataRadioConfig& rc = m_RadioConfig;
    // Protocols are found by name anywhere in the line and keep fixed ids, so TRIMTALK is 1 even
    // when it is the only one. With neither name the list stays empty and radioWrite skips the
    // protocol.
    rc.RemoveAllProtocols();
    if (line.contains(QLatin1String("NETHRA")))
        rc.AddProtocol(0, QStringLiteral("NETHRA"), 0);
    if (line.contains(QLatin1String("TRIMTALK")))
        rc.AddProtocol(1, QStringLiteral("TRIMTALK"), 0);
    return kAccepted;
}

int G2Nethra::onUhfProtocol(const QString& line)
{
    bool present = false;
    const QString value = field6(starsToCommas(line), &present);
    // Compared as received, without a change of case; another name leaves the selection as it was.
    if (present && value == u"NETHRA")
        m_RadioConfig.SelectProtocol(0);
    else if (present && value == u"TRIMTALK")
        m_RadioConfig.SelectProtocol(1);
    else
        return kRefused;
    return kAccepted;
}

int G2Nethra::onUhfPower(const QString& line)
{
    G2DataRadioConfig& rc = m_RadioConfig;
    // The three levels are offered before the answer is read, so the list is complete even when
    // the current level is missing or unknown.
    rc.RemoveAllPowers();
    rc.AddPower(0, QStringLiteral("Low"), 0);
    rc.AddPower(1, QStringLiteral("Middle"), 0);
    rc.AddPower(2, QStringLiteral("High"), 0);
    bool present = false;
    const QString value = field6(starsToCommas(line), &present).toUpper();
    if (!present)
        return kNoReply; // settles nothing: the sender's wait runs out
    static constexpr const char* kNames[] = {"LOW", "MIDDLE", "HIGH"};
    // The position is also the power id: "MIDDLE" selects 1, for which radioWrite sends the middle
    // command.
    for (int v = 0; v < 3; ++v)
        if (value == QLatin1String(kNames[v])) {
            rc.SelectPower(v);
            return kAccepted;
        }
    return kRefused;
}
