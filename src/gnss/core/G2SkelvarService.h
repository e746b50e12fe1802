#pragma once
// What the Skelvar correction service's driver and its set-up dialog share:
// the fixed datum sets that take the service's frame to a regional datum, the
// user set from the working profile, and the service's caster.
//
// The caster's host and its five mountpoint names are published by no public
// source, so they are settings (group "Skelvar"); without a host the driver
// connects nowhere.

#include <QByteArray>
#include <QList>

struct structLBandG2;

struct G2DatumSet
{
    double Epoch = 0.0;       // reference epoch, decimal year
    double T[3] {};           // m
    double TRate[3] {};       // m per year
    double R[3] {};           // radians, coordinate-frame convention
    double RRate[3] {};       // radians per year
    double Scale = 0.0;       // unitless
    double ScaleRate = 0.0;   // per year
};

inline constexpr double G2RadiansPerArcSecond = 4.848136811095371e-06;

// DatumTransMode values of the working profile.
enum G2DatumMode { G2DatumNone = 0, G2DatumUser = 2, G2DatumNad83 = 3, G2DatumGda94 = 4, G2DatumEtrs89 = 5 };

// The fixed sets: 3 ITRF2000 to NAD83(CORS96), 4 ITRF2000 to GDA94, 5 ITRF2008
// to ETRF2000. Null for any other mode.
const G2DatumSet* G2FixedDatumSet(int mode);

// The user set from the profile's stored units (m, mm/yr, arc-seconds,
// arc-seconds/yr, ppb, ppb/yr; the reference year).
G2DatumSet G2UserDatumSet(const structLBandG2& profile);

// The set the profile's DatumTransMode selects; false when none applies.
bool G2SelectDatumSet(const structLBandG2& profile, G2DatumSet* out);

// Writes a set into the fifteen datum fields of a profile record, in the
// profile's stored units, so a fixed set can be shown the way a user set is.
void G2DatumSetToProfile(const G2DatumSet& set, structLBandG2* profile);

// Applies a set at an epoch (decimal year) to geocentric X, Y, Z; inverse 1
// goes from the regional datum back to the service's frame.
void G2ApplyDatumSet(const G2DatumSet& set, double epoch, int inverse, double* x, double* y, double* z);

struct G2SkelvarCaster
{
    QByteArray Host;                 // empty: not set, nothing to connect to
    int Port = 2101;
    QList<QByteArray> Mountpoints;   // five: compact at 1 s, full at 1, 15, 30 and 60 s
};

inline constexpr int G2SkelvarMountpointCount = 5;

// The caster from the settings, with its defaults for what is not set.
G2SkelvarCaster G2ReadSkelvarCaster();

class G2DataLBandConfig;

// Where the service's switches sit in the driver's L-band record, so the
// driver and its set-up dialog read and write the same fields. The task menu
// takes the first as the service's on/off flag.
struct G2SkelvarRecord
{
    int* On;                 // 1 on
    int* Source;             // 0 the satellite signal, 1 over IP
    int* Vantix;             // 1 on
    int* VantixOtherBases;   // Vantix with other makers' bases, 1 on
    int* RapidRecovery;      // 1 on
    int* RapidRecoveryValue; // figure of merit 1-255
    int* PrimaryCaster;      // 1 available
    int* BackupCaster;       // 1 available
};

G2SkelvarRecord G2SkelvarFields(G2DataLBandConfig& record);
