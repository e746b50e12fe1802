#pragma once

// Protocol: the Pellago SET/GET/LOG command lines with "@GNSS" answers.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>

#include <atomic>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/keyvalue/PellagoShared.h"

// What both Pellago drivers do alike as drivers: the plain answers, the
// correction link's start around the steps their models differ in, its
// stop, NTRIP through the receiver's modem, the start of a recording and
// the timer thread that asks a rover for its reference station. What needs
// no driver of its own is in PellagoShared.
class G2PellagoCommon : public G2Base
{
public:
    explicit G2PellagoCommon(CGPSConfig* config);

    int PowerOff(int stopOutput, int powerOff) override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override { return 1; }
    int SetDynamics(int, int) override { return 1; }
    int ResetReceiver() override { return 1; }
    int ClearReceiverMode() override { return 1; }
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    int MarkOccupation(int kind, const char* information, const char* unused) override;
    // The correction link: the receiver's external port, its radio and
    // modem, or the controller's internet link.
    int StartDataLink(int job, HWND unused, double latitude, double longitude, double height,
                      int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    int SendCorrectionData(const char* bytes, int count) override;

    int StartTimerThread();
    int StopTimerThread();

    // Reply state, written by the parser; the operations reset a member
    // before the GET whose answer they read.
    std::atomic<int> m_SystemMode{-1};
    std::atomic<int> m_CurrentDataLink{-1};
    std::atomic<int> m_NetworkStatus{-1};
    std::atomic<int> m_RecordStatus{-1};
    G2DataPosGeod m_BasePosition;
    int m_RadioModeMask = 0;
    int m_ReferenceInfoCounter = 0;

    // Timer periods (ms): between checks, and after a poll was sent.
    int m_TimerIdleMs = 5000;
    int m_TimerPollMs = 10000;
    // How long ConfigureReceiver lets the "GETALL" answers come in.
    int m_InfoWaitMs = 3000;
    // Between the tries of the switch to the radio (ms).
    int m_UhfRetryMs = 2000;

protected:
    // The profile's correction link modes, its modem's modes and the
    // instrument types.
    static constexpr int kLinkNone = 1;
    static constexpr int kLinkExternal = 2;
    static constexpr int kLinkRadio = 4;
    static constexpr int kLinkModem = 8;
    static constexpr int kLinkInternet = 1024;
    static constexpr int kMobileCsd = 2;
    static constexpr int kMobileNtrip = 8;
    static constexpr int kInstrumentRover = 4;
    static constexpr int kInstrumentReference = 16;
    // The receiver's own radio; other radio models are driven elsewhere.
    static constexpr int kInternalRadio = 0x1000000;

    // Called by the timer thread after each check (polled: a request went).
    virtual void TimerChecked(bool polled) { (void)polled; }
    // The link's parts the models differ in. Every value the start would put
    // into a SET line is checked before anything is sent: a refused one
    // leaves the receiver as it was. The steps give their failures.
    virtual bool linkValuesFit(int job) = 0;
    virtual int radioLinkStep(int job) = 0;
    virtual int modemLinkStep(int job) = 0;

    int send(const char* text, int wait = -1);
    int send(const QByteArray& text, int wait = -1) { return send(text.constData(), wait); }
    int send(const QByteArray& text, int wait, int tries, int delayMs, const QList<QByteArray>& secrets = {});
    // The values a SET line would carry are safe and the line fits; else
    // the wait box says which value (what) and nothing is sent.
    bool valuesFit(const QByteArray& line, const QList<QByteArray>& values, const QString& what);
    // The modem's access point, its user and password.
    bool accessPointFits();
    // The mountpoint and the caster's credentials to the modem, GGA upload on
    // or off, and the reconnection (once more after a reset when a line
    // failed): 1 reconnected, 0 not, -1 a value was refused and nothing sent.
    int reconnectMountpoint(const QByteArray& mountpoint, bool uploadGga);
    // The end of a stop: the timer, the controller's internet link, the
    // base or the rover's modem call; the number of failures.
    int leaveDataLink();
    // The stop's last step after the data link was switched off: no link
    // is watched, the status shows none. 1 when there were no failures.
    int dataLinkLeft(int failures);
    // The system mode switched to wanted (1 base, 2 rover) by setLine
    // unless the receiver is in it; a pause before the question where the
    // receiver needs one. The number of failures.
    int settleSystemMode(int wanted, const char* setLine, int pauseMs = 0);
    // After the rover's input format: an RTK reset, and on the binary models
    // with a correction link the reference timer. 1 when there were no
    // failures.
    int roverInputSet(int failures, bool binaryModel);
    // The base mode and its position, the antenna of measureType added; the
    // number of failures.
    int setBasePosition(double latitude, double longitude, double height, int measureType);
    // The recording's name line checked (what names it in the refusal),
    // then its name, interval and cut angle sent and the receiver given its
    // time; false when refused.
    bool prepareRecording(const QByteArray& name, const QString& what, const QByteArray& interval);
    // A start that failed: stopped when the receiver took it (a refused
    // start began nothing here, and a stop would end a recording started
    // elsewhere), the name forgotten, the message shown.
    void recordingFailed(int start, QString& name, int message);

    // The GET answers both receivers give alike. The identification keys
    // into the hardware texts (a driver may read more from them); the
    // receiver's state (power, system mode, data link, recording and network
    // status, the modem's number, the reference antenna): true when the key
    // was one of these.
    void storeHardwareInfo(const QString& key, const QString& value);
    bool storeStateValue(const QString& key, const QString& value);
    // pellago::PairSetLogReply, a refused recording start's code kept as the
    // recording status.
    int pairSetLogReply(const QString& line, const QString& pending, int* verdict);
    // The command waiting, upper-cased, without its line end: what the
    // answers are paired with.
    QString pendingLine() const;
    // A line of the source table the modem lists (its head empties the
    // table, each "STR;" line adds a mountpoint).
    void takeSourcetableLine(const QString& line, const QString& asReceived);

    // What the timer thread reads: stored by the reader after each epoch.
    std::atomic<int> m_LastSolution{G2SolNone};
    std::atomic<int> m_LastCorrectionCount{0};

    pellago::ReferenceTimer m_Timer;
};
