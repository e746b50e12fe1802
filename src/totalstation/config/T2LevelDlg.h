#pragma once

#include <QString>
#include <memory>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/STScreenBuffer.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CLevelBubbleLogic;
class CProfileT2;
class T2;

// The instrument hand-over of the electronic level: while open the
// instrument reads tilt (read mode 1) with tracking off, the status cycle's
// T2_Message refreshes the tilt texts and bubbles, and OK puts the
// instrument back and saves the settings. The opener registers the dialog
// as the driver's notify window; every way out clears that registration.
class CT2LevelBaseDlg : public CXGDialog
{
public:
    static constexpr UINT IdCheckLevel = 1401;
    static constexpr UINT IdFinalCommand = 1713;
    static constexpr UINT IdTiltA = 2652;
    static constexpr UINT IdTiltB = 2653;

    CT2LevelBaseDlg(UINT templateId, CWnd* pParent);
    ~CT2LevelBaseDlg() override;

    // 1 when the controls' values were taken over.
    virtual int SaveControls();
    virtual void RefreshControls();

    // OK and Cancel both put the instrument back (read mode 2, the tracking
    // it had); only OK saves and sends the final read mode.
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The driver's status cycle read a new tilt.
    LRESULT OnT2Message();
    void OnOptionClicked();

    CLevelBubbleLogic& Bubble() { return *m_pBubble; }
    const QString& GetTiltA() const { return m_strTiltA; }
    const QString& GetTiltB() const { return m_strTiltB; }
    int GetFinalCommand() const { return m_bFinalCommand; }
    CCheckBox& CheckLevelBox() { return m_btnCheckLevel; }

protected:
    // The profile the level values belong to; never null while a driver is
    // set (a scratch one otherwise).
    CProfileT2& Profile();
    // Data exchange of the base's controls.
    virtual void ExchangeControls(bool save);
    void Unregister();
    void RestoreInstrument();

    QString m_strTiltA;
    QString m_strTiltB;
    int m_bImageReady = 0;
    T2* m_pT2 = nullptr;
    int m_bFinalCommand = 0;
    int m_bSavedTracking = 0;
    CRect m_rcImage;
    std::unique_ptr<CLevelBubbleLogic> m_pBubble;
    CSTScreenBuffer m_sbCircle;
    CSTScreenBuffer m_sbVialA;
    CSTScreenBuffer m_sbVialB;
    CSTScreenBuffer m_sbCircleOut;
    CSTScreenBuffer m_sbVialAOut;
    CSTScreenBuffer m_sbVialBOut;
    CSTScreenBuffer m_sbBackground;
    CSTScreenBuffer m_sbCompose;
    CCheckBox m_btnCheckLevel;

private:
    std::unique_ptr<CProfileT2> m_scratchProfile;
};

// The electronic level: the bubble picture with the two tilt texts beside
// it, the vial sensitivity, the level tolerance (which also switches the
// compensator), the laser plummet intensity, the level check before
// measurements and, on instrument-mounted builds, a mirrored view.
class CT2LevelDlg : public CT2LevelBaseDlg
{
public:
    static constexpr UINT TemplateLandscape = 3007;
    static constexpr UINT TemplatePortrait = 596;
    static constexpr UINT IdLabelB = 1715;
    static constexpr UINT IdLabelA = 1714;
    static constexpr UINT IdPlummetLabel = 3001;
    static constexpr UINT IdPlummet = 2779;
    static constexpr UINT IdSecDiv = 2802;
    static constexpr UINT IdTolerance = 2803;
    static constexpr UINT IdSecDivLabel = 821;
    static constexpr UINT IdToleranceLabel = 3276;
    static constexpr UINT IdMirror = 1151;
    static constexpr int TextTitle = 25498;
    static constexpr int TextMirror = 15541;
    static constexpr int TextMirrored = 15542;

    explicit CT2LevelDlg(CWnd* pParent = nullptr);
    ~CT2LevelDlg() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint(CDC& dc) override;
    int SaveControls() override;
    void RefreshControls() override;

    void OnPlummetChange();
    void OnSecDivChange();
    void OnToleranceChange();
    void OnMirror();

    CComboEx& PlummetCombo() { return m_cbPlummet; }
    CComboEx& SecDivCombo() { return m_cbSecDiv; }
    CComboEx& ToleranceCombo() { return m_cbTolerance; }
    CCheckBox& FinalCommandBox() { return m_chkFinalCommand; }
    CBtn& MirrorButton() { return *m_btnMirror; }
    CStaticEx& TiltAText() { return m_stTiltA; }
    CStaticEx& TiltBText() { return m_stTiltB; }
    const CRect& ImageRect() const { return m_rcImage; }
    // The picture as last composed (background and bubbles).
    const CSTScreenBuffer& Composed() const { return m_sbCompose; }

protected:
    void ExchangeControls(bool save) override;

private:
    void MakePictures();
    void Compose();
    void LayOut();

    bool m_landscape = true;
    CStaticEx m_stTiltB;
    CStaticEx m_stTiltA;
    CStaticEx m_stLabel1715;
    CStaticEx m_stLabel1714;
    CStaticEx m_stPlummetLabel;
    CComboEx m_cbPlummet;
    CComboEx m_cbSecDiv;
    CComboEx m_cbTolerance;
    CCheckBox m_chkFinalCommand;
    CStaticEx m_stLabel821;
    CStaticEx m_stLabel3276;
    std::unique_ptr<CBtn> m_btnMirror;
};

// Opens the level for the driver modally, registered as its notify window.
// The dialog's end code.
int RunT2LevelDialog(CWnd* parent);
