#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <cstdint>

#include "gnss/drivers/sentence/G2TolvaneBase.h"

// The driver of the older Tolvane receivers: $PTVQ sentences read as text
// lines, a position stream polled once a second by the cyclic thread, the
// receiver's own radio and modem as correction link, and raw logging on the
// receiver's card. G2Tolvane.cpp holds the reply parser;
// G2TolvaneSession.cpp the session, set-up and output; G2TolvaneLink.cpp the
// correction link; G2TolvaneFiles.cpp logging and the receiver's files.
class G2Tolvane : public G2TolvaneBase
{
public:
    explicit G2Tolvane(CGPSConfig* config = nullptr);
    ~G2Tolvane() override;

    int ProcessReceivedData(const char* bytes, int length, int* verdict) override;

    // --- session, set-up and position output (G2TolvaneSession.cpp) ---
    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stopOutput, int powerDown) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int, int) override { return 1; }
    int SetConstellations(int mask) override;
    int NeedsNtripRestartConfirm() override { return 1; }
    int SupportsCorrectionLink() override { return 1; }
    int StartBaseOutput(double, double, double, int) override { return 1; }
    int GetBasePosition(double*, double*, double*) override { return 1; }

    // --- correction link (G2TolvaneLink.cpp) ---
    int StartDataLink(int role, HWND reserved, double latitude, double longitude, double height,
                      int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int ClearReceiverMode() override;
    int GetNtripSourcetableViaReceiver(int withDetails) override;
    int ConnectNtripViaReceiver(const char* mountpoint, int format, int nmea) override;
    unsigned GetLinkInfoFields() override;

    // --- raw logging and receiver files (G2TolvaneFiles.cpp) ---
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* fileName, int rateFlag, int option) override;
    int StopRawLogging() override;
    int MarkOccupation(int begin, const char* pointId, const char* description) override;
    int DeleteFiles(const char* name, int index) override;
    // The receiver's logging-rate code of a rate flag; empty for any other.
    static QByteArray LogRateCode(int rateFlag);

    // Name of the RTD reply's correction format code.
    static QString CorrectionFormatText(int code);
    // Receiver position type of the TPV reply to a solution-type bit.
    static int SolutionTypeFromCode(int code);

    // The receiver codes the last StartDataLink chose; the later link
    // operations send them again.
    struct LinkCodes
    {
        QByteArray PortCode;
        QByteArray FormatCode;
        QByteArray FormatParamA;
        QByteArray FormatParamB;
        QByteArray StationIdText;
    };
    LinkCodes m_LinkCodes;

    // From the profile's model, read when asked: the factory may give the
    // configuration after construction.
    int IsClassicSeries() const;
    int IsCompactModel() const;
    std::atomic<int> m_PositionOutputOn{0};
    // Written by the reader, polled by the operations that wait for them.
    std::atomic<int> m_DirListingPending{0};
    std::atomic<int> m_DirEntryCount{0};
    std::atomic<int> m_PermittedSystems{0};

    // One value for every object: a late epoch also spoils the next one.
    static std::atomic<int> s_PreviousTpvLatency;

private:
    // The DCT sentences of the radio and the dial-up: sent again while
    // refused, five sends at most.
    ReplyVerdict sendDial(const QByteArray& sentence, const QList<QByteArray>& secrets = {});
    // Says on the wait box that a profile text cannot go into a sentence.
    bool safeField(const QByteArray& value, const QString& what);
    // The port, format and station codes of the profile into m_LinkCodes;
    // the format's message list for the reference position.
    QByteArray chooseLinkCodes(const structProfileG2& p, bool rover);
    // The link set-ups of StartDataLink; position: the reference's fields.
    // The sentences refused, or 1 for a profile value refused.
    int radioLink(const structProfileG2& p, bool rover, const QByteArray& position);
    int modemLink(const structProfileG2& p, bool rover, const QByteArray& position);

    void onTpv(const tolvane::Fields&, Outcome&);
    void onSvp(const tolvane::Fields&, Outcome&);
    void onRtd(const tolvane::Fields&, Outcome&);
    void onRtk(const tolvane::Fields&, Outcome&);
    void onMsg(const tolvane::Fields&, Outcome&);
    void onInf(const tolvane::Fields&, Outcome&);
    void onNet103(const tolvane::Fields&, Outcome&);
    void onNet104(const tolvane::Fields&, Outcome&);
    void onMem(const tolvane::Fields&, Outcome&);
    void onMst(const tolvane::Fields&, Outcome&);
    void onDir(const tolvane::Fields&, Outcome&);
};
