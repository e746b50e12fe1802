#pragma once

// The program's 256-entry drawing palette, numbered like the DXF colour
// index: 0 black, 1 red, 2 yellow, 3 green, 4 cyan, 5 blue, 6 magenta,
// 7 white, 8 gray, 9 light gray, hue ramps of ten from 10, greys to 255.

#include <QColor>
#include <QString>
#include <QVector>

const QVector<QRgb>& NDCColourMap();
QString NDCColourName(int index); // empty past the named entries
