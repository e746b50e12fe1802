/*
 * Runs a bar on which the user gathers points from the map and hands their objects to a callback.
 * Start builds the controls and the list on first use, empties the list, and registers the bar
 * with the frame as the listener for map picks. Picks then arrive in OnPickNotify, which fills the
 * list; Redraw mirrors the list in a sketch, and the command updates enable the buttons according
 * to its count. Start also saves the model's colour state, which both Accept and Close put back.
 */
#include "stakeout/bar/StakeAreaToolbar.h"
#include "view/toolbars/MapViewBars.h"

#include "frame/BarScale.h"
#include "frame/FrameInterfaces.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/Controls.h"
#include "stakeout/STKSelectedArea.h"
#include "stakeout/bar/StakeBarHost.h"
#include "tools/HiDpi.h"
#include "tools/controls/Btn.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "tools/lx/Start.h"
#include "ui/dialogs/ComboEx.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

#include <QWidget>

namespace {

const QString kSketch = QStringLiteral("stkselectedarea");
constexpr int kBaseHeight = 46;
constexpr int kMaxWidth = 400;
constexpr int kAcceptSound = 6;

using baraccess::Scaled;

// Does nothing without a frame or map view. Accept and Close pass an empty text to take the prompt
// away.
void Prompt(const QString& text)
{
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->SetPromptText(text, 0);
}

} // namespace

CSTKSelectedAreaToolbar::CSTKSelectedAreaToolbar(DockEdge edge) : CXGToolbar(FrameBar::SelectedAreaStaking, edge) {}

CSTKSelectedAreaToolbar::~CSTKSelectedAreaToolbar() = default;

BOOL CSTKSelectedAreaToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdAccept, [this] { Accept(); });
    MapCommand(IdClear, [this] { ClearSelection(); });
    MapCommand(IdClose, [this] { Close(); });
    // The list does not exist before the first Start, hence the null test. Code that changes the
    // count calls RunCommandUpdates afterwards so that this is evaluated again.
    auto some = [this](CCmdUI* ui) { ui->Enable(m_list && m_list->GetCount() > 0); };
    MapUpdateCommand(IdAccept, some);
    MapUpdateCommand(IdClear, some);
    MapUpdateCommand(IdClose, [](CCmdUI* ui) { ui->Enable(TRUE); });
    return TRUE;
}

int CSTKSelectedAreaToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

void CSTKSelectedAreaToolbar::CreateControls()
{
    m_caption = std::make_unique<CStatic>();
    m_caption->Create(this, CRect(), IdCaption);
    m_caption->SetWindowText(CLoadStr(TextCaption));
    AddControl(IdCaption, m_caption.get());
    m_caption->ShowWindow(SW_SHOW);

    m_mode = std::make_unique<CComboEx>();
    m_mode->Create(this, CRect(0, 0, 100, Scaled(21) * 4), IdMode);
    AddControl(IdMode, m_mode.get());
    // The item data are the selection codes themselves: StartSelect reads 6 or 2 back and gives it
    // to the frame as the map operator.
    m_mode->AddItem(CLoadStr(TextWindow), 6);
    m_mode->AddItem(CLoadStr(TextPick), 2);
    m_mode->SelectByData(6, 1);
    m_mode->ShowWindow(SW_SHOW);

    struct Spec
    {
        // A reference to the member, so the loop below fills m_clear, m_accept and m_close
        // directly even though the table is const.
        std::unique_ptr<CBtn>& button;
        UINT id;
        int image;
        int text;
    };
    const Spec buttons[] = {{m_clear, IdClear, 0, TextClear}, {m_accept, IdAccept, 559, TextAccept},
                            {m_close, IdClose, 593, TextClose}};
    for (const Spec& s : buttons) {
        s.button = std::make_unique<CBtn>();
        s.button->AddButton(this, s.id, 0, CRect(), s.image, CLoadStr(s.text), 0, 16, 1);
        // Images the language module lacks leave the caption to speak.
        if (!s.button->HasImage())
            s.button->SetWindowText(CLoadStr(s.text));
        if (s.id == IdAccept)
            s.button->SetDisabledImage(3219);
        AddControl(s.id, s.button.get());
        s.button->ShowWindow(SW_SHOW);
    }
    // Set only when all controls exist, because LayOut uses them without null tests and OnSize
    // relies on this flag.
    m_controlsCreated = true;
    LayOut();
}

void CSTKSelectedAreaToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    if (m_controlsCreated)
        LayOut();
}

// Two rows in two columns, split at three quarters of the width. At a scale of 1 and a client 500
// wide, w is capped at 400: the combo runs from 92 for 300 - 90 = 210, and the right column from
// 303 for 400 - 1 - 303 = 96. With a height of 46 the lower row gets 45 - 23 = 22.
void CSTKSelectedAreaToolbar::LayOut()
{
    const CRect client = GetClientRect();
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int bottom = client.Height() - Scaled(1);
    const int comboX = Scaled(92);
    const int comboW = int(0.75 * w) - Scaled(90);
    const int rightX = int(0.75 * w) + Scaled(3);
    const int rightW = w - Scaled(1) - rightX;
    m_caption->MoveWindow(Scaled(4), Scaled(4), Scaled(87), Scaled(18));
    m_mode->SetWindowPos(comboX, Scaled(1), comboW, Scaled(21));
    m_clear->MoveWindow(comboX, Scaled(23), comboW, bottom - Scaled(23));
    m_accept->MoveWindow(rightX, Scaled(1), rightW, Scaled(21));
    m_close->MoveWindow(rightX, Scaled(23), rightW, bottom - Scaled(23));
}

LRESULT CSTKSelectedAreaToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdMode) {
        // A new choice in the combo restarts the map operator with the new code; the points
        // already chosen stay in the list.
        if (HIWORD(wParam) == CBN_SELCHANGE)
            StartSelect();
        return 0;
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CSTKSelectedAreaToolbar::Start(Callback callback)
{
    // Replaces the callback of the previous run. An empty one is allowed: Accept then hides the
    // bar itself.
    m_callback = std::move(callback);
    CXGToolbar::StartBar();
    if (!m_controlsCreated)
        CreateControls();
    if (!m_list)
        m_list = std::make_unique<CSTKSelectedArea>(0);
    m_mode->SetFocus();
    StartSelect();
    // The list object is reused between runs, so it still holds the last selection until this
    // call; the redraw then removes its marks.
    m_list->Clear();
    Redraw(0);
    // Keeps what the switch returns, for RestoreColourState to hand back when the bar is accepted
    // or closed.
    m_savedColourState = SwitchModelColourMode(1);
    if (QWidget* w = GetWidget())
        w->raise();
    RunCommandUpdates();
}

void CSTKSelectedAreaToolbar::RestoreColourState()
{
    SwitchModelColourMode(m_savedColourState);
}

void CSTKSelectedAreaToolbar::Redraw(int eraseOnly)
{
    CStakeBarApp* app = stakeBarApp();
    NDCModel* model = app ? app->GetNdcModel() : nullptr;
    if (!model)
        return;
    model->ClearSketch(kSketch);
    IFrameOps* frame = FrameOps();
    // Points are drawn only while the frame is in this bar's mode. In another mode the call just
    // clears the sketch, even with eraseOnly at 0.
    if (!eraseOnly && frame && frame->GetMode() == FrameModes::SelectedAreaStaking && m_list)
        m_list->Draw(model, model->ResetSketchSegment(kSketch));
    // app cannot be null here, since a model was obtained through it.
    if (NDCView* view = app->GetHoopsView())
        view->SafeUpdate(0);
}

void CSTKSelectedAreaToolbar::StartSelect()
{
    m_selectCode = m_mode ? m_mode->GetSelData() : 6;
    Prompt(CLoadStr(TextPrompt));
    if (IFrameOps* frame = FrameOps())
        frame->SetMapOperator(m_selectCode, this);
}

// Returns 1 for a notice it has used and 0 for anything else: another code, an unknown kind, no
// list yet, or an item that is not a live point.
int CSTKSelectedAreaToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != Notice || !m_list)
        return 0;
    if (kind == 2) {
        auto* object = static_cast<Object*>(const_cast<void*>(item));
        // The liveness test has to come first, because dynamic_cast reads the object and must not
        // touch one that has been deleted.
        auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
        if (!point)
            return 0;
        m_list->Add(point, point, 0);
        // Single picks show at once. With the window code 6 the points are only added here, and
        // the sketch waits for a notice of kind 9, which saves a redraw per point.
        if (m_selectCode == 2 || m_selectCode == 4)
            Redraw(0);
    } else if (kind == 9) {
        Redraw(0);
    } else {
        return 0;
    }
    RunCommandUpdates();
    return 1;
}

void CSTKSelectedAreaToolbar::Accept()
{
    // Gathered into a local vector, so the callback can clear or restart the list without changing
    // what it was given.
    std::vector<Object*> objects;
    if (m_list)
        m_list->GetObjects(objects);
    RestoreColourState();
    Redraw(0);
    Prompt(QString());
    if (CStakeBarApp* app = stakeBarApp())
        app->PlayAppSound(kAcceptSound);
    // With a callback the bar does not hide itself; that is left to the callback.
    if (m_callback) {
        m_callback(Notice, objects);
    } else if (IFrameOps* frame = FrameOps()) {
        frame->ShowStakeAreaToolbar(0, nullptr);
    }
}

// Empties the choice but leaves the map operator and the mode alone, so picking can go on
// directly. The command updates then disable Accept and Clear, as the count is 0.
void CSTKSelectedAreaToolbar::ClearSelection()
{
    if (m_list)
        m_list->Clear();
    Redraw(0);
    RunCommandUpdates();
}

// Ends the run without calling the callback. The list keeps its points until the next Start clears
// it.
void CSTKSelectedAreaToolbar::Close()
{
    Prompt(QString());
    // Closing puts the colours back as accepting does; leaving them at the
    // choosing state would outlast the bar.
    RestoreColourState();
    if (IFrameOps* frame = FrameOps()) {
        // Ends the map operator that StartSelect set with this bar as its listener.
        frame->ResetMapOperator();
        frame->ShowStakeAreaToolbar(0, nullptr);
    }
}
