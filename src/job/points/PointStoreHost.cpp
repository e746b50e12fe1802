#include "job/points/PointStoreHost.h"


namespace {
CSvPntsHost g_default;
CSvPntsHost* g_host = nullptr;
} // namespace

CSvPntsHost::~CSvPntsHost() = default;

// The defaults below answer for a store without the program around it
// (tests, tools); the application's host gives its own settings.
int CSvPntsHost::PointIdIncrement() const { return 1; }

// Open bounds: every name is in range.
QString CSvPntsHost::PointIdRangeMin() const { return QString(); }
QString CSvPntsHost::PointIdRangeMax() const { return QString(); }

// Without the program there is no station set-up: no occupied or backsight
// point. The application's host asks the observation controller.
QString CSvPntsHost::OccupiedPointName() const { return QString(); }
QString CSvPntsHost::BacksightPointName() const { return QString(); }
// No driver without the program; the application's host may ask its own.
bool CSvPntsHost::InstrumentConnected() const { return false; }
// Without the program there is no set-up to clear.
void CSvPntsHost::ClearStationSetup() {}

// Without the program there is no next point ID; the store takes the first
// free name from "1" instead.
QString CSvPntsHost::NextPointId() const { return QString(); }
void CSvPntsHost::AdvanceNextPointId(const QString&) {}

// No raw file without the program; the application's host writes the record.
void CSvPntsHost::WriteDeletedPointRecord(const QString&) {}

// Without the program there is no current code.
const FeatureControl* CSvPntsHost::CurrentFeature() const { return nullptr; }

// Without the program no figures hold points and nothing is shown; the
// application's host tells its figures and shows the look-up error.
void CSvPntsHost::FiguresDeletePoint(const QString&) {}
void CSvPntsHost::FiguresRenamePoint(const QString&, const QString&, CgPoint*) {}
void CSvPntsHost::ShowRefusedPoint(CSvPnts*) {}

// Without the program there is no job-points surface; the application's host
// adds to and rebuilds the one the project load made.
void CSvPntsHost::SurfaceAddPoint(double, double, double) {}
void CSvPntsHost::SurfaceRebuild() {}

CSvPntsHost& pointStoreHost() { return g_host ? *g_host : g_default; }

void setPointStoreHost(CSvPntsHost* host) { g_host = host; }
