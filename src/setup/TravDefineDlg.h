#pragma once

#include <QString>

#include "setup/ModeDialogs.h"
#include "tools/Pnt.h"
#include "tools/TraverseList.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/StaticEx.h"

class DuzStat;

// The traverse being surveyed and how it closes. The list of traverse
// records is rebuilt by a replay of the raw file every time the dialog
// opens; the closing station, reference point, azimuth and type are kept
// in the station state. Results: 2 Cancel, 3 pick the closing reference
// on the map, 4 pick the closing station. The left button runs the
// closure and leaves the dialog open.
class CTravDefineDlg : public CLayoutDialog, public CTraverseList
{
public:
    static constexpr UINT Template = 711;
    static constexpr UINT IdAzimuth = 853;
    static constexpr UINT IdStation = 852;
    static constexpr UINT IdReference = 1822;
    static constexpr UINT IdAzimuthLabel = 848;
    static constexpr UINT IdStationLabel = 1824;
    static constexpr UINT IdForesightLabel = 1823;
    static constexpr UINT IdPickReference = 1821;
    static constexpr UINT IdPickStation = 1758;
    static constexpr UINT IdModeStationReference = 1424;
    static constexpr UINT IdModeClosingPoint = 2762;
    static constexpr UINT IdModeStationAzimuth = 2763;
    static constexpr int ResultPickReference = 3;
    static constexpr int ResultPickStation = 4;
    // Closing modes, by radio button.
    enum TravCloseMode { ModeStationReference = 0, ModeClosingPoint = 1, ModeStationAzimuth = 2 };
    // Proposed closing points lie within this of the computed ones (metres).
    static constexpr double SearchRadiusMetres = 3.0;

    explicit CTravDefineDlg(CWnd* parent = nullptr);
    ~CTravDefineDlg() override;

    // ---- the list, as the replay and the closure keep it ----
    void ResetForReplay() override;
    void AddTraverseShot(const Pnt& station) override;
    QList<Pnt> Points() const override;
    // A new traverse from the controller's orientation; none leaves the
    // list empty.
    void StartTraverse();
    // Appends a copy of the point with the observation (none: no values).
    void AddTravRec(const Pnt& point, const Shot* shot, int type);
    TravRecList& GetList() { return m_list; }
    // A map pick: whichever is given becomes the closing station or reference.
    void SetPickedPoints(const Pnt* station, const Pnt* reference);

    // The nearest job point of another id within the radius (job unit) of
    // the reference; a cleared point when none qualifies.
    Pnt FindNearestOtherPoint(const Pnt& reference, double radius) const;
    // Closing points from the job, the closing azimuth and the controls.
    void RefreshClosure();
    void SetMode(int mode);
    int GetMode() const { return m_mode; }
    // The edits' texts into the closing definition (focus loss).
    void OnKillFocusEdit();
    void DrawTraverse();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CEditEx& Edit(UINT id) { return id == IdAzimuth ? m_azimuth : id == IdStation ? m_station : m_reference; }
    CRadioButton& Radio(int mode) { return m_radio[mode]; }
    CStaticEx& Label(UINT id)
    {
        return id == IdStationLabel ? m_stationLabel : id == IdForesightLabel ? m_foresightLabel : m_azimuthLabel;
    }
    CBtn& PickButton(UINT id) { return id == IdPickStation ? m_pickStation : m_pickReference; }

protected:
    void layout() override;

private:
    DuzStat* state() const;
    void pushTexts();
    void showModeControls();

    TravRecList m_list;
    CRadioButton m_radio[3];
    CEditEx m_azimuth, m_station, m_reference;
    CStaticEx m_azimuthLabel, m_stationLabel, m_foresightLabel;
    CBtn m_pickReference, m_pickStation;
    QString m_azimuthText, m_stationText, m_referenceText, m_stationLabelText, m_foresightLabelText;
    int m_mode = ModeStationReference;
    int m_resets = 0;
    // Set while the dialog fills its own edits: their focus loss changes nothing.
    bool m_ignoreFocus = false;
};

// The controller's handle (ModeDialogKind::TraverseDefine): the dialog is
// kept for the controller's life, so the list and the closing mode persist.
class TravDefineModeDialog : public TraverseModeDialog
{
public:
    TravDefineModeDialog() = default;
    int DoModal() override { return m_dlg.DoModal(); }
    // Slot 1 the closing station, 2 the closing reference.
    void SetPickedPoint(int slot, const Pnt& point) override
    {
        m_dlg.SetPickedPoints(slot == 1 ? &point : nullptr, slot == 2 ? &point : nullptr);
    }
    CTravDefineDlg& Dialog() { return m_dlg; }

private:
    CTravDefineDlg m_dlg;
};
