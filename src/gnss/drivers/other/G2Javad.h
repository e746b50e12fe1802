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
    int GetNtripSourcetableViaReceiver(int unused) override;
    // How long the receiver may take to relay the caster's table up to its
    // end mark; a caster that never sends it costs this whole wait.
    int m_SourcetableWaitMs = 30000;
    int ConnectNtripViaReceiver(const char* mountpoint, int unused, int ggaUpload) override;
    int SupportsCorrectionLink() override { return 1; }
    // action: 1 rover, 2 reference station, 3 read and 4 write the radio,
    // 0 the link alone. radio: the radio page's RadioModemSetup (may be 0).
    int StartDataLink(int action, HWND radio, double latitude, double longitude, double height,
                      int stationId) override;
    int StopDataLink() override;
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    unsigned GetLinkInfoFields() override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SetElevationMaskValue(int mask);
    // The receiver relays between the controller's port and the port of
    // the letter until it gets "QUIT". 0 when every set-up step was taken.
    int SetPortPassThrough(int on, char letter);
    // The internal modem in UHF mode or off; 0 when it got there.
    int SetUhfModemMode(int on);
    QByteArray CorrectionPort() const { return m_PortPath; }
    QByteArray CorrectionInput() const { return m_InputPath; }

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
    int linkSetUp(int action, RadioModemSetup* radio);
    int portSettings();
    int radioLink(int action, RadioModemSetup* radio, char letter);
    int outsideRadio(int action, int kind, char letter);
    int uhfModem(int action, RadioModemSetup* radio);
    int modemLink();
    int internetLink();

    gril::Replies m_Replies;
    // Set by StartDataLink on its thread, read by the other link operations
    // only after it has ended.
    QByteArray m_PortPath;
    QByteArray m_InputPath;
};
