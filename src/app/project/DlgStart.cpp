#include "app/project/DlgStart.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTableWidget>

#include "app/project/NewProjectSetup.h"
#include "platform/mfc/ModalScript.h"
#include "tools/ProjectFiles.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int TextOpenWithFiles = 21740;
constexpr int TextNewProject = 21741;
constexpr int TextAdmin = 21742;
constexpr int ImageList = 430;
constexpr int ImageListHd = 3173;
constexpr int ImageDelete = 15;
constexpr int ImageRight = 2922;

bool NoScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

QIcon DeleteIcon()
{
    const QImage strip = LoadDlgImage(DlgIsHD() ? ImageListHd : ImageList);
    const int side = strip.height();
    if (strip.isNull() || side <= 0 || strip.width() < side * (ImageDelete + 1))
        return QIcon();
    QImage img = strip.copy(side * ImageDelete, 0, side, side);
    // White is the list's transparent colour.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                img.setPixel(x, y, 0);
        }
    }
    return QIcon(QPixmap::fromImage(img));
}

} // namespace

// ---- the grid ----

QWidget* CProjectGridWnd::CreateWidget(QWidget* parent)
{
    auto* t = new QTableWidget(parent);
    t->setColumnCount(3);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setSectionsClickable(true);
    QObject::connect(t, &QTableWidget::cellClicked, t, [this](int r, int c) {
        if (onClick)
            onClick(r + 1, c);
    });
    QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [this](int r, int c) {
        if (onDoubleClick)
            onDoubleClick(r + 1, c);
    });
    QObject::connect(t->horizontalHeader(), &QHeaderView::sectionClicked, t, [this](int c) {
        if (onClick)
            onClick(0, c);
    });
    return t;
}

QTableWidget* CProjectGridWnd::Table() const
{
    return qobject_cast<QTableWidget*>(GetWidget());
}

void CProjectGridWnd::SetRows(const QList<ProjectEntry>& rows, const QStringList& headers)
{
    m_rows = int(rows.size());
    QTableWidget* t = Table();
    if (!t)
        return;
    t->clearContents();
    t->setRowCount(m_rows);
    t->setHorizontalHeaderLabels(headers);
    const QIcon icon = DeleteIcon();
    for (int i = 0; i < m_rows; ++i) {
        auto* del = new QTableWidgetItem(icon, icon.isNull() ? QStringLiteral("X") : QString());
        t->setItem(i, 0, del);
        t->setItem(i, 1, new QTableWidgetItem(rows[i].name));
        t->setItem(i, 2, new QTableWidgetItem(rows[i].dateText));
    }
}

int CProjectGridWnd::GetSelectedRow() const
{
    const QTableWidget* t = Table();
    if (!t)
        return 0;
    const QList<QTableWidgetItem*> sel = t->selectedItems();
    return sel.isEmpty() ? 0 : sel.first()->row() + 1;
}

void CProjectGridWnd::SelectRow(int row)
{
    QTableWidget* t = Table();
    if (!t)
        return;
    t->clearSelection();
    if (row < 1 || row > m_rows)
        return; // the header row: no project selected
    t->selectRow(row - 1);
    t->scrollToItem(t->item(row - 1, 1));
}

void CProjectGridWnd::SetColumnWidths(int first, int second)
{
    if (QTableWidget* t = Table()) {
        t->setColumnWidth(0, first);
        t->setColumnWidth(1, second);
    }
}

// ---- the dialog ----

CDlgStart::CDlgStart(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CDlgStart::~CDlgStart() = default;

void CDlgStart::SetDataFolder(const QString& folder)
{
    m_dataFolder = ProjectList::NormalFolder(folder);
}

int CDlgStart::Run(CNewProjectSetup* engine, int mode)
{
    m_engine = engine;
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

    m_admin.Create(this, CRect(), IdAdmin);
    m_admin.SetWindowText(CLoadStr(TextAdmin));
    m_openWithFiles.Create(this, CRect(), IdOpenWithFiles);
    m_openWithFiles.SetWindowText(CLoadStr(TextOpenWithFiles));
    m_newProject.Create(this, CRect(), IdNewProject);
    m_newProject.SetWindowText(CLoadStr(TextNewProject));
    m_dataFolderButton.Create(this, CRect(), IdDataFolder);
    m_dataFolderButton.SetWindowText(m_dataFolder);
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    m_grid.onClick = [this](int r, int c) { OnGridClick(r, c); };
    m_grid.onDoubleClick = [this](int r, int c) { OnGridDoubleClick(r, c); };
    // pending: the button images (3600, 568, 696, 589) wait for the tools
    // library's bitmap buttons; the buttons show their captions.

    CXGDialog::OnInitDialog();
    m_admin.ShowWindow(SW_HIDE);

    if (m_projectName.contains(u'/') || m_projectName.contains(u'\\'))
        m_projectName.clear();
    FillList();

    if (!m_selectedName.isEmpty() && GetLeftButton())
        GetLeftButton()->SetFocus();
    else
        m_newProject.SetFocus();
    if (QWidget* w = GetWidget())
        BringToFront(w);
    return FALSE;
}

QString CDlgStart::RowName(int row) const
{
    return (row >= 1 && row <= m_list.size()) ? m_list[row - 1].name : QString();
}

void CDlgStart::Message(const QString& text)
{
    CPrompt prompt(GetTitle());
    prompt.ShowMessage(text);
}

void CDlgStart::ShowRows()
{
    m_grid.SetRows(m_list, {QString(), CLoadStr(TextNameHeader), CLoadStr(TextDateHeader)});
    int match = 0;
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list[i].name == m_projectName)
            match = i + 1;
    }
    m_grid.SelectRow(match);
}

void CDlgStart::FillList()
{
    m_list.clear();
    m_grid.SetRows(m_list, {});
    if (m_dataFolder.isEmpty() || !QFileInfo(m_dataFolder).isDir()) {
        CPrompt prompt(CLoadStr(TextFolderTitle));
        const QString ask = QStringLiteral("%1 %2. %3").arg(CLoadStr(TextFolderMissing), m_dataFolder, CLoadStr(TextChooseAnother));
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
    SortList(-1);
    const bool any = !m_list.isEmpty();
    if (GetLeftButton())
        GetLeftButton()->EnableWindow(any);
    m_openWithFiles.EnableWindow(any);
    m_relayout = true;
    Invalidate();
}

void CDlgStart::SortList(int column)
{
    if (column != -1) {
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
            m_grid.SelectRow(i + 1);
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
    if (col == 0) {
        m_grid.SelectRow(row);
        OnDeleteProject();
    }
}

void CDlgStart::OnGridDoubleClick(int row, int)
{
    if (row < 1)
        return;
    m_grid.SelectRow(row);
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
    const int row = m_grid.GetSelectedRow();
    if (row < 1)
        return;
    m_selectedName = RowName(row);
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
    if (!open.isEmpty() && m_selectedName == open) {
        if (!withFiles) {
            // The open project stays open.
            if (m_hooks.clearMenuPages)
                m_hooks.clearMenuPages();
            EndDialog(IDCANCEL);
            return;
        }
        if (!m_hooks.editOpenProjectFiles || m_hooks.editOpenProjectFiles() != 1)
            return;
        withFiles = 0; // its files were just edited: open it again as it is
    }
    if (m_hooks.setEditFilesOnOpen)
        m_hooks.setEditFilesOnOpen(withFiles);
    m_projectPath = m_dataFolder + u'/' + m_selectedName + u'/';
    m_projectName = m_selectedName;
    EndDialog(ID_FILE_OPEN);
    if (!open.isEmpty() && m_hooks.closeOpenProject)
        m_hooks.closeOpenProject();
}

void CDlgStart::OnNewProject()
{
    if (!m_engine)
        return;
    QString message;
    if (!m_engine->Prepare(m_dataFolder, &message)) {
        Message(message);
        return;
    }
    if (!m_engine->RunNameDialog(GetTitle())) {
        SetRightButton(CLoadStr(TextBack), -1, -1);
        RefreshButtons();
        return;
    }
    m_projectPath = m_engine->GetProjectFiles().GetProjectFile(1);
    m_projectName = m_engine->GetProjectName();
    EndDialog(ID_FILE_NEW);
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
    if (!open.isEmpty() && m_hooks.closeOpenProject)
        m_hooks.closeOpenProject();
}

void CDlgStart::OnDeleteProject()
{
    m_selectedName = RowName(m_grid.GetSelectedRow());
    if (m_selectedName.isEmpty())
        return;
    const QString open = m_hooks.openProjectName ? m_hooks.openProjectName() : QString();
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
    if (m_hooks.chooseFolder) {
        chosen = m_hooks.chooseFolder(m_dataFolder, GetTitle());
    } else if (!NoScreen()) {
        // pending: the program's file chooser (CFileBrowse) is not built; the
        // desktop's folder chooser stands in for it.
        chosen = QFileDialog::getExistingDirectory(GetWidget(), GetTitle(), m_dataFolder);
    }
    if (chosen.isEmpty())
        return;
    chosen = ProjectList::NormalFolder(chosen);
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
    // pending: the administrator-mode dialog (CAdminDlg) is not built; the
    // button is hidden, so nothing reaches this but a hook.
    if (m_hooks.runAdmin)
        m_hooks.runAdmin();
}

void CDlgStart::OnPaint(CDC& dc)
{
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
    m_grid.MoveWindow(client.left + gap, top + h + gap, w - 2 * gap, qMax(0, bottom - gap - (top + h + gap)));
    m_grid.SetColumnWidths(DlgScaleX(22), int(0.55 * w));

    const bool landscape = client.Width() > client.Height();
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
    if (CBottomButton* left = GetLeftButton())
        left->MoveWindow(x, bottom, qMax(0, client.right - x), h);
    SelectProject(m_projectName);
}
