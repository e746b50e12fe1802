#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

class CgPoint;
class Pnt;
struct FigInfo;
struct TemplateReadState;

// One entry of a template: a point (kind 0) or a figure (kind 1).
struct TemplateItem
{
    int kind = 0;
    // The point as read, or the picked job point.
    CgPoint* source = nullptr;
    // Where placement put the point: a copy of the source for a read
    // template, the job point itself for a selection.
    CgPoint* placed = nullptr;
    FigInfo* figure = nullptr;
    // The point's marker in the sketch while drawn, 0 before.
    std::intptr_t markerKey = 0;
    int base = 0;
};

// Points and the figures through them, written to and read from ".tpl"
// files and placed into the job turned about a base point. A read template
// owns its points and figure records; a selection of job objects owns none.
class CTemplateFile
{
public:
    enum Kind { KindPoint = 0, KindFigure = 1 };

    explicit CTemplateFile(int ownsObjects);
    virtual ~CTemplateFile();
    CTemplateFile(const CTemplateFile&) = delete;
    CTemplateFile& operator=(const CTemplateFile&) = delete;

    int OwnsObjects() const { return m_owns; }
    // Deletes the items (and, when owned, their points and figures).
    void Clear();
    // A source already listed, or a figure already listed, is not added
    // again. 1 when added.
    int AddPoint(CgPoint* source, CgPoint* placed, int base);
    int AddFigure(FigInfo* figure);
    const QList<TemplateItem*>& Items() const { return m_items; }
    bool IsEmpty() const { return m_items.isEmpty(); }
    int PointCount() const;
    int FigureCount() const;

    // The file's text: UTF-8, a name or code holding a comma (or starting
    // with a brace) in braces.
    QByteArray ToBytes() const;
    // Replaces the file whole or not at all. 1 written; 0 with the reason.
    int Write(const QString& path, QString* error = nullptr) const;
    // Clears, then reads the file. 1 when it could be opened.
    int Read(const QString& path);
    // Clears, then takes the items from a file's bytes.
    void ReadBytes(const QByteArray& bytes);

    // The first point item marked as base. 0 when there is none.
    int GetBasePoint(double* northing, double* easting, double* elevation) const;
    const TemplateItem* BaseItem() const;
    void SetBasePointByMarker(std::intptr_t key);
    // The placed point of the first point item with that source name.
    CgPoint* FindPlacedPoint(const QString& name) const;
    // The position takes the placed values of the point item (not the
    // base) named like its id. 0 when there is none.
    int ResolveNodePoint(Pnt* position) const;

    // Moves the placed points so that the base lies on the target, turned
    // clockwise by the rotation (decimal degrees) about it; figure nodes
    // follow their points.
    void Place(const CgPoint* target, double rotationDeg);
    // New job points for every point item but the base (the target stands
    // for it), then new figures through them. The points that could not be
    // stored, counted; *stored (when given) the points that were.
    int StoreInJob(const CgPoint* target, int* stored = nullptr);
    // Markers and figures into the sketch segment.
    void Draw(std::intptr_t segmentKey);

private:
    void parseLine(const QString& line, TemplateReadState& state);

    QList<TemplateItem*> m_items;
    int m_owns = 0;
};

namespace templatefile {

// The fields of a line: commas part them, and a field that starts with a
// brace runs to the brace that closes it (commas included), which goes.
QStringList SplitFields(const QString& line);
// A field as written: in braces when it holds a comma or a carriage
// return, or starts with a brace.
QString QuoteField(const QString& field);
// The file's text: UTF-8 when it is valid as such, else one character a
// byte (older 8-bit files); a UTF-8 byte-order mark goes.
QString DecodeText(const QByteArray& bytes);

} // namespace templatefile
