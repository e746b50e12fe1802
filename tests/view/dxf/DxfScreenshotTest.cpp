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
