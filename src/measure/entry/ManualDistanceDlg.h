#pragma once

#include "measure/entry/EntryDialog.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"

// A distance the instrument does not measure: typed as a slope or a
// horizontal distance, or taken from a total station or laser meter that
// triggers its own measurements, which ends the dialog with OK as soon as
// the reading arrives. The distance is in metres.
class CManualDistanceDlg : public CEntryDialog
{
public:
    static constexpr UINT Template = 1948;
    static constexpr UINT IdEdit = 1238;
    static constexpr UINT IdSlope = 1196;
    static constexpr UINT IdHorizontal = 1203;
    static constexpr UINT IdLabel = 1239;
    static constexpr int TextTitle = 23080;
    static constexpr int TextLabel = 94706;
    static constexpr int TextSlope = 94707;
    static constexpr int TextHorizontal = 94708;
    static constexpr int TextZero = 94709;

    explicit CManualDistanceDlg(CWnd* pParent = nullptr);
    ~CManualDistanceDlg() override;

    // A horizontal distance alone, titled: 1 with it in metres, 0 cancelled.
    static int RunHorizontal(const QString& title, CWnd* parent, double* metres);

    // Callers set these before the run.
    void SetCustomTitle(const QString& title) { m_customTitle = title; }
    void SetDistanceKind(int slope) { m_kind = slope ? 1 : 0; }
    void SetOfferSlope(int offer) { m_offerSlope = offer ? 1 : 0; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;

    // After OK: metres, and 1 for a slope, 0 for a horizontal distance.
    double GetDistance() const { return m_distance; }
    int GetDistanceKind() const { return m_kind; }
    int IsListening() const { return m_listening; }

    CEditEx& Edit() { return m_edit; }
    CBtn& KindButton(int slope) { return slope ? m_slope : m_horizontal; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void Layout();
    void ShowDistance();
    bool ReadEntry();
    void StopListening();
    void OnInstrumentMessage(WPARAM wParam);

    double m_distance = 0.0;
    QString m_shown;
    int m_kind = 1;
    int m_offerSlope = 1;
    QString m_customTitle;
    int m_listening = 0;
    T2* m_listenedTo = nullptr;
    CStaticEx m_label;
    CEditEx m_edit;
    CBtn m_slope;
    CBtn m_horizontal;
    bool m_relayout = true;
};
