#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/Controls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class AlignmentQV;
class CAlignSettings;
class Pnt;

// Where an alignment begins: its start station and its start point, as a
// job point or as two coordinates in the job's display order. Every change
// goes to the alignment at once and moves its geometry with it. Loading an
// alignment makes sure it has a start station and a start point. Owned by
// the road settings, which it shows again when it closes.
class CAlignSettings_StartDlg : public CLayoutDialog
{
public:
    static constexpr UINT TemplateId = 3436;
    enum : UINT { IdPick = 1798, IdStation = 2906, IdCoord1 = 2900, IdCoord2 = 2901, IdPoint = 2813,
                  IdLabel2 = 2662, IdLabel1 = 2661, IdLabelStation = 2663, IdLabelPoint = 2664 };
    static constexpr double kUnset = -99999999.0;

    explicit CAlignSettings_StartDlg(CAlignSettings* owner = nullptr, CWnd* parent = nullptr);
    ~CAlignSettings_StartDlg() override;

    // Loads the alignment (giving it a start station and a start point when
    // it has none); writes its length.
    void SetAlignment(AlignmentQV* alignment, double* length);
    // The alignment is going: the dialog forgets it.
    void ForgetAlignment(const AlignmentQV* alignment);
    AlignmentQV* Alignment() const { return m_alignment; }
    int ShowModeless(int show) override;
    void Refresh();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnKillFocusPoint();
    void OnKillFocusStation();
    void OnKillFocusCoord1() { onKillFocusCoord(0); }
    void OnKillFocusCoord2() { onKillFocusCoord(1); }
    void OnPickPoint();
    // The map's point chooser came back (2382 with a point: picked).
    int OnPointPicked(int code, const Pnt* point);

    double Northing() const { return m_northing; }
    double Easting() const { return m_easting; }
    double StartStation() const { return m_startStation; }
    QString PointText() const { return m_pointText; }
    CEditEx& StationEdit() { return *m_stationEdit; }
    CEditEx& Coord1Edit() { return *m_coord1Edit; }
    CEditEx& Coord2Edit() { return *m_coord2Edit; }
    CEditEx& PointEdit() { return *m_pointEdit; }
    QString Label(int index) const { return index == 0 ? m_label1Text : m_label2Text; }

protected:
    void layout() override;

private:
    void onKillFocusCoord(int index);
    bool readControls();
    void writeControls();
    // Moves the alignment to the start station and the dialog's point; the
    // point only once both coordinates are known.
    void moveStart();
    void leave();

    std::unique_ptr<CBtn> m_pick;
    QString m_stationText;
    std::unique_ptr<CEditEx> m_stationEdit, m_coord1Edit, m_coord2Edit, m_pointEdit;
    QString m_coord1Text, m_coord2Text, m_pointText, m_label2Text, m_label1Text;
    double m_northing = kUnset;
    double m_easting = kUnset;
    double m_startStation = 0.0;
    AlignmentQV* m_alignment = nullptr;
    CAlignSettings* m_owner = nullptr;
    CStatic m_stationLabel, m_label1, m_label2, m_pointLabel;
    bool m_updating = false;
};
