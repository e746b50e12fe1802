#include "platform/shell/Shortcut.h"

#include <QDir>
#include <QFileInfo>

#include "platform/win/AtomicFile.h"

QString DesktopEntryExecQuoted(const QString& programFile)
{
    // Always quoted: inside the quotes only these four need a backslash, and
    // '%' is doubled so it is never a field code.
    QString out = QStringLiteral("\"");
    for (const QChar c : programFile) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
        if (c == u'%')
            out += u'%';
    }
    out += u'"';
    return out;
}

QString DesktopEntryValue(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

bool SHCreateShortcut(const QString& shortcutFile, const QString& programFile, const QString& name)
{
    if (shortcutFile.isEmpty() || !QDir::isAbsolutePath(programFile) || name.isEmpty())
        return false;
    if (!QFileInfo(QFileInfo(shortcutFile).absolutePath()).isDir())
        return false;
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Version=1.0\n"
                                         "Name=%1\n"
                                         "Exec=%2\n"
                                         "Terminal=false\n")
                              .arg(DesktopEntryValue(name), DesktopEntryValue(DesktopEntryExecQuoted(programFile)));
    // A link at the entry's path is replaced, never written through: the
    // entry is ours by its name, whatever the link points at is not.
    return qvfile::WriteFileAtomically(shortcutFile, entry.toUtf8(), qvfile::LinkAtPath::Replace);
}
