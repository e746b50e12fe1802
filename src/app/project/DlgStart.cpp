/*
 * Lists the projects of a data folder and lets the user open, create or delete one. FillList scans
 * the folder into m_list, SortList orders it and ShowRows rebuilds the grid from it, so the three
 * must stay in step. OnOpen and OnNewProject leave their result in m_projectPath and m_projectName
 * and end the dialog with a command id that tells the caller what to do. The project already open
 * is asked about and closed through m_hooks.
 */
#include "app/project/DlgStart.h"

#include <QFileInfo>
#include <QGuiApplication>

#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "ui/units/CSurveyUtility.h"
#include "platform/mfc/ModalScript.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextOpenWithFiles = 21740;
constexpr int TextNewProject = 21741;
constexpr int TextAdmin = 21742;
constexpr int ImageList = 430;
constexpr int ImageListHd = 3173;
// A zero-based index into the strip loaded from one of the two ids above, not an image id of its
// own.
constexpr int ImageDelete = 15;
constexpr int ImageRight = 2922;
constexpr int ImageOpenWithFiles = 3600;
constexpr int ImageOpenWithFilesDisabled = 3601;
constexpr int ImageNewProject = 568;
constexpr int ImageDataFolder = 696;
constexpr int ImageAdmin = 589;

bool NoScreen()
{
    return AfxNoScreen();
}

} // namespace

// ---- the dialog ----

CDlgStart::CDlgStart(CWnd* pParent) : CXGDialog(TemplateId, pParent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        // Only the common header is read until the id shows that the grid sent this; the row and
        // column fields belong to grid notifications.
        if (!nm || nm->hdr.idFrom != IdGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm->hdr.code == NM_DBLCLK)
            OnGridDoubleClick(nm->iRow, nm->iColumn);
        return 0;
    });
}

CDlgStart::~CDlgStart() = default;

void CDlgStart::SetDataFolder(const QString& folder)
{
    // Takes effect at the next Run or FillList; a list already on screen and the folder button
    // keep what they show.
    m_dataFolder = ProjectList::NormalFolder(folder);
}

int CDlgStart::Run(CNewProjEngine* engine, int mode)
{
    m_engine = engine;
    // Mode 1 shows no dialog: folder C:/Data and name Site1 give C:/Data/Site1/. The path is only
    // joined here, not looked up on disk.
    if (mode == 1) {
        m_projectPath = m_dataFolder + u'/' + m_projectName + u'/';
        return ID_FILE_OPEN;
    }
    // Nobody can answer a dialog without a screen: unless a script answers
    // it, the project manager counts as left with Cancel.
    if (NoScreen() && !ModalScript::PendingAnswers() && !ModalScript::IsStrict())
        return IDCANCEL;
    return DoModal();
}

BOOL CDlgStart::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("project_manager.htm"));
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextOpen), -1, -1);
    SetRightButton(QString(), ImageRight, -1);

    CQVBaseApp* app = DlgBaseApp();
    const bool landscape = !app || app->IsLandscape();
    m_admin.Initialize(this, IdAdmin, ImageAdmin, QString());
    m_admin.SetWindowText(CLoadStr(TextAdmin));
    m_openWithFiles.Initialize(this, IdOpenWithFiles, landscape ? ImageOpenWithFiles : 0, QString());
    if (landscape)
        m_openWithFiles.SetDisabledImage(ImageOpenWithFilesDisabled);
    m_openWithFiles.SetWindowText(CLoadStr(TextOpenWithFiles));
    m_openWithFiles.EnableLargeFont();
    m_newProject.Initialize(this, IdNewProject, landscape ? ImageNewProject : 0, QString());
    m_newProject.SetWindowText(CLoadStr(TextNewProject));
    m_newProject.EnableLargeFont();
    m_dataFolderButton.Initialize(this, IdDataFolder, ImageDataFolder, QString());
    m_dataFolderButton.SetWindowText(m_dataFolder);

    // The row images: a strip of 16 x 16 images, white transparent.
    const QImage strip = LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList);
    // The strip's height is passed as the width of one image, so the images are taken as square
    // and the cut follows whichever strip was loaded. A strip that cannot be used skips the
    // scaling, and ShowRows then falls back to text.
    if (m_images.Create(strip, strip.height(), RGB(255, 255, 255)))
        m_images.ScaleTo(DlgScaleX(16));
    m_grid.Create(this, CRect(), IdGrid);
    m_grid.SetImageList(&m_images);
    m_grid.SetEditable(FALSE);
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    SetMainGrid(&m_grid);

    CXGDialog::OnInitDialog();
    m_admin.ShowWindow(SW_HIDE);

    // The name is matched against folder entries and joined into paths as a single folder name, so
    // one holding a separator is dropped before the list is filled.
    if (m_projectName.contains(u'/') || m_projectName.contains(u'\\'))
        m_projectName.clear();
    FillList();

    // A scan sets m_selectedName just when m_projectName is in the list, so the focus goes to Open
    // if that project was found and to New Project otherwise. This must follow FillList.
    if (!m_selectedName.isEmpty() && GetLeftButton())
        GetLeftButton()->SetFocus();
    else
        m_newProject.SetFocus();
    if (QWidget* w = GetWidget())
        BringToFront(w);
    // By MFC convention FALSE says that the dialog has set the focus itself.
    return FALSE;
}

QString CDlgStart::RowName(int row) const
{
    // Row 0 is the header, so row 1 is m_list[0]. The header and rows out of range give an empty
    // name, which callers treat as nothing selected.
    return (row >= 1 && row <= m_list.size()) ? m_list[row - 1].name : QString();
}

void CDlgStart::Message(const QString& text)
{
    CPrompt prompt(GetTitle());
    prompt.ShowMessage(text);
}

void CDlgStart::ShowRows()
{
    // Redraw stays off while the rows are rebuilt, so a half-filled grid is not painted. A return
    // added before it is turned on again would leave the grid frozen.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetColumnCount(3);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetRowCount(1 + int(m_list.size()));
    m_grid.SetFixedRowCount(1);
    m_grid.SetItemText(0, 1, CLoadStr(TextNameHeader));
    m_grid.SetItemText(0, 2, CLoadStr(TextDateHeader));
    // Without the image strip the delete column still shows what a tap does.
    const bool image = m_images.GetImageCount() > ImageDelete;
    for (int i = 0; i < m_list.size(); ++i) {
        const int row = i + 1;
        if (image)
            m_grid.SetItemImage(row, 0, ImageDelete);
        else
            m_grid.SetItemText(row, 0, QStringLiteral("X"));
        m_grid.SetItemFormat(row, 0, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        m_grid.SetItemText(row, 1, m_list[i].name);
        m_grid.SetItemText(row, 2, m_list[i].dateText);
        m_grid.SetItemData(row, 2, LPARAM(m_list[i].sortKey));
    }
    m_grid.SetRedraw(TRUE);
    // Sorting moves entries, so the row is found again by name. No match leaves 0, which SelectRow
    // turns into the header row.
    int match = 0;
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].name == m_projectName)
            match = i + 1;
    }
    SelectRow(match);
}

int CDlgStart::GetSelectedRow() const
{
    const CCellRange sel = m_grid.GetSelectedRange();
    // An invalid range and the header row both give 0, so callers need a single test, row < 1, for
    // no project.
    return sel.IsValid() ? sel.minRow : 0;
}

void CDlgStart::SelectRow(int row)
{
    if (row < 1 || row > m_list.size()) {
        // The header row: no project selected.
        m_grid.SetSelectedRange(0, 1, 0, 2);
        return;
    }
    m_grid.SetSelectedRange(row, 1, row, 2);
    m_grid.SetFocusCell(row, 1);
    m_grid.EnsureVisible(row, 1);
}

void CDlgStart::FillList()
{
    // Clears the old rows first, so that those of a previous folder do not stand behind the
    // question below.
    m_list.clear();
    ShowRows();
    if (m_dataFolder.isEmpty() || !QFileInfo(m_dataFolder).isDir()) {
        CPrompt prompt(CLoadStr(TextFolderTitle));
        const QString ask = QStringLiteral("%1 %2. %3").arg(CLoadStr(TextFolderMissing), m_dataFolder, CLoadStr(TextChooseAnother));
        // A folder accepted in OnDataFolder runs FillList again from inside this call. The list
        // may therefore be filled on return, and the buttons below are set from m_list rather than
        // simply disabled.
        if (prompt.AskYesNo(ask) == 1)
            OnDataFolder();
        else
            ShowRows();
        if (GetLeftButton())
            GetLeftButton()->EnableWindow(!m_list.isEmpty());
        m_openWithFiles.EnableWindow(!m_list.isEmpty());
        return;
    }
    m_selectedName.clear();
    m_list = ProjectList::Scan(m_dataFolder, CLoadStr(TextUnknownDate));
    for (const ProjectEntry& e : m_list) {
        if (e.name == m_projectName)
            m_selectedName = e.name;
    }
    // Minus one keeps the current column and direction, and also fills the grid through ShowRows.
    SortList(-1);
    const bool any = !m_list.isEmpty();
    if (GetLeftButton())
        GetLeftButton()->EnableWindow(any);
    m_openWithFiles.EnableWindow(any);
    // Makes the next OnPaint run LayoutStart even when the base class needs no layout of its own.
    m_relayout = true;
    Invalidate();
}

void CDlgStart::SortList(int column)
{
    if (column != -1) {
        // Compared before m_sortColumn is overwritten. With column 1 current, a click on 2 sorts
        // ascending, a second click on 2 descending, and a click on 1 ascending again.
        m_sortAscending = column != m_sortColumn ? true : !m_sortAscending;
        m_sortColumn = column;
    }
    ProjectList::Sort(m_list, m_sortColumn, m_sortAscending);
    ShowRows();
}

bool CDlgStart::SelectProject(const QString& name)
{
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].name == name) {
            SelectRow(i + 1);
            return true;
        }
    }
    return false;
}

void CDlgStart::OnGridClick(int row, int col)
{
    if (row == 0) {
        if (col >= 1)
            SortList(col);
        return;
    }
    // Column 0 holds the delete mark. The row is selected first because OnDeleteProject takes its
    // project from the grid's selection, not from an argument.
    if (col == 0) {
        SelectRow(row);
        OnDeleteProject();
    }
}

void CDlgStart::OnGridDoubleClick(int row, int)
{
    if (row < 1)
        return;
    SelectRow(row);
    OnOK();
}

void CDlgStart::OnOK()
{
    OnOpen(0);
}

BOOL CDlgStart::OnCommand(UINT id)
{
    switch (id) {
    case IdOpenWithFiles: OnOpen(1); return TRUE;
    case IdNewProject: OnNewProject(); return TRUE;
    case IdDataFolder: OnDataFolder(); return TRUE;
    case IdAdmin: OnAdmin(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

void CDlgStart::OnOpen(int withFiles)
{
    const int row = GetSelectedRow();
    if (row < 1)
        return;
    m_selectedName = RowName(row);
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
    // Choosing the project that is already open is a case of its own: a plain open has nothing to
    // load and leaves as Cancel, while opening with files first lets the user edit its files.
    if (!open.isEmpty() && m_selectedName == open) {
        if (!withFiles) {
            // The open project stays open.
            if (m_hooks.clearMenuPages)
                m_hooks.clearMenuPages();
            EndDialog(IDCANCEL);
            return;
        }
        // Without the hook, or with any answer but 1, the dialog stays up and the open project is
        // untouched.
        if (!m_hooks.editOpenProjectFiles || m_hooks.editOpenProjectFiles() != 1)
            return;
        withFiles = 0; // its files were just edited: open it again as it is
    }
    // Set before the dialog ends and on each opening, with 0 as well as 1, so a choice from an
    // earlier opening does not linger.
    if (m_hooks.setEditFilesOnOpen)
        m_hooks.setEditFilesOnOpen(withFiles);
    m_projectPath = m_dataFolder + u'/' + m_selectedName + u'/';
    m_projectName = m_selectedName;
    EndDialog(ID_FILE_OPEN);
    // The old project is closed last, once the new path and name are stored. A reopened project
    // passes through here too, so it is closed before the caller opens it again.
    if (!open.isEmpty() && m_hooks.closeOpenProject)
        m_hooks.closeOpenProject();
}

void CDlgStart::OnNewProject()
{
    if (!m_engine)
        return;
    const NewProjServices& s = newProjServices();
    // Without a program behind the manager a new project takes plain defaults.
    static const CSurveyUtility plainUnits;
    static const DuzStat plainStat;
    const CSurveyUtility* units = s.programUnits ? s.programUnits() : nullptr;
    const DuzStat* stat = s.programStat ? s.programStat() : nullptr;
    QString message;
    // Init must succeed before the name dialog gets the engine; on failure its message is shown
    // and the manager stays open.
    if (!m_engine->Init(m_dataFolder, units ? units : &plainUnits, stat ? *stat : plainStat, &message)) {
        Message(message);
        return;
    }
    CNewProjNameDlg name;
    name.SetEngine(m_engine);
    // Backing out of the name dialog, or an empty name, returns to the manager with its right
    // button now labelled as Back. The stored path and name are not changed.
    if (name.DoModal() != IDOK || m_engine->GetProjectName().isEmpty()) {
        SetRightButton(CLoadStr(TextBack), -1, -1);
        RefreshButtons();
        return;
    }
    m_projectPath = m_engine->GetProjectFiles().GetProjectFile(1);
    m_projectName = m_engine->GetProjectName();
    EndDialog(ID_FILE_NEW);
    // Asked only now that a project has been made, so a cancelled attempt leaves the open project
    // alone.
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
    if (!open.isEmpty() && m_hooks.closeOpenProject)
        m_hooks.closeOpenProject();
}

void CDlgStart::OnDeleteProject()
{
    m_selectedName = RowName(GetSelectedRow());
    if (m_selectedName.isEmpty())
        return;
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
    // The open project is refused before the question is asked, since its files are in use by the
    // program.
    if (!open.isEmpty() && m_selectedName == open) {
        Message(CLoadStr(TextOpenProjectKept));
        return;
    }
    CPrompt ask(GetTitle());
    if (ask.AskYesNo(CLoadStr(TextDeleteQuestion) + m_selectedName + QStringLiteral("'?")) != 1)
        return;
    if (ProjectList::DeleteProject(m_dataFolder, m_selectedName)) {
        FillList();
        Invalidate();
    } else {
        Message(QStringLiteral("%1 %2.").arg(CLoadStr(TextDeleteFailed), m_dataFolder + u'/' + m_selectedName));
    }
}

void CDlgStart::OnDataFolder()
{
    QString chosen;
    // The hook, when set, replaces the folder browser. Without hook, screen or script the choice
    // stays empty, which counts as cancelled and keeps the current folder.
    if (m_hooks.chooseFolder) {
        chosen = m_hooks.chooseFolder(m_dataFolder, GetTitle());
    } else if (!NoScreen() || ModalScript::PendingAnswers() || ModalScript::IsStrict()) {
        CFileBrowse chooser;
        chooser.SetTitle(GetTitle());
        chooser.SetFlags(CFileBrowseQV::FlagFolder);
        chooser.SetFolder(m_dataFolder);
        if (chooser.DoModal() == IDOK)
            chosen = chooser.GetFolderPath();
    }
    if (chosen.isEmpty())
        return;
    chosen = ProjectList::NormalFolder(chosen);
    // Checked before m_dataFolder is assigned, so a refused folder leaves the button, the list and
    // the current folder as they were.
    if (!CProjectFiles::IsAsciiOnly(chosen)) {
        Message(CLoadStr(TextNotAscii));
        return;
    }
    m_dataFolder = chosen;
    m_dataFolderButton.SetWindowText(m_dataFolder);
    FillList();
}

void CDlgStart::OnAdmin()
{
    // The application runs its administrator dialog here; the button stays
    // hidden, so only the command reaches it.
    if (m_hooks.runAdmin)
        m_hooks.runAdmin();
}

void CDlgStart::OnPaint(CDC& dc)
{
    // Read before the base class paints, so that a layout done during that paint is still followed
    // by LayoutStart, which places this dialog's own controls over it.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutStart();
        m_relayout = false;
    }
}

void CDlgStart::LayoutStart()
{
    m_admin.ShowWindow(SW_HIDE);
    const CRect client = GetClientRect();
    const int gap = DlgScaleY(1);
    const int h = DlgScaleY(32);
    const int w = client.Width();
    const int top = client.top + GetHeaderHeight() + gap;
    m_dataFolderButton.MoveWindow(client.left + gap, top, w - 2 * gap, h);
    const int bottom = client.bottom - gap - h;
    // The grid takes what is left between the folder button and the bottom row; qMax keeps its
    // height from going negative in a very small window.
    m_grid.MoveWindow(client.left + gap, top + h + gap, w - 2 * gap, qMax(0, bottom - gap - (top + h + gap)));
    m_grid.SetColumnWidth(0, DlgScaleX(22));
    m_grid.SetColumnWidth(1, int(0.55 * w));
    m_grid.SetColumnWidth(2, DlgScaleX(10));
    m_grid.ExpandLastColumn();

    const bool landscape = client.Width() > client.Height();
    // Each width gives up one pixel as a gap. A 400 by 300 client gives 99 for the first three
    // buttons, at 0, 100 and 200 from the left.
    const int cancelW = landscape ? w / 4 - 1 : int(0.3 * w) - 1;
    const int otherW = landscape ? w / 4 - 1 : int(0.2 * w) - 1;
    int x = client.left;
    if (CBottomButton* right = GetRightButton()) {
        right->MoveWindow(x, bottom, cancelW, h);
        right->ShowWindow(SW_SHOW);
    }
    x += cancelW + 1;
    m_newProject.MoveWindow(x, bottom, otherW, h);
    x += otherW + 1;
    m_openWithFiles.MoveWindow(x, bottom, otherW, h);
    x += otherW + 1;
    // The last button takes the remainder, 300 to 400 in that example, so rounding leaves no strip
    // at the right edge.
    if (CBottomButton* left = GetLeftButton())
        left->MoveWindow(x, bottom, qMax(0, client.right - x), h);
    // Done after the grid has its new size, because selecting also scrolls the row into view. A
    // name not in the list leaves the selection as it is.
    SelectProject(m_projectName);
}
