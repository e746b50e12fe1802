#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// A language resource module: a folder of data files, never code.
//   version.txt      the module's version text, e.g. "3.1.23.0" (required)
//   *.txt            text tables, UTF-8 lines "<number><TAB><text>"; the text
//                    may hold the escapes \n, \r, \t and \\; blank lines and lines
//                    starting with '#' are ignored. Every subsystem keeps its
//                    own table file; all tables of a module are merged.
//   images/<n>.*     bitmaps by number (png, bmp, jpg, xpm; first found)
//   icons/<n>.*      icons by number (png, ico, svg; first found)
//   sounds/<n>.wav   sounds by number
//   <type>/<n>.bin   custom data resources by type (lower case) and number
// The English module is the folder "kvresources" beside the program; a
// translation module is a folder "Res" followed by the language code.
class CResourceModule
{
public:
    static constexpr const char* DefaultModuleName = "kvresources";
    static constexpr const char* VersionFileName = "version.txt";

    // The module in the folder, or null (with the reason in *error) when the
    // folder or its version file is missing or unreadable. Damaged table
    // lines are skipped and counted, never fatal.
    static std::unique_ptr<CResourceModule> Load(const QString& folder, QString* error = nullptr);

    // The folder that a module name names: a name without a folder part is
    // looked for in the program folder; a trailing ".dll" (any case), as
    // older settings files store it, is dropped.
    static QString ResolveModuleFolder(const QString& programFolder, const QString& moduleName);

    QString GetFolder() const { return m_folder; }
    QString GetVersion() const { return m_version; }

    // Empty text for a number the module does not hold.
    QString GetString(int id) const { return m_texts.value(id); }
    bool HasString(int id) const { return m_texts.contains(id); }
    int StringCount() const { return int(m_texts.size()); }

    // Full path of the file, or empty when the module holds none.
    QString GetImagePath(int id) const;
    QString GetIconPath(int id) const;
    QString GetSoundPath(int id) const;
    // The bytes of a custom resource; found (when given) says whether the
    // module holds it. A type is a plain name (letters, digits, '_').
    QByteArray GetCustomResource(const QString& type, int id, bool* found = nullptr) const;

    // Lines that could not be read (no number, no tab, bad escape, bad UTF-8)
    // and numbers defined twice (the first table in name order wins), each as
    // "<file>:<line>: <reason>", for the installation check.
    const QStringList& Problems() const { return m_problems; }

private:
    CResourceModule() = default;
    void loadTable(const QString& path);
    QString findNumbered(const QString& sub, int id, const char* const* exts) const;

    QString m_folder;
    QString m_version;
    QHash<int, QString> m_texts;
    QHash<int, QString> m_textOrigin;
    QStringList m_problems;
};
