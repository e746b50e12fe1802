#pragma once

// Protocol: the GRIL command language with JPS text messages (see
// GrilCommon.h).

#include <QByteArray>
#include <QList>
#include <QString>

#include "gnss/core/G2Base.h"
#include "gnss/drivers/other/GrilReplies.h"

// What both GRIL drivers do alike: the reply reader and the state it
// shares, the operations whose commands are the same for every model, and
// the frame of the correction link and of NTRIP through the receiver. A
// driver adds its dialect's commands through the hooks below.
class G2Gril : public G2Base
{
public:
    ~G2Gril() override;

    int ConfigureReceiver() override;
    int PowerOff(int stop, int powerDown) override;
    int SetElevationMask() override;
    int RequestReceiverInfo() override;
    int SetConstellations(int systems) override;
    int RequestReferenceInfo() override;
    int RequestSatelliteInfo() override;
    int SetDynamics(int kinematic, int applyNow) override;
    int ResetReceiver() override;
    int GetMemoryInfo() override;
    int StopRawLogging() override;
    int MarkOccupation(int kind, const char* name, const char* description) override;
    int SupportsOccupationNames() override { return 1; }
    int DeleteFiles(const char* name, int index) override;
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
    int SetRoverCorrectionInput(int format) override;
    int StartBaseOutput(double latitude, double longitude, double height, int stationId) override;
    int GetBasePosition(double* latitude, double* longitude, double* height) override;
    int ProcessReceivedData(const char* frame, int length, int* verdict) override;

    int SetElevationMaskValue(int mask);
    // The receiver's port of the correction link, as the dialect names it.
    QByteArray CorrectionPort() const { return m_CorrectionPort; }

    // What the replies left (any thread).
    int IsOutputOn() const { return m_Replies.OutputOn(); }
    int Gngsa() const { return m_Replies.Gngsa(); }
    int BaseMode() const { return m_Replies.BaseMode(); }
    G2DataPosGeod Reference() const { return m_Replies.Reference(); }
    QList<int> UsedSatellites() const { return m_Replies.UsedSatellites(); }
    QString PartialReply() const { return m_Replies.Partial(); }

protected:
    G2Gril(CGPSConfig* config, gril::Dialect dialect, gril::Replies::MakeTime makeTime);

    // The dialect's set-up commands between the datum and the options query.
    virtual QList<QByteArray> SetupCommands() const;
    // The link of the profile set up for action, then the rover input or
    // the base output where the link leaves them to StartDataLink. The
    // failures to count.
    virtual int SetUpLink(int action, HWND radio, double latitude, double longitude, double height,
                          int stationId) = 0;
    // The rover input (action 1) or the base output (any other) on the link
    // set up; 1, a failure to count, when it was not taken.
    int StartRole(int action, double latitude, double longitude, double height, int stationId);
    // The caster's table through the receiver's own client; true when read.
    virtual bool ReadReceiverSourcetable() = 0;
    // The receiver's client to the mountpoint (empty: disconnected), its
    // error asked for afterwards. The failures to count.
    virtual int ConnectReceiverClient(const QByteArray& mountpoint, int ggaUpload) = 0;
    // Where the rover input is taken from: the correction port unless the
    // dialect reads it elsewhere.
    virtual QByteArray RoverInput() const { return m_CorrectionPort; }

    // The query of the receiver's power state.
    virtual QByteArray PowerQuery() const;
    // What the dialect sets for the mask besides the GLONASS lock list; true
    // when accepted.
    virtual bool SelectSystems(int systems);

    // The first steps of every session: text lines, a pass-through ended,
    // the receiver's identity asked for; true when that was answered.
    bool OpenGril();
    // The five line settings of the receiver port at path ("dev/ser/a")
    // with the dialect's parity word. The failures to count.
    int SendPortSettings(const QByteArray& path, const COMSetting& port, const char* parity);
    // The receiver's state poll with this driver's pause.
    int PollState(const QByteArray& text, int tries);
    ReplyVerdict Send(const QByteArray& text, int wait = -1);
    // The same with a part the trace stars.
    ReplyVerdict SendSecret(const QByteArray& text, const QByteArray& secret);
    bool Accepted(const QByteArray& text);

    gril::Replies m_Replies;
    // Set by StartDataLink on its thread, read by the other link operations
    // only after it has ended.
    QByteArray m_CorrectionPort;

private:
    const gril::Dialect m_Dialect;
};
