/*
 * Reads memory, battery and mains state from small kernel text files, and file-name limits from
 * pathconf. The folder roots are parameters, so the same parsing works on another folder laid out
 * alike. The memory functions share one parser that collects numeric fields into a map, while the
 * power function walks one subfolder per supply and sums up what it finds. The three status
 * functions return false on a null pointer and write through it only after their last check has
 * passed.
 */
#include "platform/win/SystemStatus.h"

#include <algorithm>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QMap>

namespace {

// An unreadable file and an empty one both give an empty array, which the callers take as no
// information.
QByteArray readSmall(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.read(4096).trimmed();
}

// The "Name:  value kB" lines of a /proc file whose value is a number.
bool readKilobyteFields(const QString& path, QMap<QByteArray, std::uint64_t>& kb)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        const int colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        // "MemTotal:   16384 kB" becomes "16384" and "kB" and is stored; "State: S (sleeping)"
        // does not start with a number and is skipped.
        const QList<QByteArray> rest = line.mid(colon + 1).simplified().split(' ');
        bool ok = false;
        const qulonglong v = rest.value(0).toULongLong(&ok);
        if (ok)
            kb.insert(line.left(colon).trimmed(), v);
    }
    return true;
}

} // namespace

bool GlobalMemoryStatus(MEMORYSTATUS* status, const QString& procRoot)
{
    if (!status)
        return false;
    QMap<QByteArray, std::uint64_t> kb;
    if (!readKilobyteFields(procRoot + "/meminfo", kb))
        return false;
    const std::uint64_t total = kb.value("MemTotal", 0);
    if (total == 0)
        return false;
    std::uint64_t avail;
    if (kb.contains("MemAvailable"))
        avail = kb.value("MemAvailable");
    else // older kernels: free memory plus what the page cache would give back
        avail = kb.value("MemFree") + kb.value("Buffers") + kb.value("Cached");
    // The sum above is an estimate; without this cap total - avail could wrap round in unsigned
    // arithmetic.
    if (avail > total)
        avail = total;
    status->dwTotalPhys = total * 1024;
    status->dwAvailPhys = avail * 1024;
    // Adding half the total rounds to the nearest percent: total 1000 and avail 255 give (74500 +
    // 500) / 1000 = 75.
    status->dwMemoryLoad = DWORD(((total - avail) * 100 + total / 2) / total);
    return true;
}

bool GetProcessMemoryStatus(PROCESS_MEMORY_STATUS* status, const QString& procRoot)
{
    if (!status)
        return false;
    QMap<QByteArray, std::uint64_t> kb;
    if (!readKilobyteFields(procRoot + "/self/status", kb))
        return false;
    // One figure is enough; the other then reads as 0.
    if (!kb.contains("VmSize") && !kb.contains("VmRSS"))
        return false;
    status->reserved = kb.value("VmSize", 0) * 1024;
    status->committed = kb.value("VmRSS", 0) * 1024;
    return true;
}

bool GetSystemPowerStatusEx(SYSTEM_POWER_STATUS_EX* status, bool /*update*/, const QString& root)
{
    if (!status)
        return false;
    QDir dir(root);
    if (!dir.exists())
        return false;

    bool anyMains = false, mainsOnline = false;
    int batteries = 0, withCapacity = 0, capacitySum = 0;
    bool charging = false, discharging = false;
    QByteArray level; // capacity_level of the first battery without a capacity

    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& e : entries) {
        const QString base = root + "/" + e + "/";
        const QByteArray type = readSmall(base + "type");
        if (type == "Mains" || type == "USB") {
            const QByteArray online = readSmall(base + "online");
            if (!online.isEmpty()) {
                anyMains = true;
                // One supply online is enough, however many others are offline.
                mainsOnline = mainsOnline || online != "0";
            }
        } else if (type == "Battery") {
            const QByteArray present = readSmall(base + "present");
            // An empty bay counts as no battery; a missing present file reads as empty text and
            // lets the battery count.
            if (present == "0")
                continue;
            ++batteries;
            const QByteArray st = readSmall(base + "status");
            if (st == "Charging")
                charging = true;
            else if (st == "Discharging")
                discharging = true;
            bool ok = false;
            const int cap = readSmall(base + "capacity").toInt(&ok);
            if (ok && cap >= 0) {
                ++withCapacity;
                capacitySum += qMin(cap, 100);
            } else if (level.isEmpty()) {
                level = readSmall(base + "capacity_level");
            }
        }
    }

    SYSTEM_POWER_STATUS_EX s;
    // A mains reading decides first; the charging state stands in only when no supply told whether
    // it is online.
    if (anyMains)
        s.ACLineStatus = mainsOnline ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
    else if (charging)
        s.ACLineStatus = AC_LINE_ONLINE;
    else if (discharging)
        s.ACLineStatus = AC_LINE_OFFLINE;

    if (batteries == 0) {
        s.BatteryFlag = BATTERY_FLAG_NO_BATTERY;
        s.BatteryLifePercent = BATTERY_PERCENTAGE_UNKNOWN;
        // A machine without a battery runs from the mains.
        if (!anyMains)
            s.ACLineStatus = AC_LINE_ONLINE;
    } else {
        BYTE flag = BATTERY_FLAG_UNKNOWN;
        if (withCapacity > 0) {
            // Averaged over the batteries that report a capacity, in whole percent: 80 and 45 give
            // 125 / 2 = 62, which sets no band bit.
            const int pct = capacitySum / withCapacity;
            s.BatteryLifePercent = BYTE(pct);
            // The device's bands: high above 66 %, low below 33 %, critical
            // below 5 %; in between no band bit is set.
            flag = pct > 66 ? BATTERY_FLAG_HIGH : pct < 5 ? BATTERY_FLAG_CRITICAL : pct < 33 ? BATTERY_FLAG_LOW : 0;
        } else if (level == "High" || level == "Full") {
            flag = BATTERY_FLAG_HIGH;
        } else if (level == "Normal") {
            flag = 0;
        } else if (level == "Low") {
            flag = BATTERY_FLAG_LOW;
        } else if (level == "Critical") {
            flag = BATTERY_FLAG_CRITICAL;
        }
        // The unknown flag has every bit set, so or-ing charging into it would change nothing; it
        // is replaced instead.
        if (charging)
            flag = flag == BATTERY_FLAG_UNKNOWN ? BATTERY_FLAG_CHARGING : BYTE(flag | BATTERY_FLAG_CHARGING);
        s.BatteryFlag = flag;
    }
    *status = s;
    return true;
}

FileNameLimits GetFileNameLimits(const QString& folder)
{
    FileNameLimits limits;
    const QByteArray path = QFile::encodeName(folder);
    // pathconf gives -1 both on error and for no limit, and the default then stays; the cap of
    // 1048576 keeps the long within an int.
    if (const long name = ::pathconf(path.constData(), _PC_NAME_MAX); name > 0)
        limits.name = int(std::min<long>(name, 1 << 20));
    if (const long whole = ::pathconf(path.constData(), _PC_PATH_MAX); whole > 0)
        limits.path = int(std::min<long>(whole, 1 << 20));
    return limits;
}
