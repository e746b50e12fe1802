/*
 * Copies a scan record's values and points through its getters into plain fields, so that a test
 * can compare two records, or one record before and after a step, with a single ==.
 */
#pragma once

#include <QDateTime>
#include <QString>
#include <tuple>
#include <vector>

#include "onboard/scan/ScanParameters.h"

// Every value a record hands out, to compare two records field by field.
struct ScanSnapshot
{
    int type, rate, mode, snr, artifact, distFilter, progress, videoOn, videoMode, videoInterval, videoLevel;
    double refDistance, hzRes, vRes, minDist, maxDist, offset;
    QString file;
    QDateTime start, end;
    std::vector<std::tuple<double, double, double, int, int>> points;

    explicit ScanSnapshot(const CScanParameters& s)
        : type(s.GetScanType()), rate(s.GetScanRate()), mode(s.GetScanMode()), snr(s.GetStoreSnr()),
          artifact(s.GetArtifactFilter()), distFilter(s.GetDistFilter()), progress(s.GetProgress()),
          videoOn(s.GetVideoOn()), videoMode(s.GetVideoMode()), videoInterval(s.GetVideoInterval()),
          videoLevel(s.GetVideoLevel()), refDistance(s.GetRefDistance()), hzRes(s.GetHzResolution()),
          vRes(s.GetVResolution()), minDist(s.GetMinDistance()), maxDist(s.GetMaxDistance()),
          offset(s.GetOrientationOffset()), file(s.GetScanFileName(true)), start(s.GetStartTime()),
          end(s.GetEndTime())
    {
        // The locals start at zero for each point, so a value that GetPointData leaves unset
        // compares as 0 and not as leftover memory.
        for (int i = 0; i < s.GetPointCount(); ++i) {
            double hz = 0, v = 0, d = 0;
            int a = 0, b = 0;
            s.GetPointData(i, &hz, &v, &d, &a, &b);
            points.emplace_back(hz, v, d, a, b);
        }
    }
    // Compares doubles exactly, with no tolerance. A NaN is unequal even to itself, so two
    // snapshots holding one never match.
    bool operator==(const ScanSnapshot&) const = default;
};
