#pragma once

#include <QString>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "setup/resection/Resection.h"
#include "tools/Shot.h"

class CBtn;
class CEditEx;
class CgPoint;
class Object;
class CResectionDlg;
class CStatic;
class CStaticEx;

// The resection set-up (UI mode 26): the user names or picks known points,
// the instrument bar measures each, the station is solved after every
// change and drawn in the sketch "resection"; Accept stores the station,
// logs the observations and makes the set-up from the backsight mark.
class CResectionToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT {
        IdShowObservations = 2815, IdAccept = 2837, IdClose = 2691, IdPoint = 2654, IdHeight = 2657,
        IdStatus = 2799, IdPointLabel = 939, IdHeightLabel = 2981,
    };
    static constexpr int Notice = 2382;
    static constexpr COLORREF Green = RGB(0, 128, 0), Red = RGB(255, 0, 0);

    explicit CResectionToolbar(DockEdge edge);
    ~CResectionToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Open();
    void Refresh();
    // A measurement of the instrument bar's resection mode, for the current point.
    void AddShot(const Shot& shot);
    int HasPoint() const { return m_current ? 1 : 0; }
    // The map's point pick (2382 with a job point).
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    int InputCallback(int code, Object* object);
    void DrawSketch(int clearOnly);
    void OnAccept();
    void OnClose();
    void OnShowObservations();
    void OnPointFocus();
    void OnPointChanged();
    void OnHeightChanged();

    CResection& Resection() { return m_resection; }
    CResectionDlg* Dialog() const { return m_dialog.get(); }
    CgPoint* CurrentPoint() const { return m_current; }
    QString StatusText() const { return m_statusText; }
    COLORREF StatusColour() const { return m_statusColour; }
    void SetPointText(const QString& text);
    void SetHeightText(const QString& text);
    QString HeightText() const;

private:
    void CreateControls();
    void LayOut();
    void Leave();

    CResection m_resection;
    std::unique_ptr<CResectionDlg> m_dialog;
    CgPoint* m_current = nullptr;
    QString m_statusText;
    COLORREF m_statusColour = Red;
    bool m_controlsCreated = false;
    bool m_refreshing = false;
    // The station stored by an accept of this run, so that accepting again
    // after a cancelled set-up stores and logs nothing twice.
    QString m_storedName;
    double m_storedE = NOVALUE, m_storedN = NOVALUE, m_storedZ = NOVALUE;

    std::unique_ptr<CBtn> m_show, m_accept, m_close;
    std::unique_ptr<CEditEx> m_point, m_height;
    std::unique_ptr<CStaticEx> m_status;
    std::unique_ptr<CStatic> m_pointLabel, m_heightLabel;
};

// Registers the bar for its frame slot.
void InstallResectionToolbar();
