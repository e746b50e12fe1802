#include "job/points/PointStoreHost.h"


namespace {
CSvPntsHost g_default;
CSvPntsHost* g_host = nullptr;
} // namespace

CSvPntsHost::~CSvPntsHost() = default;

// pending: the application's point-number increment is not handed to the
// store yet; names step by 1.
int CSvPntsHost::PointIdIncrement() const { return 1; }

// pending: the application's point-ID range is not handed to the store yet;
// every name is in range.
QString CSvPntsHost::PointIdRangeMin() const { return QString(); }
QString CSvPntsHost::PointIdRangeMax() const { return QString(); }

// pending: the station set-up (orientation) is not in the tree; there is no
// occupied or backsight point and no instrument.
QString CSvPntsHost::OccupiedPointName() const { return QString(); }
QString CSvPntsHost::BacksightPointName() const { return QString(); }
bool CSvPntsHost::InstrumentConnected() const { return false; }
// pending: the station set-up, its drawing and the instrument tool bar are not
// in the tree; there is nothing to clear.
void CSvPntsHost::ClearStationSetup() {}

// pending: the observation controller's next point ID is not in the tree; the
// store takes the first free name from "1" instead.
QString CSvPntsHost::NextPointId() const { return QString(); }
void CSvPntsHost::AdvanceNextPointId(const QString&) {}

// pending: the application does not install its host yet, so the store cannot
// reach the job's raw file (CTDSRaw::WriteDPRecord); nothing is written.
void CSvPntsHost::WriteDeletedPointRecord(const QString&) {}

// pending: the figures (linework) are not in the tree; no figure holds points.
void CSvPntsHost::FiguresDeletePoint(const QString&) {}
void CSvPntsHost::FiguresRenamePoint(const QString&, const QString&, CgPoint*) {}

// pending: the job-points surface is not handed to the store yet; nothing is
// rebuilt.
void CSvPntsHost::SurfaceAddPoint(double, double, double) {}
void CSvPntsHost::SurfaceRebuild() {}

CSvPntsHost& pointStoreHost() { return g_host ? *g_host : g_default; }

void setPointStoreHost(CSvPntsHost* host) { g_host = host; }
