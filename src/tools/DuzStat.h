#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/Shot.h"

// Roles of stored points (PointType's role attribute).
enum PointRole {
    crds_roleStakeList = 2, // waiting in the staking list
    crds_roleStaked = 3,
    crds_roleCalcd = 5,     // computed from other points
    crds_roleEntered = 6,   // keyed in or made by a map tool
    crds_roleMeas = 4,      // stored from a measured shot
    crds_roleNeverNext = 8, // never offered as the next stake target
};

// How a stored shot was measured; selects its extra raw records.
enum MeasureKind {
    MK_Plain = 120,
    MK_MultiSet = 2005,
    MK_AngleOffsetHorizontal = 2006,
    MK_AngleOffsetVertical = 2007,
    MK_DistanceOffset = 2008,
    MK_VerticalPlane = 2009,
    MK_PointStake = 2011,
    MK_AlignmentStake = 2012,
    MK_StationOffsetStake = 2013,
    MK_SlopeStake = 2014,
    MK_NotedMode = 2015,
};

// The eight job texts, in their fixed order; kept in the project settings
// file and noted in the raw file when they change.
struct DuzJobInfo
{
    QString CrewMembers;
    QString InstrumentName;
    QString InstrumentSN;
    QString Temperature;
    QString Pressure;
    QString PPM;
    QString Note1;
    QString Note2;
    bool operator==(const DuzJobInfo&) const = default;
};

// The result of the last staked point, as the stake records carry it (the
// two-letter names are the records' tags).
struct StakeStat
{
    // 1 after a reset; raw replays set 2 (OE), 4 (SL) or 8 (SR).
    int StakeForm = 1;
    Pnt DesignPnt;
    Pnt StakedPnt;
    double ND = NOVALUE, ED = NOVALUE, LD = NOVALUE; // coordinate differences
    double ST = NOVALUE; // design station
    double EL = NOVALUE; // staked elevation
    int OD = 0;          // side: 0 on the line, 1 right, 2 left
    double OL = 0.0;     // staked offset
    double GD = NOVALUE; // design elevation
    double OE = NOVALUE; // offset difference
    double AS = NOVALUE; // station difference
    double HH = NOVALUE; // horizontal distance to the hinge
    double VH = NOVALUE; // height above the hinge
    double HC = NOVALUE; // absolute offset
    double VC = NOVALUE; // height above the design level
    int CF = 0;          // 0 cut slope used, 1 fill slope
    double DS = NOVALUE; // design slope
    double OB = NOVALUE; // staked slope

    void InitStakeStat() { *this = StakeStat(); }
};

// The station state of total-station work, one for the program, held by the
// observation controller: the job texts, the last shot, the last traverse
// leg, the offset and plane values of the measuring modes and the stake
// result. The raw writer reads its records from here.
class DuzStat
{
public:
    DuzStat() = default;
    virtual ~DuzStat() = default;

    // Everything back to its fresh value, the job texts included.
    void InitStatus() { *this = DuzStat(); }

    DuzJobInfo Job;

    // Last stored shot.
    int LastKind = 0; // MeasureKind
    Shot LastShot;
    // Figure that the last stored point joined; new figure numbers are
    // searched from here.
    int ActiveFigure = 0;

    // The last traverse leg: the set-up it was measured from and the point
    // it stored (the next station).
    double TravInstHeight = NOVALUE;
    double TravBacksightAzimuth = NOVALUE;
    Shot TravBacksightShot;
    Pnt TravBacksightPnt; // empty when that set-up had no backsight point
    Pnt curStation;
    Pnt curForesight;
    Shot curForesightShot;
    // Closing station and reference of a traverse, as the traverse
    // definition sets them.
    Pnt closeStation;
    Pnt closeRef;
    // The traverse the replay rebuilds: its start set-up (the backsight
    // empty when it had none), the sum of its horizontal leg lengths (job
    // unit) and the number of its legs, and the traverses started since the
    // replay's reset.
    Pnt travStart;
    Pnt travStartBacksight;
    double travLength = 0.0;
    int travLegs = 0;
    int travCount = 0;
    // How it closes: the closing azimuth (degrees) and the closing type, 4
    // on a known station with a reference direction, 5 on the final
    // foresight as the known closing point.
    double closeAzimuth = 0.0;
    int closeType = 4;

    // Offset measuring modes: the observation of the reflector and the
    // values of the mode.
    Shot OffsetShot;
    double OffsetHorizontalAngle = NOVALUE; // angle offset, horizontal mode
    double OffsetZenith = NOVALUE;          // angle offset, vertical mode
    double OffsetForward = NOVALUE;         // distance offsets
    double OffsetRight = NOVALUE;
    double OffsetUp = NOVALUE;

    // The two points that fix the vertical plane.
    Pnt planePoint1;
    Pnt planePoint2;

    // The instrument's latest observation while staking.
    Shot StakeShot;
    StakeStat Stake;

    // Staked points per day of the stake report: the date of the last job
    // record, the date being counted, the count at the last row and the
    // points staked since the date last changed.
    QString StakeDayCurrent;
    QString StakeDayCounted;
    int StakeDayCountAtRow = 0;
    int StakeDayCount = 0;

    // A stake report starts from a fresh stake record and empty day counts.
    void ResetStakeReport()
    {
        Stake.InitStakeStat();
        StakeDayCurrent.clear();
        StakeDayCounted.clear();
        StakeDayCountAtRow = 0;
        StakeDayCount = 0;
    }
};
