/*
 * Checks that secrets are sealed under a key kept in a file and open again only with that key. The
 * key folder is a setting of the whole class, so each test holds an OwnKeyFolder for its duration.
 * Protect and Unprotect return an empty text and set ok to false when they fail.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TestSupport.h"
#include "tools/SecretBox.h"

namespace {

// Runs the test body with its own key folder and goes back afterwards.
struct OwnKeyFolder
{
    // The folder member is built before this body runs and removed after the destructor's body, so
    // the path is valid whenever the class is pointed at it.
    OwnKeyFolder() { CSecretBox::SetKeyFolder(dir.path()); }
    ~OwnKeyFolder() { CSecretBox::SetKeyFolder(QString()); }
    QString keyFile() const { return QDir(dir.path()).filePath(CSecretBox::KeyFileName); }
    qvtest::TempFolder dir;
};

TEST(SecretBox, SealedSecretsOpenAgainAndNeverShowTheSecret)
{
    OwnKeyFolder key;
    const QString secret = QString::fromUtf8("pässwört-4711-geheimnis");
    bool ok = false;
    const QString a = CSecretBox::Protect(secret, &ok);
    ASSERT_TRUE(ok);
    const QString b = CSecretBox::Protect(secret);
    EXPECT_TRUE(CSecretBox::IsProtected(a));
    // Long enough that random sealed text cannot hold it by chance, in
    // clear or in the plain base64 of its bytes.
    EXPECT_FALSE(a.contains("4711-geheimnis"));
    // The first 16 base64 characters cover the first 12 bytes of the secret, so padding at the end
    // plays no part.
    EXPECT_FALSE(a.contains(QString::fromLatin1(secret.toUtf8().toBase64()).left(16)));
    EXPECT_NE(a, b); // a fresh nonce every time
    EXPECT_EQ(CSecretBox::Unprotect(a, &ok), secret);
    EXPECT_TRUE(ok);
    EXPECT_EQ(CSecretBox::Unprotect(b), secret);
    EXPECT_EQ(CSecretBox::Protect(QString()), QString());
}

TEST(SecretBox, PlainOlderValuesPassAndDamagedSealsDoNot)
{
    OwnKeyFolder key;
    bool ok = false;
    // A value without the "enc1:" prefix is passed through unchanged and counts as success.
    EXPECT_EQ(CSecretBox::Unprotect("0000", &ok), "0000");
    EXPECT_TRUE(ok);

    QString sealed = CSecretBox::Protect("1234");
    QByteArray raw = QByteArray::fromBase64(sealed.mid(5).toLatin1());
    // Flips one bit after cutting off the 5 characters of the prefix. Length and base64 form stay
    // valid, so only a check of the sealed content can notice it.
    raw[raw.size() - 1] = char(raw[raw.size() - 1] ^ 1);
    const QString altered = "enc1:" + QString::fromLatin1(raw.toBase64());
    const QString cases[] = {altered, "enc1:", "enc1:!!notbase64!!", "enc1:" + QString::fromLatin1(QByteArray(8, 'A').toBase64())};
    for (const QString& c : cases) {
        EXPECT_EQ(CSecretBox::Unprotect(c, &ok), QString()) << c.toStdString();
        EXPECT_FALSE(ok) << c.toStdString();
    }
}

TEST(SecretBox, KeyFileIsPrivateAndKeptAcrossRuns)
{
    OwnKeyFolder key;
    const QString sealed = CSecretBox::Protect("1234");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(key.keyFile()).constData(), &st), 0);
    // Read and write for the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QByteArray keyBytes = key.dir.read(CSecretBox::KeyFileName);
    EXPECT_EQ(keyBytes.size(), 32);

    // A later run reads the same key; a loosened mode is tightened again.
    ::chmod(QFile::encodeName(key.keyFile()).constData(), 0644);
    // Setting the folder again stands for a new start of the program.
    CSecretBox::SetKeyFolder(key.dir.path());
    EXPECT_EQ(CSecretBox::Unprotect(sealed), "1234");
    ASSERT_EQ(::stat(QFile::encodeName(key.keyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(key.dir.read(CSecretBox::KeyFileName), keyBytes);
}

TEST(SecretBox, AnotherInstallationCannotOpenTheSecret)
{
    QString sealed;
    {
        // The block ends the first folder's life and its key goes with it; only the sealed text is
        // carried on.
        OwnKeyFolder first;
        sealed = CSecretBox::Protect("1234");
    }
    OwnKeyFolder second;
    bool ok = true;
    EXPECT_EQ(CSecretBox::Unprotect(sealed, &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(SecretBox, ABrokenKeyFileIsNeitherUsedNorReplaced)
{
    OwnKeyFolder key;
    // 5 bytes where a key has 32.
    key.dir.write(CSecretBox::KeyFileName, "short");
    CSecretBox::SetKeyFolder(key.dir.path());
    bool ok = true;
    EXPECT_EQ(CSecretBox::Protect("1234", &ok), QString()); // dropped, never stored in the clear
    EXPECT_FALSE(ok);
    // The file must stay as it is: a new key in its place could not open secrets sealed with the
    // old one.
    EXPECT_EQ(key.dir.read(CSecretBox::KeyFileName), QByteArray("short"));
}

} // namespace
