#pragma once

#include <QFont>
#include <QString>
#include <memory>

#include "tools/Subject.h"
#include "totalstation/BasicMeasure.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/LayoutDialog.h"
#include "ui/dialogs/XGDialog.h"

class CBasicMeasureDlg;
class CBtn;
class CEditEx;
class CT2DialogBar;

// Hears the main window's measurement subject and has the dialog show the
// latest values.
class CBasicMeasureObserver : public CObserver
{
public:
    void SetDialog(CBasicMeasureDlg* dialog) { m_dialog = dialog; }
    CBasicMeasureDlg* GetDialog() const { return m_dialog; }
    void Update(unsigned int a, unsigned int b, unsigned int c) override;

private:
    CBasicMeasureDlg* m_dialog = nullptr;
};

// The basic measurement screen: live angles and distances of the connected
// total station, the plate angle to set, the laser pointer, the target
// manager and Measure through the instrument bar. It stays open until OK;
// Escape goes to the instrument and Enter does nothing.
class CBasicMeasureDlg : public CLayoutDialog, public IBasicMeasureDialog
{
public:
    static constexpr UINT TemplatePortrait = 3449;
    static constexpr UINT TemplateLandscape = 3450;
    static constexpr UINT IdHz = 821;
    static constexpr UINT IdV = 823;
    static constexpr UINT IdHd = 825;
    static constexpr UINT IdDh = 3263;
    static constexpr UINT IdSd = 3276;
    static constexpr UINT IdAngle = 744;
    static constexpr UINT IdSetAngle = 1151;
    static constexpr UINT IdLaser = 1157;
    static constexpr UINT IdAngleLabel = 3301;
    static constexpr int TextSetAngle = 16210;
    static constexpr int TextLaserOff = 25680; // shown while the pointer is on
    static constexpr int TextLaserOn = 25682;
    static constexpr int ImageLaser = 453;
    static constexpr int ImageTarget = 3346;
    static constexpr int ImageTargetDisabled = 3362;
    static constexpr int ImageMeasure = 665;
    static constexpr int ImageMeasureDisabled = 3100;
    // The edit field's entry style (256-character limit).
    static constexpr UINT AngleEditStyle = 256;

    explicit CBasicMeasureDlg(CWnd* pParent = nullptr);
    ~CBasicMeasureDlg() override;

    static void RegisterClass();
    static CWnd* CreateObject();

    void SetLogic(CBasicMeasure* logic) override { m_logic = logic; }
    int RunModal() override { return DoModal(); }
    CBasicMeasure* GetLogic() const { return m_logic; }

    BOOL OnInitDialog() override;
    BOOL OnCommand(UINT id) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnCancel() override;
    void PaintContent(CDC& dc) override;

    // The observer's road: the latest texts into the five value fields.
    void ShowValues();
    void RefreshControls();

    void OnMeasure();
    void OnTargetManager();
    void OnLaserPointer();
    void OnSetAngle();

    // For the tests and screenshots.
    QString GetValueText(UINT id) const;
    QString GetAngleText() const;
    void SetAngleText(const QString& text);
    CBtn* GetSetAngleButton() const { return m_setAngleButton.get(); }
    CBtn* GetLaserButton() const { return m_laserButton.get(); }
    CEditEx* GetAngleEdit() const { return m_angleEdit.get(); }
    CBasicMeasureObserver* GetObserver() const { return m_observer.get(); }
    const QFont* GetValueFont() const { return m_valueFont.get(); }
    int IsBusy() const { return m_busy; }
    double GetAngle() const { return m_angle; }
    // Where the separator line runs, in dialog pixels.
    void GetSeparator(int* y, int* right) const;

protected:
    void OnSize(UINT type, int cx, int cy) override;

private:
    // The members to the controls (save 0) or back (save 1).
    bool exchange(bool save);
    void layout() override;
    void focusAngle();
    bool isLandscape() const;
    void showPlateAngleError(const QString& text);

    CBasicMeasure* m_logic = nullptr;
    std::unique_ptr<CBasicMeasureObserver> m_observer;
    std::unique_ptr<CBtn> m_setAngleButton;
    std::unique_ptr<CBtn> m_laserButton;
    std::unique_ptr<CEditEx> m_angleEdit;
    QString m_angleText;
    double m_angle = 0.0;
    int m_exchangeAngleText = 1;
    int m_busy = 0;
    std::unique_ptr<QFont> m_valueFont;
    // The window's own pieces, made afresh for each run.
    std::unique_ptr<CStaticEx> m_values[5];
    std::unique_ptr<CStaticEx> m_labels[5];
    std::unique_ptr<CStaticEx> m_angleLabel;
    CSubject* m_subject = nullptr;
};
