#pragma once

#include <QByteArray>
#include <QString>

#include "gnss/core/G2Base.h"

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

    // The receiver's file naming before a raw log began, given back at its
    // end. Written by the reader before the prompt that releases the
    // command asking for it; read by the sender after its verdict.
    QByteArray m_SavedNamingType;
    QByteArray m_SavedNamingName;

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
};
