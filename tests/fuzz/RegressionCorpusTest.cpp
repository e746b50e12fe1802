// Every input that ever crashed a fuzz harness, fed again through the same
// entry point. Under the normal build a fault shows as a crash or a failure
// here; under scripts/fuzz's sanitizers as a report.
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "FuzzTargets.h"

namespace {

QString corpusRoot() { return QStringLiteral(QV_SOURCE_DIR "/fuzz/regressions"); }
QString seedRoot() { return QStringLiteral(QV_SOURCE_DIR "/fuzz/seeds"); }

// Every file of the folder through the entry point of the folder's name.
int replayFolder(const QString& root, const qvfuzz::Entry& e)
{
    int replayed = 0;
    const QDir dir(root + "/" + QString::fromLatin1(e.name));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(std::string(e.name) + "/" + name.toStdString());
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_EQ(e.run(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())), 0);
        ++replayed;
    }
    return replayed;
}

} // namespace

TEST(FuzzRegressions, EveryFolderNamesAHarness)
{
    const QStringList folders = QDir(corpusRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& f : folders) {
        EXPECT_NE(qvfuzz::Find(f.toLatin1().constData()), nullptr) << "no harness " << f.toStdString();
        EXPECT_FALSE(QDir(corpusRoot() + "/" + f).entryList(QDir::Files).isEmpty()) << f.toStdString();
    }
}

TEST(FuzzRegressions, CrashingInputsAreHandled)
{
    qvfuzz::Init();
    int replayed = 0;
    for (const qvfuzz::Entry& e : qvfuzz::Targets())
        replayed += replayFolder(corpusRoot(), e);
    EXPECT_GT(replayed, 0);
}

TEST(FuzzRegressions, EverySeedFolderNamesAHarness)
{
    const QStringList folders = QDir(seedRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(folders.isEmpty());
    for (const QString& f : folders)
        EXPECT_NE(qvfuzz::Find(f.toLatin1().constData()), nullptr) << "no harness " << f.toStdString();
}

// A harness that cannot take its own seeds fuzzes nothing. One case per
// harness, so that one of them can be run alone.
class FuzzSeeds : public ::testing::TestWithParam<std::size_t>
{
};

TEST_P(FuzzSeeds, RunThroughTheirHarness)
{
    qvfuzz::Init();
    replayFolder(seedRoot(), qvfuzz::Targets()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Harness, FuzzSeeds, ::testing::Range<std::size_t>(0, qvfuzz::Targets().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return std::string(qvfuzz::Targets()[info.param].name);
                         });
