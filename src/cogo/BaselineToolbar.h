#pragma once

#include <QString>

#include "frame/FrameInterfaces.h"
#include "frame/ToolBar.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

// The baseline bar (mode 24): a point by station along the line from a
// start to an end job point and offset square to it, shown on the map,
// stored through the store screen and noted in the raw file.
class CBaselineToolbar : public CXGToolbar, public IPickListener
{
public:
    enum : UINT { IdStart = 2753, IdEnd = 2754, IdStation = 1238, IdOffset = 746, IdLeft = 1200, IdRight = 1207,
                  IdStore = 2837, IdClose = 2691, IdStartLabel = 2757, IdEndLabel = 2758, IdStationLabel = 2709,
                  IdOffsetLabel = 2711 };
    static constexpr int TextStoreTitle = 15019;
    static constexpr int TextNote = 15020;

    explicit CBaselineToolbar(DockEdge edge);
    ~CBaselineToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    int StartBar() override;
    int OnPickNotify(int code, const void* item, int extra, int kind) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    void Activate();
    // The point and, when asked, its foot on the baseline; false while the
    // ends do not resolve, are the same id, or the calculator refuses.
    bool ComputePoint(Pnt* point, Pnt* base = nullptr);
    void StorePoint();
    void Draw(int clearOnly);
    void OnClose();
    void OnSetFocusField(UINT id);
    void OnKillFocusField(UINT id);
    void OnSide(UINT id);
    bool CanStore();

    // The raw-file note of a stored point: the ids, then station and signed
    // offset with three decimals.
    static QString FormatNote(const QString& startId, const QString& endId, double station, double offset);

    CEditEx& Field(UINT id);
    CRadioButton& Side(UINT id) { return id == IdLeft ? m_left : m_right; }
    CBtn& StoreButton() { return m_store; }
    CBtn& CloseButton() { return m_close; }
    int GetPickTarget() const { return m_pickTarget; }

private:
    void readFields();
    void writeFields();
    void resolveEnd(UINT id);
    double signedOffset() const;
    void layOut();

    QString m_startText, m_endText, m_stationText, m_offsetText;
    Pnt m_start, m_end;
    double m_station = 0;
    double m_offset = 0;
    int m_pickTarget = 0;
    bool m_setUp = false;
    bool m_relayout = false;
    bool m_updating = false;
    CEditEx m_startEdit, m_endEdit, m_stationEdit, m_offsetEdit;
    CRadioButton m_left, m_right;
    CStaticEx m_startLabel, m_endLabel, m_stationLabel, m_offsetLabel;
    CBtn m_store, m_close;
};
