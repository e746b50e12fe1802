#pragma once

#include <QString>
#include <QStringList>

namespace qvtest {

// Runs xmllint (libxml2-utils) with these arguments; its exit code with its
// standard output and error in out, or -1 when it is not installed.
int RunXmllint(const QStringList& args, QString* out = nullptr);

} // namespace qvtest
