#pragma once

#include <QString>

#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The station and the line's points in a local frame fixed by point 1 at
// (5000, 5000, 100), from the entered line and two observations.
struct ReferenceLineGeometry
{
    // Entered: direction (degrees) of the line from point 1 to point 2,
    // instrument height, and the distances point 1 - reference 1,
    // reference 1 - reference 2, reference 2 - point 2 (NOVALUE when not
    // given).
    double direction = NOVALUE;
    double height = NOVALUE;
    double distance1 = NOVALUE, distance2 = NOVALUE, distance3 = NOVALUE;
    const Shot* shot1 = nullptr;
    const Shot* shot2 = nullptr;

    // Computed.
    Pnt station, point1, point2, reference1, reference2;
    double misclosure = 0.0;
    int lineComputed = 0;
    int stationComputed = 0;
    // 1 when the station lies right of the line from point 1 to point 2.
    int stationRight = 1;

    void Compute();
};

// Reference-line set-up: the user measures two points of a line marked on
// site and enters the line's direction and the distances along it to two
// reference points between them. Store makes the station the set-up with
// point 1 as backsight and stores the five points. Modeless; the instrument
// bar's reference-line mode brings observations.
class CReferenceLineDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateLandscape = 2987;
    static constexpr UINT TemplatePortrait = 2988;
    static constexpr UINT IdDirection = 1887;
    static constexpr UINT IdHeight = 2657;
    static constexpr UINT IdDistance2 = 2999;
    static constexpr UINT IdDistance1 = 772;
    static constexpr UINT IdDistance3 = 746;
    static constexpr UINT IdResult = 1553;
    static constexpr UINT IdMeasure1 = 1157;
    static constexpr UINT IdMeasure2 = 1158;
    static constexpr const char* SketchName = "referenceline";

    explicit CReferenceLineDlg(CWnd* parent = nullptr);
    ~CReferenceLineDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Reset();
    void SetShot(Shot shot);
    void Refresh();
    void OnKillFocus(UINT id);
    void OnMeasure(int which);
    void OnMap();
    void DrawSketch(int clearOnly);

    const ReferenceLineGeometry& Geometry() const { return m_geo; }
    int GetMeasuring() const { return m_measuring; }
    QString ResultText() const { return m_resultText; }
    CEditEx& Edit(UINT id);
    // Store: 1 when the set-up and the points were stored.
    int Store();

protected:
    void OnPaint(CDC& dc) override;

private:
    void layout();
    void showTexts();

    ReferenceLineGeometry m_geo;
    Shot m_shot[2];
    int m_measured[2] = {0, 0};
    int m_measuring = 0;
    QString m_resultText;

    CEditEx m_direction, m_height, m_distance1, m_distance2, m_distance3;
    CStaticEx m_result;
    CStaticEx m_labels[5];
    CStaticEx m_label821, m_label823;
    CBtn m_measure[2];
};
