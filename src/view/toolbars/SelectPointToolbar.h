#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "tools/Pnt.h"

class CBtn;
class CCheckBox;
class CEditEx;
class CgPoint;
class CStatic;

// The program-wide way to ask the user for one point (UI mode 9): tapped on
// the map, typed, chosen from the point list or keyed in new. The chosen
// point is marked in the sketch "selectpointtoolbar" and handed back
// through the caller's callback, or left for the frame to put into the
// waiting edit field.
class CSelectPointToolbar : public CXGToolbar, public IPickListener, public IPointChooserBar
{
public:
    // Control ids and texts.
    enum : UINT {
        IdNameCaption = 2916, IdName = 1619, IdLabel0 = 2912, IdLabel1 = 2913, IdLabel2 = 2914,
        IdCodeCaption = 2915, IdValue0 = 2869, IdValue1 = 2870, IdValue2 = 2871, IdCode = 2872,
        IdAutoAccept = 1402, IdOk = 1, IdList = 1158, IdNew = 2807, IdCancel = 52,
    };
    static constexpr int TextOk = 23797, TextList = 23802, TextNew = 23804, TextCancel = 23799;
    static constexpr int TextDrawingPoint = 23810, TextDesignPoint = 23812;
    static constexpr int TextNameCaption = 23813, TextCodeCaption = 23814, TextAutoAccept = 23815;
    static constexpr int Notice = 2382, NoticeCancel = 2472;
    static constexpr int kStoreFlags = 4;

    using Callback = std::function<int(int notice, CgPoint* point)>;

    explicit CSelectPointToolbar(DockEdge edge);
    ~CSelectPointToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void OnSize(UINT type, int cx, int cy) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Start(const QString& title, const QString& defaultName, Callback callback, int storeFlag, int pickerMode);
    // A point from the map's point pick (2382, kind 2); other notices are ignored.
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    // A design or drawing point offered for storing as a job point; the
    // point to use, or null.
    CgPoint* CheckPoint(CgPoint* point);
    void Refresh();
    void DrawSketch(const CgPoint* point);
    void Accept();
    int Cancel();
    void OnPointList();
    void OnNewPoint();

    QString GetSelectedName() const;
    CgPoint* GetPoint() const { return m_point; }
    int GetAutoAccept() const { return m_autoAccept; }
    const Pnt* GetChosenPoint() const override;
    QString GetTypedText() const override { return GetSelectedName(); }

    // Whether the buttons carry images (a screen wider than high).
    static bool IsLandscape();

private:
    void CreateControls();
    void LayOut();
    void UpdateControls();
    void ReadName();
    void SaveColourState();
    void RestoreColourState();
    void ClearAfterChoice();

    CgPoint* m_point = nullptr;
    mutable Pnt m_chosen;
    QString m_pointName;
    QString m_defaultName;
    QString m_title;
    Callback m_callback;
    int m_storeFlag = 0;
    int m_pickerMode = 0;
    int m_autoAccept = 0;
    int m_savedColourState = 1;
    bool m_controlsCreated = false;
    bool m_refreshing = false;
    QString m_labels[3];
    QString m_values[4];

    std::unique_ptr<CStatic> m_nameCaption, m_codeCaption;
    std::unique_ptr<CStatic> m_label[3], m_value[4];
    std::unique_ptr<CEditEx> m_name;
    std::unique_ptr<CCheckBox> m_auto;
    std::unique_ptr<CBtn> m_ok, m_list, m_new, m_cancel;
};
