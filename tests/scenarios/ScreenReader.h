#pragma once
// The screen read aloud, as a screen reader reads it: a session bus of the
// scenario's own (a dbus-daemon) that also serves as the accessibility bus,
// which the program joins with Qt's own accessibility bridge, and the texts
// of what it shows read over that bus with the system python's GLib
// bindings, readers we did not write. Only texts a person sees are read:
// nothing of the program's insides.

#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace scenario {

class ScreenReader
{
public:
    // Starts the bus; ok() says whether it came up.
    ScreenReader();
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    bool ok() const { return !m_address.isEmpty(); }
    QString error() const { return m_error; }

    // What a program started from now on needs to join the bus.
    QMap<QString, QString> environment() const;

    // The names of everything a shown window of the program whose title
    // starts with window shows (its title, labels, buttons), in the order of
    // its tree; empty when it could not be read.
    QStringList shownTexts(const QString& window) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QProcess m_service;
    QString m_address;
    QString m_error;
};

} // namespace scenario
