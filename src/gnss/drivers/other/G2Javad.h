#pragma once

// Protocol: the GRIL command language with JPS text messages (see
// GrilCommon.h).

#include <QByteArray>
#include <QString>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/other/GrilReplies.h"

// The driver of the make 0x00080000. Streams NAVPOS, BASLIN, POSCOV and
// DLINK while output runs; every command goes with LF CR.
class G2Javad : public G2Base
{
public:
    explicit G2Javad(CGPSConfig* config = nullptr);
    ~G2Javad() override;

    int OpenSession() override;
    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetAntenna(QString* error = nullptr) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int SetDynamics(int kinematic, int applyNow) override;
    int SetConstellations(int systems) override;
    int ResetReceiver() override;
    int ClearReceiverMode() override;
    int GetMemoryInfo() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* name, int rateCode, int option) override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* name, const char* description) override;
    int SupportsOccupationNames() override { return 1; }
    int DeleteFiles(const char* name, int index) override;
    int ResetRtk() override;
    int CanResetRtk() override { return 1; }
    // pending: the receiver's own NTRIP client, the correction data links
    // and the rover input and base output of this family are not built
    // (GetNtripSourcetableViaReceiver, ConnectNtripViaReceiver,
    // StartDataLink, StopDataLink, SetRoverCorrectionInput,
    // StartBaseOutput); the base refuses them. The parser already reads
    // their replies.
    int SupportsCorrectionLink() override { return 1; }
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SetElevationMaskValue(int mask);

    // What the replies left (any thread).
    int IsOutputOn() const { return m_Replies.OutputOn(); }
    int Gngsa() const { return m_Replies.Gngsa(); }
    int BaseMode() const { return m_Replies.BaseMode(); }
    G2DataPosGeod Reference() const { return m_Replies.Reference(); }
    QList<int> UsedSatellites() const { return m_Replies.UsedSatellites(); }
    QString PartialReply() const { return m_Replies.Partial(); }
    // The record the internal UHF modem's replies fill (null detaches).
    void AttachRadio(RadioModemSetup* setup) { m_Replies.AttachRadio(setup); }

private:
    gril::Replies m_Replies;
};
