/*
 * Derives a project's paths from one folder path, and checks, creates and reads the files behind
 * them. SetProjectFile splits the path into folder and name; the getters join these with the
 * stored file names on demand, so raw and automap paths move with the folder. The MakeValid
 * methods change only the caller's string, which takes effect once it is passed to the matching
 * setter. The name checks and the creating methods return failure with a text when an error
 * pointer is given.
 */
#include "tools/ProjectFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Stops at one character, so "/" survives, while "/data/job//" becomes "/data/job".
QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool endsWithCi(const QString& text, const QString& tail)
{
    return text.endsWith(tail, Qt::CaseInsensitive);
}

} // namespace

CProjectFiles::CProjectFiles()
{
    InitProjectFiles();
}

void CProjectFiles::InitProjectFiles()
{
    m_folder.clear();
    m_name.clear();
    m_rawFile.clear();
    m_rawEncrypt = RawNone;
    m_copyRawFile.clear();
    m_copyRaw = 0;
    m_rawCalculate = 0;
    m_rawOverwrite = 0;
    m_automapFile.clear();
    m_automapTemplate.clear();
    m_useTemplate = 0;
    m_featureFile.clear();
}

// Only RawEnciphered gives ".rae"; the other codes, RawNone included, give ".raw".
QString CProjectFiles::defaultRawName(const QString& project) const
{
    if (project.isEmpty())
        return QString();
    return project + (m_rawEncrypt == RawEnciphered ? QStringLiteral(".rae") : QStringLiteral(".raw"));
}

QString CProjectFiles::defaultAutomapName(const QString& project)
{
    return project.isEmpty() ? QString() : project + QStringLiteral("_automap.csv");
}

void CProjectFiles::SetProjectFile(const QString& path)
{
    QString p = withoutTrailingSlashes(path);
    // The project's own settings file names the project too.
    const QFileInfo asFile(p);
    // "/data/job/job.ini" is cut to "/data/job" because the base name equals the folder name.
    // "/data/job/other.ini" fails that test and is taken as a folder path.
    if (endsWithCi(p, QStringLiteral(".ini")) && asFile.completeBaseName() == QFileInfo(asFile.path()).fileName())
        p = asFile.path();

    // Both tests compare with the old name, so they must run before m_name changes. Going from
    // "north" to "south", "north.raw" counts as derived and is replaced, while "survey1.raw"
    // stays.
    const QString oldName = m_name;
    const bool rawDerived = m_rawFile.isEmpty() || m_rawFile.compare(oldName + ".raw", Qt::CaseInsensitive) == 0
        || m_rawFile.compare(oldName + ".rae", Qt::CaseInsensitive) == 0;
    const bool automapDerived = m_automapFile.isEmpty()
        || m_automapFile.compare(defaultAutomapName(oldName), Qt::CaseInsensitive) == 0;

    // The root folder has no name to give a project, so it clears the project just as an empty
    // path does.
    if (p.isEmpty() || p == u"/") {
        m_folder.clear();
        m_name.clear();
    } else {
        m_name = GetFileNameFromPath(p);
        m_folder = p + u'/';
    }

    if (rawDerived) {
        m_rawFile = defaultRawName(m_name);
        // With RawNone the derived name has just been given ".raw", so the code is brought into
        // line with it. This has to follow defaultRawName, and a code already set is kept.
        if (!m_rawFile.isEmpty() && m_rawEncrypt == RawNone)
            m_rawEncrypt = RawPlain;
    }
    if (automapDerived)
        m_automapFile = defaultAutomapName(m_name);
}

QString CProjectFiles::GetProjectFile(int mode) const
{
    return mode == 1 ? m_folder : m_name;
}

QString CProjectFiles::GetPathName(const QString& extension) const
{
    if (m_name.isEmpty())
        return QString();
    return m_folder + m_name + extension;
}

// For the folder "/data/job/" this gives "/data/". For "/job/" the parent is "/", which already
// ends in a slash and gets no second one.
QString CProjectFiles::GetDataPath() const
{
    if (m_folder.isEmpty())
        return QString();
    const QString parent = QFileInfo(withoutTrailingSlashes(m_folder)).path();
    return parent.endsWith(u'/') ? parent : parent + u'/';
}

// Any folder part is dropped, since GetRawFile puts the project folder in front. The enciphering
// code does not follow the extension and has to be set separately.
void CProjectFiles::SetRawFile(const QString& file)
{
    m_rawFile = GetFileNameFromPath(file);
}

QString CProjectFiles::GetRawFile(int mode) const
{
    if (m_rawFile.isEmpty())
        return QString();
    return mode == 1 ? m_folder + m_rawFile : m_rawFile;
}

// Keeps the copy flag and the path in step; InitProjectFiles resets both.
void CProjectFiles::SetCopyRawFile(const QString& path)
{
    m_copyRawFile = path;
    m_copyRaw = path.isEmpty() ? 0 : 1;
}

QString CProjectFiles::GetCopyRawFile(int mode) const
{
    return mode == 1 ? m_copyRawFile : GetFileNameFromPath(m_copyRawFile);
}

void CProjectFiles::SetAutomapFile(const QString& file)
{
    m_automapFile = GetFileNameFromPath(file);
}

QString CProjectFiles::GetAutomapFile(int mode) const
{
    if (m_automapFile.isEmpty())
        return QString();
    return mode == 1 ? m_folder + m_automapFile : m_automapFile;
}

QString CProjectFiles::GetAutomapTemplateFile(int mode) const
{
    return mode == 1 ? m_automapTemplate : GetFileNameFromPath(m_automapTemplate);
}

QString CProjectFiles::GetFeatureFile(int mode) const
{
    return mode == 1 ? m_featureFile : GetFileNameFromPath(m_featureFile);
}

// An empty name passes, so callers must refuse it beforehand. error may be null.
bool CProjectFiles::nameCharsOk(const QString& name, QString* error)
{
    static const QString forbidden = QStringLiteral(",*?\\/:;\"'<>|");
    if (!IsAsciiOnly(name)) {
        if (error)
            *error = QStringLiteral("The file name \"%1\" holds characters other than plain ASCII.").arg(name);
        return false;
    }
    for (QChar c : name) {
        // Refusing both kinds of slash keeps the result a bare name that can be appended to the
        // project folder. Codes below 0x20 are control characters.
        if (forbidden.contains(c) || c.unicode() < 0x20) {
            if (error)
                *error = QStringLiteral("A file name cannot contain any of the characters ? ' , * / | \\ : ; \" < >");
            return false;
        }
    }
    if (name.endsWith(u' ')) {
        if (error)
            *error = QStringLiteral("The file name \"%1\" ends with a space character.").arg(name);
        return false;
    }
    return true;
}

int CProjectFiles::MakeValidRawfileName(QString& name, int encrypt, QString* error) const
{
    QString base = name.isEmpty() ? m_name : name;
    // Either extension is removed before the right one is added, so "job.rae" with encrypt 0
    // becomes "job.raw" and not "job.rae.raw". A bare ".raw" leaves nothing and is refused below.
    if (endsWithCi(base, QStringLiteral(".raw")) || endsWithCi(base, QStringLiteral(".rae")))
        base.chop(4);
    if (base.isEmpty()) {
        if (error)
            *error = QStringLiteral("The raw file needs a name.");
        return 0;
    }
    if (!nameCharsOk(base, error))
        return 0;
    // encrypt is a plain yes or no here: any non-zero value gives ".rae", so the Raw codes of the
    // class must not be passed as they are. name is written only after all checks have passed.
    name = base + (encrypt ? QStringLiteral(".rae") : QStringLiteral(".raw"));
    return 1;
}

int CProjectFiles::MakeValidAutomapName(QString& name, QString* error) const
{
    QString full = name.isEmpty() ? defaultAutomapName(m_name) : name;
    if (full.isEmpty() || full.compare(QStringLiteral(".csv"), Qt::CaseInsensitive) == 0) {
        if (error)
            *error = QStringLiteral("The automap file needs a name.");
        return 0;
    }
    if (!nameCharsOk(full, error))
        return 0;
    // "points" becomes "points.csv", while "points.CSV" is kept as typed.
    if (!endsWithCi(full, QStringLiteral(".csv")))
        full += QStringLiteral(".csv");
    name = full;
    return 1;
}

int CProjectFiles::CreateProjectDirectory(QString* error) const
{
    if (m_folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("No project folder is set.");
        return 0;
    }
    // The slash is removed because on Unix a path ending in one does not find a plain file, and
    // the check for a file in the way would miss it.
    const QFileInfo info(withoutTrailingSlashes(m_folder));
    if (info.isDir())
        return 1;
    if (info.exists()) {
        if (error)
            *error = QStringLiteral("Cannot create the project folder %1: a file of that name exists.").arg(m_folder);
        return 0;
    }
    if (!QDir().mkpath(m_folder)) {
        if (error)
            *error = QStringLiteral("Cannot create the project folder %1.").arg(m_folder);
        return 0;
    }
    return 1;
}

// Does not create the folder, so CreateProjectDirectory has to succeed first for a new project.
int CProjectFiles::CreateProjectFile(const QString& extension, QString* error) const
{
    const QString path = GetPathName(extension);
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("No project is set.");
        return 0;
    }
    if (IsFileExist(path))
        return 1;
    QFile f(path);
    // NewOnly: never truncate a file that appeared meanwhile.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // The file may have been created between the check above and the open; that still counts
        // as success.
        if (IsFileExist(path))
            return 1;
        if (error)
            *error = QStringLiteral("Cannot create the file %1.").arg(path);
        return 0;
    }
    return 1;
}

int CProjectFiles::IsFileExist(const QString& path)
{
    return (!path.isEmpty() && QFileInfo(path).isFile()) ? 1 : 0;
}

int CProjectFiles::CheckBOM(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return 0;
    // Three bytes are enough for the longest mark. A file that is empty or too short to hold a
    // mark yields 1.
    const QByteArray head = f.read(3);
    if (head.startsWith("\xEF\xBB\xBF"))
        return 2;
    if (head.startsWith("\xFF\xFE"))
        return 3;
    return 1;
}

bool CProjectFiles::ReadText(const QString& path, QString& text, qint64* bytes, QString* encoding)
{
    QFile f(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // readAll returns whatever it got without a status, so a read that broke off shows only in
    // error(). text is still unchanged at this point.
    if (f.error() != QFileDevice::NoError)
        return false;
    if (bytes)
        *bytes = data.size();
    QString used;
    if (data.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(data.mid(3));
        used = QStringLiteral("UTF-8");
    } else if (data.startsWith("\xFF\xFE")) {
        // Skips the two bytes of the mark and counts 16-bit units: a file of 10 bytes gives 4. An
        // odd last byte is ignored.
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2), (data.size() - 2) / 2);
        used = QStringLiteral("UTF-16LE");
    } else {
        // A byte that is no UTF-8 would become a replacement character for
        // good; such a file comes from a Windows code page.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(data);
        used = QStringLiteral("UTF-8");
        // Being stateless, the decoder also reports a sequence cut off at the end of the data.
        // "caf" followed by the single byte 0xE9 is therefore read again as Windows-1252 and ends
        // in U+00E9.
        if (utf8.hasError()) {
            text = FromWindows1252(data);
            used = QStringLiteral("Windows-1252");
        }
    }
    if (encoding)
        *encoding = used;
    return true;
}

QString CProjectFiles::FromWindows1252(const QByteArray& bytes)
{
    // 0x80 to 0x9F; the rest is ISO-8859-1.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out;
    out.resize(bytes.size());
    QChar* to = out.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // char may be signed, and a byte from 0x80 up would then be negative and fail the range
        // test.
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Each byte gives exactly one character, so the size set above fits. 0x85 takes entry 5 of
        // the table; 0xE9 lies outside it and keeps its number.
        to[i] = b >= 0x80 && b < 0xA0 ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

int CProjectFiles::IsAsciiOnly(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return 0;
    }
    return 1;
}

// A path without '/' comes back whole and one ending in '/' gives an empty text. A backslash does
// not count as a separator.
QString CProjectFiles::GetFileNameFromPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}
