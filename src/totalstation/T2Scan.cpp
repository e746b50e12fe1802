#include "totalstation/T2.h"

#include <mutex>

namespace {

std::mutex g_scanFactoryLock;
T2ScanDriverFactory& scanFactory()
{
    static T2ScanDriverFactory factory;
    return factory;
}

} // namespace

void T2::SetScanDriverFactory(T2ScanDriverFactory factory)
{
    std::lock_guard<std::mutex> hold(g_scanFactoryLock);
    scanFactory() = std::move(factory);
}

void T2::makeScanDriver()
{
    std::lock_guard<std::mutex> made(m_scanMakeLock);
    if (m_scan)
        return;
    T2ScanDriverFactory factory;
    {
        std::lock_guard<std::mutex> hold(g_scanFactoryLock);
        factory = scanFactory();
    }
    if (!factory)
        return;
    m_scan = factory(*this);
    m_scanFace.store(m_scan.get(), std::memory_order_release);
}

CScanDriver* T2::GetScanDriver()
{
    makeScanDriver();
    T2ScanSupport* face = m_scanFace.load(std::memory_order_acquire);
    return face ? face->GetScanDriver() : nullptr;
}

int T2::SetStation(const Pnt*, double)
{
    return 0; // pending: request 2010
}

int T2::OrientForScan(QString*)
{
    return 0; // pending: the circle turn for a scan
}

int T2::RestoreScanOrientation()
{
    return 1; // pending: the circle turn back
}
