#pragma once

// The reader side of both GRIL-family classes: replies to the waiting
// command, the JPS text messages NAVPOS, BASLIN, POSCOV and DLINK, and NMEA
// GSA and GSV. One body with the two classes' differences by dialect.

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

#include "gnss/core/G2Data.h"
#include "gnss/core/G2DateTime.h"

class CGPSConfig;
class G2Base;
struct RadioModemSetup;

namespace gril {

enum class Dialect { Javad, Marvane };

class Replies
{
public:
    using MakeTime = G2DateTime (*)(const QString& dateText, const QString& timeText);
    // A reply that never completes is dropped once its parts reach this size.
    static constexpr qsizetype kMaxPartial = 1 << 18;

    Replies(G2Base& driver, Dialect dialect, MakeTime makeTime);
    Replies(const Replies&) = delete;
    Replies& operator=(const Replies&) = delete;

    // One frame from the reader thread. pending: the command waiting for its
    // verdict; config: the profile store whose antenna height positions are
    // reduced by (null: none). 1 when the verdict is to be acted on.
    int Process(const char* frame, int length, int* verdict, const QByteArray& pending, CGPSConfig* config);

    // Joins the parts of a long reply. False while the frame is only a part
    // (it is kept); true with the whole reply in frame.
    bool Join(QString& frame);

    // The capacity of the list of satellites in use.
    int UsedCapacity() const { return m_Dialect == Dialect::Javad ? 100 : 50; }

    // State the command operations share with the reader.
    int OutputOn() const { return m_OutputOn.load(); }
    void SetOutputOn(int on) { m_OutputOn = on; }
    void ClearGngsa() { m_Gngsa = 0; }
    int Gngsa() const { return m_Gngsa.load(); }
    int BaseMode() const { return m_BaseMode.load(); }
    G2DataPosGeod Reference() const;
    QString TerminalPort() const;
    void ClearTerminalPort();
    QList<int> UsedSatellites() const;
    QString Partial() const;
    int LastSolution() const { return m_LastSolution.load(); }
    int RadioSwitch() const { return m_RadioSwitch.load(); }
    int SignalQuality() const { return m_SignalQuality.load(); }
    // The record the internal UHF modem's replies fill while it is attached
    // (null detaches). The replies write it under the lock this takes, so
    // after detaching the caller owns it again.
    void AttachRadio(RadioModemSetup* setup);

private:
    struct Result
    {
        int handled = 0;
        int verdict = 2;
        void set(int v)
        {
            handled = 1;
            verdict = v;
        }
    };

    // One whole reply as every reader sees it.
    struct Frame
    {
        const QString& text;
        const QString& nv; // '=' read as a field separator too
        int nvCount;
        const QString& word; // field 2, the message name
        const QString& pending;
        CGPSConfig* config;
    };
    static constexpr int kFirst = 1, kSecond = 2, kBoth = 3; // the dialects a reader serves
    // A reader and the frames it reads: those whose word is the key, those
    // that hold it anywhere, or all (the reader looks itself).
    struct Row
    {
        enum Match { Word, Contains, Always } match;
        QStringView key;
        bool whole; // only a name with one value
        int dialects;
        void (Replies::*read)(const Frame&, Result&);
        // Or: takes the value of a name with one value, which accepts.
        void (Replies::*take)(const QString& value) = nullptr;
    };
    static const Row kRows[];

    void ReadPosition(const Frame& fr, Result& r);
    void ReadBaseline(const Frame& fr, Result& r);
    void ReadCovariance(const Frame& fr, Result& r);
    void ReadGpsGsa(const Frame& fr, Result& r);
    void ReadGnssGsa(const Frame& fr, Result& r);
    void ReadGpsGsv(const Frame& fr, Result& r);
    void ReadGlonassGsv(const Frame& fr, Result& r);
    void ReadDataLink(const Frame& fr, Result& r);
    void ReadTerminalPort(const Frame& fr, Result& r);
    void ReadPower(const Frame& fr, Result& r);
    void ReadBaseMode(const Frame& fr, Result& r);
    void ReadReference(const Frame& fr, Result& r);
    void ReadWorkingReference(const Frame& fr, Result& r);
    void ReadCurrentFile(const Frame& fr, Result& r);
    void ReadUhf(const Frame& fr, Result& r);
    void ReadModemState(const Frame& fr, Result& r);
    void ReadTcpState(const Frame& fr, Result& r);
    void ReadLinkError(const Frame& fr, Result& r);
    void ReadSourcetable(const Frame& fr, Result& r);
    void ReadInternetError(const Frame& fr, Result& r);
    void ReadPppState(const Frame& fr, Result& r);
    void ReadNtripState(const Frame& fr, Result& r);
    void ReadMobileState(const Frame& fr, Result& r);
    void ReadModemReply(const Frame& fr, Result& r);

    void Position(QString f, CGPSConfig* config);
    void Baseline(const QString& f);
    void Covariance(const QString& f);
    void UsedFromGsa(const QString& f, bool restart);
    bool InView(const QString& f, int system, bool removeFirst, bool applyAtEnd);
    void DataLink(QString f);
    void Power(const QString& nv);
    void Identity(const QString& nv);
    void Options(const QString& nv);
    void RefPosition(const QString& nv, G2DataPosGeod& target, bool useClear);
    void Memory(const QString& nv);
    void Files(const QString& nv);
    // The internal UHF modem's replies: -1 none of them, else the verdict.
    int Uhf(const QString& nv);
    int Poll(const QString& f, const QString& nv, const char* const pairs[][2], int count, bool modem);
    void Sourcetable(const QString& f, Result& r);

    G2Base& m_Driver;
    const Dialect m_Dialect;
    const MakeTime m_MakeTime;

    mutable std::mutex m_Lock;
    QString m_Partial;
    bool m_Discarding = false;
    QList<int> m_Used;
    G2DataPosGeod m_Reference;
    QString m_TerminalPort;
    RadioModemSetup* m_Radio = nullptr;

    std::atomic<int> m_OutputOn{0};
    std::atomic<int> m_Gngsa{0};
    std::atomic<int> m_BaseMode{0};
    std::atomic<int> m_LastSolution{G2SolNone};
    std::atomic<int> m_RadioSwitch{0};
    std::atomic<int> m_SignalQuality{99};
};

} // namespace gril
