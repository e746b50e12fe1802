#include "onboard/scan/ScanDriver.h"

#include "onboard/scan/ScanParameters.h"
#include "totalstation/T2.h"

CScanDriver::CScanDriver(T2* instrument) : m_instrument(instrument) {}

CScanDriver::~CScanDriver() = default;

void CScanDriver::SetParameters(CScanParameters* parameters)
{
    std::lock_guard<std::mutex> hold(m_paramLock);
    m_parameters = parameters;
    m_state = StateIdle;
}

CScanParameters* CScanDriver::GetParameters() const
{
    std::lock_guard<std::mutex> hold(m_paramLock);
    return m_parameters;
}

// pending: the bodies below are the interface only.
T2* CScanDriver::GetScanInstrument() { return nullptr; }
int CScanDriver::StartScan() { return 0; }
int CScanDriver::AbortScan() { return 0; }
int CScanDriver::PauseScan() { return 0; }
int CScanDriver::ResumeScan() { return 0; }
int CScanDriver::GetScanDataFileName() { return 0; }
int CScanDriver::QueryProgress(T2*) { return 0; }
int CScanDriver::GetStatusText(QString& text) { text.clear(); return 0; }
int CScanDriver::PrepareOrientation(QString&) { return 0; }
int CScanDriver::RestoreOrientation() { m_oriented = 0; return 1; }
int CScanDriver::CheckLevel() { return 0; }
int CScanDriver::MeasureAreaPoint() { return 0; }
int CScanDriver::MeasureDistance(double& distance) { distance = NoDistance; return 0; }
void CScanDriver::StoreProgress(int) {}
void CScanDriver::StoreScanFileName(const QString&) {}
int CScanDriver::StoreOrientationOffset(double) { return 0; }
QByteArray CScanDriver::CreateScanRequest(int) { return {}; }
QByteArray CScanDriver::AddScanPointRequest(double, double) { return {}; }
QByteArray CScanDriver::AngleResolutionRequest(double, double) { return {}; }
QByteArray CScanDriver::IntRequest(int, int) { return {}; }
QByteArray CScanDriver::MinMaxDistRequest(double, double) { return {}; }
QByteArray CScanDriver::PlainRequest(int) { return {}; }
int CScanDriver::send(T2*, const QByteArray&, int) { return 0; }
int CScanDriver::sendStep(T2*, const QByteArray&, const char*, const QString&) { return 0; }
void CScanDriver::showFailure(T2*, const QString&, const char*, int) {}

namespace onboard {

void InstallScanDriver()
{
    T2::SetScanDriverFactory([](T2& owner) -> std::unique_ptr<T2ScanSupport> {
        return std::make_unique<CScanDriver>(&owner);
    });
}

} // namespace onboard
