#pragma once

class CQuorvexApp;

// Connects the job's coordinate-system selection to the program: the list
// of systems, the job and default choices, the settings file, the GNSS
// conversion, the raw file and the backup of the user systems; and lets the
// conversion force a choice when the job's system cannot be set up.
void InstallCoordSysHost(CQuorvexApp* app);
