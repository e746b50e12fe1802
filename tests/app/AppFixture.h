#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

#include "platform/win/Registry.h"
#include "support/TestSupport.h"

namespace apptest {

// A program folder with the language module the program needs, and a
// runtime folder of its own so that the single-instance guard of one test
// never meets another test's program.
struct ProgramFolder
{
    qvtest::TempFolder root;
    QString program() const { return root.path() + "/Programs/App"; }
    QString runtime() const { return root.path() + "/run"; }

    ProgramFolder()
    {
        QDir().mkpath(program());
        QDir().mkpath(runtime());
        const QString source = QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources";
        const QString target = program() + "/kvresources";
        QDir().mkpath(target);
        for (const QFileInfo& fi : QDir(source).entryInfoList(QDir::Files))
            QFile::copy(fi.absoluteFilePath(), target + "/" + fi.fileName());
    }

    // Reads a value of the program's registry key from its store file.
    QString RegistryText(const QString& name) const
    {
        const QString saved = CRegistryKey::StoreFile();
        CRegistryKey::SetStoreFile(program() + "/" + QFileInfo(saved).fileName());
        CRegistryKey key;
        QString value;
        if (key.Open(HKEY_LOCAL_MACHINE, "SOFTWARE\\Varnholt Software, Inc.\\Quorvex"))
            value = key.GetString(name).value_or(QString());
        CRegistryKey::SetStoreFile(QString());
        return value;
    }
};

} // namespace apptest
