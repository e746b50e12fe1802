// Pictures decoded straight into a red, green, blue buffer: every kind of
// JPEG gives Qt's reader's values to the byte, the kinds libjpeg's path
// leaves to Qt (CMYK, other formats) arrive the same, and a wrong size or
// a broken file is refused.

#include "platform/image/CxImage.h"

#include "support/TestSupport.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Edges, a gradient and odd sizes, so each DCT block and the chroma
// upsampling at the borders matter.
QImage Scene(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Blue flips in 16-pixel squares: (16, 0) gives 230 while (0, 0) and (16, 16) give 20, so hard
    // edges run through the red and green gradients.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / w, (y * 255) / h, ((x ^ y) & 16) ? 230 : 20));
    QPainter p(&image);
    p.fillRect(w / 3, h / 4, w / 5, h / 3, QColor(200, 40, 60));
    // Painting is ended before the image is handed back, so no painter is still active on it.
    p.end();
    return image;
}

// What Qt's reader makes of the file, as rows of red, green, blue.
QByteArray QtRgb(const QString& path, int* w, int* h)
{
    QImageReader reader(path);
    // A failed read leaves a null image, which converts to another null image: the size comes out
    // as 0 by 0 and the array empty.
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB888);
    *w = image.width();
    *h = image.height();
    QByteArray rgb;
    // Rows are copied one at a time because QImage pads each line to a multiple of 4 bytes: at
    // width 203 the pixels take 609 bytes but the line takes 612. The result is tightly packed, as
    // LoadRgb's buffer is expected to be.
    for (int y = 0; y < image.height(); ++y)
        rgb.append(reinterpret_cast<const char*>(image.constScanLine(y)), qsizetype(image.width()) * 3);
    return rgb;
}

struct Kind
{
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    const char* tool;       // empty: written by Qt
    QStringList arguments; // before the files
};

class DecodedKinds : public ::testing::TestWithParam<Kind>
{
};

// The scene is written as a JPEG by Qt or by an outside tool, read back through QtRgb as the
// reference, and then decoded by LoadRgb into a buffer that must match it byte for byte.
TEST_P(DecodedKinds, GiveQtReadersBytes)
{
    const Kind& k = GetParam();
    qvtest::TempFolder dir;
    const QImage scene = Scene(203, 141);
    const QString picture = dir.file(QStringLiteral("a.jpg"));
    if (QString::fromLatin1(k.tool).isEmpty()) {
        ASSERT_TRUE(scene.save(picture, "JPEG", 85));
    } else {
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(k.tool));
        if (tool.isEmpty())
            GTEST_SKIP() << k.tool << " is not installed";
        // PPM is lossless, so the tool starts from exactly the pixels of the scene.
        const QString source = dir.file(QStringLiteral("a.ppm"));
        ASSERT_TRUE(scene.save(source, "PPM"));
        QProcess p;
        // cjpeg is given its output through -outfile with the input last; the other tool takes the
        // input first and then the output.
        const QStringList files = QString::fromLatin1(k.tool) == QLatin1String("cjpeg") ? QStringList{"-outfile", picture, source}
                                                                                  : QStringList{source, picture};
        p.start(tool, k.arguments + files);
        // False covers a tool that never started as well as one that ran past the 20 seconds.
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
    int w = 0, h = 0;
    const QByteArray expected = QtRgb(picture, &w, &h);
    // Catches a reference that could not be read (0 by 0) before two empty buffers could compare
    // as equal.
    ASSERT_EQ(w, 203);
    ASSERT_EQ(h, 141);

    // Prefilled with a value other than zero, so that pixels LoadRgb leaves unwritten do not pass
    // for black ones.
    QByteArray rgb(expected.size(), '\x5a');
    std::vector<int> reports;
    CxImage image;
    ASSERT_TRUE(image.LoadRgb(picture, w, h, reinterpret_cast<uchar*>(rgb.data()),
                              [&](int rows) { reports.push_back(rows); }))
        << image.GetLastError().toStdString();
    EXPECT_TRUE(rgb == expected) << "the decoded pixels differ from Qt's";
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), h);
    // The row counts may repeat but not go back, and the last one must be the full height.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
}

// The last argument names each case after its kind, as in
// Jpegs/DecodedKinds.GiveQtReadersBytes/Grey.
INSTANTIATE_TEST_SUITE_P(
    Jpegs, DecodedKinds,
    ::testing::Values(Kind{"QtBaseline", "", {}},
                      Kind{"Chroma420", "cjpeg", {"-quality", "80", "-sample", "2x2"}},
                      Kind{"Chroma422", "cjpeg", {"-quality", "80", "-sample", "2x1"}},
                      Kind{"Chroma444", "cjpeg", {"-quality", "95", "-sample", "1x1"}},
                      Kind{"Grey", "cjpeg", {"-grayscale"}},
                      Kind{"Progressive", "cjpeg", {"-progressive"}},
                      Kind{"Restarts", "cjpeg", {"-restart", "3"}},
                      Kind{"CmykLeftToQt", "convert", {"-colorspace", "CMYK", "-quality", "90"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CxImageOtherFormats, GoThroughQtsReader)
{
    qvtest::TempFolder dir;
    const QString picture = dir.file(QStringLiteral("a.png"));
    ASSERT_TRUE(Scene(77, 33).save(picture, "PNG"));
    int w = 0, h = 0;
    const QByteArray expected = QtRgb(picture, &w, &h);
    QByteArray rgb(expected.size(), 0);
    CxImage image;
    ASSERT_TRUE(image.LoadRgb(picture, w, h, reinterpret_cast<uchar*>(rgb.data())));
    EXPECT_TRUE(rgb == expected);
    // The buffer holds 77 * 33 * 3 = 7623 bytes; filling it as 78 wide would write 99 bytes too
    // many, so the size has to be refused before the pixels are stored.
    EXPECT_FALSE(image.LoadRgb(picture, w + 1, h, reinterpret_cast<uchar*>(rgb.data())));
}

TEST(CxImageRefuses, AWrongSizeABrokenFileAndNoFile)
{
    qvtest::TempFolder dir;
    const QString picture = dir.file(QStringLiteral("a.jpg"));
    ASSERT_TRUE(Scene(64, 48).save(picture, "JPEG", 85));
    QByteArray rgb(64 * 48 * 3, 0);
    CxImage image;
    // Width and height are swapped: the byte count is the same 9216, so comparing only the total
    // would let this pass.
    EXPECT_FALSE(image.LoadRgb(picture, 48, 64, reinterpret_cast<uchar*>(rgb.data())));
    EXPECT_FALSE(image.GetLastError().isEmpty());

    // Starts with JPEG markers, so a look at the first bytes is not enough to refuse it. The
    // length of 19 takes in the literal's closing null.
    dir.write(QStringLiteral("b.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not a picture", 19));
    EXPECT_FALSE(image.LoadRgb(dir.file(QStringLiteral("b.jpg")), 64, 48, reinterpret_cast<uchar*>(rgb.data())));
    EXPECT_FALSE(image.GetLastError().isEmpty());

    EXPECT_FALSE(image.LoadRgb(dir.file(QStringLiteral("none.jpg")), 64, 48, reinterpret_cast<uchar*>(rgb.data())));
}

TEST(CxImageTruncated, IsFilledAsQtFillsIt)
{
    qvtest::TempFolder dir;
    const QString whole = dir.file(QStringLiteral("a.jpg"));
    ASSERT_TRUE(Scene(160, 120).save(whole, "JPEG", 85));
    QByteArray bytes = dir.read(QStringLiteral("a.jpg"));
    // The headers stand at the front and survive the cut, so the size is still known and only the
    // later picture data is gone.
    dir.write(QStringLiteral("cut.jpg"), bytes.left(bytes.size() * 2 / 3));
    const QString cut = dir.file(QStringLiteral("cut.jpg"));
    int w = 0, h = 0;
    const QByteArray expected = QtRgb(cut, &w, &h);
    ASSERT_EQ(w, 160);
    QByteArray rgb(expected.size(), 0);
    CxImage image;
    // Unlike the broken file above, a cut one loads successfully, and the part with no data must
    // match Qt's too.
    ASSERT_TRUE(image.LoadRgb(cut, w, h, reinterpret_cast<uchar*>(rgb.data())));
    EXPECT_TRUE(rgb == expected);
}

} // namespace
