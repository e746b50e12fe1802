// Raw logging to the receiver's memory as the log group "quorvex",
// occupation marks in the recording, and the receiver's files; the OEM4/5
// and OEM6 boards share these commands and their logs.
#include "gnss/drivers/binarylog/G2Novatel5.h"

#include <QByteArray>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/binarylog/SendHex.h"

namespace {

constexpr int kFileNameLength = 64;
constexpr int kSiteNameLength = 32;

// The string comes by value, so the caller's copy keeps its quotes. Quotes go wherever they stand,
// not just at the ends: "a"b" becomes ab.
QString unquoted(QString s)
{
    return s.remove(u'"');
}

} // namespace

int G2Novatel5::GetMemoryInfo()
{
    // The answer is the #FILECHANNELA log itself: readFileLogs stores the space figures and the
    // current file name and then accepts. A bare <OK does not end the wait, because
    // ProcessReceivedData ignores it for a command holding both "log" and "once".
    return SendCommandLine("log filechannela once") == kAccepted ? 1 : 0;
}

int G2Novatel5::RequestFileList()
{
    StopOutput();
    // Each refresh lists the files anew rather than after the last list.
    m_FileList.RemoveAllFiles();
    // readFileLogs accepts this at the #DIRENTA line with sequence 0, so the lines before it are
    // already in m_FileList by the time the call succeeds.
    const ReplyVerdict r = SendCommandLine("log direnta once", 15);
    // Restarted before the verdict is looked at, so that a refused or unanswered listing gets its
    // position output back too.
    StartPositionOutput();
    return r == kAccepted ? 1 : 0;
}

int G2Novatel5::GetRawLogFileName(QString* name)
{
    // The name is handed out even when this request fails; it is then the one from the last
    // #FILECHANNELA, and the return value tells the two cases apart. The lock below pairs with the
    // one in readFileLogs, which writes the name on the reader thread.
    const int r = GetMemoryInfo();
    if (name) {
        std::lock_guard<std::mutex> g(m_FileLock);
        *name = m_CurrentFile;
    }
    return r;
}

int G2Novatel5::StartRawLogging(const char* fileName, int rateCode, int)
{
    const QByteArray name(fileName ? fileName : "");
    // The name goes inside quotes into a receiver command: one that could
    // end the quotes or the line is refused, nothing sent.
    if (!novatel::IsSafeCommandName(name, true, kFileNameLength))
        return 0;
    // GetRateMs gives milliseconds and the log command takes seconds: 200 becomes 0.2 and is sent
    // as "0.200".
    const double interval = GetRateMs(rateCode) * 0.001;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    // The order counts: the group is stopped, then cleared, then filled, so that the new recording
    // does not start from an earlier set of logs. A refusal of one of these lines does not end the
    // method.
    for (const char* c : {"groupuse stop quorvex", "group clear", "grouplog add quorvex file almanacb onchanged 0.0",
                          "grouplog add quorvex file ionutcb onchanged 0.0",
                          "grouplog add quorvex file bestposb onchanged 30.0"})
        SendCommandLine(c);
    sendText(QString::asprintf("grouplog add quorvex file rangecmpb ontime %.3f", interval).toLatin1());
    for (const char* c : {"grouplog add quorvex file rawephemb onchanged 0.0", "groupecutoff set quorvex 0"})
        SendCommandLine(c);
    sendText(QString::asprintf("groupantheight set quorvex %.3f", antenna).toLatin1());
    for (const char* c : {"groupantsn clear quorvex", "groupsitename clear quorvex", "groupmode set quorvex kinematic",
                          "groupposave clear quorvex"})
        SendCommandLine(c);
    // The group only records once "groupuse start" is taken: its verdict is
    // the result, so a refused start does not look like logging.
    return sendText("groupuse start quorvex file \"" + name + '"') == kAccepted ? 1 : 0;
}

int G2Novatel5::StopRawLogging()
{
    QString current;
    GetRawLogFileName(&current);
    // An empty name skips the check below, and the close command then goes out with empty quotes.
    const QByteArray name = current.toLatin1();
    // The name is the receiver's own, but it still goes into a command.
    if (!name.isEmpty() && !novatel::IsSafeCommandName(name, true, kFileNameLength))
        return 0;
    return sendText("logfile close \"" + name + '"') == kAccepted ? 1 : 0;
}

int G2Novatel5::MarkOccupation(int kind, const char* pointName, const char*)
{
    const structProfileG2* p = GetProfile();
    // With no recording running there is nothing to mark, and that counts as success.
    if (!p || p->RawLogging.Active != 1)
        return 1;
    if (kind == 0) {
        // Gives up an occupation that may still be open; its verdict is left out of the result,
        // since there may be none.
        SendCommandLine("site cancel");
        // The occupation starts under the name "temp"; the later call with kind 1 replaces it
        // through siteupdatename.
        return SendCommandLine("site enter temp") == kAccepted ? 1 : 0;
    }
    const QByteArray name(pointName ? pointName : "");
    if (kind != 1 || name.isEmpty())
        return 1;
    // Unquoted in the command: a blank or separator would start another field.
    if (!novatel::IsSafeCommandName(name, false, kSiteNameLength))
        return 0;
    const double antenna = Config() ? Config()->GetAntennaHeight(1) : 0.0;
    int ok = sendText("siteupdatename set " + name) == kAccepted ? 1 : 0;
    // Joined with & so that the command is sent even after an earlier refusal; && with ok in front
    // would skip it.
    ok = (sendText(QString::asprintf("siteupdateantheight set %.3f", antenna).toLatin1()) == kAccepted ? 1 : 0) & ok;
    ok = (SendCommandLine("siteupdateanttype clear") == kAccepted ? 1 : 0) & ok;
    // Comes last, because the name and antenna updates above apply to the site that is still
    // entered.
    SendCommandLine("site leave");
    return ok;
}

int G2Novatel5::DeleteFiles(const char* fileName, int)
{
    const QByteArray name(fileName ? fileName : "");
    // Just the single character "*" means all files, and it is caught ahead of the name check.
    if (name == "*")
        return SendCommandLine("del all") == kAccepted ? 1 : 0;
    if (!novatel::IsSafeCommandName(name, true, kFileNameLength))
        return 0;
    return sendText("del file \"" + name + '"') == kAccepted ? 1 : 0;
}

G2DateTime G2Novatel5::MakeFileDateTime(const QString& date, const QString& time)
{
    // A time may arrive without its leading zeros: "93005" becomes "093005", which is 09:30:05. A
    // longer text is not cut and fails the size test below.
    const QString t = time.rightJustified(6, u'0');
    const auto part = [](const QString& s, int from, int n) { return s.mid(from, n).toInt(); };
    G2DateTime out;
    if (date.size() != 8 || t.size() != 6 ||
        out.SetDateTime(part(date, 0, 4), part(date, 4, 2), part(date, 6, 2), part(t, 0, 2), part(t, 2, 2),
                        part(t, 4, 2)) != 1)
        return G2DateTime::GpsEpoch();
    return out;
}

void G2Novatel5::readFileLogs(const novatel::LogLine& line, int* verdict)
{
    const QString& s = line.text;
    const QString pending = PendingText();
    const auto asks = [&](const char* log) { return pending.contains(QLatin1String(log), Qt::CaseInsensitive); };
    if (line.name == u"#FILECHANNELA") {
        std::uint64_t total = 0, free = 0;
        if (GetFieldUInt64(s, 2, &total) == 1)
            m_FileList.SetTotalSpace(total / 1024);
        // Both figures are stored in whole units of 1024, so 2048 becomes 2 and 1000 becomes 0.
        if (GetFieldUInt64(s, 5, &free) == 1)
            m_FileList.SetFreeSpace(free / 1024);
        QString current;
        // A log without this field clears the name instead of leaving the previous file as the
        // current one.
        if (GetField(s, 12, current) != 1)
            current.clear();
        {
            std::lock_guard<std::mutex> g(m_FileLock);
            m_CurrentFile = unquoted(current);
        }
        if (asks("filechannela"))
            *verdict = kAccepted;
        return;
    }
    if (line.name != u"#DIRENTA")
        return;
    QString name;
    // A line without a file name adds nothing but still reaches the sequence test below, so an
    // empty directory also completes the request.
    if (GetField(s, 2, name) == 1 && !unquoted(name).isEmpty()) {
        G2DataFile file;
        file.m_Name = unquoted(name);
        std::uint64_t size = 0;
        if (GetFieldUInt64(s, 3, &size) == 1)
            file.m_Size = int(size / 1024);
        QString date, time;
        if (GetField(s, 5, date) == 1 && GetField(s, 6, time) == 1 && !date.isEmpty() && !time.isEmpty())
            file.m_DateTime = MakeFileDateTime(date, time);
        m_FileList.AddFile(file);
    }
    // The sequence number reaches 0 with the last line of a listing, so the current file is set
    // once the list is full.
    if (line.sequence == 0) {
        std::lock_guard<std::mutex> g(m_FileLock);
        m_FileList.SetCurrentFile(m_CurrentFile);
        if (asks("direnta"))
            *verdict = kAccepted;
    }
}
