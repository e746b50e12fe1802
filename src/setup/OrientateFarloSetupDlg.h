#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "setup/orientation/StationSetup.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

// The quick set-up of a laser distance meter used as the instrument: the
// point it stands on, the azimuth of its reference direction (typed or one
// of four buttons) and its height. OK makes this the controller's
// orientation at once and, on a laser model, measures the backsight
// straight away. Modeless; the set-up flow (steps 9 to 11) makes, shows and
// deletes it.
class COrientateFarloSetupDlg : public CXGDialog
{
public:
    static constexpr UINT TemplatePortrait = 3650;
    static constexpr UINT TemplateLandscape = 3651;
    static constexpr UINT IdStation = 2863;
    static constexpr UINT IdHeight = 2657;
    static constexpr UINT IdAzimuth = 746;
    static constexpr UINT IdAzimuth0 = 3660;
    static constexpr UINT IdAzimuth180 = 3661;
    static constexpr UINT IdAzimuth270 = 3662;
    static constexpr UINT IdAzimuth90 = 3663;
    static constexpr int TextTitle = 16554;
    static constexpr int TextLeft = 15051;
    static constexpr int TextReplace = 16591;
    static constexpr int TextNoStation = 16673;
    static constexpr int TextUnknownStation = 28715;

    explicit COrientateFarloSetupDlg(CWnd* pParent = nullptr);
    ~COrientateFarloSetupDlg() override;

    void SetSetup(const StationSetup& setup) { m_setup = setup; }
    StationSetup GetSetup() const { return m_setup; }

    int ShowModeless(int show) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(bool save);

    void OnKillFocusStationId();
    void OnKillFocusInstrumentHeight();
    void OnKillFocusAzimuth();
    void OnAzimuth0() { setAzimuth(0.0); }
    void OnAzimuth180() { setAzimuth(180.0); }
    void OnAzimuth270() { setAzimuth(270.0); }
    void OnAzimuth90() { setAzimuth(90.0); }
    void RefreshFields();

    CEditEx& StationEdit() { return m_station; }
    CEditEx& HeightEdit() { return m_height; }
    CEditEx& AzimuthEdit() { return m_azimuth; }
    CBtn& AzimuthButton(int index) { return m_buttons[index]; }
    // 1 until the first opening has run.
    int GetFirstShow() const { return m_firstShow; }
    // The opening ended the dialog (the set-up in force was kept).
    bool EndedOnOpening() const { return m_endedOnOpening; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void setAzimuth(double degrees);
    void layout();

    StationSetup m_setup;
    QString m_stationText, m_heightText, m_azimuthText;
    CStaticEx m_labels[5];
    CEditEx m_station, m_height, m_azimuth;
    CBtn m_buttons[4];
    std::unique_ptr<QFont> m_labelFont;
    int m_firstShow = 1;
    bool m_endedOnOpening = false;
    bool m_relayout = true;
};
