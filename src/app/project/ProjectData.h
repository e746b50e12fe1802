#pragma once

#include <QList>
#include <QString>

#include "tools/QvConst.h"

// The parts of a project that its settings file records and whose real
// holders are not built yet. Each stands in for its holder with only the
// rules the settings file relies on, so that a project read and written
// again loses nothing.

// The map's horizontal grid.
// pending: the main frame's grid settings object does not exist yet; the
// document keeps the grid values here until it does.
struct ProjectGrid
{
    double OriginX = NOVALUE, OriginY = NOVALUE, OriginZ = NOVALUE;
    double LengthX = NOVALUE, LengthY = NOVALUE;
    double IntervalX = NOVALUE, IntervalY = NOVALUE;
    bool operator==(const ProjectGrid&) const = default;
};

// The background and surface layers shown in the map, as the settings file
// names them.
// pending: the background layer manager and the surface manager do not exist
// yet; the layers are kept here, in their order, and written back, but not
// drawn.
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
    void Clear();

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

// The project's group codes: named groups of code items that drive line
// coding.
// pending: the group-code engine of the linework subsystem does not exist
// yet; this keeps the groups with the engine's rules for names, items and
// line numbers. Its built-in default groups come with that engine.
class CProjectGroupCodes
{
public:
    struct Item
    {
        QString code;
        int lineMode = 0;
        int lineNumber = 0;
        bool operator==(const Item&) const = default;
    };

    class Group
    {
    public:
        QString name;
        int pattern = 0;

        int GetShowPanel() const { return m_showPanel; }
        // Only 0 and 1 are taken.
        bool SetShowPanel(int v);
        int GetCurrentItem() const { return m_currentItem; }
        // Taken when between -1 and the item count less one.
        bool SetCurrentItem(int v);
        int ItemCount() const { return int(m_items.size()); }
        const Item& ItemAt(int i) const { return m_items[i]; }
        // Codes of 1 to 25 characters without comma or double quote; a line
        // mode outside 0 to 3 becomes 0. The new item's index, or -1.
        int AddItem(const QString& code, int lineMode);
        // Refuses a number another item of the group uses (0 excepted). 0
        // also sets the line mode to 0; a number with line mode 0 sets it to 1.
        bool SetLineNumber(int index, int number);
        bool operator==(const Group&) const = default;

    private:
        int m_showPanel = 0;
        int m_currentItem = -1;
        QList<Item> m_items;
    };

    // Deletes every group; no current group.
    void Clear();
    // Adds an empty group; null for an empty or duplicate name or one that
    // holds control characters.
    Group* AddGroup(const QString& name);
    int GroupCount() const { return int(m_groups.size()); }
    Group* GroupAt(int i) { return &m_groups[i]; }
    const Group* GroupAt(int i) const { return &m_groups[i]; }
    int GetCurrentGroup() const { return m_current; }
    bool SetCurrentGroup(int i);
    // pending: the built-in default groups belong to the linework
    // subsystem's group-code engine, which is not built yet; until then a
    // project without group codes starts with none.
    void LoadDefaultCodes();
    bool operator==(const CProjectGroupCodes&) const = default;

private:
    QList<Group> m_groups;
    int m_current = -1;
};
