#pragma once

// Protocol: the GRIL command language with JPS text messages (see
// GrilCommon.h).

#include <QByteArray>
#include <QString>

#include "gnss/drivers/other/G2Gril.h"

// The driver of the make 0x04000000 and the models 0x1000001 and 0x1000020.
// Unlike G2Javad it starts its output without reply waits and starts it
// again whenever the solution type changes, from the reader thread.
class G2Marvane : public G2Gril
{
public:
    explicit G2Marvane(CGPSConfig* config = nullptr);
    ~G2Marvane() override;

    int OpenSession() override;
    int SetAntenna(QString* error = nullptr) override;
    int StartPositionOutput() override;
    int StopOutput() override;
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StartRawLogging(const char* name, int rateCode, int option) override;
    int ResetRtk() override;
    int StopDataLink() override;
    unsigned GetLinkInfoFields() override;

    // The receiver relays between the controller's port and the correction
    // port until it gets "QUIT"; flow: RTS/CTS off meanwhile.
    void SetPortPassThrough(int on, int flow);
    // The receiver's radio switch to position 0 or 1; 1 done.
    int SetRadioSwitch(int position);

    // ddmmyy and hhmmss; a shorter text takes its part from the UTC clock.
    static G2DateTime MakeDateTime(const QString& dateText, const QString& timeText);

    // What the replies left (any thread).
    QString TerminalPort() const { return m_Replies.TerminalPort(); }
    int LastSolution() const { return m_Replies.LastSolution(); }
    int RadioSwitch() const { return m_Replies.RadioSwitch(); }
    int SignalQuality() const { return m_Replies.SignalQuality(); }

protected:
    std::uint32_t Model() const;
    QByteArray PowerQuery() const override;
    bool SelectSystems(int systems) override;
    int SetUpLink(int action, HWND radio, double latitude, double longitude, double height, int stationId) override;
    bool ReadReceiverSourcetable() override;
    int ConnectReceiverClient(const QByteArray& mountpoint, int ggaUpload) override;

private:
    int linkSetUp(int action, bool* roverInput);
    int portSettings();
    int radioLink(int action);
    int modemLink(bool* roverInput);
    int modemNetwork(bool* roverInput);
    int internetLink(bool* roverInput);
    // The models whose batteries are asked for alone, that beep while
    // logging and whose radio and modem ports run at fixed settings.
    bool groupA() const;
};
