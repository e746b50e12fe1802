#pragma once

class CGPSPosition;
class CQuorvexApp;
class CSurveyUtility;
class CTransform;
class Pnt;

// The stake manager's way into the program's instruments and units.
void InstallStakeHost(CQuorvexApp* app);
void RemoveStakeHost();

// A WGS84 position (degrees, metres) in the job: the grid of the job's
// system, the job's length unit and its local transformation. 0 when the
// position cannot be converted; the point is then unchanged.
int GnssToJobPoint(CGPSPosition& position, const CSurveyUtility* units, CTransform* transform, double latitude,
                   double longitude, double height, Pnt* point);
