// The Skelvar service's fixed datum sets against the transformations of
// PROJ's database (projinfo, proj-bin). Our sets rotate in the
// coordinate-frame convention; a PROJ operation in the position-vector form
// has its rotations and their rates with the opposite sign.
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ToolRunner.h"
#include "gnss/core/G2SkelvarService.h"

namespace {

// The +key=value numbers of a PROJ helmert step.
std::map<std::string, double> HelmertOf(const QString& text, QString* convention)
{
    std::map<std::string, double> out;
    const QRegularExpression number(QStringLiteral("\\+(\\w+)=(-?[0-9.eE+-]+)(?=\\s|$)"));
    for (auto it = number.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out[m.captured(1).toStdString()] = m.captured(2).toDouble();
    }
    const auto c = QRegularExpression(QStringLiteral("\\+convention=(\\w+)")).match(text);
    *convention = c.hasMatch() ? c.captured(1) : QString();
    return out;
}

TEST(SkelvarDatumProj, FixedSetsMatchTheDatabaseWithTheirEpochs)
{
    if (!HaveTool(QStringLiteral("projinfo")))
        GTEST_SKIP() << "projinfo (proj-bin) is not installed";
    struct Case
    {
        int mode;
        const char* operation; // EPSG transformation
        const char* convention;
        double metres;   // translations and their yearly rates
        double ppb;      // scale and its yearly rate
        double arcsec;   // rotations and their yearly rates
    };
    const Case cases[] = {
        // ITRF2000 to GDA94 (2)
        {G2DatumGda94, "EPSG:6278", "coordinate_frame", 1e-9, 1e-6, 1e-12},
        // ITRF2008 to ETRF2000 (1)
        {G2DatumEtrs89, "EPSG:7951", "position_vector", 1e-9, 1e-6, 1e-12},
        // ITRF2000 to NAD83(CORS96) (1): the database has -521.5 mm and 0.62 ppb.
        {G2DatumNad83, "EPSG:6866", "coordinate_frame", 1.0001e-4, 0.01, 1e-12},
    };
    constexpr double kPpm = 1e-6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        const QString text = RunTool(QStringLiteral("projinfo"),
                                     {QStringLiteral("-k"), QStringLiteral("operation"), QString::fromLatin1(c.operation),
                                      QStringLiteral("-o"), QStringLiteral("PROJ"), QStringLiteral("-q")},
                                     QByteArray());
        ASSERT_FALSE(text.isEmpty());
        QString convention;
        const auto h = HelmertOf(text, &convention);
        ASSERT_EQ(convention, QString::fromLatin1(c.convention));
        const double sign = convention == QLatin1String("position_vector") ? -1.0 : 1.0;
        const G2DatumSet* s = G2FixedDatumSet(c.mode);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->Epoch, h.at("t_epoch"));
        const char* t[3] = {"x", "y", "z"};
        const char* dt[3] = {"dx", "dy", "dz"};
        const char* r[3] = {"rx", "ry", "rz"};
        const char* dr[3] = {"drx", "dry", "drz"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s->T[i], h.at(t[i]), c.metres) << t[i];
            EXPECT_NEAR(s->TRate[i], h.at(dt[i]), 1e-9) << dt[i];
            EXPECT_NEAR(s->R[i] / G2RadiansPerArcSecond, sign * h.at(r[i]), c.arcsec) << r[i];
            EXPECT_NEAR(s->RRate[i] / G2RadiansPerArcSecond, sign * h.at(dr[i]), c.arcsec) << dr[i];
        }
        EXPECT_NEAR(s->Scale * 1e9, h.at("s") * kPpm * 1e9, c.ppb);
        EXPECT_NEAR(s->ScaleRate * 1e9, h.at("ds") * kPpm * 1e9, c.ppb);
    }
}

} // namespace
