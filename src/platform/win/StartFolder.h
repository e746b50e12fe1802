#pragma once

#include <QString>

// The program folder the launcher hands over: a program it copied out of
// its packed file runs elsewhere, but its files stay beside the launcher.
// GetProgramFolder takes it after $QV_PROGRAM_FOLDER and before the
// executable's own folder. Taken only when it is an absolute path of an
// existing folder (false otherwise, and the folder held before stays);
// empty forgets it.
bool SetStartFolder(const QString& folder);
