// The means and deviations of a larger random table against numpy's own
// weighted average and population standard deviation.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <random>

#include "AveragingTestSupport.h"
#include "tools/Pnt.h"

namespace {

// Both sides get the same 40 rows, and the averager is held to nine values and the count that
// numpy works out. The test is skipped where Python or numpy is absent.
TEST(CoordAveragerNumpy, MatchesNumpyOnRandomTable)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python))
        GTEST_SKIP() << "no system python3";
    std::mt19937 gen(107);
    // Sigmas start at 0.005, so no row drops out for a zero sigma and the plain and the weighted
    // count both equal the number of used rows.
    std::uniform_real_distribution<double> coord(-50.0, 50.0), sigma(0.005, 0.2);
    std::bernoulli_distribution use(0.8);
    CCoordAverager av;
    QByteArray table;
    for (int i = 0; i < 40; ++i) {
        const double n = 1000 + coord(gen), e = 2000 + coord(gen), z = 100 + coord(gen) / 10;
        const double sn = sigma(gen), se = sigma(gen), sh = sigma(gen);
        const int used = use(gen) ? 1 : 0;
        av.FindOrAddObservation(Pnt(QString::number(i), e, n, z), used, AvgSourceGnss, QString())
            ->SetGnssValues(1, 8, sn, se, sh, QString());
        // 17 significant digits bring a double back unchanged, so numpy works on the same values.
        table += QByteArray::number(n, 'g', 17) + ' ' + QByteArray::number(e, 'g', 17) + ' '
            + QByteArray::number(z, 'g', 17) + ' ' + QByteArray::number(sn, 'g', 17) + ' '
            + QByteArray::number(se, 'g', 17) + ' ' + QByteArray::number(sh, 'g', 17) + ' '
            + QByteArray::number(used) + '\n';
    }
    // Columns 0 to 2 are north, east and height, 3 to 5 their sigmas and 6 the used flag. The
    // weights are 1 / sigma, and ddof=0 divides by the count, as the averager does.
    const char* script = R"(
import sys, numpy as np
t = np.loadtxt(sys.stdin)
u = t[t[:, 6] == 1]
m = u[:, 0:3].mean(axis=0)
w = np.array([np.average(u[:, k], weights=1.0 / u[:, k + 3]) for k in range(3)])
d = u[:, 0:3].std(axis=0, ddof=0)
print(len(u), *["%.12f" % v for v in (*m, *w, *d)])
)";
    QProcess py;
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    ASSERT_TRUE(py.waitForStarted());
    py.write(table);
    // loadtxt reads until the end of its input, so without this the script would wait until the
    // timeout.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    const QString out = QString::fromLatin1(py.readAllStandardOutput()).trimmed();
    if (py.exitCode() != 0 && py.readAllStandardError().contains("numpy"))
        GTEST_SKIP() << "numpy not installed";
    const QStringList f = out.split(' ');
    // One count and nine values. A script that failed for a reason other than numpy prints fewer
    // fields and stops here.
    ASSERT_EQ(f.size(), 10) << out.toStdString();

    Pnt mean, weighted;
    EXPECT_EQ(av.ComputeAverage(&mean), f[0].toInt());
    EXPECT_EQ(av.ComputeWeightedAverage(&weighted), f[0].toInt());
    double dn, de, dz;
    av.ComputeDeviations(mean, &dn, &de, &dz);
    // The order must follow the print in the script: means, weighted means, deviations, each as
    // north, east, height.
    const double ours[9] = {mean.GetY(), mean.GetX(), mean.GetZ(), weighted.GetY(), weighted.GetX(),
                            weighted.GetZ(), dn, de, dz};
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(ours[k], f[k + 1].toDouble(), 1e-9) << "value " << k;
}

} // namespace
