#pragma once

#include <QString>

#include "setup/orientation/StationSetup.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The first screen of a total-station set-up: station point, orientation by
// backsight point or by typed azimuth, instrument height and the backsight
// target. It edits a copy of the set-up being prepared and draws it on the
// map as it is typed; OK hands it back to the controller, which has the
// backsight measured. Modeless; the controller makes and deletes it.
class COrientateSetupDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 2859;
    static constexpr UINT TemplateLandscape = 2861;
    static constexpr UINT IdStation = 2863;
    static constexpr UINT IdBacksight = 772;
    static constexpr UINT IdAzimuth = 746;
    static constexpr UINT IdDistance = 745;
    static constexpr UINT IdHeight = 2657;
    static constexpr UINT IdTargetHeight = 1235;
    static constexpr UINT IdTarget = 1153;
    static constexpr UINT IdByPoint = 2855;
    static constexpr UINT IdByAzimuth = 2862;
    static constexpr int TextTitle = 28712;
    static constexpr int TextStartSets = 28714;
    static constexpr int TextUnknownStation = 28715;
    static constexpr int TextUnknownBacksight = 28716;
    static constexpr int TextNoStation = 28717;
    static constexpr int TextNoBacksight = 28718;
    static constexpr int TextSamePoints = 26159;

    explicit COrientateSetupDlg(CWnd* pParent = nullptr);
    ~COrientateSetupDlg() override;

    void SetSetup(const StationSetup& setup) { m_setup = setup; }
    StationSetup GetSetup() const { return m_setup; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(bool save);

    void OnKillFocusStationId();
    void OnKillFocusBacksightId();
    void OnKillFocusAzimuth();
    void OnKillFocusInstrumentHeight();
    void OnByPoint();
    void OnByAzimuth();
    void OnTarget();
    void RefreshFields();

    CEditEx& StationEdit() { return m_station; }
    CEditEx& BacksightEdit() { return m_backsight; }
    CEditEx& AzimuthEdit() { return m_azimuth; }
    CEditEx& DistanceEdit() { return m_distance; }
    CEditEx& HeightEdit() { return m_height; }
    CEditEx& TargetHeightEdit() { return m_targetHeight; }
    CBtn& ByPointButton() { return m_byPoint; }
    CBtn& ByAzimuthButton() { return m_byAzimuth; }

    int MultiSetFollows = 0;

protected:
    void OnPaint(CDC& dc) override;

private:
    void resolve(CEditEx& edit, QString& text, CgPointRef& point, int unknownText);
    void layout();

    StationSetup m_setup;
    CStaticEx m_labels[6];
    CEditEx m_station, m_backsight, m_azimuth, m_distance, m_height, m_targetHeight;
    CBtn m_byPoint, m_byAzimuth, m_target;
    QString m_stationText, m_backsightText, m_azimuthText, m_distanceText, m_heightText, m_targetHeightText;
    bool m_relayout = true;
};
