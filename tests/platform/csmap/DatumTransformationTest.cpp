// Every distribution datum that names an EPSG transformation to WGS 84 must
// shift points as PROJ does with that transformation: cct runs the pipeline
// projinfo gives for the code, we convert from the datum's latitude and
// longitude system, and the two agree to a millimetre in position and height.

#include "CsTestSupport.h"
#include "ProjPeer.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using Block = std::map<QString, QString>;

// The blocks of one distribution dictionary file.
std::vector<Block> readBlocks(const QString &file)
{
    std::vector<Block> out;
    QFile f(cstest::mainDictionary() + "/" + file);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('['))
            out.emplace_back();
        else if (const int eq = int(line.indexOf('=')); eq > 0 && !out.empty())
            out.back()[line.left(eq)] = line.mid(eq + 1);
    }
    return out;
}

QString runProjinfo(const QStringList &args)
{
    QProcess p;
    p.start("projinfo", args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(DatumTransformations, EveryNamedEpsgTransformationAgreesWithCct)
{
    if (!cstest::haveTool("cct") || !cstest::haveTool("projinfo"))
        GTEST_SKIP() << "cct and projinfo of PROJ (Debian package proj-bin) are not installed";
    qvtest::TempFolder user;
    cstest::useFolders(user);

    std::map<QString, QString> llSystemOf;
    for (const Block &s : readBlocks("Systems.csd"))
        if (s.count("group") && s.at("group") == "LL")
            llSystemOf[s.at("dat_knm")] = s.at("key_nm");

    static const QRegularExpression epsgSource("^EPSG (\\d+)$");
    static const QRegularExpression bbox("BBOX\\[([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)\\]");
    int checked = 0;
    for (const Block &d : readBlocks("Datums.csd")) {
        const auto m = epsgSource.match(d.count("source") ? d.at("source") : QString());
        if (!m.hasMatch())
            continue;
        const QString key = d.at("key_nm");
        const QString code = "EPSG:" + m.captured(1);
        SCOPED_TRACE((key + " " + code).toStdString());
        ASSERT_TRUE(llSystemOf.count(key)) << "no latitude and longitude system on the datum";

        // The transformation is two-dimensional; without its push and pop of
        // the height the pipeline also gives the height the shift makes.
        QString pipeline = runProjinfo({"-k", "operation", code, "-o", "PROJ", "--single-line", "-q"}).trimmed();
        ASSERT_TRUE(pipeline.startsWith("+proj=pipeline")) << pipeline.toStdString();
        pipeline.remove(" +step +proj=push +v_3").remove(" +step +proj=pop +v_3");
        const auto area = bbox.match(runProjinfo({"-k", "operation", code, "-o", "WKT2_2019", "--single-line", "-q"}));
        ASSERT_TRUE(area.hasMatch());
        const double south = area.captured(1).toDouble(), west = area.captured(2).toDouble();
        const double north = area.captured(3).toDouble(), east = area.captured(4).toDouble();

        // Inside the area of use: its middle and towards two corners, on the
        // ellipsoid and high above it. cct takes latitude first here.
        std::vector<std::vector<double>> in;
        for (double f : {0.5, 0.2, 0.8})
            for (double h : {0.0, 1500.0})
                in.push_back({south + f * (north - south), west + (1 - f) * (east - west), h, 0.0});
        QStringList args = pipeline.split(' ', Qt::SkipEmptyParts);
        args.prepend("12");
        args.prepend("-d");
        const auto out = cstest::runTool("cct", args, in);
        ASSERT_EQ(out.size(), in.size()) << pipeline.toStdString();

        for (std::size_t i = 0; i < in.size(); ++i) {
            double c[3] = {in[i][1], in[i][0], in[i][2]};
            ASSERT_EQ(CS_cnvrt3D(llSystemOf[key].toUtf8().constData(), "LL84", c), 0) << cstest::lastMessage();
            const double metresPerDegree = 111320.0;
            const double lat = in[i][0] * M_PI / 180.0;
            EXPECT_NEAR((c[1] - out[i][0]) * metresPerDegree, 0.0, 0.001) << "point " << i;
            EXPECT_NEAR((c[0] - out[i][1]) * metresPerDegree * std::cos(lat), 0.0, 0.001) << "point " << i;
            EXPECT_NEAR(c[2] - out[i][2], 0.0, 0.001) << "point " << i;
        }
        ++checked;
    }
    EXPECT_GE(checked, 6) << "every datum naming a transformation is checked";
}
