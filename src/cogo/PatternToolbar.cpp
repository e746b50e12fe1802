/*
 * Lays a pattern of offsets out about a base point and a direction, sketches it on the map and
 * stores it as job points. The base comes from typing or from a map pick, and both end in
 * OnBaseFocus(false) and Refresh(), which resolves the name to m_base and redraws. The list comes
 * from a file or live from the editor dialog through its callback. StorePattern() uses the same
 * base, direction, list and Layout call as the sketch, so the points land where the markers stand.
 * m_updating is set while the code itself changes texts or focus, to keep the edit boxes'
 * notifications from being handled as user input.
 */
#include "cogo/PatternToolbar.h"

#include <QWidget>

#include <algorithm>

#include "frame/BarScale.h"
#include "frame/FrameMode.h"
#include "frame/FrameOps.h"
#include "job/points/CSvPnts.h"
#include "cogo/CogoHost.h"
#include "cogo/PatternDlg.h"
#include "platform/mfc/CmdUI.h"
#include "platform/mfc/MoreControls.h"
#include "platform/mfc/WaitCursor.h"
#include "tools/SurveyGeom.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/LiveObjects.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"

namespace {

enum Text {
    TextOpen = 15044,
    TextPromptBase = 15047,
    TextBase = 92333,
    TextDirection = 92334,
    TextEdit = 92335,
    TextStore = 92326,
    TextClose = 92327,
    TextStoreFailed = 92338,
};

constexpr int kMaxWidth = 400;
constexpr int kBaseHeight = 50;
constexpr int kPickPoints = 2;

using baraccess::Scaled;

void clearPromptAndRefresh()
{
    IFrameOps* frame = FrameOps();
    if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
        map->ClearPromptAndRefresh();
}

} // namespace

CPatternToolbar::CPatternToolbar(DockEdge edge) : CXGToolbar(FrameBar::Pattern, edge) {}

CPatternToolbar::~CPatternToolbar()
{
    // The editor's callback holds a pointer to this bar, so its window is taken down while the
    // bar's members still exist.
    if (m_editor && m_editor->IsCreatedModeless())
        m_editor->DestroyModeless();
}

BOOL CPatternToolbar::CreateBar(CWnd* frame)
{
    if (!CXGToolbar::CreateBar(frame))
        return FALSE;
    MapCommand(IdOpen, [this] { OpenFile(); });
    MapCommand(IdEdit, [this] { EditPatterns(); });
    MapCommand(IdStore, [this] { StorePattern(); });
    MapCommand(IdClose, [this] { OnClose(); });
    const auto always = [](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, true); };
    MapUpdateCommand(IdOpen, always);
    MapUpdateCommand(IdEdit, always);
    MapUpdateCommand(IdClose, always);
    // Storing needs a resolved base point and at least one entry, the same condition
    // StorePattern() tests again for itself.
    MapUpdateCommand(IdStore,
                     [this](CCmdUI* ui) { baraccess::EnableKeepingFocus(ui, m_base && !m_list.isEmpty()); });
    return TRUE;
}

int CPatternToolbar::Thickness() const
{
    return Scaled(kBaseHeight);
}

CBtn& CPatternToolbar::Button(UINT id)
{
    switch (id) {
    case IdOpen: return m_open;
    case IdEdit: return m_edit;
    case IdStore: return m_store;
    // Any other id, not just IdClose, gets the close button.
    default: return m_close;
    }
}

// Builds the controls on the first call and on later ones reuses them. A path given replaces the
// list; an empty path keeps the present one, so the bar can be shown again with its pattern
// intact.
void CPatternToolbar::Init(const QString& path)
{
    CXGToolbar::StartBar();
    if (!m_initialised) {
        // Creating and filling the edit boxes can raise change and focus messages, which must not
        // reach the handlers before all controls exist.
        m_updating = true;
        m_baseLabel.Create(this, CRect(), IdBaseLabel, CLoadStr(TextBase));
        m_directionLabel.Create(this, CRect(), IdDirectionLabel, CLoadStr(TextDirection));
        m_baseEdit.Create(this, CRect(), IdBase);
        m_directionEdit.Create(this, CRect(), IdDirection);
        const struct
        {
            CBtn& button;
            UINT id;
            int text;
        } buttons[] = {{m_open, IdOpen, TextOpen}, {m_edit, IdEdit, TextEdit}, {m_store, IdStore, TextStore}};
        for (const auto& b : buttons) {
            b.button.Initialize(this, b.id, 0, QString(), 0, 32, 1);
            b.button.SetWindowText(CLoadStr(b.text));
        }
        m_close.Initialize(this, IdClose, 595, QString(), 0, 32, 1);
        m_close.SetAlign(1, 1);
        m_close.SetWindowText(CLoadStr(TextClose));
        for (auto [id, w] : {std::pair<UINT, CWnd*>{IdBaseLabel, &m_baseLabel}, {IdDirectionLabel, &m_directionLabel},
                             {IdBase, &m_baseEdit}, {IdDirection, &m_directionEdit}, {IdOpen, &m_open},
                             {IdEdit, &m_edit}, {IdStore, &m_store}, {IdClose, &m_close}}) {
            AddControl(id, w);
            w->ShowWindow(SW_SHOW);
        }
        RegisterCancelCommand(IdClose);
        ApplyBarFont({&m_baseLabel, &m_directionLabel, &m_baseEdit, &m_directionEdit, &m_open, &m_edit, &m_store,
                      &m_close});
        pushTexts();
        m_baseEdit.Init(304, this);
        m_directionEdit.Init(258, this);
        m_updating = false;
        m_initialised = true;
    }
    if (!path.isEmpty()) {
        m_path = path;
        patternfile::Read(m_path, m_list, cogoHost().Units());
    }
    Refresh();
    // Under the flag OnBaseFocus returns at once, so this focus change sets no prompt and no map
    // operator.
    m_updating = true;
    m_baseEdit.SetFocus();
    m_updating = false;
    m_relayout = true;
    layOut();
    RunCommandUpdates();
}

void CPatternToolbar::readTexts()
{
    m_baseText = m_baseEdit.GetWindowText().trimmed();
    m_directionText = m_directionEdit.GetWindowText();
}

void CPatternToolbar::pushTexts()
{
    // The former value is put back, not false, because Init() calls this while its own guard is
    // still on.
    const bool was = m_updating;
    m_updating = true;
    m_baseEdit.SetWindowText(m_baseText);
    m_directionEdit.SetWindowText(m_directionText);
    m_updating = was;
}

// Brings base point, texts, sketch and button states into line with each other. The base is looked
// up again by name each time, so m_base is not kept from an earlier lookup; a name that gives no
// point clears both the text and m_base, which also disables the store button. The direction text
// is rewritten from the number in m_direction.
void CPatternToolbar::Refresh()
{
    CSurveyUtility* u = cogoHost().Units();
    CgPoint* found = nullptr;
    if (!u || m_baseText.isEmpty() || !u->ResolvePoint(m_baseText, &found, 0) || !found) {
        m_baseText.clear();
        m_base = nullptr;
    } else {
        m_base = found;
    }
    if (u)
        m_directionText = u->FormatAngle(m_direction, 1, 0, 0, -1);
    pushTexts();
    DrawPattern(0);
    RunCommandUpdates();
}

// Removes the old sketch in every case, then draws the base and the entries again unless clearOnly
// is set, there is no base or the frame is not in the pattern mode. The view is updated either
// way, so that a removal shows as well.
void CPatternToolbar::DrawPattern(int clearOnly)
{
    NDCModel* model = cogoHost().Model();
    if (model)
        model->ClearSketch(QString::fromLatin1(Sketch));
    IFrameOps* frame = FrameOps();
    if (!clearOnly && model && m_base && frame && frame->GetMode() == FrameModes::Patterns) {
        const hk::Key key = model->ResetSketchSegment(QString::fromLatin1(Sketch));
        model->InsertSketchMarkerAtCgPoint(key, m_base, 1, QStringLiteral("(*)"), 4, 0, 0);
        const Pnt base = m_base->getPnt();
        for (const Pattern& e : m_list) {
            const Pnt p = patternfile::Layout(base, e, m_direction);
            model->InsertSketchMarker(key, &p, 3, QStringLiteral("(*)"), 2, 0, 0);
        }
    }
    if (NDCView* view = cogoHost().View())
        view->SafeUpdate(0);
}

// Gaining focus makes the map ready to pick a point for this bar; losing it checks the typed name
// and refreshes. A pick comes through the second half too, by way of OnPickNotify.
void CPatternToolbar::OnBaseFocus(bool gained)
{
    if (!m_initialised || m_updating)
        return;
    if (gained) {
        IFrameOps* frame = FrameOps();
        if (IFrameMapView* map = frame ? frame->MapView() : nullptr)
            map->SetPromptText(CLoadStr(TextPromptBase), 0);
        if (frame)
            frame->SetMapOperator(kPickPoints, this);
        return;
    }
    readTexts();
    CSurveyUtility* u = cogoHost().Units();
    CgPoint* found = nullptr;
    const bool ok = u && !m_baseText.isEmpty() && u->ResolvePoint(m_baseText, &found, 1) && found;
    if (!ok && !m_baseText.isEmpty()) {
        // Moving the focus back sends focus messages of its own; without the guard they would run
        // this method again from inside itself.
        m_updating = true;
        m_baseEdit.SetFocus();
        m_baseEdit.SetSel(0, -1);
        m_updating = false;
    }
    Refresh();
}

// Called with false on each change of the text and with true when the box is left. While typing,
// only the sketch follows, because Refresh() would rewrite the box under the user's cursor; on
// leaving, the text is replaced by the formatted angle.
void CPatternToolbar::OnDirectionChange(bool showMessage)
{
    readTexts();
    if (CSurveyUtility* u = cogoHost().Units()) {
        const double d = u->RecallDirection(m_directionText, 0, 0, showMessage ? 1 : 0, nullptr, 0, 0);
        // Text that gives no direction counts as 0, so the layout never works with an undefined
        // angle.
        m_direction = defined(d) ? d : 0;
    }
    if (showMessage)
        Refresh();
    else
        DrawPattern(0);
}

// Takes a point picked on the map as the base and returns 1 if it was used, 0 for anything else.
// The item must have been passed as an Object pointer, since the cast from void cannot check it.
int CPatternToolbar::OnPickNotify(int code, const void* item, int, int kind)
{
    if (code != kPickConfirmed || !item || kind != 2)
        return 0;
    auto* object = static_cast<Object*>(const_cast<void*>(item));
    // The liveness test comes first because dynamic_cast reads the object, which must not happen
    // after it has been deleted.
    auto* point = IsLiveObject(object) ? dynamic_cast<CgPoint*>(object) : nullptr;
    if (!point)
        return 0;
    // The name is set quietly and then goes through the same path as a typed one, so both get the
    // same checks.
    m_updating = true;
    m_baseEdit.SetWindowText(point->getName());
    m_updating = false;
    clearPromptAndRefresh();
    OnBaseFocus(false);
    return 1;
}

void CPatternToolbar::OpenFile()
{
    clearPromptAndRefresh();
    CFileBrowse chooser;
    chooser.SetFlags(CFileBrowseQV::FlagOpen);
    chooser.SetFilter(QStringLiteral("*.pattern"), QStringLiteral("Pattern File(*.pattern)|*.pattern||"));
    chooser.SetFolder(cogoHost().ProjectFolder());
    if (chooser.DoModal() == IDOK) {
        m_path = chooser.GetPathName();
        patternfile::Read(m_path, m_list, cogoHost().Units());
    }
    // Also runs after a cancelled chooser, where it redraws the unchanged list.
    Refresh();
}

// Creates the editor once and then loads the bar's file into it. OpenWithFile ends by calling the
// callback, so the bar's list is replaced by the editor's reading straight away, and again after
// each edit.
void CPatternToolbar::EditPatterns()
{
    clearPromptAndRefresh();
    if (!m_editor) {
        m_editor = std::make_unique<CPatternDlg>();
        // The bar lays out the entries the editor holds, complete ones only,
        // as a file read gives them.
        m_editor->SetOnListChanged([this] {
            m_path = m_editor->GetPath();
            m_list.clear();
            // Half-entered rows have to be dropped here: DrawPattern() and StorePattern() do not
            // look at the flags and would place a missing value as 0.
            for (const Pattern& e : m_editor->GetList())
                if (e.IsComplete())
                    m_list.append(e);
            Refresh();
        });
    }
    // Shown before the file is opened, because the editor's grid can be filled only once its
    // window exists.
    m_editor->ShowModeless(1);
    m_editor->OpenWithFile(m_path);
}

// The id for the next pattern point by the job's rules: the controller's
// next id, moved on past a point stored there meanwhile, and refused (with
// the point store's own message) outside the job's range.
QString CPatternToolbar::nextStoreId()
{
    CSvPnts* points = cogoHost().Points();
    QString id = cogoHost().NextPointId();
    if (!points)
        return QString();
    if (!id.isEmpty() && points->PointExists(id, 0)) {
        cogoHost().MoveNextPointIdOn(id);
        id = cogoHost().NextPointId();
    }
    int overwrite = 0;
    // An id that would overwrite an existing point is turned down as well, so an empty result
    // means the run cannot go on.
    return points->CheckNewPointName(id, &overwrite, 1) == 1 && !overwrite ? id : QString();
}

// Stores the entries in list order and returns how many were stored. It stops at the first one
// that fails: if the third of five is refused the result is 2, and the first two points stay in
// the job.
int CPatternToolbar::StorePattern()
{
    clearPromptAndRefresh();
    if (!m_base || m_list.isEmpty())
        return 0;
    // Each exit from the loop below is a break, so the matching resume is reached however the run
    // ends.
    if (CQVBaseApp* app = QVGetBaseApp())
        app->SuspendViewRedraws();
    int stored = 0;
    QString failedId;
    bool failed = false;
    {
        CWaitCursor wait;
        const Pnt base = m_base->getPnt();
        for (const Pattern& e : m_list) {
            Pnt p = patternfile::Layout(base, e, m_direction);
            p.SetDesc(CLoadStr(TextDescription));
            p.SetRef(0);
            // Asked anew for each entry, since every stored point moves the next id on.
            const QString id = nextStoreId();
            // An id the rules refuse has been told; the run ends there.
            if (id.isEmpty())
                break;
            p.SetIdTxt(id);
            // A refused point stops the run, and the next id stays on it.
            if (cogoHost().AddJobPoint(p) != 1) {
                failedId = id;
                failed = true;
                break;
            }
            // A raw record that cannot be written has been told, and the
            // user chose whether the point stays; the run ends there.
            const bool logged = cogoHost().WriteStoredPointRecord(p) == 1;
            CSvPnts* points = cogoHost().Points();
            // The id moves on only if the point is in the job. When the record failed and the
            // point was not kept, the id stays free for the next run.
            if (logged || (points && points->PointExists(id, 0))) {
                cogoHost().MoveNextPointIdOn(id);
                ++stored;
            }
            if (!logged)
                break;
        }
    }
    if (CQVBaseApp* app = QVGetBaseApp())
        app->ResumeViewRedraws();
    // The message waits until redraws are resumed and the wait cursor's scope has ended.
    if (failed) {
        CQVBaseApp* app = QVGetBaseApp();
        CPrompt prompt(app ? app->GetProductTitle() : QString(), this, 4);
        prompt.ShowMessage(CLoadStr(TextStoreFailed).arg(failedId));
    }
    return stored;
}

void CPatternToolbar::OnClose()
{
    clearPromptAndRefresh();
    // The sketch is cleared before the bar is hidden, or the markers would stay on the map without
    // it.
    DrawPattern(1);
    cogoHost().ShowPatternToolbar(0, QString());
}

LRESULT CPatternToolbar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdBase) {
            if (code == EN_SETFOCUS)
                OnBaseFocus(true);
            else if (code == EN_KILLFOCUS)
                OnBaseFocus(false);
            return 0;
        }
        if (id == IdDirection) {
            // The guard stands here because OnDirectionChange has none of its own, while
            // OnBaseFocus tests the same flags itself.
            if (!m_updating && m_initialised) {
                if (code == EN_CHANGE)
                    OnDirectionChange(false);
                else if (code == EN_KILLFOCUS)
                    OnDirectionChange(true);
                else if (code == EN_SETFOCUS)
                    clearPromptAndRefresh();
            }
            return 0;
        }
    }
    return CXGToolbar::WindowProc(message, wParam, lParam);
}

void CPatternToolbar::OnPaint(CDC& dc)
{
    (void)dc;
    // Lays out only when a size change or Init() asked for it, or when an earlier attempt had no
    // room and left the flag set.
    if (m_relayout)
        layOut();
}

void CPatternToolbar::OnSize(UINT type, int cx, int cy)
{
    CXGToolbar::OnSize(type, cx, cy);
    m_relayout = true;
    layOut();
}

// Places two rows of four equal cells, labels and edits above, buttons below. At a scale of 1 a
// client 500 wide is cut to 400, giving cells 98 wide at x = 0, 100, 200 and 300.
void CPatternToolbar::layOut()
{
    if (!m_initialised)
        return;
    const CRect client = GetClientRect();
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    const int w = std::min(client.Width(), Scaled(kMaxWidth));
    const int cell = w / 4 - Scaled(2);
    const int rowH = Scaled(21);
    CWnd* top[4] = {&m_baseLabel, &m_baseEdit, &m_directionLabel, &m_directionEdit};
    CWnd* bottom[4] = {&m_open, &m_edit, &m_store, &m_close};
    for (int i = 0; i < 4; ++i) {
        const int x = i * (cell + Scaled(2));
        // Cells 0 and 2 are the labels; they sit 3 lower, and are that much shorter, than the edit
        // boxes beside them.
        const int labelShift = (i % 2 == 0) ? Scaled(3) : 0;
        top[i]->MoveWindow(x, Scaled(1) + labelShift, cell, rowH - labelShift);
        // The buttons take the height left over but never less than a row: with a height of 50
        // they get 50 - 21 - 4 = 25, starting at 24.
        bottom[i]->MoveWindow(x, rowH + Scaled(3), cell, std::max(rowH, client.Height() - rowH - Scaled(4)));
    }
    m_relayout = false;
}
