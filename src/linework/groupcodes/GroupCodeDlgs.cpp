/*
 * Runs the group code editor and its two small dialogs for adding a group or a code.
 * EditGroupCodes gives the editor a copy of the set in use and writes it back after OK. Inside the
 * editor a command first makes the list's selection the current group, then changes the copy, and
 * Refresh redraws the controls from it. Changes to the program-wide defaults are the exception and
 * are saved at once. The small dialogs add their entry in OnOK and stay open when it is refused.
 * Controls get their final places during painting.
 */
#include "linework/groupcodes/GroupCodeDlgs.h"

#include <algorithm>
#include <initializer_list>

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "linework/groupcodes/GroupCodeHost.h"
#include "linework/groupcodes/GroupCodes.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

using namespace groupcodes;

namespace {

constexpr int kImageList = 430;

// True picks the template numbered one higher. Without an application object the answer is false,
// which gives the upright arrangement.
bool alternativeLayout() { return QVGetBaseApp() && QVGetBaseApp()->IsLandscape(); }

void tell(int title, int message, CWnd* parent)
{
    CPrompt(CLoadStr(title), parent).ShowMessage(CLoadStr(message));
}

// A refused entry: said, and the field ready to be typed over.
void refuse(int title, int message, CWnd* parent, CEditEx& field)
{
    tell(title, message, parent);
    field.SetFocus();
    field.SetSel(0, -1);
}

// Title, help page, and OK left of Cancel.
void frameDialog(CXGDialog& d, int title, const QString& help)
{
    d.SetTitle(CLoadStr(title));
    d.SetHelpPage(help);
    d.SetButtonLayout(1);
    d.SetLeftButton(QString(), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    d.SetRightButton(QString(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
}

struct ButtonSpec
{
    CBtn* button;
    UINT id;
    int image, tip, caption, toggle;
};

// The table is needed only during the call, but the buttons it points to belong to the dialog. A
// caption of 0 leaves the button without text, showing just its image and tip.
void makeButtons(CWnd* parent, std::initializer_list<ButtonSpec> buttons)
{
    for (const ButtonSpec& b : buttons) {
        b.button->Initialize(parent, b.id, b.image, CLoadStr(b.tip), b.toggle, 20);
        b.button->SetTooltipText(CLoadStr(b.tip));
        if (b.caption)
            b.button->SetWindowText(CLoadStr(b.caption));
        b.button->ShowWindow(SW_SHOW);
    }
}

} // namespace

int groupcodes::EditGroupCodes(CWnd* parent)
{
    GroupCodeHost& host = groupCodeHost();
    CGroupCodeEngine* engine = host.engine();
    if (!engine)
        return 0;
    // All edits go to this copy. After Cancel it is dropped and the assignment below is not
    // reached. It is declared before the dialog, so it also outlives the dialog that points to it.
    CGroupCodeEngine copy(*engine);
    CGroupCodeCollectDlg dlg(parent);
    dlg.SetCollection(&copy);
    if (dlg.DoModal() != IDOK)
        return 0;
    // The editor may have replaced the set (save as defaults with no
    // project open): take it again.
    engine = host.engine();
    // With no set left to receive the copy, nothing is assigned or saved, and 0 is returned as
    // after Cancel.
    if (!engine)
        return 0;
    *engine = copy;
    // Without a project the program-wide set was edited: its file is the
    // one to write.
    if (host.projectEngine())
        host.saveProjectIni();
    else
        host.saveSettings();
    return 1;
}

// ------------------------------------------------------------------ editor

CGroupCodeCollectDlg::CGroupCodeCollectDlg(CWnd* pParent)
    : CXGDialog(alternativeLayout() ? TemplateId + 1 : TemplateId, pParent)
{
    // Only clicks in the dialog's own grid are passed on; other notifications are answered with 0
    // and dropped.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        return 0;
    });
}

CGroupCodeCollectDlg::~CGroupCodeCollectDlg() = default;

// Keeps the pointer only, so the engine must outlive the dialog. It has to be set before the
// dialog opens: without it Refresh fills nothing and the commands do nothing.
void CGroupCodeCollectDlg::SetCollection(CGroupCodeEngine* engine) { m_engine = engine; }

// An id that is not listed yields the panel button, so callers must pass one of the button ids.
CBtn& CGroupCodeCollectDlg::Button(UINT id)
{
    switch (id) {
    case IdNewGroup: return m_newGroup;
    case IdDeleteGroup: return m_deleteGroup;
    case IdNewCode: return m_newCode;
    case IdSaveDefaults: return m_saveDefaults;
    case IdPattern12: return m_pattern12;
    case IdPattern3: return m_pattern3;
    case IdPattern4: return m_pattern4;
    case IdPattern0: return m_pattern0;
    default: return m_showPanel;
    }
}

BOOL CGroupCodeCollectDlg::OnInitDialog()
{
    frameDialog(*this, TextEditorTitle, QStringLiteral("group_codes_editor.htm"));
    // The height covers box and list, as a template's does.
    m_groupList.Create(this, CRect(0, 0, 10, DlgScaleY(150)), IdGroups);
    // Empty rectangles are enough here, because layOut gives the controls their places later.
    m_caption.Create(this, CRect(), IdCaption, CLoadStr(TextPatternCaption));
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();

    // One strip for every screen, scaled to it.
    m_images.Create(kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_grid.SetImageList(&m_images);

    // The last number makes a button a toggle: the patterns and the panel switch are, the commands
    // are not. The first pattern button serves patterns 1 and 2; it starts with the image of 1,
    // and Refresh exchanges image and tip as needed.
    makeButtons(this, {
        {&m_newGroup, IdNewGroup, 0, 16425, 16426, 0},
        {&m_deleteGroup, IdDeleteGroup, 0, 16427, 16428, 0},
        {&m_newCode, IdNewCode, 0, 16429, 16430, 0},
        {&m_saveDefaults, IdSaveDefaults, 0, 16479, 16447, 0},
        {&m_pattern12, IdPattern12, ImagePattern1, 16448, 0, 1},
        {&m_pattern3, IdPattern3, ImagePattern3, 16449, 0, 1},
        {&m_pattern4, IdPattern4, ImagePattern4, 16450, 0, 1},
        {&m_pattern0, IdPattern0, ImagePattern0, 16451, 0, 1},
        {&m_showPanel, IdShowPanel, 0, 16482, TextPanelCaption, 1},
    });

    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(FALSE);
    m_grid.SetColumnCount(Columns);
    m_grid.SetFixedRowCount(0);
    // The four fixed columns hold the images for delete, up, down and line toggle, and the last
    // column holds the code. OnGridClick relies on this order.
    m_grid.SetFixedColumnCount(4);
    const int widths[Columns] = {20, 20, 20, 20, 75};
    for (int c = 0; c < Columns; ++c)
        m_grid.SetColumnWidth(c, DlgScaleX(widths[c]));
    Refresh();
    m_newCode.SetFocus();
    // Forces layOut at the next paint even if the base class sees no need for a layout.
    m_relayout = true;
    // FALSE tells the framework that the focus has already been set here.
    return FALSE;
}

// Makes the group selected in the list the engine's current one. Returns 0 only without an engine;
// with nothing selected it returns 1 and the current group stays.
int CGroupCodeCollectDlg::chooseGroup()
{
    if (!m_engine)
        return 0;
    const int sel = m_groupList.GetCurSel();
    if (sel >= 0)
        m_engine->Groups().SetCurrentGroup(int(m_groupList.GetItemData(sel)));
    return 1;
}

// Rebuilds list, buttons and grid from the engine, so the handlers change the engine only and need
// not touch the controls. Without a current group the buttons are unchecked and the grid is empty.
void CGroupCodeCollectDlg::Refresh()
{
    if (!m_engine)
        return;
    CGroupCodeCollect& groups = m_engine->Groups();
    m_groupList.ResetContent();
    // The group's index travels as item data, and chooseGroup reads it back from there.
    for (int g = 0; g < groups.GetGroupCount(); ++g)
        m_groupList.AddItem(groups.GetGroupAt(g)->GetName(), g);
    CGroupCodeGroup* group = groups.GetCurrentGroup();
    m_groupList.SetCurSel(group ? groups.GetCurrentIndex() : -1);

    // The -1 for a missing group matches none of the buttons, so all four are unchecked.
    const int pattern = group ? group->GetCodePattern() : -1;
    m_pattern12.SetCheck(pattern == 1 || pattern == 2);
    m_pattern3.SetCheck(pattern == 3);
    m_pattern4.SetCheck(pattern == 4);
    m_pattern0.SetCheck(pattern == 0);
    // For the other patterns the button keeps its last image. That image is also a memory:
    // onPattern12 reads it to decide whether a click brings back pattern 1 or 2.
    if (pattern == 1 || pattern == 2) {
        const int image = pattern == 1 ? ImagePattern1 : ImagePattern2;
        if (m_pattern12.GetImageId() != image)
            m_pattern12.SetImage(image);
        m_pattern12.SetTooltipText(CLoadStr(pattern == 1 ? 16448 : 16466));
    }
    m_showPanel.SetCheck(group && group->GetShowPanel() == 1);

    // Drawing is off while the rows are refilled and must be switched on again at the end, so an
    // early return must not be added in between.
    m_grid.SetRedraw(FALSE);
    m_grid.SetRowCount(0);
    const int count = group ? group->GetItemCount() : 0;
    m_grid.SetRowCount(count);
    for (int r = 0; r < count; ++r) {
        const CGroupCodeItem* item = group->GetItemAt(r);
        m_grid.SetItemImage(r, 0, ImageDelete);
        m_grid.SetItemImage(r, 1, ImageUp);
        m_grid.SetItemImage(r, 2, ImageDown);
        // Keeps the index into the image table between 0 and 3: a stored -1 shows as 0, a 5 as 3.
        const int toggle = std::clamp(item->GetLineToggle(), 0, 3);
        m_grid.SetItemImage(r, 3, ToggleImage[toggle]);
        m_grid.SetItemText(r, 4, item->GetCode());
    }
    const int current = group ? group->GetCurrentIndex() : -1;
    if (current >= 0) {
        m_grid.SetSelectedRange(current, 1, current, Columns - 1);
        m_grid.EnsureVisible(current, 1);
    } else {
        m_grid.SetSelectedRange(-1, -1, -1, -1);
    }
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
}

// Needs no test of the engine, since OnCommand stops earlier when there is none. The dialog adds
// the group itself, and OnCommand refreshes afterwards, so the result of DoModal is not needed.
void CGroupCodeCollectDlg::onNewGroup()
{
    CGroupCodeGroupDlg dlg(this);
    dlg.SetCollection(&m_engine->Groups());
    dlg.DoModal();
}

void CGroupCodeCollectDlg::onDeleteGroup()
{
    CGroupCodeCollect& groups = m_engine->Groups();
    CGroupCodeGroup* group = groups.GetCurrentGroup();
    if (!group)
        return;
    // The name serves both the question and the search in the defaults, where the group is found
    // by name because its index there can differ.
    const QString name = group->GetName();
    CPrompt prompt(CLoadStr(TextTitle), this);
    if (prompt.AskYesNo(CLoadStr(TextDeleteGroup).arg(name), 1, CLoadStr(TextAlsoDefaults)) != 1)
        return;
    GroupCodeHost& host = groupCodeHost();
    CGroupCodeEngine* defaults = host.defaults();
    // The defaults change at once, whatever the editor's ending.
    if (prompt.GetCheck() && defaults && defaults->Groups().FindGroup(name)) {
        defaults->Groups().DeleteGroupByName(name);
        host.saveSettings();
    }
    // This removes the group from the edited set only; EditGroupCodes carries the removal over
    // after OK.
    groups.DeleteGroup(groups.GetCurrentIndex());
}

void CGroupCodeCollectDlg::onNewCode()
{
    CGroupCodeGroup* group = m_engine->Groups().GetCurrentGroup();
    CGroupCodeItemDlg dlg(this);
    // SetGroup returns 0 for a null group, so the dialog does not open when there is no group to
    // take the code.
    if (dlg.SetGroup(group))
        dlg.DoModal();
}

void CGroupCodeCollectDlg::onSaveDefaults()
{
    GroupCodeHost& host = groupCodeHost();
    CGroupCodeEngine* defaults = host.defaults();
    // When the set in use is the defaults themselves there is nothing to copy, and they are just
    // written to their file.
    CGroupCodeEngine* inUse = host.engine();
    if (!defaults)
        return;
    // The set as it is outside the editor: what is edited here and not yet
    // confirmed stays out.
    if (inUse && inUse != defaults)
        *defaults = *inUse;
    host.saveSettings();
    tell(TextTitle, TextSavedAsDefaults, this);
}

// The check state is read after the click has toggled the button. Checked means that another
// pattern was active, so the variant on the image is taken; unchecked means that 1 or 2 was
// active, so they are exchanged. From pattern 3 with the image of 1, successive clicks give 1, 2,
// 1.
void CGroupCodeCollectDlg::onPattern12()
{
    CGroupCodeGroup* group = m_engine->Groups().GetCurrentGroup();
    if (!group)
        return;
    if (m_pattern12.GetCheck())
        group->SetCodePattern(m_pattern12.GetImageId() == ImagePattern2 ? 2 : 1);
    else
        group->SetCodePattern(group->GetCodePattern() == 1 ? 2 : 1);
}

// Ignores the button's check state, so a click on the active pattern leaves it active: Refresh
// checks the button again.
void CGroupCodeCollectDlg::setPattern(int pattern)
{
    if (CGroupCodeGroup* group = m_engine->Groups().GetCurrentGroup())
        group->SetCodePattern(pattern);
}

void CGroupCodeCollectDlg::OnGridClick(int row, int col)
{
    CGroupCodeGroup* group = m_engine ? m_engine->Groups().GetCurrentGroup() : nullptr;
    // A click outside the rows, or without a group, changes nothing and only leads to the Refresh
    // at the end.
    if (group && row >= 0 && row < group->GetItemCount()) {
        // Comes before the switch because the two move calls take no row and work on the current
        // item. A click on the code itself does no more than this.
        group->SetCurrentIndex(row);
        CGroupCodeItem* item = group->GetItemAt(row);
        switch (col) {
        case 0: {
            CPrompt prompt(CLoadStr(TextTitle), this);
            if (prompt.AskYesNo(CLoadStr(TextDeleteCode).arg(item->GetCode())) != 1)
                return;
            group->DeleteItem(row);
            break;
        }
        case 1: group->MoveCurrentUp(); break;
        case 2: group->MoveCurrentDown(); break;
        case 3: item->CycleLineToggle(); break;
        default: break;
        }
        m_grid.Refresh();
    }
    Refresh();
}

BOOL CGroupCodeCollectDlg::OnCommand(UINT id)
{
    // Lets through just the editor's own button commands, so that the group selection before them
    // and the Refresh after them are written once for all.
    switch (id) {
    case IdNewGroup:
    case IdDeleteGroup:
    case IdNewCode:
    case IdSaveDefaults:
    case IdPattern12:
    case IdPattern3:
    case IdPattern4:
    case IdPattern0:
    case IdShowPanel:
        break;
    case IdGroups:
        // Its selection changes come through WindowProc.
        return TRUE;
    default:
        return CXGDialog::OnCommand(id);
    }
    // The commands work on the current group, so the list's selection is taken over first. Without
    // an engine the command ends here, which is why the handlers can use m_engine untested.
    if (!chooseGroup())
        return TRUE;
    CGroupCodeGroup* group = m_engine->Groups().GetCurrentGroup();
    switch (id) {
    case IdNewGroup: onNewGroup(); break;
    case IdDeleteGroup: onDeleteGroup(); break;
    case IdNewCode: onNewCode(); break;
    case IdSaveDefaults: onSaveDefaults(); break;
    case IdPattern12: onPattern12(); break;
    case IdPattern3: setPattern(3); break;
    case IdPattern4: setPattern(4); break;
    case IdPattern0: setPattern(0); break;
    case IdShowPanel:
        if (group)
            group->SetShowPanel(m_showPanel.GetCheck() ? 1 : 0);
        break;
    default: break;
    }
    // Also runs when a command changed nothing: the click itself has toggled a button, and this
    // brings its check state back in line with the group.
    Refresh();
    return TRUE;
}

LRESULT CGroupCodeCollectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handled here because OnCommand receives only the control's id and could not tell a selection
    // change from the list's other notifications.
    if (message == WM_COMMAND && LOWORD(wParam) == IdGroups && HIWORD(wParam) == CBN_SELCHANGE) {
        if (chooseGroup())
            Refresh();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGroupCodeCollectDlg::OnOK()
{
    // The copy that goes back to the program thus has the group shown in the list as its current
    // one.
    chooseGroup();
    CXGDialog::OnOK();
}

void CGroupCodeCollectDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, since the answer may have changed afterwards. The own
    // layout follows the base painting, so its positions are the last ones set.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        layOut();
        m_relayout = false;
    }
}

void CGroupCodeCollectDlg::layOut()
{
    const CRect client = GetClientRect();
    // Goes by the template the dialog was created with and not by the present screen orientation,
    // so template and arrangement stay matched while the dialog is open.
    const bool alt = GetTemplateId() == TemplateId + 1;
    const int m = DlgScaleX(5);
    const int h = DlgScaleY(30);
    const int sq = DlgScaleY(24);
    const int gap = DlgScaleX(2);
    const int top = client.top + GetHeaderHeight() + m;
    const int bottom = client.bottom - GetButtonBarHeight() - m;
    const int codeW = DlgScaleX(80);
    // New code at the right edge.
    m_newCode.MoveWindow(client.right - m - codeW, top, codeW, h);
    const int listH = h;
    const int shift = alt ? 0 : DlgScaleY(10);
    if (alt) {
        // Groups, their commands and the pattern on the left; the codes on
        // the right from the delete button's top to the panel button's bottom.
        const int leftW = 5 * sq + 4 * gap;
        const int x = client.left + m;
        m_groupList.SetWindowPos(x, top, client.right - 2 * m - codeW - x, listH);
        int y = top + listH + m;
        // Five squares and four gaps make leftW, 5 * 24 + 4 * 2 = 128 before scaling. With a
        // margin of 5 the first button gets 61 and the second the remaining 62, so both together
        // end flush with the row of squares.
        const int half = (leftW - m) / 2;
        m_newGroup.MoveWindow(x, y, half, h);
        m_deleteGroup.MoveWindow(x + half + m, y, leftW - half - m, h);
        const int gridTop = y;
        y += h + m;
        m_saveDefaults.MoveWindow(x, y, leftW, h);
        y += h + m;
        m_caption.MoveWindow(x, y, leftW, DlgScaleY(18));
        y += DlgScaleY(18) + m;
        CBtn* row[] = {&m_pattern12, &m_pattern3, &m_pattern4, &m_pattern0, &m_showPanel};
        for (int i = 0; i < 5; ++i)
            row[i]->MoveWindow(x + i * (sq + gap), y, sq, sq);
        const int gridLeft = x + leftW + m;
        // On a low screen the grid still reaches down to the lower edge of the pattern buttons,
        // even past the usual bottom.
        const int gridBottom = std::max(y + sq, bottom);
        m_grid.MoveWindow(gridLeft, gridTop, client.right - DlgScaleX(10) - gridLeft, gridBottom - gridTop);
    } else {
        // Groups above the codes, the pattern below them, new code and
        // save beside them.
        const int x = client.left + m;
        m_groupList.SetWindowPos(x, top, client.right - 2 * m - codeW - x, listH);
        int y = top + listH + m;
        // Three margins are taken off: left, between the two buttons, and right.
        const int half = (client.Width() - 3 * m) / 2;
        m_newGroup.MoveWindow(x, y, half, h);
        m_deleteGroup.MoveWindow(x + half + m, y, half, h);
        y += h + m;
        // Replaces the place at the top right given above: here the button stands one row lower,
        // beside the grid, with the save button under it.
        m_newCode.MoveWindow(client.right - m - codeW, y, codeW, h);
        m_saveDefaults.MoveWindow(client.right - m - codeW, y + h + m, codeW, h);
        const int patternTop = bottom - sq - shift;
        const int captionW = DlgScaleX(60);
        m_caption.MoveWindow(x, patternTop + (sq - DlgScaleY(18)) / 2, captionW, DlgScaleY(18));
        CBtn* row[] = {&m_pattern12, &m_pattern3, &m_pattern4, &m_pattern0, &m_showPanel};
        for (int i = 0; i < 5; ++i)
            row[i]->MoveWindow(x + captionW + m + i * (sq + gap), patternTop, sq, sq);
        const int gridLeft = client.left + DlgScaleX(10);
        const int gridRight = client.right - DlgScaleX(10) - codeW;
        // The higher of two limits wins, so the grid ends at least one margin above the pattern
        // row.
        const int gridBottom = std::min(client.bottom - DlgScaleY(55), patternTop - m);
        // In a very small window the differences can turn negative; the sizes then become 0.
        m_grid.MoveWindow(gridLeft, y, std::max(0, gridRight - gridLeft), std::max(0, gridBottom - y));
    }
    // The code column takes the rest, less room for a vertical scroll bar;
    // the view's own width is not settled until it is shown.
    const int codeColumn = m_grid.GetWindowRect().Width() - 4 * DlgScaleX(20) - DlgScaleX(12) - 4;
    // Unscaled, a grid 300 wide leaves 300 - 80 - 12 - 4 = 204 for the codes. At 150 only 54 would
    // remain, so the minimum of 75 applies.
    m_grid.SetColumnWidth(4, std::max(DlgScaleX(75), codeColumn));
    m_grid.Refresh();
}

// --------------------------------------------------------------- new group

CGroupCodeGroupDlg::CGroupCodeGroupDlg(CWnd* pParent)
    : CXGDialog(alternativeLayout() ? TemplateId + 1 : TemplateId, pParent)
{
}

CGroupCodeGroupDlg::~CGroupCodeGroupDlg() = default;

// Keeps the pointer only; OnOK adds the new group directly to this collection, so it must live as
// long as the dialog.
int CGroupCodeGroupDlg::SetCollection(CGroupCodeCollect* groups)
{
    m_groups = groups;
    return 1;
}

BOOL CGroupCodeGroupDlg::OnInitDialog()
{
    frameDialog(*this, TextNewGroupTitle, QStringLiteral("GroupCodes.htm"));
    m_name.Create(this, CRect(), IdName);
    m_source.Create(this, CRect(0, 0, 10, DlgScaleY(150)), IdSource);
    m_info.Create(this, CRect(), IdInfo, QString());
    CXGDialog::OnInitDialog();
    m_name.EnableWindow(TRUE);
    m_name.Init(CEditEx::StyleLimit256);

    GroupCodeHost& host = groupCodeHost();
    // Holds plain pointers to groups owned by the host's sets, so those sets must not change while
    // the dialog is open. The item data is an index into this vector, with -1 for the entry
    // without a source.
    m_sources.clear();
    m_source.ResetContent();
    m_source.AddItem(CLoadStr(TextNoSource), -1);
    // Reads the host's sets and not the editor's working copy, so a group just added in the editor
    // is not offered as a source before the editor is confirmed. A null set adds nothing.
    auto addAll = [this](const CGroupCodeEngine* set, const QString& where) {
        for (int g = 0; set && g < set->Groups().GetGroupCount(); ++g) {
            const CGroupCodeGroup* group = set->Groups().GetGroupAt(g);
            m_source.AddItem(QStringLiteral("%1 (%2)").arg(group->GetName(), where), int(m_sources.size()));
            m_sources.push_back(group);
        }
    };
    // Without a project only the program-wide groups are offered.
    if (const CGroupCodeEngine* project = host.projectEngine())
        addAll(project, host.projectPath());
    addAll(host.defaults(), QStringLiteral("Settings.xml"));
    // Preselects the entry without a source, so a group is copied only when the user picks one.
    m_source.SetCurSel(0);
    UpdateInfo();
    m_name.SetFocus();
    m_relayout = true;
    return FALSE;
}

// Null stands for no source: it results from the -1 entry, from an empty selection and from an
// index outside the vector.
const CGroupCodeGroup* CGroupCodeGroupDlg::chosenSource() const
{
    const int sel = m_source.GetCurSel();
    const int data = sel >= 0 ? int(m_source.GetItemData(sel)) : -1;
    return data >= 0 && data < int(m_sources.size()) ? m_sources[size_t(data)] : nullptr;
}

void CGroupCodeGroupDlg::UpdateInfo()
{
    const CGroupCodeGroup* source = chosenSource();
    if (!source)
        m_info.SetWindowText(CLoadStr(TextNoSourceInfo));
    else
        m_info.SetWindowText(CLoadStr(TextSourceInfo).arg(source->GetItemCount()).arg(m_source.GetSelText()));
}

void CGroupCodeGroupDlg::OnOK()
{
    if (!m_groups)
        return;
    int message = 0;
    // The collection decides whether the name is acceptable and supplies the number of the text to
    // show. After a refusal the base OnOK is not called, so the dialog stays open with the entry.
    if (!m_groups->AddGroup(m_name.GetWindowText(), nullptr, chosenSource(), &message)) {
        refuse(TextBadNameTitle, message, this, m_name);
        return;
    }
    CXGDialog::OnOK();
}

LRESULT CGroupCodeGroupDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Only a changed selection updates the information text; everything else goes on to the base
    // class.
    if (message == WM_COMMAND && LOWORD(wParam) == IdSource && HIWORD(wParam) == CBN_SELCHANGE) {
        UpdateInfo();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGroupCodeGroupDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        const CRect client = GetClientRect();
        const int m = DlgScaleX(6);
        const int line = DlgScaleY(24);
        const int w = client.Width() - 2 * m;
        int y = client.top + GetHeaderHeight() + m;
        m_name.MoveWindow(client.left + m, y, w, line);
        y += line + m;
        m_source.SetWindowPos(client.left + m, y, w, line);
        y += line + m;
        // The information text takes the height left above the button bar, but no less than one
        // line.
        m_info.MoveWindow(client.left + m, y, w, std::max(line, client.bottom - GetButtonBarHeight() - m - y));
        m_relayout = false;
    }
}

// ---------------------------------------------------------------- new code

CGroupCodeItemDlg::CGroupCodeItemDlg(CWnd* pParent)
    : CXGDialog(alternativeLayout() ? TemplateId + 1 : TemplateId, pParent)
{
}

CGroupCodeItemDlg::~CGroupCodeItemDlg() = default;

// The result tells the caller whether opening the dialog makes sense; onNewCode depends on it.
int CGroupCodeItemDlg::SetGroup(CGroupCodeGroup* group)
{
    m_group = group;
    return group ? 1 : 0;
}

// An id that is not listed yields the spline button.
CBtn& CGroupCodeItemDlg::Button(UINT id)
{
    switch (id) {
    case IdLookup: return m_lookup;
    case IdNoLine: return m_noLine;
    case IdLine: return m_line;
    default: return m_spline;
    }
}

BOOL CGroupCodeItemDlg::OnInitDialog()
{
    frameDialog(*this, TextNewCodeTitle, QStringLiteral("GroupCodes.htm"));
    m_code.Create(this, CRect(), IdCode);
    m_caption.Create(this, CRect(), IdCaption, QString());
    CXGDialog::OnInitDialog();
    m_code.EnableWindow(TRUE);
    m_code.Init(CEditEx::StyleLimit256);
    makeButtons(this, {
        {&m_lookup, IdLookup, 0, 16434, 16435, 0},
        {&m_noLine, IdNoLine, ImageNoLine, 16436, 0, 1},
        {&m_line, IdLine, ImageLine, 16437, 0, 1},
        {&m_spline, IdSpline, ImageSpline, 16438, 0, 1},
    });
    Refresh();
    m_code.SetFocus();
    m_relayout = true;
    return FALSE;
}

// The three buttons mirror m_toggle, which makes them exclusive: 0 is no line, 1 a line, 3 a
// spline. A value of 2 would check none of them.
void CGroupCodeItemDlg::Refresh()
{
    m_caption.SetWindowText(CLoadStr(TextNewCodeCaption) + QLatin1Char(' ') + (m_group ? m_group->GetName() : QString()));
    m_noLine.SetCheck(m_toggle == 0);
    m_line.SetCheck(m_toggle == 1);
    m_spline.SetCheck(m_toggle == 3);
}

namespace {

// The library's connect column: Y in either case, or the 1 that the
// attribute dialog writes there for "Connect points".
bool IsConnectFlag(const QString& field)
{
    const QString flag = field.trimmed();
    return flag.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0 || flag == QStringLiteral("1");
}

} // namespace

void CGroupCodeItemDlg::onLookup()
{
    GroupCodeHost& host = groupCodeHost();
    QString code = m_code.GetWindowText();
    // The code is passed by reference and may come back changed; only a result of 1 puts it into
    // the field. Otherwise the typed text and the line choice stay.
    if (host.translateAutomapCode(code) == 1) {
        m_code.SetWindowText(code);
        const AutomapCollectionQV* automap = host.automap();
        const AutomapObjectQV* entry = automap ? automap->Find(code) : nullptr;
        // An entry without a record leaves the line choice alone. Otherwise " y " or "1" gives a
        // line, and any other text, even an empty one, gives no line; a spline is never chosen
        // here.
        if (entry && !entry->GetRecord().isEmpty())
            m_toggle = IsConnectFlag(entry->GetField(AutomapObjectQV::FieldConnect)) ? 1 : 0;
    }
    Refresh();
}

BOOL CGroupCodeItemDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdLookup: onLookup(); return TRUE;
    // A line button sets the value and lets Refresh uncheck the others. A second click on the same
    // button therefore keeps it checked.
    case IdNoLine: m_toggle = 0; Refresh(); return TRUE;
    case IdLine: m_toggle = 1; Refresh(); return TRUE;
    case IdSpline: m_toggle = 3; Refresh(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CGroupCodeItemDlg::OnOK()
{
    if (!m_group)
        return;
    int message = 0;
    // The group judges the code. A refused one is reported and selected for retyping while the
    // dialog stays open, with the line choice kept.
    if (!m_group->AddItem(m_code.GetWindowText(), m_toggle, nullptr, &message)) {
        refuse(TextBadCodeTitle, message, this, m_code);
        return;
    }
    CXGDialog::OnOK();
}

void CGroupCodeItemDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        const CRect client = GetClientRect();
        const int m = DlgScaleX(6);
        const int line = DlgScaleY(24);
        const int h = DlgScaleY(34);
        const int w = client.Width() - 2 * m;
        int y = client.top + GetHeaderHeight() + m;
        m_caption.MoveWindow(client.left + m, y, w, line);
        y += line + m;
        const int lookupW = DlgScaleX(90);
        m_code.MoveWindow(client.left + m, y, w - lookupW - m, line);
        // The button is taller than the field, so it is raised by half the difference to share its
        // centre line: (34 - 24) / 2 = 5 before scaling.
        m_lookup.MoveWindow(client.right - m - lookupW, y - (h - line) / 2, lookupW, h);
        y += h + m;
        CBtn* row[] = {&m_noLine, &m_line, &m_spline};
        for (int i = 0; i < 3; ++i)
            row[i]->MoveWindow(client.left + m + i * (h + m), y, h, h);
        m_relayout = false;
    }
}
