#pragma once

#include <QList>
#include <QString>

#include "tools/QvConst.h"

// The parts of a project that its settings file records, kept apart from
// the screens that use them (the map's grid settings, the background and
// surface managers), which take them from here and give them back before a
// save. Each keeps only the rules the settings file relies on, so that a
// project read and written again loses nothing.

// The map's horizontal grid as the settings file keeps it; the main
// window's grid settings (C3DSettingsDlg) hold the live one.
struct ProjectGrid
{
    double OriginX = NOVALUE, OriginY = NOVALUE, OriginZ = NOVALUE;
    double LengthX = NOVALUE, LengthY = NOVALUE;
    double IntervalX = NOVALUE, IntervalY = NOVALUE;
    bool operator==(const ProjectGrid&) const = default;
};

// The background and surface layers shown in the map, as the settings file
// names them.
// The surface manager loads the surface files listed here and keeps the list
// to the files it holds; the background layer manager rebuilds its layers
// from the background entries and hands its list back before a save.
class CProjectLayers
{
public:
    struct Layer
    {
        QString file;
        QString config;
        bool operator==(const Layer&) const = default;
    };

    // The background manager takes the point database ("Database"), DXF
    // drawings, LandXML documents and geo-referenced images; other names
    // add nothing. Returns whether the layer was added.
    bool AddBackground(const QString& file, const QString& config);
    // A binary surface file (".twb"); it also becomes the current surface file.
    bool AddSurface(const QString& file, const QString& config);
    // Drops every entry of the file; the current surface file stays.
    void RemoveSurface(const QString& file);
    // The configuration written with the n-th surface file.
    void SetSurfaceConfig(int n, const QString& config);
    void Clear();
    // The background entries as the layer manager holds them now.
    void SetBackground(const QList<Layer>& layers) { m_background = layers; }

    int BackgroundCount() const { return int(m_background.size()); }
    int SurfaceCount() const { return int(m_surfaces.size()); }
    const Layer* Background(int n) const;
    const Layer* Surface(int n) const;
    QString CurrentSurfaceFile() const { return m_currentSurface; }

    static bool IsBackgroundName(const QString& file);
    static bool IsSurfaceName(const QString& file);

private:
    QList<Layer> m_background;
    QList<Layer> m_surfaces;
    QString m_currentSurface;
};

