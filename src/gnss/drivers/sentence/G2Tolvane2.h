#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/sentence/TolvaneReplies.h"
#include "gnss/drivers/sentence/TolvaneSentence.h"
#include "platform/win/Sync.h"

// The driver of the newer Tolvane receivers: $PTVQ sentences over a raw
// byte stream that the driver frames itself. This file holds the receive
// path (framing, reply pairing, position, status, device and file replies)
// and the sentence sender.
class G2Tolvane2 : public G2Base
{
public:
    explicit G2Tolvane2(CGPSConfig* config = nullptr);
    ~G2Tolvane2() override;

    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;
    int HasTiltSensor() override;
    int HasTiltCompensation() override { return HasTiltSensor(); }
    // pending: session, set-up, position output, correction link, logging,
    // bubble and auxiliary operations of this driver are not built; the base
    // answers "not supported" for them.

    // Appends the checksum and CR LF and sends; kNoReply also for a sentence
    // too long for the command buffer.
    ReplyVerdict SendSentence(const char* sentence, int reserved, int replyWait, int tries, int delayMs,
                     const QString& expectedText);
    // One complete sentence; 1 when it ended the wait of the pending command,
    // its verdict then in *verdict.
    int ParseReply(const char* sentence, int length, int* verdict);
    // Puts the receiver's last message on the wait box as the link error.
    void ReportReceiverMessage();

    static G2DateTime ParseDateTime(const QString& date, const QString& time)
    {
        return tolvane::ParseDateTime(date, time);
    }
    static double ParseSignedAngle(const QString& text) { return tolvane::ParseSignedAngle(text); }
    static QString FormatBatteryLevel(int level) { return tolvane::FormatBatteryLevel(level); }

    // Largest accepted position latency (ms); any thread.
    void SetLatencyTolerance(double ms);
    double LatencyTolerance() const;

    QString ExpectedReplyText() const;
    QString ReceiverConfigName() const;
    QByteArray LogFileName() const;

    // Polled by the operations that wait for them; written on the reader.
    std::atomic<int> m_ModemInitialised{0};
    std::atomic<int> m_InternetConnected{0};
    std::atomic<int> m_CasterConnected{0};
    std::atomic<int> m_ConnectionEstablished{0};
    std::atomic<int> m_DirListingPending{0};
    std::atomic<int> m_LoggingActive{0};
    std::atomic<int> m_ConstellationFlags{0};
    std::atomic<int> m_AuxState{0};
    std::atomic<int> m_NmeaOption{0};
    std::atomic<int> m_RadioTypeCode{0};
    std::atomic<int> m_RadioTypeValue{0};
    std::atomic<int> m_BubbleState{0};
    std::atomic<int> m_NmeaPortBaud{8};
    int m_PermittedSystems = 0;
    // Read by the set-up operations after their query was answered.
    int m_DialSettings[7] = {};
    double m_AntennaOffsets[4] = {};
    G2DataPosGeod m_BasePosition;

    // One value for the whole program: a late epoch also spoils the next
    // one, even across a reconnect.
    static std::atomic<int> s_PreviousLatency;

protected:
    // Tick count in ms for the position watchdog; tests may stand in.
    virtual std::uint32_t Tick() const;
    std::uint32_t Model() const;

private:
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
    using Handler = void (G2Tolvane2::*)(const tolvane::Fields&, QByteArrayView, Outcome&);
    struct Route
    {
        bool (*matches)(const tolvane::Fields&);
        Handler handler;
    };
    static const Route kRoutes[];

    int latencyTolerance();
    bool epochValid(int latency, bool posReply);

    void onAck(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtm(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onTpv(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAckTpv(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onZda(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onGsa(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onVtg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onGga(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onPos(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onSvp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtd(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAckRtp(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRtk(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCtl(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDcf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCnf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDpm(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onPrt(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDct(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onMsg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onAnt(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onNet(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onBat(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onCfg(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onInf(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onMst(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onDir(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onLog(const tolvane::Fields&, QByteArrayView, Outcome&);
    void onRol(const tolvane::Fields&, QByteArrayView, Outcome&);
    void applyPosTilt(const tolvane::PosTiltReply& r);
    void applyPosVector(const tolvane::PosVectorReply& r);

    tolvane::Assembler m_Assembler;
    // Guards the tolerance; private so that nothing outside can hold it.
    mutable RecursiveTimedMutex m_LatencyLock;
    double m_LatencyTolerance = 1200.0;
    std::uint32_t m_LastPositionTick = 0;

    // Texts written by the sender or the reader and read by the others.
    mutable std::mutex m_TextLock;
    QString m_ExpectedReplyText;
    QString m_ReceiverConfigName;
    QByteArray m_LogFileName;
};
