/*
 * Shows the surface sets as a three-level tree of sets, surfaces and display options, and runs the
 * settings, volumes, open, save and remove commands. Items carry a set pointer at the root, a
 * surface pointer below it and an option index at the third level, so an item's depth decides how
 * its data may be cast. A tap on an icon changes flags on the surface; the triangulations are then
 * updated and the images redrawn from those flags. The job, the background documents and the
 * project's layer list come from surfaceDialogsHost() and may be null.
 */
#include "design/surface/dialogs/SurfaceMgrDlg.h"
#include "design/SurfaceCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "stakeout/StkManager.h"

#include "view/background/BackgroundManager.h"
#include "tools/ProjectData.h"
#include "design/surface/dialogs/SurfaceDialogsHost.h"
#include "design/surface/dialogs/SurfaceSettingDlg.h"
#include "design/surface/dialogs/SurfaceVolumeDlg.h"
#include "ui/dialogs/TreeStateIcons.h"
#include "design/LXDocQV.h"
#include "design/surface/SurfaceQV.h"
#include "design/surface/SurfaceSets.h"
#include "platform/mfc/MoreControls.h"
#include "platform/surface/TwSurface.h"
#include "tools/base/QVBaseApp.h"
#include "view/NDCView.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QPixmap>

using namespace surfacesets;

namespace {

// Ids for CLoadStr. TextSaveTitleQuestion, TextBadPath and TextUnreadable are completed with
// arg(), so their strings need a place marker.
enum Text {
    TextTitle = 28785,
    TextOptionContours = 28786,
    TextOptionTriangles = 28787,
    TextOptionFaces = 28788,
    TextStatistics = 28789,
    TextBuildFailed = 28790,
    TextNotBuilt = 28791,
    TextNoneSelected = 28792,
    TextSaveTitleQuestion = 28793,
    TextRemoveNothing = 28845,
    TextOpenBlankHyphen = 26560,
    TextSaveNameBlankHyphen = 26561,
    TextSaveTitleBlankHyphen = 26562,
    TextSaveChooser = 22003,
    TextOpenChooser = 22004,
    TextVolumes = 15634,
    TextSettings = 15077,
    TextSave = 15636,
    TextOpen = 15635,
    TextRemove = 15637,
    TextUnreadable = 28794,
    TextBadPath = 28795,
};

// Tested on a set's flags in GetLayerConf, where it becomes the leading 1 or 0.
constexpr int PreserveFlag = 0x8000;
constexpr int OptionCount = 3;
// Longest file name the file systems we write to take, in bytes.
constexpr int MaxFileNameBytes = 255;

// The root item with exactly this text cannot be removed; UpdateButtons and OnRemove both compare
// against it.
const QString UserSurfaces = QStringLiteral("User Surfaces");

// Null when there is no job design, so callers must test the result.
SurfacesCollectionQV* JobSets()
{
    LXDocQV* design = surfaceDialogsHost().JobDesign();
    return design ? design->GetSurfacesCollection() : nullptr;
}

CProjectLayers* ProjectLayers()
{
    return surfaceDialogsHost().Layers();
}

QString ProjectFolder()
{
    return surfaceDialogsHost().ProjectFolder();
}

// The surface sets in tree order: the job's, then the background documents'.
QList<SurfacesQV*> AllSets()
{
    QList<SurfacesQV*> out;
    if (SurfacesCollectionQV* sets = JobSets())
        for (Object* o : sets->map())
            if (auto* set = dynamic_cast<SurfacesQV*>(o))
                out.append(set);
    if (CBackgroundManager* background = surfaceDialogsHost().Background())
        for (int i = 0; i < background->GetDocCount(); ++i)
            if (SurfacesCollectionQV* sets = background->GetDocAt(unsigned(i))->GetSurfacesCollection())
                for (Object* o : sets->map())
                    if (auto* set = dynamic_cast<SurfacesQV*>(o))
                        out.append(set);
    return out;
}

// A null set or one without a collection gives an empty list, so callers can loop over the result
// without testing first.
QList<SurfaceQV*> SurfacesOf(SurfacesQV* set)
{
    QList<SurfaceQV*> out;
    if (SurfaceCollectionQV* surfaces = set ? set->GetSurfaceCollection() : nullptr)
        for (Object* o : surfaces->map())
            if (auto* s = dynamic_cast<SurfaceQV*>(o))
                out.append(s);
    return out;
}

// One file surface is enough. An empty set gives false, and OnRemove then takes away only its tree
// item.
bool HoldsFileSurfaces(SurfacesQV* set)
{
    for (SurfaceQV* s : SurfacesOf(set))
        if (s->getSurfaceKind() == SurfaceQV::KindFile)
            return true;
    return false;
}

QString FileNameOf(const QString& path)
{
    // Either separator may come last, and a missing one counts as -1. For C:\a/b.twb the positions
    // are 2 and 4, so the name starts at 5; with no separator the path is returned whole.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

// A name for a new file that the file system can hold.
bool UsableNewPath(const QString& path)
{
    // The length is measured in UTF-8 bytes, not characters: 126 letters é plus .twb are 130
    // characters but 256 bytes, one too many.
    const QFileInfo info(path);
    return !info.fileName().isEmpty() && info.fileName().toUtf8().size() <= MaxFileNameBytes
           && info.absoluteDir().exists();
}

} // namespace

CSurfaceMgrDlg::CSurfaceMgrDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CSurfaceMgrDlg::~CSurfaceMgrDlg() = default;

// The position of an id here is its index in m_buttons and must match the table in OnInitDialog,
// which creates the buttons by index. An id not listed yields the first button, because a
// reference has to be returned.
CButton& CSurfaceMgrDlg::GetButton(UINT id)
{
    static constexpr UINT ids[5] = {IdVolumes, IdSettings, IdSave, IdOpen, IdRemove};
    for (int i = 0; i < 5; ++i)
        if (ids[i] == id)
            return m_buttons[i];
    return m_buttons[0];
}

BOOL CSurfaceMgrDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("surface_sets.htm"));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    const struct
    {
        UINT id;
        int text;
    } buttons[5] = {{IdVolumes, TextVolumes}, {IdSettings, TextSettings}, {IdSave, TextSave},
                    {IdOpen, TextOpen},       {IdRemove, TextRemove}};
    for (int i = 0; i < 5; ++i) {
        m_buttons[i].Create(this, CRect(), buttons[i].id);
        m_buttons[i].SetWindowText(CLoadStr(buttons[i].text));
    }
    m_tree.Create(this, CRect(), IdTree);
    m_tree.SetImageList(LoadTreeStateIcons());
    SetLayoutNeeded(true);
    // Needs the buttons and the tree to exist. Nothing is selected yet, so Remove starts disabled;
    // the tree itself stays empty until RefreshSurfaceTree or FillTree is called.
    UpdateButtons();
    return TRUE;
}

void CSurfaceMgrDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int barHeight = GetButtonBarHeight();
    const int y = client.bottom - barHeight;
    // Five buttons and the right button share the bar, with a gap of one pixel. A client 600 wide
    // allows at most 600 / 6 - 1 = 99 each, so the right button starts at 500 and takes the
    // remaining 100.
    const int width = std::min(DlgScaleX(100), client.Width() / 6 - 1);
    int x = client.left;
    // The order on screen differs from the order in m_buttons, hence the lookup by id.
    for (UINT id : {IdSettings, IdVolumes, IdOpen, IdRemove, IdSave}) {
        GetButton(id).MoveWindow(x, y, width, barHeight);
        x += width + 1;
    }
    if (CWnd* right = GetRightButton())
        right->MoveWindow(x, y, client.right - x, barHeight);
    const int top = client.top + GetHeaderHeight() + 1;
    // The height is held at 0 when the window is too short for the header and the button bar
    // together.
    m_tree.MoveWindow(client.left + 1, top, client.Width() - 2, std::max(0, y - 1 - top));
}

// The first call passes mode 0 and fills the tree from scratch; later calls only merge in new
// sets, which keeps the existing items and their expansion. Reset brings back the first state.
void CSurfaceMgrDlg::RefreshSurfaceTree()
{
    FillTree(m_treeFilled);
    m_treeFilled = 1;
}

// Not a pure query: a root with the same name but another set pointer is deleted, so that FillTree
// inserts the set again with current pointers.
bool CSurfaceMgrDlg::IsInTree(SurfacesQV* set, const QString& name)
{
    for (HTREEITEM item = m_tree.GetRootItem(); item; item = m_tree.GetNextSiblingItem(item)) {
        if (reinterpret_cast<SurfacesQV*>(m_tree.GetItemData(item)) == set)
            return true;
        // Another set under the same name: the old one is gone.
        if (m_tree.GetItemText(item) == name) {
            // The handle is dead after this, so the loop must not go on to ask for its next
            // sibling.
            m_tree.DeleteItem(item);
            return false;
        }
    }
    return false;
}

void CSurfaceMgrDlg::AddOptionItems(HTREEITEM surfaceItem)
{
    static constexpr int texts[OptionCount] = {TextOptionContours, TextOptionTriangles, TextOptionFaces};
    for (int i = 0; i < OptionCount; ++i) {
        HTREEITEM option = m_tree.InsertItem(CLoadStr(texts[i]), ImageOff, ImageOff, surfaceItem);
        // The index, not the flag, is stored; OptionBit turns it into the flag when the item is
        // tapped or its image is chosen.
        m_tree.SetItemData(option, LPARAM(i));
    }
}

// Mode 0 empties the tree first; any other mode leaves sets that are already shown as they are and
// adds the rest.
void CSurfaceMgrDlg::FillTree(int mode)
{
    if (!m_tree.IsCreated())
        return;
    if (mode == 0)
        m_tree.DeleteAllItems();
    for (SurfacesQV* set : AllSets()) {
        const QString name = set->getName();
        if (IsInTree(set, name))
            continue;
        HTREEITEM root = m_tree.InsertItem(name, ImageSet, ImageSet);
        m_tree.SetItemData(root, LPARAM(set));
        SurfaceCollectionQV* surfaces = set->GetSurfaceCollection();
        for (auto it = surfaces->map().cbegin(); it != surfaces->map().cend(); ++it) {
            auto* surface = dynamic_cast<SurfaceQV*>(it.value());
            if (!surface)
                continue;
            // The label is the key in the collection's map, while messages and combo boxes use the
            // surface's getName().
            HTREEITEM item = m_tree.InsertItem(it.key(), ImageOff, ImageOff, root);
            m_tree.SetItemData(item, LPARAM(surface));
            AddOptionItems(item);
        }
        m_tree.Expand(root, TVE_EXPAND);
    }
    // New items were all inserted with the off image, so the real state has to be set once they
    // are in place.
    UpdateCheckImages();
    Invalidate();
}

// The tree keeps no on/off state of its own. Whatever changes a surface's flags has to call this
// afterwards, or the icons go stale.
void CSurfaceMgrDlg::UpdateCheckImages()
{
    for (HTREEITEM set = m_tree.GetRootItem(); set; set = m_tree.GetNextSiblingItem(set)) {
        for (HTREEITEM s = m_tree.GetChildItem(set); s; s = m_tree.GetNextSiblingItem(s)) {
            auto* surface = reinterpret_cast<SurfaceQV*>(m_tree.GetItemData(s));
            const int flags = surface ? surface->getFlags() : 0;
            const int image = SurfaceImage(flags);
            m_tree.SetItemImage(s, image, image);
            for (HTREEITEM o = m_tree.GetChildItem(s); o; o = m_tree.GetNextSiblingItem(o)) {
                const int on = (flags & OptionBit(int(m_tree.GetItemData(o)))) ? ImageOn : ImageOff;
                m_tree.SetItemImage(o, on, on);
            }
        }
    }
}

// Returns true only when something changed. A root item has no parent and is refused, an item
// whose parent is a root is a surface, and anything deeper is an option of the surface above it.
bool CSurfaceMgrDlg::ToggleAt(HTREEITEM item)
{
    HTREEITEM parent = m_tree.GetParentItem(item);
    if (!parent)
        return false;
    CSurfaceDialogsHost& host = surfaceDialogsHost();
    if (!m_tree.GetParentItem(parent)) {
        auto* surface = reinterpret_cast<SurfaceQV*>(m_tree.GetItemData(item));
        if (!surface)
            return false;
        // Switching a surface on makes it the active one and turns StakeToSurface on; switching
        // one off clears both.
        const bool shown = ToggleSurface(surface);
        host.SetActiveSurface(shown ? surface : nullptr);
        if (StkManager* stake = host.StakeManager())
            stake->StakeToSurface = shown ? 1 : 0;
        return true;
    }
    auto* surface = reinterpret_cast<SurfaceQV*>(m_tree.GetItemData(parent));
    // A zero bit means the index has no option behind it, and there is nothing to flip.
    const int bit = OptionBit(int(m_tree.GetItemData(item)));
    if (!surface || bit == 0)
        return false;
    if (surface->getFlags() & bit)
        surface->clearFlags(bit);
    else
        surface->addFlags(bit);
    return true;
}

// Catches a press on an item's icon before the tree control sees it. Returning TRUE swallows the
// message, so tapping an icon does not also move the selection.
BOOL CSurfaceMgrDlg::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_LBUTTONDOWN && m_tree.IsCreated() && pMsg->hwnd == m_tree.GetSafeHwnd()) {
        // The low word is x and the high word y, both signed: the cast through qint16 turns 0xFFFE
        // into -2 instead of 65534.
        const CPoint at(int(qint16(pMsg->lParam & 0xFFFF)), int(qint16((pMsg->lParam >> 16) & 0xFFFF)));
        UINT flags = 0;
        HTREEITEM item = m_tree.HitTest(at, &flags);
        if (item && flags == TVHT_ONITEMICON && ToggleAt(item)) {
            UpdateAllTins(this, 0);
            UpdateCheckImages();
            UpdateButtons();
            return TRUE;
        }
    }
    const BOOL handled = CXGDialog::PreTranslateMessage(pMsg);
    // Any message passed on may have changed the selection, so the Remove button is brought up to
    // date each time.
    UpdateButtons();
    return handled;
}

// Runs over the job's sets and the background ones. Icon taps pass force 0 and accepted settings
// pass 1. A surface that fails is reported by name and the loop goes on with the next.
void CSurfaceMgrDlg::UpdateAllTins(CWnd* window, int force)
{
    // The application object is asked for only when the host has a program; without one the wait
    // cursor is skipped.
    CWinApp* app = surfaceDialogsHost().HasProgram() ? AfxGetApp() : nullptr;
    if (app)
        app->BeginWaitCursor();
    QWidget* parent = window ? window->GetWidget() : nullptr;
    for (SurfacesQV* set : AllSets())
        for (SurfaceQV* surface : SurfacesOf(set))
            if (!surface->UpdateTin(force, parent))
                Message(TextBuildFailed, QString(), QStringLiteral("\n") + surface->getName());
    if (app)
        app->EndWaitCursor();
}

// An option item stands for the surface it belongs to. Returns null for a set, for no selection
// and for a surface that is not built; withMessage decides whether the user is told which.
SurfaceQV* CSurfaceMgrDlg::GetSelectedSurface(int withMessage)
{
    HTREEITEM item = m_tree.IsCreated() ? m_tree.GetSelectedItem() : nullptr;
    SurfaceQV* surface = nullptr;
    if (item) {
        // A childless item is an option, so step up to its surface; for a set without surfaces
        // that step gives null. A child that has children of its own means a set is selected. What
        // remains is a surface, whose options are leaves.
        HTREEITEM child = m_tree.GetChildItem(item);
        if (!child)
            item = m_tree.GetParentItem(item);
        else if (m_tree.ItemHasChildren(child))
            item = nullptr;
        // Only a second-level item holds a surface.
        if (item && m_tree.GetParentItem(item) && !m_tree.GetParentItem(m_tree.GetParentItem(item)))
            surface = reinterpret_cast<SurfaceQV*>(m_tree.GetItemData(item));
    }
    if (!surface) {
        if (withMessage)
            Message(TextNoneSelected);
        return nullptr;
    }
    if (!surface->isBuilt()) {
        if (withMessage)
            Message(TextNotBuilt);
        return nullptr;
    }
    return surface;
}

void CSurfaceMgrDlg::UpdateButtons()
{
    // Messages can arrive before OnInitDialog has run. Remove is the last button made, so once it
    // exists the other four do too.
    if (!m_buttons[4].IsCreated())
        return;
    HTREEITEM item = m_tree.GetSelectedItem();
    const bool removable = item && !m_tree.GetParentItem(item) && m_tree.GetItemText(item) != UserSurfaces;
    GetButton(IdRemove).EnableWindow(removable ? TRUE : FALSE);
}

// Unbuilt surfaces are left out; the order is that of AllSets, the job's first.
QList<SurfaceQV*> CSurfaceMgrDlg::LoadedSurfaces()
{
    QList<SurfaceQV*> out;
    for (SurfacesQV* set : AllSets())
        for (SurfaceQV* surface : SurfacesOf(set))
            if (surface->isBuilt())
                out.append(surface);
    return out;
}

void CSurfaceMgrDlg::FillSurfaceCombo(CComboBox* combo)
{
    if (!combo)
        return;
    // Emptying first lets the same combo be filled again, as OnCancel does.
    combo->ResetContent();
    void* active = surfaceDialogsHost().ActiveSurface();
    for (SurfaceQV* surface : LoadedSurfaces()) {
        const int n = combo->AddString(surface->getName());
        // The item data is the surface pointer itself, so the list must be refilled when surfaces
        // are removed.
        combo->SetItemData(n, std::intptr_t(surface));
        if (surface == active)
            combo->SetCurSel(n);
    }
    if (combo->GetCount() > 0) {
        combo->EnableWindow(TRUE);
        // The active surface may be missing from the list, for instance when it is not built; the
        // first entry is then chosen.
        if (combo->GetCurSel() < 0)
            combo->SetCurSel(0);
    } else {
        combo->EnableWindow(FALSE);
    }
}

QString CSurfaceMgrDlg::GetLayerFile(int index) const
{
    const CProjectLayers* layers = ProjectLayers();
    const CProjectLayers::Layer* layer = layers ? layers->Surface(index) : nullptr;
    return layer ? LayerPathForProject(layer->file, ProjectFolder()) : QString();
}

// Builds the preserve digit followed by the names of all sets, separated by commas. With the flag
// set and sets named a.twb and User Surfaces the result is 1,a.twb,User Surfaces.
QString CSurfaceMgrDlg::GetLayerConf(int index) const
{
    const CProjectLayers* layers = ProjectLayers();
    const CProjectLayers::Layer* layer = layers ? layers->Surface(index) : nullptr;
    SurfacesCollectionQV* sets = JobSets();
    if (!layer || !sets)
        return QString();
    // The job's sets are looked up by file name without folder. A set that is not found counts as
    // 0.
    const Object* set = sets->find(FileNameOf(layer->file));
    QString conf = QString::number(set && (set->getFlags() & PreserveFlag) ? 1 : 0);
    for (SurfacesQV* s : AllSets())
        conf += QLatin1Char(',') + s->getName();
    return conf;
}

// The title heads the error prompts and also switches them: with an empty title failures are
// silent and show only as a null result.
SurfacesQV* CSurfaceMgrDlg::LoadFile(const QString& path, const QString& title)
{
    SurfacesCollectionQV* sets = JobSets();
    if (!sets)
        return nullptr;
    // Checking the file first lets a bad path be reported differently from a file that exists but
    // cannot be loaded.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        if (!title.isEmpty()) {
            CPrompt prompt(title, this);
            prompt.ShowMessage(CLoadStr(TextBadPath).arg(path));
        }
        return nullptr;
    }
    SurfacesQV* set = sets->LoadSurfaceFile(path);
    if (!set && !title.isEmpty()) {
        CPrompt prompt(title, this);
        prompt.ShowMessage(CLoadStr(TextUnreadable).arg(path));
    }
    return set;
}

void CSurfaceMgrDlg::OnOpenFile()
{
    const QString title = CLoadStr(TextOpenChooser);
    CFileBrowse browse;
    browse.SetTitle(title);
    browse.SetFlags(2);
    browse.SetFilter(QStringLiteral("*.twb"), QStringLiteral("Tarnwell Binary (*.twb)"));
    browse.SetFolder(surfaceDialogsHost().DataPath());
    if (browse.DoModal() != IDOK)
        return;
    const QString path = browse.GetPathName();
    // Recorded before the checks below, so it also holds a file that is then refused.
    m_lastSurfaceFile = path;
    if (HasBlankHyphen(browse.GetFileName())) {
        Message(TextOpenBlankHyphen, title);
        return;
    }
    // A title was passed, so a failed load has already been reported and the project list stays
    // unchanged.
    if (!LoadFile(path, title))
        return;
    // The project lists each file once, however often it is opened.
    if (CProjectLayers* layers = ProjectLayers()) {
        const QString listed = LayerPathForProject(path, ProjectFolder());
        layers->RemoveSurface(listed);
        layers->AddSurface(listed, QString());
    }
    // Merging keeps the other sets as they are; a file loaded again as a new set replaces its old
    // item through IsInTree.
    FillTree(1);
}

// Writes the selected built surface to a file. The title is asked for and checked before the file
// chooser opens, so a refused title ends the command at once.
void CSurfaceMgrDlg::OnSaveFile()
{
    SurfaceQV* surface = GetSelectedSurface(1);
    if (!surface)
        return;
    CPrompt ask(GetTitle(), this);
    if (ask.AskText(CLoadStr(TextSaveTitleQuestion).arg(surface->getName()), QString()) != 1)
        return;
    const QString fileTitle = ask.GetInputText();
    if (HasBlankHyphen(fileTitle)) {
        Message(TextSaveTitleBlankHyphen);
        return;
    }
    const QString chooserTitle = CLoadStr(TextSaveChooser);
    // An unusable file name brings the chooser back; cancelling it, a failed write or a finished
    // write leaves the loop.
    for (;;) {
        CFileBrowse browse;
        browse.SetTitle(chooserTitle);
        browse.SetFlags(20);
        browse.SetFilter(QStringLiteral("*.twb"), QStringLiteral("Tarnwell Binary (*.twb)"));
        browse.SetFolder(ProjectFolder());
        if (browse.DoModal() != IDOK)
            return;
        const QString path = browse.GetPathName();
        if (HasBlankHyphen(browse.GetFileName())) {
            Message(TextSaveNameBlankHyphen, chooserTitle);
            continue;
        }
        if (!UsableNewPath(path)) {
            CPrompt prompt(chooserTitle, this);
            prompt.ShowMessage(CLoadStr(TextBadPath).arg(path));
            continue;
        }
        // Path and title go to the engine whole.
        if (!twWriteTWBfile(surface->getNameChar().constData(), QFile::encodeName(path).constData(),
                            fileTitle.toUtf8().constData())) {
            CPrompt prompt(chooserTitle, this);
            prompt.ShowMessage(CLoadStr(TextUnreadable).arg(path) + QStringLiteral("\n")
                               + QString::fromUtf8(twLastError()));
            return;
        }
        // Reached only after the engine has reported a successful write.
        browse.ReportFileWritten();
        return;
    }
}

void CSurfaceMgrDlg::OnRemove()
{
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) {
        Message(TextRemoveNothing);
        return;
    }
    // The same condition as in UpdateButtons, repeated so that the command holds even if the
    // button was not yet disabled.
    if (m_tree.GetParentItem(item) || m_tree.GetItemText(item) == UserSurfaces)
        return;
    auto* set = reinterpret_cast<SurfacesQV*>(m_tree.GetItemData(item));
    SurfacesCollectionQV* sets = JobSets();
    // Only sets read from files leave the job; design data stays.
    if (set && sets && HoldsFileSurfaces(set)) {
        // Held as a copy, since it is needed for the layer list and for RemoveSet itself.
        const QString name = set->getName();
        CSurfaceDialogsHost& host = surfaceDialogsHost();
        // The host keeps a plain pointer to the active surface, so it is cleared before the set is
        // taken out of the job.
        for (SurfaceQV* s : SurfacesOf(set))
            if (host.ActiveSurface() == s)
                host.SetActiveSurface(nullptr);
        // Counts down because removing an entry shifts those after it. Folders are ignored in the
        // comparison, matching the way sets are named.
        if (CProjectLayers* layers = ProjectLayers())
            for (int n = layers->SurfaceCount() - 1; n >= 0; --n)
                if (FileNameOf(layers->Surface(n)->file) == name)
                    layers->RemoveSurface(layers->Surface(n)->file);
        sets->RemoveSet(name);
        if (NDCView* view = host.HasProgram() ? QVGetBaseApp()->GetHoopsView() : nullptr)
            view->SafeUpdate(0);
    }
    // Done even when the set stays in the job. Such a set is only gone from view, and the next
    // FillTree inserts it again.
    m_tree.DeleteItem(item);
    UpdateButtons();
}

// Shows the statistics without complaint when nothing suitable is selected, since a double tap may
// land on a set.
void CSurfaceMgrDlg::OnDoubleTap()
{
    SurfaceQV* surface = GetSelectedSurface(0);
    if (!surface)
        return;
    QString text;
    surface->GetStatisticsText(text);
    CTextDlg dlg(this);
    dlg.ShowText(CLoadStr(TextStatistics), text, 0, QString());
}

void CSurfaceMgrDlg::OnSettings()
{
    CSurfaceSettingDlg dlg(this);
    // The settings apply to all surfaces, so each one is updated with force 1, not just the
    // selected one.
    if (dlg.DoModal() == IDOK)
        UpdateAllTins(this, 1);
}

void CSurfaceMgrDlg::OnVolumes()
{
    CSurfaceVolumeDlg* volumes = surfaceDialogsHost().VolumeDialog();
    if (!volumes)
        return;
    // This dialog hides only once the volume dialog is known to exist; otherwise it stays open.
    HideModeless();
    volumes->ShowModeless(1);
    volumes->ShowVolumes();
}

// Loads a surface file listed in the project. Returns false for a name that is not a surface file
// as well as for a failed load, and does not fill the tree.
bool CSurfaceMgrDlg::LoadLayerFile(const QString& path, const QString& /*configuration*/)
{
    if (!CProjectLayers::IsSurfaceName(path))
        return false;
    const QString resolved = ResolveLayerPath(path, ProjectFolder());
    m_lastSurfaceFile = resolved;
    if (!IsCreated())
        ShowModeless(0);
    // The project tells the user once about every file it could not load.
    return LoadFile(resolved, QString()) != nullptr;
}

// The items hold raw set and surface pointers, so the tree is emptied before the window goes.
// Clearing m_treeFilled makes the next refresh start from nothing.
void CSurfaceMgrDlg::Reset()
{
    if (m_tree.IsCreated())
        m_tree.DeleteAllItems();
    m_treeFilled = 0;
    m_refillCombo = nullptr;
    DestroyModeless();
}

void CSurfaceMgrDlg::OnCancel()
{
    // A combo waiting for this dialog is refilled, as sets may have been opened or removed
    // meanwhile. The pointer is then dropped so that a later close does not touch it.
    if (m_refillCombo) {
        FillSurfaceCombo(m_refillCombo);
        m_refillCombo = nullptr;
    }
    surfaceDialogsHost().SaveProjectIni();
    CXGDialog::OnCancel();
    surfaceDialogsHost().PostShowMainMenu();
}

LRESULT CSurfaceMgrDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Tree notifications end here and do not reach the base class. The buttons are updated after
    // the double tap has been handled.
    if (message == WM_NOTIFY && wParam == IdTree && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == NM_DBLCLK)
            OnDoubleTap();
        UpdateButtons();
        return 0;
    }
    // The high word of wParam is the notification and the low word the control id; ids not listed
    // go on to the base class.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IdSettings: OnSettings(); return 0;
        case IdVolumes: OnVolumes(); return 0;
        case IdOpen: OnOpenFile(); return 0;
        case IdSave: OnSaveFile(); return 0;
        case IdRemove: OnRemove(); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// An empty title falls back to the dialog's own. The tail is appended as it is, so callers supply
// any line break themselves.
void CSurfaceMgrDlg::Message(int textId, const QString& title, const QString& tail)
{
    CPrompt prompt(title.isEmpty() ? GetTitle() : title, this);
    prompt.ShowMessage(CLoadStr(textId) + tail);
}
