#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// One $PTVQ reply (or standard NMEA sentence) read into a small result;
// the driver applies it. Every reader takes the whole sentence and gives
// nullopt when the sentence is not of its word or shape. Absent fields
// stay nullopt so that the driver leaves their targets unchanged.
namespace tolvane {

template <class T> using Opt = std::optional<T>;

// Field access by number (1 = the head) on a sentence cut at its '*'.
class Fields
{
public:
    explicit Fields(QByteArrayView sentence);
    int count() const { return int(m_fields.size()); }
    Opt<QString> text(int n) const;
    // Leading digits as the receiver's C reader takes them ("12x" -> 12).
    Opt<int> integer(int n) const;
    // Only a field that is a whole number.
    Opt<int> strictInteger(int n) const;
    Opt<double> number(int n) const;
    bool is(int n, const char* text) const;
    bool reply(const char* word) const { return is(1, "$PTVQR") && is(2, word); }

private:
    QList<QByteArray> m_fields;
    bool m_checksum = false;
};

struct AckReply
{
    QString word;           // field 3
    Opt<int> code;          // field 4 when it is a number
    bool codePresent = false;
    int verdict = 1;        // 0 only for the code 0
};
Opt<AckReply> ReadAck(const Fields& f);

// The payload of an "RTM" reply: at most what lies between the fifth comma
// and the "*xx\r\n"; nullopt when the count is missing, negative or runs
// past the sentence.
Opt<QByteArray> ReadRtm(QByteArrayView sentence);

struct TpvReply
{
    Opt<QString> time, date;
    Opt<int> latency, invalid, code;
    Opt<double> latitude, longitude, height, sdLat, sdLon, sdHeight;
    Opt<double> speedKnots, course, hdop, vdop;
    Opt<int> used;
};
Opt<TpvReply> ReadTpv(const Fields& f);

struct PosTiltReply
{
    Opt<QString> time, date;
    double covariance[6] = {};   // xx xy xz yy yz zz
    double latitude = 0, longitude = 0;
    Opt<double> height;
    Opt<int> latency, code, flag9, flag10;
    int used = 0;
    bool usedPresent = false;
    Opt<int> tiltStatus;
    bool tiltBlock = false;
    double tiltX = 0, tiltY = 0, heading = 0;   // degrees
    Opt<double> sdLat, sdLon, sdHeight;
};
// Needs at least 23 fields.
Opt<PosTiltReply> ReadPosTilt(const Fields& f);

struct PosVectorReply
{
    bool vectorPresent = false;  // field 11 is 7 and the solution is fixed or float
    double covariance[6] = {};
    double rover[3] = {};        // earth-centred X Y Z
};
Opt<PosVectorReply> ReadPosVector(const Fields& f);

struct GgaReply
{
    Opt<int> baseId;
};
// "$GNGGA"/"$GPGGA" of exactly 16 fields.
Opt<GgaReply> ReadGga(const Fields& f);

struct SatelliteEntry
{
    int prn = 0, azimuth = 0, elevation = 0, system = 0;
    bool used = false;
};
struct SvpReply
{
    bool countPresent = false;
    QList<SatelliteEntry> satellites;   // complete entries only
};
Opt<SvpReply> ReadSvp(const Fields& f);

struct RtdReply
{
    bool corrections = false;   // field 3 above 0
    Opt<double> ageSeconds;
    Opt<int> quality;
    Opt<QString> format;
};
Opt<RtdReply> ReadRtd(const Fields& f);
// The same with the format names of another receiver generation.
Opt<RtdReply> ReadRtd(const Fields& f, QString (*formatText)(int code));

struct BaseReply
{
    Opt<double> latitude, longitude, height;
};
Opt<BaseReply> ReadRtp(const Fields& f);
// "RTK": verdict 0 when fields 3 and 4 are present; the base position only
// for field 3 = 0 and field 4 = 1.
struct RtkReply
{
    int verdict = 1;
    Opt<BaseReply> base;
};
Opt<RtkReply> ReadRtk(const Fields& f);

struct CfgReply
{
    int code = 0;
    int verdict = 1;
    Opt<int> value;              // field 4 of the integer options
    int constellations = 0;      // code 64
    // code 32768
    bool radio = false;
    int radioType = 0, radioValue = 0;
    Opt<int> protocol, fec, bandwidth, power;
    struct Channel { int number; double mhz; };
    QList<Channel> channels;
    bool defaultChannel = false;
};
Opt<CfgReply> ReadCfg(const Fields& f);

// Battery levels as texts, by slot; the two-battery models skip field 5.
Opt<QList<std::pair<int, QString>>> ReadBat(const Fields& f, bool twoBatteries);

struct MstReply
{
    bool known = false;
    std::uint64_t total = 0;
    Opt<std::uint64_t> free;     // nullopt when the used space exceeds the total
    int verdict = 1;
};
Opt<MstReply> ReadMst(const Fields& f);

struct InfReply
{
    int model = -1;
    Opt<QString> serial;
    Opt<int> type;
    QList<std::pair<int, QString>> info;   // slot, text
    int permittedSystems = 0;
    bool modemDefault = false, tiltDefault = false;
};
// More than 6 fields.
Opt<InfReply> ReadInf(const Fields& f);
// The display text of a receiver model code of the INF reply.
QString ModelName(int code);

struct MsgReply
{
    Opt<QString> text;   // field 7 when the count is above 0
};
Opt<MsgReply> ReadMsg(const Fields& f);
// The message as compared: lower case, no full stops.
QString NormalisedMessage(const QString& text);

struct DirReply
{
    bool lastPage = true;
    struct Entry { QString name; std::uint64_t sizeKb; QString time, date; };
    QList<Entry> files;
};
Opt<DirReply> ReadDir(const Fields& f);

struct DeviceEntry
{
    int id = 0, type = 0;
    QString name;   // vertical bars removed
};
struct DpmReply
{
    bool countPresent = false;
    QList<DeviceEntry> devices;   // complete triples only
};
Opt<DpmReply> ReadDpm(const Fields& f);

// The radio channel report: field 5 must be 1, then the radio's name and
// the channel number.
struct DctReply
{
    QString radio;
    int channel = 0;
};
Opt<DctReply> ReadDct(const Fields& f);
// The channel numbers a receiver radio of that name offers; empty for a
// radio we do not know.
QList<int> RadioChannelNumbers(const QString& radio);

// PRT baud code to the NMEA output dialog's baud-rate bit.
int BaudBitFromCode(int code);

// NET 103: the mountpoint names, those unsafe to send back dropped.
QList<QString> ReadNetNames(const Fields& f);
// NET 104: one source-table entry as an "STR;" line.
Opt<QString> ReadNetEntry(const Fields& f);

} // namespace tolvane
