#include "totalstation/config/T2JoystickDlg.h"

#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "platform/mfc/WaitCursor.h"
#include "tools/base/QVBaseApp.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "ui/dialogs/DialogHost.h"

namespace {

constexpr WPARAM kKeyEnter = 13;
constexpr WPARAM kKeyEscape = 27;

// One button of the cross: where it stands (column and row of a 7 x 7 grid
// with the stop in the middle), what it turns and its colour.
struct ButtonSpec
{
    CBtn CT2JoystickDlg::* member;
    UINT id;
    int direction;
    int speed;
    COLORREF colour;
    int column;
    int row;
};

constexpr COLORREF kFast = RGB(0, 0, 255);
constexpr COLORREF kMedium = RGB(64, 64, 255);
constexpr COLORREF kSlow = RGB(102, 102, 255);

T2* programDriver()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetT2() : nullptr;
}

} // namespace

// The table names the dialog's private buttons, so it is the class's friend.
struct CT2JoystickButtons
{
    static const ButtonSpec* Specs(int* count)
    {
        using D = CT2JoystickDlg;
        static const ButtonSpec specs[] = {
            {&D::m_btnStop, D::IdStop, 0, 0, RGB(255, 0, 0), 3, 3},
            {&D::m_btnUp3, D::IdUp3, D::DirUp, 3, kFast, 3, 0},
            {&D::m_btnUp2, D::IdUp2, D::DirUp, 2, kMedium, 3, 1},
            {&D::m_btnUp1, D::IdUp1, D::DirUp, 1, kSlow, 3, 2},
            {&D::m_btnRight3, D::IdRight3, D::DirRight, 3, kFast, 6, 3},
            {&D::m_btnRight2, D::IdRight2, D::DirRight, 2, kMedium, 5, 3},
            {&D::m_btnRight1, D::IdRight1, D::DirRight, 1, kSlow, 4, 3},
            {&D::m_btnLeft3, D::IdLeft3, D::DirLeft, 3, kFast, 0, 3},
            {&D::m_btnLeft2, D::IdLeft2, D::DirLeft, 2, kMedium, 1, 3},
            {&D::m_btnLeft1, D::IdLeft1, D::DirLeft, 1, kSlow, 2, 3},
            {&D::m_btnDown3, D::IdDown3, D::DirDown, 3, kFast, 3, 6},
            {&D::m_btnDown2, D::IdDown2, D::DirDown, 2, kMedium, 3, 5},
            {&D::m_btnDown1, D::IdDown1, D::DirDown, 1, kSlow, 3, 4},
        };
        *count = int(std::size(specs));
        return specs;
    }
};

namespace {

const ButtonSpec* buttonSpecs(int* count)
{
    return CT2JoystickButtons::Specs(count);
}

const ButtonSpec* specById(UINT id)
{
    int n = 0;
    const ButtonSpec* specs = buttonSpecs(&n);
    for (int i = 0; i < n; ++i)
        if (specs[i].id == id)
            return &specs[i];
    return nullptr;
}

} // namespace

CT2JoystickDlg::CT2JoystickDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CT2JoystickDlg::~CT2JoystickDlg() = default;

CBtn* CT2JoystickDlg::ButtonById(UINT id)
{
    const ButtonSpec* spec = specById(id);
    return spec ? &(this->*(spec->member)) : nullptr;
}

CBtn& CT2JoystickDlg::ButtonFor(int direction, int speed)
{
    int n = 0;
    const ButtonSpec* specs = buttonSpecs(&n);
    for (int i = 0; i < n; ++i)
        if (specs[i].direction == direction && (direction == 0 || specs[i].speed == speed))
            return this->*(specs[i].member);
    return m_btnStop;
}

BOOL CT2JoystickDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();

    int n = 0;
    const ButtonSpec* specs = buttonSpecs(&n);
    for (int i = 0; i < n; ++i) {
        CBtn& b = this->*(specs[i].member);
        b.Initialize(this, specs[i].id, 0, QString(), 0, 32, 1);
        b.SetColor(CCeButtonST::ColorBkIn, specs[i].colour, TRUE);
        b.SetColor(CCeButtonST::ColorBkOut, specs[i].colour, TRUE);
        if (QWidget* w = b.GetWidget())
            w->setProperty("joystickKey", true);
    }
    // Drawn flat in their own colours (the style's bevel would pale them),
    // with a heavy frame on the button the arrow keys reached.
    if (QWidget* w = GetWidget())
        w->setStyleSheet(QStringLiteral("QToolButton[joystickKey=\"true\"] { border: 1px solid #303030; }"
                                        "QToolButton[joystickKey=\"true\"]:pressed { border: 3px inset #303030; }"
                                        "QToolButton[joystickKey=\"true\"]:focus { border: 3px solid black; }"));
    m_bStopped = 1;
    LayOut();
    return TRUE;
}

void CT2JoystickDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    if (IsInitialised())
        LayOut();
}

void CT2JoystickDlg::LayOut()
{
    if (!m_btnStop.GetSafeHwnd())
        return;
    const CRect client = GetClientRect();
    const int top = client.top + GetHeaderHeight();
    const int bottom = client.bottom - GetButtonBarHeight();
    const int margin = DlgScaleY(3);
    // Cells as large as the free area allows, never more than twice as
    // wide as high, the cross centred.
    const int cellH = std::max(1, (bottom - top - 2 * margin) / 7);
    const int cellW = std::max(1, std::min((client.Width() - 2 * margin) / 7, 2 * cellH));
    const int gap = std::max(1, cellH / 12);
    const int left = client.left + (client.Width() - 7 * cellW) / 2;
    const int up = top + (bottom - top - 7 * cellH) / 2;
    int n = 0;
    const ButtonSpec* specs = buttonSpecs(&n);
    for (int i = 0; i < n; ++i)
        (this->*(specs[i].member))
            .MoveWindow(left + specs[i].column * cellW + gap, up + specs[i].row * cellH + gap, cellW - 2 * gap,
                        cellH - 2 * gap);
}

void CT2JoystickDlg::Turn(int direction, int speed)
{
    const int clamped = std::clamp(speed, 0, 3);
    if (T2* t2 = programDriver()) {
        CWaitCursor wait;
        t2->Jog(direction, clamped);
    }
    m_bStopped = clamped == 0 ? 1 : 0;
    m_nDirection = direction;
    m_nSpeed = clamped;
}

void CT2JoystickDlg::StopIfTurning()
{
    if (m_bStopped != 1)
        Turn(0, 0);
}

void CT2JoystickDlg::OnButton(UINT id)
{
    const ButtonSpec* spec = specById(id);
    if (!spec)
        return;
    // The instrument-mounted build turns sideways only from a start in the
    // opposite direction.
    if (t2Services().OnboardFlag() == 1 && spec->direction == DirLeft)
        Turn(DirRight, spec->speed);
    else if (t2Services().OnboardFlag() == 1 && spec->direction == DirRight)
        Turn(DirLeft, spec->speed);
    Turn(spec->direction, spec->speed);
}

BOOL CT2JoystickDlg::OnCommand(UINT id)
{
    if (specById(id)) {
        OnButton(id);
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

BOOL CT2JoystickDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return CXGDialog::PreTranslateMessage(pMsg);
    const WPARAM key = pMsg->wParam;
    // The base swallows Escape where no Cancel button shows; here it is the
    // right button's key.
    if (key == kKeyEscape) {
        PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    const bool arrow = key >= WPARAM(DirLeft) && key <= WPARAM(DirDown);
    if (!arrow && key != kKeyEnter)
        return CXGDialog::PreTranslateMessage(pMsg);
    int direction = 0, speed = 0;
    if (arrow && m_nDirection == 0) {
        direction = int(key);
        speed = 1;
    } else if (arrow && int(key) == m_nDirection) {
        direction = m_nDirection;
        speed = m_nSpeed >= 3 ? 1 : m_nSpeed + 1;
    }
    // Enter, or a new direction while turning: stop.
    ButtonFor(direction, speed).SetFocus();
    Turn(direction, speed);
    pMsg->message = 0;
    CXGDialog::PreTranslateMessage(pMsg);
    // The key is used up: handed on, an arrow would move the focus away
    // from the button just given it, and Enter would press that button.
    return TRUE;
}

void CT2JoystickDlg::OnOK()
{
    StopIfTurning();
    CXGDialog::OnOK();
}

void CT2JoystickDlg::OnCancel()
{
    StopIfTurning();
    CXGDialog::OnCancel();
}

int CT2JoystickDlg::DoModal()
{
    const int result = CXGDialog::DoModal();
    StopIfTurning();
    return result;
}

int RunT2JoystickDialog(CWnd* parent)
{
    CT2JoystickDlg dlg(parent);
    return dlg.DoModal();
}
