#pragma once
// The job's points as one KML 2.2 document, one placemark per point at its
// WGS84 longitude, latitude and height.

#include <QString>

#include <functional>
#include <vector>

class CSvPnts;

// One point on its way to the globe: its grid position in metres in, its
// WGS84 position and the conversion's result out.
struct KmlPosition
{
    double northing = 0.0, easting = 0.0, height = 0.0;
    double latitude = 0.0, longitude = 0.0, ellipsoidHeight = 0.0;
    int result = 4;
};

// What the export needs of the program; the application fills it.
struct KmlServices
{
    std::function<CSvPnts*()> points;
    // A length in the job's unit, in metres.
    std::function<double(double)> toMetres;
    std::function<QString()> jobSystem;
    // Every point's grid position to WGS84 ("LL84") in one call, each
    // result 1 converted, 2 converted outside the system's useful area, 4
    // failed; the reason of the first failure in *error. A failed point
    // keeps the WGS84 values it came with.
    std::function<void(const QString& system, std::vector<KmlPosition>& positions, QString* error)> toLl84Many;
};
KmlServices& kmlServices();

class KmlFile
{
public:
    static constexpr int TextWriteError = 92363;
    static constexpr int TextLeftOut = 92361;
    static constexpr int TextNotConverted = 92362;

    KmlFile() = default;
    virtual ~KmlFile() = default;

    // Writes the document, replacing the file only once it is whole; 1
    // written, 0 when it could not be (told with the project path).
    int Export(const QString& path, const QString& projectPath);
    // Every job point's ID is made of digits only (an empty one too).
    bool HasOnlyNumericPointIds() const;
    // Longitude, latitude and, when there is one, the height: "%f" each, a
    // "+" before a height above 0.
    static QString FormatCoordinates(double longitude, double latitude, double height, bool withHeight);
    // Character data: "&", "<" and ">" as entities, characters XML cannot
    // carry dropped.
    static QString Escape(const QString& text);
};
