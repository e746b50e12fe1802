#include "totalstation/T2.h"
#include "totalstation/T2EtxReplies.h"
#include "totalstation/T2KReplies.h"
#include "totalstation/T2LaserReplies.h"
#include "totalstation/T2NumericReplies.h"
#include "totalstation/T2PathReplies.h"
#include "totalstation/T2RalvexReplies.h"
#include "totalstation/T2SlashBReplies.h"
#include "totalstation/T2SlashDReplies.h"
#include "tools/CheckedInt.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2SpaceReplies.h"
#include "totalstation/T2StReplies.h"
#include "totalstation/T2TcReplies.h"
#include "totalstation/T2Zrn8Replies.h"
#include "totalstation/T2ZrnReplies.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/T2TargetInfo.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "link/CGPSSerial.h"
#include "messages/RegisteredMessages.h"
#include "platform/mfc/App.h"
#include "platform/mfc/Wnd.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "menus/Menu1Dlg.h"
#include "totalstation/BasicMeasure.h"
#include "totalstation/T2Radio.h"
#include "ui/bluetooth/BTDeviceSearch.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"
#include "ui/dialogs/Prompt.h"

// ---- channels ----------------------------------------------------------------

CGPSSerial* T2::GetPort()
{
    // The application's link test keeps the driver off every port.
    if (!m_port1 && !t2Services().LinkTestFlag())
        m_port1 = new CGPSSerial();
    return m_port1;
}

CGPSSerial* T2::GetPort2()
{
    if (!m_port2 && !t2Services().LinkTestFlag())
        m_port2 = new CGPSSerial();
    return m_port2;
}

// ---- block checks ---------------------------------------------------------------

int T2::AppendBlockCheck(char* text, std::size_t size)
{
    if (!text)
        return 0;
    const std::size_t len = std::strlen(text);
    signed char x = 0;
    for (std::size_t i = 0; i < len; ++i)
        x = static_cast<signed char>(x ^ static_cast<signed char>(text[i]));
    char tail[16];
    const int n = std::snprintf(tail, sizeof tail, "%03d\x03", int(x));
    if (n < 0 || len + std::size_t(n) + 1 > size)
        return 0;
    std::memcpy(text + len, tail, std::size_t(n) + 1);
    return 1;
}

int T2::AppendSumCheck(char* text, std::size_t size)
{
    if (!text)
        return 0;
    const std::size_t len = std::strlen(text);
    unsigned sum = 0;
    for (std::size_t i = 0; i < len; ++i)
        sum = (sum + static_cast<unsigned char>(text[i])) & 0xFFu;
    while (sum > 99)
        sum -= 100;
    char tail[8];
    const int n = std::snprintf(tail, sizeof tail, "%02u\x03", sum);
    if (n < 0 || len + std::size_t(n) + 1 > size)
        return 0;
    std::memcpy(text + len, tail, std::size_t(n) + 1);
    return 1;
}

// ---- reply helpers ------------------------------------------------------------------

int T2::CountFields(const char* text, char delimiter)
{
    if (!text)
        return 0;
    const std::size_t len = std::strlen(text);
    if (len == 0 || len >= 2000)
        return 0;
    int n = 1;
    for (std::size_t i = 0; i < len; ++i)
        if (text[i] == delimiter)
            ++n;
    return n;
}

int T2::GetField(const char* text, char delimiter, int n, char* out, std::size_t outSize)
{
    if (!out || outSize == 0 || n < 0)
        return 0;
    const int count = CountFields(text, delimiter);
    if (count < n + 1)
        return 0;
    const char* p = text;
    for (int i = 0; i < n; ++i)
        p = std::strchr(p, delimiter) + 1;
    const char* end = std::strchr(p, delimiter);
    std::size_t len = end ? std::size_t(end - p) : std::strlen(p);
    if (len >= outSize)
        return 0; // never write past the caller's buffer
    std::memcpy(out, p, len);
    out[len] = 0;
    return 1;
}

namespace {

// A field of dashes or points is how instruments blank a missing value: it
// must not read as 0.
bool numericText(const char* s)
{
    bool digit = false;
    for (; *s; ++s) {
        if (!std::strchr("0123456789.-+", *s))
            return false;
        digit = digit || (*s >= '0' && *s <= '9');
    }
    return digit;
}

} // namespace

int T2::GetFieldNumber(const char* text, char delimiter, int n, double* out)
{
    char field[2001];
    if (!GetField(text, delimiter, n, field, sizeof field) || !numericText(field))
        return 0;
    if (out)
        *out = std::strtod(field, nullptr);
    return 1;
}

bool T2::ToInt(double value, int* out)
{
    // What an int cannot hold is line noise.
    const std::optional<int> whole = CheckedInt(value);
    if (!whole)
        return false;
    if (out)
        *out = *whole;
    return true;
}

int T2::GetFieldInt(const char* text, char delimiter, int n, int* out)
{
    double v = 0;
    if (!GetFieldNumber(text, delimiter, n, &v) || !ToInt(v, out))
        return 0;
    return 1;
}

bool T2::IntFieldsFit(const char* text, char delimiter, std::initializer_list<int> fields)
{
    for (int n : fields) {
        double v = 0;
        if (GetFieldNumber(text, delimiter, n, &v) && !ToInt(v, nullptr))
            return false;
    }
    return true;
}

int T2::GetSubstring(const char* text, int first, int last, char* out, std::size_t outSize)
{
    if (!text || !out || first < 0 || last < first)
        return 0;
    const int len = int(std::strlen(text));
    if (last >= len || std::size_t(last - first + 1) >= outSize)
        return 0;
    std::memcpy(out, text + first, std::size_t(last - first + 1));
    out[last - first + 1] = 0;
    return 1;
}

int T2::GetSubstringNumber(const char* text, int first, int last, double* out)
{
    char buf[2001];
    if (!GetSubstring(text, first, last, buf, sizeof buf) || !numericText(buf))
        return 0;
    if (out)
        *out = std::strtod(buf, nullptr);
    return 1;
}

double T2::ParseUnitDistance(const char* unitField, const char* value)
{
    if (!unitField || !value || std::strlen(unitField) < 3)
        return 0.0;
    const double v = std::strtod(value, nullptr);
    if (unitField[2] == 'M')
        return v;
    if (unitField[2] == 'F')
        return v * 0.3048;
    return 0.0;
}

int T2::ReplaceSameLength(char* command, const char* oldText, const char* newText)
{
    const int oldLen = int(std::strlen(oldText));
    const int newLen = int(std::strlen(newText));
    if (oldLen != newLen)
        return newLen;
    char* at = std::strstr(command, oldText);
    if (!at)
        return 0;
    std::memcpy(at, newText, std::size_t(newLen));
    return newLen;
}

// ---- send-and-wait ---------------------------------------------------------------------

namespace {
// The driver whose status thread this is: its sends are the ones a
// disconnect calls off.
thread_local const T2* t_statusDriver = nullptr;
} // namespace

bool T2::statusPollingCalledOff() const
{
    return t_statusDriver == this && m_statusHalt.IsSet();
}

QString T2::GetCurrentCommand() const
{
    QMutexLocker lock(&m_cmdLock);
    return QString::fromLatin1(m_currentCommand.Text(), m_currentCommand.Length());
}

int T2::SendSlot(const T2CommandSlot& slot, int timeout, int channel)
{
    if (slot.Length == 0)
        return 0;
    const int send = slot.Length == -1 ? 0 : 1;
    const int length = slot.Length == -1 ? int(std::strlen(slot.Text)) : slot.Length;
    if (channel == 1)
        return SendAndWaitRaw(slot.Text, length, m_model.CommandSeparator, timeout, nullptr, QString(), nullptr, send);
    return SendAndWait(slot.Text, length, m_model.CommandSeparator, timeout, nullptr, QString(), nullptr, send);
}

int T2::SendAndWait(const char* command, int length, char separator, int timeout, CProgressWnd* progress,
                    const QString& progressText, int* cancelled, int send, int* timedOut)
{
    return sendAndWaitOn(0, command, length, separator, timeout, progress, progressText, cancelled, send, timedOut,
                         nullptr);
}

int T2::SendAndWaitRaw(const char* command, int length, char separator, int timeout, CProgressWnd* progress,
                       const QString& progressText, int* cancelled, int send, int* timedOut)
{
    return sendAndWaitOn(1, command, length, separator, timeout, progress, progressText, cancelled, send, timedOut,
                         nullptr);
}

ReplyVerdict T2::SendAndGetVerdict(const char* command, int length, char separator, int timeout)
{
    bool lockFailed = false;
    m_replyStatus = 2;
    const int r = sendAndWaitOn(0, command, length, separator, timeout, nullptr, QString(), nullptr, 1, nullptr,
                                &lockFailed);
    if (lockFailed || r != 1)
        return kNoReply;
    return m_replyStatus == 0 ? kAccepted : kRefused;
}

int T2::sendAndWaitOn(int channel, const char* command, int length, char separator, int timeout,
                      CProgressWnd* progress, const QString& progressText, int* cancelled, int send, int* timedOut,
                      bool* lockFailed, int attempts)
{
    // The window says what is awaited while this exchange runs, then what it
    // said before.
    QString previousText;
    if (progress) {
        previousText = progress->GetText();
        progress->SetText(progressText.isEmpty() ? loadText(27613, "Please wait...") : progressText);
    }
    if (attempts <= 0) {
        QMutexLocker lock(&m_modelLock);
        attempts = m_model.SendAttempts > 0 ? m_model.SendAttempts : 1;
    }
    int result = 0;
    for (int i = 0; i < attempts && result != 1; ++i) {
        // A link being ended hears nothing more from the status thread.
        if (statusPollingCalledOff())
            break;
        if (!m_sendMutex.Lock(2000)) {
            if (lockFailed)
                *lockFailed = true;
            continue;
        }
        if (lockFailed)
            *lockFailed = false;
        if (statusPollingCalledOff()) { // called off while it waited for the lock
            m_sendMutex.Unlock();
            break;
        }
        result = WritePort(command, length, separator, timeout, progress, cancelled, send, channel, timedOut);
        m_sendMutex.Unlock();
        if (cancelled && *cancelled)
            break; // the user gave up: no further attempt
    }
    if (progress)
        progress->SetText(previousText);
    return result;
}

bool T2::waitWithProgress(const char* piece, int pieceLen, const char* wire, int wireLen, int timeout,
                          CProgressWnd* progress, int send, int channel, int* cancelled, int* timedOut)
{
    // Commands the instrument may miss while it is busy are sent again while
    // the reply is awaited: a distance read every second, a search or a
    // position request every second second.
    auto same = [&](const T2CommandSlot& slot) {
        const int n = slot.Length > 0 ? slot.Length : int(std::strlen(slot.Text));
        return n > 0 && n == pieceLen && std::memcmp(slot.Text, piece, std::size_t(n)) == 0;
    };
    const bool everySecond = m_model.DistanceResend == 1 && same(m_model.DistanceReadCommand);
    const bool everyOther = (m_model.SearchResend == 1 && same(m_model.SearchCommand))
                            || (m_model.PositionResend == 1 && same(m_model.PositionCommand));
    progress->PeekAndPump(TRUE);
    for (int second = 0; second < timeout; ++second) {
        // The second is waited in slices so the window stays live and a
        // cancel is seen at once.
        const DWORD slice = DWORD(std::max(1, m_waitSecond.load() / 10));
        for (int k = 0; k < 10; ++k) {
            const DWORD r = WaitForMultipleEvents({&m_response, &m_linkDown}, false, slice);
            if (r == WAIT_OBJECT_0)
                return true;
            if (r == WAIT_OBJECT_0 + 1)
                return false; // the link is gone: nothing will answer
            if (progress->PeekAndPump(TRUE) || progress->Cancelled()) {
                *cancelled = 1;
                return false;
            }
        }
        const bool resend = everySecond || (everyOther && second % 2 == 0);
        if (resend && send == 1)
            WriteChannel(channel, wire, wireLen);
        progress->StepIt();
        progress->PeekAndPump(TRUE);
    }
    if (timeout > 0 && timedOut)
        *timedOut = 1;
    return false;
}

int T2::WritePort(const char* command, int length, char separator, int timeout, CProgressWnd* progress,
                  int* cancelled, int send, int channel, int* timedOut)
{
    if (cancelled)
        *cancelled = 0;
    if (timedOut)
        *timedOut = 0;
    if (!command)
        return 0;
    if (timeout == 0)
        timeout = m_model.DefaultTimeoutSeconds;
    int oldInactivity = -1;
    if (timeout > m_model.DefaultTimeoutSeconds && m_port1) {
        oldInactivity = m_port1->InactivityCheck;
        m_port1->InactivityCheck = 0;
    }

    int pieces = 1;
    const bool split = separator != 0 && length != 1;
    if (split) {
        const std::size_t textLen = std::strlen(command);
        if (textLen == 0 || textLen >= 2000) {
            pieces = 0;
        } else {
            int seps = 0;
            for (std::size_t i = 0; i < textLen; ++i)
                if (command[i] == separator)
                    ++seps;
            pieces = seps > 0 ? seps : 1;
        }
    }

    // A multi-line command succeeds only when every line was answered.
    int result = pieces > 0 ? 1 : 0;
    for (int i = 0; i < pieces; ++i) {
        char piece[2002];
        int pieceLen = 0;
        if (pieces == 1 && !(split && std::strchr(command, separator))) {
            pieceLen = length;
            if (pieceLen <= 0 || pieceLen > 2000) {
                result = 0;
                break;
            }
            std::memcpy(piece, command, std::size_t(pieceLen));
        } else {
            if (!GetField(command, separator, i, piece, sizeof piece - 1)) {
                result = 0;
                break;
            }
            pieceLen = int(std::strlen(piece));
            piece[pieceLen++] = separator;
        }
        piece[pieceLen] = 0;

        const bool pause = m_model.PauseChar != 0 && piece[0] == m_model.PauseChar;
        // A Ralvex request goes out with a transaction number of its own, so
        // that only its own answer is taken for it, never the late answer
        // to an earlier one nor a line sent unasked.
        char wire[2002];
        int wireLen = pieceLen;
        std::memcpy(wire, piece, std::size_t(pieceLen) + 1);
        if (send == 1 && !pause && T2FamilyOf(m_model.ModelCode) == T2Family::Ralvex) {
            const QByteArray numbered = WithRalvexTransaction(QByteArray(piece, pieceLen), nextTransaction());
            if (!numbered.isEmpty() && numbered.size() <= 2000) {
                wireLen = int(numbered.size());
                std::memcpy(wire, numbered.constData(), std::size_t(wireLen) + 1);
            }
        }
        if (send == 1 && !pause)
            discardPending(channel);
        {
            QMutexLocker lock(&m_cmdLock);
            m_droppedLate = false;
            if (!m_currentCommand.Set(wire, wireLen)) {
                // Longer than the command buffer: refused rather than cut.
                result = 0;
                break;
            }
        }
        m_response.Reset();
        {
            QMutexLocker lock(&m_dataLock);
            m_answerTaken = false;
        }
        m_replyRefused = 0;

        bool answered = false;
        if (pause) {
            Sleep(DWORD(m_model.PauseMilliseconds));
            answered = true;
        } else {
            bool written = true;
            if (send == 1)
                written = WriteChannel(channel, wire, wireLen) != 0;
            if (written && progress) {
                int wasCancelled = 0;
                answered = waitWithProgress(piece, pieceLen, wire, wireLen, timeout, progress, send, channel,
                                            &wasCancelled, timedOut);
                if (wasCancelled && cancelled)
                    *cancelled = 1;
            } else if (written) {
                // The status thread's wait ends with its polling as well, so
                // that a disconnect never waits out a silent instrument.
                std::vector<CEvent*> ends{&m_response, &m_linkDown};
                if (t_statusDriver == this)
                    ends.push_back(&m_statusHalt);
                const DWORD r = WaitForMultipleEvents(ends, false,
                                                      DWORD(timeout > 0 ? timeout : 0) * DWORD(m_waitSecond.load()));
                answered = r == WAIT_OBJECT_0;
                if (!answered && r == WAIT_TIMEOUT && timeout > 0 && timedOut)
                    *timedOut = 1;
            }
            if (!answered && written && send == 1)
                markLateAnswer(piece, pieceLen, channel);
        }
        {
            QMutexLocker lock(&m_cmdLock);
            m_currentCommand.Clear();
        }
        if (!answered || m_replyRefused) {
            // Later lines are not sent after an unanswered or refused one: the
            // instrument is not following the exchange.
            result = 0;
            break;
        }
    }

    if (oldInactivity >= 0 && m_port1)
        m_port1->InactivityCheck = oldInactivity;
    return result;
}

int T2::nextTransaction()
{
    // Numbers the instrument echoes; a cycle long enough that no answer
    // still on its way carries the number of the request in flight.
    return int(unsigned(m_transaction.fetch_add(1)) % 9999u) + 1;
}

bool T2::isMeasurementRead(const char* piece, int pieceLen) const
{
    // A read of several lines goes out line by line: any of its lines is the
    // read, as each waits for an answer of its own.
    const auto same = [&](const T2CommandSlot& slot) {
        if (slot.Length <= 0 || pieceLen <= 0 || pieceLen > slot.Length)
            return false;
        const std::string_view text(slot.Text, std::size_t(slot.Length));
        const std::string_view line(piece, std::size_t(pieceLen));
        if (text == line)
            return true;
        const char separator = piece[pieceLen - 1];
        for (std::size_t at = text.find(line); at != std::string_view::npos; at = text.find(line, at + 1))
            if (at == 0 || text[at - 1] == separator)
                return true;
        return false;
    };
    const T2ModelRecord& m = m_model;
    return same(m.DistanceReadCommand) || same(m.DistanceRead2Command) || same(m.AngleReadCommand)
        || same(m.AngleTiltCommand) || same(m.AngleOnlyCommand) || same(m.QuickDistanceCommand);
}

namespace {

// How long after a read gave up its answer may still come, in wait seconds.
constexpr int kLateAnswerSeconds = 20;

// Whether the bytes can be the start of the answer to the command. A letter
// family's record begins with the command's letters; elsewhere the start of
// an answer carries nothing to tell it by, and what the reader holds
// unfinished when the read gives up is taken for it.
bool beginsAnswer(T2Family family, const QByteArray& bytes, const QByteArray& command)
{
    if (bytes.isEmpty())
        return false;
    if (family != T2Family::StarSt && family != T2Family::SlashB && family != T2Family::SlashD)
        return true;
    const qsizetype end = command.indexOf('\r');
    const QByteArray head = command.left(end < 0 ? command.size() : end);
    return !head.isEmpty() && T2::LetterReplyLine(bytes, false).startsWith(head);
}

} // namespace

void T2::markLateAnswer(const char* piece, int pieceLen, int channel)
{
    // The Ralvex answers carry their request's own number instead.
    const T2Family family = T2FamilyOf(m_model.ModelCode);
    if (family == T2Family::Ralvex || !isMeasurementRead(piece, pieceLen))
        return;
    const QByteArray command(piece, pieceLen);
    // An answer cut off half-way is dropped whole by the discard before the
    // next command: it never comes to be taken.
    if (CGPSSerial* port = channel == 1 ? m_port2 : m_port1)
        if (beginsAnswer(family, port->PartialFrame(), command))
            return;
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker lock(&m_cmdLock);
    m_late.removeIf([&](const LateAnswers& l) { return l.until < now; });
    for (LateAnswers& l : m_late) {
        if (l.command != command)
            continue;
        ++l.owed;
        // A read whose own answer may have been the one dropped (the earlier
        // answer lost) keeps the first read's time: a lost answer does not
        // fail every read that follows for ever.
        if (!m_droppedLate)
            l.until = now + std::chrono::milliseconds(qint64(kLateAnswerSeconds) * m_waitSecond.load());
        return;
    }
    m_late.append({command, 1, now + std::chrono::milliseconds(qint64(kLateAnswerSeconds) * m_waitSecond.load())});
}

bool T2::takeLateAnswer(const std::function<bool(const QByteArray& command)>& answers)
{
    const auto now = std::chrono::steady_clock::now();
    QMutexLocker lock(&m_cmdLock);
    m_late.removeIf([&](const LateAnswers& l) { return l.until < now; });
    for (qsizetype i = 0; i < m_late.size(); ++i) {
        if (!answers(m_late[i].command))
            continue;
        if (--m_late[i].owed == 0)
            m_late.removeAt(i);
        m_droppedLate = true;
        return true;
    }
    return false;
}

// ---- reply routing -----------------------------------------------------------------------

// One family's route: its reader taking a line and the driver storing the
// reading, when the family listens, and whether a line answers a command by
// the family's reading alone (for the families whose answers carry no
// request number, so that a late answer is told apart).
struct T2::ReplyRoute
{
    enum class Listens
    {
        Always, // it also takes records the instrument sends on its own
        WhileAsked, // only while a command waits for its answer
        WhileAskedOrRadioCommand, // or while the external radio module reports on its own
    };
    using Take = int (*)(T2& t, const char* line, int length, int channel);
    using Answers = bool (*)(const T2& t, const QByteArray& line, const QByteArray& command);

    T2Family family;
    Listens listens;
    Take take;
    Answers answers = nullptr;

    static const ReplyRoute kAll[];
    static const ReplyRoute* find(T2Family family);

    static QByteArray wake(const T2& t) { return QByteArray(t.m_model.WakeCommand.Text, t.m_model.WakeCommand.Length); }
};

// The readers take a copy of the line (up to its NUL, or its length where a
// line may hold NULs) and the pending command copied once under its lock.
const T2::ReplyRoute T2::ReplyRoute::kAll[] = {
    {T2Family::EtxRobotic, Listens::Always,
     [](T2& t, const char* l, int, int ch) {
         return l ? t.storeEtxRobotic(ReadEtxRoboticReply(QByteArray(l), t.pendingCommand(), t.etxRoboticContext()), ch)
                  : 0;
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadEtxRoboticReply(l, c, {}).Answered == 1; }},
    {T2Family::Etx, Listens::Always,
     [](T2& t, const char* l, int, int) {
         return l ? t.storeEtx(ReadEtxReply(QByteArray(l), t.pendingCommand(), t.etxContext())) : 0;
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadEtxReply(l, c, {}).Answered == 1; }},
    {T2Family::QuoteEtx, Listens::Always,
     [](T2& t, const char* l, int n, int) {
         return l && n > 0
             ? t.storeQuotedEtx(ReadQuotedEtxReply(QByteArray(l, n), t.pendingCommand(), t.m_identCounter))
             : 0;
     },
     [](const T2& t, const QByteArray& l, const QByteArray& c) {
         return ReadQuotedEtxReply(l, c, t.m_identCounter).Answered == 1;
     }},
    {T2Family::Tc, Listens::Always,
     [](T2& t, const char* l, int, int) {
         return l ? t.storeTc(ReadTcReply(QByteArray(l), t.pendingCommand(), t.m_tcDistanceUnit)) : 0;
     },
     [](const T2& t, const QByteArray& l, const QByteArray& c) {
         return ReadTcReply(l, c, t.m_tcDistanceUnit).Answered == 1;
     }},
    {T2Family::BangK, Listens::Always,
     [](T2& t, const char* l, int, int) { return l ? t.storeK(ReadKReply(QByteArray(l), t.pendingCommand())) : 0; },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadKReply(l, c).Answered == 1; }},
    {T2Family::SpaceSeparated, Listens::Always,
     [](T2& t, const char* l, int, int) {
         const QByteArray pending = t.pendingCommand();
         return t.storeSpaceSeparated(ReadSpaceSeparatedReply(QByteArray(l), pending), pending);
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadSpaceSeparatedReply(l, c).Answered == 1; }},
    {T2Family::SpaceSeparatedSecond, Listens::Always,
     [](T2& t, const char* l, int, int) {
         const QByteArray pending = t.pendingCommand();
         return t.storeSpaceSeparated(ReadSpaceSeparated2Reply(QByteArray(l), pending), pending);
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadSpaceSeparated2Reply(l, c).Answered == 1; }},
    {T2Family::LaserMeterText, Listens::Always,
     [](T2& t, const char* l, int, int) { return t.storeLaserMeter(ReadLaserMeterReply(QByteArray(l))); },
     [](const T2&, const QByteArray& l, const QByteArray&) { return ReadLaserMeterReply(l).Answered == 1; }},
    {T2Family::PltitAngle, Listens::Always,
     [](T2& t, const char* l, int, int) {
         return t.storePltit(ReadPltitAngleReply(QByteArray(l), t.pendingCommand(), wake(t)));
     },
     [](const T2& t, const QByteArray& l, const QByteArray& c) {
         return ReadPltitAngleReply(l, c, wake(t)).Answered == 1;
     }},
    {T2Family::PltitRange, Listens::Always,
     [](T2& t, const char* l, int, int) {
         return t.storePltit(ReadPltitRangeReply(QByteArray(l), t.pendingCommand(), wake(t)));
     },
     [](const T2& t, const QByteArray& l, const QByteArray& c) {
         return ReadPltitRangeReply(l, c, wake(t)).Answered == 1;
     }},
    {T2Family::PltitAng, Listens::Always,
     [](T2& t, const char* l, int, int) {
         const QByteArray pending = t.pendingCommand();
         t.setAnswerStatus(pending, 0);
         return t.storePltitAng(ReadPltitAngReply(QByteArray(l), pending, wake(t)));
     },
     [](const T2& t, const QByteArray& l, const QByteArray& c) {
         return ReadPltitAngReply(l, c, wake(t)).Answered == 1;
     }},
    {T2Family::SlashD, Listens::Always,
     [](T2& t, const char* l, int n, int) {
         return l && n > 0
             ? t.storeSlashD(ReadSlashDReply(QByteArray(l, n), t.pendingCommand(), t.m_tiltWarning != 0))
             : 0;
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadSlashDReply(l, c, false).Answered == 1; }},
    {T2Family::NumericCode, Listens::Always,
     [](T2& t, const char* l, int n, int) {
         return l && n > 0 ? t.storeNumeric(ReadNumericReply(QByteArray(l, n), t.pendingCommand())) : 0;
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadNumericReply(l, c).Answered == 1; }},
    {T2Family::StarSt, Listens::Always,
     [](T2& t, const char* l, int n, int) {
         if (!l || n <= 0)
             return 0;
         const QByteArray pending = t.pendingCommand();
         // The profile is read only for the answer that needs it.
         const bool prismOffset = pending == "B\r\n" && t.GetApplyPrismOffset();
         return t.storeSt(ReadStReply(QByteArray(l, n), pending, prismOffset, t.m_stDistanceUnit == UL_IntlFoot));
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) {
         return ReadStReply(l, c, false, false).Answered == 1;
     }},
    {T2Family::SlashB, Listens::Always,
     [](T2& t, const char* l, int n, int) {
         if (!l || n <= 0)
             return 0;
         const QByteArray pending = t.pendingCommand();
         return t.storeSlashB(ReadSlashBReply(QByteArray(l, n), pending, t.slashBContext(pending)));
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadSlashBReply(l, c, {}).Answered == 1; }},
    {T2Family::Ralvex, Listens::WhileAskedOrRadioCommand,
     [](T2& t, const char* l, int, int) {
         if (!l || !*l)
             return 0;
         // While the program talks to the external radio module, its lines
         // are the module's; the local service carries the instrument's lines only.
         if (!t.m_localLink && t.m_extRadio && t.m_extRadio->IsCommandMode())
             return t.m_extRadio->ParseReply(l);
         // The pending text is a copy: the sender clears it when its wait ends.
         return t.storeRalvex(ReadRalvexReply(QByteArray(l), t.pendingCommand()));
     }},
    {T2Family::Zrn, Listens::WhileAsked,
     [](T2& t, const char* l, int, int) {
         if (!l || !*l)
             return 0;
         const QByteArray line(l);
         if (line.size() >= 2000)
             return 0;
         const T2ZrnContext context = t.zrnContext();
         return t.storeZrn(ReadZrnReply(line, t.pendingCommand(), context));
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadZrnReply(l, c, {}).Answered == 1; }},
    {T2Family::Zrn8, Listens::WhileAsked,
     [](T2& t, const char* l, int, int) { return l ? t.storeZrn8(ReadZrn8Reply(QByteArray(l), t.pendingCommand())) : 0; },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadZrn8Reply(l, c).Answered == 1; }},
    {T2Family::PathCommand, Listens::WhileAsked,
     [](T2& t, const char* l, int, int) {
         if (!l) {
             t.m_replyStatus2 = 0;
             return 0;
         }
         return t.storePath(ReadPathReply(QByteArray(l), t.pendingCommand()));
     },
     [](const T2&, const QByteArray& l, const QByteArray& c) { return ReadPathReply(l, c).Answered == 1; }},
};

const T2::ReplyRoute* T2::ReplyRoute::find(T2Family family)
{
    const auto route = std::find_if(std::begin(kAll), std::end(kAll), [family](const ReplyRoute& r) { return r.family == family; });
    return route == std::end(kAll) ? nullptr : route;
}

int T2::DispatchReply(const char* line, int length, int channel)
{
    const T2Family family = T2FamilyOf(m_model.ModelCode);
    if (family == T2Family::None)
        return 0;
    return routeReply(family, line, length, channel);
}

int T2::TakeReply(T2Family family, const char* line, int length, int channel)
{
    const ReplyRoute* route = ReplyRoute::find(family);
    return route ? route->take(*this, line, length, channel) : 0;
}

int T2::routeReply(T2Family family, const char* line, int length, int channel)
{
    using Listens = ReplyRoute::Listens;
    const ReplyRoute* route = ReplyRoute::find(family);
    if (!route)
        return 0;
    const bool unasked = route->listens == Listens::Always
        || (route->listens == Listens::WhileAskedOrRadioCommand && !m_localLink && m_extRadio->IsCommandMode());
    if (!unasked) {
        QMutexLocker lock(&m_cmdLock);
        if (m_currentCommand.Length() == 0)
            return 0; // nothing is waiting for an answer
    }
    if (route->answers && length > 0) {
        const QByteArray bytes(line, length);
        if (takeLateAnswer([&](const QByteArray& late) { return route->answers(*this, bytes, late); }))
            return 0;
    }
    return route->take(*this, line, length, channel);
}

void T2::SetCurrentCommand(const char* text, int length)
{
    QMutexLocker lock(&m_cmdLock);
    if (!text || length <= 0 || !m_currentCommand.Set(text, length))
        m_currentCommand.Clear();
}

QByteArray T2::pendingCommand() const
{
    QMutexLocker lock(&m_cmdLock);
    return QByteArray(m_currentCommand.Text(), m_currentCommand.Length());
}

int T2::WriteChannel(int channel, const char* data, int length)
{
    if ((channel != 0 && channel != 1) || !data || length <= 0)
        return 0;
    QMutexLocker lock(&m_portWrite[channel]);
    CGPSSerial* port = channel == 1 ? m_port2 : m_port1;
    if (port && port->Write(data, length) != 0)
        return 1;
    // A write that finds the line gone is known before the reader's notice
    // is read: the caller must not take it for a point that failed.
    if (port && port->LineGone() && m_connected == 1) {
        linkDropped();
        m_linkDown.Set();
    }
    return 0;
}

void T2::SetTickSource(std::function<DWORD()> source)
{
    QMutexLocker lock(&m_tickLock);
    m_tickSource = std::move(source);
}

DWORD T2::Ticks() const
{
    QMutexLocker lock(&m_tickLock);
    return m_tickSource ? m_tickSource() : GetTickCount();
}

void T2::SetSearchState(int running, DWORD startTick)
{
    m_searchStart = startTick;
    m_searchRunning = running ? 1 : 0;
}

void T2::resetLinkValues()
{
    m_remoteUnit = 0;
    m_handshakeTime = 0;
    m_handshakeStarted = 0;
    m_identCounter = -1;
    m_tcDistanceUnit = 0;
    m_tiltWarning = 0;
    m_stDistanceUnit = 1;
    {
        QMutexLocker lock(&m_dataLock);
        m_stBatteryText.clear();
        m_numericModelText.clear();
        m_numericVersionText.clear();
    }
    m_angleRefused = 0;
    m_searchRunning = 0;
    m_newTrackData = 0;
    // A new link's first tracked point has no speed.
    m_hasPrevTrack = false;
    m_streamState = 1;
}

void T2::SetLockStatus(int status)
{
    const int old = m_lockStatus;
    if (old == 0 && status == 1 && m_linkLost == 1) {
        m_linkLost = 0;
        if (CWnd* main = AfxGetMainWnd())
            ::PostMessage(main->GetSafeHwnd(), QvMessages().T2_SetTrackMapOn, 0, 0);
    }
    m_prevLockStatus = old;
    m_lockStatus = status;
}

// ---- threads -------------------------------------------------------------------------------

void T2::linkDropped()
{
    m_prevLockStatus = m_lockStatus.load();
    m_connected = 0;
    m_lockStatus = 0;
    postBarMove();
}

void T2::readerThread()
{
    char frame[2001];
    for (;;) {
        const DWORD r = WaitForMultipleEvents({&m_ch1Data, &m_ch2Data, &m_threadStop}, false, INFINITE);
        if (r == WAIT_OBJECT_0 + 2 || r == WAIT_FAILED || r == WAIT_TIMEOUT)
            break;
        const int channel = int(r - WAIT_OBJECT_0);
        CGPSSerial* port = channel == 0 ? m_port1 : m_port2;
        QMutexLocker dispatch(&m_dispatchLock);
        int len = 0;
        if (!port || !port->ReadFrame(frame, &len) || len <= 0)
            continue;
        ReceiveFrame(frame, len, channel);
    }
}

int T2::ReceiveFrame(const char* frame, int len, int channel)
{
    if (!frame || len <= 0)
        return 0;
    if (len >= 12 && std::strncmp(frame, "COM_INACTIVE", 12) == 0) {
        if (m_connected != 1)
            return 0;
        if (m_model.TrackingOutlivesIdlePort && m_trackingMode) {
            trackingOffFromReader();
            m_linkLost = 1;
            return 0;
        }
        m_idleLost = true;
        linkDropped();
        return 0;
    }
    if (len == 8 && std::memcmp(frame, "COM_DEAD", 8) == 0) {
        // The port has gone (cable pulled, far end closed): report it and
        // release any waiter at once.
        m_idleLost = false;
        linkDropped();
        m_linkDown.Set();
        return 0;
    }
    if (m_connected == 0 && m_idleLost) {
        m_connected = 1;
        m_idleLost = false;
    }
    if (DispatchReply(frame, len, channel) != 1)
        return 0;
    // Only an answer while its request is in flight is what that request's
    // read takes: a line streamed once the request ended must not replace it.
    if (!pendingCommand().isEmpty())
        takeAnswerReading();
    m_response.Set();
    return 1;
}

void T2::discardPending(int channel)
{
    // Whatever came in before this command answers nothing it asks: the
    // late answer to one that ran out its wait, or the start of an answer
    // cut off. What comes later is told by the Ralvex transaction number or,
    // where answers carry none, by the read left unanswered.
    QMutexLocker dispatch(&m_dispatchLock);
    if (CGPSSerial* port = channel == 1 ? m_port2 : m_port1)
        port->DiscardInput();
}

void T2::trackingOffFromReader()
{
    // This thread delivers the replies: waiting here for one would stall
    // every exchange until the wait ran out, so the stop goes out unawaited.
    if (m_model.StopMeasureCommand.Length > 0)
        WriteChannel(0, m_model.StopMeasureCommand.Text, m_model.StopMeasureCommand.Length);
    m_trackingMode = 0;
    rewriteTrackingMarkers(false);
}

void T2::stopStatusThread()
{
    if (m_status.joinable()) {
        // Stopped under the send lock so that it is never cut off in the middle
        // of an exchange; it is stopped even when the lock stays busy.
        const bool locked = m_sendMutex.Lock(12000);
        m_statusStop.Set();
        m_status.join();
        if (locked)
            m_sendMutex.Unlock();
    }
}

void T2::stopThreads()
{
    stopStatusThread();
    if (m_reader.joinable()) {
        m_threadStop.Set();
        m_reader.join();
    }
}

void T2::closePorts()
{
    for (CGPSSerial** p : {&m_port1, &m_port2}) {
        if (!*p)
            continue;
        (*p)->Close();
        (*p)->CloseBluetooth();
        delete *p;
        *p = nullptr;
    }
}

// ---- second channel ---------------------------------------------------------------------

int T2::WakeChannel2()
{
    if (m_model.Channel2WakeDelaySeconds > 0)
        Sleep(DWORD(m_model.Channel2WakeDelaySeconds) * 1000u);
    if (m_model.Channel2PowerToggleSeconds > 0 && m_port2) {
        m_port2->SetBreak(1);
        Sleep(DWORD(m_model.Channel2PowerToggleSeconds) * 1000u);
        m_port2->SetBreak(0);
        Sleep(500);
    }
    if (m_model.Channel2WakeCommand.Length == 0)
        return 1;
    // Read, not patched: the reader thread shares the model copy.
    const int attempts = m_model.Channel2WakeAttempts == 0 ? 1 : m_model.Channel2WakeAttempts;
    int result = 0;
    for (int i = 0; i < attempts && result != 1; ++i)
        result = SendSlot(m_model.Channel2WakeCommand, 0, 1);
    return result;
}

int T2::OpenChannel2()
{
    if (m_model.Channel2OpenCommand.Length == 0 || !m_port2 || !m_port2->IsOpen())
        return 0;
    return SendSlot(m_model.Channel2OpenCommand, 0, 1);
}

void T2::SendCloseCommands()
{
    if (m_model.Channel1CloseCommand.Length != 0 && m_port1 && m_port1->IsOpen())
        SendSlot(m_model.Channel1CloseCommand, 0, 0);
    if (m_model.Channel2CloseCommand.Length != 0 && m_port2 && m_port2->IsOpen())
        SendSlot(m_model.Channel2CloseCommand, 0, 1);
}

// ---- connect and disconnect ----------------------------------------------------------------

int T2::WakeUp(CProgressWnd* progress, QString* errorText)
{
    if (m_model.WakeDelaySeconds > 0)
        Sleep(DWORD(m_model.WakeDelaySeconds) * 1000u);
    if (m_model.PowerToggleSeconds > 0 && m_port1) {
        m_port1->SetBreak(1);
        Sleep(DWORD(m_model.PowerToggleSeconds) * 1000u);
        m_port1->SetBreak(0);
        Sleep(500);
    }
    if (!InitInstrument(progress, errorText))
        return 0;
    if (m_model.WakeCommand.Length == 0)
        return 1;
    const int attempts = m_model.WakeAttempts > 0 ? m_model.WakeAttempts : 1;
    int busyReplies = 0;
    for (int i = 0; i < attempts;) {
        m_replyStatus = 0;
        m_replyStatus2 = 0;
        const int r = SendSlot(m_model.WakeCommand, 0, 0);
        if (r == 1 && m_replyStatus == 2 && m_replyStatus2 == 13 && busyReplies < 3) {
            ++busyReplies; // the instrument is busy: this try does not count
            continue;
        }
        if (r == 1)
            return 1;
        ++i;
        if (progress) {
            progress->StepIt();
            progress->PeekAndPump(TRUE);
            if (progress->Cancelled()) {
                if (errorText)
                    *errorText = DONT_DISPLAY_ERROR_MESSAGE;
                return 0;
            }
        }
    }
    if (errorText && errorText->isEmpty())
        *errorText = CLoadStr(35503);
    return 0;
}

int T2::IdentifyInstrument(CProgressWnd* progress)
{
    if (m_model.IdentifyCommand.Length != 0)
        SendSlot(m_model.IdentifyCommand, 0, 0);
    if (m_tsProfile) {
        // Tracking only where the profile measures with the run-time tracking
        // entry and the station is set up to use it.
        const bool tracking = IsEdmModeBuiltAtRunTime(GetEdmModeIndex()) && IsStationOriented();
        SetTrackingMode(tracking ? Tracking::On : Tracking::Off, 0, progress);
    }
    T2TargetInfo target;
    if (t2Services().CurrentTarget(1, target) && target.EdmMode >= 0)
        SetEdmMode(target.EdmMode, 1, progress);
    SendTargetCommand(1, progress);
    SetAtrMode(0, progress);
    SetLaserPointer(0, progress);
    SetGuideLight(0, progress);
    return 1;
}

int T2::ChooseFromList(const QString& title, const std::vector<std::pair<QString, QString>>& items)
{
    CMenu1Dlg menu;
    menu.SetTitle(title);
    for (std::size_t i = 0; i < items.size(); ++i)
        menu.AddItem(items[i].first, int(i) + 1, 0);
    if (menu.RunMenu(0) != CMenu1Dlg::ResultChosen)
        return -1;
    const int id = menu.GetChosenId();
    return id >= 1 && id <= int(items.size()) ? id - 1 : -1;
}

namespace {

// A failed or degraded connect is told in the program's prompt; a silent
// instrument gets the help page on lost communication. The marker of a
// cancel is never shown.
void tellConnectProblem(const QString& text, bool noCommunication, int titleId = 35500)
{
    if (text == DONT_DISPLAY_ERROR_MESSAGE)
        return;
    CPrompt prompt(CLoadStr(titleId));
    if (noCommunication) {
        prompt.SetHelpPage(QStringLiteral("no_communication.htm"));
        prompt.ShowNotice(text);
    } else {
        prompt.ShowMessage(text);
    }
}

bool isCancelled(CProgressWnd* progress)
{
    return progress && progress->Cancelled();
}

void stepProgress(CProgressWnd* progress)
{
    if (!progress)
        return;
    progress->StepIt();
    progress->PeekAndPump(TRUE);
}

void setProgressText(CProgressWnd* progress, int textId)
{
    if (progress) {
        progress->SetText(CLoadStr(textId));
        progress->PeekAndPump(TRUE);
    }
}

} // namespace

int T2::findProfileDevice(int channel, COMSetting& s, CProgressWnd* progress)
{
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* store = m_profileStore ? m_profileStore : (app ? app->GetSettingsXml() : nullptr);
    CBTDeviceCollection* stored = store ? store->GetBTDevices() : nullptr;
    CBTDevice* found = nullptr;
    if (FindBluetoothDevice(&found, 5, progress, nullptr, stored) != 1 || !found)
        return 0;
    std::unique_ptr<CBTDevice> device(found);
    const CBTDevice copy = *device;
    // A device the list already knows keeps its stored texts.
    if (stored && !stored->Find(copy.GetAddress(), copy.GetUserName()) && stored->Add(device.get()))
        device.release();
    s.SetBluetooth(copy.GetUserName(), copy.GetName(), copy.GetAddress(), copy.GetPIN(), copy.GetParam(), stored);
    if (CProfileBase* profile = GetActiveProfile())
        if (COMSetting* kept = profile->GetPort(channel))
            kept->SetBluetooth(s.GetBluetoothUserName(), s.GetBluetoothName(), s.GetBluetoothAddress(),
                               s.GetBluetoothPIN(), s.GetBluetoothParameter());
    t2Services().SaveSettings();
    return 1;
}

int T2::openChannel(int channel, COMSetting& s, CProgressWnd* progress)
{
    CGPSSerial* port = channel == 0 ? GetPort() : GetPort2();
    if (!port)
        return 0;
    int portNumber = s.Port;
    const bool local = channel == 0 && m_localLink;
    if (s.Port == -1) {
        // The local link still sets up a Bluetooth profile's device (search,
        // pairing) as a serial link would; the instrument is then reached
        // through the service all the same.
        if (s.GetBluetoothAddress().isEmpty() && !findProfileDevice(channel, s, channel == 0 ? progress : nullptr)) {
            m_connectError = CLoadStr(channel == 0 ? 34911 : 35002);
            return 0;
        }
        int err = 0;
        int baud = 0;
        if (!port->OpenBluetooth(&portNumber, &baud, s.GetBluetoothAddress(), s.GetBluetoothPIN(),
                                 s.GetBluetoothParameter(), &err)) {
            if (channel == 0)
                m_connectError = (err == 10064 || err == 10051 ? CLoadStr(16358) : CLoadStr(34911));
            else
                m_connectError = CLoadStr(35002);
            if (!port->GetLastErrorText().isEmpty())
                m_connectError += (m_connectError.isEmpty() ? QString() : QStringLiteral("\n")) + port->GetLastErrorText();
            return 0;
        }
        if (local)
            port->Close();
    }
    port->SetFrameMode(m_model.PortFrameMode, m_model.FrameReadDelayMs);
    port->ReadIntervalTimeout = unsigned(m_model.ReadIntervalTimeout);
    port->WritePauseSeconds = m_model.WriteDelaySeconds;
    port->WritePauseOn = 1;
    port->SetTerminators(m_model.ReplyTerminators);
    port->InactivitySeconds = m_model.DefaultTimeoutSeconds + 2;
    port->InactivityCheck = 0;
    int r = 0;
    if (local) {
        // The instrument's own service on this machine; any other address
        // would hand the instrument's link to the network.
        if (!T2Hardware::IsLoopbackAddress(T2Hardware::LocalAddress)) {
            m_connectError = CLoadStr(35501) + QStringLiteral("\n")
                             + QStringLiteral("%1 is not an address of this machine").arg(T2Hardware::LocalAddress);
            return 0;
        }
        r = port->OpenSocket(T2Hardware::LocalPort, T2Hardware::LocalAddress, 0);
        QString reason;
        if (r == 1 && !T2Hardware::IsTrustedLocalPeer(port->SocketHandle(), &reason)) {
            port->Close();
            m_connectError = CLoadStr(35501) + QStringLiteral("\n") + reason;
            return 0;
        }
    } else if (s.Port != -1) {
        r = port->Open(portNumber, s.Baud, s.DataBits, s.StopBits, s.Parity, 0, 1, 0, nullptr);
    } else {
        r = 1; // the Bluetooth link is open
    }
    if (r != 1) {
        m_connectError = CLoadStr(channel == 0 ? 35501 : 34913);
        if (!port->GetLastErrorText().isEmpty())
            m_connectError += (m_connectError.isEmpty() ? QString() : QStringLiteral("\n")) + port->GetLastErrorText();
        port->Close();
        return 0;
    }
    return 1;
}

void T2::startStatusThread()
{
    if (m_status.joinable())
        return;
    m_statusStop.Reset();
    m_statusHalt.Reset();
    PublishTrackTargets();
    m_status = std::thread([this] {
        t_statusDriver = this;
        statusThread();
    });
    if (m_model.StatusCommand.Length != 0 && m_port1)
        m_port1->InactivityCheck = 1;
}

void T2::startFlagThread()
{
    // One at a time: a connect while the last one's thread still runs
    // starts none.
    if (m_flagRunning.exchange(1) == 1)
        return;
    if (m_flagThread.joinable())
        m_flagThread.join();
    m_flagThread = std::thread([this] {
        m_barRequest.fetch_or(0x200);
        m_flagRunning = 0;
    });
}

int T2::Connect(CProgressWnd* progress, CWnd* parent)
{
    // A link that is still up is closed in order (threads first, then ports)
    // before the new one is made.
    if (m_reader.joinable() || m_status.joinable() || m_port1 || m_port2)
        Disconnect(nullptr);
    m_connectError.clear();
    m_connected = 0;
    // The row of the kind in use: a laser meter keeps its own record, so it
    // is not driven with the last station's commands.
    const bool laserDevice = GetInstrumentType() == 256 && CProfileBase::IsFarloModel(m_laserProfile->GetModel());
    RestoreModelRecord(laserDevice ? 1 : 0);
    // The current targets must be ones this model's family offers before
    // identify sends them.
    t2Services().MatchTargetFamily(GetTargetFamily());
    if (t2Services().setupObservationPages)
        t2Services().setupObservationPages(1);
    CProfileBase* profile = GetActiveProfile();
    if (!profile)
        return 0;
    const int searchMode = GetSearchMode();

    if (GetInstrumentType() == 3) {
        m_connected = 1;
        startFlagThread();
        return 1;
    }
    if (laserDevice ? m_laser.ModelCode == T2_NO_MODEL : !IsModelChosen()) {
        m_connectError = CLoadStr(35503);
        return 0;
    }

    // The caller's window, or the driver's own without a cancel button.
    CProgressWnd* own = nullptr;
    if (!progress)
        progress = own = ShowProgress(0, 4, CLoadStr(35515), QString());
    if (progress) {
        progress->SetRange(0, 4);
        progress->PeekAndPump(TRUE);
    }

    // Events of a new link start cleared.
    m_threadStop.Reset();
    m_ch1Data.Reset();
    m_ch2Data.Reset();
    m_response.Reset();
    m_linkDown.Reset();
    m_linkLost = 0;
    resetLinkValues();

    CGPSSerial* port1 = GetPort();
    CGPSSerial* port2 = GetPort2();
    if (!port1 || !port2) {
        // The link test: no port, so nothing to connect (nor any Bluetooth
        // device to look for).
        m_connectError = CLoadStr(35503);
        if (own)
            own->Hide();
        return 0;
    }
    port1->FrameReadyEvent = &m_ch1Data;
    port2->FrameReadyEvent = &m_ch2Data;
    m_reader = std::thread([this] { readerThread(); });

    port1->SetTracePath(GetProgramFolder() + QStringLiteral("/TraceTS.txt"));
    port1->SetTraceModelName(GetModelName(m_model.ModelCode));
    port1->ClearTraceSecrets();
    for (int n = 0; n < 2; ++n)
        if (const COMSetting* s = profile->GetPort(n))
            port1->AddTraceSecret(s->GetBluetoothPIN().toUtf8());
    if (const CRadio* radio = m_tsProfile->GetRadio())
        port1->AddTraceSecret(radio->GetModulePin().toUtf8());

    int result = 1;
    bool told = false;
    COMSetting s0 = *profile->GetPort(0);
    CRadio* radio = m_tsProfile->GetRadio();
    if (m_localLink) {
        // No radio cap to check on the local link; the kind is still worked
        // out, so a stored cap kind falls back to the plain one.
        if (radio)
            radio->GetConnection(GetModelCode());
    } else if (s0.Port == 0 && radio && radio->GetConnection(GetModelCode()) == 9) {
        // The controller's external radio answers on its own serial port.
        s0.Baud = 115200;
        s0.Port = T2Hardware::IsPs236Controller() ? 1 : 6;
        QString error;
        if (!radio->CheckExternalRadioPort(*m_extRadio, GetModelCode(), &error)) {
            m_connectError = error;
            if (!isCancelled(progress))
                tellConnectProblem(error, false, 15810);
            told = true;
            result = 0;
        }
    }
    if (result == 1 && s0.Port == -1)
        setProgressText(progress, 35516);
    if (result == 1 && !openChannel(0, s0, progress))
        result = 0;
    if (result == 1) {
        stepProgress(progress);
        if (!isCancelled(progress)) {
            setProgressText(progress, 35400);
            QString error;
            if (WakeUp(progress, &error)) {
                stepProgress(progress);
                result = isCancelled(progress) ? 0 : 1;
            } else {
                result = 0;
                m_connectError = error.isEmpty() ? CLoadStr(35503) : error;
                if (error != DONT_DISPLAY_ERROR_MESSAGE && !isCancelled(progress)) {
                    if (progress)
                        progress->Hide();
                    tellConnectProblem(m_connectError, true);
                    if (progress && !own) {
                        setProgressText(progress, 27613);
                        progress->Show();
                    }
                }
                told = true;
            }
        } else {
            result = 0;
        }
    }

    if (result == 1 && m_model.SecondChannel) {
        COMSetting s1 = *profile->GetPort(1);
        if (s1.Port == -1)
            setProgressText(progress, 35364);
        if (s1.Port == -1 || (s1.Port != 0 && s1.Port != s0.Port)) {
            setProgressText(progress, 35363);
            if (searchMode == 1024 || searchMode == 4096) {
                s1.Baud = searchMode == 1024 ? 4800 : 9600;
                s1.DataBits = 8;
                s1.StopBits = 1;
                s1.Parity = 0;
            }
            if (openChannel(1, s1, progress)) {
                if (searchMode == 1024 || searchMode == 4096)
                    port2->SetFrameMode(Framing::TextWithControls, 0);
                stepProgress(progress);
                if (!isCancelled(progress) && !WakeChannel2())
                    // The link goes on without the radio; the user is told.
                    tellConnectProblem(CLoadStr(35007), true);
                stepProgress(progress);
            } else {
                result = 0;
                tellConnectProblem(m_connectError, s1.Port != -1);
                told = true;
            }
        }
    }

    if (result == 1 && !isCancelled(progress)) {
        m_connected = 1;
        setProgressText(progress, 35380);
        IdentifyInstrument(progress);
        if (m_port2 && m_port2->IsOpen())
            OpenChannel2();
        // The bar sees the new link state and rebuilds for it.
        t2Services().RedrawInstrumentBar();
        postBarMove();
        stepProgress(progress);
        if (!isCancelled(progress)) {
            if (t2Services().OnboardFlag() == 1 && m_model.ModelFromOnboardText) {
                // The instrument-mounted build learns the exact model from the
                // instrument's own model text.
                const QString model = GetModelText();
                if (model.contains(QLatin1String("PX72")))
                    SelectModel(0x10040, 0);
                if (model.contains(QLatin1String("PX74")))
                    SelectModel(0x10040, 0);
                else if (model.contains(QLatin1String("OBR")))
                    SelectModel(0x10100, 0);
            }
            if (IsModelChosen() && m_model.ReadSettingsAtConnect == 1) {
                const T2InstrumentSettings settings = ReadInstrumentSettings();
                stepProgress(progress);
                if (!isCancelled(progress)) {
                    WriteInstrumentSettings(settings);
                    stepProgress(progress);
                }
            }
            result = isCancelled(progress) ? 0 : 1;
            if (result == 1
                && (m_model.StatusCommand.Length != 0 || m_model.AngleTiltCommand.Length != 0
                    || m_model.AngleOnlyCommand.Length != 0 || m_model.SettingsFlag == 1))
                startStatusThread();
        } else {
            result = 0;
        }
    } else {
        result = 0;
    }

    if (own)
        own->Hide();
    if (result == 0) {
        // The text stays in GetLastConnectError as well; a cancel tells nothing.
        if (!told && !isCancelled(progress))
            tellConnectProblem(m_connectError, false);
        if (isCancelled(progress) && m_connectError.isEmpty())
            m_connectError = DONT_DISPLAY_ERROR_MESSAGE;
        Disconnect(nullptr);
        return 0;
    }

    if (HasTiltRead()) {
        // The user levels the instrument before the first measurement.
        t2Services().RunLevelDialog(parent);
    } else if (m_model.StreamCommand.Length != 0) {
        SetStreamMode(StreamMode::Stream);
    }
    // The instrument-mounted builds open on the basic measurement.
    if (t2Services().OnboardFlag() == 1)
        GetBasicMeasure()->Run();
    startFlagThread();
    return 1;
}

int T2::Disconnect(CProgressWnd* progress)
{
    (void)progress;
    // Before the close lines: they and the stop need the send lock, which
    // a poll of a silent instrument would otherwise hold for its whole wait.
    m_statusHalt.Set();
    RestoreHeldSearchMode();
    t2Services().ShowObservationToolbar(0);
    postBarMove();
    SendCloseCommands();
    // The status thread first, under the send lock, so it is never cut off
    // mid-exchange; the reader stays up while the radios close, since the
    // module's replies come through it.
    stopStatusThread();
    // The local link has no radio to close: nothing goes after the model's
    // close commands.
    if (!m_localLink) {
        m_radioCap->Close();
        if (m_extRadio->IsAvailable())
            m_extRadio->Close(*this);
        m_longRange->Close();
    }
    // The reader before the ports: it must not read from a port being closed.
    stopThreads();
    closePorts();
    // The bar's flag thread only sets a bit: it is done or nearly so.
    if (m_flagThread.joinable())
        m_flagThread.join();
    m_connected = 0;
    m_lockStatus = 0;
    postBarMove();
    return 1;
}

void T2::postBarMove()
{
    // The bar compares the link state with the one it was built for and
    // rebuilds on a change; posted, so any thread may tell it.
    if (const HWND bar = m_barWindow.load())
        ::PostMessage(bar, WM_MOVE, 0, 0);
}
