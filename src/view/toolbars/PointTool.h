#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "tools/Pnt.h"

class CBtn;
class CDxfInsert;
class CEditEx;
class CgPoint;

// The bar that owns the map while the user works with one point (UI mode 5):
// the point named in the prompt line and marked in the sketch
// "pointtoolbar", stepping through the job's points, a typed name, and the
// commands that start from one point.
class CPointTool : public CXGToolbar, public IPickListener
{
public:
    enum : UINT {
        IdList = 2986, IdInverse = 2683, IdNew = 2807, IdEdit = 1184, IdDelete = 1188, IdOffset = 1152,
        IdDrawing = 50, IdClose = 2691, IdShow = 1632, IdPrevious = 1641, IdName = 2813, IdNext = 1719,
        IdStore = 2837, IdStake = 1995, IdSeed = 53,
    };
    // Where the point came from.
    enum Source { SourceJob = 1, SourceDrawing = 2, SourceDesign = 3 };
    static constexpr int Notice = 2382, NoticeClose = 2472;
    static constexpr const char* Sketch = "pointtoolbar";

    explicit CPointTool(DockEdge edge);
    ~CPointTool() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Loads the point (its record's Ref names the object it came from,
    // followed only while it exists) and the block insert it is the
    // insertion point of (or null).
    void SetPoint(const Pnt& point, const CDxfInsert* insert);
    void SetPoint(CgPoint* point, const CDxfInsert* insert);
    int Refresh();
    void DrawSketch(bool clearOnly);
    // Centres the map on the named job point; zoom one step in as well.
    void CenterOnPoint(bool zoom);
    void Close();
    int IsValid() const { return m_hasPoint; }
    int OnPickNotify(int code, const void* item, int extra, int kind) override;

    // The commands.
    void OnPointList();
    void OnInverse();
    void OnNewPoint();
    void OnEdit();
    void OnDelete();
    void OnOffset();
    void OnDrawing();
    void OnPrevious();
    void OnNext();
    void OnStore();
    void OnStake();
    void OnSeed();

    const Pnt& GetRecord() const { return m_record; }
    int GetSource() const { return m_source; }
    QString GetPointName() const { return m_pointName; }
    CgPoint* GetPoint() const;
    // The insert while it exists.
    const CDxfInsert* GetInsert() const;

private:
    void CreateControls();
    void LayOut();
    void UpdateControls();
    void ReadName();
    void ClearSketchForHandOver();
    bool Designated() const { return m_source == SourceDrawing || m_source == SourceDesign; }
    CgPoint* FindJobPoint(const QString& name) const;
    void Load(CgPoint* object, const Pnt& record, const CDxfInsert* insert);
    void TakeJobPoint(const Pnt& record);

    int m_hasPoint = 0;
    int m_source = SourceJob;
    CgPoint* m_point = nullptr;
    Pnt m_record;
    QString m_pointName;
    const CDxfInsert* m_insert = nullptr;
    bool m_controlsCreated = false;
    bool m_refreshing = false;
    // Typing a name zooms in once per edit of the field, not at each prefix
    // that names a point.
    bool m_zoomedThisEdit = false;

    std::unique_ptr<CEditEx> m_name;
    std::unique_ptr<CBtn> m_buttons[15];
};
