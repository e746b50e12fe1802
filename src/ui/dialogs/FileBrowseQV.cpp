/*
 * Lets the user pick a file to open, a name to save under or a folder, from a folder tree beside
 * or above a file list. OnInitDialog builds the tree down to the start folder; other branches are
 * read from disk when first expanded. Tree and list notices arrive through OnNotify and update
 * m_folder, m_fileName and m_path, and EnableChoice keeps the buttons in step. OnOK makes the
 * final checks, and only it sets m_accepted. Folder paths carry a trailing slash throughout, so a
 * name can be appended directly.
 */
#include "ui/dialogs/FileBrowseQV.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QSet>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "tools/base/QVBaseApp.h"
#include "tools/controls/ResImage.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"

namespace {

// Label of the placeholder child that makes an unread folder expandable; OnTreeExpanding deletes
// it before the real folders go in.
const QString kMore = QStringLiteral("More");

// Relative or untidy start folders ("bin/../Projects") still find their
// item; letter case is kept, as two folders may differ only in case.
QString NormalFolder(const QString& folder)
{
    // Empty stays empty and means no start folder; absolutePath would turn it into the working
    // directory.
    if (folder.isEmpty())
        return folder;
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    // cleanPath drops a trailing slash except for the root, so "/" is not doubled and "/data/"
    // comes out unchanged.
    if (!f.endsWith(u'/'))
        f += u'/';
    return f;
}

bool HasSubfolder(const QString& path)
{
    // Stops at the first hit instead of listing the folder. The filters match those in FillFolder,
    // so a placeholder stands for folders that will really be listed.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return it.hasNext();
}

// Shows the wait cursor for the life of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CFileBrowseQV::CFileBrowseQV(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapCommand(XGDlg::IdMiddle, [this] { OnViewFile(); });
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        OnNotify(reinterpret_cast<const NMHDR*>(lParam));
        return 0;
    });
}

CFileBrowseQV::~CFileBrowseQV()
{
    // The controls go before the dialog window they live in.
    CXGDialog::DestroyWindow();
}

void CFileBrowseQV::SetFilter(const QString& pattern, const QString& /*description*/)
{
    // A blank pattern would match nothing in FillList, which skips empty parts, so it becomes "*".
    m_pattern = pattern.trimmed().isEmpty() ? QStringLiteral("*") : pattern;
}

// ---- texts and names

QString CFileBrowseQV::FormatSize(quint64 n)
{
    // Whole-number division picks the unit and the shown figure is rounded: 1023 gives "1023
    // bytes", 1536 gives "2 KB" and 3145728 gives "3 MB".
    if (n / 1024 < 1)
        return QStringLiteral("%1 bytes").arg(n);
    if (n / 1048576 < 1)
        return QString::asprintf("%.0f KB", double(n) / 1024.0);
    return QString::asprintf("%.0f MB", double(n) / 1048576.0);
}

QString CFileBrowseQV::FormatDate(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    const QDateTime local = when.toLocalTime();
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // Some locales put seconds in their short time format; the column shows hours and minutes.
    timeFormat.remove(QStringLiteral(":ss"));
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' + local.time().toString(timeFormat);
}

QString CFileBrowseQV::CompleteName(const QString& name, const QString& pattern)
{
    if (name.contains(u'.'))
        return name;
    // Only the first pattern supplies an extension: with "*.txt,*.csv" the name "report" becomes
    // "report.txt", while "report.v2" already holds a dot and is kept.
    const QString first = pattern.section(u',', 0, 0).trimmed();
    const int dot = first.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    const QString ext = first.mid(dot);
    // "*.*" and a bare dot name no extension to add.
    if (ext == QStringLiteral(".") || ext.contains(u'*') || ext.contains(u'?'))
        return name;
    return name + ext;
}

bool CFileBrowseQV::IsNameAllowed(const QString& folder, const QString& name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral(".."))
        return false;
    // Both slashes are in the set, so a typed name cannot point into another folder.
    static const QString forbidden = QStringLiteral("*?\\/:\"<>|");
    for (const QChar c : name) {
        if (forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control)
            return false;
    }
    // Writing through a link writes where the link leads.
    const QFileInfo target(folder + name);
    if (target.isSymLink()) {
        // Both folders are compared in canonical form, so different spellings of the same folder
        // match. A link whose target folder does not exist yields empty text and is refused.
        const QString into = QFileInfo(QFileInfo(target.symLinkTarget()).absolutePath()).canonicalFilePath();
        const QString here = QFileInfo(folder).canonicalFilePath();
        if (into.isEmpty() || into != here)
            return false;
    }
    return true;
}

// ---- the tree

QString CFileBrowseQV::GetItemPath(HTREEITEM item) const
{
    QStringList labels;
    // The walk stops below the root, whose label is display text and not part of a path. Labels
    // "data" and "maps" under the root give "/data/maps/"; the root itself gives "/".
    for (HTREEITEM i = item; i && m_tree.GetParentItem(i); i = m_tree.GetParentItem(i))
        labels.prepend(m_tree.GetItemText(i));
    QString path = QStringLiteral("/");
    for (const QString& label : labels)
        path += label + u'/';
    return path;
}

bool CFileBrowseQV::LeadsBack(HTREEITEM parent, const QString& childPath) const
{
    const QString target = QFileInfo(childPath).canonicalFilePath();
    // A link that leads nowhere has no canonical path; it counts as leading back and so gets no
    // children.
    if (target.isEmpty())
        return true;
    for (HTREEITEM i = parent; i; i = m_tree.GetParentItem(i)) {
        if (QFileInfo(GetItemPath(i)).canonicalFilePath() == target)
            return true;
    }
    return false;
}

// Adds one tree item for each subfolder of path, hidden ones included, and recurses only along the
// way to the start folder. Every item ends up either filled, with nothing left to read, or
// unfilled, with a placeholder child if it has subfolders. The path must end in a slash.
void CFileBrowseQV::FillFolder(HTREEITEM item, const QString& path)
{
    const QFileInfoList dirs = QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                                        QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& dir : dirs) {
        const QString label = dir.fileName();
        const QString childPath = path + label + u'/';
        const HTREEITEM child = m_tree.InsertItem(label, 2, 2, item);
        // Provisional: it stays for folders on the start path and for links that lead back, and
        // changes to unfilled below for the others.
        m_tree.SetItemData(child, ItemFilled);
        if (childPath == m_initialFolder)
            m_startItem = child;
        // Folders on the way to the start folder are filled now; the way is
        // as long as the start folder's text, so links cannot make it loop.
        if (!m_initialFolder.isEmpty() && m_initialFolder.startsWith(childPath)) {
            FillFolder(child, childPath);
            continue;
        }
        // A link back to a folder above shows without children, so the tree
        // cannot be opened forever.
        if (dir.isSymLink() && LeadsBack(item, childPath))
            continue;
        if (HasSubfolder(childPath)) {
            const HTREEITEM more = m_tree.InsertItem(kMore, 2, 2, child);
            m_tree.SetItemData(more, ItemMore);
        }
        m_tree.SetItemData(child, ItemUnfilled);
    }
}

void CFileBrowseQV::OnTreeExpanding(HTREEITEM item)
{
    // Each folder is read once. Items already filled return here, so folders created on disk later
    // do not appear.
    if (!item || m_tree.GetItemData(item) != ItemUnfilled || !m_tree.ItemHasChildren(item))
        return;
    // The placeholder has to go first, or it would stay in the list among the real folders.
    while (HTREEITEM child = m_tree.GetChildItem(item))
        m_tree.DeleteItem(child);
    FillFolder(item, GetItemPath(item));
    m_tree.SetItemData(item, ItemFilled);
}

void CFileBrowseQV::OnTreeSelChanged(HTREEITEM oldItem, HTREEITEM newItem)
{
    if (!newItem)
        return;
    m_folder = GetItemPath(newItem);
    // The picked file belonged to the previous folder. A name typed in save mode lives in
    // m_nameText and survives the change of folder.
    m_fileName.clear();
    m_path.clear();
    // During OnInitDialog the start folder is selected before the list has columns; the list is
    // then filled at the end of that set-up instead.
    if ((Mode() == FlagOpen || Mode() == FlagSave) && m_list.GetColumnCount() > 0)
        FillList(m_folder, m_pattern);
    if (oldItem != newItem)
        m_tree.SelectDropTarget(newItem);
    if (Mode() == FlagOpen)
        EnableChoice(false);
}

// ---- the list

void CFileBrowseQV::FillList(const QString& folder, const QString& patterns)
{
    WaitCursor wait;
    m_list.DeleteAllItems();
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // A file can match several patterns, as "a.txt" does with "*.txt,a*", but gets one row.
    QSet<QString> seen;
    QFileInfoList files;
    for (const QString& part : patterns.split(u',')) {
        const QString pattern = part.trimmed();
        if (pattern.isEmpty())
            continue;
        // Patterns match without regard to case: files copied from other
        // systems often carry their extensions in capitals.
        for (const QFileInfo& f : dir.entryInfoList({pattern}, QDir::Files | QDir::Hidden)) {
            if (!seen.contains(f.fileName())) {
                seen.insert(f.fileName());
                files.append(f);
            }
        }
    }
    std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const int c = QString::compare(a.fileName(), b.fileName(), Qt::CaseInsensitive);
        // Names that differ only in case compare equal at first; the exact comparison then gives
        // them a fixed order, "A.txt" before "a.txt".
        return c != 0 ? c < 0 : a.fileName() < b.fileName();
    });
    for (const QFileInfo& f : files) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), f.fileName());
        // Column numbers follow the flags: without the size column the date moves from 2 to 1.
        // OnInitDialog inserts the columns by the same rule, and the two have to stay in step.
        int column = 1;
        if (!(m_flags & FlagNoSize))
            m_list.SetItemText(row, column++, FormatSize(quint64(f.size())));
        if (!(m_flags & FlagNoDate))
            m_list.SetItemText(row, column, FormatDate(f.lastModified()));
    }
}

void CFileBrowseQV::OnListPick(bool doubleClick)
{
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    // A click below the last row selects nothing and leaves the earlier choice as it was.
    if (row < 0)
        return;
    m_fileName = m_list.GetItemText(row, 0);
    m_path = m_folder + m_fileName;
    if (Mode() == FlagSave) {
        m_nameText = m_fileName;
        m_name.SetWindowText(m_fileName);
    }
    EnableChoice(true);
    // A double click goes through OnOK, so in save mode an existing file still meets the overwrite
    // check.
    if (doubleClick && (Mode() == FlagOpen || Mode() == FlagSave))
        OnOK();
}

// ---- the name field and the buttons

void CFileBrowseQV::OnNameChanged()
{
    // The field exists in every mode but is shown only for saving; its notices are ignored
    // otherwise.
    if (Mode() != FlagSave)
        return;
    m_nameText = m_name.GetWindowText();
    EnableChoice(!m_nameText.isEmpty());
}

void CFileBrowseQV::EnableChoice(bool enable)
{
    if (CBottomButton* ok = GetLeftButton())
        ok->EnableWindow(enable ? TRUE : FALSE);
    // The middle button is set up only with FlagView, so it is left alone without it.
    if (m_flags & FlagView) {
        if (CBottomButton* view = GetMiddleButton())
            view->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CFileBrowseQV::OnNotify(const NMHDR* header)
{
    if (!header)
        return;
    if (header->idFrom == IdTree) {
        const auto* nm = reinterpret_cast<const NMTREEVIEW*>(header);
        switch (header->code) {
        case TVN_ITEMEXPANDING: OnTreeExpanding(nm->itemNew.hItem); break;
        case TVN_SELCHANGED: OnTreeSelChanged(nm->itemOld.hItem, nm->itemNew.hItem); break;
        case NM_CLICK:
            // A click on the folder already selected brings no selection change, yet it also greys
            // the choice until a file is picked again.
            if (Mode() == FlagOpen)
                EnableChoice(false);
            break;
        case NM_DBLCLK:
            if (Mode() == FlagFolder)
                OnOK();
            break;
        default: break;
        }
    } else if (header->idFrom == IdList) {
        if (header->code == NM_CLICK)
            OnListPick(false);
        else if (header->code == NM_DBLCLK)
            OnListPick(true);
    }
}

LRESULT CFileBrowseQV::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdName
        && (HIWORD(wParam) == EN_CHANGE || HIWORD(wParam) == EN_KILLFOCUS)) {
        // Reading the field on focus loss as well keeps m_nameText equal to what is shown.
        OnNameChanged();
        // The dialog base remembers the field for the keypad on focus loss.
        if (HIWORD(wParam) == EN_CHANGE)
            return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CFileBrowseQV::Message(int textId)
{
    CPrompt prompt(GetTitle());
    prompt.ShowMessage(CLoadStr(textId));
}

void CFileBrowseQV::OnViewFile()
{
    if (m_path.isEmpty())
        return;
    const QFileInfo file(m_path);
    if (!file.isFile()) {
        // Gone since the list was filled: the list shows what is there now.
        m_fileName.clear();
        m_path.clear();
        FillList(m_folder, m_pattern);
        // In save mode a typed name is still a valid choice after the file has gone; in open mode
        // there is nothing left to accept.
        EnableChoice(Mode() == FlagSave && !m_nameText.isEmpty());
        return;
    }
    // Checked before the viewer is opened, so an oversized file is never handed to it.
    if (file.size() > MaxViewBytes) {
        Message(TextTooLarge);
        return;
    }
    ShowTextFile(m_path, CLoadStr(TextViewTitle));
}

// ---- opening and accepting

BOOL CFileBrowseQV::OnInitDialog()
{
    // Results of an earlier run are reset, since item handles from it would no longer belong to
    // this tree.
    m_accepted = false;
    m_startItem = nullptr;
    if (m_flags & FlagView) {
        SetButtonLayout(3);
        SetMiddleButton(CLoadStr(TextView), -1, -1);
    } else {
        SetButtonLayout(1);
    }
    const int leftText = Mode() == FlagFolder ? TextSelect : Mode() == FlagSave ? TextSave : TextOpen;
    SetLeftButton(CLoadStr(leftText), -1, -1);

    m_tree.Create(this, CRect(), IdTree);
    m_list.Create(this, CRect(), IdList);
    m_nameLabel.Create(this, CRect(), IdNameLabel);
    m_name.Create(this, CRect(), IdName);
    CXGDialog::OnInitDialog();

    m_folder = NormalFolder(m_folder);
    // FillFolder compares against this text, so it must be set, in normal form, before the tree is
    // filled. m_folder moves with the selection later, while this copy stays.
    m_initialFolder = m_folder;

    CImageList images;
    // The order fixes the indexes given to InsertItem: 0 for the root, 2 for the folders.
    for (const int id : {int(ImageRoot), int(ImageFolder), int(ImageFolderOpen)})
        images.Add(LoadDlgImage(id));
    images.ScaleTo(DlgScaleX(16));
    std::vector<QPixmap> pixmaps;
    for (int i = 0; i < images.GetImageCount(); ++i)
        pixmaps.push_back(images.Get(i));
    m_tree.SetImageList(pixmaps);

    const HTREEITEM root = m_tree.InsertItem(CLoadStr(TextRoot), 0, 0);
    m_tree.SetItemData(root, ItemRoot);
    FillFolder(root, QStringLiteral("/"));
    m_tree.Expand(root, TVE_EXPAND);
    // FillFolder tests only the children it adds, so the root as start folder is matched here.
    if (m_initialFolder == QStringLiteral("/"))
        m_startItem = root;

    // A start folder that is not in the tree leaves nothing selected, and m_folder keeps the
    // normalised text.
    if (m_startItem) {
        m_tree.SelectSetFirstVisible(m_startItem);
        m_tree.Expand(m_startItem, TVE_EXPAND);
        m_tree.SelectItem(m_startItem);
        m_tree.SelectDropTarget(m_startItem);
        m_folder = GetItemPath(m_startItem);
    }

    if (Mode() == FlagOpen || Mode() == FlagSave) {
        m_list.InsertColumn(0, CLoadStr(TextColumnName), LVCFMT_LEFT, DlgScaleX(120));
        int column = 1;
        if (!(m_flags & FlagNoSize))
            m_list.InsertColumn(column++, CLoadStr(TextColumnSize), LVCFMT_LEFT, DlgScaleX(60));
        if (!(m_flags & FlagNoDate))
            m_list.InsertColumn(column, CLoadStr(TextColumnDate), LVCFMT_LEFT, DlgScaleX(120));
        FillList(m_folder, m_pattern);
    }

    // Greyed before the name field gets its text, so that a change notice from a preset name can
    // enable the choice again.
    if (Mode() != FlagFolder)
        EnableChoice(false);
    m_nameLabel.SetWindowText(CLoadStr(TextColumnName));
    m_name.SetWindowText(m_nameText);
    if (Mode() == FlagSave)
        m_name.SetFocus();
    m_name.Init(CEditEx::StyleLimit256);

    SetLayoutNeeded(true);
    m_chooserLayoutNeeded = true;
    // FALSE says that the focus is already placed, here on the name field, and must not be moved
    // to the first control.
    return Mode() == FlagSave ? FALSE : TRUE;
}

void CFileBrowseQV::OnOK()
{
    // The positive key reaches here even while OK is greyed.
    if (CBottomButton* ok = GetLeftButton(); ok && !ok->IsWindowEnabled())
        return;
    if (Mode() == FlagSave) {
        // The name is completed before any check, so "plan" with the pattern "*.txt" is tested as
        // "plan.txt", the file that would be written.
        const QString name = CompleteName(m_name.IsCreated() ? m_name.GetWindowText() : m_nameText, m_pattern);
        m_nameText = name;
        m_path = m_folder + name;
        m_fileName = name;
        if (!IsNameAllowed(m_folder, name)) {
            Message(TextBadName);
            return;
        }
        const QFileInfo target(m_path);
        // exists() follows links and is false for one without a target, so links are tested on
        // their own.
        if (target.exists() || target.isSymLink()) {
            // Nobody can write a file over a folder: no question for one.
            if (!(m_flags & FlagAskOverwrite) || target.isDir()) {
                Message(TextExists);
                return;
            }
            CPrompt ask(GetTitle());
            // Any answer but yes keeps the chooser open, so another name can be entered.
            if (ask.AskYesNo(CLoadStr(TextReplace)) != 1)
                return;
        }
    }
    // Tells ApplyScriptedAnswer that the checks passed; each refusal above returns without
    // reaching it.
    m_accepted = true;
    CXGDialog::OnOK();
}

void CFileBrowseQV::ApplyScriptedAnswer(int result)
{
    if (result != IDOK) {
        CXGDialog::ApplyScriptedAnswer(result);
        return;
    }
    // A scripted OK that the chooser refuses must not count as a choice.
    OnOK();
    // A refused OK leaves the dialog running, so it is ended here as a cancel.
    if (!m_accepted)
        EndDialog(IDCANCEL);
}

// ---- layout

void CFileBrowseQV::OnPaint(CDC& dc)
{
    // Read before the base paints, because the base's mark may be cleared by then.
    const bool relayout = IsLayoutNeeded() || m_chooserLayoutNeeded;
    CXGDialog::OnPaint(dc);
    if (relayout)
        LayoutChooser();
}

// Places tree, list and name row in the client area: side by side in landscape, stacked in
// portrait. In folder mode the tree takes the whole area and the list is hidden.
void CFileBrowseQV::LayoutChooser()
{
    const bool first = m_chooserLayoutNeeded;
    m_chooserLayoutNeeded = false;
    CRect r = GetClientRect();
    LayoutControls(r);
    const int x0 = r.left;
    const int y0 = r.top;
    const int W = r.Width();
    const int H = r.Height();
    const int h = m_name.GetWidget() ? m_name.GetWidget()->sizeHint().height() : DlgScaleY(20);
    const int L90 = DlgScaleX(90);
    const int mode = Mode();
    CQVBaseApp* app = DlgBaseApp();
    const bool landscape = !app || app->IsLandscape() != 0;

    int nameY = 0;
    if (landscape) {
        const int E = mode == FlagFolder ? W - 2 : W / 2;
        // With W 320, H 200 and h 20 in save mode, E is 160 and A is 176. The list starts at 162
        // and is 157 wide, ending one pixel before the edge; the name row runs from 178 to 198.
        const int A = mode == FlagSave ? H - h - 4 : H - 2;
        m_tree.MoveWindow(x0 + 1, y0 + 1, E, A);
        m_list.MoveWindow(x0 + E + 2, y0 + 1, W - E - 3, A);
        nameY = A + 2;
    } else {
        // With H 300 and h 20 in save mode, C is (300 - 22) / 2 - 2 = 137. The tree covers 1 to
        // 138, the list 139 to 276, and the name row starts at 277.
        const int C = mode == FlagFolder ? H - 2 : mode == FlagSave ? (H - h - 2) / 2 - 2 : H / 2 - 2;
        m_tree.MoveWindow(x0 + 1, y0 + 1, W - 2, C);
        m_list.MoveWindow(x0 + 1, y0 + C + 2, W - 2, C);
        nameY = 2 * C + 3;
    }
    m_nameLabel.MoveWindow(x0 + 8, y0 + nameY, L90, h);
    m_name.MoveWindow(x0 + L90 + 8, y0 + nameY, W - L90 - 9, h);

    const int nameShow = mode == FlagSave ? SW_SHOW : SW_HIDE;
    m_nameLabel.ShowWindow(nameShow);
    m_name.ShowWindow(nameShow);
    m_list.ShowWindow(mode == FlagFolder ? SW_HIDE : SW_SHOW);
    m_tree.ShowWindow(SW_SHOW);
    // Scrolling needs the tree's final size.
    if (first && m_startItem)
        m_tree.SelectSetFirstVisible(m_startItem);
}
