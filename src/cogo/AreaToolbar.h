#pragma once

#include <QString>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"

class CAreaCalcDlg;
struct SegmentPnt;

// The area bar (mode 23): job points or figure segments picked on the map
// go to the area dialog's boundary as sides, arcs by centre or arcs through
// a point; the last element can be removed or reversed; closing shows the
// area dialog with its results.
class CAreaToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT { IdClose = 2691, IdMode = 1151, IdRemove = 1157, IdStraight = 2781, IdCentre = 2782,
                  IdThreePoint = 2783, IdReverse = 1983, IdPointId = 2654 };
    static constexpr int PickNotice = 2382;

    explicit CAreaToolbar(DockEdge edge);
    ~CAreaToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    void Activate();
    void RegisterPickMode();
    void UpdateControls();
    void ShowPendingArcPoint(int clear);
    void OnClose();
    void SwitchMode();
    void RemoveLast();
    void SetNextKind(int kind);
    // The point-id field's Enter: a job point by id taken as if picked.
    void EnterPointId();
    // A job point's position taken as a pick in point mode.
    void TakePoint(const Pnt& point);
    void TakeSegment(const SegmentPnt* node);

    int GetMode() const { return m_mode; }
    int GetNextKind() const { return m_nextKind; }
    int IsWaiting() const { return m_waiting; }
    CBtn& Button(UINT id);
    CEditEx& PointIdField() { return m_pointId; }

private:
    void layOut();

    int m_mode = 0;
    int m_nextKind = 0;
    Pnt m_waitingPoint;
    int m_waiting = 0;
    int m_waitingKind = 0;
    QString m_pointIdText;
    bool m_setUp = false;
    bool m_relayout = false;
    CBtn m_close, m_switch, m_remove, m_straight, m_centre, m_threePoint, m_reverse;
    CEditEx m_pointId;
};

void InstallAreaToolbar();
void RemoveAreaToolbar();
