/*
 * Runs the group-code tool bar and the larger code panel over the map, two views of the current
 * group of one set. A click selects or alters an item in the set first; UpdateCodeButtons then
 * reads the set back, activates the item's figure and sets the line mode, so the views hold no
 * selection of their own. Enter stores the figure, code and line mode found before the bar took
 * over, and Leave puts them back. Geometry is settled apart from content, in the two LayOut
 * methods, which return early while nothing has changed.
 */
#include "linework/groupcodes/GroupCodeToolbar.h"

#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodeDlgs.h"
#include "linework/groupcodes/GroupCodeHost.h"
#include "linework/groupcodes/GroupCodes.h"
#include "platform/mfc/CmdUI.h"
#include "platform/shell/Shell.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/Btn.h"
#include "tools/figures/FigInfo.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/Offsets.h"

using namespace groupcodes;

namespace {

// Image 0 is for buttons whose face is filled in later: the codes by UpdateCodeButtons, the offset
// by UpdateOffsetButton. Tip 0 gives an empty tooltip.
struct ButtonSpec
{
    UINT id;
    int image;
    int size; // 0: the bar's 32
    int tip;
    int toggle;
};

// A row's index is also its button's slot in m_buttons, so Button can search here and answer from
// there. The order on screen does not come from this table but from LayOut.
constexpr ButtonSpec kButtons[CGroupCodeToolbar::ButtonCount] = {
    {CGroupCodeToolbar::IdEditor, 381, 0, CGroupCodeToolbar::TextEditorTip, 0},
    {CGroupCodeToolbar::IdLine, 392, 24, CGroupCodeToolbar::TextLineTip, 1},
    {CGroupCodeToolbar::IdArc, 389, 24, CGroupCodeToolbar::TextArcTip, 1},
    {CGroupCodeToolbar::IdSpline, 387, 24, CGroupCodeToolbar::TextSplineTip, 1},
    {CGroupCodeToolbar::IdOffset, 0, 0, CGroupCodeToolbar::TextOffsetTip, 0},
    {CGroupCodeToolbar::IdClose, 595, 0, CGroupCodeToolbar::TextCloseTip, 0},
    {CGroupCodeToolbar::IdScrollLeft, 523, 16, CGroupCodeToolbar::TextLeftTip, 0},
    {CGroupCodeToolbar::IdCode0, 0, 16, 0, 1},
    {CGroupCodeToolbar::IdCode1, 0, 16, 0, 1},
    {CGroupCodeToolbar::IdCode2, 0, 16, 0, 1},
    {CGroupCodeToolbar::IdScrollRight, 524, 16, CGroupCodeToolbar::TextRightTip, 0},
    {CGroupCodeToolbar::IdMenu, 3281, 24, CGroupCodeToolbar::TextMenuTip, 0},
};

// The bar made last; it lets the panel and RefreshAfterStore reach the bar without being handed
// it.
CGroupCodeToolbar* g_instance = nullptr;

using baraccess::Scaled;
using baraccess::ScaledY;

// Turns an item's toggle into the drawing action of the figures; 0 and unknown values mean no line
// action.
int lineModeOf(int toggle)
{
    switch (toggle) {
    case 1: return CFigures::ActionLine;
    case 2: return CFigures::ActionArcPoint;
    case 3: return CFigures::ActionSpline;
    default: return 0;
    }
}

// Two lines, the code above its line text. The item must not be null; callers test it first.
QString buttonText(CGroupCodeItem* item) { return item->GetCode() + QStringLiteral("\r\n") + item->GetLineText(); }

// A failed choice or link, said in the program's words.
void tellFailure(int title, int message)
{
    // Message 0 means the failing call gave no reason, and then no prompt appears.
    if (message)
        CPrompt(CLoadStr(title)).ShowMessage(CLoadStr(message));
}

} // namespace

CGroupCodeToolbar::CGroupCodeToolbar(DockEdge edge) : CXGToolbar(FrameBar::GroupCode, edge) { g_instance = this; }

CGroupCodeToolbar::~CGroupCodeToolbar()
{
    // A newer bar may already have taken the pointer; only the bar that still holds it may clear
    // it.
    if (g_instance == this)
        g_instance = nullptr;
    // The buttons go here, before the base class destructor takes down the bar they sit on.
    for (auto& b : m_buttons)
        b.reset();
}

CGroupCodeToolbar* CGroupCodeToolbar::Instance() { return g_instance; }

// Brings the bar in line after the set changed outside its own handlers. The first visible code is
// worked out before the buttons are filled, because the current item may have moved out of the
// three shown. Outside Enter and Leave it must do nothing, since filling the buttons also
// activates a figure and sets the line mode.
void CGroupCodeToolbar::RefreshAfterStore()
{
    CGroupCodeToolbar* bar = g_instance;
    if (!bar || !bar->m_entered)
        return;
    bar->UpdateFirstVisibleCode();
    bar->UpdateCodeButtons();
    bar->RefreshCodePanel();
}

BOOL CGroupCodeToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdEditor, [this] { OnEditor(); });
    // The id is captured by value, as the handler runs long after the loop variable is gone.
    for (UINT id : {IdLine, IdArc, IdSpline})
        MapCommand(id, [this, id] { OnToggle(id); });
    MapCommand(IdOffset, [this] { OnOffset(); });
    MapCommand(IdClose, [] { groupCodeHost().leaveGroupCodeMode(); });
    MapCommand(IdMenu, [] { groupCodeHost().showMainMenu(); });
    MapCommand(IdScrollLeft, [this] { OnScroll(-1); });
    MapCommand(IdScrollRight, [this] { OnScroll(1); });
    // The three code ids must follow one another, here and in UpdateCodeButtons.
    for (int k = 0; k < 3; ++k)
        MapCommand(IdCode0 + UINT(k), [this, k] { OnCode(k); });
    for (const ButtonSpec& s : kButtons) {
        const UINT id = s.id;
        MapUpdateCommand(id, [this, id](CCmdUI* ui) {
            baraccess::EnableKeepingFocus(ui, true);
            if (id == IdLine || id == IdArc || id == IdSpline) {
                const CGroupCodeItem* item = m_engine ? m_engine->GetCurrentItem() : nullptr;
                const int toggle = item ? item->GetLineToggle() : 0;
                // Needs the ids of line, arc and spline in a row: IdLine stands for toggle 1,
                // IdArc for 2, IdSpline for 3. As an item has a single toggle, at most one of them
                // is checked; toggle 0 or no item checks none.
                ui->SetCheck(toggle == int(id - IdLine) + 1 ? 1 : 0);
            }
        });
    }
    // Cancelling the bar takes the same way out as its close button.
    RegisterCancelCommand(IdClose);
    return TRUE;
}

// Null for an id outside the table, and for every id until createButtons has run; callers that use
// the result directly test m_created first.
CBtn* CGroupCodeToolbar::Button(UINT id) const
{
    for (int i = 0; i < ButtonCount; ++i)
        if (kButtons[i].id == id)
            return m_buttons[size_t(i)].get();
    return nullptr;
}

// Builds the buttons once, as soon as the bar has a widget; before that it returns and the next
// Enter tries again. They start hidden with empty rectangles, and LayOut places and shows them.
void CGroupCodeToolbar::createButtons()
{
    if (m_created || !GetWidget())
        return;
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonSpec& s = kButtons[i];
        auto& b = m_buttons[size_t(i)];
        b = std::make_unique<CBtn>();
        const QString tip = s.tip ? CLoadStr(s.tip) : QString();
        b->AddButton(this, s.id, 0, CRect(), s.image, tip, s.toggle, s.size ? s.size : 32, 1);
        b->SetTooltipText(tip);
        const bool code = s.id >= IdCode0 && s.id <= IdCode2;
        // Menu keeps its tip as the caption where its picture is missing,
        // as on the topo bar.
        if (s.id != IdMenu)
            b->SetWindowText(QString());
        b->SetAlign(code ? CCeButtonST::AlignHorizontal : CCeButtonST::AlignVertical);
        AddControl(s.id, b.get());
        b->ShowWindow(SW_HIDE);
    }
    m_created = true;
    m_layoutPending = true;
}

CGroupCodeGroup* CGroupCodeToolbar::currentGroup() const { return m_engine ? m_engine->GetCurrentGroup() : nullptr; }

// Without a set or a current group the answer is 0, so the bar keeps its own code row.
int CGroupCodeToolbar::showsPanel() const
{
    const CGroupCodeGroup* group = currentGroup();
    return group && group->GetShowPanel() == 1;
}

// One row of 32 when the panel shows the codes, else two rows. LayOut must use the same row
// height.
int CGroupCodeToolbar::Thickness() const { return ScaledY(showsPanel() ? 32 : 64); }

int CGroupCodeToolbar::StartBar()
{
    const int result = CXGToolbar::StartBar();
    Enter();
    return result;
}

// The flag keeps a second end, or an end without a start, from restoring stale values.
void CGroupCodeToolbar::EndBar(int how)
{
    if (m_entered)
        Leave();
    CXGToolbar::EndBar(how);
}

// The order matters: figure, code and line mode are stored before UpdateCodeButtons runs, because
// that call replaces the active figure and may replace the line mode.
void CGroupCodeToolbar::Enter()
{
    GroupCodeHost& host = groupCodeHost();
    m_engine = host.engine();
    createButtons();
    CFigures* figures = host.figures();
    const FigInfo* active = figures ? figures->GetActiveFigure() : nullptr;
    // Stored by number, with 0 for none, and looked up again in Leave, so no pointer to a figure
    // is held while the bar is up.
    m_savedFigure = active ? active->number : 0;
    m_savedCode = host.topoCode();
    m_savedLineMode = host.lineMode();
    m_entered = true;
    UpdateFirstVisibleCode();
    UpdateCodeButtons();
    RefreshCodePanel();
    m_layoutPending = true;
    LayOut();
}

void CGroupCodeToolbar::Leave()
{
    GroupCodeHost& host = groupCodeHost();
    // Cleared first, so that a RefreshAfterStore set off by the restoring below finds the bar
    // inactive and does not activate the item's figure again.
    m_entered = false;
    if (CFigures* figures = host.figures())
        figures->ActivateFigure(m_savedFigure ? figures->FindFigure(m_savedFigure) : nullptr);
    host.setLineMode(m_savedLineMode);
    host.setTopoCode(m_savedCode);
    host.restoreInstrumentMode();
    host.saveSettings();
}

void CGroupCodeToolbar::UpdateFirstVisibleCode()
{
    CGroupCodeGroup* group = currentGroup();
    const int c = group ? group->GetCurrentIndex() : -1;
    // Puts the current code in the middle where it can. With 10 codes, index 4 gives 3 and shows 3
    // to 5; index 9 gives min(8, 7) = 7 and shows 7 to 9. With fewer than three codes the count
    // less 3 is negative, and the outer max makes it 0.
    m_firstVisible = c >= 0 ? std::max(0, std::min(c - 1, group->GetItemCount() - 3)) : 0;
}

// Besides filling the three buttons this makes the program follow the current item, so each
// handler that changes the item or its toggle must end here. Before the buttons exist the loop is
// skipped, but figure and line mode are still set.
void CGroupCodeToolbar::UpdateCodeButtons()
{
    CGroupCodeGroup* group = currentGroup();
    CGroupCodeItem* current = group ? group->GetCurrentItem() : nullptr;
    for (int k = 0; k < 3 && m_created; ++k) {
        CBtn* b = Button(IdCode0 + UINT(k));
        const int index = m_firstVisible + k;
        CGroupCodeItem* item = group ? group->GetItemAt(index) : nullptr;
        if (item) {
            // The picture repeats after ten codes: index 12 has the same one as index 2.
            b->SetIcon(ShortcutImage + index % 10, 16);
            b->SetWindowText(buttonText(item));
            b->SetCheck(item == current);
        } else {
            b->SetIcon(0, 16);
            b->SetWindowText(QString());
            b->SetCheck(0);
        }
    }
    GroupCodeHost& host = groupCodeHost();
    if (CFigures* figures = host.figures()) {
        const int number = current ? current->GetFigureNumber() : 0;
        // An item without a figure number deactivates the active figure, so the figure of the
        // previous code does not stay active.
        figures->ActivateFigure(number ? figures->FindFigure(number) : nullptr);
    }
    // Without a current item the line mode stays as it was, unlike the figure.
    if (current)
        host.setLineMode(lineModeOf(current->GetLineToggle()));
    UpdateOffsetButton();
    RunCommandUpdates();
}

void CGroupCodeToolbar::UpdateOffsetButton()
{
    if (!m_created)
        return;
    GroupCodeHost& host = groupCodeHost();
    // The kind picks both the offsets read and the placeholder: two dashes with the receiver
    // online, three otherwise. OnOffset opens the dialog by the same test, so button and dialog
    // agree.
    const int kind = host.receiverOnline() == 1 ? 1 : 0;
    const COffsets* offsets = host.offsets();
    QString summary;
    if (offsets && offsets->HasValues(kind))
        offsets->FormatSummary(&summary, kind);
    else
        summary = kind ? QStringLiteral("- -") : QStringLiteral("- - -");
    Button(IdOffset)->SetWindowText(QStringLiteral("Offset\r\n") + summary);
}

void CGroupCodeToolbar::RefreshCodePanel()
{
    if (!showsPanel())
        return;
    // The host returns a plain window; none, or one of another class, is passed over.
    if (auto* panel = dynamic_cast<CGroupCodePanel*>(groupCodeHost().codePanel()))
        panel->Refresh();
}

void CGroupCodeToolbar::OnEditor()
{
    GroupCodeHost& host = groupCodeHost();
    CGroupCodeEngine* engine = host.engine();
    if (!engine)
        return;
    // Read before the editor runs, as OK may change the panel flag or the current group, and the
    // old value is needed for the comparison below.
    const int panelBefore = showsPanel();
    if (!host.editGroupCodes(host.frame()))
        return;
    // Fetched anew after the edit, since every later step reads the set through m_engine.
    m_engine = host.engine();
    UpdateFirstVisibleCode();
    UpdateCodeButtons();
    const int panelNow = showsPanel();
    // The bar's row count depends on the flag, so a change moves the tools row and shows or hides
    // the panel. Without a change the layout stays.
    if (panelNow != panelBefore) {
        m_layoutPending = true;
        Invalidate();
        host.showCodePanel(panelNow);
        LayOut();
    }
    RefreshCodePanel();
}

void CGroupCodeToolbar::OnToggle(UINT id)
{
    if (CGroupCodeItem* item = m_engine ? m_engine->GetCurrentItem() : nullptr) {
        if (id == IdLine)
            item->ToggleLine();
        else if (id == IdArc)
            item->ToggleArcPoint();
        else
            item->ToggleSpline();
    }
    // Runs also when there was no item to toggle, so that the button's check returns to what the
    // set says.
    UpdateCodeButtons();
    RefreshCodePanel();
}

void CGroupCodeToolbar::OnOffset()
{
    GroupCodeHost& host = groupCodeHost();
    if (host.runOffsetsDialog(host.receiverOnline() == 1 ? 1 : 0) == 1)
        UpdateOffsetButton();
}

// Moves only the window of three codes; the current item stays, even when it leaves the view. With
// 10 codes the first visible index runs from 0 to 7, and with three or fewer it cannot grow.
void CGroupCodeToolbar::OnScroll(int step)
{
    CGroupCodeGroup* group = currentGroup();
    if (step < 0 && m_firstVisible > 0)
        --m_firstVisible;
    else if (step > 0 && group && group->GetItemCount() > 0 && m_firstVisible < group->GetItemCount() - 3)
        ++m_firstVisible;
    UpdateCodeButtons();
    RefreshCodePanel();
}

void CGroupCodeToolbar::OnCode(int k)
{
    int message = 0;
    if (m_engine && !m_engine->SelectItem(m_firstVisible + k, &message))
        tellFailure(TextTitle, message);
    // Refreshed after a refusal too, so that the checks show the item that is really current and
    // not the button just pressed.
    UpdateCodeButtons();
    RefreshCodePanel();
}

// Links the current item to a figure picked elsewhere, after asking. No question comes up when
// there is nothing to link, the item already has this figure, or the figure has ended.
void CGroupCodeToolbar::AssignPickedFigure(FigInfo* picked)
{
    CGroupCodeGroup* group = currentGroup();
    CGroupCodeItem* item = group ? group->GetCurrentItem() : nullptr;
    if (!picked || !item || item->GetFigureNumber() == picked->number || picked->ended)
        return;
    if (CPrompt(CLoadStr(TextTitle)).AskYesNo(CLoadStr(TextPickQuestion)) != 1)
        return;
    int message = 0;
    if (!item->SetFigure(picked->number, group, &message)) {
        tellFailure(TextBadNameTitle, message);
        return;
    }
    // Activates the newly linked figure through the item's number.
    UpdateCodeButtons();
    RefreshCodePanel();
}

void CGroupCodeToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_layoutPending = true;
    LayOut();
}

void CGroupCodeToolbar::OnPaint(CDC& dc)
{
    CXGToolbar::OnPaint(dc);
    // Catches up on a layout that was put off, for instance while the bar had no width; otherwise
    // it returns at once.
    LayOut();
}

void CGroupCodeToolbar::LayOut()
{
    if (!m_created || !m_layoutPending)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0)
        return;
    // Both rows take their unit from this capped width, so buttons stop growing on a wide bar.
    const int W = std::min(client.Width(), Scaled(MaxWidth));
    const int rowH = ScaledY(32);
    const int gap = 1;
    const bool panel = showsPanel();
    const int codeTop = 0;
    const int toolsTop = panel ? 0 : rowH;
    // Tools row: Menu, then editor, line, arc, spline, offset (two units),
    // close in the units of the bar's width; narrower units only where the
    // bar has no room beside Menu for them.
    const int menuW = Scaled(MenuWidth);
    CBtn* menu = Button(IdMenu);
    menu->MoveWindow(0, toolsTop, menuW, rowH);
    menu->ShowWindow(SW_SHOW);
    const int u = W / 7 - 1;
    // If Menu takes 60 of a width of 480, u is 67, but only (480 - 60 - 1) / 7 - 1 = 58 fits
    // beside it, so 58 is used.
    const int toolsU = std::min(u, (client.Width() - menuW - gap) / 7 - 1);
    int x = menuW + gap;
    const struct
    {
        UINT id;
        int units;
    } tools[] = {{IdEditor, 1}, {IdLine, 1}, {IdArc, 1}, {IdSpline, 1}, {IdOffset, 2}, {IdClose, 1}};
    for (const auto& t : tools) {
        // A double unit also covers the gap between its two units: 2 * 58 + 1 = 117, which keeps
        // the row's total the same as with seven single buttons.
        const int w = t.units * toolsU + (t.units - 1) * gap;
        CBtn* b = Button(t.id);
        b->MoveWindow(x, toolsTop, w, rowH);
        b->ShowWindow(SW_SHOW);
        x += w + gap;
    }
    // Code row: scroll left, three codes, scroll right.
    const int half = u / 2;
    // For W = 480 and u = 67, each code gets 413 / 3 - 3 = 134 and each scroll button 33. With the
    // gaps the row ends at 472, inside the width.
    const int codeW = (W - u) / 3 - 3;
    x = 0;
    const UINT codes[] = {IdScrollLeft, IdCode0, IdCode1, IdCode2, IdScrollRight};
    for (UINT id : codes) {
        const int w = (id == IdScrollLeft || id == IdScrollRight) ? half : codeW;
        CBtn* b = Button(id);
        b->MoveWindow(x, codeTop, w, rowH);
        // With the panel up the tools row lies at the top as well, so the code row must be hidden
        // or the two would overlap.
        b->ShowWindow(panel ? SW_HIDE : SW_SHOW);
        x += w + gap;
    }
    // Cleared only here, so an early return above leaves the layout pending for the next paint.
    m_layoutPending = false;
}

// ------------------------------------------------------------------- panel

CGroupCodePanel::CGroupCodePanel() : CDialog(TemplateId, nullptr)
{
    for (auto& b : m_buttons)
        b = std::make_unique<CBtn>();
}

CGroupCodePanel::~CGroupCodePanel()
{
    for (auto& b : m_buttons)
        b.reset();
}

QWidget* CGroupCodePanel::CreateWidget(QWidget* parent)
{
    // A child over the map view, not a window of its own, and opaque: the
    // map must not show between the buttons.
    QWidget* w = CWnd::CreateWidget(parent);
    if (w)
        w->setAutoFillBackground(true);
    return w;
}

// The first call builds the window and its buttons, later ones only lay out and refresh. If
// creation fails m_made stays false, and the next call tries again.
void CGroupCodePanel::Show(CWnd* parent)
{
    GroupCodeHost& host = groupCodeHost();
    if (!m_made) {
        if (!IsCreated() && !Create(parent, host.mapViewRect(), TemplateId))
            return;
        for (int i = 0; i < Buttons; ++i) {
            CBtn& b = *m_buttons[size_t(i)];
            b.AddButton(this, IdFirst + UINT(i), 0, CRect(), 0, QString(), 1, 16, 1);
            b.SetWindowText(QString());
            b.SetAlign(CCeButtonST::AlignHorizontal);
            AddControl(IdFirst + UINT(i), &b);
            b.ShowWindow(SW_SHOW);
        }
        m_made = true;
        ShowWindow(SW_SHOW);
        // The onboard shell has no full-screen service and no menu bar; the
        // panel stays in the stacking the main window gave it.
        if (!GetDialogHost().IsOnboardShell()) {
            if (host.isFullScreen()) {
                // The shell's bars stay hidden over the panel. A desktop has
                // no menu worker window to hide.
                QWidget* w = GetWidget();
                SHFullScreen(w ? w->window() : nullptr, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON);
            }
            if (QWidget* w = GetWidget())
                w->raise();
        }
    }
    LayOut();
    Refresh();
}

// Button i shows item i of the current group, without scrolling; items past the last button are
// reached through the bar. The set is asked of the host each time, so a changed project shows
// without a stored pointer. Buttons without an item are blank and disabled.
void CGroupCodePanel::Refresh()
{
    if (!m_made)
        return;
    CGroupCodeEngine* engine = groupCodeHost().engine();
    CGroupCodeGroup* group = engine ? engine->GetCurrentGroup() : nullptr;
    CGroupCodeItem* current = group ? group->GetCurrentItem() : nullptr;
    for (int i = 0; i < Buttons; ++i) {
        CBtn& b = *m_buttons[size_t(i)];
        CGroupCodeItem* item = group ? group->GetItemAt(i) : nullptr;
        b.EnableWindow(item ? TRUE : FALSE);
        b.SetWindowText(item ? buttonText(item) : QString());
        b.SetCheck(item && item == current);
    }
}

void CGroupCodePanel::LayOut()
{
    if (!m_made)
        return;
    // Only a change of the map view moves the panel and its buttons: moving
    // at every paint would paint again for ever.
    const CRect view = groupCodeHost().mapViewRect();
    QWidget* w = GetWidget();
    if (w && view.Width() > 0 && view.ToQt() != m_placedOn) {
        m_placedOn = view.ToQt();
        MoveWindow(view);
    }
    const CRect client = GetClientRect();
    // The buttons depend on the client size alone, so a panel that merely moved keeps them.
    if (client.Size() == m_buttonsFor)
        return;
    m_buttonsFor = client.Size();
    const int W = client.Width();
    const int H = client.Height();
    // Both grids have 12 cells; a square panel counts as upright.
    const bool landscape = H < W;
    const int columns = landscape ? 3 : 2;
    const int rows = landscape ? 4 : 6;
    const int m = W > 1500 ? Scaled(15) : W > 1000 ? Scaled(10) : Scaled(5);
    // The margin appears once more than there are columns, at both edges and between. A 480 by 640
    // panel with margin 5 has 2 columns and 6 rows, so bw is (480 - 15) / 2 = 232 and bh (640 -
    // 35) / 6 = 100; button 3, in row 1 and column 1, lies at 242, 110.
    const int bw = (W - m * (columns + 1)) / columns;
    const int bh = (H - m * (rows + 1)) / rows;
    for (int i = 0; i < Buttons; ++i) {
        const int row = i / columns;
        const int col = i % columns;
        // On a very small panel the margins can exceed the size and make bw or bh negative, hence
        // the floor of 0.
        m_buttons[size_t(i)]->MoveWindow(m + col * (bw + m), m + row * (bh + m), std::max(0, bw), std::max(0, bh));
    }
}

BOOL CGroupCodePanel::OnCommand(UINT id)
{
    if (id < IdFirst || id >= IdFirst + UINT(Buttons))
        return CDialog::OnCommand(id);
    CGroupCodeEngine* engine = groupCodeHost().engine();
    int message = 0;
    if (engine && !engine->SelectItem(int(id - IdFirst), &message))
        tellFailure(TextTitle, message);
    // The bar activates the figure and sets the line mode for the new item; the panel does neither
    // itself. The Refresh below still updates the panel when there is no bar.
    if (CGroupCodeToolbar* bar = CGroupCodeToolbar::Instance()) {
        bar->UpdateCodeButtons();
        bar->RefreshCodePanel();
    }
    Refresh();
    return TRUE;
}

void CGroupCodePanel::OnPaint(CDC& dc)
{
    CDialog::OnPaint(dc);
    LayOut();
}

// Registers the maker of this bar; it returns the new bar as a plain pointer, handing it to its
// caller.
void InstallGroupCodeToolbar()
{
    RegisterToolbarMaker(FrameBar::GroupCode,
                         [](FrameBar, DockEdge edge) -> CXGToolbar* { return new CGroupCodeToolbar(edge); });
}

void RemoveGroupCodeToolbar() { RegisterToolbarMaker(FrameBar::GroupCode, nullptr); }
