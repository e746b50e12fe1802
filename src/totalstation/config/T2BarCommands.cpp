// The instrument bar's target button, target search and lock, laser pointer
// and the GNSS sky-plot and antenna commands. All on the user-interface
// thread; the driver pumps messages while it waits, hence the running flag
// of the search.

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "link/CGPSSerial.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/DoubleClick.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2.h"
#include "totalstation/config/T2BarHost.h"
#include "totalstation/config/T2BarRunningFlag.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetDialogs.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/ProfileRecords.h"
#include "view/NDCView.h"

namespace {

CT2BarHost& host()
{
    return *GetT2BarHost();
}

QString text(int id)
{
    return CLoadStr(id);
}

constexpr int TextTitle = 35500;
constexpr int TextWait = 27613;
constexpr int TextSearchTitle = 34910;
constexpr int TextTargetCaption = 28300;
constexpr int TextNotFound = 28320;
constexpr int TextPowerNotFound = 28448;
// The numbers these two had clash with the offset bar's "Other line" and
// "Reverse"; they live apart.
constexpr int TextReflectorlessRefused = 91860;
constexpr int TextPowerSearchQuestion = 91861;
constexpr int TextLaserPointer = 15812;

constexpr std::uint32_t kRadioRobot = 0x20001;

bool isFarloModel(std::uint32_t code)
{
    return T2LaserDeviceOf(code) != nullptr;
}

void playSound(int kind)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        app->PlayAppSound(kind);
}

void showMessage(const QString& message)
{
    CPrompt prompt(text(TextTitle), host().GetMainWindow(), 4);
    prompt.ShowMessage(message);
}

// Gives the keyboard focus back to the window that had it before an update
// handler touched its button.
class FocusKeeper
{
public:
    FocusKeeper() : m_focus(CWnd::GetFocus()) {}
    ~FocusKeeper()
    {
        if (m_focus && m_focus->IsCreated() && CWnd::GetFocus() != m_focus)
            m_focus->SetFocus();
    }

private:
    CWnd* m_focus;
};

// Watches the messages handled while the bar waits for a second tap: a
// double click, and the release that ends it (so that its click is handled
// while the search still runs and is dropped, not taken for a new tap).
class DoubleTapWatch : public QObject
{
public:
    DoubleTapWatch() { qApp->installEventFilter(this); }
    ~DoubleTapWatch() override { qApp->removeEventFilter(this); }
    bool doubleTap = false;
    bool released = false;
    QPointer<QEventLoop> loop;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            doubleTap = true;
        } else if (event->type() == QEvent::MouseButtonRelease && doubleTap) {
            released = true;
            if (loop)
                loop->quit();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

std::atomic<int> CT2DialogBar::s_searchRunning{0};

// ---- target button ----------------------------------------------------------------

void CT2DialogBar::OnUpdateTarget(CCmdUI* ui)
{
    FocusKeeper keep;
    ui->Enable(isConnected());
    T2* t2 = driver();
    if (!t2 || !m_pBtnTarget)
        return;
    if (host().IsLaserLayoutMode() == 1) {
        const CTH_Data* heights = t2->GetTsProfile() ? t2->GetTsProfile()->GetTargetHeights() : nullptr;
        const QString caption = heights ? heights->GetHeightText(heights->GetMode()) : QString();
        if (m_pBtnTarget->GetWindowText() != caption)
            m_pBtnTarget->SetWindowText(caption);
        if (m_pBtnTarget->GetCheck())
            m_pBtnTarget->SetCheck(0);
        return;
    }
    int kind = GetTargetKindForMode(m_nMode);
    const int selection = t2->GetTargetSelection();
    if (kind == 1 && selection == 3)
        kind = 3;
    CTargetCollection* targets = CTargetCollection::GetProgramCollection();
    const int which = selection == 2 ? CTargetCollection::Backsight : CTargetCollection::Foresight;
    const CTarget* target = targets ? targets->GetCurrentTarget(which) : nullptr;
    QString caption = text(TextTargetCaption) + targetdlg::FormatHeight(t2->GetTargetHeight(kind)) + u'\n';
    if (target)
        caption += t2->GetEdmModeShortName(target->GetEdmMode());
    if (isFarloModel(t2->GetActiveProfile()->GetModel())) {
        if (m_pBtnTarget->GetWindowText() != caption) {
            m_pBtnTarget->SetWindowText(caption);
            m_pBtnTarget->SetAlign(CCeButtonST::AlignOverlap);
        }
        return;
    }
    const int reflector = targets ? targets->GetCurrentTargetKind(which) : 1;
    const int image = CTargetCollection::GetKindImageId(reflector, 0);
    const int disabled = CTargetCollection::GetKindImageId(reflector, 1);
    const int shown = m_pBtnTarget->GetImageId();
    if (m_pBtnTarget->GetWindowText() == caption && (shown == image || shown == disabled))
        return;
    m_pBtnTarget->SetWindowText(caption);
    m_pBtnTarget->SetAlign(CCeButtonST::AlignOverlap);
    m_pBtnTarget->SetIcon(image, 32);
    m_pBtnTarget->SetDisabledIcon(disabled, 32);
    m_pBtnTarget->Invalidate(TRUE);
}

void CT2DialogBar::OnTarget()
{
    if (m_pBtnTarget)
        m_pBtnTarget->SetCheck(0);
    T2* t2 = driver();
    if (!t2)
        return;
    if (host().IsLaserLayoutMode() == 1) {
        // The instrument-mounted builds have no layout target heights.
        if (GetDialogHost().IsOnboardShell())
            return;
        CTH_Data* heights = t2->GetTsProfile() ? t2->GetTsProfile()->GetTargetHeights() : nullptr;
        if (!heights)
            return;
        CTH_Data edited = *heights;
        if (host().EditLayoutTargetHeight(edited) == 1 && edited != *heights)
            *heights = edited;
        return;
    }
    // The manager opens on the backsight while it is selected; after OK the
    // target goes out under the progress window (the host's side).
    RunTargetManager();
}

// ---- search and lock ----------------------------------------------------------------

int CT2DialogBar::searchLinkUp(bool withKind7) const
{
    T2* t2 = driver();
    if (!t2)
        return 0;
    // The robot on the controller's radio answers over the radio while the
    // instrument's own link is down: the open port is what counts.
    if (t2->GetModelCode() == kRadioRobot) {
        const int kind = t2->GetRadioSettings()->GetStoredConnection();
        if (kind == 3 || (withKind7 && kind == 7)) {
            CGPSSerial* port = t2->GetPort();
            return port && port->IsOpen() ? 1 : 0;
        }
    }
    return t2->IsConnected() == 1 ? 1 : 0;
}

void CT2DialogBar::OnUpdateSearch(CCmdUI* ui)
{
    FocusKeeper keep;
    T2* t2 = driver();
    ui->Enable(t2 && searchLinkUp(false) && t2->CanSearch());
    ShowSearchState();
}

void CT2DialogBar::OnUpdateSearchLeft(CCmdUI* ui)
{
    FocusKeeper keep;
    T2* t2 = driver();
    ui->Enable(t2 && searchLinkUp(true) && t2->CanSearch() && !t2->IsReflectorlessEdmMode(t2->GetEdmModeIndex()));
    ShowSearchState();
}

void CT2DialogBar::OnUpdateSearchRight(CCmdUI* ui)
{
    FocusKeeper keep;
    T2* t2 = driver();
    ui->Enable(t2 && searchLinkUp(false) && t2->CanSearch() && !t2->IsReflectorlessEdmMode(t2->GetEdmModeIndex()));
}

void CT2DialogBar::OnSearchLeft()
{
    m_nSearchVariant = 0;
    OnSearch();
}

void CT2DialogBar::OnSearchRight()
{
    m_nSearchVariant = 1;
    OnSearch();
}

int CT2DialogBar::waitForDoubleTap()
{
    const int step = std::max(1, int(GetDoubleClickTime()) / 10);
    DoubleTapWatch watch;
    // Ten looks, each a tenth of the double-click time; a double tap ends
    // the wait once its release has been handled.
    for (int round = 0; round < 10 && !watch.released; ++round) {
        QEventLoop loop;
        watch.loop = &loop;
        QTimer::singleShot(step, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watch.doubleTap ? 1 : 0;
}

void CT2DialogBar::OnSearch()
{
    T2BarRunningFlag running(s_searchRunning);
    if (!running.owner())
        return;
    NDCRedrawGuard redraws;
    T2* t2 = driver();
    if (!t2)
        return;
    const int doubleTap = waitForDoubleTap();
    // The wait handled messages: the link may have gone meanwhile.
    t2 = driver();
    if (!t2)
        return;
    const int status = t2->GetLockStatus();
    // Both flags go back on every way out of a search.
    struct SearchDone
    {
        CT2DialogBar* bar;
        bool armed = false;
        ~SearchDone()
        {
            if (!armed)
                return;
            bar->m_bSearchRequested = 0;
            bar->m_bLockRequest = 0;
        }
    } done{this};

    const int searchKind = t2->GetSearchSettings().Mode;
    if (status == 1 && doubleTap && (searchKind == 64 || searchKind == 128)) {
        done.armed = true;
        CPrompt ask(text(TextTitle), host().GetMainWindow(), 4);
        if (ask.AskYesNo(text(TextPowerSearchQuestion)) != 1)
            return;
        m_bSearchRequested = 1;
        ShowSearchState();
        CProgressWnd* progress = t2->ShowProgress(1, 100, text(TextSearchTitle), text(TextWait));
        QString message;
        int cancelled = 0;
        const int found = t2->SearchForTarget(2, progress, &cancelled, &message, 0);
        t2->HideProgress();
        if (found == 0)
            showMessage(message.isEmpty() ? text(TextPowerNotFound) : message);
        return;
    }
    if (status == 0 || (status == 2 && m_bSearchRequested == 0)) {
        CProgressWnd* progress = t2->ShowProgress(1, 100, text(TextSearchTitle), text(TextWait));
        ApplyCurrentTarget(1, progress);
        if (t2->IsReflectorlessEdmMode(t2->GetEdmModeIndex())) {
            // Refused: the lock request stays for a search with a prism.
            t2->HideProgress();
            showMessage(text(TextReflectorlessRefused));
            return;
        }
        done.armed = true;
        m_bSearchRequested = 1;
        ShowSearchState();
        QString message;
        int cancelled = 0;
        const int found = t2->SearchForTarget(m_bLockRequest, progress, &cancelled, &message, m_nSearchVariant);
        t2->HideProgress();
        if (found == 0)
            showMessage(message.isEmpty() ? text(TextNotFound) : message);
        return;
    }
    if (status == 1 && !doubleTap) {
        // Unlocked now; the next search asks the instrument to lock again
        // once it has found the target.
        t2->SetLockMode(0, nullptr);
        m_bLockRequest = 1;
    }
}

void CT2DialogBar::ShowSearchState()
{
    T2* t2 = driver();
    int status = t2 ? t2->GetLockStatus() : 0;
    if (m_bSearchRequested == 1)
        status = 2;
    ShowSearchButtons();
    if (status < 0 || status > 2 || !m_pBtnSearch)
        return;
    struct Look
    {
        int tip, left, leftDisabled, right, rightDisabled, sound;
    };
    static const Look looks[] = {
        {28317, 3715, 3716, 3721, 3722, 3},
        {28318, 3713, 3714, 3719, 3720, 1},
        {28319, 2995, 3724, 0, 0, 5},
    };
    // One sound for each change of the status shown, however many buttons
    // it repaints; a status shown again after another one is a change too.
    if (status == m_nShownSearchStatus)
        return;
    m_nShownSearchStatus = status;
    const Look& look = looks[status];
    auto change = [&look](CBtn* button, int image, int disabled) {
        if (!button || button->GetImageId() == image)
            return;
        button->SetTooltipText(text(look.tip));
        button->SetIcon(image, 24);
        button->SetDisabledIcon(disabled, 24);
        button->SetAlign(CCeButtonST::AlignVertical);
    };
    if (status == 2) {
        change(m_pBtnSearch, look.left, look.leftDisabled);
    } else {
        change(m_pBtnSearchLeft, look.left, look.leftDisabled);
        change(m_pBtnSearchRight, look.right, look.rightDisabled);
    }
    playSound(look.sound);
    for (CBtn* b : {m_pBtnSearch, m_pBtnSearchLeft, m_pBtnSearchRight}) {
        if (!b)
            continue;
        b->Invalidate(TRUE);
        if (b->IsWindowVisible())
            b->UpdateWindow();
    }
}

// ---- laser pointer ---------------------------------------------------------------------

void CT2DialogBar::OnUpdateLaserPointer(CCmdUI* ui)
{
    FocusKeeper keep;
    T2* t2 = driver();
    if (!t2 || isFarloModel(t2->GetActiveProfile()->GetModel())) {
        // A laser meter's pointer is its own: the button stays as made.
        return;
    }
    ui->Enable(t2->IsConnected() == 1 && t2->HasLaserPointer());
    if (m_pBtnLaserPointer && m_pBtnLaserPointer->GetCheck() != (t2->GetLaserPointer() ? 1 : 0))
        m_pBtnLaserPointer->SetCheck(t2->GetLaserPointer() ? 1 : 0);
}

void CT2DialogBar::OnLaserPointer()
{
    T2* t2 = driver();
    if (!t2 || isFarloModel(t2->GetActiveProfile()->GetModel()))
        return;
    CProgressWnd* progress = t2->ShowProgress(0, 4, text(TextLaserPointer), text(TextWait));
    t2->SetLaserPointer(t2->GetLaserPointer() ? 0 : 1, progress);
    if (m_pBtnLaserPointer)
        m_pBtnLaserPointer->SetCheck(t2->GetLaserPointer() ? 1 : 0);
    t2->HideProgress();
}

// ---- GNSS sky plot and antenna ------------------------------------------------------------

void CT2DialogBar::OnSkyPlot()
{
    // The receiver may have gone since the last update: the buttons follow.
    if (host().IsReceiverOnline() != 1) {
        RunCommandUpdates();
        return;
    }
    host().RunSkyPlot();
}

void CT2DialogBar::OnAntennaHeight()
{
    if (host().IsReceiverOnline() != 1) {
        RunCommandUpdates();
        return;
    }
    host().EditGnssAntenna();
}
