// The Pyrlo receiver's own drive: the file list of A:\datalog, its space,
// formatting, raw logging to file handle FH1 and deleting files, with the
// replies these commands cause.
#include "gnss/drivers/other/G2Pyrlo.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "gnss/config/structProfileG2.h"
#include "gnss/core/G2Texts.h"
#include "gnss/core/G2WaitCursor.h"

namespace {

// Sends the drive commands and reads the lines they bring back. A method sends a command and
// waits, while ProcessFileReply takes the reply lines, fills m_FileList under the G2MutexForData
// lock and says when the wait is over. RequestFileList is the base of the others: starting a log
// and deleting files both go through it to learn which file is being written. The order inside it
// matters, since the listing proposes a current file and the log status that follows may withdraw
// it.
constexpr std::uint32_t kModelRadio = 0x20000001;
constexpr int kTitleLogging = 26804;
constexpr int kTextCannotStart = 35578;
constexpr int kTextCurrentKept = 93223;
constexpr int kTitleDelete = 93224;
constexpr int kTextRateLimited = 93225;
// Longest file name the drive's file system gives.
constexpr int kMaxFileName = 255;
// Bounds the polling after a format, with pauses of 500 ms, and after a log start, with pauses of
// 1000 ms: at most 2.5 and 5 seconds of pause, plus the waits for replies.
constexpr int kStatusTries = 5;

// The drive's listing is lower-case on deletion; a name that could end the
// quoted argument or reach another folder is never sent.
bool IsSendableFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxFileName)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Control characters are refused as well, because a line break inside the name would cut
        // the command in two.
        if (u < 32 || u == 127 || u == u'"' || u == u'\\' || u == u'/')
            return false;
    }
    return true;
}

// Makes drive and status separate fields: "[LOGFILE]A: RUNNING" becomes "[LOGFILE]A:,RUNNING",
// with the drive as field 2 and the status as field 3.
QString DriveComma(QString line)
{
    line.replace(QStringLiteral("A: "), QStringLiteral("A:,"));
    line.replace(QStringLiteral("B: "), QStringLiteral("B:,"));
    return line;
}

// "month/day/year hour:minute:second size name" of a listing line; false
// when a value is missing, the name is too long or the date is not one.
bool ParseListedFile(const QByteArray& text, G2DataFile* file)
{
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, at = 0;
    long long size = 0;
    // %n is not counted in the result, so seven values mean a full match, and at > 0 proves that
    // the scan got as far as the name. "3/14/24 09:05:00 2048000 site1.gps" gives the year 2024, a
    // size of 2000 and the name site1.gps.
    if (std::sscanf(text.constData(), "%d/%d/%d %d:%d:%d %lld %n", &month, &day, &year, &hour, &minute, &second,
                    &size, &at) != 7 ||
        at <= 0)
        return false;
    QByteArray name = text.mid(at);
    // The name ends at the first blank; whatever follows it on the line is dropped.
    const qsizetype end = name.indexOf(' ');
    if (end >= 0)
        name.truncate(end);
    name = name.trimmed();
    if (month <= 0 || day <= 0 || size < 0 || name.isEmpty() || name.size() > kMaxFileName)
        return false;
    // A two-digit year is taken as 20xx.
    if (year < 100)
        year += 2000;
    file->m_Name = QString::fromLatin1(name);
    file->m_DateTime = G2DateTime(year, month, day, hour, minute, second);
    // Whole KiB, rounded down, so a file below 1024 bytes has size 0; larger values than an int
    // can hold are capped.
    const long long kib = size / 1024;
    file->m_Size = kib > INT_MAX ? INT_MAX : int(kib);
    file->m_Current = 0;
    return true;
}

} // namespace

// Returns 1 when the reply ends the wait, 0 when more lines are expected and -1 when the header is
// not one handled here. The verdict counts for the command once the wait ends.
int G2Pyrlo::ProcessFileReply(const QString& rawLine, const QString& header, const QString& pending, int* verdict)
{
    const QString line = rawLine.toUpper();
    QString word, p2;
    GetReplyField(pending, 1, word);
    GetReplyField(pending, 2, p2);
    p2 = p2.trimmed();

    // Tested before the comparison of header and pending word, because the listing may arrive
    // under [PIOFSDIR] although [FSDIR] was sent.
    if ((header == u"[FSDIR]" || header == u"[PIOFSDIR]") && word == u"[FSDIR]") {
        *verdict = kAccepted;
        std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
        // A file line holds a date and therefore a slash; lines without one are the listing's
        // head, its foot or an error.
        if (!line.contains(u'/')) {
            if (line.contains(u"VOLUME SERIAL NUMBER")) {
                // The head of the listing forgets the last name, so an empty folder ends with no
                // current file.
                m_ListedFile.clear();
                return 0;
            }
            if (line.contains(u"DIR(S)")) {
                // The foot of the listing closes the wait. The last file listed is taken as the
                // current one until the log status says otherwise.
                m_FileList.SetCurrentFile(m_ListedFile);
                return 1;
            }
            if (line.contains(u"DRIVE NOT SELECTED")) {
                m_ListedFile.clear();
                m_FileList.SetCurrentFile(QString());
                *verdict = kRefused;
                return 1;
            }
            return 0;
        }
        if (line.contains(u"<DIR>"))
            return 0;
        // Cut from the raw line, since the upper-case copy would lose the case of the names. The
        // 10 characters are the length of "[PIOFSDIR]".
        QString text = header == u"[PIOFSDIR]" ? rawLine.mid(10) : rawLine;
        // The relayed line may still carry the listing's own word.
        if (text.startsWith(QStringLiteral("[FSDIR]"), Qt::CaseInsensitive))
            text = text.mid(7);
        else if (header == u"[FSDIR]")
            return 0;
        G2DataFile file;
        // A line that does not parse is passed over and leaves the last listed name as it was.
        if (ParseListedFile(text.trimmed().toLatin1(), &file)) {
            m_FileList.AddFile(file);
            m_ListedFile = file.m_Name;
        }
        return 0;
    }
    if (header != word)
        return -1;
    if (header == u"[LOGFILE]") {
        *verdict = kRefused;
        const QString l = DriveComma(line);
        QString drive, status;
        if (!GetReplyField(l, 2, drive) || !GetReplyField(l, 3, status))
            return 0;
        drive = drive.trimmed();
        // A status for another drive than the one asked about does not end the wait. A plain
        // "[LOGFILE]" names no drive and takes the first that answers.
        if (!p2.isEmpty() && p2 != drive)
            return 0;
        *verdict = kAccepted;
        status = status.trimmed();
        // Running keeps the current file that the listing set; stopped and error both clear it
        // below.
        if (status.startsWith(u"RUNNING"))
            return 1;
        const bool stopped = status.startsWith(u"STOPPED");
        const bool error = status.startsWith(u"ERROR");
        if (!stopped && !error)
            return 0;
        {
            std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
            m_ListedFile.clear();
            m_FileList.SetCurrentFile(QString());
        }
        // An error ends the wait at once rather than after its time-out.
        if (error)
            *verdict = kRefused;
        return 1;
    }
    if (header == u"[FSDRIVE]") {
        QString l = line;
        // The colon becomes a separator, so the drive is read as "A" and the colon of the asked
        // drive is removed to match.
        l.replace(u':', u',');
        if (CountReplyFields(l) != 7)
            return 0;
        QString drive, freeText, totalText;
        if (!GetReplyField(l, 2, drive))
            return 0;
        QString asked = p2;
        asked.remove(u':');
        if (!asked.isEmpty() && asked != drive.trimmed())
            return 0;
        if (!GetReplyField(l, 5, freeText))
            return 0;
        const auto kib = [](QString t, qint64* out) {
            // Drops a three-character unit from the end, so "1234 KB" leaves 1234. A text that is
            // no number, or a negative one, leaves the target untouched.
            t.chop(3);
            bool ok = false;
            const qint64 v = t.trimmed().toLongLong(&ok);
            if (ok && v >= 0)
                *out = v;
            return ok && v >= 0;
        };
        qint64 value = 0;
        if (kib(freeText, &value))
            m_FileList.SetFreeSpace(std::uint64_t(value));
        if (GetReplyField(l, 7, totalText) && kib(totalText, &value))
            m_FileList.SetTotalSpace(std::uint64_t(value));
        *verdict = kAccepted;
        return 1;
    }
    if (header == u"[FSFORMAT]") {
        const QString l = DriveComma(rawLine);
        QString drive, text;
        GetReplyField(l, 2, drive);
        GetReplyField(l, 3, text);
        text.remove(u'"');
        drive = drive.trimmed().toUpper();
        // Each progress line of the drive is shown to the user; only the one that begins with
        // "FORMATTING DONE" ends the wait.
        if (drive == u"A:" || drive == u"B:")
            WaitText(text.trimmed());
        *verdict = kAccepted;
        return text.trimmed().toUpper().startsWith(u"FORMATTING DONE") ? 1 : 0;
    }
    return -1;
}

int G2Pyrlo::GetMemoryInfo()
{
    // No drive is named, so the reply of either drive is accepted.
    return Send("[FSDRIVE]") == kAccepted ? 1 : 0;
}

int G2Pyrlo::RequestFileList()
{
    G2WaitCursor cursor;
    StopOutput();
    const bool drive = Send("[FSDRIVE]A:") == kAccepted;
    const bool folder = Send("[FSCD]\"\\datalog\"") == kAccepted;
    {
        // The lock is released before [FSDIR] is sent, because ProcessFileReply takes the same
        // mutex to store the answer. The list is emptied here since the reader only appends;
        // without this a second request would list the files twice.
        std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
        m_FileList.RemoveAllFiles();
        m_ListedFile.clear();
    }
    const bool listed = Send("[FSDIR]A:") == kAccepted;
    const bool ok = drive && folder && listed;
    if (ok)
        Send("[LOGFILE]");
    StartPositionOutput();
    return ok ? 1 : 0;
}

// Returns 1 with the name of the file being written. A result of 0 comes with "<auto-name>" when
// the list was read but no log runs, and with an empty name when the list could not be read.
int G2Pyrlo::GetRawLogFileName(QString* name)
{
    const int listed = RequestFileList();
    QString current;
    if (listed == 1) {
        std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
        current = m_FileList.GetCurrentFile();
    }
    const int result = listed != 1 ? listed : current.isEmpty() ? 0 : 1;
    if (listed == 1 && current.isEmpty())
        current = QStringLiteral("<auto-name>");
    if (name)
        *name = current;
    return result;
}

int G2Pyrlo::FormatMemory()
{
    StopOutput();
    // Only an outright refusal counts against the format. If no reply came in time, the status
    // polls below decide whether the drive is back.
    const ReplyVerdict format = Send("[FSFORMAT]A:,FAT", m_FileWaits.Format);
    ReplyVerdict status = kNoReply;
    for (int i = 0; i < kStatusTries && status != kAccepted; ++i) {
        Pause(500);
        status = Send("[LOGFILE]", m_FileWaits.Status);
    }
    StartPositionOutput();
    // A drive that refused the format, or a receiver that never answered
    // after it, has not been formatted as far as anyone knows.
    return format != kRefused && status == kAccepted ? 1 : 0;
}

// The command is a printf format. One without a placeholder ignores the number, so fixed commands
// can take the same way; "%0.2lf" with 0.2 prints 0.20.
int G2Pyrlo::SendFh1(const char* command, double interval)
{
    const QByteArray c = QString::asprintf(command, interval).toLatin1();
    return Send(c, m_FileWaits.Status) == kAccepted ? 1 : 0;
}

int G2Pyrlo::StartRawLogging(const char*, int rateCode, int)
{
    StopOutput();
    double interval = GetRateMs(rateCode) * 0.001;
    const QByteArray rateText = m_Hardware.m_Options[5].toLatin1();
    char* end = nullptr;
    const long rate = std::strtol(rateText.constData(), &end, 10);
    // The option text begins with the highest rate, for example "5Hz / 5Hz", and strtol stops at
    // the unit. A wish of 0.05 s is then raised to 0.2 s after a message. The small margin keeps
    // rounding from raising it for an equal rate, and a text without a positive number sets no
    // limit.
    if (end != rateText.constData() && rate > 0 && 1.0 / double(rate) - interval > 0.000001) {
        ShowMessage(G2Text(kTitleLogging), G2Text(kTextRateLimited).arg(rate));
        interval = 1.0 / double(rate);
    }
    // The outputs to FH1 are cleared before the log opens, and the log is not started if that was
    // refused.
    bool ok = Send("[OUTPUT]NONE,,,FH1") == kAccepted;
    ok = ok && Send("[LOGFILE]A:,START", m_FileWaits.StartLog) == kAccepted;
    if (!ok) {
        ShowMessage(G2Text(kTitleLogging), G2Text(kTextCannotStart));
    } else {
        // Gives the receiver time to open the file; the outputs are requested after the last try
        // whatever the status was.
        ReplyVerdict status = kNoReply;
        for (int i = 0; i < kStatusTries && status != kAccepted; ++i) {
            Pause(1000);
            status = Send("[LOGFILE]", m_FileWaits.Status);
        }
        if (SendCommandLine("[OUTPUT]EPHEM1B,ONCE,,FH1", 0, m_FileWaits.Status, 5, 250) != kAccepted)
            ok = false;
        // SendFh1 formats every entry with one double, so an entry may hold at most one %lf
        // placeholder and no other percent sign.
        static const char* const kSet[] = {"[OUTPUT]EPHEM1B,ONCHANGE,,FH1",
                                           "[OUTPUT]ALM1B,ONCE,,FH1",
                                           "[OUTPUT]ALM1B,ONCHANGE,,FH1",
                                           "[OUTPUT]PVT1B,ONTIME,%0.2lf,FH1",
                                           "[OUTPUT]MEAS1B,ONTIME,%0.2lf,FH1",
                                           "[OUTPUT]CHNLSTATUS1B,ONTIME,%0.2lf,FH1",
                                           "[OUTPUT]ECHODGPSB,ONCHANGE,,FH1",
                                           "[OUTPUT]MSGPRODUCTINFO,ONTIME,60,FH1",
                                           "[OUTPUT]MSGVERSION,ONTIME,60,FH1",
                                           "[OUTPUT]RTKSTATUS1B,ONTIME,%0.2lf,FH1",
                                           "[OUTPUT]RADIOSTAT,ONTIME,10,FH1",
                                           "[OUTPUT]A2DA,ONCHANGE,,FH1",
                                           "[OUTPUT]BASEINFOA,ONCHANGE,,FH1",
                                           "[OUTPUT]NAVSTATUSA,ONCHANGE,,FH1",
                                           "[OUTPUT]PANICA,ONCHANGE,,FH1"};
        // A refused entry turns the result to 0, but the remaining ones are still requested and
        // the log goes on.
        for (const char* c : kSet)
            if (SendFh1(c, interval) != 1)
                ok = false;
        if (Model() == kModelRadio)
            for (const char* c : {"[OUTPUT]BATSTAT,ONTIME,30,FH1", "[OUTPUT]SDCARD,ONCHANGE,,FH1"})
                if (SendFh1(c) != 1)
                    ok = false;
        for (const char* c : {"[OUTPUT]ZRSTATUS1B,ONTIME,%0.2lf,FH1", "[OUTPUT]TXRXINFOA,ONTIME,%0.2lf,FH1"})
            if (SendFh1(c, interval) != 1)
                ok = false;
    }
    // The caller's name is read-only: the name it logs to is read back from
    // the listing and kept by the file list.
    QString name;
    GetRawLogFileName(&name);
    StartPositionOutput();
    return ok ? 1 : 0;
}

int G2Pyrlo::StopRawLogging()
{
    // Here the [OK] itself ends the wait, unlike for START, where TextReader::Ok holds out for the
    // status line.
    return Send("[LOGFILE]A:,STOP") == kAccepted ? 1 : 0;
}

int G2Pyrlo::SetLoggingAutoStart(int on)
{
    return Send(on == 1 ? "[LOGFILEAUTOSTART]ON" : "[LOGFILEAUTOSTART]OFF") == kAccepted ? 1 : 0;
}

int G2Pyrlo::GetLoggingAutoStart(int* on)
{
    const bool asked = Send("[LOGFILEAUTOSTART]") == kAccepted;
    // Filled even when the query failed, then with the value known before; the return value tells
    // whether it is fresh.
    if (on)
        *on = LoggingAutoStart();
    return asked ? 1 : 0;
}

// The result tells whether the name could be sent, not whether the receiver removed the file.
int G2Pyrlo::DeleteFile(const QString& name)
{
    if (!IsSendableFileName(name))
        return 0;
    Send("[FSDELETE]\"" + name.toLower().toLatin1() + '"');
    return 1;
}

// The name "*" stands for every file of the list. The file being logged is held back in both
// cases, and holding it back does not make the result 0.
int G2Pyrlo::DeleteFiles(const char* name, int)
{
    if (!name)
        return 0;
    QString current;
    // Besides giving the current name, this call refreshes m_FileList, which the "*" branch then
    // walks.
    const bool known = GetRawLogFileName(&current) == 1;
    const QString asked = QString::fromLatin1(name);
    bool skipped = false;
    int result = 1;
    if (asked != u"*") {
        if (known && asked.compare(current, Qt::CaseInsensitive) == 0)
            skipped = true;
        else
            result = DeleteFile(asked);
    } else {
        QStringList names;
        {
            // The names are copied so that the lock is free again while the commands are sent and
            // their replies read.
            std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
            for (int i = 0; i < m_FileList.GetFileCount(); ++i)
                names.append(m_FileList.GetFile(i)->m_Name);
        }
        if (names.isEmpty())
            return 1;
        for (const QString& n : names) {
            if (known && n.compare(current, Qt::CaseInsensitive) == 0)
                skipped = true;
            else if (DeleteFile(n) != 1)
                result = 0;
        }
    }
    // Shown once after the whole run, not for each file.
    if (skipped)
        ShowMessage(G2Text(kTitleDelete), G2Text(kTextCurrentKept));
    return result;
}
