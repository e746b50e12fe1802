// Raw logging and the receiver's files of G2Hemisphere2: the SD card of the
// module behind port C (model 0x40004, logging port M) or the receiver's own
// flash (logging port T).

#include "gnss/drivers/other/G2Hemisphere2.h"

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/G2WaitCursor.h"
#include "gnss/drivers/other/HemisphereCommon.h"

using hemisphere::Printed;

namespace {

constexpr std::uint32_t kModelRelay = 0x40004;
constexpr int kTextTitle = 26804;
constexpr int kTextNotStarted = 35578;
constexpr int kTextRefusedFileName = 93181;
// The rest of a listing follows the first line it accepts.
constexpr int kListingSettleMs = 700;
// Name and ".bin" in the receiver's name field.
constexpr int kFileNameMax = 99;

} // namespace

// The SD card belongs to the module, so its commands are wrapped in a relay to port C; the flash
// is addressed directly. The replies begin with "$>JSD" or "$>JFLASH", which is how MediumRules
// tells them apart.
QByteArray G2Hemisphere2::MediumPrefix() const
{
    return Model() == kModelRelay ? QByteArray("$JRELAY,PORTC,$JSD") : QByteArray("$JFLASH");
}

// The letter is appended to "PORT" in the commands, giving PORTM or PORTT, the two names that the
// Prompt rule also looks for.
QByteArray G2Hemisphere2::LogPort() const
{
    return Model() == kModelRelay ? QByteArray("M") : QByteArray("T");
}

// The value is cleared first, so a query without an answer reads as no medium, not as the result
// of an earlier query.
int G2Hemisphere2::IsMediumPresent()
{
    m_MediumPresent = 0;
    Send(MediumPrefix() + ",QUERYCONNECT");
    return m_MediumPresent.load();
}

// This relies on an earlier IsMediumPresent and does not query the medium itself. The number is
// not returned: MediumRules puts the free space into m_FileList.
int G2Hemisphere2::GetMemoryInfo()
{
    if (m_MediumPresent.load() != 1)
        return 0;
    const bool ok = Send(MediumPrefix() + ",FREESPACE") == kAccepted;
    Pause(200);
    return ok ? 1 : 0;
}

// While m_FileListing is 1, MediumRules reads every medium reply as a file entry. The first entry
// passes the command and ends Send; the others arrive during the pause. The result is 1 even for
// an empty or refused listing.
int G2Hemisphere2::RequestFileList()
{
    G2WaitCursor cursor;
    {
        std::lock_guard<std::mutex> g(m_StateLock);
        m_FileList.RemoveAllFiles();
        m_FileListing = 1;
    }
    if (Send(MediumPrefix() + ",DIR", 2) == kAccepted)
        Pause(kListingSettleMs);
    {
        // Listing has to end before GetRawLogFileName below, whose replies would otherwise be
        // added to the list as files.
        std::lock_guard<std::mutex> g(m_StateLock);
        m_FileListing = 0;
    }
    QString name;
    if (GetRawLogFileName(&name) == 1)
        m_FileList.SetCurrentFile(name);
    return 1;
}

// When no medium is found the result is 0, but the name still gets a text to display. If the
// medium is there and the name query fails, the name is empty.
int G2Hemisphere2::GetRawLogFileName(QString* name)
{
    QString out;
    int result = 0;
    if (IsMediumPresent() == 1) {
        Pause(100);
        if (Send(MediumPrefix() + ",FILE,NAME") == kAccepted) {
            out = LogFileName();
            result = 1;
        }
    } else {
        out = Model() == kModelRelay ? QStringLiteral("<no sd-card>") : QStringLiteral("<no flash>");
    }
    if (name)
        *name = out;
    return result;
}

// This form works on its own copy of the name, so the caller does not see the ".bin" that the
// other form appends.
int G2Hemisphere2::StartRawLogging(const char* fileName, int rateCode, int)
{
    QByteArray name(fileName ? fileName : "");
    return StartRawLogging(name, rateCode);
}

int G2Hemisphere2::StartRawLogging(QByteArray& fileName, int rateCode)
{
    const int ms = GetRateMs(rateCode);
    // The 4 leaves room for ".bin": 95 characters pass, 96 are refused. The test of the interval
    // also protects the division below from zero.
    if (!IsSafeFileName(fileName) || fileName.size() + 4 > kFileNameMax || ms <= 0) {
        ShowMessage(G2Text(kTextTitle), G2Text(kTextRefusedFileName).arg(QString::fromLatin1(fileName)));
        return 0;
    }
    // Messages are requested by rate, not by interval: 200 ms becomes 5.0 Hz.
    const double hz = 1000.0 / ms;
    // The caller's array is changed here and holds the full file name afterwards, even if logging
    // fails later.
    fileName += ".bin";
    const QByteArray prefix = MediumPrefix(), port = LogPort();
    const bool relay = Model() == kModelRelay;
    // With APPEND an existing file of that name is continued.
    bool ok = Send(prefix + ",FILE,NAME," + fileName + ",APPEND", 7) == kAccepted;
    if (relay)
        ok = Send(prefix + ",FILE,OPEN") == kAccepted && ok;
    if (!ok)
        return LoggingFailed();
    // The receiver keeps the antenna height in the log; the "\n" is its own
    // two characters, not a line end.
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    Send(Printed("$JRELAY,PORT%s,$JSITERECORD,AntHt(APC)=%.03lfm\\n", port.constData(), antenna), 1);
    // With REPLYPORT the answers go to the logging port and so into the file, where they describe
    // the receiver. Their verdicts are therefore not looked at.
    if (relay)
        for (const char* c : {"$JI", "$JT", "$JK", "$JAPP", "$JSHOW"})
            Send(Printed("%s,REPLYPORT%s", c, port.constData()), 1);
    Send(Printed("$JMODES,REPLYPORT%s", port.constData()), 1);
    Pause(100);
    // These relayed commands get no reply of their own. The Prompt rule accepts the bare prompt
    // for them because the line names PORTM or PORTT.
    ok = Send(Printed("$JRELAY,PORTC,$JASC,GPGGA,%.1lf,PORT%s", hz, port.constData()), 300) == kAccepted;
    // All messages are requested even after a refusal, but a single refusal is enough to undo the
    // whole start through LoggingFailed.
    for (int message : {94, 95, 76, 65, 66})
        ok = Send(Printed("$JRELAY,PORTC,$JBIN,%d,%.1lf,PORT%s", message, hz, port.constData())) == kAccepted && ok;
    return ok ? 1 : LoggingFailed();
}

// Ends a start that got only part of the way: the messages are switched off first, then the file
// is closed. It returns 0 so that callers can return its result directly.
int G2Hemisphere2::LoggingFailed()
{
    Send(Printed("$JOFF,PORT%s", LogPort().constData()), 1);
    Send(MediumPrefix() + ",FILE,CLOSE");
    ShowMessage(G2Text(kTextTitle), G2Text(kTextNotStarted));
    return 0;
}

// The data is switched off before the file is closed. For the SD card only the close decides the
// result; for the flash both commands must be accepted.
int G2Hemisphere2::StopRawLogging()
{
    if (Model() == kModelRelay) {
        Send("$JOFF,PORTM", 1);
        return Send("$JRELAY,PORTC,$JSD,FILE,CLOSE") == kAccepted ? 1 : 0;
    }
    const bool off = Send("$JOFF,PORTT") == kAccepted;
    const bool closed = Send("$JFLASH,FILE,CLOSE") == kAccepted;
    return off && closed ? 1 : 0;
}

// A "*" is not sent to the receiver as a wildcard. It stands for the names of the last listing,
// which are deleted one by one, so files missing from that listing stay.
int G2Hemisphere2::DeleteFiles(const char* name, int)
{
    const QByteArray wanted(name ? name : "");
    QList<QByteArray> names;
    if (wanted == "*") {
        // The names are copied so that the lock is free while commands are sent. MediumRules takes
        // the same lock on the reader thread and could not handle the replies otherwise.
        std::lock_guard<std::mutex> g(m_StateLock);
        for (int i = 0; i < m_FileList.GetFileCount(); ++i)
            names.append(m_FileList.GetFile(i)->m_Name.toLatin1().left(199));
    } else {
        names.append(wanted);
    }
    // Names from the receiver's listing are checked as a typed one is.
    for (const QByteArray& n : names)
        if (!IsSafeFileName(n)) {
            // One refused name stops the whole request before the first deletion.
            ShowMessage(G2Text(kTextTitle), G2Text(kTextRefusedFileName).arg(QString::fromLatin1(n)));
            return 0;
        }
    bool ok = true;
    for (const QByteArray& n : names)
        ok = Send(MediumPrefix() + ",FILE,DELETE," + n) == kAccepted && ok;
    // The list is emptied even when a deletion was refused, so a new listing is needed to see what
    // is left.
    if (wanted == "*") {
        std::lock_guard<std::mutex> g(m_StateLock);
        m_FileList.RemoveAllFiles();
    }
    return ok ? 1 : 0;
}
