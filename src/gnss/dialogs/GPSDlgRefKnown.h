#pragma once

#include <QString>

#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class G2;

// Starts a reference receiver on a known position: typed geodetically, as
// grid coordinates, or a job point picked in the map. OK makes it the
// working profile's reference position, may store it as a point, confirms
// the antenna, logs the base set-up and opens the correction-link page.
// Modeless; the GNSS manager keeps the one instance.
class CGPSDlgRefKnown : public CXGDialog
{
public:
    static constexpr UINT Template = 2683, TemplateLandscape = 2681;
    static constexpr UINT IdGeodetic = 1197, IdGrid = 1511;
    static constexpr UINT IdLat = 1275, IdLon = 1277, IdHeight = 772;
    static constexpr UINT IdGrid0 = 1885, IdGrid1 = 766, IdGrid2 = 746;
    static constexpr UINT IdLabel0 = 2661, IdLabel1 = 2662, IdLabel2 = 1515;
    static constexpr UINT IdPick = 1151;
    static constexpr int TextTitle = 26967, TextOk = 26968, TextNoConversion = 26969;
    static constexpr int TextPickPrompt = 26975, TextPickNotConverted = 26976, TextTooFar = 26977;
    static constexpr int TextStoreAsk = 26978, TextStoreTitle = 26979;
    // Largest distance from the receiver's own position, in metres.
    static constexpr double MaxDistance = 900.0;

    explicit CGPSDlgRefKnown(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgRefKnown() override;

    // Command 41 of the manager: a new dialog replaces the kept one, shown
    // and filled from the profile.
    static CGPSDlgRefKnown* Open(G2& manager, CWnd* parent = nullptr);
    // The instance the map pick returns to (null: none).
    static CGPSDlgRefKnown* Instance() { return s_instance; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void InitFromProfile();
    void SetEntryMode(int mode);
    void OnPickFromMap();
    // The map's answer: the chosen point, or null.
    void OnPointPicked(const Pnt* point);
    void OnFieldKillFocus(UINT id);
    void Refresh();

    int GetEntryMode() const { return m_Mode; }
    double GetLat() const { return m_Lat; }
    double GetLon() const { return m_Lon; }
    double GetHeight() const { return m_Height; }
    double GetNorthing() const { return m_North; }
    double GetEasting() const { return m_East; }
    double GetElevation() const { return m_Elev; }
    bool HasPickedPoint() const { return m_Picked; }
    QString GetPickedName() const { return m_PickedPoint.GetIdTxt(); }
    bool ConversionFailed() const { return m_Failed; }
    CEditEx& Edit(UINT id);
    CStaticEx& Label(int i) { return m_Labels[i]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    // false (with the notice shown) when the position is too far from the
    // receiver's own.
    bool CheckDistance();

    static CGPSDlgRefKnown* s_instance;

    G2& m_g2;
    int m_Mode = 0;
    double m_Lat = 0, m_Lon = 0, m_Height = 0;
    double m_North = 0, m_East = 0, m_Elev = 0;
    bool m_Failed = false;
    // The picked point as taken from the job (never a pointer into it:
    // the job may drop the point while the dialog waits).
    bool m_Picked = false;
    Pnt m_PickedPoint;
    CRadioButton m_Radio[2];
    CEditEx m_Edits[6];
    QString m_Texts[6];
    CStaticEx m_Labels[3];
    CStaticEx m_GeoLabels[3];
    CBtn m_Pick;
    bool m_relayout = true;
};
