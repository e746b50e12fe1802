// The extended Pellago receivers' internal UHF radio: the RADIO answers
// into the radio record, and the read and the write that the radio dialog
// has the connection thread run.

#include "gnss/core/G2Texts.h"
#include "gnss/drivers/keyvalue/G2Pellago2.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

namespace {

constexpr int kXdl = 1;
constexpr int kSatel = 2;
constexpr int kTrm = 3;
// The receiver keeps no more of a call-sign message.
constexpr int kMaxCallSign = 99;
// "The call sign message is longer than 99 characters: it was not sent."
constexpr int kTextCallSignTooLong = 93100;

struct RadioMode
{
    int number;
    const char* name;
};
// The order the dialog lists them in.
constexpr RadioMode kModes[] = {
    {0, "SATEL"},
    {20, "SATEL 8FSK (FEC Off)"},
    {21, "SATEL 8FSK (FEC On)"},
    {22, "SATEL 16FSK (FEC On)"},
    {1, "PCC-4FSK"},
    {2, "PCC-GMSK"},
    {12, "PCC-GMSK(4800)"},
    {3, "TrimTalk 450S(P)"},
    {5, "TrimTalk 450S(T)"},
    {8, "TrimMask II"},
    {9, "TrimMask III(19200)"},
    {11, "TrimTalk(4800)"},
    {4, "Nethra"},
    {10, "Nethra(19200)"},
    {6, "Zorvent(9600)"},
    {7, "Zorvent(19200)"},
};

// Modes 0-12 own bits 0-12, 20-22 bits 13-15; no other has a bit.
int modeBit(int mode)
{
    if (mode >= 0 && mode <= 12)
        return mode;
    if (mode >= 20 && mode <= 22)
        return mode - 7;
    return -1;
}

// The fields of a value whose items are joined by bars or commas.
QStringList itemsOf(QString value)
{
    value.replace(u'|', u',');
    return value.split(u',');
}

int integerOr(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// False for a key that is no radio setting.
bool G2Pellago2::storeRadioValue(const QString& key, const QString& value)
{
    G2DataRadioConfig& r = m_RadioConfig;
    const int kind = m_RadioKind.load();
    bool ok = false;
    if (key == u"RADIO.INFO.MODEL") {
        r.SetInfoLine1(QStringLiteral("Model"), value);
        if (value.contains(u"XDL"))
            m_RadioKind = kXdl;
        else if (value.contains(u"SATEL"))
            m_RadioKind = kSatel;
        else if (value.contains(u"TRM"))
            m_RadioKind = kTrm;
    } else if (key == u"RADIO.INFO.FIRMWARE_VER") {
        r.SetInfoLine2(QStringLiteral("Firmware"), value);
    } else if (key == u"RADIO.FREQ_UPPER_LIMIT" || key == u"RADIO.FREQ_LOWER_LIMIT") {
        const double mhz = value.trimmed().toDouble(&ok);
        if (ok) {
            r.m_Doubles8[key == u"RADIO.FREQ_LOWER_LIMIT" ? 0 : 1] = mhz * 1000000.0;
            r.m_Int8 = 1;
        }
    } else if (key == u"RADIO.FREQUENCY") {
        QString v = value;
        v.remove(u'"');
        const QStringList items = itemsOf(v);
        for (int i = 0; i < items.size(); ++i) {
            const double mhz = items[i].trimmed().toDouble(&ok);
            if (ok && !items[i].trimmed().isEmpty())
                r.AddChannel(i + 1, QString::asprintf("%d: %.4fMHz", i + 1, mhz), mhz * 1000000.0, 0);
        }
    } else if (key == u"RADIO.CHANNEL") {
        r.SelectChannel(integerOr(value, -1));
    } else if (key == u"RADIO.CHANNEL_SPACING") {
        r.AddBandwidth(12500, QStringLiteral("12.5kHz"), 0);
        if (kind != kTrm)
            r.AddBandwidth(20000, QStringLiteral("20.0kHz"), 0);
        r.AddBandwidth(25000, QStringLiteral("25.0kHz"), 0);
        const double khz = value.trimmed().toDouble(&ok);
        r.SelectBandwidth(ok ? int(khz * 1000.0) : -1);
    } else if (key == u"RADIO.AVAILABLE_MODE") {
        m_RadioModeMask = 0;
        for (const QString& item : itemsOf(value)) {
            const int bit = modeBit(integerOr(item, -1));
            if (bit >= 0)
                m_RadioModeMask |= 1 << bit;
        }
    } else if (key == u"RADIO.MODE") {
        for (const RadioMode& m : kModes)
            if (m_RadioModeMask & (1 << modeBit(m.number)))
                r.AddProtocol(m.number, QString::fromLatin1(m.name), 0);
        r.SelectProtocol(integerOr(value, -1));
    } else if (key == u"RADIO.POWER") {
        int power = value == u"HIGH" ? 1 : value == u"MID" ? 2 : value == u"LOW" ? 3 : 0;
        r.AddPower(1, QStringLiteral("High"), 0);
        if (kind != kTrm)
            r.AddPower(2, QStringLiteral("Medium"), 0);
        else if (power == 2)
            power = 3;
        r.AddPower(3, QStringLiteral("Low"), 0);
        r.SelectPower(power);
    } else if (key == u"RADIO.LINKSPEED") {
        for (int rate : {4800, 9600, 19200, 16000})
            r.AddLinkRate(rate, QString::number(rate), 0);
        r.SelectLinkRate(integerOr(value, -1));
    } else if (key == u"RADIO.MODULATION") {
        r.AddModulation(1, QStringLiteral("GMSK"), 0);
        r.AddModulation(2, QStringLiteral("4FSK"), 0);
        r.SelectModulation(value.contains(u"GMSK") ? 1 : value.contains(u"4FSK") ? 2 : -1);
    } else if (key == u"RADIO.SCRAMBLER" || key == u"RADIO.FEC") {
        int* pair = r.m_Pairs9[key == u"RADIO.FEC" ? 0 : 2];
        pair[0] = value.contains(u"ON") ? 1 : 0;
        pair[1] = 1;
    } else if (key == u"RADIO.CALLSIGN") {
        if (value.trimmed() == u"0") {
            r.SetCallSign(QString(), 0, 30);
        } else {
            const QStringList items = itemsOf(value);
            const int on = integerOr(items.value(0), 0);
            const int interval = on == 0 ? 0 : std::clamp(integerOr(items.value(1), 0), 0, 0xFFFF);
            r.SetCallSign(items.value(2), std::uint16_t(interval), 30);
        }
    } else {
        return key.startsWith(u"RADIO.");
    }
    return true;
}

// The call sign goes into its SET line whole or not at all.
bool G2Pellago2::callSignFits()
{
    const G2DataRadioConfig& r = m_RadioConfig;
    if (r.m_CallSignPresent != 1)
        return true;
    const QString message = r.GetCallSignMessage();
    if (message.size() > kMaxCallSign) {
        WaitError(G2Text(kTextCallSignTooLong));
        return false;
    }
    const QByteArray bytes = message.toLatin1();
    return valuesFit("SET,RADIO.CALLSIGN,1|0|" + bytes, {bytes}, QStringLiteral("The call sign message"));
}

int G2Pellago2::readRadio()
{
    WaitText(G2Text(15295));
    m_RadioConfig.Reset();
    int count = 0;
    for (const char* c : {"GET,RADIO.INFO.MODEL", "GET,RADIO.INFO.FIRMWARE_VER", "GET,RADIO.FREQ_UPPER_LIMIT",
                          "GET,RADIO.FREQ_LOWER_LIMIT", "GET,RADIO.FREQUENCY", "GET,RADIO.CHANNEL",
                          "GET,RADIO.CHANNEL_SPACING", "GET,RADIO.AVAILABLE_MODE", "GET,RADIO.MODE",
                          "GET,RADIO.POWER"})
        count += send(c);
    const int kind = m_RadioKind.load();
    if (kind == kXdl) {
        for (const char* c : {"GET,RADIO.LINKSPEED", "GET,RADIO.MODULATION", "GET,RADIO.SCRAMBLER", "GET,RADIO.FEC"})
            count += send(c);
    } else if (kind == kSatel) {
        send("GET,RADIO.CALLSIGN");
    }
    return count;
}

// Each step only after every earlier one was taken.
int G2Pellago2::writeRadio()
{
    const G2DataRadioConfig& r = m_RadioConfig;
    const auto step = [this](const QByteArray& line, int wait = 5, int tries = 4) {
        return send(line, wait, tries, m_RadioRetryMs) == kAccepted;
    };
    WaitText(G2Text(15144));
    if (!step("SET,RADIO.CHANNEL," + QByteArray::number(r.GetSelectedChannel())))
        return 1;
    if (!step(QString::asprintf("SET,RADIO.CHANNEL_SPACING,%.1f", r.GetSelectedBandwidth() * 0.001).toLatin1()))
        return 1;
    if (m_RadioKind.load() == kXdl) {
        if (!step("SET,RADIO.LINKSPEED," + QByteArray::number(r.GetSelectedLinkRate())))
            return 1;
        const int modulation = r.GetSelectedModulation();
        if (modulation == 1 || modulation == 2)
            if (!step(modulation == 1 ? "SET,RADIO.MODULATION,GMSK" : "SET,RADIO.MODULATION,4FSK"))
                return 1;
        if (!step(r.m_Pairs9[2][0] == 1 ? "SET,RADIO.SCRAMBLER,ON" : "SET,RADIO.SCRAMBLER,OFF"))
            return 1;
        if (!step(r.m_Pairs9[0][0] == 1 ? "SET,RADIO.FEC,ON" : "SET,RADIO.FEC,OFF"))
            return 1;
    }
    if (!step("SET,RADIO.MODE," + QByteArray::number(r.GetSelectedProtocol()), 30))
        return 1;
    static const char* const kPowers[] = {"", "HIGH", "MID", "LOW"};
    const int power = r.GetSelectedPower();
    if (!step(QByteArray("SET,RADIO.POWER,") + kPowers[power >= 1 && power <= 3 ? power : 0], 5, 5))
        return 1;
    if (r.m_CallSignPresent == 1) {
        const int interval = r.m_Words12[0];
        const QByteArray line = QString::asprintf("SET,RADIO.CALLSIGN,%d|%d|", interval > 0 ? 1 : 0, interval)
                                    .toLatin1() +
                                r.GetCallSignMessage().toLatin1();
        if (send(line) != kAccepted)
            return 1;
    }
    return 0;
}

// The radio is the receiver's own: switch the data link to it, then read
// or write its settings as the job asks.
int G2Pellago2::radioLinkStep(int job)
{
    WaitText(G2Text(15156));
    int count = send("SET,DEVICE.CUR_DATALINK,UHF", 5, 4, m_UhfRetryMs);
    if (job == 4)
        count += writeRadio();
    else if (job == 3)
        count += readRadio();
    return count;
}
