#pragma once
// The job's points as one KML 2.2 document, one placemark per point at its
// WGS84 longitude, latitude and height.

#include <QString>

#include <functional>

class CSvPnts;

// What the export needs of the program; the application fills it.
struct KmlServices
{
    std::function<CSvPnts*()> points;
    // A length in the job's unit, in metres.
    std::function<double(double)> toMetres;
    std::function<QString()> jobSystem;
    // Grid position in metres to WGS84 ("LL84"): 1 converted, 2 converted
    // outside the system's useful area, 4 failed with the reason in *error.
    std::function<int(const QString& system, double northing, double easting, double height, double* latitude,
                      double* longitude, double* ellipsoidHeight, QString* error)>
        toLl84;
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
