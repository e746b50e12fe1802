#pragma once

#include <QByteArray>
#include <QString>

#include "gnss/core/G2Base.h"

namespace qbf {
class Sink;
}

// What both Pirella generations do alike as drivers, through whichever
// line sender their generation has: the framing, the masks and systems,
// power-off, the disk listing, raw logging to DSK1 and the L-band query.
// What needs no driver of its own is in PirellaShared and PirellaLines.
class G2PirellaCommon : public G2Base
{
public:
    int PowerOff(int stopOutput, int) override;
    int ClearReceiverMode() override { return StopOutput(); }
    int SetConstellations(int systems) override;
    int GetMemoryInfo() override { return RequestFileList(); }
    int RequestFileList() override;
    int GetRawLogFileName(QString* name) override;
    int StopRawLogging() override;
    int GetLBandConfig() override;
    // degrees: the PVT mask; tracking never starts above 5 degrees.
    int SendElevationMask(int degrees);

    // Written by the reader before the prompt that releases the command
    // asking for them; read by the sender after its verdict: the receiver's
    // file naming before a raw log began (given back at its end), and the
    // satellites it tracks.
    QByteArray m_SavedNamingType;
    QByteArray m_SavedNamingName;
    QString m_TrackingListText;

protected:
    explicit G2PirellaCommon(CGPSConfig* config);

    // One command line with the generation's default wait.
    virtual ReplyVerdict SendReceiverLine(const char* text) = 0;
    // The active instrument's type; a rover (4) without a host to ask.
    int InstrumentType() const;
    // The raw log to DSK1 under a name already checked: the receiver's own
    // naming asked for, the name set as file and marker, stream 7 at the
    // interval. The count of refused lines.
    int StartDiskLog(const QByteArray& name, const QByteArray& interval);
    // The remove of one file the last listing holds; 0, nothing sent, for
    // a name it does not.
    int RemoveListedFile(const QByteArray& name);
    // The receiver's status asked on statusLine up to ten times a second
    // apart, then the 20 s a receiver just switched on needs before it
    // takes settings (its up time from the blocks). 0, with the port's
    // inactivity check back on, when it never answered.
    int AwaitReceiverReady(const char* statusLine, const qbf::Sink& blocks);
    // The usage command of a correction format (1 RTCM 2, 2 RTCM 3, 4 and 8
    // CMR) with the name the data-port input takes; null, input left as it
    // is, for any other format.
    static const char* CorrectionUsage(int format, const char** input);
    // The RTCM 2 output list of a base's message set (1, 2, 4); null for
    // any other set.
    static const char* Rtcm2Messages(int set);
    // The RTCM 2 intervals of a listed message set and the station id: the
    // count of refused lines.
    int SendRtcm2Settings(int set, int stationId);
    // The satellites tracked again after a filter reset (its verdict given):
    // 1 when all was accepted. The reader fills the tracking list.
    int TrackAgainAfterReset(int reset);
};
