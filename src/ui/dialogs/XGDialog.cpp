#include "ui/dialogs/XGDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include "platform/mfc/App.h"
#include "platform/mfc/DC.h"
#include "platform/shell/Shell.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The platform's own window colour, as the style gives it.
COLORREF windowColour(const QWidget* w)
{
    const QColor c = w->palette().color(QPalette::Window);
    return RGB(c.red(), c.green(), c.blue());
}

} // namespace

namespace {

constexpr UINT kKeyTab = 9;
constexpr UINT kKeyEnter = 13;
constexpr UINT kKeyEscape = 27;
constexpr int kSoundWarning = 4;

int BatteryImage(int code)
{
    switch (code) {
    case 1: return XGDlg::ImageBatteryHigh;
    case 2: return XGDlg::ImageBatteryLow;
    case 8: return XGDlg::ImageBatteryCharging;
    default: return XGDlg::ImageBatteryOther;
    }
}

} // namespace

// ---------------------------------------------------------------- header

CXGHeader::CXGHeader()
{
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPointSizeF(DlgScaleY2(100) / 10.0);
    m_font.setBold(true);
    m_statusImage = BatteryImage(GetDialogHost().FormatBatteryStatus(nullptr));
}

QWidget* CXGHeader::CreateWidget(QWidget* parent)
{
    QWidget* w = CWnd::CreateWidget(parent);
    // Taps go to the dialog, which asks HitTest what was hit.
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

void CXGHeader::SetWindowText(const QString& text)
{
    m_title = text;
    if (QWidget* w = GetWidget())
        w->update();
}

void CXGHeader::SetStatusImage(int batteryCode)
{
    const int image = BatteryImage(batteryCode);
    if (image == m_statusImage)
        return;
    m_statusImage = image;
    Invalidate(FALSE);
}

std::vector<CXGHeader::Area> CXGHeader::PlaceAreas(int clientRight, CRect* titleRect) const
{
    static const int kOrder[] = {HeaderAreaHelp, HeaderAreaCalculator, HeaderAreaMinimise, HeaderAreaKeyboard, HeaderAreaStatus};
    std::vector<Area> areas;
    const int y = DlgScaleY(2);
    const int size = DlgScaleX(16);
    const int height = DlgScaleY(16);
    int c = clientRight;
    int x = DlgScaleX(3);
    for (int bit : kOrder) {
        if (!(m_mask & bit))
            continue;
        c -= DlgScaleX(17);
        int image = 0;
        switch (bit) {
        case HeaderAreaHelp: image = XGDlg::ImageHelp; break;
        case HeaderAreaCalculator: image = XGDlg::ImageCalculator; break;
        case HeaderAreaMinimise: image = XGDlg::ImageMinimise; break;
        case HeaderAreaKeyboard: image = XGDlg::ImageKeyboard; break;
        default: image = m_statusImage; break;
        }
        areas.push_back({bit, CRect(c, y, c + size, y + height), image});
    }
    if (m_mask & HeaderAreaLeft) {
        areas.push_back({HeaderAreaLeft, CRect(x, y, x + size, y + height), XGDlg::ImageLeft});
        x += DlgScaleX(26);
    }
    // 40 holds the bold title up to twice the small screen's scale; a larger
    // screen's larger title takes the whole header's height.
    if (titleRect)
        *titleRect = CRect(x, DlgScaleY(1), c - DlgScaleX(3), std::max(40, DlgScaleY(20)));
    return areas;
}

void CXGHeader::OnPaint(CDC& dc)
{
    QPainter* p = dc.GetPainter();
    const CRect client = GetClientRect();
    QLinearGradient gradient(client.left, 0, client.right, 0);
    gradient.setColorAt(0.0, QColor(146, 164, 176));
    gradient.setColorAt(1.0, Qt::white);
    p->fillRect(client.ToQt(), gradient);
    m_hit.clear();
    CRect title;
    const std::vector<Area> areas = PlaceAreas(client.right, &title);
    for (const Area& a : areas) {
        const QImage img = LoadDlgImage(a.image);
        if (!img.isNull()) // a missing image leaves its area empty
            p->drawImage(a.rect.ToQt(), img);
        m_hit.push_back(a);
    }
    p->setFont(m_font);
    p->setPen(ColorFromRef(m_titleColour));
    const QFontMetrics fm(m_font);
    const int room = qMax(0, title.Width());
    const qsizetype slash = m_title.lastIndexOf(u'/');
    if (m_elide == Qt::ElideMiddle && slash >= 0 && fm.horizontalAdvance(m_title) > room) {
        // A path's last part is the name a person looks for: the text
        // before it gives way first.
        const QString name = m_title.mid(slash);
        const int nameW = fm.horizontalAdvance(name);
        m_shown = nameW < room ? fm.elidedText(m_title.left(slash), Qt::ElideRight, room - nameW) + name
                               : fm.elidedText(name, Qt::ElideLeft, room);
    } else {
        m_shown = fm.elidedText(m_title, m_elide, room);
    }
    p->drawText(title.ToQt(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_shown);
}

int CXGHeader::HitTest(int x, int y) const
{
    for (const Area& a : m_hit) {
        if (x >= a.rect.left && x <= a.rect.right && y >= a.rect.top && y <= a.rect.bottom)
            return a.bit;
    }
    return 0;
}

// ---------------------------------------------------------------- dialog

CXGDialog::CXGDialog(UINT templateId, CWnd* pParent)
    : CDialog(templateId, pParent),
      m_title(DlgProductTitle()),
      m_leftText(CLoadStr(XGDlg::TextOk)),
      m_rightText(CLoadStr(XGDlg::TextCancel)),
      m_leftImage(XGDlg::ImageOk),
      m_leftDisabled(XGDlg::ImageOkDisabled),
      m_rightImage(XGDlg::ImageCancel),
      m_rightDisabled(XGDlg::ImageCancelDisabled),
      m_defLeft(CLoadStr(XGDlg::TextOk)),
      m_defRight(CLoadStr(XGDlg::TextCancel)),
      m_altRight(CLoadStr(XGDlg::TextAltRight)),
      m_altLeft(CLoadStr(XGDlg::TextAltLeft)),
      m_pParentWnd(pParent)
{
}

CXGDialog::~CXGDialog()
{
    // The base destructor can no longer reach our DestroyWindow.
    CXGDialog::DestroyWindow();
    m_pHeader.reset();
}

void CXGDialog::SetTitleElide(Qt::TextElideMode mode)
{
    m_titleElide = mode;
    if (m_pHeader) {
        m_pHeader->SetTitleElide(mode);
        if (m_pHeader->IsCreated())
            m_pHeader->Invalidate();
    }
}

void CXGDialog::SetTitle(const QString& title)
{
    m_title = title;
    if (m_pHeader && m_pHeader->IsCreated()) {
        m_pHeader->SetWindowText(title);
        m_pHeader->Invalidate();
    }
    if (QWidget* w = GetWidget())
        w->setWindowTitle(title);
}

void CXGDialog::SetHelpPage(const QString& page)
{
    const QString folder = GetDialogHost().FindHelpFolder();
    QString path = page;
    if (!page.contains(folder))
        path = folder + page;
    const QFileInfo info(path);
    m_helpPage = (!page.isEmpty() && info.exists() && info.isFile()) ? path : QString();
}

void CXGDialog::SetButtonLayout(int layout)
{
    m_layout = layout;
    if (layout == 3 || layout == 4)
        m_middleWanted = true;
}

void CXGDialog::SetLeftButton(const QString& text, int image, int disabledImage)
{
    m_leftText = text;
    if (image != -1)
        m_leftImage = image;
    if (disabledImage != -1)
        m_leftDisabled = disabledImage;
}

void CXGDialog::SetRightButton(const QString& text, int image, int disabledImage)
{
    m_rightText = text;
    if (image != -1)
        m_rightImage = image;
    if (disabledImage != -1)
        m_rightDisabled = disabledImage;
}

void CXGDialog::SetMiddleButton(const QString& text, int image, int disabledImage)
{
    m_middleText = text;
    if (image != -1)
        m_middleImage = image;
    if (disabledImage != -1)
        m_middleDisabled = disabledImage;
}

void CXGDialog::ApplyButton(CBottomButton* b, const QString& text, int image, const QString& tip, int disabledImage)
{
    if (!b)
        return;
    b->SetWindowText(text);
    b->SetImage(image);
    b->SetTooltip(tip);
    b->SetAlign(text.isEmpty() ? 1 : 0);
    b->SetDisabledImage(disabledImage);
}

void CXGDialog::RefreshButtons()
{
    ApplyButton(m_pLeft.get(), m_leftText, m_leftImage, m_leftTip, m_leftDisabled);
    ApplyButton(m_pMiddle.get(), m_middleText, m_middleImage, m_middleTip, m_middleDisabled);
    if (m_layout == 6 && m_pRight)
        ApplyButton(m_pRight.get(), CLoadStr(XGDlg::TextSingleButton), XGDlg::ImageSingleButton, m_leftTip, 0);
    else
        ApplyButton(m_pRight.get(), m_rightText, m_rightImage, m_rightTip, m_rightDisabled);
}

int CXGDialog::GetHeaderHeight() const
{
    return DlgScaleY(20);
}

int CXGDialog::GetButtonBarHeight() const
{
    return DlgScaleY(32);
}

void CXGDialog::ApplyFullScreen()
{
    PrepareFullScreenWindow(GetWidget());
}

int CXGDialog::LayoutControls(CRect& r)
{
    CDialogHost& host = GetDialogHost();
    // Onboard there is no full-screen service: the dialog keeps the area it has.
    if (!host.IsOnboardShell() && host.IsFullScreenMode() && GetWidget()) {
        const CRect screen = host.GetScreenRect();
        CInputPanel& sip = CInputPanel::Instance();
        // A panel that takes no room (a desktop's) lays out as a closed one.
        if (sip.GetHeight() > 0) {
            MoveWindow(screen.left, screen.top, screen.Width(), screen.Height() - sip.GetHeight());
            r = GetClientRect();
        } else {
            ApplyFullScreen();
            MoveWindow(screen.left, screen.top, screen.Width(), screen.Height());
            r = GetClientRect();
            if (r.Width() != screen.Width()) {
                const int diff = screen.Width() - r.Width();
                const CRect wr = GetWindowRect();
                MoveWindow(wr.left, wr.top, wr.Width() + diff, wr.Height());
                r.right += diff;
            }
        }
    }
    r.top = 0;
    const int u = qMin(r.Width() / 6, DlgScaleX(120));
    const int H = DlgScaleY(32);
    const int x0 = r.left + DlgScaleX(1);
    const int y0 = r.bottom - DlgScaleY(1) - H;
    const int E = r.right - DlgScaleX(1);
    const int W = r.Width();

    if (m_pHeader && m_pHeader->IsCreated()) {
        m_pHeader->MoveWindow(r.left, 0, r.Width(), DlgScaleY(20));
        m_pHeader->GetWidget()->raise();
    }
    auto place = [&](CBottomButton* b, int x, int width) {
        if (b && b->IsCreated()) {
            b->MoveWindow(x, y0, width, H);
            b->ShowWindow(SW_SHOW);
        }
    };
    auto hide = [](CBottomButton* b) {
        if (b && b->IsCreated())
            b->ShowWindow(SW_HIDE);
    };
    CBottomButton* left = m_pLeft.get();
    CBottomButton* mid = (m_pMiddle && m_pMiddle->IsCreated()) ? m_pMiddle.get() : nullptr;
    CBottomButton* right = m_pRight.get();
    switch (m_layout) {
    case 1: {
        const int k = m_wideLeft ? 4 : 3;
        place(left, x0, k * u - 1);
        hide(mid);
        place(right, x0 + k * u, E - (x0 + k * u));
        break;
    }
    case 2:
    case 6:
        hide(left);
        hide(mid);
        place(right, x0, E - x0);
        break;
    case 3: {
        place(left, x0, 2 * u - DlgScaleX(1));
        place(mid, x0 + 2 * u, 2 * u - DlgScaleX(1));
        const int a = mid ? x0 + 4 * u : x0 + 2 * u;
        place(right, a, E - a);
        break;
    }
    case 4: {
        const int w4 = int(0.4 * W);
        const int w2 = int(0.2 * W);
        const int m = x0 + DlgScaleX(1) + w4;
        place(left, x0, w4);
        place(mid, m, w2);
        const int a = mid ? m + w2 + DlgScaleX(1) : m;
        place(right, a, E - a);
        break;
    }
    case 5:
        place(left, x0, E - x0);
        hide(mid);
        hide(right);
        break;
    default:
        hide(left);
        hide(mid);
        hide(right);
        break;
    }
    for (CBottomButton* b : {right, mid, left}) {
        if (b && b->IsCreated())
            b->GetWidget()->raise();
    }
    r.top += DlgScaleY(20);
    if (m_layout != 0)
        r.bottom -= H;
    return DlgScaleY(20);
}

void CXGDialog::MakeButton(std::unique_ptr<CBottomButton>& slot, UINT id, int image, const QString& tip,
                           const QString& text, int disabledImage, bool withDisabled)
{
    slot = std::make_unique<CBottomButton>();
    if (!slot->AddButton(this, id, CRect(), image, tip)) {
        slot.reset();
        return;
    }
    slot->EnableLargeFont();
    slot->SetWindowText(text);
    slot->SetFlat(false);
    if (text.isEmpty())
        slot->SetAlign(1);
    if (withDisabled)
        slot->SetDisabledImage(disabledImage);
}

BOOL CXGDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CDialogHost& host = GetDialogHost();
    if (!host.IsOnboardShell() && host.IsFullScreenMode())
        ApplyFullScreen();
    if (QWidget* w = GetWidget())
        w->setWindowTitle(m_title);

    if (m_pMainGrid) {
        if (!m_pMainGrid->IsCreated())
            m_pMainGrid->Create(this, CRect(), XGDlg::IdMainGrid);
        else
            AddControl(XGDlg::IdMainGrid, m_pMainGrid);
    }

    int mask = 0;
    if (m_bLeftImageArea)
        mask |= HeaderAreaLeft;
    if (m_bHelpArea && !m_helpPage.isEmpty())
        mask |= HeaderAreaHelp;
    if (m_bCalculatorArea)
        mask |= HeaderAreaCalculator;
    if (m_bMinimiseArea)
        mask |= HeaderAreaMinimise;
    if (m_bKeyboardArea)
        mask |= HeaderAreaKeyboard;
    if (m_bStatusArea)
        mask |= HeaderAreaStatus;

    m_pHeader = std::make_unique<CXGHeader>();
    m_pHeader->Create(this, CRect(), XGDlg::IdHeader);
    m_pHeader->SetWindowText(m_title);
    m_pHeader->SetTitleElide(m_titleElide);
    m_pHeader->SetAreaMask(mask);
    m_pHeader->ShowWindow(SW_SHOW);

    m_pLeft.reset();
    m_pRight.reset();
    m_pMiddle.reset();
    if (m_middleWanted)
        MakeButton(m_pMiddle, XGDlg::IdMiddle, m_middleImage, m_middleTip, m_middleText, m_middleDisabled, true);
    switch (m_layout) {
    case 1:
    case 3:
    case 4:
        MakeButton(m_pLeft, XGDlg::IdLeft, m_leftImage, m_leftTip, m_leftText, m_leftDisabled, true);
        MakeButton(m_pRight, XGDlg::IdRight, m_rightImage, m_rightTip, m_rightText, m_rightDisabled, true);
        break;
    case 2:
        MakeButton(m_pRight, XGDlg::IdRight, m_rightImage, m_rightTip, m_rightText, m_rightDisabled, true);
        break;
    case 5:
        MakeButton(m_pLeft, XGDlg::IdLeft, m_leftImage, m_leftTip, m_leftText, m_leftDisabled, true);
        break;
    case 6:
        MakeButton(m_pRight, XGDlg::IdRight, XGDlg::ImageSingleButton, m_leftTip, CLoadStr(XGDlg::TextSingleButton), 0, false);
        if (m_pRight) {
            m_pRight->SetFlat(true);
            if (m_rightText.isEmpty())
                m_pRight->SetAlign(1);
        }
        break;
    default:
        break;
    }

    if (m_modal)
        StartStatusTimer();
    FitToMainWindow();
    m_initialised = true;
    BringToFront(GetWidget());
    return FALSE;
}

void CXGDialog::FitToMainWindow()
{
    CRect r;
    CWnd* main = AfxGetMainWnd();
    if (main && main->GetWidget())
        r = main->GetWindowRect();
    else
        r = GetDialogHost().GetScreenRect();
    CWnd* grid = GetDlgItem(XGDlg::IdMainGrid);
    if (m_pMainGrid && m_bGridAutoFit) {
        m_pMainGrid->MoveWindow(1, m_nGridTop, r.Width() - DlgScaleX(3),
                                r.Height() - m_nGridTop - DlgScaleY(6) - DlgScaleY(32));
    } else if (grid) {
        grid->ShowWindow(SW_HIDE);
    }
    MoveWindow(r);
}

int CXGDialog::DoModal()
{
    // Dialogs come from code here, not from scaled templates, so a modal run
    // cannot fail to load one.
    GetDialogHost().SuspendViewRedraws();
    m_modal = true;
    const int result = CDialog::DoModal();
    m_modal = false;
    // The host may have changed during the run (the main window that
    // installed one can be gone by now): ask for the current one.
    GetDialogHost().ResumeViewRedraws();
    return result;
}

int CXGDialog::ShowModeless(int show)
{
    if (IsCreated()) {
        m_layoutNeeded = true;
        if (show) {
            ShowWindow(SW_SHOW);
            // Shown again after a hide it keeps its old place in the stack,
            // which may be under the map by now.
            BringToFront(GetWidget());
            StartStatusTimer();
        }
    } else {
        CreateModeless(m_pParentWnd);
        if (IsCreated()) {
            m_created = true;
            m_layoutNeeded = true;
            if (show) {
                ShowWindow(SW_SHOW);
                BringToFront(GetWidget());
                StartStatusTimer();
            }
        }
    }
    CDialogHost& host = GetDialogHost();
    host.RegisterHotKeys(0, nullptr);
    host.RegisterHotKeys(1, this);
    return 1;
}

void CXGDialog::GiveHotKeysBack()
{
    CDialogHost& host = GetDialogHost();
    host.RegisterHotKeys(0, this);
    host.RegisterHotKeys(1, nullptr);
}

void CXGDialog::HideModeless()
{
    GiveHotKeysBack();
    if (IsCreated())
        ShowWindow(SW_HIDE);
    StopStatusTimer();
    GetDialogHost().RestoreFullScreen();
}

void CXGDialog::DestroyModeless()
{
    if (IsCreated()) {
        m_created = false;
        DestroyWindow();
    }
}

BOOL CXGDialog::DestroyWindow()
{
    m_pLeft.reset();
    m_pRight.reset();
    m_pMiddle.reset();
    m_statusTimer = 0; // window timers go with the window
    return CDialog::DestroyWindow();
}

void CXGDialog::OnOK()
{
    StopStatusTimer();
    if (m_modal)
        CDialog::OnOK();
    else
        HideModeless();
    CInputPanel::Instance().Close();
}

void CXGDialog::OnCancel()
{
    StopStatusTimer();
    if (m_modal)
        CDialog::OnCancel();
    else
        HideModeless();
    CInputPanel::Instance().Close();
}

void CXGDialog::OnClose()
{
    StopStatusTimer();
    GiveHotKeysBack();
    CInputPanel::Instance().Close();
    CDialog::OnClose();
}

void CXGDialog::ApplyScriptedAnswer(int result)
{
    // A scripted answer presses the button it names, so the dialog takes
    // its values as it would from a person.
    if (result == IDOK) {
        // An OK the dialog refuses leaves it open, which a script cannot
        // go on from: the run ends as cancelled, never as accepted.
        OnOK();
        if (!HasScriptedRunEnded())
            EndDialog(IDCANCEL);
    } else if (result == IDCANCEL)
        OnCancel();
    else
        SendMessage(WM_COMMAND, WPARAM(result), 0);
}

BOOL CXGDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN && pMsg->message != WM_HOTKEY)
        return CDialog::PreTranslateMessage(pMsg);
    const UINT key = UINT(pMsg->wParam);
    if (key == kKeyEnter) {
        CWnd* focus = CWnd::GetFocus();
        const bool onBottom = focus && ((m_pLeft && focus == m_pLeft.get()) || (m_pRight && focus == m_pRight.get()));
        if (!onBottom)
            pMsg->wParam = kKeyTab;
        return CDialog::PreTranslateMessage(pMsg);
    }
    if (const CCommandKeys* map = DlgKeyMap()) {
        if (key != kKeyEscape && map->IsCommandKey(CCommandKeys::CommandSip, int(key))) {
            if (m_bKeyboardArea) {
                RememberKeypadTarget(CWnd::GetFocus());
                ToggleKeyboard();
            }
            return TRUE;
        }
        if (key != kKeyEscape && map->IsCommandKey(CCommandKeys::CommandPositive, int(key))) {
            PostMessage(WM_COMMAND, IDOK, 0);
            return TRUE;
        }
        if (key != kKeyEscape && map->IsCommandKey(CCommandKeys::CommandNegative, int(key))) {
            PostMessage(WM_COMMAND, IDCANCEL, 0);
            return TRUE;
        }
    }
    // Escape is the Cancel button's key; a message or a yes/no question has
    // no Cancel, and there Escape must not answer for the user.
    if (key == kKeyEscape) {
        if (HasCancelButton())
            PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

bool CXGDialog::HasCancelButton() const
{
    return m_layout != 6 && m_pRight && m_pRight->IsWindowEnabled() && m_rightText == CLoadStr(XGDlg::TextCancel);
}

void CXGDialog::RememberKeypadTarget(CWnd* target)
{
    m_keypadTarget = (target && target != this) ? target->GetSafeHwnd() : HWND_NULL;
}

LRESULT CXGDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const WORD code = HIWORD(wParam);
        // An edit field lost the focus (512) or a combo box closed its list (8).
        if ((code == 512 || code == 8) && m_bKeyboardArea && lParam != 0)
            RememberKeypadTarget(CWndFromHandle(HWND(lParam)));
    } else if (message == WM_USER) {
        // A field names itself by handle when it is not one of our controls.
        CWnd* field = lParam ? CWndFromHandle(HWND(lParam)) : nullptr;
        RememberKeypadTarget(field ? field : GetDlgItem(UINT(wParam)));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void CXGDialog::ToggleKeyboard()
{
    CQVBaseApp* app = DlgBaseApp();
    const int sipType = app ? app->GetSipType() : 1;
    CInputPanel& sip = CInputPanel::Instance();
    if (sipType == 2 || sipType == 3 || sip.IsOpen()) {
        sip.SetOpen(!sip.IsOpen());
        return;
    }
    if (sipType == 1) {
        if (CWnd* target = GetKeypadTarget()) {
            int numberOnly = 0;
            if (auto* edit = qobject_cast<QLineEdit*>(target->GetWidget()))
                numberOnly = (edit->inputMethodHints() & Qt::ImhDigitsOnly) ? 1 : 0;
            m_keypadTarget = HWND_NULL;
            GetDialogHost().OpenKeypadForControl(target, numberOnly);
        }
    }
}

void CXGDialog::StartStatusTimer()
{
    if (!m_bStatusArea || m_statusTimer != 0)
        return;
    const UINT id = StartTimer(XGDlg::StatusTimerId, XGDlg::StatusTimerMs);
    if (id == 0) {
        // Refused: the battery image stays as it was and later headers go without it.
        m_bStatusArea = 0;
        return;
    }
    m_statusTimer = id;
    if (m_pHeader)
        m_pHeader->SetStatusImage(GetDialogHost().FormatBatteryStatus(nullptr));
}

void CXGDialog::StopStatusTimer()
{
    if (m_bStatusArea && m_statusTimer != 0) {
        if (KillTimer(m_statusTimer))
            m_statusTimer = 0;
    }
}

void CXGDialog::OnTimer(UINT id)
{
    if (id != 0 && id == m_statusTimer && m_pHeader)
        m_pHeader->SetStatusImage(GetDialogHost().FormatBatteryStatus(nullptr));
    CDialog::OnTimer(id);
}

void CXGDialog::OnSize(UINT type, int cx, int cy)
{
    m_layoutNeeded = true;
    Invalidate(TRUE);
    CDialog::OnSize(type, cx, cy);
}

void CXGDialog::OnPaint(CDC& dc)
{
    if (m_layoutNeeded) {
        CRect r = GetClientRect();
        LayoutControls(r);
        m_layoutNeeded = false;
    }
    // Onboard dialogs keep the platform's colours, not the program's.
    const bool onboard = GetDialogHost().IsOnboardShell();
    if (onboard && GetWidget())
        dc.FillSolidRect(GetClientRect(), windowColour(GetWidget()));
    else
        dc.FillSolidRect(GetClientRect(), DlgBackColour());
    PaintContent(dc);
}

void CXGDialog::PaintContent(CDC&) {}

void CXGDialog::PressTaskBar()
{
    // The onboard shell's task bar opens its start menu on a press of its
    // first child. Only this program's windows can be found, so no input
    // leaves the program.
    const HWND tray = FindWindow(QStringLiteral("Shell_TrayWnd"));
    const HWND button = tray != HWND_NULL ? GetWindow(tray, GW_CHILD) : HWND_NULL;
    if (button == HWND_NULL)
        return;
    ::SendMessage(button, WM_LBUTTONDOWN, 1, 0);
    // A press without its release would leave the control held down.
    ::SendMessage(button, WM_LBUTTONUP, 0, 0);
}

void CXGDialog::OnLButtonDown(UINT flags, CPoint pt)
{
    if (m_pHeader) {
        if (const int area = m_pHeader->HitTest(pt.x, pt.y))
            OnHeaderTap(area);
    }
    CDialog::OnLButtonDown(flags, pt);
}

void CXGDialog::OnHeaderTap(int area)
{
    CDialogHost& host = GetDialogHost();
    switch (area) {
    case HeaderAreaHelp: {
        host.SetMainFrameFullScreen(0);
        const QFileInfo info(m_helpPage);
        if (!m_helpPage.isEmpty() && info.exists() && info.isFile()) {
            host.OpenHelpFile(m_helpPage);
        } else {
            CPrompt prompt(DlgProductTitle(), nullptr, kSoundWarning, 0);
            prompt.ShowMessage(CLoadStr(XGDlg::TextNoHelp), QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        }
        break;
    }
    case HeaderAreaStatus: {
        QString text;
        host.FormatBatteryStatus(&text);
        CPrompt prompt(QStringLiteral("Battery Status"), nullptr, kSoundWarning, 0);
        prompt.ShowNotice(text, QString(), QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
        break;
    }
    case HeaderAreaCalculator:
        host.RunCalculator();
        break;
    case HeaderAreaMinimise:
        if (host.IsOnboardShell())
            PressTaskBar();
        else
            host.MinimiseProgram();
        break;
    case HeaderAreaKeyboard:
        RememberKeypadTarget(CWnd::GetFocus());
        ToggleKeyboard();
        break;
    default:
        break;
    }
}
