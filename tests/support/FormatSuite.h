#pragma once
// One suite for every file reader and writer. A format joins with a traits
// struct and one line in its own test folder:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Sima, FormatSuite, SimaTraits);
//
// Traits (all static):
//   kName                      the format, for messages
//   NoReader(), NoWriter()     null when the format has one, else why not
//   Sample(), NonAscii()       the items a file of the format carries
//   Write(items, path, &err)   our writer                      (when NoWriter() is null)
//   Read(path)                 our reader, as a formatsuite::Read (when NoReader() is null)
//   SampleFile()               bytes of a file holding Sample(), for a format we cannot write
//   kEmptyFile, kGarbage       what our reader makes of such bytes (Refused or Nothing)
//   kTruncation                Refused when the format can tell it was cut, else Prefix
//   Key(item)                  what of an item must come back (optional: every field)
//   NoPeer()                   null when a program we did not write is at hand, else why not
//   PeerRead(path)             that program's reading of our file
//   PeerWrite(items, path, &err) that program writing a file of the items
//   Cuts(bytes)                where truncated files are cut (optional)
//
// Readers must never crash, hang or invent items on damaged bytes.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <QProcess>
#include <QStandardPaths>

#include <random>
#include <vector>

#include "platform/mfc/ModalScript.h"
#include "support/TestSupport.h"

namespace formatsuite {

// One thing a file holds: a point, a record, an insert, a surface.
struct Item
{
    QString name;
    QString text;
    double x = 0, y = 0, z = 0;
};
using Items = QList<Item>;

// What a reader made of a file: refused (ok false, with why) or its items.
struct Read
{
    bool ok = false;
    Items items;
    QString error;
};

inline Read Refused(const QString& why)
{
    return {false, {}, why};
}

// How a reader takes damaged bytes.
enum class Takes {
    Refused,  // the read fails
    Nothing,  // the read succeeds with no items
    Either,   // either of those, and never an invented item
    Prefix,   // (truncation) the items before the cut, the last one possibly cut short
};

// The reader's half of the traits of a format we only write.
struct WrittenOnly
{
    static constexpr Takes kEmptyFile = Takes::Either;
    static constexpr Takes kGarbage = Takes::Either;
    static constexpr Takes kTruncation = Takes::Either;
    static formatsuite::Read Read(const QString&) { return Refused(QStringLiteral("not read by this program")); }
};

// A coordinate as the sample files write it: to the millimetre.
inline QString Number(double v)
{
    return QString::number(v, 'f', 3);
}

// The default key: every field, numbers to the millimetre.
inline QString FullKey(const Item& i)
{
    return i.name + u'|' + i.text + u'|' + Number(i.x) + u'|' + Number(i.y) + u'|' + Number(i.z);
}

template <class T>
QString KeyOf(const Item& i)
{
    if constexpr (requires { T::Key(i); })
        return T::Key(i);
    else
        return FullKey(i);
}

template <class T>
QStringList Keys(const Items& items)
{
    QStringList out;
    for (const Item& i : items)
        out << KeyOf<T>(i);
    return out;
}

// Cut points: the first byte, a tenth, the middle, nine tenths, all but the
// last (line ends and blanks at the end are no content to cut).
inline std::vector<qsizetype> DefaultCuts(const QByteArray& bytes)
{
    qsizetype n = bytes.size();
    while (n > 0 && (bytes[n - 1] == '\n' || bytes[n - 1] == '\r' || bytes[n - 1] == ' '))
        --n;
    std::vector<qsizetype> cuts{1, n / 10, n / 2, n - n / 10, n - 1};
    std::vector<qsizetype> out;
    for (qsizetype c : cuts)
        if (c > 0 && c < n && (out.empty() || out.back() != c))
            out.push_back(c);
    return out;
}

template <class T>
std::vector<qsizetype> CutsOf(const QByteArray& bytes)
{
    if constexpr (requires { T::Cuts(bytes); })
        return T::Cuts(bytes);
    else
        return DefaultCuts(bytes);
}

// Bytes that are no file of any format: random bytes from a fixed seed,
// zeros, another program's text, one endless line.
inline QList<QPair<const char*, QByteArray>> GarbageInputs()
{
    std::mt19937 gen(129);
    QByteArray noise(4096, '\0');
    for (char& c : noise)
        c = char(gen() & 0xFF);
    QByteArray html("<!DOCTYPE html><html><body><p>Not a survey file</p></body></html>\n");
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    return {{"random bytes", noise},
            {"zeros", QByteArray(1000, '\0')},
            {"a web page", html},
            {"an image header", png + noise.left(200)},
            {"one line of 100000 letters", QByteArray(100000, 'A')}};
}

// Null when the program is on the path, else why (for NoPeer).
inline const char* MissingTool(const char* program, const char* why)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty() ? why : nullptr;
}

// Every question or message of a read or write is kept (and answered 0)
// instead of waiting for someone, while the object lives.
class KeptMessages
{
public:
    KeptMessages()
    {
        ModalScript::SetStrict([this](const QString& what) {
            messages << what;
            return 0;
        });
    }
    ~KeptMessages() { ModalScript::SetStrict(nullptr); }
    KeptMessages(const KeptMessages&) = delete;
    KeptMessages& operator=(const KeptMessages&) = delete;
    QStringList messages;
};

// Runs a program we did not write: its standard output, or false with its
// error text (or why it would not start) in error.
inline bool RunPeer(const QString& program, const QStringList& args, QByteArray* out, QString* error,
                    const QByteArray& input = QByteArray())
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty()) {
        *error = program + QStringLiteral(" is not installed");
        return false;
    }
    QProcess p;
    p.start(exe, args);
    if (!p.waitForStarted(10000)) {
        *error = program + QStringLiteral(" did not start");
        return false;
    }
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(50000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// The fields of one line of comma-separated text, quotes as RFC 4180 has them.
inline QStringList CsvFields(const QString& line)
{
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"')
                field += line[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << field;
            field.clear();
        } else {
            field += c;
        }
    }
    out << field;
    return out;
}

} // namespace formatsuite

template <class F>
class FormatSuite : public ::testing::Test
{
protected:
    using T = F;

    static bool HasReader() { return T::NoReader() == nullptr; }
    static bool HasWriter() { return T::NoWriter() == nullptr; }
    static bool HasPeer() { return T::NoPeer() == nullptr; }

    // A file of the test's folder under the format's own suffix.
    QString File(const QString& base) const
    {
        if constexpr (requires { T::kSuffix; })
            return dir.file(base + QString::fromLatin1(T::kSuffix));
        else
            return dir.file(base);
    }

    formatsuite::Read ReadBytes(const QByteArray& bytes, const QString& base = QStringLiteral("in"))
    {
        const QString path = File(base);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
        f.close();
        return T::Read(path);
    }

    // Bytes of a file holding the sample: written by us, or the traits' own.
    QByteArray SampleBytes()
    {
        if constexpr (requires { T::SampleFile(); }) {
            if (!HasWriter())
                return T::SampleFile();
        }
        QString error;
        const QString path = File(QStringLiteral("sample"));
        if (!HasWriter() || !T::Write(T::Sample(), path, &error)) {
            ADD_FAILURE() << T::kName << ": no sample file: " << error.toStdString();
            return {};
        }
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The items through our writer and then our reader, or the peer where we
    // lack one side; false (the case skips) when neither way is open.
    bool Through(const formatsuite::Items& items, formatsuite::Read* out, QString* why)
    {
        const QString path = File(QStringLiteral("through"));
        QString error;
        if (HasWriter() && HasReader()) {
            EXPECT_TRUE(T::Write(items, path, &error)) << error.toStdString();
            *out = T::Read(path);
            return true;
        }
        if (!HasPeer()) {
            // A writer alone must still take the items.
            if (HasWriter())
                EXPECT_TRUE(T::Write(items, path, &error)) << error.toStdString();
            *why = QString::fromUtf8(HasReader() ? T::NoWriter() : T::NoReader()) + QStringLiteral("; and ") +
                   QString::fromUtf8(T::NoPeer());
            return false;
        }
        if (HasWriter()) {
            EXPECT_TRUE(T::Write(items, path, &error)) << error.toStdString();
            *out = PeerRead(path);
        } else {
            if (!PeerWrite(items, path, &error)) {
                ADD_FAILURE() << "the peer could not write the file: " << error.toStdString();
                return false;
            }
            *out = T::Read(path);
        }
        return true;
    }

    static formatsuite::Read PeerRead(const QString& path)
    {
        if constexpr (requires { T::PeerRead(path); })
            return T::PeerRead(path);
        else
            return formatsuite::Refused(QStringLiteral("the peer does not read this format"));
    }
    static bool PeerWrite(const formatsuite::Items& items, const QString& path, QString* error)
    {
        if constexpr (requires { T::PeerWrite(items, path, error); })
            return T::PeerWrite(items, path, error);
        *error = QStringLiteral("the peer does not write this format");
        return false;
    }

    static void ExpectTaken(const formatsuite::Read& r, formatsuite::Takes how, const char* what)
    {
        using formatsuite::Takes;
        switch (how) {
        case Takes::Refused:
            EXPECT_FALSE(r.ok) << what << " was read as a file";
            EXPECT_FALSE(r.ok && r.error.isEmpty());
            break;
        case Takes::Nothing:
            EXPECT_TRUE(r.ok) << what << " was refused: " << r.error.toStdString();
            break;
        case Takes::Either:
        case Takes::Prefix:
            break;
        }
        EXPECT_TRUE(r.items.isEmpty()) << what << " gave " << r.items.size() << " items, the first "
                                       << formatsuite::KeyOf<T>(r.items.value(0)).toStdString();
    }

    qvtest::TempFolder dir;
};

TYPED_TEST_SUITE_P(FormatSuite);

#define FORMATSUITE_NEEDS(cond, why)                                                                                  \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            GTEST_SKIP() << TestFixture::T::kName << ": " << QString(why).toStdString();                             \
    } while (0)

// What we write we read back, item by item.
TYPED_TEST_P(FormatSuite, RoundTrip)
{
    using T = typename TestFixture::T;
    FORMATSUITE_NEEDS(this->HasReader(), T::NoReader());
    FORMATSUITE_NEEDS(this->HasWriter(), T::NoWriter());
    const QString path = this->File(QStringLiteral("round"));
    QString error;
    ASSERT_TRUE(T::Write(T::Sample(), path, &error)) << error.toStdString();
    const formatsuite::Read r = T::Read(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(formatsuite::Keys<T>(r.items), formatsuite::Keys<T>(T::Sample()));
}

// An empty file is refused or holds nothing; nothing written reads as nothing.
TYPED_TEST_P(FormatSuite, EmptyInput)
{
    using T = typename TestFixture::T;
    FORMATSUITE_NEEDS(this->HasReader() || this->HasPeer(),
                      QString::fromUtf8(T::NoReader()) + QStringLiteral("; and ") + QString::fromUtf8(T::NoPeer()));
    if (this->HasReader())
        this->ExpectTaken(this->ReadBytes(QByteArray()), T::kEmptyFile, "an empty file");
    formatsuite::Read r;
    QString why;
    if (!this->HasWriter() && this->HasReader())
        return; // an empty file was the empty input
    if (!this->Through({}, &r, &why))
        GTEST_SKIP() << T::kName << ": " << why.toStdString();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.items.isEmpty());
}

// A file cut short is refused or gives what stood before the cut.
TYPED_TEST_P(FormatSuite, TruncatedInput)
{
    using T = typename TestFixture::T;
    using formatsuite::Takes;
    FORMATSUITE_NEEDS(this->HasReader(), T::NoReader());
    const QByteArray whole = this->SampleBytes();
    ASSERT_FALSE(whole.isEmpty());
    const QStringList full = formatsuite::Keys<T>(T::Sample());
    {
        const formatsuite::Read r = this->ReadBytes(whole, QStringLiteral("whole"));
        ASSERT_TRUE(r.ok) << "the whole file was refused: " << r.error.toStdString();
        ASSERT_EQ(formatsuite::Keys<T>(r.items), full) << "the whole file is not the sample";
    }
    for (qsizetype cut : formatsuite::CutsOf<T>(whole)) {
        SCOPED_TRACE(testing::Message() << "cut after " << cut << " of " << whole.size() << " bytes");
        const formatsuite::Read r = this->ReadBytes(whole.left(cut), QStringLiteral("cut"));
        if (T::kTruncation == Takes::Refused) {
            EXPECT_FALSE(r.ok) << "a cut file was read as whole";
            EXPECT_TRUE(r.items.isEmpty());
            continue;
        }
        if (!r.ok)
            continue;
        const QStringList got = formatsuite::Keys<T>(r.items);
        ASSERT_LE(got.size(), full.size()) << "more items than the whole file holds";
        // Every item but the last must be whole; the last may be cut short.
        for (qsizetype i = 0; i + 1 < got.size(); ++i)
            EXPECT_EQ(got[i], full[i]) << "item " << i;
    }
}

// Bytes of no format are refused or give nothing, and never crash the reader.
TYPED_TEST_P(FormatSuite, Garbage)
{
    using T = typename TestFixture::T;
    FORMATSUITE_NEEDS(this->HasReader(), T::NoReader());
    for (const auto& [what, bytes] : formatsuite::GarbageInputs()) {
        SCOPED_TRACE(what);
        this->ExpectTaken(this->ReadBytes(bytes, QStringLiteral("garbage")), T::kGarbage, what);
    }
}

// Names and texts beyond ASCII come back as they went.
TYPED_TEST_P(FormatSuite, NonAsciiNamesAndTexts)
{
    using T = typename TestFixture::T;
    formatsuite::Read r;
    QString why;
    if (!this->Through(T::NonAscii(), &r, &why))
        GTEST_SKIP() << T::kName << ": " << why.toStdString();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(formatsuite::Keys<T>(r.items), formatsuite::Keys<T>(T::NonAscii()));
}

// A program we did not write reads our file as we meant it.
TYPED_TEST_P(FormatSuite, PeerReadsOurs)
{
    using T = typename TestFixture::T;
    FORMATSUITE_NEEDS(this->HasWriter(), T::NoWriter());
    FORMATSUITE_NEEDS(this->HasPeer(), T::NoPeer());
    const QString path = this->File(QStringLiteral("ours"));
    QString error;
    ASSERT_TRUE(T::Write(T::Sample(), path, &error)) << error.toStdString();
    const formatsuite::Read r = TestFixture::PeerRead(path);
    if (!r.ok && r.error == QStringLiteral("the peer does not read this format"))
        GTEST_SKIP() << T::kName << ": " << r.error.toStdString();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(formatsuite::Keys<T>(r.items), formatsuite::Keys<T>(T::Sample()));
}

// We read what a program we did not write makes of the same items.
TYPED_TEST_P(FormatSuite, WeReadThePeers)
{
    using T = typename TestFixture::T;
    FORMATSUITE_NEEDS(this->HasReader(), T::NoReader());
    FORMATSUITE_NEEDS(this->HasPeer(), T::NoPeer());
    const QString path = this->File(QStringLiteral("peers"));
    QString error;
    if (!TestFixture::PeerWrite(T::Sample(), path, &error)) {
        if (error == QStringLiteral("the peer does not write this format"))
            GTEST_SKIP() << T::kName << ": " << error.toStdString();
        FAIL() << "the peer could not write the file: " << error.toStdString();
    }
    const formatsuite::Read r = T::Read(path);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(formatsuite::Keys<T>(r.items), formatsuite::Keys<T>(T::Sample()));
}

REGISTER_TYPED_TEST_SUITE_P(FormatSuite, RoundTrip, EmptyInput, TruncatedInput, Garbage, NonAsciiNamesAndTexts,
                            PeerReadsOurs, WeReadThePeers);
