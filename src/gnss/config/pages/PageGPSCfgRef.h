#pragma once

#include <QGuiApplication>
#include <QString>

#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class CSurveyUtilityBase;

// The limits a reference station works with: elevation cut-off, PDOP limit
// and minimum satellites, kept in the first tolerance mode of the working
// profile. The page can only be left with valid values.
class CPageGPSCfgRef : public CXGDialog
{
public:
    static constexpr UINT Template = 349;
    static constexpr UINT IdElevation = 1284;
    static constexpr UINT IdPdop = 755;
    static constexpr UINT IdSatellites = 775;
    static constexpr int TextTitle = 27307;
    static constexpr int TextBadElevation = 27309, TextBadPdop = 27310, TextBadSatellites = 27311;

    CPageGPSCfgRef(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CPageGPSCfgRef() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Escape is held to the same checks as OK: no way out keeps refused values.
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Refresh();
    // 0 when the values pass; else the failing field after its message.
    CEditEx* Validate();

    CEditEx& ElevationEdit() { return m_edits[0]; }
    CEditEx& PdopEdit() { return m_edits[1]; }
    CEditEx& SatellitesEdit() { return m_edits[2]; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnFieldKillFocus(int index);

    CGPSConfig& m_config;
    CEditEx m_edits[3];
    CStaticEx m_labels[3];
    QString m_texts[3];
    bool m_relayout = true;
};

// Automatic point recording by distance travelled or by elapsed time. Both
// thresholds are kept whichever kind is chosen.
class CPageGPSCfgAuto : public CXGDialog
{
public:
    static constexpr UINT Template = 3026;
    static constexpr UINT IdKind = 1246;
    static constexpr UINT IdThreshold = 2717;
    static constexpr UINT IdThresholdLabel = 2716;
    static constexpr int TextTitle = 15185;
    static constexpr int TextByDistance = 27031, TextByTime = 27032;
    static constexpr int TextDistanceLabel = 27040, TextTimeLabel = 27043;

    CPageGPSCfgAuto(CGPSConfig& config, CWnd* pParent = nullptr);
    ~CPageGPSCfgAuto() override;

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Refresh();

    CComboEx& KindList() { return m_kind; }
    CEditEx& ThresholdEdit() { return m_threshold; }
    CStaticEx& ThresholdLabel() { return m_label; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void OnThresholdKillFocus();

    CGPSConfig& m_config;
    CComboEx m_kind;
    CEditEx m_threshold;
    CStaticEx m_label;
    bool m_relayout = true;
};

// The program's unit service, or null in a program without one.
CSurveyUtilityBase* PageUnits();
// Places labels at the left and fields at the right, one row each, below the
// page's header; a row without a label is all field. Rows keep the height of
// a closed list.
void LayoutLabelledRows(CXGDialog& page, CStaticEx* labels[], CWnd* fields[], int rows);

// The wait cursor for a scope, released on every way out.
class PageWaitCursor
{
public:
    PageWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~PageWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    PageWaitCursor(const PageWaitCursor&) = delete;
    PageWaitCursor& operator=(const PageWaitCursor&) = delete;
};
