#pragma once

#include <QString>

#include "gnss/core/G2Data.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class G2;

// Collects a known position for a receiver to start from: geodetic or as
// grid coordinates of the job's system, with optional standard deviations,
// or taken from a job point. The caller sends the result.
class CGPSDlgSeed : public CXGDialog
{
public:
    static constexpr UINT Template = 3221, TemplateLandscape = 3254;
    static constexpr UINT IdMode = 2650;
    static constexpr UINT IdValue0 = 1275, IdValue1 = 1277, IdValue2 = 2659;
    static constexpr UINT IdLabel0 = 1512, IdLabel1 = 1513, IdLabel2 = 1515;
    static constexpr UINT IdDev0 = 3222, IdDev1 = 3223, IdDev2 = 3224;
    static constexpr UINT IdDevLabel0 = 3255, IdDevLabel1 = 3256, IdDevLabel2 = 3257;
    static constexpr UINT IdCoordSys = 3258;
    static constexpr int TextTitle = 26496, TextOk = 26497, TextPick = 26498;
    static constexpr int TextLat = 26499, TextLon = 26500, TextHeight = 26501;
    static constexpr int TextSdLat = 26502, TextSdLon = 26503, TextSdHeight = 26504;
    static constexpr int TextSdPrefix = 26505, TextNoPosition = 26506;

    explicit CGPSDlgSeed(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgSeed() override;

    // Runs the dialog with the deviations shown (1) or hidden (0) and a title
    // (empty: the dialog's own); IDOK when a position was confirmed.
    virtual int DoModalWithTitle(int showDeviations, const QString& title);
    void GetSeedPosition(G2DataPosGeod* out) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void OnModeChanged();
    void OnPickPoint();
    void OnValueKillFocus(UINT id);
    void OnDeviationKillFocus(UINT id);
    // 1 converted; 0 failed, the target form then zero.
    int GeodeticToGrid();
    int GridToGeodetic();
    void UpdateDisplay();

    int GetMode() const { return m_Mode; }
    const G2DataPosGeod& Seed() const { return m_Seed; }
    double GetNorthing() const { return m_North; }
    double GetEasting() const { return m_East; }
    double GetElevation() const { return m_Elev; }
    QString GetText(int i) const { return m_Texts[i]; } // 0-2 values, 3-5 deviations, 6-11 labels, 12 system
    CComboEx& ModeCombo() { return m_ModeCombo; }
    CEditEx& Edit(UINT id);

protected:
    void OnPaint(CDC& dc) override;

private:
    G2& m_g2;
    G2DataPosGeod m_Seed;
    double m_North = 0, m_East = 0, m_Elev = 0;
    int m_Mode = 0;
    int m_ShowDeviations = 1;
    QString m_Title;
    QString m_Texts[13];
    CComboEx m_ModeCombo;
    CEditEx m_Edits[6];
    CStaticEx m_Labels[6];
    CStaticEx m_CoordSys;
    bool m_relayout = true;
};
