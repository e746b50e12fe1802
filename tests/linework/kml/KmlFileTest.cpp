// The KML export: the document xmllint and GDAL read, placemarks at the
// positions PROJ's cs2cs gives for the same grid points, names under both ID
// rules, and what the user is told of points it cannot place.
#include "linework/kml/KmlFile.h"
#include "gnss/core/CGPSPosition.h"
#include "job/ReplayTestSupport.h"
#include "platform/csmap/CsMap.h"
#include "support/Xmllint.h"
#include "tools/units/UnitCodes.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Exports small jobs to KML and compares the file with independent tools and with exact strings.
// The fixture fills the shared kmlServices() hooks with lambdas over its own job, unit conversion
// and coordinate systems, and Export writes out.kml through them and reads it back. Gdal reads the
// same file through ogrinfo, and cs2cs supplies the expected positions. Prompts end up in told, so
// a test calls Answer before an export that will ask something. TearDown empties the hooks,
// because they point into the fixture.
QString RunTool(const QString& tool, const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(tool), args);
    p.write(input);
    // Ends the tool's standard input; cs2cs would otherwise wait for more lines until the
    // 30-second limit below ran out.
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Longitude comes first, as in KML; h is 0 when the placemark has no height, because an empty
// capture converts to 0.
struct Place
{
    double lon, lat, h;
};

class Kml : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A prompt without a queued answer is kept in told as well, so the tests that compare told
        // exactly also notice a message they did not expect.
        ModalScript::SetStrict([this](const QString& what) {
            told << what;
            return IDOK;
        });
        ASSERT_TRUE(QDir().mkpath(CGPSPosition::MappingFolder()));
        CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
        ASSERT_EQ(position.OpenDictionaries("Start"), 1);
        KmlServices& s = kmlServices();
        s.points = [this] { return job.points; };
        s.toMetres = [this](double v) { return job.app.utility.ConvertDistance(v, UL_Job, UL_Metre); };
        s.jobSystem = [this] { return system; };
        // Positions arrive in metres and are divided by the system's unit before conversion, so a
        // foot-based system gets feet; the height goes in undivided. Each point keeps its own
        // result, and error keeps the first message only, however many points fail.
        s.toLl84Many = [this](const QString& key, std::vector<KmlPosition>& all, QString* error) {
            const double unit = CGPSPosition::MetresPerUnit(key);
            for (KmlPosition& p : all) {
                double n = p.northing / unit, e = p.easting / unit, h = p.height;
                p.result = position.ConvertBetweenSystems(key, &n, &e, &h, "LL84", &p.latitude, &p.longitude,
                                                          &p.ellipsoidHeight, 1);
                if (p.result == CGPSPosition::ConversionFailed && error->isEmpty())
                    *error = position.GetErrorMessage();
            }
        };
    }
    void TearDown() override
    {
        ModalScript::SetStrict(nullptr);
        kmlServices() = KmlServices();
    }
    // Every question answered; its text kept.
    void Answer(int count)
    {
        for (int i = 0; i < count; ++i)
            ModalScript::QueueAnswer([this](CDialog*, const QString& text) {
                told << text;
                return IDOK;
            });
    }
    QString Export()
    {
        KmlFile kml;
        EXPECT_EQ(kml.Export(job.dir.file("out.kml"), "/p/job"), 1);
        return QString::fromUtf8(job.dir.read("out.kml"));
    }
    // The placemarks as GDAL's KML driver reads them: name and position.
    QList<QPair<QString, Place>> Gdal()
    {
        const QString out = RunTool("ogrinfo", {"-ro", "-al", "-q", job.dir.file("out.kml")});
        QList<QPair<QString, Place>> all;
        // Captures name, longitude, latitude and an optional height; the lazy middle part skips a
        // feature's other lines up to its first POINT.
        const QRegularExpression feature("Name \\(String\\) = ([^\\n]*)\\n(?:.*\\n)*?\\s*POINT Z? ?\\(([-0-9.e]+) ([-0-9.e]+)(?: ([-0-9.e+]+))?\\)");
        for (auto m = feature.globalMatch(out); m.hasNext();) {
            const auto r = m.next();
            all.append({r.captured(1), {r.captured(2).toDouble(), r.captured(3).toDouble(), r.captured(4).toDouble()}});
        }
        return all;
    }
    ReplayJob job;
    CGPSPosition position;
    // Read through the jobSystem hook at export time, so a test can change it after SetUp.
    QString system = "UTM83-11";
    QStringList told;
};

TEST_F(Kml, PlacemarksLieWhereProjPutsTheSamePoints)
{
    if (QStandardPaths::findExecutable("cs2cs").isEmpty() || QStandardPaths::findExecutable("ogrinfo").isEmpty())
        GTEST_SKIP() << "cs2cs (proj-bin) or ogrinfo (gdal-bin) is not installed";
    struct Case
    {
        const char* system;
        int epsg;
        int unit;
        double e[3], n[3];
    } cases[] = {
        {"UTM83-11", 26911, UL_Metre, {453000.0, 460000.5, 447123.25}, {3784000.0, 3790000.25, 3779876.5}},
        {"N83-2230", 2230, UL_UsFoot, {6300173.5043, 6284948.9556, 6290000.0}, {1835538.7202, 1853859.4658, 1840000.0}},
    };
    const double heights[3] = {0.0, 12.5, -3.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        ReplayJob fresh;
        job.points = nullptr;
        // Both hooks refer to this pass's own job, which dies at the end of the pass, so each pass
        // must set them again before it exports.
        kmlServices().points = [&fresh] { return fresh.points; };
        fresh.app.utility.SetUnitLen(c.unit);
        kmlServices().toMetres = [&fresh](double v) { return fresh.app.utility.ConvertDistance(v, UL_Job, UL_Metre); };
        system = c.system;
        QByteArray input;
        for (int i = 0; i < 3; ++i) {
            // The job holds heights in its own unit, 12.5 m as about 41.01 US feet, so reading
            // 12.5 back proves the export converts to metres.
            const double zJob = fresh.app.utility.ConvertDistance(heights[i], UL_Metre, UL_Job);
            ASSERT_EQ(fresh.store(QString::number(i + 1), c.e[i], c.n[i], zJob, "P"), 1);
            input += QByteArray::number(c.e[i], 'f', 4) + ' ' + QByteArray::number(c.n[i], 'f', 4) + ' '
                     + QByteArray::number(heights[i], 'f', 4) + '\n';
        }
        KmlFile kml;
        ASSERT_EQ(kml.Export(job.dir.file("out.kml"), "/p/job"), 1);
        QString lint;
        EXPECT_EQ(qvtest::RunXmllint({"--noout", job.dir.file("out.kml")}, &lint), 0) << lint.toStdString();
        const QStringList peer =
            RunTool("cs2cs", {"-d", "7", QString("EPSG:%1").arg(c.epsg), "EPSG:4979"}, input).split('\n', Qt::SkipEmptyParts);
        const auto placed = Gdal();
        ASSERT_EQ(placed.size(), 3) << RunTool("ogrinfo", {"-ro", "-al", "-q", job.dir.file("out.kml")}).toStdString();
        ASSERT_EQ(peer.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // EPSG:4979 puts latitude first, so v[0] is compared with lat and v[1] with lon.
            const QStringList v = peer[i].split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
            ASSERT_GE(v.size(), 3);
            EXPECT_EQ(placed[i].first, QString::number(i + 1));
            // Six decimals written: the peer's value rounded the same way.
            EXPECT_NEAR(placed[i].second.lat, v[0].toDouble(), 0.6e-6) << i;
            // Rounding to six decimals shifts a value by up to 0.5e-6 and the peer's seven
            // decimals by 0.05e-6, together within 0.6e-6.
            EXPECT_NEAR(placed[i].second.lon, v[1].toDouble(), 0.6e-6) << i;
            // Checked against the height put in, not the peer's third column.
            EXPECT_NEAR(placed[i].second.h, heights[i], 0.6e-6) << i;
        }
        const QString text = QString::fromUtf8(job.dir.read("out.kml"));
        EXPECT_TRUE(text.contains(",0.000000</coordinates>")) << "no sign at 0";
        EXPECT_TRUE(text.contains(",+12.500000</coordinates>"));
        EXPECT_TRUE(text.contains(",-3.000000</coordinates>"));
    }
    EXPECT_TRUE(told.isEmpty()) << told.join('|').toStdString();
}

TEST_F(Kml, NamesAreTheIdsOrRunningNumbersAfterANotice)
{
    ASSERT_EQ(job.store("1", 453000, 3784000, 1, "R&D <north>"), 1);
    ASSERT_EQ(job.store("10", 453010, 3784010, 1, QString::fromUtf8("Brücke\x01")), 1);
    EXPECT_TRUE(KmlFile().HasOnlyNumericPointIds());
    QString text = Export();
    EXPECT_TRUE(text.contains("<name>1</name>\n<description>R&amp;D &lt;north&gt;</description>"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("<name>10</name>\n<description>Brücke</description>"))) << "the control character dropped";
    EXPECT_TRUE(told.isEmpty());

    ASSERT_EQ(job.store("A1", 453020, 3784020, 1), 1);
    EXPECT_FALSE(KmlFile().HasOnlyNumericPointIds());
    Answer(1);
    text = Export();
    EXPECT_EQ(told, QStringList({"Point ID must be numerical for KML format. Point ID has been converted to numbers only."}));
    EXPECT_EQ(text.count("<name>"), 4); // the folder's and three placemarks
    // One ID with a letter renumbers the whole export: 1, 10 and A1 come out as 1, 2 and 3.
    for (const char* n : {"<name>1</name>", "<name>2</name>", "<name>3</name>"})
        EXPECT_TRUE(text.contains(n)) << n;
    EXPECT_FALSE(text.contains("<name>A1</name>"));
    QString lint;
    EXPECT_EQ(qvtest::RunXmllint({"--noout", job.dir.file("out.kml")}, &lint), 0) << lint.toStdString();
}

TEST_F(Kml, PointsWithoutAPlaceAreLeftOutAndWithoutAHeightHaveNone)
{
    ASSERT_EQ(job.store("1", NOVALUE, 3784000, 1), 1);
    ASSERT_EQ(job.store("2", 453000, 3784000, NOVALUE), 1);
    ASSERT_EQ(job.store("3", 453000, NOVALUE, 1), 1);
    Answer(1);
    const QString text = Export();
    // Points 1 and 3 lack an easting or a northing, which makes the count 2; point 2 lacks only
    // its height and stays, with two coordinates instead of three.
    EXPECT_EQ(told, QStringList({CLoadStr(KmlFile::TextLeftOut).arg(2)}));
    EXPECT_EQ(text.count("<Placemark>"), 1);
    const QRegularExpression twoValues("<coordinates>-?[0-9]+\\.[0-9]{6},[0-9]+\\.[0-9]{6}</coordinates>");
    EXPECT_TRUE(twoValues.match(text).hasMatch()) << text.toStdString();
}

TEST_F(Kml, FailedConversionsAreToldOnceWithTheirCount)
{
    system = "NO-SUCH-SYSTEM";
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(job.store(QString::number(i), 453000 + i, 3784000, 1), 1);
    Answer(1);
    const QString text = Export();
    ASSERT_EQ(told.size(), 1);
    // Only ten characters are compared, since the rest of the text can hold the converter's own
    // error message.
    EXPECT_TRUE(told[0].startsWith(CLoadStr(KmlFile::TextNotConverted).arg(5).arg(QString()).left(10)))
        << told[0].toStdString();
    // Unlike points without coordinates, those that fail to convert still get a placemark.
    EXPECT_EQ(text.count("<Placemark>"), 5);
}

TEST_F(Kml, AnEmptyJobIsACompleteDocumentAndAFailedWriteKeepsTheOldFile)
{
    QString text = Export();
    EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
                    "<Document>\n<Folder>\n<name>Points</name>\n<descriptions></descriptions>\n"
                    "</Folder>\n</Document>\n</kml>\n");
    // The added point makes the new document differ from the empty one, so an overwritten file
    // would show.
    ASSERT_EQ(job.store("1", 453000, 3784000, 1), 1);
    Answer(1);
    {
        // Even the empty document is longer than 100 bytes, so this export cannot finish; the
        // limit ends with the block.
        qvtest::FileSizeLimit limit(100);
        EXPECT_EQ(KmlFile().Export(job.dir.file("out.kml"), "/p/job"), 0);
    }
    EXPECT_EQ(told, QStringList({CLoadStr(KmlFile::TextWriteError).arg("/p/job")}));
    EXPECT_EQ(QString::fromUtf8(job.dir.read("out.kml")), text);
}

TEST(KmlFormat, CoordinatesAndEscapes)
{
    EXPECT_EQ(KmlFile::FormatCoordinates(-117.5, 34.25, 0.0, true), "-117.500000,34.250000,0.000000");
    EXPECT_EQ(KmlFile::FormatCoordinates(9.1, 47.2, 12.5, true), "9.100000,47.200000,+12.500000");
    EXPECT_EQ(KmlFile::FormatCoordinates(9.1, 47.2, -3, true), "9.100000,47.200000,-3.000000");
    EXPECT_EQ(KmlFile::FormatCoordinates(9.1, 47.2, 5, false), "9.100000,47.200000");
    // The vertical tab and U+FFFE are dropped because XML 1.0 does not allow them, while the quote
    // stays as it is. The literal is split so that f is not read as part of the hex escape.
    EXPECT_EQ(KmlFile::Escape(QString::fromUtf8("a&b<c>d\"e\x0b" "f\xef\xbf\xbe")), "a&amp;b&lt;c&gt;d\"ef");
}

} // namespace
