/*
 * Stores the receiver's hardware texts, files, L-band settings, modem devices and compass
 * calibration. Locking differs by part: the memory sizes and the compass share one process-wide
 * mutex and wait for it only a limited time, the modem list has its own mutex and waits as long as
 * needed, and the file entries and L-band settings take no lock. A calibration runs as Reset,
 * SetState(1), AddSample for each reading, SetState(0), then GetMinMax; Reset returns the state to
 * idle, so it must come before SetState(1).
 */
#include "gnss/core/G2DataStatus.h"

#include <algorithm>
#include <chrono>

namespace {
constexpr std::chrono::milliseconds kLockWait(100);

template <typename T>
T* At(const std::vector<std::unique_ptr<T>>& v, int index)
{
    if (index < 0 || index >= static_cast<int>(v.size()))
        return nullptr;
    return v[static_cast<std::size_t>(index)].get();
}
} // namespace

// The function-local static is built at the first call, and the language makes that safe between
// threads, so static objects elsewhere may already use the lock while they are constructed.
RecursiveTimedMutex& G2MutexForData()
{
    static RecursiveTimedMutex mutex;
    return mutex;
}

// ---------------------------------------------------------------- hardware

void G2DataHardware::Reset()
{
    m_PowerState = 0;
    for (auto& s : m_Battery)
        s.clear();
    for (auto& s : m_Info)
        s.clear();
    for (auto& s : m_Options)
        s.clear();
}

// ---------------------------------------------------------------- file list

G2DataFileList::G2DataFileList() = default;

G2DataFileList::~G2DataFileList()
{
    m_Files.clear();
}

// Value and flag change under one lock, so Fetch cannot pair a new value with an old flag. A
// return of 0 means the lock was not obtained and nothing changed.
int G2DataFileList::Store(std::uint64_t* target, int* valid, std::uint64_t value, int validValue)
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    if (!lock.owns_lock())
        return 0;
    *target = value;
    *valid = validValue;
    return 1;
}

// The source and flag come in by reference so that they are read after the lock is taken; passed
// by value, they would be read before it. The result 0 covers both a missed lock and an unknown
// size, and leaves the output untouched. A null output only asks whether the size is known.
int G2DataFileList::Fetch(const std::uint64_t& source, const int& valid, std::uint64_t* out)
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    if (!lock.owns_lock() || !valid)
        return 0;
    if (out)
        *out = source;
    return 1;
}

int G2DataFileList::SetTotalSpace(std::uint64_t kb) { return Store(&m_TotalSpace, &m_TotalSpaceValid, kb, 1); }
int G2DataFileList::SetFreeSpace(std::uint64_t kb) { return Store(&m_FreeSpace, &m_FreeSpaceValid, kb, 1); }
// Clearing keeps the number and drops its valid flag, after which the getter answers 0.
int G2DataFileList::ClearTotalSpace() { return Store(&m_TotalSpace, &m_TotalSpaceValid, m_TotalSpace, 0); }
int G2DataFileList::ClearFreeSpace() { return Store(&m_FreeSpace, &m_FreeSpaceValid, m_FreeSpace, 0); }
int G2DataFileList::GetTotalSpace(std::uint64_t* kb) { return Fetch(m_TotalSpace, m_TotalSpaceValid, kb); }
int G2DataFileList::GetFreeSpace(std::uint64_t* kb) { return Fetch(m_FreeSpace, m_FreeSpaceValid, kb); }

void G2DataFileList::AddFile(const G2DataFile& file)
{
    m_Files.push_back(std::make_unique<G2DataFile>(file));
}

G2DataFile* G2DataFileList::GetFile(int index) const
{
    return At(m_Files, index);
}

// Flags the files whose name is equal, including case. A name not in the list is kept as text
// instead, so GetCurrentFile can still report it; a non-empty name that matches clears that text,
// so an older one cannot reappear.
void G2DataFileList::SetCurrentFile(const QString& name)
{
    bool matched = false;
    for (const auto& f : m_Files) {
        f->m_Current = f->m_Name == name ? 1 : 0;
        matched = matched || f->m_Current == 1;
    }
    if (matched && !name.isEmpty())
        m_CurrentFileName.clear();
    else
        m_CurrentFileName = name;
}

// The flagged files come before the remembered text, and the last flagged one wins. More than one
// can be flagged, since AddFile takes over the flag it is given.
QString G2DataFileList::GetCurrentFile() const
{
    QString result;
    bool any = false;
    for (const auto& f : m_Files) {
        if (f->m_Current == 1) {
            result = f->m_Name;
            any = true;
        }
    }
    return any ? result : m_CurrentFileName;
}

G2DataFileCHC* G2DataFileListCHC::GetAt(int index) const
{
    return At(m_Files, index);
}

// ---------------------------------------------------------------- L-band

void G2DataLBandConfig::Reset()
{
    m_ServiceSerial.clear();
    m_AccessCode.clear();
    m_Text3.clear();
    m_ServiceSwitch = 0;
    std::fill(std::begin(m_Modes), std::end(m_Modes), 0);
    // The constructor runs Reset as well, so this value and the 2000 below take precedence over
    // the initializers in the class.
    m_Recovery = 7;
    std::fill(std::begin(m_Ints5), std::end(m_Ints5), 0);
    m_SelectedBeam = 0;
    std::fill(std::begin(m_Ints7), std::end(m_Ints7), 0);
    m_Double7 = 0;
    m_Int7 = 0;
    m_AutoSeedMode = 0;
    m_Mode2 = 0;
    m_Int2000 = 2000;
    std::fill(std::begin(m_DatumOffset), std::end(m_DatumOffset), 0.0);
    std::fill(std::begin(m_FurtherSettings), std::end(m_FurtherSettings), 0.0);
    m_Beams.clear();
}

G2DataLBandBeamConfig* G2DataLBandConfig::GetBeam(int index) const
{
    return At(m_Beams, index);
}

void G2DataLBandConfig::AddBeam(const QString& text, double frequency, int baudRate, const QString& name)
{
    G2DataLBandBeamConfig b;
    b.m_Text = text;
    b.m_Frequency = frequency;
    b.m_BaudRate = baudRate;
    b.m_Name = name;
    AddBeam(b);
}

// ---------------------------------------------------------------- mobile modem

void G2DataMobileConfig::AddDevice(const G2DataMobileDeviceConfig& d)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Devices.push_back(std::make_unique<G2DataMobileDeviceConfig>(d));
}

// The mutex is not recursive, so a method that already holds it must not call this one. The count
// may be out of date once the lock is released.
int G2DataMobileConfig::GetDeviceCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return static_cast<int>(m_Devices.size());
}

void G2DataMobileConfig::RemoveAllDevices()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Devices.clear();
}

// Lets a caller walk the devices without the list changing between a count and a lookup.
std::vector<G2DataMobileDeviceConfig> G2DataMobileConfig::Devices() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<G2DataMobileDeviceConfig> out;
    out.reserve(m_Devices.size());
    for (const auto& d : m_Devices)
        out.push_back(*d);
    return out;
}

// All flags are rewritten in one locked pass. An index outside the list, such as -1, deselects
// every device and returns 0.
int G2DataMobileConfig::SelectDevice(int index)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    int found = 0;
    for (int i = 0; i < static_cast<int>(m_Devices.size()); ++i) {
        m_Devices[static_cast<std::size_t>(i)]->m_Selected = i == index ? 1 : 0;
        found = found || i == index;
    }
    return found;
}

// The first flagged device wins, and -1 means none is selected.
int G2DataMobileConfig::GetSelectedDeviceIndex() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (int i = 0; i < static_cast<int>(m_Devices.size()); ++i)
        if (m_Devices[static_cast<std::size_t>(i)]->m_Selected == 1)
            return i;
    return -1;
}

G2DataMobileDeviceConfig* G2DataMobileConfig::GetDevice(int index) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return At(m_Devices, index);
}

// ---------------------------------------------------------------- tilt/compass

G2DataTiltCompass::G2DataTiltCompass()
{
    Reset();
    // Reset does not touch the reports, so they are cleared here once and survive later resets.
    std::fill(std::begin(m_Report), std::end(m_Report), 0);
}

G2DataTiltCompass::~G2DataTiltCompass()
{
    Reset();
}

// If the lock is not obtained in time, the state stays as it was.
void G2DataTiltCompass::SetState(int state)
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    if (lock.owns_lock())
        m_State = state;
}

int G2DataTiltCompass::GetState() const
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    return lock.owns_lock() ? m_State : 0;
}

void G2DataTiltCompass::Reset()
{
    // Under the lock: the reader thread adds samples while a calibration
    // starts.
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    m_State = 0;
    m_FirstSamplePending = 1;
    m_MinX = m_MaxX = m_MinY = m_MaxY = m_MinZ = m_MaxZ = 0;
}

// Samples count only in state 1; those arriving while idle are dropped.
void G2DataTiltCompass::AddSample(int x, int y, int z)
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    if (!lock.owns_lock() || m_State != 1)
        return;
    // The first sample sets both ends of each range. Otherwise the zeros from Reset would count as
    // readings: x values of 50 and 80 would give a minimum of 0 instead of 50.
    if (m_FirstSamplePending == 1) {
        m_FirstSamplePending = 0;
        m_MinX = m_MaxX = x;
        m_MinY = m_MaxY = y;
        m_MinZ = m_MaxZ = z;
        return;
    }
    m_MinX = std::min(m_MinX, x);
    m_MaxX = std::max(m_MaxX, x);
    m_MinY = std::min(m_MinY, y);
    m_MaxY = std::max(m_MaxY, y);
    m_MinZ = std::min(m_MinZ, z);
    m_MaxZ = std::max(m_MaxZ, z);
}

// Gives the ranges only in state 0, all six under one lock so that they belong together. Any
// pointer may be null. After a Reset with no samples it still returns 1, with zeros.
int G2DataTiltCompass::GetMinMax(int* minX, int* maxX, int* minY, int* maxY, int* minZ, int* maxZ)
{
    std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData(), kLockWait);
    if (!lock.owns_lock() || m_State != 0)
        return 0;
    if (minX) *minX = m_MinX;
    if (maxX) *maxX = m_MaxX;
    if (minY) *minY = m_MinY;
    if (maxY) *maxY = m_MaxY;
    if (minZ) *minZ = m_MinZ;
    if (maxZ) *maxZ = m_MaxZ;
    return 1;
}
