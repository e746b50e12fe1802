/*
 * Keeps the one installed scan wizard in a function-local static, created on first use, and runs
 * it for a host.
 */
#include "onboard/scan/ScanWizardHost.h"

namespace {
onboard::ScanWizardRunner& runner()
{
    static onboard::ScanWizardRunner installed;
    return installed;
}
} // namespace

namespace onboard {

void SetScanWizardRunner(ScanWizardRunner r)
{
    runner() = std::move(r);
}

int RunScanWizard(CScanWizardHost& host)
{
    if (!runner())
        return 0;
    runner()(host);
    return 1;
}

} // namespace onboard
