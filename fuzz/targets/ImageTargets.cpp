// Parsers of an orthophoto's files: the world file beside the picture and the
// picture itself as the loader reads it (size from the header, then rows).
#include "FuzzTargets.h"

#include <cmath>
#include <vector>

#include "platform/image/CxImage.h"
#include "view/background/ImageLayer.h"

namespace qvfuzz {

int WorldFileTarget(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.jgw"), data, size);
    WorldFile w;
    if (orthophoto::ReadWorldFile(path, &w) == 0) {
        // A file that is accepted must place every corner somewhere finite.
        for (const double column : {0.0, 1.0, 65535.0})
            for (const double row : {0.0, 1.0, 65535.0}) {
                const WorldPoint p = orthophoto::CornerAt(w, column, row);
                if (!std::isfinite(p.x) || !std::isfinite(p.y))
                    std::abort();
            }
    }
    return 0;
}

int ImageTarget(const std::uint8_t* data, std::size_t size)
{
    const QString path = WriteScratch(QStringLiteral("fuzz.img"), data, size);
    int width = 0, height = 0;
    if (!CxImage::ReadSize(path, &width, &height))
        return 0;
    // The loader refuses what memory cannot hold; the harness keeps to small
    // pictures for the same reason.
    if (width <= 0 || height <= 0 || double(width) * height > 4.0e6)
        return 0;
    CxImage image;
    if (!image.Load(path))
        return 0;
    std::vector<unsigned char> row(std::size_t(image.GetWidth()) * 3);
    for (int y = 0; y < image.GetHeight(); ++y)
        image.CopyRowRgb(y, row.data());
    return 0;
}

} // namespace qvfuzz
