#pragma once

// Exact (double) copies of selected kit geometry, kept by kit key beside the
// kit's float values, and the clean-up calls that keep them in step: every
// flush or delete of kit geometry in the program goes through
// FlushSegmentContents, DeleteGeometryByKey or DeleteSegmentByName.
//
// The segment argument of the insertions is "." for the open segment or a
// path that is opened (and closed) around the insertion.

#include "platform/graphics/Kit.h"

#include <QString>

hk::Key InsertPolylineDP(const QString& segment, int count, const double* xyz);
hk::Key AddInkPointDP(const QString& segment, double x, double y, double z);
hk::Key InsertMarkerDP(const QString& segment, double x, double y, double z);
// Each point is three doubles or null.
hk::Key InsertArcDP(const QString& segment, const double* start, const double* middle, const double* end);

// count receives the kit polyline's vertex count (-1 when the key is not a
// polyline); xyz, when given, receives 3 x count doubles from the copy.
void ShowPolylineDP(hk::Key key, int* count, double* xyz);
void ShowMarkerDP(hk::Key key, double* x, double* y, double* z);
void ShowArcDP(hk::Key key, double* start, double* middle, double* end);

void FlushSegmentContents(const QString& segment, const QString& filter);
void DeleteGeometryByKey(hk::Key key);
void DeleteSegmentByName(const QString& name);
void DropDoubleCopiesInOpenSegment();

// Records held under a key (both key forms give the same answer); for tests
// and diagnostics.
int DoubleCopyCount(hk::Key key);
long DoubleCopyTotal();
