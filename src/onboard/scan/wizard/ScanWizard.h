#pragma once

class CScanWizardHost;

namespace onboard {

// The scan wizard: settings, area, control and, for a complete scan, the
// completion page, all on a working copy of the host's scan record. A
// complete scan is recorded in the raw file before the completion page
// opens; the record gets back the copy's settings and area, never its
// progress or file name.
void RunScanWizardPages(CScanWizardHost& host);

// The instrument-mounted builds' programs run this wizard for their scan
// command.
void InstallScanWizard();

} // namespace onboard
