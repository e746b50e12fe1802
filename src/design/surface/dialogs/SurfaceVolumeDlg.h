#pragma once

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "tools/Pnt.h"
#include "ui/dialogs/XGDialog.h"

#include <QList>
#include <QString>

class SurfaceQV;

// Volume of a surface against a second surface or an elevation, optionally
// inside an area taken from a figure; the report goes to the COGO history.
class CSurfaceVolumeDlg : public CXGDialog
{
public:
    static constexpr UINT TemplateId = 2849;
    static constexpr UINT IdSecond = 2780;
    static constexpr UINT IdFirst = 2779;
    static constexpr UINT IdElevation = 2844;
    static constexpr UINT IdDefineArea = 1151;
    static constexpr UINT IdAreaFlag = 1402;
    static constexpr UINT IdModeSurface = 1195;
    static constexpr UINT IdModeElevation = 1202;
    static constexpr UINT IdModeLabel = 1203;

    explicit CSurfaceVolumeDlg(CWnd* pParent = nullptr);
    ~CSurfaceVolumeDlg() override;

    void ShowVolumes();
    void UpdateControls();
    void ClearArea();
    void AddAreaVertex(const Pnt& p);
    const Pnt* GetAreaVertex(int n) const;
    int GetAreaCount() const { return int(m_area.size()); }
    void DrawArea(bool draw);
    // Reads the elevation text (display units); a bad text keeps the last value.
    void ParseElevation();

    // 1195 or 1202.
    UINT GetMode() const { return m_mode; }
    void SetMode(UINT mode);
    void SetAreaFlag(int on);
    double GetElevation() const { return m_elevation; }
    // The last report shown, for the tests.
    QString GetLastReport() const { return m_lastReport; }

    CComboBox& FirstCombo() { return m_first; }
    CComboBox& SecondCombo() { return m_secondCombo; }
    CEdit& ElevationEdit() { return m_elevEdit; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDefineArea();

protected:
    void OnPaint(CDC& dc) override;

private:
    SurfaceQV* Chosen(CComboBox& combo) const;

    CComboBox m_secondCombo;
    CComboBox m_first;
    CEdit m_elevEdit;
    CButton m_defineArea;
    CCheckBox m_areaCheck;
    CCheckBox m_modeSurface;
    CCheckBox m_modeElevation;
    CStatic m_firstLabel;
    CStatic m_secondLabel;
    CStatic m_elevLabel;
    QString m_elevText;
    int m_areaFlag = 0;
    double m_elevation = 0.0;
    QList<Pnt> m_area;
    UINT m_mode = IdModeElevation;
    QString m_lastReport;
};
