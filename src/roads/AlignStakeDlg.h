#pragma once

#include <QHash>
#include <QString>
#include <memory>

#include "platform/graphics/HBase.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "roads/AlignStakeCalc.h"
#include "stakeout/AlignStakeOwned.h"
#include "stakeout/StkManager.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/LayoutDialog.h"

class CBtn;
class CNDCControl;

// Staking an alignment by station and offset: the station (typed, stepped
// by the interval or from cross section to cross section), side and offset
// (typed or stepped hinge to hinge), extra and vertical offsets, the design
// elevation from the alignment's source, the section picture and the map
// marks; stakes the point or slope-stakes from the hinge on the stake bar.
// Modeless, owned by the stake manager.
class CAlignStakeDlg : public CLayoutDialog, public CAlignStakeOwned
{
public:
    static constexpr UINT TemplatePortrait = 2145, TemplateLandscape = 2631;
    enum : UINT {
        IdSide = 1887, IdIntervalLabel = 1888, IdRoadSettings = 1209, IdStake = 1016, IdPrevStation = 1655,
        IdNextStation = 1659, IdPrevHinge = 1772, IdNextHinge = 1305, IdSlopeStake = 1017, IdPicture = 1723,
        IdZoomIn = 2625, IdZoomOut = 2626, IdResetZoom = 1299, IdStationCombo = 1693, IdStation = 1789,
        IdOffset = 1788, IdExtraOffset = 1246, IdVertOffset = 1247, IdInterval = 1699, IdDesignElev = 1245,
        IdTotalOffset = 1248, IdPreview = 2611, IdDesignLabel = 2600,
    };
    // The cancel key of the shortcut map.
    static constexpr UINT CommandCancelKey = 52;
    // Map marks: construction-line groups and the marker kind.
    static constexpr int GroupSectionLine = 83, GroupStakeLine = 84, MarkKind = 9;

    explicit CAlignStakeDlg(StkManager* manager, CWnd* parent = nullptr);
    ~CAlignStakeDlg() override;

    // CAlignStakeOwned
    int ShowFor(AlignmentQV* alignment, int fresh) override;
    void SetAlignment(AlignmentQV* alignment, int fresh);

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- the fields and buttons
    void OnKillFocusStation();
    void OnSelChangeStation();
    void OnKillFocusOffset();
    void OnKillFocusTotalOffset();
    void OnKillFocusExtraOffset();
    void OnKillFocusVertOffset();
    void OnKillFocusDesignElev();
    void OnKillFocusInterval();
    void OnPreviousStation();
    void OnNextStation();
    void OnPreviousHinge();
    void OnNextHinge();
    void OnStakePoint();
    void OnStakeSlope();
    void OnRoadSettings();
    void OnMapView();

    // ---- the section picture and the map marks
    void Redraw(int force);
    bool DrawSection(int force);
    void ClearMapMarks();
    void OnZoomIn();
    void OnZoomOut();
    void OnResetZoom();

    const CAlignStakeCalc& Calc() const { return m_calc; }
    CNDCControl* Preview() const { return m_preview.get(); }
    int ZoomKept() const { return m_zoomKept; }
    // The box the picture was last fitted to (left, right, bottom, top).
    struct Box
    {
        double left = 0, right = 0, bottom = 0, top = 0;
    };
    const Box& FittedBox() const { return m_box; }
    // The ground half width in surface mode (10 m in the job's unit).
    double GroundHalfWidth() const { return m_groundHalfWidth; }
    CEditEx& StationEdit() { return m_station; }
    CEditEx& OffsetEdit() { return m_offset; }
    CEditEx& ExtraOffsetEdit() { return m_extraOffset; }
    CEditEx& VertOffsetEdit() { return m_vertOffset; }
    CEditEx& IntervalEdit() { return m_interval; }
    CEditEx& DesignElevEdit() { return m_designElev; }
    CEditEx& TotalOffsetEdit() { return m_totalOffset; }
    CEditEx& SideEdit() { return m_side; }
    CComboBox& StationCombo() { return m_stationCombo; }
    CBtn* Button(UINT id) const;
    // Clears the program-wide framed-once flag (tests start afresh).
    static void ResetFramedOnce();

protected:
    void layout() override;

private:
    void LoadControls();
    // A field's text as the dialog shows it, and whether the user (or the
    // keypad) has put another there since.
    void Show(CEditEx& field, const QString& text);
    bool IsTypedOver(UINT id);
    void ShowStation();
    void UpdateControls();
    void AfterChange();
    // A typed length; false (after the parser's message) when unreadable,
    // and an empty field when allowEmpty.
    bool ReadLength(CEditEx& edit, double* value, bool allowEmpty);
    // A typed display station; false after the "Station Error" box.
    bool ParseStation(const QString& text, double* internal);
    void FillStationCombo();
    void SelectComboStation();
    bool PrepareStake();
    // Staking cannot start: back to the road dialogs.
    void BackToRoadDialogs();
    QString FormatLength(double v) const;
    QString FormatStation(double v) const;

    StkManager* m_manager;
    CAlignStakeCalc m_calc;
    CEditEx m_side, m_station, m_offset, m_extraOffset, m_vertOffset, m_interval, m_designElev, m_totalOffset;
    CStatic m_intervalLabel, m_designLabel;
    CStatic m_caption[7];
    CComboBox m_stationCombo;
    std::unique_ptr<CBtn> m_roadSettings, m_stake, m_prevStation, m_nextStation, m_prevHinge, m_nextHinge,
        m_slopeStake, m_picture, m_zoomIn, m_zoomOut, m_resetZoom;
    std::unique_ptr<CNDCControl> m_preview;
    hk::Key m_scene = hk::InvalidKey;
    int m_zoomKept = 0;
    double m_groundHalfWidth = 10.0;
    Box m_box;
    bool m_updating = false;
    QHash<int, QString> m_shown;
};
