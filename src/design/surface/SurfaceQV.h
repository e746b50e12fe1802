#pragma once

// The program's surfaces: a TIN kept in the surface engine under the
// surface's name, built from a LandXML definition, a binary surface file or
// the job's points; and the named set of surfaces of a LandXML document.

#include "design/SurfaceCollectionQV.h"
#include "tools/lx/LXStream.h"
#include "tools/lx/SourceData.h"
#include "tools/lx/Surface.h"
#include "tools/lx/Surfaces.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

struct FigInfo;

class SurfaceQV : public Surface
{
public:
    enum Kind {
        KindLandXml = 0,
        KindFile = 1,
        KindJobPoints = 2,
    };
    enum Display {
        ShowTriangles = 0x200,
        ShowFaces = 0x1000,
        ShowContours = 0x2000,
        DisplayReserved = 0x4000,
        DisplayBits = ShowTriangles | ShowFaces | ShowContours,
    };

    explicit SurfaceQV(Object* parent = nullptr);
    ~SurfaceQV() override;

    void toXml(FStream& s) const override;
    void getHUDInfo(QString& text) const override;

    int getSurfaceKind() const { return m_surfaceKind; }
    void setSurfaceKind(int kind) { m_surfaceKind = kind; }
    bool isBuilt() const { return m_built != 0; }
    // Shown when any of the three display options is on.
    bool isShown() const { return (getFlags() & DisplayBits) != 0; }

    // 1 done, 0 when a build failed or was cancelled.
    int UpdateTin(int force, QWidget* window = nullptr);
    void Redraw();
    // The drawing redone once the current event-loop turn ends (at once
    // without an event loop), however many changes asked for it meanwhile;
    // true while such a redraw waits.
    void RedrawSurface();
    bool IsRedrawPending() const;
    // A point the job has just stored joins the shown surface: into the
    // built triangulation as it stands (a surface not built yet is built
    // from the job's points). 1 when the surface took it, 0 when it is not
    // shown or the engine refused the point.
    int AddJobPoint(double east, double north, double elevation);
    int CreateSegment(const QString& name);
    // Empty when the surface is not built or the engine fails.
    void GetStatisticsText(QString& text) const;

    SourceData* GetSourceData() const { return m_sourceData; }
    // Takes the source data; a previous one is deleted.
    void SetSourceData(SourceData* data);

    // The name as the engine takes it (narrow text).
    QByteArray getNameChar() const;

    std::intptr_t getTinShellKey() const { return m_tinShell; }
    std::intptr_t getContourKey() const { return m_contours; }

    int BuildFromLandXML(QWidget* window, int preserve);
    int BuildFromJobPoints(QWidget* window);
    // Feeds one figure's lines and arcs to the engine's breakline list that
    // is open, through the scene model's capture.
    void AddFigureBreaklines(const FigInfo* figure);

private:
    int m_surfaceKind = KindLandXml;
    quint8 m_built = 0;
    std::intptr_t m_tinShell = 0;
    std::intptr_t m_contours = 0;
    SourceData* m_sourceData = nullptr;
};

class SurfacesQV : public Surfaces
{
public:
    explicit SurfacesQV(Object* parent = nullptr);
    ~SurfacesQV() override;

    void toXml(FStream& s) const override;

    SurfaceCollectionQV* GetSurfaceCollection() const { return m_surfaces; }
    int CreateSegment(const QString& name);
    // 1 when the engine read the file; its surfaces join this set as kind 1.
    int ReadSurfaceFile(const QString& path);

private:
    SurfaceCollectionQV* m_surfaces;
};

// What surface builds need of the application; the application installs its
// own answers, the defaults are those of a fresh installation.
struct SurfaceServices
{
    // DISPLAY/SurfacePreserveTIN and DISPLAY/SurfaceColours.
    std::function<bool()> preserveTin = [] { return true; };
    std::function<bool()> colourFaces = [] { return true; };
    // Asked before more than 1000 file edges are forced back; true goes on.
    // Unset, the program's prompt asks the user.
    std::function<bool(int missing)> confirmManyEdges;
    // Metres, decimal degrees, square and cubic metres into text in the job's
    // units (CSurveyUtility::FormatLength and its kin with default decimals).
    std::function<QString(double)> formatLength = [](double v) { return QString::number(v, 'f', 3); };
    std::function<QString(double)> formatAngle = [](double v) { return QString::number(v, 'f', 4); };
    std::function<QString(double)> formatArea = [](double v) { return QString::number(v, 'f', 3); };
    std::function<QString(double)> formatVolume = [](double v) { return QString::number(v, 'f', 3); };
};
SurfaceServices& surfaceServices();
