/*
 * Loads a language module's folder and answers lookups by number. Load gives up only when the
 * folder or its version file is unusable; it then passes the other text files in name order to
 * loadTable, which merges their lines into one hash and notes rejected lines in m_problems. Texts
 * are therefore served from memory, while images, icons, sounds and custom data are searched on
 * disk at the time of the call through findNumbered. ResolveModuleFolder turns a configured name
 * into a folder path that Load can take.
 */
#include "platform/resources/ResourceModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// Decodes the table escapes; false on an unknown escape or a lone backslash.
bool unescape(const QString& in, QString& out)
{
    out.clear();
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const QChar c = in[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        // The step consumes the character after the backslash, so an escaped backslash followed by
        // n gives a backslash and a plain n, not a newline.
        if (++i >= in.size())
            return false;
        switch (in[i].unicode()) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default: return false;
        }
    }
    return true;
}

} // namespace

std::unique_ptr<CResourceModule> CResourceModule::Load(const QString& folder, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return std::unique_ptr<CResourceModule>();
    };
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isDir())
        return fail(QStringLiteral("resource module folder not found: %1").arg(folder));
    QFile vf(QDir(folder).filePath(VersionFileName));
    if (!vf.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("resource module has no version file: %1").arg(vf.fileName()));
    // Trimming removes the line end after the version, so a newline still inside the text means a
    // second line, and the file is refused as damaged.
    const QString version = QString::fromUtf8(vf.read(256)).trimmed();
    if (version.isEmpty() || version.contains('\n'))
        return fail(QStringLiteral("resource module version file is damaged: %1").arg(vf.fileName()));

    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<CResourceModule> m(new CResourceModule);
    m->m_folder = fi.absoluteFilePath();
    m->m_version = version;
    // The sort by name makes the outcome of duplicate numbers repeatable, since loadTable keeps
    // the text it meets first.
    const QStringList tables = QDir(folder).entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& t : tables) {
        if (t == QLatin1String(VersionFileName))
            continue;
        m->loadTable(QDir(folder).filePath(t));
    }
    if (error)
        error->clear();
    return m;
}

void CResourceModule::loadTable(const QString& path)
{
    QFile f(path);
    const QString file = QFileInfo(path).fileName();
    if (!f.open(QIODevice::ReadOnly)) {
        m_problems << QStringLiteral("%1: cannot be read").arg(file);
        return;
    }
    QByteArray all = f.readAll();
    if (all.startsWith("\xEF\xBB\xBF"))
        all.remove(0, 3);
    const QList<QByteArray> lines = all.split('\n');
    int lineNo = 0;
    for (QByteArray raw : lines) {
        ++lineNo;
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        auto bad = [&](const char* why) { m_problems << QStringLiteral("%1:%2: %3").arg(file).arg(lineNo).arg(QLatin1String(why)); };
        // A new decoder for each line keeps a decoding error in one line from spoiling the next.
        QStringDecoder dec(QStringDecoder::Utf8);
        const QString line = dec(raw);
        if (dec.hasError()) {
            bad("not UTF-8");
            continue;
        }
        const qsizetype tab = line.indexOf('\t');
        if (tab <= 0) {
            bad("no number and tab");
            continue;
        }
        const QString number = line.left(tab);
        // Nine digits reach at most 999999999, which fits an int. The digit test below also
        // refuses a sign, which toInt alone would accept; leading zeros pass, so "007" is number
        // 7.
        bool ok = number.size() <= 9;
        for (QChar c : number)
            ok = ok && c >= '0' && c <= '9';
        const int id = ok ? number.toInt(&ok) : -1;
        if (!ok) {
            bad("bad number");
            continue;
        }
        QString text;
        if (!unescape(line.mid(tab + 1), text)) {
            bad("bad escape");
            continue;
        }
        if (m_texts.contains(id)) {
            m_problems << QStringLiteral("%1:%2: number %3 already defined in %4")
                              .arg(file).arg(lineNo).arg(id).arg(m_textOrigin.value(id));
            continue;
        }
        m_texts.insert(id, text);
        m_textOrigin.insert(id, file);
    }
}

QString CResourceModule::findNumbered(const QString& sub, int id, const char* const* exts) const
{
    if (id < 0)
        return QString();
    const QString base = m_folder + "/" + sub + "/" + QString::number(id) + ".";
    // The order of the list is the precedence: with both 5.png and 5.bmp present, GetImagePath(5)
    // returns the png.
    for (; *exts; ++exts) {
        const QString p = base + QLatin1String(*exts);
        if (QFileInfo(p).isFile())
            return p;
    }
    return QString();
}

QString CResourceModule::GetImagePath(int id) const
{
    static const char* const exts[] = {"png", "bmp", "jpg", "xpm", nullptr};
    return findNumbered(QStringLiteral("images"), id, exts);
}

QString CResourceModule::GetIconPath(int id) const
{
    static const char* const exts[] = {"png", "ico", "svg", nullptr};
    return findNumbered(QStringLiteral("icons"), id, exts);
}

QString CResourceModule::GetSoundPath(int id) const
{
    static const char* const exts[] = {"wav", nullptr};
    return findNumbered(QStringLiteral("sounds"), id, exts);
}

QByteArray CResourceModule::GetCustomResource(const QString& type, int id, bool* found) const
{
    if (found)
        *found = false;
    // The type names a sub-folder: nothing in it may lead elsewhere.
    if (type.isEmpty())
        return QByteArray();
    for (QChar c : type)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_'))
            return QByteArray();
    static const char* const exts[] = {"bin", nullptr};
    const QString path = findNumbered(type.toLower(), id, exts);
    if (path.isEmpty())
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray data = file.readAll();
    // A read that breaks off still hands back the bytes it got, so the error is checked before
    // found is set. An empty file is a valid resource: found is then the only sign that tells it
    // from a missing one.
    if (file.error() != QFileDevice::NoError)
        return QByteArray();
    if (found)
        *found = true;
    return data;
}

QString CResourceModule::ResolveModuleFolder(const QString& programFolder, const QString& moduleName)
{
    QString name = moduleName.trimmed();
    name.replace('\\', '/');
    if (name.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        name.chop(4);
    while (name.size() > 1 && name.endsWith('/'))
        name.chop(1);
    if (name.isEmpty())
        return QString();
    // A name with a folder part is not joined to the program folder: "lang\ResXX.dll" comes back
    // as "lang/ResXX".
    if (name.contains('/'))
        return name;
    QString pf = programFolder;
    while (pf.size() > 1 && pf.endsWith('/'))
        pf.chop(1);
    return pf + "/" + name;
}
