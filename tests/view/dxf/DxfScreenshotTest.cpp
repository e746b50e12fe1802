// The map as a user sees a drawing: layers, blocks, arcs and texts over the
// job's points. With QV_SCREENSHOT_DIR set the picture is kept there.

#include "view/dxf/DxfTestSupport.h"

#include "design/CgPointsCollectionQV.h"
#include "tools/Pnt.h"
#include "view/NDCColours.h"

#include <QImage>

namespace {

class DxfOnTheMap : public DxfScene
{
};

TEST_F(DxfOnTheMap, DrawingOverJobPoints)
{
    const QString dxfPath = folder.file("map.dxf"), jsonPath = folder.file("map.json");
    QString why;
    if (!RunEzdxf({QStringLiteral(QV_SOURCE_DIR "/tests/view/dxf/ezdxf_fixture.py"), "R2000", dxfPath, jsonPath}, &why))
        GTEST_SKIP() << "python3-ezdxf is needed: " << why.toStdString();
    ASSERT_EQ(Read(dxfPath), 1);

    // job points among the drawing, labelled
    hk::OpenSegmentByKey(hk::Key(doc.GetCgPointsCollection()->getSegmentKey()));
    hk::SetColorByIndex("markers", 2);
    for (int i = 0; i < 12; ++i) {
        const double e = 612000 + 9.0 * i, n = 5234004 + (i % 3) * 9.0;
        model.InsertMarkerXYZ(e, n, 0, 1);
        model.InsertText(e + 0.5, n + 0.5, 0, QStringLiteral("%1").arg(100 + i), 1);
    }
    hk::CloseSegment();

    view.FitToScene();
    const QImage image = view.RenderImage();
    ASSERT_EQ(image.size(), QSize(640, 480));
    if (const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + "/dxf-drawing-over-points.png");

    // the layers' colours (WALLS 3, TREES 5), the default layer's 7 and the
    // points' 2 all reach the picture
    auto pixelsOf = [&image](int index) {
        const QRgb c = NDCColourMap()[index] & 0xffffff;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xffffff) == c;
        return n;
    };
    for (int index : {2, 3, 5, 7})
        EXPECT_GT(pixelsOf(index), 10) << index;

    // close up: the drawing's text beside a point's label
    view.FitTwoPoints(Pnt("", 611999, 5233998, 0), Pnt("", 612008, 5234006, 0), 0);
    const QImage close = view.RenderImage();
    if (const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR"); !dir.isEmpty())
        close.save(QString::fromLocal8Bit(dir) + "/dxf-drawing-close-up.png");
    EXPECT_NE(close, image);
}

} // namespace

namespace {

// Rows of ink (not background) in a box of the picture: first and last.
std::pair<int, int> InkRows(const QImage& image, const QRect& box)
{
    const QRgb background = image.pixel(0, 0);
    int top = -1, bottom = -1;
    for (int y = std::max(0, box.top()); y <= std::min(image.height() - 1, box.bottom()); ++y)
        for (int x = std::max(0, box.left()); x <= std::min(image.width() - 1, box.right()); ++x)
            if (image.pixel(x, y) != background) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

TEST_F(DxfOnTheMap, TextsAreAsHighAsTheDrawingSays)
{
    const QString path = folder.file("texts.dxf");
    QString why;
    if (!RunEzdxf({QStringLiteral(QV_SOURCE_DIR "/tests/view/dxf/ezdxf_texts.py"), path}, &why))
        GTEST_SKIP() << "python3-ezdxf is needed: " << why.toStdString();
    ASSERT_EQ(Read(path), 1);
    QString skipped;
    EXPECT_EQ(reader().GetSkippedReport(&skipped), 0) << skipped.toStdString();

    struct Case
    {
        const char* name;
        double x, y;   // insertion point from the drawing's origin
        double height; // capital height in drawing units
        bool top;      // the insertion point is the text's top, not its base line
    };
    const Case cases[] = {
        {"TEXT 1", 0, 0, 1.0, false},   {"TEXT 2.5", 0, 20, 2.5, false}, {"TEXT 5", 0, 40, 5.0, false},
        {"MTEXT 4", 40, 45, 4.0, true}, {"block text 1.5 at scale 2", 40, 10, 3.0, false},
    };
    // Two scales: the texts grow with the view.
    for (double span : {70.0, 140.0}) {
        view.FitTwoPoints(Pnt("", 611995, 5233995, 0), Pnt("", 611995 + span, 5233995 + span * 0.75, 0), 0);
        const QImage image = view.RenderImage();
        if (const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/dxf-texts-%1.png").arg(span));
        auto pixel = [&](double x, double y) {
            hk::DPt out;
            EXPECT_TRUE(hk::ComputeCoordinates(view.GetSceneKey(), "world",
                                               {model.RelativeX(612000 + x), model.RelativeY(5234000 + y), 0},
                                               "local pixels", &out));
            return QPointF(out.x, out.y);
        };
        const double perUnit = QLineF(pixel(0, 0), pixel(0, 1)).length();
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " span " << span);
            const double want = c.height * perUnit;
            const QPointF at = pixel(c.x, c.y);
            // a box from the insertion point over four capitals, with room above and below
            const QRect box(int(at.x()) - 1, int(at.y() - (c.top ? 0.5 : 2.0) * want), int(5 * want) + 4,
                            int(2.5 * want) + 2);
            const auto [top, bottom] = InkRows(image, box);
            ASSERT_GE(top, 0) << "nothing drawn";
            const double drawn = bottom - top + 1;
            EXPECT_NEAR(drawn, want, std::max(0.2 * want, 1.0)) << "drawn " << drawn << " px, want " << want;
        }
    }
}

} // namespace
