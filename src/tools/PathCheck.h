#pragma once

#include <QString>

namespace qvfile {

// Whether the path names an entry directly or deeper inside the folder once
// "..", "." and symbolic links of existing parts are resolved; the entry
// itself need not exist. For names built from outside input.
bool LiesInFolder(const QString& path, const QString& folder);

} // namespace qvfile
