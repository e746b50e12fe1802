#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/MoreControls.h"
#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// Benchmark measurement: the occupied station's elevation from one
// observation to a point of known elevation, typed or taken from a job
// point. On confirmation the station point gets the new elevation in the
// job and the raw file notes it. Ends 1 confirmed, 2 cancelled, 3 when the
// user wants to pick the benchmark on the map.
class CDlgShootBm : public CXGDialog
{
public:
    static constexpr UINT Template = 199;
    static constexpr UINT IdPointId = 765;
    static constexpr UINT IdElevation = 783;
    static constexpr UINT IdTargetHeight = 838;
    static constexpr UINT IdInstrumentHeight = 861;
    static constexpr UINT IdNewElevation = 1839;
    static constexpr UINT IdCurrentElevation = 1840;
    static constexpr UINT IdChange = 1841;
    static constexpr UINT IdPick = 1842;
    static constexpr UINT IdSourceTyped = 1843;
    static constexpr UINT IdSourcePoint = 1844;
    static constexpr int ResultPick = 3;

    // The point (or none: no benchmark point found yet), the observation
    // and the instrument height live with the caller between runs; the
    // dialog changes them.
    CDlgShootBm(Pnt& point, int& pointSet, Shot& shot, double& instrumentHeight, CWnd* parent = nullptr);
    ~CDlgShootBm() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnSourceElevation();
    void OnSourcePoint();
    void OnPickPoint();
    void OnKillFocus(UINT id);
    void Recompute();

    // station elevation = benchmark + target height - vertical distance -
    // instrument height; NOVALUE when the shot has no slope distance.
    static double StationElevation(double benchmark, const Shot& shot, double instrumentHeight);

    int GetSource() const { return m_source; }
    double GetBenchmarkElevation() const { return m_benchmark; }
    double GetStationElevation() const { return m_station; }
    // 1 when OK may confirm: a usable benchmark and a distance measured.
    int CanConfirm() const;

    CEditEx& PointIdEdit() { return m_idEdit; }
    CEditEx& ElevationEdit() { return m_elevEdit; }
    CEditEx& TargetHeightEdit() { return m_thEdit; }
    CEditEx& InstrumentHeightEdit() { return m_ihEdit; }
    CRadioButton& TypedRadio() { return m_typed; }
    CRadioButton& PointRadio() { return m_fromPoint; }
    QString NewElevationText() const { return m_newText; }
    QString CurrentElevationText() const { return m_currentText; }
    QString ChangeText() const { return m_changeText; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void layout();
    double currentElevation() const;

    Pnt& m_point;
    int& m_pointSet;
    Shot& m_shot;
    double& m_height;
    int m_source = 1;
    double m_benchmark = 0.0;
    double m_station = 0.0;
    QString m_newText, m_currentText, m_changeText;

    CRadioButton m_typed, m_fromPoint;
    CEditEx m_idEdit, m_elevEdit, m_thEdit, m_ihEdit;
    CBtn m_pick;
    CStaticEx m_newValue, m_currentValue, m_changeValue;
    CStaticEx m_labels[7];
};

// The benchmark mode as the observation controller drives it: a new
// dialog for every run over the values kept here between runs.
class BenchmarkModeDialog : public TraverseModeDialog
{
public:
    int DoModal() override;
    void SetBenchmark(const Pnt* point, double height, const Shot& shot) override;
    int GetBenchmark(Pnt* point, double* height, Shot* shot) const override;

private:
    Pnt m_point;
    int m_pointSet = 0;
    Shot m_shot;
    double m_height = 0.0;
};
