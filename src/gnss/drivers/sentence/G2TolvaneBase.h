#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/sentence/TolvaneReplies.h"
#include "gnss/drivers/sentence/TolvaneSentence.h"

// What both Tolvane drivers do alike: the $PTVQ sender with the text the
// reply is to carry, the model and instrument lookups, and the replies both
// generations read into the working record the same way.
class G2TolvaneBase : public G2Base
{
public:
    // Appends the checksum and CR LF and sends; kNoReply also for a sentence
    // too long for the command buffer. secrets: parts the trace stars.
    ReplyVerdict SendSentence(const char* sentence, int reserved, int replyWait, int tries, int delayMs,
                              const QString& expectedText, const QList<QByteArray>& secrets = {});
    QString ExpectedReplyText() const;

    // [-]dddmm.mmmmmmmmmm of signed degrees, for the receiver's position fields.
    static QByteArray FormatNmeaAngle(double degrees) { return tolvane::FormatNmeaAngle(degrees); }

protected:
    explicit G2TolvaneBase(CGPSConfig* config);

    // From the profile's model, read when asked: the factory may give the
    // configuration after construction.
    std::uint32_t Model() const;
    // The active instrument's type; a rover (4) without a host to ask.
    int instrumentType() const;
    // Sends with the default wait (-1), 1000 ms between tries; true when accepted.
    bool accepted(const QByteArray& sentence, int wait = -1, int tries = 1, const QList<QByteArray>& secrets = {});
    // A profile text that goes into a sentence field: refused, with why on
    // the wait box, when it holds a field separator or is over maxLength.
    bool SafeField(const QByteArray& value, int maxLength, const QString& what);
    // The parts of a sentence the trace stars; an empty one is left out, as
    // it would match everywhere.
    static QList<QByteArray> secretsOf(std::initializer_list<QByteArray> parts);

    // What one reply did: the pass/fail verdict (2 none), whether it may end
    // a wait, and which command it answers.
    struct Outcome
    {
        int verdict = 2;
        bool completes = false;
        tolvane::Answers kind = tolvane::Answers::Data;
        QString word;
        void answer(tolvane::Answers k, const QString& w, int v)
        {
            completes = true;
            kind = k;
            word = w;
            verdict = v;
        }
    };
    // The replies both generations read alike.
    void readAck(const tolvane::Fields& f, Outcome& o);
    // The acknowledgement of a TPV query: code 4, no position yet, is an
    // epoch without a solution.
    void readAckTpv(const tolvane::Fields& f, Outcome& o);
    void readRtp(const tolvane::Fields& f, Outcome& o);
    // The RTD reply's correction age, link quality and format (named by
    // formatText) into the working record, published.
    void readRtd(const tolvane::Fields& f, QString (*formatText)(int code));
    void readBat(const tolvane::Fields& f, Outcome& o, bool twoBatteries);
    // The TPV reply with its date and time set on the working position;
    // null for another sentence.
    tolvane::Opt<tolvane::TpvReply> readTpv(const tolvane::Fields& f);
    // The TPV reply's position, accuracy, motion and dilution into the
    // working record, the tilt marked absent; the time and the solution
    // type are the caller's. reduceHeight: the profile's antenna height
    // taken off the height.
    void readTpvFields(const tolvane::TpvReply& r, bool reduceHeight);
    // The standard deviations of a position reply into the working position.
    template <class Reply> void readAccuracy(const Reply& r)
    {
        G2DataPosGeod& g = m_Working.m_Position.m_Geod;
        take(g.m_SdLat, r.sdLat);
        take(g.m_SdLon, r.sdLon);
        take(g.m_SdHeight, r.sdHeight);
    }
    // A field the reply carries into the record; one it lacks leaves it.
    template <class Field, class Value> static void take(Field& field, const tolvane::Opt<Value>& value)
    {
        if (value)
            field = *value;
    }

    // Guards the texts the sender, the reader and the operations share.
    mutable std::mutex m_TextLock;
    QString m_ExpectedReplyText;
};
