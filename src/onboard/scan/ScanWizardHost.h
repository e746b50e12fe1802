#pragma once

#include <QString>
#include <functional>

class CScanParameters;
class CSubject;
class CTDSRaw;

// What the scan wizard needs of the program around it: the open project's
// scan record, raw file and folder, the main window's scan-progress subject
// and the job's LandXML export. The program implements it; the wizard itself
// is linked into the instrument-mounted builds only and installs its runner.
class CScanWizardHost
{
public:
    virtual ~CScanWizardHost() = default;
    // The project document's record (never edited directly by the wizard).
    virtual CScanParameters* GetScanParameters() = 0;
    virtual CTDSRaw* GetRawFile() = 0;
    // The open project's folder, ending in a separator.
    virtual QString GetProjectFolder() = 0;
    virtual CSubject* GetScanSubject() = 0;
    // The job with its survey data as the LandXML export command writes it;
    // 1 when the file was written.
    virtual int ExportLandXml(const QString& path) = 0;
};

namespace onboard {

using ScanWizardRunner = std::function<void(CScanWizardHost&)>;

// The build's wizard; none in the hand-held build.
void SetScanWizardRunner(ScanWizardRunner runner);
// 1 when a wizard ran, 0 when the build has none.
int RunScanWizard(CScanWizardHost& host);

} // namespace onboard
