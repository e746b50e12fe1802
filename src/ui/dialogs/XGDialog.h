#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"

class CBottomButton;

// Texts, images and control ids that the dialog base uses by number.
namespace XGDlg {
constexpr int TextOk = 2629;
constexpr int TextCancel = 26291;
constexpr int TextAltRight = 26296;
constexpr int TextAltLeft = 26297;
constexpr int TextSingleButton = 20490;
constexpr int TextNoHelp = 26298;
constexpr int ImageOk = 594;
constexpr int ImageOkDisabled = 628;
constexpr int ImageCancel = 595;
constexpr int ImageCancelDisabled = 3153;
constexpr int ImageSingleButton = 2744;
constexpr int ImageHelp = 570;
constexpr int ImageCalculator = 2781;
constexpr int ImageMinimise = 2784;
constexpr int ImageKeyboard = 2782;
constexpr int ImageLeft = 2911;
constexpr int ImageBatteryHigh = 2796;
constexpr int ImageBatteryLow = 3214;
constexpr int ImageBatteryOther = 3215;
constexpr int ImageBatteryCharging = 3216;
constexpr UINT IdLeft = 1;
constexpr UINT IdRight = 2;
constexpr UINT IdMiddle = 2624;
constexpr UINT IdHeader = 65535;
constexpr UINT IdMainGrid = 1150;
constexpr UINT StatusTimerId = 1;
constexpr UINT StatusTimerMs = 10000;
} // namespace XGDlg

// Header areas (bits of the area mask).
enum : int
{
    HeaderAreaLeft = 1,
    HeaderAreaHelp = 2,
    HeaderAreaCalculator = 4,
    HeaderAreaMinimise = 8,
    HeaderAreaKeyboard = 16,
    HeaderAreaStatus = 32,
};

// The strip across the top of every dialog: the title on a gradient and the
// small image areas packed from the right. Taps pass through to the dialog.
class CXGHeader : public CStatic
{
public:
    CXGHeader();

    void SetAreaMask(int mask) { m_mask = mask; }
    int GetAreaMask() const { return m_mask; }
    // Chooses the battery image for a battery code and repaints on a change.
    void SetStatusImage(int batteryCode);
    int GetStatusImage() const { return m_statusImage; }
    // The area bit under the point (dialog and header coordinates agree),
    // 0 when none; areas are recorded when the header paints.
    int HitTest(int x, int y) const;
    // Places the areas for a header whose client right edge is clientRight
    // and returns the title rectangle; painting records what this gives.
    struct Area
    {
        int bit;
        CRect rect;
        int image;
    };
    std::vector<Area> PlaceAreas(int clientRight, CRect* titleRect) const;
    const std::vector<Area>& GetHitAreas() const { return m_hit; }
    const QFont& GetTitleFont() const { return m_font; }

    void SetWindowText(const QString& text) override;
    QString GetWindowText() const override { return m_title; }
    // Where a title too long for the strip is cut (the right end unless
    // told otherwise); in the middle, a title ending in a path keeps the
    // path's last part whole and is cut before it.
    void SetTitleElide(Qt::TextElideMode mode) { m_elide = mode; }
    // The title as the strip drew it last, cut where it did not fit.
    const QString& GetShownTitle() const { return m_shown; }
    void OnPaint(CDC& dc) override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    Qt::TextElideMode m_elide = Qt::ElideRight;
    QString m_shown;
    int m_mask = 0;
    std::vector<Area> m_hit;
    int m_statusImage = -1;
    QFont m_font;
    COLORREF m_titleColour = 0;
    QString m_title;
};

// The base of nearly every dialog: header strip, up to three bottom buttons
// in seven layouts, key handling through the key map, the battery status
// timer, a help page, and modal or modeless runs.
class CXGDialog : public CDialog
{
public:
    CXGDialog(UINT templateId, CWnd* pParent = nullptr);
    ~CXGDialog() override;

    void SetTitle(const QString& title);
    QString GetTitle() const { return m_title; }
    // A title that names a file by its path is cut in its middle, so that
    // its start and the file's name stay readable (Qt::ElideMiddle).
    void SetTitleElide(Qt::TextElideMode mode);
    void SetHelpPage(const QString& page);
    QString GetHelpPage() const { return m_helpPage; }
    void SetButtonLayout(int layout);
    int GetButtonLayout() const { return m_layout; }
    void SetLeftButton(const QString& text, int image, int disabledImage);
    void SetRightButton(const QString& text, int image, int disabledImage);
    void SetMiddleButton(const QString& text, int image, int disabledImage);
    void SetLeftTooltip(const QString& text) { m_leftTip = text; }
    void SetRightTooltip(const QString& text) { m_rightTip = text; }
    void SetMiddleTooltip(const QString& text) { m_middleTip = text; }
    void SetWideLeftButton(int flag) { m_wideLeft = flag; }
    void RefreshButtons();

    QString GetDefaultLeftButtonText() const { return m_defLeft; }
    QString GetDefaultRightButtonText() const { return m_defRight; }
    QString GetAltLeftButtonText() const { return m_altLeft; }
    QString GetAltRightButtonText() const { return m_altRight; }

    // Places header and buttons in the client rectangle, which is left as
    // the free area for the dialog's own controls; returns the header height.
    int LayoutControls(CRect& rect);
    int GetHeaderHeight() const;
    int GetButtonBarHeight() const;

    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void ApplyScriptedAnswer(int result) override;

    virtual void PaintContent(CDC& dc);
    virtual int ShowModeless(int show);
    void HideModeless();
    void DestroyModeless();

    void StartStatusTimer();
    void StopStatusTimer();
    void ToggleKeyboard();

    // Header areas; a derived dialog switches them before initialisation.
    int m_bLeftImageArea = 0;
    int m_bHelpArea = 1;
    int m_bCalculatorArea = 1;
    int m_bMinimiseArea = 1;
    int m_bKeyboardArea = 1;
    int m_bStatusArea = 1;
    // A control of the derived dialog that stands as dialog item 1150.
    void SetMainGrid(CWnd* grid) { m_pMainGrid = grid; }
    int m_bGridAutoFit = 1;
    int m_nGridTop = 2;
    // Read by the prompt: 1 gives the right button the first focus.
    int m_nFocusChoice = 1;

    // State, for the owning dialog and the tests.
    CXGHeader* GetHeader() const { return m_pHeader.get(); }
    CBottomButton* GetLeftButton() const { return m_pLeft.get(); }
    CBottomButton* GetRightButton() const { return m_pRight.get(); }
    CBottomButton* GetMiddleButton() const { return m_pMiddle.get(); }
    bool IsMiddleWanted() const { return m_middleWanted; }
    UINT GetStatusTimerId() const { return m_statusTimer; }
    bool IsModal() const { return m_modal; }
    bool IsCreatedModeless() const { return m_created; }
    bool IsLayoutNeeded() const { return m_layoutNeeded; }
    bool IsInitialised() const { return m_initialised; }
    CWnd* GetKeypadTarget() const { return CWndFromHandle(m_keypadTarget); }

protected:
    void OnPaint(CDC& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnTimer(UINT id) override;
    void OnClose() override;
    void OnLButtonDown(UINT flags, CPoint pt) override;
    // The status timer may be refused by the system.
    virtual UINT StartTimer(UINT id, UINT ms) { return SetTimer(id, ms); }
    void SetLayoutNeeded(bool needed) { m_layoutNeeded = needed; }

private:
    void ApplyFullScreen();
    void FitToMainWindow();
    void MakeButton(std::unique_ptr<CBottomButton>& slot, UINT id, int image, const QString& tip,
                    const QString& text, int disabledImage, bool withDisabled);
    void ApplyButton(CBottomButton* b, const QString& text, int image, const QString& tip, int disabledImage);
    void OnHeaderTap(int area);
    // The onboard header's minimise area: a press on the task bar's first child.
    void PressTaskBar();
    void GiveHotKeysBack();
    void RememberKeypadTarget(CWnd* target);
    bool HasCancelButton() const;

    QString m_title;
    QString m_helpPage;
    int m_layout = 1;
    QString m_leftText, m_rightText, m_middleText;
    int m_leftImage, m_leftDisabled, m_rightImage, m_rightDisabled;
    int m_middleImage = 0, m_middleDisabled = 0;
    QString m_leftTip, m_rightTip, m_middleTip;
    QString m_defLeft, m_defRight, m_altRight, m_altLeft;
    bool m_middleWanted = false;
    int m_wideLeft = 0;
    CWnd* m_pMainGrid = nullptr;

    std::unique_ptr<CBottomButton> m_pLeft, m_pRight, m_pMiddle;
    std::unique_ptr<CXGHeader> m_pHeader;
    Qt::TextElideMode m_titleElide = Qt::ElideRight;
    UINT m_statusTimer = 0;
    HWND m_keypadTarget = HWND_NULL; // a handle: the control may go first
    bool m_modal = false;
    bool m_created = false;
    bool m_layoutNeeded = true;
    bool m_initialised = false;
    CWnd* m_pParentWnd;
};
