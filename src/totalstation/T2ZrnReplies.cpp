/*
 * Parses single reply lines of two instrument families into plain structs and then applies those
 * structs to the driver. The two Read functions touch no driver state: they see the line, the
 * pending command and, for ZRN, a snapshot of earlier refusals taken by zrnContext. The two store
 * functions change the model under m_modelLock and the readings under m_dataLock, and call
 * setTracked with neither lock held by them. A ZRN line carries one word, so m_replyHz and
 * m_replyV hold the angles between lines; a ZRN-8 line brings its angles and distance together.
 */
#include "totalstation/T2ZrnReplies.h"
#include "totalstation/T2Zrn8Replies.h"

#include "totalstation/T2.h"

#include <QByteArray>
#include <QList>
#include <QMutexLocker>

#include <cmath>
#include <cstring>

// Reply parsers of the ZRN and ZRN-8 families: data words of an index, an
// information block ending in the unit code, a sign and 8 or 16 digits.
// Each line is read alone, then stored by the driver.

namespace {

// One data word split into its parts; readWord fills it, and the angle and distance conversions
// read it.
struct Word
{
    int index = -1;
    char unit = 0;
    char sign = '+';
    QByteArray data;
    bool numeric = false;
};

// Plain '0' to '9' only: a sign, blank or decimal point fails, and so does an empty text.
bool digits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// An 8-digit word, or with long set a 16-digit one after its asterisk.
bool readWord(const QByteArray& text, bool longWord, Word* w)
{
    // The asterisk of a long word shifts each offset by one. In "21.104+12330450" the index is 21,
    // the unit code '4' is at 5, the sign at 6 and the data starts at 7. A short word needs 15
    // characters and a long one 24; anything after that is ignored.
    const int at = longWord ? 1 : 0;
    const int dataLength = longWord ? 16 : 8;
    if (text.size() < at + 6 + dataLength + 1)
        return false;
    const QByteArray index = text.mid(at, 2);
    const QByteArray data = text.mid(at + 7, dataLength);
    if (!digits(index))
        return false;
    // Written only after the length and index checks, so a refused text leaves the caller's word
    // as it was.
    w->index = index.toInt();
    w->unit = text[at + 5];
    w->sign = text[at + 6];
    w->data = data;
    w->numeric = digits(data); // the instrument type carries letters
    return true;
}

// Degrees of an angle word; false for a unit this family does not read.
bool wordAngle(const Word& w, bool gonUnit, double* degrees)
{
    // The sign is not applied here; a caller that needs it, such as the tilt branch, does so
    // itself. On false the output is not written.
    const QByteArray& d = w.data;
    if (!w.numeric)
        return false;
    switch (w.unit) {
    // Five implied decimals: 12345678 gives 123 + 45678 * 0.00001 = 123.45678 degrees.
    case '3':
        *degrees = d.left(d.size() - 5).toDouble() + d.right(5).toDouble() * 1e-5;
        return true;
    case '4': {
        // Degrees, minutes, seconds and tenths in the last eight digits: 12330450 is 123 degrees
        // 30 minutes 45.0 seconds, or 123.5125. Of a 16-digit word the leading eight are dropped.
        const QByteArray t = d.right(8);
        *degrees = t.left(3).toDouble() + t.mid(3, 2).toDouble() / 60.0 + t.right(3).toDouble() * 0.1 / 3600.0;
        return true;
    }
    // Accepted only when the caller allows gon, which ReadZrn8Reply does and ReadZrnReply does
    // not. 10000000 is 100 gon and gives 90 degrees.
    case '2':
        // 400-gon data with five implied decimals.
        if (!gonUnit)
            return false;
        *degrees = d.toDouble() * 1e-5 * 0.9;
        return true;
    default: return false;
    }
}

bool wordDistance(const Word& w, double* metres)
{
    double factor = 0;
    if (!w.numeric)
        return false;
    // The unit code sets the weight of the last digit: 00012345 is 12.345 m with '0' and 1.2345 m
    // with '6'. Codes '1' and '7' count thousandths and ten-thousandths of an international foot.
    // Another code fails and leaves the output unwritten.
    switch (w.unit) {
    case '0': factor = 0.001; break;
    case '1': factor = 0.0003048; break;
    case '6': factor = 0.0001; break;
    case '7': factor = 0.00003048; break;
    case '8': factor = 0.00001; break;
    default: return false;
    }
    *metres = w.data.toDouble() * factor;
    return true;
}

// Length zero takes a command out of use but keeps its text, so a refusal mark in Text[0] is still
// there for zrnContext.
void disable(T2CommandSlot& s) { s.Length = 0; }

// Maps a warning number to the driver's status value; a number without its own case becomes 2.
// Code 127 does not get here, because ReadZrnReply treats it as a refusal.
int statusOfWarning(int code)
{
    switch (code) {
    case 100: return 8192;
    case 139: return 64;
    case 158: return 4096;
    case 182: return 0x4000;
    default: return 2;
    }
}

} // namespace

// The pending command decides how the line is read, so the same text can mean different things. A
// line that does not fit returns with Answered 0, which tells the caller that the command is still
// open.
T2ZrnReply ReadZrnReply(const QByteArray& line, const QByteArray& pendingText, const T2ZrnContext& context)
{
    T2ZrnReply r;
    if (line.isEmpty() || line.size() >= 2000)
        return r;
    const auto answered = [&r] {
        r.Answered = 1;
        return r;
    };
    // Cut at its line end: the answer follows the command's own text.
    QByteArray pending = pendingText;
    // "SET/80/0\r\n" becomes "SET/80/0", which the exact comparisons below rely on. The second cut
    // covers a line feed that stands before the carriage return.
    const int end = pending.indexOf('\r') >= 0 ? pending.indexOf('\r') : pending.indexOf('\n');
    if (end >= 0)
        pending.truncate(end);
    if (pending.indexOf('\n') >= 0)
        pending.truncate(pending.indexOf('\n'));

    bool isCode = false;
    // Skips the '@' and the letter after it: "@W127" gives 127. If the rest is not a number, the
    // line goes on to the ordinary parsing.
    const int code = line.size() > 2 ? line.mid(2).toInt(&isCode) : 0;
    if (line.startsWith('@') && isCode) {
        r.Status2 = code;
        // Only 127 is read as a refusal of the pending command. Any other code ends the command
        // with a mapped status, whatever was asked.
        if (code != 127) {
            r.Status = statusOfWarning(code);
            return answered();
        }
        // Some refusals count only after an earlier one: ZRN/EXTEND needs the mark left by
        // PASSWORD, and SET/35/0 the one left by SET/80/0. storeZrn must therefore have stored the
        // first reply before the context for the second is taken.
        if (pending == "PASSWORD") {
            r.MarkPasswordRefused = true;
        } else if ((pending == "ZRN/EXTEND" && context.passwordRefused) || pending == "CONF/151") {
            r.NoPositioning = true;
            r.NoAtrOrSearch = true;
        } else if (pending == "SET/80/0") {
            r.MarkGuideLightRefused = true;
        } else if (pending == "SET/35/0" && context.guideLightRefused) {
            r.NoGuideLight = true;
        } else if (pending == "SET/36/0") {
            r.NoLaserPointer = true;
        } else if (pending == "SET/158/0") {
            r.NoAtr = true;
        } else if (pending == "GET/I/WI13") {
            r.NoEdmModes = true;
        } else if (pending == "GET/M/WI61" || pending == "GET/I/WI61") {
            // The tilt is asked for with either kind of GET.
            r.NoTilt = true;
        } else if (pending.startsWith("POSIT/S/")) {
            r.Status = 512;
        } else if (pending.startsWith("SET/160/0")) {
            r.AngleRefused = 1;
        }
        // A refused command without a case above is answered as well, but carries no Status, so
        // storeZrn leaves m_replyStatus unchanged.
        return answered();
    }

    const QList<QByteArray> parts = pending.split('/');
    const QByteArray word = parts.value(0);
    const QList<QByteArray> replyParts = line.split('/');
    // While the angle setting stands refused, even a good reading is reported with status 2
    // instead of 0.
    const int measuredStatus = context.angleRefused ? 2 : 0;

    if (word == "CONF" && parts.size() > 1 && replyParts.size() > 1) {
        bool ok1 = false, ok2 = false;
        const int asked = parts[1].toInt(&ok1);
        const int answer = replyParts[0].toInt(&ok2);
        // The reply must repeat the number asked for, compared as integers so that leading zeros
        // do not matter: "0090/00007" answers CONF/90 and gives 7 * 100 / 9, about 78 percent.
        if (ok1 && ok2 && asked == answer) {
            double value = 0;
            const bool isNumber = T2::GetFieldNumber(line.constData(), '/', 1, &value) != 0;
            if (asked == 90 && isNumber)
                r.BatteryPercent = value * 100.0 / 9.0;
            else if (asked == 182 && isNumber)
                r.Version = value * 0.01;
            return answered();
        }
    } else if (word == "GET" && parts.size() > 2) {
        const QByteArray wi = parts[2];
        const int i = wi.indexOf('I');
        bool ok = false;
        // Takes the number after the 'I': "WI21" asks for word 21. Without a readable number
        // nothing can match, and the line stays unanswered.
        const int requested = i >= 0 ? wi.mid(i + 1).toInt(&ok) : -1;
        Word w;
        // The leading asterisk selects the 16-digit form. A word with another index is not taken,
        // so a late reply to an earlier GET cannot answer this one.
        if (ok && readWord(line, line.startsWith('*'), &w) && w.index == requested) {
            switch (w.index) {
            case 12:
                if (!w.numeric)
                    return r;
                r.SerialNumber = w.data.toLongLong();
                return answered();
            case 13: {
                QByteArray name = w.data;
                while (name.startsWith('0'))
                    name.remove(0, 1);
                r.InstrumentType = name;
                // The checks are case-sensitive and run on the name without its zeros. A missing
                // letter switches a function off; a present one never switches it back on.
                r.NoReflectorless = !name.contains('R');
                r.NoAtrOrSearch = !name.contains("au") && !name.contains('u') && !name.contains('p');
                return answered();
            }
            case 21:
            case 22: {
                double angle = 0;
                if (!wordAngle(w, false, &angle))
                    return r;
                (w.index == 21 ? r.Hz : r.V) = angle;
                // storeZrn dereferences Status whenever it tracks a vertical or a distance, so a
                // branch that sets V or Sd must set Status too. A horizontal alone sets none, as
                // the reading is not complete yet.
                if (w.index == 22)
                    r.Status = measuredStatus; // when the horizontal is there
                return answered();
            }
            case 31: {
                double sd = 0;
                if (!wordDistance(w, &sd))
                    return r;
                r.Sd = sd;
                r.Status = measuredStatus;
                return answered();
            }
            case 61:
            case 62: {
                double tilt = 0;
                // Only the sexagesimal unit is taken for tilts. wordAngle gives the magnitude, so
                // the sign is applied afterwards.
                if (w.unit != '4' || !wordAngle(w, false, &tilt))
                    return r;
                if (w.sign == '-')
                    tilt = -tilt;
                (w.index == 61 ? r.TiltAcross : r.TiltAlong) = tilt;
                r.Status = 0;
                return answered();
            }
            default: return answered();
            }
        }
    } else if ((word == "SET" || word == "PUT") && line.startsWith('?')) {
        // An engaged 0 clears an earlier refusal in storeZrn, while an empty member would leave
        // m_angleRefused as it was.
        if (pending == "SET/160/0")
            r.AngleRefused = 0;
        return answered();
    } else if (word == "POSIT" && line.startsWith('?')) {
        r.Status = 0;
        return answered();
    }

    // These commands have no branch of their own above; a '?' line is their plain acknowledgement.
    if (line.startsWith('?')
        && (pending == "a" || pending == "c" || pending == "PASSWORD" || pending == "ZRN/EXTEND"))
        return answered();
    return r;
}

// The marks are the blanks storeZrn writes into the first character of two command texts, so the
// snapshot reflects the refusals stored so far.
T2ZrnContext T2::zrnContext() const
{
    T2ZrnContext context;
    {
        QMutexLocker lock(&m_modelLock);
        context.passwordRefused = m_model.IdentifyCommand.Text[0] == ' ';
        context.guideLightRefused = m_model.GuideLightOffCommand.Text[0] == ' ';
    }
    context.angleRefused = m_angleRefused != 0;
    return context;
}

// Applies what the line contained and leaves the rest alone, apart from m_replyStatus2. Returns
// Answered unchanged.
int T2::storeZrn(const T2ZrnReply& r)
{
    // A line without a warning number resets this to 0, so an old warning does not outlast the
    // next reply.
    m_replyStatus2 = r.Status2.value_or(0);
    {
        QMutexLocker lock(&m_modelLock);
        T2ModelRecord& m = m_model;
        if (r.MarkPasswordRefused)
            m.IdentifyCommand.Text[0] = ' '; // the step after it needs to know
        if (r.MarkGuideLightRefused)
            m.GuideLightOffCommand.Text[0] = ' ';
        if (r.NoGuideLight) {
            disable(m.GuideLightOffCommand);
            disable(m.GuideLightLowCommand);
            disable(m.GuideLightMediumCommand);
            disable(m.GuideLightHighCommand);
        }
        if (r.NoLaserPointer) {
            disable(m.LaserPointerOnCommand);
            disable(m.LaserPointerOffCommand);
        }
        if (r.NoAtr) {
            disable(m.AtrOffCommand);
            disable(m.AtrOnCommand);
        }
        if (r.NoEdmModes)
            for (int i = 0; i <= 4; ++i)
                m.EdmModes[i].Length = 0;
        if (r.NoTilt)
            disable(m.AngleTiltCommand);
    }
    if (r.AngleRefused)
        m_angleRefused = *r.AngleRefused;
    if (r.BatteryPercent)
        setText(m_batteryText, loadText(35527, "Battery %1%").arg(*r.BatteryPercent, 0, 'f', 0));
    if (r.Version)
        setText(m_versionText, loadText(35528, "Software version %1").arg(*r.Version));
    if (r.SerialNumber)
        setText(m_serialText, loadText(35518, "Serial number %1").arg(*r.SerialNumber));
    if (r.InstrumentType)
        setText(m_modelText, loadText(35517, "Model: ") + QString::fromLatin1(*r.InstrumentType));
    if (r.NoReflectorless || r.NoPositioning || r.NoAtrOrSearch) {
        QMutexLocker lock(&m_modelLock);
        if (r.NoReflectorless) {
            m_model.EdmModes[2].Length = 0;
            m_model.EdmModes[3].Length = 0;
        }
        if (r.NoPositioning)
            disable(m_model.PositionCommand);
        if (r.NoAtrOrSearch) {
            disable(m_model.AtrOffCommand);
            disable(m_model.AtrOnCommand);
            disable(m_model.SearchCommand);
            m_model.SettingsFlag = 0;
        }
    }
    if (r.TiltAcross || r.TiltAlong) {
        QMutexLocker lock(&m_dataLock);
        if (r.TiltAcross)
            m_tiltAcross = *r.TiltAcross;
        if (r.TiltAlong)
            m_tiltAlong = *r.TiltAlong;
    }
    // A horizontal alone is only kept; nothing is tracked until the vertical arrives.
    if (r.Hz && !r.V) {
        QMutexLocker lock(&m_dataLock);
        m_replyHz = *r.Hz;
    }
    if (r.V) {
        // The vertical completes the stored horizontal.
        double hz = NOVALUE;
        {
            QMutexLocker lock(&m_dataLock);
            m_replyV = *r.V;
            hz = m_replyHz;
        }
        // Without a stored horizontal the vertical is kept, but neither the status nor the tracked
        // values change.
        if (hz != NOVALUE) {
            m_replyStatus = *r.Status;
            setTracked(hz, *r.V, NOVALUE, false);
        }
        return r.Answered;
    }
    if (r.Sd) {
        // The distance line has no angles, so the last stored ones are paired with it. They have
        // to be read before the distance to belong to the same pointing.
        Reading now;
        {
            QMutexLocker lock(&m_dataLock);
            m_replySd = *r.Sd;
            now.Hz = m_replyHz;
            now.V = m_replyV;
        }
        m_replyStatus = *r.Status;
        setTracked(now.Hz, now.V, *r.Sd, false);
        return r.Answered;
    }
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}

// Reads a whole line at once and answers only when both angles are found and the pending command
// is one of the three measuring reads. Commands are compared with their "\r\n" here, unlike in
// ReadZrnReply.
T2Zrn8Reply ReadZrn8Reply(const QByteArray& line, const QByteArray& pending)
{
    T2Zrn8Reply r;
    if (line.isEmpty() || line.size() >= 2000 || line.startsWith('?'))
        return r;
    if (line.startsWith("@E158")) {
        r.Status = 4096;
        r.Answered = 1;
        return r;
    }
    // Only a refused "u" says that the newer distance read is lacking; the same refusal of another
    // command stays unanswered.
    if (line.startsWith("@E127") && pending == "u\r\n") {
        r.OlderDistanceRead = true;
        r.Answered = 1;
        return r;
    }
    double hz = NOVALUE, v = NOVALUE, sd = NOVALUE;
    for (const QByteArray& text : line.split(' ')) {
        Word w;
        // Unreadable words are skipped, so extra text between the blanks does no harm to the words
        // around it.
        if (text.isEmpty() || !readWord(text, false, &w))
            continue;
        if (w.index == 21 || w.index == 22) {
            double angle = 0;
            if (wordAngle(w, true, &angle))
                (w.index == 21 ? hz : v) = angle;
        } else if (w.index == 31) {
            // An unreadable distance drops the whole line, whereas a missing one leaves NOVALUE
            // and the angles still count.
            if (!wordDistance(w, &sd))
                return r;
        }
    }
    if (hz == NOVALUE || v == NOVALUE)
        return r;
    if (pending == "p\r\n" || pending == "u\r\n" || pending == "B\r\n") {
        r.Hz = hz;
        r.V = v;
        r.Measurement = pending != "p\r\n";
        r.Sd = sd;
        r.Status = 0;
        r.Answered = 1;
    }
    return r;
}

int T2::storeZrn8(const T2Zrn8Reply& r)
{
    if (r.OlderDistanceRead) {
        // This instrument measures distances only through the older read.
        QMutexLocker lock(&m_modelLock);
        // Copies four bytes to include the terminating null; Length counts the three characters
        // before it.
        std::memcpy(m_model.DistanceReadCommand.Text, "B\r\n", 4);
        m_model.DistanceReadCommand.Length = 3;
    }
    // ReadZrn8Reply sets Measurement together with Hz, V and Status, which is why they are
    // dereferenced without a test.
    if (r.Measurement) {
        {
            QMutexLocker lock(&m_dataLock);
            m_replyHz = *r.Hz;
            m_replyV = *r.V;
            m_replySd = r.Sd;
        }
        m_replyStatus = *r.Status;
        setTracked(*r.Hz, *r.V, r.Sd, false);
        return r.Answered;
    }
    if (r.Hz && r.V)
        setReplyAngles(*r.Hz, *r.V);
    if (r.Status)
        m_replyStatus = *r.Status;
    return r.Answered;
}
