#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>

#include "gnss/drivers/sentence/QbfBlocks.h"

struct structProfileG2;
class G2Base;
class G2Data;
class G2DataNTRIPSourcetable;
class G2Internet;

// What both Pirella generations do alike around their command senders:
// the frame dispatch of the parse slot, masks, constellations and the
// tracking restart, the base position conversion of the blocks.
namespace pirella {

// One command line through the driver's sender: 0 accepted.
using Sender = std::function<int(const QByteArray& line)>;

// A "$@" block to the decoders, any other frame to text(line, handled,
// verdict), both with work held: they write the working data, which other
// threads publish. The parse slot's result: handled, with the verdict.
int Dispatch(const char* bytes, int length, int* verdict, const qbf::Options& options, qbf::Sink& sink,
             std::mutex& work, const std::function<void(const QString& line, int* handled, int* verdict)>& text);

// The mask of the profile's selected tolerance mode; -1 without a profile.
int ProfileElevationMask(const structProfileG2* profile);
// The PVT mask and the tracking mask, which never starts above 5 degrees:
// 1 when both were accepted.
int SendElevationMasks(const Sender& send, int degrees);
// The systems of a "SatelliteTracking" reply's list ("G01+R+E..."): the
// first entry has no '+' before it and counts as well.
int TrackedSystems(const QString& list);
// These receivers have no tilt sensor: an epoch is marked untilted, or it
// would keep the record's "over limit" and be refused when measured.
void MarkUntilted(G2Data& work);
// "GPS" and the further systems of the mask joined by '+'.
QByteArray SystemList(int systems);
// Every satellite dropped and the list tracked again, which restarts the
// filter's ambiguities: 1 when both were accepted.
int TrackAgain(const Sender& send, const QByteArray& list);
// The link's state written into the working data and the data published,
// with work held: the caller and the restart do this beside the parser.
void PublishLinkStatus(G2Base& driver, std::mutex& work, const QString& status);
// The manager's conversion of an earth-centred base position: 1 when converted.
int ConvertXyz(double x, double y, double z, double* lat, double* lon, double* height);
// The running raw log's name: the driver's own file-list request, then the
// file the receiver marks as current (empty: not logging). The name is left
// alone when the request fails. Returns the request's result.
int GetRawLogFileName(G2Base& driver, QString* name);
// The controller's internet link of the profile's mode, its corrections
// forwarded to the driver's data port in the forward mode: a network
// client, the caster's table fetched into table for an NTRIP client, or an
// NTRIP server. wait shows the step. 1 when started (or nothing to start).
int StartControllerInternet(G2Internet& net, const structProfileG2& p, int forwardMode, int baud,
                            G2DataNTRIPSourcetable* table, const std::function<void(const QString&)>& wait);

} // namespace pirella
