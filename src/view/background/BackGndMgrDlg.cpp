/*
 * Keeps the list of background layers as records, mirrors it in a tree and drives what the map
 * draws from it. A tap on an icon changes only the visible values of records; ApplyVisibility then
 * carries them to the drawn objects, sets the icons and gathers the extents of what is shown.
 * Records exist independently of the window, and children find their parent by an equal key rather
 * than through the tree. EnsureTree has to run before layers are added, because the loaders look
 * up the group records it makes. ClearTree ends the cycle and lets the tree be built anew.
 */
#include "view/background/BackGndMgrDlg.h"

#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/surface/SurfaceQV.h"
#include "platform/graphics/Kit.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TreeStateIcons.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/background/BackGndPropDlg.h"
#include "view/background/BackgroundHost.h"
#include "view/background/BackgroundManager.h"
#include "view/dxf/NDCDxf.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPixmap>

#include <algorithm>

namespace {

// A caption longer than its button (a narrow upright screen) takes a smaller
// font rather than running past the button's edges.
void FitCaption(CButton& button, int width)
{
    QWidget* w = button.GetWidget();
    if (!w || !w->parentWidget())
        return;
    // Starts from the parent's font, not the button's own, so a caption shrunk earlier returns to
    // full size when the button has grown.
    QFont f = w->parentWidget()->font();
    const QString text = button.GetWindowText();
    const int room = width - DlgScaleX(2);
    // Each pass scales by the ratio of room to text: 10 points, 120 wide with room for 90, become
    // 10 * 90 / 120 - 0.25 = 7.25. Text width does not follow the size exactly, hence the repeats;
    // eight passes and one point are the limits.
    for (int i = 0; i < 8 && f.pointSizeF() > 1.0 && QFontMetrics(f).horizontalAdvance(text) > room; ++i)
        f.setPointSizeF(std::max(1.0, f.pointSizeF() * room / QFontMetrics(f).horizontalAdvance(text) - 0.25));
    w->setFont(f);
}

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void SetObjectVisible(Object* object, bool visible)
{
    // Records may have no object, for instance a collection the document lacks. An object already
    // in the wanted state is left alone.
    if (!object)
        return;
    if (visible && !object->isVisible())
        object->setVisible();
    else if (!visible && object->isVisible())
        object->resetVisible();
}

// A point code layer on the open segment: shown, its kinds are inherited
// again; hidden, they are off.
void ShowKinds(bool visible)
{
    if (visible)
        for (const char* kind : {"markers", "lines", "text"})
            hk::UnSetOneVisibility(QString::fromLatin1(kind));
    else
        hk::SetVisibility(QStringLiteral("markers=off, lines=off, text=off"));
}

} // namespace

// Written to the saved list in place of the label, which comes from the text table, so the entry
// is recognised whatever the label reads.
const QString CBackGndMgrDlg::DatabaseEntry = QStringLiteral("Database");
// These names are saved as the hidden collections of a document, and their order is tied to the
// switch in LoadLandXMLLayer. A renamed entry would no longer match lists saved before.
const QStringList CBackGndMgrDlg::CollectionNames = {QStringLiteral("Points"), QStringLiteral("Chains"),
                                                     QStringLiteral("Alignments"), QStringLiteral("Parcels")};

CBackGndMgrDlg::CBackGndMgrDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CBackGndMgrDlg::~CBackGndMgrDlg()
{
    // The manager owns the records; the tree items hold bare pointers to them.
    qDeleteAll(m_records);
}

CButton& CBackGndMgrDlg::GetButton(UINT id)
{
    switch (id) {
    case IdRemove: return m_buttons[1];
    case IdProperties: return m_buttons[2];
    // Any other id, not just IdAdd, ends at the Add button.
    default: return m_buttons[0];
    }
}

// ---------------------------------------------------------------- window

BOOL CBackGndMgrDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("DXF_Layer_Manager.htm"));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    const struct
    {
        UINT id;
        int text;
    } buttons[3] = {{IdAdd, TextAdd}, {IdRemove, TextRemove}, {IdProperties, TextProperties}};
    for (const auto& b : buttons) {
        CButton& button = GetButton(b.id);
        button.Create(this, CRect(), b.id);
        button.SetWindowText(CLoadStr(b.text));
    }
    m_tree.Create(this, CRect(), IdTree);
    m_tree.SetImageList(LoadTreeStateIcons());
    // Comes after the tree control is created, since records made earlier than that get no tree
    // item.
    EnsureTree();
    RefreshDatabaseLayers();
    SetLayoutNeeded(true);
    return TRUE;
}

void CBackGndMgrDlg::OnPaint(CDC& dc)
{
    // The layout is done on painting, so buttons and tree follow each change of the client area
    // that leads to a repaint.
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int barHeight = GetButtonBarHeight();
    const int y = client.bottom - barHeight;
    // Four buttons have to share the bar. In a client 240 wide the cap is 240 / 4 - 1 = 59: the
    // three buttons start at 1, 61 and 121, and the right one takes the 58 left from 181.
    const int width = std::min(DlgScaleX(100), client.Width() / 4 - 1);
    int x = client.left + 1;
    for (UINT id : {IdAdd, IdRemove, IdProperties}) {
        GetButton(id).MoveWindow(x, y, width, barHeight);
        FitCaption(GetButton(id), width);
        x += width + 1;
    }
    if (CWnd* right = GetRightButton())
        right->MoveWindow(x, y, client.right - x - 1, barHeight);
    const int top = client.top + GetHeaderHeight() + 1;
    // The height is held at 0 or more for a window too low to fit header and buttons.
    m_tree.MoveWindow(client.left + 1, top, client.Width() - 2, std::max(0, y - 1 - top));
}

// With pick at 1 the file chooser comes first; when it gives nothing, 0 is returned and the
// manager is not brought up.
int CBackGndMgrDlg::Open(int show, int pick, int type)
{
    if (m_treeBuilt)
        RefreshDatabaseLayers();
    if (pick == 1) {
        // AddFile puts its layers below the tree's group records, so the window has to be there
        // before the chooser.
        if (!IsCreated())
            ShowModeless(0);
        if (!AddFile(type, 1))
            return 0;
    }
    ShowModeless(show);
    return 1;
}

// Closing only hides the window: the layer list is saved, while records and loaded layers stay
// until ClearTree.
void CBackGndMgrDlg::OnCancel()
{
    backgroundHost().SaveProjectIni();
    HideModeless();
    backgroundHost().PostShowMainMenu();
}

LRESULT CBackGndMgrDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && wParam == IdTree && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == NM_DBLCLK) {
            const RecTree* r = SelectedRecord();
            // Only these two kinds have properties. For the others OnProperties would answer a
            // double click with a message.
            if (r && (r->kind == LayerDxfFile || r->kind == LayerImage))
                OnProperties();
        }
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdAdd: OnAdd(); return 0;
        case IdRemove: OnRemove(); return 0;
        case IdProperties: OnProperties(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

BOOL CBackGndMgrDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN && m_tree.IsCreated() && pMsg->hwnd == m_tree.GetSafeHwnd()) {
        // Both halves of lParam are signed 16-bit values; without the cast a position of -1 would
        // arrive as 65535.
        const CPoint at(int(qint16(pMsg->lParam & 0xFFFF)), int(qint16((pMsg->lParam >> 16) & 0xFFFF)));
        UINT flags = 0;
        HTREEITEM item = m_tree.HitTest(at, &flags);
        // Only the icon switches visibility; a tap on the text just selects. Group heads make
        // TapIcon return false, which spares the pass over all layers.
        if (item && flags == TVHT_ONITEMICON)
            if (auto* record = reinterpret_cast<RecTree*>(m_tree.GetItemData(item)); record && TapIcon(record))
                ApplyVisibility();
    }
    // The tap selects the item as any other.
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CBackGndMgrDlg::Message(const QString& text)
{
    // The title can still be empty and the window missing when a loader reports during a restore,
    // so both have a substitute.
    CPrompt prompt(GetTitle().isEmpty() ? CLoadStr(TextTitle) : GetTitle(), IsCreated() ? this : nullptr);
    prompt.ShowMessage(text);
}

// ---------------------------------------------------------------- records

RecTree* CBackGndMgrDlg::AddRecord(int kind, const QString& name, const QString& key, int visible, RecTree* parent,
                                   bool first, const QString& text)
{
    // The record is kept in m_records with or without a tree. The argument first affects the place
    // in the tree only, not the order in which the list is saved.
    auto* r = new RecTree;
    r->kind = kind;
    r->name = name;
    r->key = key;
    r->visible = visible;
    if (m_tree.IsCreated()) {
        HTREEITEM under = parent ? parent->item : nullptr;
        // The tree may show another text than the name; lookups and the saved configuration use
        // the name.
        const QString& shown = text.isEmpty() ? name : text;
        r->item = first ? m_tree.InsertItemFirst(shown, IconOff, under) : m_tree.InsertItem(shown, IconOff, IconOff, under);
        // The item leads back to its record by this pointer, so an item must not outlive its
        // record.
        m_tree.SetItemData(r->item, LPARAM(r));
    }
    m_records.append(r);
    return r;
}

RecTree* CBackGndMgrDlg::FindKind(int kind) const
{
    // Returns the first of its kind, which is enough for the group records that BuildTree makes
    // once.
    for (RecTree* r : m_records)
        if (r->kind == kind)
            return r;
    return nullptr;
}

RecTree* CBackGndMgrDlg::FindRecord(int kind, const QString& name) const
{
    for (RecTree* r : m_records)
        if (r->kind == kind && r->name == name)
            return r;
    return nullptr;
}

QList<RecTree*> CBackGndMgrDlg::ChildrenOf(const RecTree* parent, int childKind) const
{
    QList<RecTree*> out;
    // Parent and children are tied by an equal key: the file's path for drawing layers and
    // collections, the group's label for point codes. A child added under another key would be
    // missed by visibility, saving and removal.
    for (RecTree* r : m_records)
        if (r->kind == childKind && r->key == parent->key)
            out.append(r);
    return out;
}

RecTree* CBackGndMgrDlg::SelectedRecord() const
{
    HTREEITEM item = m_tree.IsCreated() ? m_tree.GetSelectedItem() : nullptr;
    // Null without a window or a selection; callers have to allow for both.
    return item ? reinterpret_cast<RecTree*>(m_tree.GetItemData(item)) : nullptr;
}

void CBackGndMgrDlg::SetIcon(RecTree* record, int icon)
{
    if (record->item && m_tree.IsCreated())
        m_tree.SetItemImage(record->item, icon, icon);
}

void CBackGndMgrDlg::EnsureTree()
{
    if (m_treeBuilt)
        return;
    // ClearTree sets the flag back, so the groups are made again for the next project.
    BuildTree();
    m_treeBuilt = 1;
}

void CBackGndMgrDlg::BuildTree()
{
    if (m_tree.IsCreated())
        m_tree.DeleteAllItems();
    // The group heads have empty keys and a fixed icon. ApplyVisibility has no case for them, so
    // their visible value of 0 has no effect.
    RecTree* job = AddRecord(LayerJob, CLoadStr(TextJob), QString(), 0, nullptr);
    SetIcon(job, IconGroup);
    // The label is also the key, which the point code records below repeat so that ChildrenOf
    // finds them.
    RecTree* database = AddRecord(LayerDatabase, CLoadStr(TextDatabase), CLoadStr(TextDatabase), 0, job);
    if (m_tree.IsCreated())
        m_tree.Expand(job->item, TVE_EXPAND);
    // The layer for points without a code is there from the start; it stands for no feature code
    // entry, and RefreshDatabaseLayers does not create it.
    AddRecord(LayerPointCode, CLoadStr(TextNoCode), CLoadStr(TextDatabase), 1, database);
    SetIcon(AddRecord(LayerDrawings, CLoadStr(TextDrawings), QString(), 0, nullptr), IconGroup);
    SetIcon(AddRecord(LayerLandXml, CLoadStr(TextLandXml), QString(), 0, nullptr), IconGroup);
    SetIcon(AddRecord(LayerImages, CLoadStr(TextImages), QString(), 0, nullptr), IconGroup);
}

void CBackGndMgrDlg::RefreshDatabaseLayers()
{
    RecTree* database = FindKind(LayerDatabase);
    // Before BuildTree has run there is no group to add to, and the call does nothing.
    if (!FindKind(LayerJob) || !database)
        return;
    if (AutomapCollectionQV* automap = backgroundHost().Automap()) {
        for (Object* o : automap->map()) {
            auto* entry = dynamic_cast<AutomapObjectQV*>(o);
            // An entry without a segment has nothing to show or hide, so it gets no layer.
            if (!entry || !entry->getSegmentKey())
                continue;
            const QString name = entry->getName();
            // Codes are compared without letter case, as in ApplyVisibility: "Tree" and "TREE"
            // share one layer, which drives both entries. Known layers keep their visible value,
            // and layers are only added here, not taken away.
            const bool known = std::any_of(m_records.cbegin(), m_records.cend(), [&](const RecTree* r) {
                return r->kind == LayerPointCode && SameText(r->name, name);
            });
            if (!known)
                AddRecord(LayerPointCode, name, database->key, 1, database);
        }
    }
    if (m_tree.IsCreated())
        m_tree.SortChildren(database->item);
    // Runs even when no code was new, because GetExtents counts on this call to gather the extents
    // afresh.
    ApplyVisibility();
    if (IsCreated())
        Invalidate();
}

int CBackGndMgrDlg::GetImageCount() const
{
    return int(std::count_if(m_records.cbegin(), m_records.cend(), [](const RecTree* r) { return r->kind == LayerImage; }));
}

// ---------------------------------------------------------------- visibility

void CBackGndMgrDlg::SummariseParent(RecTree* parent, const QList<RecTree*>& children)
{
    // A parent counts as visible while at least one child is. With one of three layers shown it
    // gets visible 1 and the partly icon; without children it is on.
    const auto shown = std::count_if(children.cbegin(), children.cend(), [](const RecTree* r) { return r->visible; });
    if (children.isEmpty() || shown == children.size()) {
        parent->visible = 1;
        SetIcon(parent, IconOn);
    } else if (shown > 0) {
        parent->visible = 1;
        SetIcon(parent, IconPartly);
    } else {
        parent->visible = 0;
        SetIcon(parent, IconOff);
    }
}

void CBackGndMgrDlg::AddToExtents(std::intptr_t segmentKey)
{
    // A key may be 0 or belong to a segment that no longer exists; such objects add nothing.
    if (!segmentKey || !hk::IsValidKey(hk::Key(segmentKey)))
        return;
    hk::DPt lo, hi;
    if (!hk::ComputeBoundingBox(hk::Key(segmentKey), &lo, &hi))
        return;
    const NDCModel* model = backgroundHost().Model();
    // The scene is drawn relative to the model's origin, and the extents are kept with it added
    // back: a box edge at 10 with an origin of 500000 gives 500010.
    const double x0 = model ? model->OriginX() : 0.0, y0 = model ? model->OriginY() : 0.0;
    const double xmin = std::min(lo.x, hi.x) + x0, xmax = std::max(lo.x, hi.x) + x0;
    const double ymin = std::min(lo.y, hi.y) + y0, ymax = std::max(lo.y, hi.y) + y0;
    // The first box is taken over whole, since comparing with old values would keep parts of an
    // earlier extent. Top holds the largest y, bottom the smallest.
    if (!m_extents.valid) {
        m_extents.top = ymax;
        m_extents.bottom = ymin;
        m_extents.left = xmin;
        m_extents.right = xmax;
    } else {
        m_extents.top = std::max(m_extents.top, ymax);
        m_extents.bottom = std::min(m_extents.bottom, ymin);
        m_extents.left = std::min(m_extents.left, xmin);
        m_extents.right = std::max(m_extents.right, xmax);
    }
    m_extents.valid = 1;
}

void CBackGndMgrDlg::ApplyVisibility()
{
    // The extents are gathered anew on each pass, so a layer hidden since the last one no longer
    // counts.
    m_extents.valid = 0;
    // Shared by drawing layers and LandXML collections. Only shown objects add to the extents, and
    // a record without an object still gets its icon.
    auto drive = [this](RecTree* child, Object* object) {
        if (child->visible) {
            if (object)
                AddToExtents(object->getSegmentKey());
            SetObjectVisible(object, true);
            SetIcon(child, IconOn);
        } else {
            SetObjectVisible(object, false);
            SetIcon(child, IconOff);
        }
    };
    CBackgroundHost& host = backgroundHost();
    const QList<RecTree*> records = m_records;
    for (RecTree* r : records) {
        switch (r->kind) {
        case LayerDxfFile: {
            const QList<RecTree*> layers = ChildrenOf(r, LayerDxfLayer);
            for (RecTree* l : layers)
                drive(l, l->layerObject);
            // Follows the children's pass because the parent's value and icon are worked out from
            // theirs.
            SummariseParent(r, layers);
            break;
        }
        case LayerLandXmlDoc: {
            const QList<RecTree*> collections = ChildrenOf(r, LayerCollection);
            for (RecTree* c : collections)
                drive(c, c->designObject);
            SummariseParent(r, collections);
            break;
        }
        case LayerImage: {
            NDCModel* model = host.Model();
            // An image without a shell name has nothing drawn yet, so only its icon is set.
            if (model && !r->shellName.isEmpty()) {
                hk::OpenSegmentByKey(model->GetModelKey());
                hk::OpenSegment(QStringLiteral("orthophoto"));
                const hk::Key shell = hk::OpenSegment(r->shellName);
                if (r->visible)
                    AddToExtents(std::intptr_t(shell));
                hk::SetVisibility(r->visible ? QStringLiteral("faces=on") : QStringLiteral("faces=off"));
                // Three segments were opened, the model, the orthophoto level and the shell, and
                // each needs its own close. One missing would leave later drawing calls in the
                // wrong segment.
                hk::CloseSegment();
                hk::CloseSegment();
                hk::CloseSegment();
            }
            SetIcon(r, r->visible ? IconOn : IconOff);
            break;
        }
        case LayerDatabase: {
            const QList<RecTree*> codes = ChildrenOf(r, LayerPointCode);
            AutomapCollectionQV* automap = host.Automap();
            for (RecTree* c : codes) {
                SetIcon(c, c->visible ? IconOn : IconOff);
                QList<Object*> driven;
                if (c->name == CLoadStr(TextNoCode)) {
                    // The feature-code document draws points without a code
                    // under its first feature's style; the job's uncoded
                    // points are styled by it.
                    const hk::Key style = hk::KeyOfSegment(QString::fromLatin1(AutomapObjectQV::NoCodeStyle));
                    if (style != hk::InvalidKey) {
                        hk::OpenSegmentByKey(style);
                        ShowKinds(c->visible);
                        hk::CloseSegment();
                    }
                } else if (automap) {
                    // More than one entry can match, as letter case is ignored; all of them follow
                    // the record.
                    for (Object* o : automap->map())
                        if (auto* e = dynamic_cast<AutomapObjectQV*>(o); e && e->getSegmentKey() && SameText(e->getName(), c->name))
                            driven.append(e);
                }
                for (Object* o : driven) {
                    // The flag is set before the key is tested, so an entry whose segment is gone
                    // still holds the state chosen for it.
                    if (c->visible)
                        o->addFlags(Object::FlagVisible);
                    else
                        o->clearFlags(Object::FlagVisible);
                    const hk::Key key = hk::Key(o->getSegmentKey());
                    if (!hk::IsValidKey(key))
                        continue;
                    if (c->visible)
                        AddToExtents(o->getSegmentKey());
                    hk::OpenSegmentByKey(key);
                    ShowKinds(c->visible);
                    hk::CloseSegment();
                }
            }
            // Must come before the test below, which reads the visible value worked out here.
            SummariseParent(r, codes);
            // The job's points are drawn under their group's segment, not
            // under the code entries (those are styles): they count while
            // any of their layers is shown.
            if (r->visible)
                if (CgPointsQV* job = host.JobPointGroup())
                    AddToExtents(job->getSegmentKey());
            break;
        }
        default: break;
        }
    }
    if (NDCView* view = host.View())
        view->SafeUpdate(0);
}

BackgroundExtents* CBackGndMgrDlg::GetExtents(BackgroundExtents* out)
{
    // Before the tree exists nothing is known of the layers: the map fits
    // its whole scene.
    if (!m_treeBuilt) {
        if (out)
            *out = BackgroundExtents();
        return out;
    }
    NDCRedrawGuard guard;
    // Ends in ApplyVisibility, which starts the extents anew; the two view keys can therefore be
    // added only after it.
    RefreshDatabaseLayers();
    if (NDCView* view = backgroundHost().View()) {
        AddToExtents(std::intptr_t(view->GetOrientationKey()));
        AddToExtents(std::intptr_t(view->GetTargetKey()));
    }
    // A single point has no size to fit a view to and counts as no extents. A flat or upright
    // line, with just one pair equal, is kept.
    if (m_extents.valid && m_extents.top == m_extents.bottom && m_extents.left == m_extents.right)
        m_extents.valid = 0;
    if (out)
        *out = m_extents;
    return out;
}

// On false the four outputs are left as they were, so the caller must look at the result first.
bool CBackGndMgrDlg::GetExtentBox(double* xmin, double* ymin, double* xmax, double* ymax)
{
    BackgroundExtents e;
    GetExtents(&e);
    if (!e.valid)
        return false;
    *xmin = e.left;
    *ymin = e.bottom;
    *xmax = e.right;
    *ymax = e.top;
    return true;
}

void CBackGndMgrDlg::ClearWorkAreaOf(const RecTree* document)
{
    CBackgroundHost& host = backgroundHost();
    Object* work = host.WorkAreaObject();
    // The owning document is compared with the record by file name. Collections carry the path of
    // their document as key, so this works for a document's record and for one of its collections.
    const LXDoc* owner = work ? work->GetLXDocParent() : nullptr;
    if (owner && owner->GetLXDocFileName() == document->key)
        host.SetWorkAreaObject(nullptr);
}

// Changes the records only and returns true when something changed; the caller has to run
// ApplyVisibility for it to show on the map.
bool CBackGndMgrDlg::TapIcon(RecTree* record)
{
    switch (record->kind) {
    case LayerDxfFile: {
        // A partly shown file has visible 1, so the first tap hides all its layers and the second
        // shows all of them. The file's own value follows in SummariseParent.
        const int to = record->visible ? 0 : 1;
        for (RecTree* l : ChildrenOf(record, LayerDxfLayer))
            l->visible = to;
        return true;
    }
    case LayerImage:
    case LayerDxfLayer:
    case LayerPointCode: record->visible = record->visible ? 0 : 1; return true;
    case LayerDatabase: {
        const int to = record->visible ? 0 : 1;
        for (RecTree* c : ChildrenOf(record, LayerPointCode))
            c->visible = to;
        return true;
    }
    case LayerLandXmlDoc: {
        const int to = record->visible ? 0 : 1;
        for (RecTree* c : ChildrenOf(record, LayerCollection))
            c->visible = to;
        // A work area taken from this document is given up together with the sight of it.
        if (!to)
            ClearWorkAreaOf(record);
        return true;
    }
    case LayerCollection:
        record->visible = record->visible ? 0 : 1;
        if (!record->visible)
            ClearWorkAreaOf(record);
        return true;
    default: return false;
    }
}

// Hands the record's flag on to each layer object of the drawing; a value other than 1 clears the
// bit. GetLayerConf saves the same flag as the first field.
void CBackGndMgrDlg::ApplyDxfFileFlag(RecTree* file)
{
    if (!file)
        return;
    for (RecTree* l : ChildrenOf(file, LayerDxfLayer)) {
        if (!l->layerObject)
            continue;
        if (file->fileFlag == 1)
            l->layerObject->addFlags(FileFlagBit);
        else
            l->layerObject->clearFlags(FileFlagBit);
        l->layerObject->UpdateVisibility();
    }
}

// ---------------------------------------------------------------- commands

int CBackGndMgrDlg::AddFilterEntry(int kind)
{
    // The result is the entry argument of AddFile, which merely orders the chooser's patterns.
    // Nothing selected comes in as -1 and puts drawings first.
    switch (kind) {
    case LayerImages:
    case LayerImage: return 3;
    case LayerLandXml:
    case LayerLandXmlDoc: return 2;
    default: return 1;
    }
}

void CBackGndMgrDlg::OnAdd()
{
    const RecTree* r = SelectedRecord();
    // Type 0 offers every kind of file, whatever is selected.
    AddFile(0, AddFilterEntry(r ? r->kind : -1));
}

// Takes its own list, not m_records, which shrinks during the loop. Memory of the records is
// released here, so the caller must not use them afterwards.
void CBackGndMgrDlg::RemoveRecords(const QList<RecTree*>& records)
{
    if (NDCView* view = backgroundHost().View())
        view->SafeUpdate(0);
    // Backwards, because children were added after their file. Deleting the file's item first
    // would take the child items with it and leave their records with handles that no longer
    // exist.
    for (auto it = records.crbegin(); it != records.crend(); ++it) {
        RecTree* r = *it;
        m_records.removeOne(r);
        if (r->item && m_tree.IsCreated())
            m_tree.DeleteItem(r->item);
        delete r;
    }
}

void CBackGndMgrDlg::OnRemove()
{
    RecTree* selected = SelectedRecord();
    const int kind = selected ? selected->kind : -1;
    if (kind == LayerDxfFile || kind == LayerLandXmlDoc) {
        const QString key = selected->key;
        // Gathered before anything is deleted, as RemoveRecords changes m_records. The file's
        // record comes first and its children follow, the order RemoveRecords relies on.
        QList<RecTree*> going;
        for (RecTree* r : m_records)
            if (r->IsFileLevel() || r->kind == LayerDxfLayer || r->kind == LayerCollection)
                if (r->key == key)
                    going.append(r);
        CBackgroundManager* manager = backgroundHost().Manager();
        for (RecTree* r : going) {
            // The drawn objects are unloaded while the records that point to them still exist.
            if (r->kind == LayerDxfLayer && r->layerObject)
                r->layerObject->CacheUnload();
            // Only the document's own record: its collections go with it.
            // The job's own document is not the manager's and stays loaded.
            if (r->kind == LayerLandXmlDoc && manager)
                manager->RemoveDoc(static_cast<LXDocQV*>(r->designObject));
        }
        RemoveRecords(going);
        return;
    }
    if (kind == LayerImage) {
        RemoveImage(selected);
        if (NDCView* view = backgroundHost().View())
            view->SafeUpdate(0);
        return;
    }
    // Reached without a selection and for group heads, the database group, and single layers or
    // collections, which can be hidden but not removed.
    Message(CLoadStr(TextRemoveNothing));
}

void CBackGndMgrDlg::OnProperties()
{
    RecTree* r = SelectedRecord();
    if (r && r->kind == LayerDxfFile) {
        CBackGndDXFDlg dlg(this);
        if (dlg.DoModal(r) == IDOK) {
            // The dialog works on the record itself; the layer objects learn of its flag only
            // here, after OK.
            ApplyDxfFileFlag(r);
            if (NDCView* view = backgroundHost().View())
                view->SafeUpdate(0);
        }
        return;
    }
    if (r && r->kind == LayerImage) {
        CBackGndImageDlg dlg(this);
        // The value changes no drawing; the view is drawn afresh all the same.
        if (dlg.DoModal(r) == IDOK)
            if (NDCView* view = backgroundHost().View())
                view->SafeUpdate(0);
        return;
    }
    Message(CLoadStr(TextNoProperties));
}

// Empties the manager in a fixed order: first the tree items, which point to the records, then the
// images, which are unloaded by means of their records, and only then the records.
void CBackGndMgrDlg::ClearTree()
{
    if (m_tree.IsCreated())
        m_tree.DeleteAllItems();
    for (const RecTree* r : m_records)
        if (r->kind == LayerImage)
            UnloadImage(r);
    qDeleteAll(m_records);
    m_records.clear();
    DestroyModeless();
    // Lets EnsureTree build the groups again; until then GetExtents reports no layers.
    m_treeBuilt = 0;
    m_extents = BackgroundExtents();
}
