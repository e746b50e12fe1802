#pragma once

#include <QString>
#include <QStringList>

namespace qvtest {

// Runs xmllint (libxml2-utils) with these arguments; its exit code with its
// standard output and error in out, or -1 when it is not installed.
int RunXmllint(const QStringList& args, QString* out = nullptr);

// What xmllint finds at an XPath of the file, trimmed; false when it fails.
inline bool XmllintXPath(const QString& file, const QString& expr, QString* out)
{
    QString text;
    if (RunXmllint({QStringLiteral("--xpath"), expr, file}, &text) != 0)
        return false;
    *out = text.trimmed();
    return true;
}

} // namespace qvtest
