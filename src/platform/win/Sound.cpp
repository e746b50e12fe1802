/*
 * Searches the PATH afresh on every call and starts the player found as a detached process, so the
 * result says that the player started, not that the sound was heard.
 */
#include "platform/win/Sound.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString FindSoundPlayer()
{
    for (const char* name : {"aplay", "paplay", "pw-play"}) {
        const QString p = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!p.isEmpty())
            return p;
    }
    return QString();
}

bool PlaySoundFile(const QString& wavePath)
{
    if (wavePath.isEmpty() || !QFileInfo(wavePath).isFile())
        return false;
    const QString player = FindSoundPlayer();
    if (player.isEmpty())
        return false;
    QStringList args;
    // Compared by file name because the lookup returns a full path; only aplay gets this switch.
    if (QFileInfo(player).fileName() == QLatin1String("aplay"))
        args << QStringLiteral("-q");
    // "--" so a file name starting with '-' is never read as an option.
    args << QStringLiteral("--") << QFileInfo(wavePath).absoluteFilePath();
    return QProcess::startDetached(player, args);
}
