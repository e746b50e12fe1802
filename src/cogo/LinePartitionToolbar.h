#pragma once

#include <QList>
#include <QString>

#include "frame/ToolBar.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"

struct SegmentPnt;

// The line partition bar (mode 27): one straight side or arc of a figure
// divided into parts, at a distance or, on an arc, at an angle; the points
// are previewed ("linepartition"), then stored and put into the figure,
// which is rebuilt as a new figure of the same feature.
class CLinePartitionToolbar : public CXGToolbar
{
public:
    enum : UINT { IdMode = 2759, IdValue = 2990, IdModeLabel = 2991, IdValueLabel = 2992, IdCreate = 1151,
                  IdCancel = 1501 };
    enum Mode { ModeParts = 0, ModeDistance = 1, ModeAngle = 2 };
    static constexpr const char* Sketch = "linepartition";

    explicit CLinePartitionToolbar(DockEdge edge);
    ~CLinePartitionToolbar() override;

    BOOL CreateBar(CWnd* frame) override;
    int Thickness() const override;
    void EndBar(int how) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;

    // The segment that starts at the node; refused segments leave at once.
    void Activate(SegmentPnt* node);
    void Preview(int clearOnly);
    void CreatePoints();
    void OnModeChange();
    void ReadValue(bool showMessage);
    void ShowValue();
    void OnCancel();

    // Stations of the division points along a segment of the length (and,
    // for angles, the radius; radius <= 0 means none); empty when the value
    // is out of the mode's range.
    static QList<double> Stations(int mode, double value, double length, double radius);

    CComboEx& ModeCombo() { return m_modeCombo; }
    CEditEx& ValueField() { return m_valueEdit; }
    CBtn& CreateButton() { return m_create; }
    CBtn& CancelButton() { return m_cancel; }
    int GetMode() const { return m_mode; }
    double GetValue() const { return m_value; }
    int IsValid() const { return m_valid; }
    SegmentPnt* GetNode() const { return m_node; }

private:
    QList<double> currentStations() const;
    bool nodeAlive() const;
    void layOut();

    SegmentPnt* m_node = nullptr;
    int m_mode = ModeParts;
    double m_value = 2;
    QString m_valueText;
    int m_valid = 0;
    bool m_setUp = false;
    bool m_relayout = false;
    bool m_updating = false;
    CComboEx m_modeCombo;
    CEditEx m_valueEdit;
    CStaticEx m_modeLabel, m_valueLabel;
    CBtn m_create, m_cancel;
};
