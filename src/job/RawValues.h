#pragma once

#include <QList>
#include <QString>

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"

class DuzStat;

// Plain values that the raw-file writers take from the subsystems that own
// them (observation controller, stakeout, total-station driver, GNSS side,
// transformation). Each owner fills one of these and hands it over, so the
// raw file needs none of their classes.

// One measurement of the observation controller with the offset and stake
// values its mode filled in. Made from the station state (DuzStat) when the
// records are written (RawMeasurementFrom); never kept beside it.
struct RawMeasurement
{
    Shot shot;
    double rightAngleOffset = NOVALUE; // mode 2006, decimal degrees
    double verticalAngle = NOVALUE;    // mode 2007, decimal degrees
    double offsetHorizontal = NOVALUE; // mode 2008
    double offsetLeftRight = NOVALUE;
    double offsetVertical = NOVALUE;
    QString pointA, pointB;            // mode 2009
    Pnt designPoint;
    Pnt stakedPoint;
    double station = NOVALUE;          // ST
    int offsetDirection = 0;           // OD, 1 or 2
    double offset = 0.0;               // OL
    double offsetElevation = NOVALUE;  // OE
    // Slope staking (SL, SR).
    double measuredElevation = NOVALUE;  // EL
    double referenceElevation = NOVALUE; // GD
    double stationDifference = NOVALUE;  // AS
    double slopeHorizontal = NOVALUE;    // HH
    double slopeVertical = NOVALUE;      // VH
    double geometryHorizontal = NOVALUE; // HC
    double alignmentVertical = NOVALUE;  // VC
    int cutFill = 0;                     // CF, 0 cut, 1 fill
    double designSlope = NOVALUE;        // DS
    double observedSlope = NOVALUE;      // OB
};

RawMeasurement RawMeasurementFrom(const DuzStat& stat);

// The coordinate averager as the averaging note needs it.
struct RawAverager
{
    struct Observation
    {
        Pnt point;
        bool used = true;
    };
    int weighted = 0; // result of the averager's validation: 1 weighted
    QString pointId;
    QList<Observation> observations;
};

// The target and prism values in force on the total-station driver.
struct RawTargetConstant
{
    double prismOffset = 0.0; // metres
    int applyOffset = 1;
    int modelFlag = 0;        // the connected model's table flag
    int hasTarget = 0;
    int targetType = 0;
    int targetFamily = 0;
    QString targetName;
    double prismConstantMm = 0.0;
};

// The 18 values of a reference-line staking note, as the road staking logic
// formats them.
struct RawRefLineStake
{
    QString storedStation, designStation;             // SS, DS
    QString storedOffset, designOffset;               // SO, DO
    QString storedRefHorizontal, designRefHorizontal; // SH, DH
    QString storedRefVertical, designRefVertical;     // SV, DV
    QString pointId;                                  // PN
    QString storedNorth, designNorth;                 // SY, DY
    QString storedEast, designEast;                   // SX, DX
    QString storedElevation, designElevation;         // SZ, DZ
    QString cutFill;                                  // CF
    QString asBuiltDescription;                       // DE
    QString alignmentName;                            // NM
};

// The current GNSS antenna and its measure-up mark.
struct RawAntenna
{
    int hasAntenna = 0;
    int hasMark = 0;
    // 0 when the height could not be reduced: the note then shows no height
    // rather than a 0.000 that reads as measured.
    int hasHeight = 1;
    QString description;
    double arpVerticalMm = 0.0;
    double arpHorizontalMm = 0.0;
    QString ngsId;
    double ngsL1Mm = 0.0;
    double ngsL2Mm = 0.0;
};

// The statistics of one GNSS occupation, lengths in metres, angles in
// decimal degrees.
struct RawGnssStatistics
{
    int observations = 0;
    double latitude = 0.0, longitude = 0.0, height = 0.0;
    double sigmaNorth = 0.0, sigmaEast = 0.0, sigmaVertical = 0.0;
    double baseline[3] = {0.0, 0.0, 0.0};
    double covariance[9] = {}; // XX XY XZ / YX YY YZ / ZX ZY ZZ
    double pdopMax = 0.0;
    double hdop = 0.0, vdop = 0.0;
    int satelliteMin = 0;
    int solutionType = 0;
    QString solutionText;  // the solution type's display text
    int modeCode = 0;      // the GNSS manager's mode code of the solution
    int secondSolution = -1;
    // Correction record of the reference.
    QString baseId;
    double baseLatitude = 0.0, baseLongitude = 0.0, baseHeight = 0.0;
    QString correctionFormat;
    QString mountPoint;
    // Post-processing.
    int rtStatistics = 1;
    int ppStatistics = 0;
    QString ppFile;
    double ppDurationMs = 0.0;
    int ppSatelliteMin = 0;
    int startWeek = 0, stopWeek = 0;
    double startSeconds = 0.0, stopSeconds = 0.0;
    int onPozTagging = 0; // GNSS setting GPSOnPOZTagging
    // Tilt.
    int tiltPresent = 0;
    int tiltCompensated = 0;
    double tiltAngle = 0.0;
    int nethraTilt = 0;
};

// The job's transformation values that the HA and VA records carry.
struct RawTransformValues
{
    int method = 0; // 2: similarity transformation from control points
    double originNorth = 0.0, originEast = 0.0;
    double translationNorth = 0.0, translationEast = 0.0;
    double rotation = 0.0;
    double scale = 1.0;
    double verticalConstant = 0.0;
    double slopeNorth = 0.0; // SO
    double slopeEast = 0.0;  // SA
};
