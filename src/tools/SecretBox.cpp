/*
 * Encrypts short texts for storage with libsodium's secretbox, under a key kept in a file of the
 * user's. Protect and Unprotect take the lock and get the key from keyLocked, which reads the key
 * file or creates it on first use and then caches the key with its folder. A stored value is the
 * prefix followed by the Base64 of nonce, authentication tag and ciphertext. Losing or replacing
 * the key file makes existing values unreadable.
 */
#include "tools/SecretBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards the three variables below. The functions ending in Locked expect it to be held and must
// not take it themselves, as a QMutex is not recursive by default.
QMutex g_lock;
QString g_folderOverride;
QByteArray g_key;
QString g_keyFolder; // the folder g_key came from

// write may take only part of the data: if 20 of 32 bytes go out, the next round sends the
// remaining 12. A result of 0 counts as failure, so the loop cannot spin.
bool writeAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The key of an existing key file; empty when it is not a key file of ours.
QByteArray readKeyFile(const QByteArray& path, bool* exists)
{
    *exists = false;
    // O_NOFOLLOW makes the open fail on a symbolic link. exists then stays false, as it does for
    // any failed open, but the link call in createKeyFile still refuses a name that is taken.
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    *exists = true;
    QByteArray key;
    struct stat st {};
    // The checks use the open descriptor, so they describe the very file that is read even if the
    // path changes meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && st.st_size == static_cast<off_t>(crypto_secretbox_KEYBYTES)) {
        if ((st.st_mode & 077) != 0)
            ::fchmod(fd, S_IRUSR | S_IWUSR); // someone loosened it; only the owner may read the key
        key.resize(crypto_secretbox_KEYBYTES);
        if (::read(fd, key.data(), crypto_secretbox_KEYBYTES) != static_cast<ssize_t>(crypto_secretbox_KEYBYTES))
            key.clear();
    } else {
        qWarning("secret key file %s is not a private key file of this user; secrets stay unreadable",
                 path.constData());
    }
    ::close(fd);
    return key;
}

// Makes the key file: written whole under a temporary name with mode 0600,
// then linked into place, so a second writer never sees half a key and an
// existing key is never replaced.
QByteArray createKeyFile(const QByteArray& path)
{
    // mkstemp overwrites the X characters in place. The temporary file sits beside the target
    // because a hard link cannot cross file systems.
    QByteArray temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data()); // mode 0600
    if (fd < 0)
        return QByteArray();
    QByteArray key(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    // The data is flushed before the link, so the final name never stands for a key that was not
    // fully written.
    const bool written = writeAll(fd, reinterpret_cast<const unsigned char*>(key.constData()), key.size())
                         && ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = written && ::link(temp.constData(), path.constData()) == 0;
    ::unlink(temp.constData());
    if (!linked) {
        sodium_memzero(key.data(), key.size());
        return QByteArray();
    }
    return key;
}

// The environment variable wins, then the platform's configuration folder, then a fixed folder
// under the home directory.
QString defaultFolder()
{
    QString dir = QString::fromLocal8Bit(qgetenv("QV_SECRET_FOLDER"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/quorvex");
    return dir;
}

QString folderLocked()
{
    return g_folderOverride.isEmpty() ? defaultFolder() : g_folderOverride;
}

QByteArray keyLocked()
{
    const QString folder = folderLocked();
    // The folder is worked out on each call, so a changed environment variable leads to a fresh
    // load. A failed load leaves g_key empty and is tried again next time.
    if (!g_key.isEmpty() && folder == g_keyFolder)
        return g_key;
    g_key.clear();
    if (sodium_init() < 0)
        return QByteArray();
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(CSecretBox::KeyFileName)));
    bool exists = false;
    QByteArray key = readKeyFile(path, &exists);
    // A file that was opened but rejected is not replaced: the key stays empty and the caller
    // reports failure.
    if (key.isEmpty() && !exists) {
        key = createKeyFile(path);
        if (key.isEmpty()) // lost a race with another writer: take its key
            key = readKeyFile(path, &exists);
    }
    g_key = key;
    g_keyFolder = folder;
    return g_key;
}

} // namespace

bool CSecretBox::IsProtected(const QString& stored)
{
    return stored.startsWith(QLatin1String(Prefix));
}

// An empty text stays empty and needs no key. A text that already carries the prefix is encrypted
// again, so callers should test IsProtected first.
QString CSecretBox::Protect(const QString& clear, bool* ok)
{
    if (ok)
        *ok = true;
    if (clear.isEmpty())
        return QString();
    QMutexLocker guard(&g_lock);
    const QByteArray key = keyLocked();
    if (key.isEmpty()) {
        if (ok)
            *ok = false;
        return QString();
    }
    QByteArray msg = clear.toUtf8();
    // Nonce and tag add 24 + 16 bytes: a text of 5 bytes gives 45, or 60 Base64 characters after
    // the prefix.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    // A nonce must not repeat under the same key. A fresh random one also makes equal texts give
    // different stored values.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(msg.constData()),
                          static_cast<unsigned long long>(msg.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    sodium_memzero(msg.data(), msg.size());
    return QString::fromLatin1(Prefix) + QString::fromLatin1(out.toBase64());
}

QString CSecretBox::Unprotect(const QString& stored, bool* ok)
{
    if (ok)
        *ok = true;
    // Text without the prefix is returned unchanged and counts as success, so ok does not tell
    // whether anything was decrypted.
    if (!IsProtected(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(std::strlen(Prefix))).toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    const int head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    QMutexLocker guard(&g_lock);
    // Bad Base64 decodes to nothing and falls under the minimum length, so it fails here without
    // the key file being touched.
    const QByteArray key = raw.size() >= head ? keyLocked() : QByteArray();
    if (key.isEmpty()) {
        if (ok)
            *ok = false;
        return QString();
    }
    QByteArray clear(raw.size() - head, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    // The tag is verified as part of decryption; altered data or a different key gives a non-zero
    // result and no text.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(raw.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QString text = QString::fromUtf8(clear);
    sodium_memzero(clear.data(), clear.size());
    return text;
}

QString CSecretBox::KeyFolder()
{
    QMutexLocker guard(&g_lock);
    return folderLocked();
}

void CSecretBox::SetKeyFolder(const QString& folder)
{
    QMutexLocker guard(&g_lock);
    g_folderOverride = folder;
    // data() would detach from a shared buffer and wipe only the copy. Protect and Unprotect drop
    // their copies of the key before releasing the lock, so the cached buffer itself is cleared.
    if (!g_key.isEmpty())
        sodium_memzero(g_key.data(), g_key.size());
    g_key.clear();
    g_keyFolder.clear();
}
