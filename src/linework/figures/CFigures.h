#pragma once

#include <QHash>
#include <QString>
#include <cstdint>

#include "tools/StaCalc.h"
#include "tools/figures/CFiguresBase.h"

class CSvPnts;
class FeatureControl;
class FStream;

// Told before a node or a figure of the job's figures is freed, so that a
// holder of a pointer to it (a bar's selection) drops it.
class FigureRemovalWatcher
{
public:
    virtual ~FigureRemovalWatcher() = default;
    virtual void figureNodeRemoved(SegmentPnt* node) = 0;
    virtual void figureRemoved(FigInfo* figure) = 0;
};
void WatchFigureRemovals(FigureRemovalWatcher* watcher);
void UnwatchFigureRemovals(FigureRemovalWatcher* watcher);

// The job's linework: figures through stored points, their table and the
// active figure. One object belongs to the open project.
class CFigures : public CFiguresBase
{
public:
    // Line-toggle actions; the same ids come from the line mode buttons.
    enum Action { ActionNone = 0, ActionLine = 2332, ActionSpline = 2333, ActionArcPoint = 2334, ActionArcCentre = 2336 };
    // Segment types of a node.
    enum SegType { SegLine = 0, SegArcShort = 1, SegArcLong = 2, SegArcPoint = 3, SegSpline = 6, SegCircle = 7 };

    static constexpr int TextLoadLine = 22222;
    static constexpr int TextLoadTitle = 22223;
    static constexpr int TextNoNumber = 22224;
    static constexpr int TextNotSaved = 22225;
    static constexpr int TextOpenTitle = 22226;
    static constexpr int TextOpenFailed = 22227;
    static constexpr int TextNoDescription = 22087;
    static constexpr int TextNoDescription2 = 22088;
    static constexpr int TextCloseTitle = 22287;
    static constexpr int TextCloseTwoNodes = 22288;
    static constexpr int TextDeleteFigureTitle = 22289;
    static constexpr int TextDeleteFigure = 22290;
    static constexpr int TextDeleteEmptyFigure = 22291;
    static constexpr int TextSegmentFigure = 22292;
    static constexpr int TextSegmentLine = 22293;
    static constexpr int TextSegmentArcCentre = 22294;
    static constexpr int TextSegmentArcCentreOpen = 22295;
    static constexpr int TextSegmentArcPoint = 22296;
    static constexpr int TextSegmentArcPointOpen = 22297;
    static constexpr int TextDeleteSegmentTitle = 22298;
    static constexpr int TextDeleteSegment = 22299;
    // Work-area marker kinds of the highlighted figure's nodes.
    static constexpr int MarkerLastNode = 6;
    static constexpr int MarkerLineNode = 11;
    static constexpr int MarkerArcNode = 12;
    static constexpr int MarkerSplineNode = 13;

    explicit CFigures(Object* parent = nullptr);
    ~CFigures() override;

    // Lifecycle and store.
    // Opens "<project>_figures.dbf" beside the point store's database and
    // loads it, creating it only when it is missing. 1 when the table is open.
    int Open(CSvPnts* points);
    int Open(CSvPnts* points, const QString& path);
    // The figure table of a project's point database path.
    static QString FigureTablePath(const QString& pointDatabasePath);
    // Frees the figures and closes the table (project closed).
    void Close();
    void LoadFromStore();
    void Clear();
    FigInfo* CreateFigInfo() const;
    SegmentPnt* CreateSegment(FigInfo* figure, const Pnt& point, int type, SegmentPnt* previous);
    void InsertFigure(FigInfo* figure, int draw);

    // Adding points.
    FigInfo* AddPointToFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure, int longWay = 0);
    // A point just stored joins its figure. A figure it starts is named with
    // the code the point was stored with when that code has no feature of
    // its own (a group code the library does not know), so the figure
    // carries its code whichever store path made it.
    FigInfo* AddStoredPointToFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure);
    short NextFeatureSequence(const FeatureControl* feature);
    // The open job figure that points of a connected code join: the active
    // figure when it is of that feature, else the newest open one; none.
    FigInfo* OpenFigureOf(const FeatureControl* feature) const;

    // Finding and labelling.
    SegmentPnt* FindNodeByGraphicsKey(std::intptr_t key) const;
    // Gives the node the key of its drawn piece (0 forgets it).
    void SetNodeGraphicsKey(SegmentPnt* node, std::intptr_t key);
    static QString GetFigureLabel(const FigInfo* figure);
    static int CountNodes(const FigInfo* figure);
    static bool HasSplineNodes(const FigInfo* figure);

    // Active figure and picking.
    FigInfo* GetActiveFigure() const { return m_active; }
    void SetActiveFigure(int number);
    void ActivateFigure(FigInfo* figure);
    SegmentPnt* GetPickedNode() const { return m_picked; }
    void SetPickedNode(SegmentPnt* node);
    int ChooseFigure(SegmentPnt** node = nullptr, FigInfo** figure = nullptr);
    // A new open figure without nodes of the code's feature, listed and
    // active; it reaches the table with its first node. None when no number
    // is free (the user has been told).
    FigInfo* StartEmptyFigure(const QString& name, const QString& code);

    // Appending redraws the figure at once while on (the default).
    void SetImmediateMode(bool on) { m_immediate = on; }
    bool IsImmediateMode() const { return m_immediate; }
    std::intptr_t GetFiguresSceneKey() const { return m_sceneKey; }
    void SetFiguresSceneKey(std::intptr_t key) { m_sceneKey = key; }
    CSvPnts* GetPoints() const { return m_points; }

    // Drawing. Without a target the figure's pieces replace its old ones in
    // its code's sub-segment under the figures scene segment and the nodes
    // keep their keys; with one the pieces go there and the nodes are left
    // alone. With arrow 1 the last piece carries a direction arrow.
    void DrawFigure(FigInfo* figure, std::intptr_t target = 0, int arrow = 0) override;
    // After stored points moved or were replaced.
    void RedrawAllFigures();
    // The one piece that starts at the node, into the segment.
    void DrawSegmentArrow(const SegmentPnt* node, std::intptr_t segment, int arrow);
    // The highlight of the node's figure with the piece at the node marked
    // and markers on its nodes; none clears it.
    void DrawActiveFigure(const SegmentPnt* node);

    // Editing. Every change goes to the table at once; a refused write is
    // reported and the change is not kept.
    int SaveFigureEndState(FigInfo* figure, int open);
    int CloseFigure(FigInfo* figure);
    // Deletes the segment that starts at the node: removes nodes, splits or
    // deletes the figure as the segment's kind needs. 1 when done.
    int DeleteNode(SegmentPnt* node) override;
    // fromStore 0 frees a figure that was never in the list (temporary use).
    int DeleteFigure(FigInfo* figure, int fromStore = 1) override;
    int AskDeleteFigure(FigInfo* figure);
    int AskDeleteNode(SegmentPnt* node);
    // The node and those after it become a new figure (returned); none for
    // a first node, which would leave an empty figure behind.
    FigInfo* SplitFigureAt(SegmentPnt* node);
    // Removes an end node (and its record with fromStore). 1 when done.
    int RemoveNode(SegmentPnt* node, int fromStore);
    int SetSplineNodes(FigInfo* figure, int on);
    int MakeSpline(FigInfo* figure);
    int MakeTangent(FigInfo* figure);

    // Geometry. A segment starts at the first node or a node of type 0 or 6;
    // the node after it decides its kind, and an arc ends at the node after
    // its middle node. Distances are plan distances in the job's coordinate
    // unit, angles decimal degrees, azimuths clockwise from north; no value
    // is NOVALUE. None of these changes a figure.
    SegmentPnt* GetSegmentEnd(const SegmentPnt* node) const;
    SegmentPnt* GetNextSegmentStart(const SegmentPnt* node) const;
    int GetNextSegmentType(const SegmentPnt* node) const;
    // Sets SegmentStationing() up for the segment that starts at the node.
    int InitSegmentStationing(const SegmentPnt* node) const;
    const StaCalc& SegmentStationing() const { return m_stationing; }
    int GetPointOnSegment(const SegmentPnt* node, double station, double offset, Pnt* out) const;
    int GetStationOffsetOnSegment(const SegmentPnt* node, const Pnt& point, double* station, double* offset,
                                  Pnt* foot = nullptr) const;
    double GetSegmentLength(const SegmentPnt* node, int horizontal) const;
    double GetFigureLength(const FigInfo* figure, int horizontal) const;
    int GetPointAtFigureStation(const FigInfo* figure, double station, double offset, Pnt* out) const;
    int GetArcCentre(const SegmentPnt* node, Pnt* centre) const;
    int GetArcRadius(const SegmentPnt* node, double* radius) const;
    // direction 0 clockwise, 1 counter-clockwise.
    static int IsLargeArc(const Pnt& start, const Pnt& centre, const Pnt& end, int direction);
    static int IsArcCounterClockwise(const Pnt& start, const Pnt& centre, const Pnt& end, int longWay);
    double GetDirectionAtNode(const SegmentPnt* node) const;
    int GetFigureArea(const FigInfo* figure, double* area, double* perimeter) const;
    static int IsClosedFigure(const FigInfo* figure);
    // The information text of the segment that starts at the node and of its
    // figure, lines ended by CR LF; empty when the node starts no segment.
    QString GetSegmentReport(const SegmentPnt* node) const;

    // One LandXML Chain element for the figure.
    void WriteChain(FStream& s, const FigInfo* figure) const;
    // Every figure of the job as Chains, oldest first.
    void WriteChains(FStream& s) const;

protected:
    void OnWriteFailed(const QString& error) override;
    void OnNodeRemoved(SegmentPnt* node) override;
    void OnFigureRemoved(FigInfo* figure) override;

private:
    // A figure started without a feature code takes storedCode.
    FigInfo* JoinFigure(const Pnt& point, int action, FeatureControl* feature, FigInfo* figure, int longWay,
                        const QString& storedCode);
    void finishLoadedFigure(FigInfo* figure);
    // A figure number no figure uses, or 0 after telling the user none is free.
    short freeNumberFrom(int start);
    void refreshNodePoints(FigInfo* figure);
    // The code's sub-segment of the figure under the figures scene segment;
    // 0 when there is none (and create is off) or nowhere to make it.
    std::intptr_t featureSegment(const FigInfo* figure, bool create);
    // Deletes the node's drawn piece when the kit still knows its key (with
    // the arrow sub-segment that held only it) and forgets the key.
    void forgetNodeGraphics(SegmentPnt* node, std::intptr_t codeSegment);
    void syncCurveFlag(const QString& pointName, int type);

    CSvPnts* m_points = nullptr;
    FigInfo* m_active = nullptr;
    SegmentPnt* m_picked = nullptr;
    std::intptr_t m_sceneKey = 0;
    bool m_immediate = true;
    bool m_writeReported = false;
    QHash<std::intptr_t, SegmentPnt*> m_byKey;
    // The stationing of the segment last set up; callers read it between
    // queries, as the tools library's own stationing.
    mutable StaCalc m_stationing;
    // Highest feature sequence per feature; rebuilt after figures go.
    QHash<const FeatureControl*, short> m_featureSeq;
    bool m_featureSeqDirty = false;
};
