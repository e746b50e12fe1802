#pragma once

// Protocol: the GRIL command language with JPS text messages (see
// GrilCommon.h).

#include <QByteArray>
#include <QString>

#include "gnss/drivers/other/G2Gril.h"

// The driver of the make 0x00080000. Streams NAVPOS, BASLIN, POSCOV and
// DLINK while output runs; every command goes with LF CR.
class G2Javad : public G2Gril
{
public:
    explicit G2Javad(CGPSConfig* config = nullptr);
    ~G2Javad() override;

    int OpenSession() override;
    int SetAntenna(QString* error = nullptr) override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int ClearReceiverMode() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* name, int rateCode, int option) override;
    int ResetRtk() override;
    int StopDataLink() override;
    unsigned GetLinkInfoFields() override;

    // The receiver relays between the controller's port and the port of
    // the letter until it gets "QUIT". 0 when every set-up step was taken.
    int SetPortPassThrough(int on, char letter);
    // The internal modem in UHF mode or off; 0 when it got there.
    int SetUhfModemMode(int on);
    QByteArray CorrectionInput() const { return m_InputPath; }

    // The record the internal UHF modem's replies fill (null detaches).
    void AttachRadio(RadioModemSetup* setup) { m_Replies.AttachRadio(setup); }

protected:
    QList<QByteArray> SetupCommands() const override;
    int SetUpLink(int action, HWND radio, double latitude, double longitude, double height, int stationId) override;
    bool ReadReceiverSourcetable() override;
    int ConnectReceiverClient(const QByteArray& mountpoint, int ggaUpload) override;
    QByteArray RoverInput() const override { return m_InputPath; }

private:
    int linkSetUp(int action, RadioModemSetup* radio);
    int radioLink(int action, RadioModemSetup* radio, char letter);
    int outsideRadio(int action, int kind, char letter);
    int uhfModem(int action, RadioModemSetup* radio);
    int modemLink();

    // The modem's client path once it carries the corrections, else the
    // correction port; set and read as the port is.
    QByteArray m_InputPath;
};
