#pragma once

#include <QString>

// The file set of one project: its name and folder, and the raw file,
// automap library, automap template, feature list and copy-raw source that
// belong to it. A project lives in a folder named after it inside the data
// folder; the project "file" is that folder without its trailing '/'.
//
// The raw and automap files always lie in the project folder, so only their
// names are kept; the template, feature list and copy-raw source may lie
// anywhere and are kept as full paths. Names in mode 0 are bare file names,
// in mode 1 full paths.
class CProjectFiles
{
public:
    // Raw-file enciphering codes (0: not yet known, as read from an old file).
    enum { RawNone = 1, RawEnciphered = 2, RawPlain = 3 };

    CProjectFiles();

    // Back to the state of a new record: no project, no files, code RawNone.
    void InitProjectFiles();

    // Takes the project folder without its trailing '/' (a trailing '/' and
    // the project's own settings file path are accepted too); an empty text
    // clears the project. Raw and automap names that are empty or were
    // derived from the previous project name follow the new name.
    void SetProjectFile(const QString& path);
    // Mode 0: the project name; mode 1: the project folder ending in '/'.
    // Empty when no project is set.
    QString GetProjectFile(int mode) const;
    // Project folder, project name and the extension (".ini", ".dbf").
    QString GetPathName(const QString& extension) const;
    // The folder that holds the project folder, ending in '/'.
    QString GetDataPath() const;

    void SetRawFile(const QString& file);
    QString GetRawFile(int mode) const;
    int GetRawEncrypt() const { return m_rawEncrypt; }
    void SetRawEncrypt(int code) { m_rawEncrypt = code; }

    // A raw file elsewhere to copy into the project when it loads; setting a
    // path switches the copy on, an empty one off.
    void SetCopyRawFile(const QString& path);
    QString GetCopyRawFile(int mode) const;
    int IsCopyRawFile() const { return m_copyRaw; }
    void SetRawCalculate(int on) { m_rawCalculate = on ? 1 : 0; }
    int GetRawCalculate() const { return m_rawCalculate; }
    void SetRawOverwrite(int on) { m_rawOverwrite = on ? 1 : 0; }
    int GetRawOverwrite() const { return m_rawOverwrite; }

    void SetAutomapFile(const QString& file);
    QString GetAutomapFile(int mode) const;
    void SetAutomapTemplateFile(const QString& path) { m_automapTemplate = path; }
    QString GetAutomapTemplateFile(int mode) const;
    void SetUseTemplateFlag(int on) { m_useTemplate = on ? 1 : 0; }
    int GetUseTemplateFlag() const { return m_useTemplate; }

    void SetFeatureFile(const QString& path) { m_featureFile = path; }
    QString GetFeatureFile(int mode) const;

    // Check and complete a raw file name for the enciphering choice (an empty
    // name becomes the project name; the extension becomes ".rae" or ".raw").
    // 1 with the completed name, or 0 with an error text and the name as it was.
    int MakeValidRawfileName(QString& name, int encrypt, QString* error = nullptr) const;
    // The same for the automap library (empty: project name + "_automap.csv").
    int MakeValidAutomapName(QString& name, QString* error = nullptr) const;

    // Creates the project folder (and the folders above it). 1 when it exists
    // afterwards, 0 with an error text.
    int CreateProjectDirectory(QString* error = nullptr) const;
    // Creates an empty project file with the extension when there is none;
    // an existing file is left as it is. 1 or 0 with an error text.
    int CreateProjectFile(const QString& extension, QString* error = nullptr) const;

    // 1 when the path names an existing file (not a folder).
    static int IsFileExist(const QString& path);
    // 1 no byte-order mark, 2 UTF-8 mark, 3 UTF-16LE mark; 0 when the file
    // cannot be read.
    static int CheckBOM(const QString& path);
    // The whole file as text by its byte-order mark (as CheckBOM tells it):
    // UTF-8 or UTF-16LE. A file without a mark is UTF-8 when it is valid
    // UTF-8, else Windows-1252 (the code page of the controllers' files, of
    // which ISO-8859-1 is a part). False when it cannot be read; *bytes, when
    // asked, the file's size; *encoding the name of the encoding it was read in.
    static bool ReadText(const QString& path, QString& text, qint64* bytes = nullptr, QString* encoding = nullptr);
    // The bytes as Windows-1252; the five bytes it leaves unassigned become
    // the control characters of the same number, as Windows reads them.
    static QString FromWindows1252(const QByteArray& bytes);
    // 1 when every character is ASCII.
    static int IsAsciiOnly(const QString& text);
    // The text after the last '/'.
    static QString GetFileNameFromPath(const QString& path);

    bool operator==(const CProjectFiles&) const = default;

private:
    QString defaultRawName(const QString& project) const;
    static QString defaultAutomapName(const QString& project);
    static bool nameCharsOk(const QString& name, QString* error);

    QString m_folder; // ends in '/' when set
    QString m_name;
    QString m_rawFile;
    int m_rawEncrypt = RawNone;
    QString m_copyRawFile;
    int m_copyRaw = 0;
    int m_rawCalculate = 0;
    int m_rawOverwrite = 0;
    QString m_automapFile;
    QString m_automapTemplate;
    int m_useTemplate = 0;
    QString m_featureFile;
};
