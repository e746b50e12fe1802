/*
 * Lists alignments in a grid and runs the commands on the chosen one. FillList rebuilds the rows
 * through addDocumentRows, which stores an object pointer in each row, and the click handlers turn
 * that pointer back into an object. The shared state is m_chosen: it decides which row is
 * selected, whether delete and edit are enabled, and what OnEdit opens. The buttons do not follow
 * it by themselves, so updateButtons has to run after a change of choice, and FillList after
 * entries are added, removed or folded.
 */
#include "roads/AlignmentDlg.h"

#include <QFileInfo>
#include <algorithm>

#include "design/AlignmentCollectionQV.h"
#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/LXDocQV.h"
#include "platform/graphics/Kit.h"
#include "roads/RoadsHost.h"
#include "stakeout/StkManager.h"
#include "tools/ProjectFiles.h"
#include "tools/lx/LXElements.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

enum Text {
    TextNewName = 20121, TextNewTitle = 20122, TextAskName = 20123, TextExistsTitle = 20127, TextExists = 20128,
    TextTitle = 20129, TextNewTip = 20131, TextEditTip = 20133, TextDeleteTip = 20135, TextMapTip = 20139,
    TextDeleteTitle = 20144, TextAskDelete = 20145, TextNew = 92417, TextEdit = 92418, TextDelete = 92419,
    TextMap = 20139,
};
constexpr int kImageNew = 3094, kImageDelete = 3095, kImageDeleteDisabled = 3201, kImageEdit = 3566,
              kImageEditDisabled = 3567, kImageMap = 2712, kImageMapDisabled = 3199;
constexpr int kImageList = 430, kRowOpen = 27, kRowClosed = 26, kRowAlignment = 28;
constexpr COLORREF kGroupGrey = RGB(234, 234, 234);
// The group of an alignment: its parent, as the reader makes it, or the
// parent of the group's map.
Alignments* groupOf(const Object* alignment)
{
    Object* parent = alignment ? alignment->getParent() : nullptr;
    if (auto* group = dynamic_cast<Alignments*>(parent))
        return group;
    return parent ? dynamic_cast<Alignments*>(parent->getParent()) : nullptr;
}

} // namespace

CAlignmentDlg::CAlignmentDlg(StkManager* manager, CWnd* parent)
    : CXGDialog(TemplateId, parent), m_manager(manager), m_grid(std::make_unique<CGridCtrl>())
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != XGDlg::IdMainGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow);
        else if (nm->hdr.code == NM_DBLCLK)
            OnGridDblClick(nm->iRow);
        return 0;
    });
}

CAlignmentDlg::~CAlignmentDlg()
{
    if (IsCreated())
        DestroyWindow();
}

CBtn& CAlignmentDlg::Button(UINT id)
{
    switch (id) {
    case IdNew: return m_new;
    case IdDelete: return m_delete;
    case IdEdit: return m_edit;
    default: return m_map;
    }
}

BOOL CAlignmentDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetMainGrid(m_grid.get());
    SetHelpPage(QStringLiteral("roads.htm"));
    CXGDialog::OnInitDialog();
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    const struct
    {
        CBtn* button;
        UINT id;
        int image, disabled, tip, caption;
    } buttons[] = {{&m_new, IdNew, kImageNew, 0, TextNewTip, TextNew},
                   {&m_delete, IdDelete, kImageDelete, kImageDeleteDisabled, TextDeleteTip, TextDelete},
                   {&m_edit, IdEdit, kImageEdit, kImageEditDisabled, TextEditTip, TextEdit},
                   {&m_map, IdMap, kImageMap, kImageMapDisabled, TextMapTip, TextMap}};
    for (const auto& b : buttons) {
        b.button->AddButton(this, b.id, 0, CRect(), b.image, CLoadStr(b.tip), 0, 16, 1);
        if (b.disabled)
            b.button->SetDisabledImage(b.disabled);
        b.button->SetWindowText(CLoadStr(b.caption));
    }
    m_images.Create(kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_preview.Create(this, CRect(), IdPreview);
    m_preview.AttachView();
    NDCModel* model = SceneModel();
    // The preview shows the scene by including the model's scene segment in its own, so both keys
    // must be valid. Open and close have to stay paired, as the handedness and the include apply
    // to the segment that is open.
    if (hk::IsValidKey(m_preview.GetSegmentKey()) && model && hk::IsValidKey(model->GetSceneKey())) {
        hk::OpenSegmentByKey(m_preview.GetSegmentKey());
        hk::SetHandedness(QStringLiteral("right"));
        hk::IncludeSegmentByKey(model->GetSceneKey());
        hk::CloseSegment();
    }
    if (NDCView* view = NDCView::GetMainView())
        view->SafeUpdate(0);
    FillList();
    updateButtons();
    m_new.SetFocus();
    // FillList lays the controls out and clears this flag, so setting it again makes the next
    // paint lay them out once more.
    m_layoutPending = true;
    return FALSE;
}

void CAlignmentDlg::ShowForWorkArea()
{
    Object* workArea = roadsHost().WorkAreaObject();
    // A work area of another kind clears the choice. The choice is kept even when there is no
    // window yet, and the FillList in OnInitDialog then looks for its row.
    m_chosen = workArea && workArea->getKind() == LXK_Alignment ? workArea : nullptr;
    FillList();
    updateButtons();
}

void CAlignmentDlg::ForgetAlignment(const AlignmentQV* alignment)
{
    if (alignment && m_chosen == alignment) {
        m_chosen = nullptr;
        // The rows hold the alignment as item data.
        if (IsCreated())
            m_grid->DeleteAllItems();
        updateButtons();
    }
}

void CAlignmentDlg::Clear()
{
    m_chosen = nullptr;
    if (IsCreated())
        m_grid->DeleteAllItems();
    updateButtons();
}

void CAlignmentDlg::FillList()
{
    if (!IsCreated())
        return;
    CGridCtrl& grid = *m_grid;
    grid.DeleteAllItems();
    grid.SetImageList(&m_images);
    grid.SetColumnCount(1);
    grid.SetFixedRowCount(0);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetEditable(FALSE);
    // Stays -1 when the chosen alignment gets no row, as when its group is closed, and then no row
    // is selected.
    int chosenRow = -1;
    const QString project = roadsHost().ProjectText();
    if (LXDocQV* design = roadsHost().ProjectDesign()) {
        AlignmentsCollectionQV* groups = design->GetAlignmentsCollection();
        // An empty design is given one group named after the project, because OnNew puts a new
        // alignment into the first group and does nothing without one.
        if (groups->count() == 0) {
            auto* group = new Alignments(groups);
            group->setName(project);
            group->CreateNDCSegment(project);
            groups->setAt(project, group);
        }
        addDocumentRows(design, project, &chosenRow);
    }
    for (LXDocQV* doc : roadsHost().BackgroundDesigns())
        if (doc)
            addDocumentRows(doc, CProjectFiles::GetFileNameFromPath(doc->GetLXDocFileName()), &chosenRow);
    if (chosenRow >= 0) {
        grid.SetSelectedRange(chosenRow, 0, chosenRow, 0, FALSE);
        grid.SetFocusCell(chosenRow, 0);
    }
    grid.Refresh();
    // layout clears the flag when it gets through. If it returns early because the controls are
    // not there yet, the flag stays set and OnPaint tries again.
    m_layoutPending = true;
    layout();
}

// Adds a grey row for each group and, under an open one, a row for each alignment: an open group
// of three gives four rows, a closed one gives one. chosenRow is written only when the chosen
// alignment gets a row, so the caller's -1 survives otherwise.
void CAlignmentDlg::addDocumentRows(LXDocQV* doc, const QString& text, int* chosenRow)
{
    CGridCtrl& grid = *m_grid;
    for (Object* o : doc->GetAlignmentsCollection()->map()) {
        auto* group = dynamic_cast<Alignments*>(o);
        if (!group)
            continue;
        const int row = grid.InsertRow(text);
        grid.SetItemBkColour(row, 0, kGroupGrey);
        grid.SetItemImage(row, 0, group->IsOpen() ? kRowOpen : kRowClosed);
        grid.SetItemData(row, 0, LPARAM(group));
        if (!group->IsOpen())
            continue;
        const NameMap& alignments = group->alignment()->map();
        for (auto it = alignments.constBegin(); it != alignments.constEnd(); ++it) {
            const int r = grid.InsertRow(it.key());
            grid.SetItemImage(r, 0, kRowAlignment);
            grid.SetItemData(r, 0, LPARAM(it.value()));
            if (it.value() == m_chosen && chosenRow)
                *chosenRow = r;
        }
    }
}

void CAlignmentDlg::updateButtons()
{
    // ShowForWorkArea, Clear and ForgetAlignment can run before OnInitDialog has made the buttons.
    // New and map view do not depend on a choice, so they are not touched here.
    if (!m_delete.IsCreated())
        return;
    m_delete.EnableWindow(m_chosen ? TRUE : FALSE);
    m_edit.EnableWindow(m_chosen ? TRUE : FALSE);
}

// ---------------------------------------------------------------- choosing

void CAlignmentDlg::OnGridClick(int row)
{
    if (row < 0 || row >= m_grid->GetRowCount())
        return;
    auto* o = reinterpret_cast<Object*>(m_grid->GetItemData(row, 0));
    // The row holds a bare pointer that does not keep its object alive, so it is looked up among
    // the live objects before the first call through it.
    if (!o || !IsLiveObject(o))
        return;
    if (o->getKind() == LXK_Alignment) {
        m_chosen = o;
        roadsHost().SetWorkAreaObject(o);
        // Choosing an alignment changes no rows, so a refresh is enough here, while folding a
        // group changes them and needs FillList.
        m_grid->Refresh();
        roadsHost().RedrawMap();
    } else if (auto* group = dynamic_cast<Alignments*>(o)) {
        // A group stays open over its chosen alignment.
        const bool holdsChosen = m_chosen && groupOf(m_chosen) == group;
        if (!holdsChosen)
            group->SetOpen(!group->IsOpen());
        roadsHost().RedrawMap();
        FillList();
    }
    updateButtons();
}

void CAlignmentDlg::OnGridDblClick(int row)
{
    if (row < 0 || row >= m_grid->GetRowCount())
        return;
    auto* o = reinterpret_cast<Object*>(m_grid->GetItemData(row, 0));
    if (!o || !IsLiveObject(o) || o->getKind() != LXK_Alignment)
        return;
    m_chosen = o;
    OnEdit();
}

// ---------------------------------------------------------------- commands

void CAlignmentDlg::OnEdit()
{
    if (!m_chosen || !m_manager)
        return;
    HideModeless();
    m_manager->ShowAlignSettings(m_chosen, 1);
}

// Asks until it gets a name that is new to the group or the user cancels. Only a made alignment
// leads on to OnEdit.
void CAlignmentDlg::OnNew()
{
    LXDocQV* design = roadsHost().ProjectDesign();
    // The conditional yields a temporary, and binding it to a const reference keeps it alive to
    // the end of the function.
    const NameMap& groups = design ? design->GetAlignmentsCollection()->map() : NameMap();
    auto* group = groups.isEmpty() ? nullptr : dynamic_cast<Alignments*>(groups.first());
    if (!group)
        return;
    // The count gives a proposal, not a free name: with alignments numbered 1 and 3 the count is
    // 2, so 3 is proposed, find sees that it is taken and the question comes again.
    QString name = CLoadStr(TextNewName).arg(group->alignment()->count() + 1);
    const QString title = CLoadStr(TextNewTitle).arg(group->getName());
    AlignmentQV* made = nullptr;
    for (;;) {
        CPrompt prompt(title, this, 4);
        if (prompt.AskText(CLoadStr(TextAskName), name) != IDOK)
            break;
        name = prompt.GetInputText();
        if (!name.isEmpty() && !group->alignment()->find(name)) {
            made = new AlignmentQV(group);
            made->InitNew(group, name);
            m_chosen = made;
            FillList();
            updateButtons();
            break;
        }
        CPrompt message(CLoadStr(TextExistsTitle), this, 4);
        message.ShowMessage(QStringLiteral("%1%2.").arg(CLoadStr(TextExists), name));
    }
    // Left until after the loop, so the name prompt, which has this dialog as its parent, is
    // destroyed before OnEdit hides the dialog.
    if (made)
        OnEdit();
}

void CAlignmentDlg::OnDelete()
{
    auto* alignment = dynamic_cast<AlignmentQV*>(m_chosen);
    if (!alignment)
        return;
    // Fetched while the alignment still exists, because both its map and the document to save are
    // reached through the group.
    Alignments* group = groupOf(alignment);
    if (!group)
        return;
    AlignmentCollectionQV* map = group->alignment();
    CPrompt prompt(CLoadStr(TextDeleteTitle), this, 4);
    if (prompt.Prompt(CLoadStr(TextAskDelete).arg(alignment->getName())) != IDOK)
        return;
    // The map is keyed by name, so the key is found from the pointer before the entry is taken
    // out. The map, m_chosen and the work area must let go before the delete, or they would be
    // left with a dead pointer.
    map->take(map->map().key(alignment));
    m_chosen = nullptr;
    roadsHost().SetWorkAreaObject(nullptr);
    // Everything that keeps the alignment hears of it as it goes.
    delete alignment;
    // The file written is that of the document holding the group, which can be a background
    // document. When the save fails the user is told, and the alignment is already gone from
    // memory.
    if (auto* doc = dynamic_cast<LXDocQV*>(group->GetLXDocParent())) {
        if (doc->SaveToFile(doc->GetLXDocFileName(), 1, 0, 0, 1, 1, 1) != 1) {
            CPrompt failed(CLoadStr(TextDeleteTitle), this, 4);
            failed.ShowMessage(CLoadStr(92416).arg(doc->GetLXDocFileName()));
        }
    }
    FillList();
    updateButtons();
}

void CAlignmentDlg::OnMapView()
{
    // Without a valid preview segment the dialog stays up and the map view bar is not shown.
    if (!hk::IsValidKey(m_preview.GetSegmentKey()))
        return;
    HideModeless();
    roadsHost().ShowMapViewBar(this);
}

void CAlignmentDlg::OnCancel()
{
    roadsHost().RedrawMap();
    HideModeless();
    roadsHost().RestoreFullScreen();
    roadsHost().ShowMainMenu();
}

LRESULT CAlignmentDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdEdit: OnEdit(); return 0;
        case IdNew: OnNew(); return 0;
        case IdMap: OnMapView(); return 0;
        case IdDelete: OnDelete(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- layout

void CAlignmentDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the test below uses the state that held on entry even
    // if painting changes it.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutPending)
        layout();
}

void CAlignmentDlg::layout()
{
    if (!m_new.IsCreated() || !m_preview.IsCreated())
        return;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    const int w = rect.Width(), h = rect.Height(), b = DlgScaleY(32);
    const int listW = 2 * (w / 3);
    m_grid->MoveWindow(rect.left + 3, rect.top + 3, listW, h / 2);
    // The client area of a grid just moved may still be the old one.
    m_grid->SetColumnWidth(0, std::max(1, listW - DlgScaleX(3)));
    m_preview.EnableWindow(TRUE);
    m_preview.MoveWindow(rect.left + 2, rect.top + h / 2 + 4, listW, std::max(1, b + h / 2 - 8));
    // With a left edge of 0 and a width of 320, w / 3 is 106: the list is 212 wide and ends at
    // 215, and the buttons run from 222 to 316.
    const int x = rect.right - (w / 3 - 8), bw = std::max(1, w / 3 - 12);
    int y = rect.top + 4;
    for (CWnd* c : {static_cast<CWnd*>(&m_edit), static_cast<CWnd*>(&m_new), static_cast<CWnd*>(&m_delete),
                    static_cast<CWnd*>(&m_map)}) {
        c->MoveWindow(x, y, bw, b);
        // With b at 32 the four buttons stand 4, 37, 70 and 103 below the top, and the close
        // button, if there is one, follows at 136.
        y += b + 1;
    }
    if (CBottomButton* close = GetRightButton())
        close->MoveWindow(x, y, bw, b);
    m_layoutPending = false;
}
