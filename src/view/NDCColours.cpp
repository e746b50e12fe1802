#include "view/NDCColours.h"

#include <cmath>

namespace {

QVector<QRgb> Build()
{
    QVector<QRgb> m(256);
    const QRgb basic[10] = {qRgb(0, 0, 0),       qRgb(255, 0, 0),   qRgb(255, 255, 0), qRgb(0, 255, 0),
                            qRgb(0, 255, 255),   qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(255, 255, 255),
                            qRgb(128, 128, 128), qRgb(192, 192, 192)};
    for (int i = 0; i < 10; ++i)
        m[i] = basic[i];
    // 10..249: 24 hues of 15 degrees, each in five shades, full and pale
    static const double value[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
    for (int i = 10; i < 250; ++i) {
        const int hue = (i / 10 - 1) * 15;
        const int sub = i % 10;
        const double v = value[sub / 2];
        const double s = (sub % 2) ? 0.5 : 1.0;
        m[i] = QColor::fromHsvF(hue / 360.0, s, v).rgb();
    }
    const int greys[6] = {51, 91, 132, 173, 214, 255};
    for (int i = 0; i < 6; ++i)
        m[250 + i] = qRgb(greys[i], greys[i], greys[i]);
    // the two shades the map uses for faded and locked model colours
    m[249] = qRgb(33, 16, 16);
    m[253] = qRgb(181, 178, 181);
    return m;
}

} // namespace

const QVector<QRgb>& NDCColourMap()
{
    static const QVector<QRgb> map = Build();
    return map;
}

QString NDCColourName(int index)
{
    // Entries past the basic ten have no names of their own in the language
    // module; those offered for choosing (10 to 22) are named by their hue
    // and shade as the map builds them: red in five shades, full and pale,
    // then orange red.
    static const char* names[23] = {"Black",           "Red",
                                    "Yellow",          "Green",
                                    "Cyan",            "Blue",
                                    "Magenta",         "White",
                                    "Gray",            "Gray Light",
                                    "Red",             "Red Pale",
                                    "Red Medium",      "Red Medium Pale",
                                    "Red Dark",        "Red Dark Pale",
                                    "Red Darker",      "Red Darker Pale",
                                    "Red Darkest",     "Red Darkest Pale",
                                    "Orange Red",      "Orange Red Pale",
                                    "Orange Red Medium"};
    return index >= 0 && index < 23 ? QString::fromLatin1(names[index]) : QString();
}
