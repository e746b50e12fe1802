#pragma once

#include <QString>

#include "frame/ToolBar.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

class CgPoint;

// The invert tool (mode 14): a point a depth below a chosen job point, at
// its plan position, stored through the store screen with an offset note in
// the raw file.
class CInvertTool : public CXGToolbar
{
public:
    enum : UINT { IdStore = 1, IdChoose = 1787, IdClose = 52, IdDepthLabel = 1616, IdDepth = 1799 };
    static constexpr int ChosenNotice = 2382;

    explicit CInvertTool(DockEdge edge);
    ~CInvertTool() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    void Activate();
    virtual void StoreInvertPoint();
    void SetChosenPoint(const CgPoint* point);
    void ChoosePoint();
    // The chooser's answer: 2382 with the chosen point, anything else cancel.
    int OnChooserDone(int code, const Pnt* point);
    void OnKillFocusDepth();
    // Ready while a point is chosen and the depth is a value.
    void UpdateReady();
    int IsReady() const { return m_ready; }

    static QString FormatNote(const QString& referenceId, const QString& storedId, double depth);

    CEditEx& DepthField() { return m_depthEdit; }
    CBtn& Button(UINT id) { return id == IdStore ? m_store : id == IdChoose ? m_choose : m_close; }
    const Pnt& GetReferencePoint() const { return m_reference; }
    double GetDepth() const { return m_depth; }

private:
    void layOut();

    QString m_depthText;
    double m_depth = 0;
    QString m_referenceId;
    Pnt m_reference;
    Pnt m_working;
    int m_ready = 0;
    bool m_setUp = false;
    bool m_relayout = false;
    CBtn m_store, m_choose, m_close;
    CStaticEx m_depthLabel;
    CEditEx m_depthEdit;
};
