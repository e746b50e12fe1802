#include "view/background/ImageLayer.h"

#include <QFile>

#include <cmath>

namespace orthophoto {

QString WorldFilePath(const QString& imagePath, const QString& extension)
{
    QString path = imagePath.left(imagePath.size() - 3);
    if (extension == QLatin1String("jpg"))
        path += QStringLiteral("jgw");
    else if (extension == QLatin1String("tif"))
        path += QStringLiteral("tfw");
    else if (extension == QLatin1String("png"))
        path += QStringLiteral("pgw");
    return path;
}

bool IsImageExtension(const QString& extension)
{
    return extension == QLatin1String("jpg") || extension == QLatin1String("tif") || extension == QLatin1String("png");
}

int ReadWorldFile(const QString& path, WorldFile* out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return TextNoWorldFile;
    // Six numbers in the order A, D, B, E, C, F, whatever white space
    // stands between them.
    const QList<QByteArray> words = file.read(64 * 1024).simplified().split(' ');
    double v[6];
    int n = 0;
    for (const QByteArray& word : words) {
        if (n == 6 || word.isEmpty())
            break;
        bool ok = false;
        v[n] = word.toDouble(&ok);
        if (!ok || !std::isfinite(v[n]))
            return TextBadWorldFile;
        ++n;
    }
    if (n < 6)
        return TextBadWorldFile;
    const WorldFile w{v[0], v[1], v[2], v[3], v[4], v[5]};
    // A grid of no area cannot be placed, and its shell could not be drawn.
    if (w.a * w.e - w.b * w.d == 0.0)
        return TextBadWorldFile;
    *out = w;
    return 0;
}

WorldPoint CornerAt(const WorldFile& w, double column, double row)
{
    const double i = column - 0.5, j = row - 0.5;
    return {w.c + i * w.a + j * w.b, w.f + i * w.d + j * w.e};
}

double BytesToLoad(int width, int height)
{
    // The decoder's 4 bytes a pixel, while the 3 of the kept buffer fill.
    return double(width) * double(height) * 7.0;
}

} // namespace orthophoto
