#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gnss/core/G2DateTime.h"
#include "platform/win/Sync.h"

// The lock shared by every file list and tilt/compass record of the process
// (one named mutex in the receiver software); recursive like that mutex.
RecursiveTimedMutex& G2MutexForData();

// Identity, batteries and options of the receiver, by slot.
class G2DataHardware
{
public:
    G2DataHardware() { Reset(); }
    virtual ~G2DataHardware() = default;
    void Reset();

    int m_PowerState = 0;
    QString m_Battery[3];
    QString m_Info[10];
    QString m_Options[15];
};

// One file in the receiver's memory.
class G2DataFile
{
public:
    G2DataFile() = default;
    virtual ~G2DataFile() = default;

    QString m_Name;
    G2DateTime m_DateTime = G2DateTime::GpsEpoch();
    int m_Size = 0;      // kilobytes; -1 unknown
    int m_Current = 0;
};

// The receiver's memory: files and sizes.
class G2DataFileList
{
public:
    G2DataFileList();
    G2DataFileList(const G2DataFileList&) = delete;
    G2DataFileList& operator=(const G2DataFileList&) = delete;
    virtual ~G2DataFileList();

    int SetTotalSpace(std::uint64_t kilobytes);
    int SetFreeSpace(std::uint64_t kilobytes);
    int ClearTotalSpace();
    int ClearFreeSpace();
    int GetTotalSpace(std::uint64_t* kilobytes);
    int GetFreeSpace(std::uint64_t* kilobytes);

    void AddFile(const G2DataFile& file);
    void SetCurrentFile(const QString& name);
    QString GetCurrentFile() const;
    void RemoveAllFiles() { m_Files.clear(); }
    int GetFileCount() const { return static_cast<int>(m_Files.size()); }
    G2DataFile* GetFile(int index) const;

    int m_ColumnMask = 15;   // 1 name, 2 size, 4 date, 8 time

private:
    int Store(std::uint64_t* target, int* valid, std::uint64_t value, int validValue);
    int Fetch(const std::uint64_t& source, const int& valid, std::uint64_t* out);

    QString m_CurrentFileName;
    std::uint64_t m_TotalSpace = 0;
    int m_TotalSpaceValid = 0;
    std::uint64_t m_FreeSpace = 0;
    int m_FreeSpaceValid = 0;
    std::vector<std::unique_ptr<G2DataFile>> m_Files;
};

// One logging session of a session-based receiver.
class G2DataFileCHC
{
public:
    G2DataFileCHC() = default;
    virtual ~G2DataFileCHC() = default;

    int m_Number = 0;
    QString m_Name;
    int m_OnOff1 = 0;
    int m_Format = 0;     // 1 = HCN
    int m_Interval = 0;   // rate flag
    int m_OnOff2 = 0;
};

class G2DataFileListCHC
{
public:
    G2DataFileListCHC() = default;
    virtual ~G2DataFileListCHC() = default;
    void Add(const G2DataFileCHC& file) { m_Files.push_back(std::make_unique<G2DataFileCHC>(file)); }
    void RemoveAll() { m_Files.clear(); }
    int GetCount() const { return static_cast<int>(m_Files.size()); }
    G2DataFileCHC* GetAt(int index) const;

private:
    std::vector<std::unique_ptr<G2DataFileCHC>> m_Files;
};

// Live L-band correction service status; part of the published record.
// Receiver families fill different subsets; the rest stays at its default.
class G2DataLBandInfo
{
public:
    G2DataLBandInfo() = default;
    virtual ~G2DataLBandInfo() = default;
    void Reset() { *this = G2DataLBandInfo(); }
    void CopyFrom(const G2DataLBandInfo& src)
    {
        if (this != &src)
            *this = src;
    }

    // The link status screen names the fields without a meaning of their
    // own by letter (text C, date A, count B...); the letter is noted here.
    double m_Frequency = 0;  // requested, Hz; 0 = automatic
    double m_Frequency2 = 0; // tracked, Hz
    int m_BaudRate = 0;      // data rate
    double m_CN0 = 0;        // signal level
    double m_LockTime = 0;   // second level
    double m_SeedAge = 0;    // third level
    int m_SeedKind = 0;      // seed state: 0 none, 1 manual, 2 DGPS, 3 RTK fixed
    QString m_TrackingState; // lock status
    QString m_ServiceName;
    QString m_ServiceId;     // text C
    QString m_ServiceSerial; // receiver identity
    QString m_Subscription1; // text E
    G2DateTime m_Expiry1 = G2DateTime::GpsEpoch(); // date A
    QString m_Subscription2;                       // text F
    G2DateTime m_Expiry2 = G2DateTime::GpsEpoch(); // date B
    QString m_ServiceStatus2; // text G
    QString m_Convergence;    // text H
    int m_StatusLast = 0;     // count A
    int m_HpSatellites[12] = {}; // the twelve channel values
    int m_SatArray2[12] = {};
    int m_SatArray3[12] = {};
    QString m_ServiceStatus1; // text I
    int m_StatusValues[3] = {}; // counts B, C, D
    int m_SatValues[4][12] = {};
    int m_ServiceSatCount = 0;
    std::uint32_t m_ServiceCounter = 0;
    QString m_AccuracyClass; // text J
    QString m_PeriodKind;    // text K
    int m_ServiceFlag = 0;   // flag K
    QString m_ServiceState;  // text L, the quick-start state
    G2DateTime m_PeriodStart = G2DateTime::GpsEpoch(); // date C
    G2DateTime m_PeriodEnd = G2DateTime::GpsEpoch();   // date D
    QString m_Region;  // text M
    QString m_Network; // text N
    double m_PercentA = 0;
    double m_PercentB = 0;
    double m_ValuePair[2] = {};
    int m_CountE = 0;
    QString m_TextO;
    int m_CountF = 0;
    int m_CountG = 0;
    int m_CountH = 0;
};

class G2DataLBandBeamConfig
{
public:
    G2DataLBandBeamConfig() = default;
    virtual ~G2DataLBandBeamConfig() = default;

    QString m_Text;
    double m_Frequency = 0;
    int m_BaudRate = 0;
    QString m_Name;
};

// L-band settings of the receiver with its beams.
class G2DataLBandConfig
{
public:
    G2DataLBandConfig() { Reset(); }
    G2DataLBandConfig(const G2DataLBandConfig&) = delete;
    G2DataLBandConfig& operator=(const G2DataLBandConfig&) = delete;
    virtual ~G2DataLBandConfig() = default;

    void Reset();
    int GetBeamCount() const { return static_cast<int>(m_Beams.size()); }
    G2DataLBandBeamConfig* GetBeam(int index) const;
    void RemoveAllBeams() { m_Beams.clear(); }
    void AddBeam(const G2DataLBandBeamConfig& beam) { m_Beams.push_back(std::make_unique<G2DataLBandBeamConfig>(beam)); }
    void AddBeam(const QString& text, double frequency, int baudRate, const QString& name);

    QString m_ServiceSerial;
    QString m_AccessCode;
    QString m_Text3;
    int m_ServiceSwitch = 0;
    int m_Modes[5] = {};
    int m_Recovery = 7;
    int m_Ints5[2] = {};
    double m_SelectedBeam = 0;
    int m_Ints7[3] = {};
    double m_Double7 = 0;
    int m_Int7 = 0;
    int m_AutoSeedMode = 0;   // 1 differential, 2 RTK fixed, 3 all
    int m_Mode2 = 0;
    int m_Int2000 = 2000;
    double m_DatumOffset[3] = {};
    double m_FurtherSettings[11] = {};

private:
    std::vector<std::unique_ptr<G2DataLBandBeamConfig>> m_Beams;
};

// Live radio link status; part of the published record.
class G2DataRadioInfo
{
public:
    G2DataRadioInfo() = default;
    virtual ~G2DataRadioInfo() = default;
    void Reset() { *this = G2DataRadioInfo(); }
    void CopyFrom(const G2DataRadioInfo& src)
    {
        if (this != &src)
            *this = src;
    }

    QString m_Texts[4];
    double m_Values[5] = {};   // [0] link frequency, Hz
    int m_Int = 0;
    QString m_Text5;
};

class G2DataMobileDeviceConfig
{
public:
    G2DataMobileDeviceConfig() = default;
    virtual ~G2DataMobileDeviceConfig() = default;

    int m_Int1 = 0;
    int m_Selected = 0;
    QString m_Name;
    int m_Ints[3] = {};
};

// The GSM/GPRS modem's devices. The driver's reader thread fills the list
// while pages read and mark it, so every step takes the list's lock.
class G2DataMobileConfig
{
public:
    G2DataMobileConfig() = default;
    G2DataMobileConfig(const G2DataMobileConfig&) = delete;
    G2DataMobileConfig& operator=(const G2DataMobileConfig&) = delete;
    virtual ~G2DataMobileConfig() = default;

    void AddDevice(const G2DataMobileDeviceConfig& d);
    int SelectDevice(int index);
    int GetSelectedDeviceIndex() const;
    // Only where nothing adds or removes devices meanwhile; others take Devices().
    G2DataMobileDeviceConfig* GetDevice(int index) const;
    int GetDeviceCount() const;
    void RemoveAllDevices();
    // A copy of every device as it stands now.
    std::vector<G2DataMobileDeviceConfig> Devices() const;

private:
    mutable std::mutex m_Lock;
    std::vector<std::unique_ptr<G2DataMobileDeviceConfig>> m_Devices;
};

// Calibration state of a tilt/compass sensor: 0 idle (values readable),
// 1 collecting samples.
class G2DataTiltCompass
{
public:
    G2DataTiltCompass();
    G2DataTiltCompass(const G2DataTiltCompass&) = delete;
    G2DataTiltCompass& operator=(const G2DataTiltCompass&) = delete;
    virtual ~G2DataTiltCompass();

    void SetState(int state);
    // 1 while collecting; 0 also when the lock was not obtained in time.
    int GetState() const;
    void Reset();
    void AddSample(int x, int y, int z);
    int GetMinMax(int* minX, int* maxX, int* minY, int* maxY, int* minZ, int* maxZ);

    // Calibration reports of the receiver: present flag, then three values.
    int m_Report[8] = {};

private:
    int m_FirstSamplePending = 1;
    int m_State = 0;
    int m_MinX = 0, m_MaxX = 0, m_MinY = 0, m_MaxY = 0, m_MinZ = 0, m_MaxZ = 0;
};
