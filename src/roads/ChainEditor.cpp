/*
 * Edits the ordered point names of a chain, lists them in a grid and draws the chain highlighted
 * in the scene. SetChain comes before any edit, since it sets the chain and the copy for undoing.
 * Picked points and the points of a chosen line both pass through AddPointByName, and changes are
 * followed by FillGrid, which also redraws the scene, and UpdateButtons. OK and Cancel both end in
 * Finish, which lets go of the chain and reports the change of its start direction to the
 * alignment editor.
 */
#include "roads/ChainEditor.h"

#include "design/AlignmentQV.h"
#include "design/ChainQV.h"
#include "design/LXDocQV.h"
#include "design/ProfAlignCollectionQV.h"
#include "design/ProfAlignQV.h"
#include "design/Profile.h"
#include "design/ProfileCollection.h"
#include "platform/graphics/Kit.h"
#include "roads/AlignEditor.h"
#include "roads/RoadScene.h"
#include "roads/RoadTexts.h"
#include "roads/RoadsHost.h"
#include "tools/QvConst.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/PVI.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "view/NDCModel.h"
#include "view/SceneAccess.h"

namespace {

constexpr int kImageList = 430;
constexpr int kPickAccepted = 2382;
CChainEditor* g_current = nullptr;

// Looks the name up in the document the chain belongs to. Null means no chain, no such document or
// no point of that name.
const CgPoint* findPoint(const ChainQV* chain, const QString& name)
{
    const auto* doc = chain ? dynamic_cast<const LXDocQV*>(chain->GetLXDocParent()) : nullptr;
    return doc ? doc->FindPoint(name) : nullptr;
}

} // namespace

CChainEditor::CChainEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent), m_grid(std::make_unique<CGridCtrl>())
{
    g_current = this;
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == XGDlg::IdMainGrid && nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow);
        return 0;
    });
}

CChainEditor::~CChainEditor()
{
    // A newer editor may have registered itself since. Its entry must survive the end of this one.
    if (g_current == this)
        g_current = nullptr;
}

CChainEditor* CChainEditor::Current()
{
    return g_current;
}

BOOL CChainEditor::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(m_grid.get());
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_selectLine.Initialize(this, IdSelectLine, 657, CLoadStr(20785), 0, 32);
    m_pick.Initialize(this, IdPick, 633, CLoadStr(20786), 0, 32);
    m_clear.Initialize(this, IdClear, 695, CLoadStr(20787), 0, 32);
    m_delete.Initialize(this, IdDelete, 0, CLoadStr(20788), 0, 32);
    m_delete.SetWindowText(CLoadStr(20789));
    m_images.Create(kImageList, 16, RGB(255, 255, 255));
    m_images.ScaleTo(DlgScaleX(16));
    m_grid->SetImageList(&m_images);
    m_selectedRow = 0;
    FillGrid();
    UpdateButtons();
    return FALSE;
}

void CChainEditor::SetChain(ChainQV* chain, AlignmentQV* alignment, CAlignEditor* editor)
{
    m_chain = chain;
    m_alignment = alignment;
    m_editor = editor;
    // The copy belongs to this dialog, the chain itself does not. With a null chain there is no
    // copy, and the grid shows its header only.
    m_saved = chain ? std::make_unique<ChainQV>(*chain) : nullptr;
    m_selectedRow = 0;
    FillGrid();
    UpdateButtons();
}

void CChainEditor::AddPoints(const QList<Pnt>& points)
{
    // The points are added without a refresh, so the grid and the scene are rebuilt once and not
    // for each point.
    for (const Pnt& p : points)
        AddPointByName(p.GetIdTxt(), false);
    // SelectLine hid the dialog while the line was being chosen.
    ShowModeless(1);
    FillGrid();
    UpdateButtons();
}

void CChainEditor::AddPointByName(const QString& name, bool refresh)
{
    // A name is taken once only: adding A, B, C, A gives A, B, C, so a chain can't be closed by
    // naming its first point again.
    if (!m_chain || name.isEmpty() || m_chain->pointNames().contains(name))
        return;
    m_chain->pointNames().append(name);
    if (refresh) {
        FillGrid();
        UpdateButtons();
    }
}

bool CChainEditor::CanAccept() const
{
    return m_chain && !m_chain->pointNames().isEmpty() && m_chain->AllPointsExist();
}

void CChainEditor::UpdateButtons()
{
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(CanAccept() ? TRUE : FALSE);
    // SetChain can run before OnInitDialog has made the button. Row 0 is the header and stands for
    // no selection.
    if (m_delete.IsCreated())
        m_delete.EnableWindow(m_selectedRow > 0 ? TRUE : FALSE);
}

void CChainEditor::FillGrid()
{
    CGridCtrl& grid = *m_grid;
    grid.DeleteAllItems();
    grid.SetColumnCount(3);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(0);
    grid.SetListMode(TRUE);
    grid.SetSingleRowSelection(TRUE);
    grid.SetEditable(FALSE);
    grid.SetDefaultRowHeight(DlgScaleY(18));
    grid.SetRowCount(1);
    grid.SetItemText(0, 0, CLoadStr(20790));
    grid.SetItemText(0, 1, CLoadStr(20791));
    grid.SetItemText(0, 2, CLoadStr(20792));
    if (m_chain) {
        // A name without a point still gets its row, marked as missing. Grid row r therefore shows
        // name r - 1, which DeleteSelected counts on.
        for (const QString& name : m_chain->pointNames()) {
            const int row = grid.InsertRow(name);
            if (const CgPoint* p = findPoint(m_chain, name)) {
                grid.SetItemImage(row, 0, p->getPointGeometry() == 2 ? ImageArcPoint : ImagePoint);
                grid.SetItemText(row, 1, roadtext::Length(p->getNorthing()));
                grid.SetItemText(row, 2, roadtext::Length(p->getEasting()));
            } else {
                grid.SetItemImage(row, 0, ImageMissing);
            }
        }
    }
    // The list may have become shorter: with row 4 selected and two names left there are 3 rows,
    // and the selection goes back to 0.
    if (m_selectedRow >= grid.GetRowCount())
        m_selectedRow = 0;
    grid.Refresh();
    // The column widths depend on the new texts, so the next paint has to run Layout again.
    m_layoutDirty = true;
    Invalidate(FALSE);
    Draw(false);
}

void CChainEditor::Draw(bool clearOnly)
{
    if (!roadscene::OpenAlignment())
        return;
    // The old highlight is emptied before anything is drawn, otherwise removed points would stay
    // visible. With clearOnly set, it ends there.
    hk::FlushContents(QStringLiteral("selected"), QStringLiteral("everything"));
    if (!clearOnly && m_chain) {
        hk::OpenSegment(QStringLiteral("selected"));
        hk::SetColorByIndex(QStringLiteral("geometry"), 1);
        m_chain->DrawGeometry();
        hk::CloseSegment();
    }
    roadscene::CloseAlignment();
    RefreshSceneView();
}

BOOL CChainEditor::OnCommand(UINT id)
{
    switch (id) {
    case IdPick: PickPoints(); return TRUE;
    case IdSelectLine: SelectLine(); return TRUE;
    case IdDelete: DeleteSelected(); return TRUE;
    case IdClear: ClearPoints(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CChainEditor::PickPoints()
{
    // The callback holds a bare pointer to this dialog, which is why Finish ends the picking mode
    // before the chain is released.
    roadsHost().EnterSelectPoint(1, CLoadStr(TextPickPrompt),
                                 [this](int code, const Pnt* point) { return OnPointPicked(code, point); });
    HideModeless();
}

int CChainEditor::OnPointPicked(int code, const Pnt* point)
{
    // An accepted pick leaves the mode switched on, so that further points can follow. Any other
    // code ends it.
    if (code != kPickAccepted)
        roadsHost().EnterSelectPoint(0, QString(), nullptr);
    else if (point)
        AddPointByName(point->GetIdTxt(), true);
    ShowModeless(1);
    return 0;
}

void CChainEditor::SelectLine()
{
    // The dialog stays open if the host did not begin a selection.
    if (roadsHost().SelectLineForChain())
        HideModeless();
}

void CChainEditor::OnGridClick(int row)
{
    m_selectedRow = row >= 1 && row < m_grid->GetRowCount() ? row : 0;
    UpdateButtons();
}

void CChainEditor::DeleteSelected()
{
    if (!m_chain || m_selectedRow < 1 || m_selectedRow > m_chain->pointNames().size())
        return;
    // A copy of the name is kept, since a reference into the list would not outlast the removal.
    const QString name = m_chain->pointNames().at(m_selectedRow - 1);
    CPrompt prompt(CLoadStr(TextDeleteTitle), this);
    if (prompt.AskYesNo(CLoadStr(TextAskDelete).arg(name), 1) != IDOK)
        return;
    m_chain->pointNames().removeOne(name);
    m_selectedRow = 0;
    FillGrid();
    UpdateButtons();
}

void CChainEditor::ClearPoints()
{
    if (!m_chain)
        return;
    CPrompt prompt(CLoadStr(TextClearTitle), this);
    if (prompt.AskYesNo(CLoadStr(TextAskClear), 1) != IDOK)
        return;
    m_chain->pointNames().clear();
    m_selectedRow = 0;
    FillGrid();
    UpdateButtons();
}

QString CChainEditor::DefaultProfileName() const
{
    const ProfileCollection* profiles = m_alignment ? m_alignment->GetProfiles() : nullptr;
    // Numbers are tried upwards from 1: if profiles 1 and 2 exist, the result is number 3. Without
    // an alignment number 1 is free at once.
    for (int n = 1;; ++n) {
        const QString name = CLoadStr(TextDefaultName).arg(n);
        if (!profiles || !profiles->find(name))
            return name;
    }
}

ProfAlignQV* CChainEditor::MakeProfile(const QString& name)
{
    // Everything is checked before the first object is made, so a refused call leaves no
    // half-built profile behind.
    if (!m_alignment || !m_chain || name.isEmpty() || m_alignment->GetProfiles()->find(name))
        return nullptr;
    ProfileCollection* profiles = m_alignment->GetProfiles();
    auto* profile = new Profile(profiles);
    profile->setName(name);
    // The profile and its one vertical alignment are stored under the same name, each in its own
    // collection.
    profiles->setAt(name, profile);
    auto* vertical = new ProfAlignQV(profile->GetProfAlignCollection());
    vertical->setName(name);
    profile->GetProfAlignCollection()->setAt(name, vertical);
    m_alignment->SetCurrentProfile(vertical, name);

    // The alignment's computed station is preferred. The chain's own start station comes next,
    // then 0.
    double station = m_alignment->GetElementStartStation(m_chain);
    if (station == NOVALUE)
        station = m_chain->hasValue_StaStart() ? m_chain->getStaStart() : 0.0;
    const CgPoint* previous = nullptr;
    for (const QString& n : m_chain->pointNames()) {
        const CgPoint* p = findPoint(m_chain, n);
        // A missing point gets no PVI and `previous` stays, so the next distance runs straight
        // across the gap.
        if (!p)
            continue;
        // Starting at 100 with distances of 50 and 60, three points get the stations 100, 150 and
        // 210.
        if (previous)
            station += dist(previous->getPnt(), p->getPnt(), 0);
        auto* pvi = new PVI(vertical);
        pvi->setElevation(p->getElevation());
        pvi->setStation(station);
        vertical->PVIElements().append(pvi);
        previous = p;
    }
    return vertical;
}

void CChainEditor::AskForProfile()
{
    QString name = DefaultProfileName();
    for (;;) {
        CPrompt ask(CLoadStr(TextNameTitle), this);
        // Leaving this prompt only skips the profile; OnOK still accepts the edited chain.
        if (!ask.AskText(CLoadStr(TextAskName), name, 0))
            return;
        name = ask.GetInputText().trimmed();
        if (name.isEmpty()) {
            name = DefaultProfileName();
            continue;
        }
        if (!m_alignment || !m_alignment->GetProfiles()->find(name)) {
            MakeProfile(name);
            return;
        }
        // An existing profile is never replaced: the user names another.
        CPrompt taken(CLoadStr(TextNameTitle), this);
        taken.ShowMessage(CLoadStr(TextNameTaken).arg(name));
    }
}

void CChainEditor::OnOK()
{
    if (!CanAccept())
        return;
    CPrompt prompt(CLoadStr(TextProfileTitle), this);
    if (prompt.AskYesNo(CLoadStr(TextAskProfile), 1) == IDOK)
        AskForProfile();
    Finish();
}

void CChainEditor::OnCancel()
{
    if (m_chain && m_saved)
        *m_chain = *m_saved;
    Finish();
}

void CChainEditor::Finish()
{
    double change = 0.0;
    // This needs both states and so comes before the copy is released. After Cancel the two are
    // alike and the change is 0.
    if (m_saved && m_chain)
        change = m_chain->GetStartDirection() - m_saved->GetStartDirection();
    m_saved.reset();
    roadsHost().EnterSelectPoint(0, QString(), nullptr);
    Draw(true);
    HideModeless();
    ChainQV* chain = m_chain;
    // The chain is let go before the editor is told, so this dialog keeps no pointer to it during
    // the callback, whatever happens to the element there.
    m_chain = nullptr;
    m_selectedRow = 0;
    if (m_editor) {
        m_editor->ShowModeless(1);
        m_editor->OnElementChanged(chain, change);
    }
}

void CChainEditor::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so the answer is the state from before that paint.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

void CChainEditor::Layout()
{
    if (!m_pick.IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const CRect client = GetClientRect();
    // At a width of 302, w is 99: the buttons start at 1, 101 and 201. The first two are 98 wide,
    // and the third takes the remaining 100, which leaves one pixel at the right edge.
    const int w = client.Width() / 3 - 1;
    const int h = DlgScaleY(32);
    const int gridBottom = area.bottom - DlgScaleY(37);
    m_grid->MoveWindow(1, area.top + 2, client.Width() - 2, gridBottom - area.top - 2);
    m_grid->AutoSizeColumns();
    m_grid->ExpandLastColumn();
    const int y = gridBottom + 1;
    m_pick.MoveWindow(1, y, w - 1, h);
    m_delete.MoveWindow(1 + w + 1, y, w - 1, h);
    m_selectLine.MoveWindow(1 + 2 * (w + 1), y, client.Width() - 2 - 2 * (w + 1), h);
    // Bottom strip: OK, clear, Cancel.
    const int yb = client.bottom - DlgScaleY(1) - h;
    if (CBottomButton* ok = GetLeftButton())
        ok->MoveWindow(1, yb, w - 1, h);
    m_clear.MoveWindow(1 + w + 1, yb, w - 1, h);
    if (CBottomButton* cancel = GetRightButton())
        cancel->MoveWindow(1 + 2 * (w + 1), yb, client.Width() - 2 - 2 * (w + 1), h);
}
