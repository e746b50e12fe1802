#pragma once

#include <QString>
#include <cstdint>

#include "link/COMSetting.h"

class QDebug;

// One tolerance mode of a GNSS profile: the limits a measurement must meet in
// real time and the occupation times for post-processing.
struct structToleranceG2
{
    QString Description;
    int RealTime = 1;
    int Observations = 5;
    int Solution = 2;   // solution-type bit code
    int SVComputed = 5;
    int SVElevation = 10; // degrees
    double PDOP = 4.0;
    double StdDevHorz = 5.0; // metres
    double StdDevVert = 5.0; // metres
    double CorrectionAge = 5.0;
    int PostProcess = 0;
    int PPUsage = 0; // 0 always, 1 auto start, 2 manual start
    int PPTime4SV = 30;
    int PPTime5SV = 25;
    int PPTime6SV = 20;
    int PPTime7SV = 15;
    int PPTime8SV = 10;
    int AutoStatistics = 0;
    int AutoStore = 0;
    int Override = 0;

    void CopyFrom(const structToleranceG2& source) { *this = source; }
    bool operator==(const structToleranceG2&) const = default;
};

// The fixed-size texts below hold UTF-8 (see CharText.h); capacities count
// the terminating zero.

struct structAntennaG2
{
    int Model = 0;        // antenna catalogue id; 100 user defined
    int ModelOffset = 0;  // index of the measure-up mark
    double Height = 0.0;
    double User0APCL1 = 0.0;
    QString User0OffsetDesc;
    double User0OffsetHorz = 0.0;
    double User0OffsetVert = 0.0;

    void CopyFrom(const structAntennaG2& source) { *this = source; }
    bool operator==(const structAntennaG2&) const = default;
};

struct structReferenceG2
{
    QString Description;
    int ID = -1; // -1: any station
    double Latitude = 0.0;
    double Longitude = 0.0;
    double Height = 0.0;

    void CopyFrom(const structReferenceG2& source) { *this = source; }
    bool operator==(const structReferenceG2&) const = default;
};

struct structCorrectionG2
{
    int Mode = 1; // link type, one bit per kind; 4 radio
    COMSetting Port;
    int Message = 4; // correction format bit
    int MsgRTCM = 1;
    int Network = 0;

    bool operator==(const structCorrectionG2&) const = default;
};

struct structRadioG2
{
    int Model = 1; // one bit per radio model
    int Channel = 0;
    double Frequency = 0.0;
    int Rate = 0;
    int Protocol = 0;
    int Power = 0;

    bool operator==(const structRadioG2&) const = default;
};

struct structGSMG2
{
    char PIN[100] = {};
    char PUK[100] = {};
    int DataRate = 0;
    int Protocol = 0;
    int Element = 0;
    int Band = 0;
    int UMTS = 1;
    char APN[50] = {};
    char Username[100] = {};
    char Password[100] = {};

    bool operator==(const structGSMG2&) const = default;
};

// The modem.
struct structMobileG2
{
    int Model = 1;
    int ModelSubType = 0;
    int Mode = 1; // network mode, one bit per mode
    char DialNumber[32] = {};
    int DialDelay = 1;
    int DialRetry = 3;
    char ATDial1[70] = {};
    char ATDial2[70] = {};
    char ATDial3[70] = {};
    char ATDial4[70] = {};
    char ATDial5[70] = {};
    char ATDial[70] = {};
    char ATHangup[70] = {};
    char ATEscape[70] = {};
    int AntennaExt = 0;
    structGSMG2 GSM;

    void CopyFrom(const structMobileG2& source) { *this = source; }
    bool operator==(const structMobileG2&) const = default;
};

struct structInternetG2
{
    int DataPort = 0;
    int Mode = 8;
    bool operator==(const structInternetG2&) const = default;
};

struct structPPPG2
{
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    bool operator==(const structPPPG2&) const = default;
};

struct structNTRIPG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    char CasterMountpoint[102] = {}; // up to 101 characters
    int CasterFormat = 0;
    int CasterNMEA = 0;
    bool operator==(const structNTRIPG2&) const = default;
};

struct structNetworkG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    int NMEA = 0;
    bool operator==(const structNetworkG2&) const = default;
};

struct structDynamicDNSG2
{
    int Provider = 1;
    char HostName[200] = {};
    std::uint16_t Port = 0;
    char Username[100] = {};
    char Password[100] = {};
    int ConnectionsMax = 5;
    bool operator==(const structDynamicDNSG2&) const = default;
};

struct structNetServerG2
{
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char BaseID[100] = {};
    bool operator==(const structNetServerG2&) const = default;
};

struct structIntRTKG2
{
    char Description[200] = {};
    char IPAddress[200] = {};
    std::uint16_t Port = 0;
    char UserID[100] = {};
    char StationID[100] = {};
    bool operator==(const structIntRTKG2&) const = default;
};

struct structOmniSTARG2
{
    int Mode = 1;
    int HPReferenceMask[12] = {};
    bool operator==(const structOmniSTARG2&) const = default;
};

// Stored under the element "L-Band".
struct structLBandG2
{
    int SourceAutoSwitch = 0;
    int SourceMP = 0;
    double BeamFrequency = 0.0;
    int ChannelSelection = 0;
    int UserDefSatID = 0;
    double UserDefSatFreq = 0.0;
    int DatumTransMode = 0;
    int DatumRefYear = 2000;
    double DatumTransX = 0.0;
    double DatumTransY = 0.0;
    double DatumTransZ = 0.0;
    double DatumTransRx = 0.0;
    double DatumTransRy = 0.0;
    double DatumTransRz = 0.0;
    double DatumTransScale = 0.0;
    double DatumTransXRate = 0.0;
    double DatumTransYRate = 0.0;
    double DatumTransZRate = 0.0;
    double DatumTransRxRate = 0.0;
    double DatumTransRyRate = 0.0;
    double DatumTransRzRate = 0.0;
    double DatumTransScaleRate = 0.0;

    void CopyFrom(const structLBandG2& source) { *this = source; }
    bool operator==(const structLBandG2&) const = default;
};

struct structRawLoggingG2
{
    char Filename[80] = {};
    int Rate = 16;
    int Active = 0;
    bool operator==(const structRawLoggingG2&) const = default;
};

struct structAutoRecordG2
{
    int Mode = 1; // 1 by distance, 0 by time
    double Distance = 5.0; // metres
    int Time = 5;
    bool operator==(const structAutoRecordG2&) const = default;
};

// Output setting of each NMEA sentence.
struct structNMEAG2
{
    int ZDA = 0;
    int GGA = 0;
    int GSA = 0;
    int GSV = 0;
    int VTG = 0;
    int GLL = 0;
    int GNS = 0;
    int RMC = 0;
    int GST = 0;
    bool operator==(const structNMEAG2&) const = default;
};

struct structElectronicBubbleG2
{
    int Enable = 1;
    int TiltCompensated = 1;
    int TiltReject = 1;
    double TiltRejectValue = 0.5;
    int MagneticDeclinationComputed = 1;
    double MagneticDeclinationValue = 0.0;
    bool operator==(const structElectronicBubbleG2&) const = default;
};

struct structRTCMTransformationG2
{
    int Enable = 0;
    int UseProjection = 1;
    int UseGeoid = 1;
    int UseTransformation = 1;
    bool operator==(const structRTCMTransformationG2&) const = default;
};

// One GNSS instrument profile: everything needed to connect one receiver in
// one role and run it. Plain data: every member is a value, so a copy is
// complete and independent of its source.
struct structProfileG2
{
    QString Description;
    std::uint32_t Model = 0x400001; // make in the high 16 bits, model bit in the low
    int Mode = 1;  // 4 rover, 16 reference, 32 rover demo; 1 before it is listed
    int PortID = 0;
    COMSetting Port;
    structAntennaG2 Antenna;
    structReferenceG2 Reference;
    structCorrectionG2 Correction;
    COMSetting SerialRTK; // the serial correction link
    structRadioG2 Radio;
    structMobileG2 Mobile;
    structInternetG2 Internet;
    structPPPG2 PPP;
    structNTRIPG2 NTRIP;
    structNetworkG2 Network;
    structDynamicDNSG2 DynamicDNS;
    structNetServerG2 NetServer;
    structIntRTKG2 intRTK;
    structOmniSTARG2 OmniSTAR;
    structLBandG2 LBand;
    structRawLoggingG2 RawLogging;
    int Selected_Tolerance = 0;
    structToleranceG2 Tolerance[3];
    structAutoRecordG2 AutoRecord;
    structNMEAG2 NMEA;
    structElectronicBubbleG2 ElectronicBubble;
    structRTCMTransformationG2 RTCMTransformation;

    // Every field, texts by value.
    void CopyFrom(const structProfileG2& source) { *this = source; }
    bool operator==(const structProfileG2&) const = default;

    // The fields a trace shows to tell profiles apart. Passwords, PINs and
    // PUKs never appear in it.
    QString TraceText() const;
};

// Profiles in debug output go through TraceText, so no secret is printed.
QDebug operator<<(QDebug debug, const structProfileG2& profile);
