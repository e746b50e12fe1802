#pragma once

#include <QString>

class G2Base;

namespace sentence {

// The raw-log file name body the drivers of this family share: the
// driver's own file list is asked for, and on success the name becomes the
// file the receiver marks as current (empty: not logging). Returns the
// list request's result.
int GetRawLogFileName(G2Base& driver, QString* name);

} // namespace sentence
