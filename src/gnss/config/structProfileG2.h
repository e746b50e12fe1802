#pragma once

#include <QString>
#include <cstdint>

#include "gnss/config/structAntennaG2.h"
#include "gnss/config/structAutoRecordG2.h"
#include "gnss/config/structCorrectionG2.h"
#include "gnss/config/structDynamicDNSG2.h"
#include "gnss/config/structElectronicBubbleG2.h"
#include "gnss/config/structIntRTKG2.h"
#include "gnss/config/structInternetG2.h"
#include "gnss/config/structLBandG2.h"
#include "gnss/config/structMobileG2.h"
#include "gnss/config/structNMEAG2.h"
#include "gnss/config/structNTRIPG2.h"
#include "gnss/config/structNetServerG2.h"
#include "gnss/config/structNetworkG2.h"
#include "gnss/config/structOmniSTARG2.h"
#include "gnss/config/structPPPG2.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/config/structRadioG2.h"
#include "gnss/config/structRawLoggingG2.h"
#include "gnss/config/structReferenceG2.h"
#include "gnss/config/structToleranceG2.h"
#include "link/COMSetting.h"

class QDebug;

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
