#pragma once

#include <QString>

// The six numbers of a world file: the pixel sizes and rotation terms, and
// the centre of the upper-left pixel.
struct WorldFile
{
    double a = 0, d = 0, b = 0, e = 0, c = 0, f = 0;
};

struct WorldPoint
{
    double x = 0, y = 0;
};

namespace orthophoto {

enum Text {
    TextTwoImages = 15011,
    TextLoading = 15012,
    TextBadWorldFile = 15013,
    TextNoWorldFile = 15014,
    TextReading = 15015,
    TextNotAnImage = 15016,
    TextCopying = 15017,
    TextNoMemory = 16504,
};

// The world file beside an image: the image's path less its last three
// characters, then "jgw" for "jpg", "tfw" for "tif" or "pgw" for "png".
QString WorldFilePath(const QString& imagePath, const QString& extension);
// The lower-case extensions of the pictures a background layer can be.
bool IsImageExtension(const QString& extension);
// 0 when six usable numbers were read, else the text of the failure: no
// file, or fewer than six numbers, one not finite, or a pixel grid that
// spans no area.
int ReadWorldFile(const QString& path, WorldFile* out);
// The world position of the pixel grid's corner at column i, row j (rows
// from the top). The file's C and F are the upper-left pixel's centre, so
// the grid's corners lie half a pixel out from the pixel centres.
WorldPoint CornerAt(const WorldFile& w, double column, double row);
// Bytes of the red, green, blue buffer and of the decoding that fills it:
// what must be free before an image of that size is read.
double BytesToLoad(int width, int height);

} // namespace orthophoto
