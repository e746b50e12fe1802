#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/mfc/MoreControls.h"
#include "ui/units/COrientate.h"
#include "tools/Pnt.h"
#include "tools/Shot.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"

// Room set-up: the station placed in a local frame of the user's making.
// The user types the origin and the grid direction of a baseline; the
// instrument measures the origin and a point on the baseline. The dialog
// computes the station, stores station, origin and baseline point under
// free IDs, makes the station the controller's orientation and notes the
// set-up in the raw file. Three pages: inputs, results with a distance
// check, and the three points' descriptions. Cancel takes back what it did.
class COccupyRoomDlg : public CLayoutDialog
{
public:
    static constexpr UINT Template = 2658;
    // Page 1.
    static constexpr UINT IdAxis = 2656;
    static constexpr UINT IdHeight = 2657;
    static constexpr UINT IdOriginE = 2658;
    static constexpr UINT IdOriginN = 745;
    static constexpr UINT IdOriginZ = 746;
    // Page 2.
    static constexpr UINT IdStationE = 3697;
    static constexpr UINT IdStationN = 3698;
    static constexpr UINT IdStationZ = 3699;
    static constexpr UINT IdBaselineLength = 3675;
    static constexpr UINT IdDifference = 3678;
    static constexpr UINT IdCheckDistance = 3686;
    static constexpr UINT IdCheck = 3687;
    // Page 3.
    static constexpr UINT IdStationId = 3688;
    static constexpr UINT IdStationDesc = 3689;
    static constexpr UINT IdStationCode = 3690;
    static constexpr UINT IdOriginId = 3691;
    static constexpr UINT IdOriginDesc = 3692;
    static constexpr UINT IdOriginCode = 3693;
    static constexpr UINT IdBaselineId = 3694;
    static constexpr UINT IdBaselineDesc = 3695;
    static constexpr UINT IdBaselineCode = 3696;
    static constexpr UINT IdStoreBaseline = 3685;

    static constexpr int ResultMeasure = 3;

    explicit COccupyRoomDlg(CWnd* pParent = nullptr);
    ~COccupyRoomDlg() override;

    // reset 1: back to the inputs (0). No shot: 1, show the dialog as it
    // is. A shot: 0 after the origin's, 1 after the baseline point's (then
    // computed and stored; shown on page 2).
    int AddObservation(const Shot* shot, int reset);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(bool save);
    void RefreshFields();

    void OnMeasure();
    void OnCheckDistance();
    void OnAxisChanged();
    void OnKillFocusValue(UINT id);
    void OnDescriptionChanged(UINT id);
    void OnCodeLookup(UINT id);
    void OnStoreBaselineChanged();

    // ---- state ----
    int RoomAxis = 0;
    int GetPage() const { return m_page; }
    int GetCount() const { return m_count; }
    double GetInstrumentHeight() const { return m_height; }
    void SetInstrumentHeight(double h) { m_height = h; }
    Pnt& Origin() { return m_origin; }
    const Pnt& Station() const { return m_station; }
    const Pnt& BaselinePoint() const { return m_baseline; }
    double GetBaselineLength() const { return m_baselineLength; }
    double GetDifference() const { return m_difference; }
    int GetCheckDone() const { return m_checkDone; }
    int GetStoreBaselinePnt() const { return m_storeBaseline; }
    double GetRotation() const { return m_rotation; }
    QStringList CreatedPoints() const { return m_created; }

    // ---- controls (tests type into them) ----
    CComboBox& AxisList() { return m_axis; }
    CEditEx& HeightEdit() { return m_heightEdit; }
    CEditEx& OriginEdit(int i) { return m_originEdit[i]; }
    CEditEx& CheckDistanceEdit() { return m_checkEdit; }
    CEditEx& DescriptionEdit(int i) { return m_descEdit[i]; }
    CBtn& StoreBaselineCheck() { return m_storeCheck; }
    QString DifferenceText() const { return m_diffText; }

protected:

private:
    int compute();
    void finish();
    void applyDescriptions();
    int storePoint(Pnt& point);
    void deleteCreated();
    void restorePrevious();
    void showPage(int page);
    void layout() override;
    Pnt* pointOf(UINT descId);
    std::vector<CWnd*> controls();
    void loadDescriptions();

    int m_count = 0;
    Shot m_obs[2];
    double m_height = 0.0;
    Pnt m_origin;
    int m_firstShow = 1;
    int m_page = 1;
    int m_storeBaseline = 1;
    Pnt m_station;
    Pnt m_baseline;
    double m_baselineLength = 0.0;
    double m_difference = 0.0;
    double m_rotation = 0.0;
    int m_checkDone = 0;
    QString m_checkText, m_lengthText, m_diffText;

    // What held before this dialog changed the set-up, given back by
    // Cancel, and the points it stored.
    bool m_savedSetup = false;
    COrientate m_previous;
    double m_previousHeightMetres = 0.0;
    QString m_nextIdBefore, m_previousNextId;
    QStringList m_created;

    CComboBox m_axis;
    CEditEx m_heightEdit;
    CEditEx m_originEdit[3];
    CStaticEx m_stationValue[3];
    CStaticEx m_lengthValue, m_diffValue;
    CEditEx m_checkEdit;
    CBtn m_checkButton;
    CStaticEx m_idValue[3];
    CEditEx m_descEdit[3];
    CBtn m_codeButton[3];
    CBtn m_storeCheck;
    CStaticEx m_labels1[6], m_labels2[8], m_labels3[6];
};
