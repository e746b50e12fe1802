/*
 * Keeps a registry-like tree in one JSON file, as a flat object from full key path to values. Each
 * operation goes through withStore, which takes the process mutex and then the lock file, loads
 * the whole store, runs a callback on it and saves only if the callback reports a change. A key
 * object holds just the store file, the full path and an open flag, so it sees what other objects
 * and processes have written. Typed setters and getters encode to and from bytes and end in
 * SetValue and GetValue.
 */
#include "platform/win/Registry.h"
#include "platform/win/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <mutex>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::mutex g_lock;     // one writer at a time within the process
QString g_storeFile;   // empty: the program folder's file

const char* rootName(RegRoot r)
{
    switch (r) {
    case HKEY_CLASSES_ROOT: return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER: return "HKEY_CURRENT_USER";
    case HKEY_LOCAL_MACHINE: return "HKEY_LOCAL_MACHINE";
    case HKEY_USERS: return "HKEY_USERS";
    }
    // A number outside the enum gives null, which normalisePath turns into an empty path and its
    // callers refuse.
    return nullptr;
}

// Key paths arrive with backslashes (the device's separator); empty parts are
// dropped so "A\\B\" and "A\B" name one key.
QString normalisePath(RegRoot root, const QString& path)
{
    // Root HKEY_USERS with "A/B\" gives "HKEY_USERS\A\B"; an empty path gives the root name alone,
    // without a backslash.
    const char* r = rootName(root);
    if (!r)
        return QString();
    QStringList parts;
    for (const QString& p : path.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts))
        parts << p;
    parts.prepend(QString::fromLatin1(r));
    return parts.join('\\');
}

// Holds the store's lock file so that two processes never interleave a
// read-modify-write of the store.
class FileLock
{
public:
    explicit FileLock(const QString& store)
    {
        // The lock sits on a file beside the store because a save replaces the store by a rename,
        // and a lock on the replaced file would no longer keep others out. The flock call waits
        // until the present holder lets go.
        m_fd = ::open(QFile::encodeName(store + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
    }

private:
    int m_fd = -1;
};

struct Store
{
    QJsonObject keys; // full path -> { "values": { name: {type, data(base64)} } }
};

bool load(const QString& file, Store& s)
{
    QFile f(file);
    // A missing file is an empty store, not a failure, so the first Create can make it.
    if (!f.exists()) {
        s.keys = QJsonObject();
        return true;
    }
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        // A damaged store is not overwritten blindly: it is kept aside so the
        // values can still be recovered by hand.
        qWarning("registry store %s is damaged; starting a new one", qPrintable(file));
        // QFile::copy refuses to overwrite, so an older copy has to go first; just the latest
        // damaged store is kept. The store file itself stays as it is until a change is saved.
        QFile::remove(file + ".damaged");
        QFile::copy(file, file + ".damaged");
        s.keys = QJsonObject();
        return true;
    }
    s.keys = doc.object();
    return true;
}

bool save(const QString& file, const Store& s)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QString why;
    if (qvfile::WriteFileAtomically(file, QJsonDocument(s.keys).toJson(QJsonDocument::Indented), &why))
        return true;
    qWarning("registry store %s not saved: %s", qPrintable(file), qPrintable(why));
    return false;
}

// An exact match wins over one that differs in case. The empty result means not found, so a name
// that is itself empty cannot be looked up here; findValue handles that one.
QString findCi(const QJsonObject& o, const QString& name)
{
    if (o.contains(name))
        return name;
    for (auto it = o.begin(); it != o.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.key();
    return QString();
}

// A value's stored name; the key's default value is the one named "", which
// is found like any other.
std::optional<QString> findValue(const QJsonObject& values, const QString& name)
{
    if (name.isEmpty())
        return values.contains(QString()) ? std::optional<QString>(QString()) : std::nullopt;
    const QString actual = findCi(values, name);
    return actual.isEmpty() ? std::nullopt : std::optional<QString>(actual);
}

// Reads g_storeFile without locking, so the caller must hold g_lock.
QString storeFileNow()
{
    if (!g_storeFile.isEmpty())
        return g_storeFile;
    return GetProgramFolder() + QStringLiteral("/Registry.json");
}

// Runs fn on the store under both locks; saves when fn returns true and wants it.
template <typename Fn>
bool withStore(const QString& file, bool write, Fn fn)
{
    // The mutex is not recursive: fn must not call StoreFile or another registry operation, or the
    // thread blocks on itself. The mutex comes before the file lock, and both are held until the
    // save is done.
    std::lock_guard<std::mutex> g(g_lock);
    FileLock fl(file);
    Store s;
    if (!load(file, s))
        return false;
    bool changed = false;
    // When fn gives false, its edits are dropped with the loaded copy and the file is not touched.
    if (!fn(s, changed))
        return false;
    if (write && changed)
        return save(file, s);
    return true;
}

// Low byte first, then two zero bytes: "A" becomes 41 00 00 00, so an empty string still takes 2
// bytes.
QByteArray utf16z(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
    out.append('\0');
    out.append('\0');
    return out;
}

QString fromUtf16z(const QByteArray& bytes)
{
    QString out;
    // Stops at the first zero unit or at the end of the data, so a missing terminator is accepted;
    // an odd last byte is ignored.
    for (int i = 0; i + 1 < bytes.size(); i += 2) {
        const ushort u = ushort(uchar(bytes[i])) | ushort(uchar(bytes[i + 1]) << 8);
        if (u == 0)
            break;
        out.append(QChar(u));
    }
    return out;
}

} // namespace

void CRegistryKey::SetStoreFile(const QString& path)
{
    // Keys opened earlier keep the file they were opened with.
    std::lock_guard<std::mutex> g(g_lock);
    g_storeFile = path;
}

QString CRegistryKey::StoreFile()
{
    std::lock_guard<std::mutex> g(g_lock);
    return storeFileNow();
}

bool CRegistryKey::Create(RegRoot root, const QString& path)
{
    // Closing first means that a failed Create or Open never leaves the object on its former key.
    m_open = false;
    const QString full = normalisePath(root, path);
    // No backslash means a bare root, which cannot be created.
    if (full.isEmpty() || full.indexOf('\\') < 0)
        return false;
    // StoreFile takes and releases g_lock itself, so it has to be asked before withStore locks it.
    m_file = StoreFile();
    QString actual;
    const bool ok = withStore(m_file, true, [&](Store& s, bool& changed) {
        // Parents exist as keys of their own, so they can be opened later.
        const QStringList parts = full.split('\\');
        QString path = parts.first();
        // Starts at 1 because the root gets no entry. Each level goes on from the stored spelling:
        // with "HKEY_USERS\Soft" present, creating "soft\New" adds "HKEY_USERS\Soft\New" and not a
        // second tree in other letters.
        for (int i = 1; i < parts.size(); ++i) {
            path += '\\' + parts[i];
            QString found = findCi(s.keys, path);
            if (found.isEmpty()) {
                s.keys.insert(path, QJsonObject{{"values", QJsonObject()}});
                found = path;
                changed = true;
            }
            path = found;
        }
        actual = path;
        return true;
    });
    if (!ok)
        return false;
    m_fullPath = actual;
    m_open = true;
    return true;
}

bool CRegistryKey::Open(RegRoot root, const QString& path)
{
    m_open = false;
    const QString full = normalisePath(root, path);
    if (full.isEmpty())
        return false;
    m_file = StoreFile();
    QString actual;
    // A store that cannot be loaded leaves actual empty and so counts as a missing key.
    withStore(m_file, false, [&](Store& s, bool&) {
        actual = findCi(s.keys, full);
        return true;
    });
    if (actual.isEmpty())
        return false;
    m_fullPath = actual;
    m_open = true;
    return true;
}

bool CRegistryKey::SetValue(const QString& name, DWORD type, const QByteArray& data)
{
    if (!m_open)
        return false;
    return withStore(m_file, true, [&](Store& s, bool& changed) {
        // The key may have been deleted through another object meanwhile.
        if (!s.keys.contains(m_fullPath))
            return false;
        // QJsonObject hands out copies, so the changed values go back into the key and the key
        // into the store; without both inserts the edit would be lost.
        QJsonObject key = s.keys.value(m_fullPath).toObject();
        QJsonObject values = key.value("values").toObject();
        // Writing "SPEED" over a stored "Speed" replaces that value and keeps its first spelling.
        const QString actual = findValue(values, name).value_or(name);
        values.insert(actual, QJsonObject{{"type", qint64(type)},
                                          {"data", QString::fromLatin1(data.toBase64())}});
        key.insert("values", values);
        s.keys.insert(m_fullPath, key);
        changed = true;
        return true;
    });
}

bool CRegistryKey::GetValue(const QString& name, DWORD* type, QByteArray* data, int maxBytes) const
{
    if (!m_open)
        return false;
    bool found = false;
    DWORD t = REG_NONE;
    QByteArray d;
    // The result can be ignored: if the load fails, the callback does not run and found stays
    // false.
    withStore(m_file, false, [&](Store& s, bool&) {
        const QJsonObject values = s.keys.value(m_fullPath).toObject().value("values").toObject();
        const std::optional<QString> actual = findValue(values, name);
        if (!actual)
            return true;
        const QJsonObject v = values.value(*actual).toObject();
        t = DWORD(v.value("type").toInteger());
        d = QByteArray::fromBase64(v.value("data").toString().toLatin1());
        found = true;
        return true;
    });
    // A negative maxBytes sets no limit. A 4-byte value read with maxBytes 3 fails, and type and
    // data stay untouched.
    if (!found || (maxBytes >= 0 && d.size() > maxBytes))
        return false;
    if (type)
        *type = t;
    if (data)
        *data = d;
    return true;
}

bool CRegistryKey::SetString(const QString& name, const QString& value)
{
    return SetValue(name, REG_SZ, utf16z(value));
}

std::optional<QString> CRegistryKey::GetString(const QString& name) const
{
    DWORD type = 0;
    QByteArray data;
    // A value of another type is refused, not converted.
    if (!GetValue(name, &type, &data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    return fromUtf16z(data);
}

bool CRegistryKey::SetDword(const QString& name, DWORD value)
{
    QByteArray b(4, '\0');
    // Stored low byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        b[i] = char((value >> (8 * i)) & 0xFF);
    return SetValue(name, REG_DWORD, b);
}

std::optional<DWORD> CRegistryKey::GetDword(const QString& name) const
{
    DWORD type = 0;
    QByteArray data;
    if (!GetValue(name, &type, &data) || type != REG_DWORD || data.size() != 4)
        return std::nullopt;
    DWORD v = 0;
    // Without the uchar cast, a byte such as 0x80 could be sign-extended and set the higher bits
    // as well.
    for (int i = 0; i < 4; ++i)
        v |= DWORD(uchar(data[i])) << (8 * i);
    return v;
}

bool CRegistryKey::SetBinary(const QString& name, const QByteArray& bytes)
{
    return SetValue(name, REG_BINARY, bytes);
}

std::optional<QByteArray> CRegistryKey::GetBinary(const QString& name) const
{
    DWORD type = 0;
    QByteArray data;
    // The type is not checked, so this also gives the raw bytes of strings and numbers.
    if (!GetValue(name, &type, &data))
        return std::nullopt;
    return data;
}

bool CRegistryKey::HasValue(const QString& name) const
{
    return GetValue(name, nullptr, nullptr);
}

QStringList CRegistryKey::ValueNames() const
{
    QStringList names;
    if (!m_open)
        return names;
    withStore(m_file, false, [&](Store& s, bool&) {
        // The default value, if set, appears as an empty name.
        names = s.keys.value(m_fullPath).toObject().value("values").toObject().keys();
        return true;
    });
    return names;
}

bool CRegistryKey::DeleteValue(const QString& name)
{
    if (!m_open)
        return false;
    bool found = false;
    const bool ok = withStore(m_file, true, [&](Store& s, bool& changed) {
        QJsonObject key = s.keys.value(m_fullPath).toObject();
        QJsonObject values = key.value("values").toObject();
        const std::optional<QString> actual = findValue(values, name);
        // A missing value leaves changed false, so nothing is written, and found false makes the
        // call fail.
        if (!actual)
            return true;
        values.remove(*actual);
        key.insert("values", values);
        s.keys.insert(m_fullPath, key);
        changed = found = true;
        return true;
    });
    return ok && found;
}

static bool deleteTree(const QString& file, const QString& full)
{
    bool found = false;
    const bool ok = withStore(file, true, [&](Store& s, bool& changed) {
        // The closing backslash keeps "A\BC" when "A\B" is deleted, while "A\B\C" goes with it.
        const QString prefix = full + '\\';
        // The names are listed beforehand because entries are removed during the loop.
        const QStringList all = s.keys.keys();
        for (const QString& k : all) {
            if (k.compare(full, Qt::CaseInsensitive) == 0 || k.startsWith(prefix, Qt::CaseInsensitive)) {
                s.keys.remove(k);
                changed = found = true;
            }
        }
        return true;
    });
    return ok && found;
}

bool CRegistryKey::DeleteKey()
{
    if (!m_open)
        return false;
    // The object closes even when the deletion fails; it must be opened again before further use.
    m_open = false;
    return deleteTree(m_file, m_fullPath);
}

bool RegDeleteKeyTree(RegRoot root, const QString& path)
{
    const QString full = normalisePath(root, path);
    // A bare root is refused, so an empty path cannot wipe everything under it.
    if (full.isEmpty() || full.indexOf('\\') < 0)
        return false;
    return deleteTree(CRegistryKey::StoreFile(), full);
}
