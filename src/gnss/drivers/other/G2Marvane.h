#pragma once

// Protocol: the GRIL command language with JPS text messages (see
// GrilCommon.h).

#include <QByteArray>
#include <QString>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/other/GrilReplies.h"

// The driver of the make 0x04000000 and the models 0x1000001 and 0x1000020.
// Unlike G2Javad it starts its output without reply waits and starts it
// again whenever the solution type changes, from the reader thread.
class G2Marvane : public G2Base
{
public:
    explicit G2Marvane(CGPSConfig* config = nullptr);
    ~G2Marvane() override;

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
    // The receiver relays between the controller's port and the correction
    // port until it gets "QUIT"; flow: RTS/CTS off meanwhile.
    void SetPortPassThrough(int on, int flow);
    // The receiver's radio switch to position 0 or 1; 1 done.
    int SetRadioSwitch(int position);
    QByteArray CorrectionPort() const { return m_PortLetter; }

    // ddmmyy and hhmmss; a shorter text takes its part from the UTC clock.
    static G2DateTime MakeDateTime(const QString& dateText, const QString& timeText);

    // What the replies left (any thread).
    int IsOutputOn() const { return m_Replies.OutputOn(); }
    int Gngsa() const { return m_Replies.Gngsa(); }
    int BaseMode() const { return m_Replies.BaseMode(); }
    G2DataPosGeod Reference() const { return m_Replies.Reference(); }
    QList<int> UsedSatellites() const { return m_Replies.UsedSatellites(); }
    QString PartialReply() const { return m_Replies.Partial(); }
    QString TerminalPort() const { return m_Replies.TerminalPort(); }
    int LastSolution() const { return m_Replies.LastSolution(); }
    int RadioSwitch() const { return m_Replies.RadioSwitch(); }
    int SignalQuality() const { return m_Replies.SignalQuality(); }

protected:
    std::uint32_t Model() const;

private:
    int linkSetUp(int action, bool* roverInput);
    int portSettings();
    int radioLink(int action);
    int modemLink(bool* roverInput);
    int modemNetwork(bool* roverInput);
    int internetLink(bool* roverInput);
    bool groupA() const;

    gril::Replies m_Replies;
    // Set by StartDataLink on its thread, read by the other link operations
    // only after it has ended.
    QByteArray m_PortLetter;
};
