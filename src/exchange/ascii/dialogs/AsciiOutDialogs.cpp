#include "exchange/ascii/dialogs/AsciiOutDialogs.h"

#include "exchange/ascii/AsciiOutEngine.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"

#include <QLabel>
#include <QTableView>
#include <QWidget>

#include <memory>

namespace {

constexpr int kSound = 4;
// Posted by the format editor to itself once a field edit has ended.
constexpr UINT kRefreshGrid = WM_USER + 109;
// Encoding settings that write Unicode; the dialog shows them as one entry.
bool isUnicodeSetting(int v) { return v == 1 || v == 2 || v == 3; }

int encodingSetting()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? app->GetEncodingType() : 0;
}

void setEncodingSetting(int v)
{
    if (CQVBaseApp* app = QVGetBaseApp())
        app->SetEncodingType(v);
}

// A combo made as a template makes it: its height covers the dropped list.
void createCombo(CWnd* parent, CComboEx& combo, UINT id)
{
    combo.Create(parent, CRect(0, 0, DlgScaleX(120), DlgScaleY(22) + DlgScaleY(120)), id);
}

// A row as high as the control shows itself.
int rowHeight(const CWnd& control)
{
    const QWidget* w = control.GetWidget();
    return w ? std::max(w->sizeHint().height(), DlgScaleY(12)) : DlgScaleY(20);
}

// The client area that header and bottom buttons leave.
CRect freeArea(const CXGDialog& dlg)
{
    CRect r = dlg.GetClientRect();
    r.top += dlg.GetHeaderHeight();
    r.bottom -= dlg.GetButtonBarHeight();
    return r;
}

} // namespace

bool AsciiOutPortraitLayout()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && !app->IsLandscape();
}

// ---------------------------------------------------------------- sort

CAsciiOutSortDlg::CAsciiOutSortDlg(CWnd* parent, int sortDefine, int timeDefine)
    : CLayoutDialog(AsciiOutPortraitLayout() ? TemplatePortrait : Template, parent), m_sort(sortDefine),
      m_time(timeDefine)
{
}

BOOL CAsciiOutSortDlg::OnInitDialog()
{
    SetButtonLayout(1);
    m_sortLabel.Create(this, CRect(), IdSortLabel);
    m_sortLabel.SetWindowText(CLoadStr(96082));
    m_timeLabel.Create(this, CRect(), IdTimeLabel);
    m_timeLabel.SetWindowText(CLoadStr(96083));
    createCombo(this, m_sortCombo, IdSort);
    createCombo(this, m_timeCombo, IdTime);
    CXGDialog::OnInitDialog();
    SetTitle(QStringLiteral("Options"));
    SetHelpPage(QStringLiteral("AsciiExportSorting.htm"));
    m_sortCombo.AddItem(QStringLiteral("Default"), CAsciiOutFormat::SortDefault);
    m_sortCombo.AddItem(QStringLiteral("Point ID"), CAsciiOutFormat::SortPointId);
    m_sortCombo.AddItem(QStringLiteral("Measurement Type"), CAsciiOutFormat::SortMeasureType);
    m_sortCombo.SelectByDataOrFirst(m_sort);
    m_timeCombo.AddItem(QStringLiteral("GPS Time"), CAsciiOutFormat::TimeGps);
    m_timeCombo.AddItem(QStringLiteral("UTC Time"), CAsciiOutFormat::TimeUtc);
    m_timeCombo.SelectByDataOrFirst(m_time);
    requestLayout();
    return TRUE;
}

void CAsciiOutSortDlg::layout()
{
    CRect rect = GetClientRect();
    const int third = rect.Width() / 3;
    const int h = rowHeight(m_sortCombo);
    int y = DlgScaleY(40);
    if (AsciiOutPortraitLayout()) {
        // Labels above their lists.
        const int w = rect.Width() - DlgScaleX(40);
        m_sortLabel.MoveWindow(DlgScaleX(20), y, w, h);
        m_sortCombo.SetWindowPos(DlgScaleX(20), y + h, w, 0);
        y += 2 * h + DlgScaleY(10);
        m_timeLabel.MoveWindow(DlgScaleX(20), y, w, h);
        m_timeCombo.SetWindowPos(DlgScaleX(20), y + h, w, 0);
        return;
    }
    m_sortLabel.MoveWindow(DlgScaleX(20), y, third - DlgScaleX(15), h);
    m_sortCombo.SetWindowPos(DlgScaleX(89), y, 2 * third - DlgScaleX(15), 0);
    y += h + DlgScaleY(10);
    m_timeLabel.MoveWindow(DlgScaleX(20), y, third - DlgScaleX(15), h);
    m_timeCombo.SetWindowPos(DlgScaleX(89), y, 2 * third - DlgScaleX(15), 0);
}

void CAsciiOutSortDlg::OnOK()
{
    m_sort = m_sortCombo.GetSelData();
    m_time = m_timeCombo.GetSelData();
    CXGDialog::OnOK();
}

// ---------------------------------------------------------------- format editor

CAsciiOutFormatDlg::CAsciiOutFormatDlg(CWnd* parent)
    : CLayoutDialog(AsciiOutPortraitLayout() ? TemplatePortrait : Template, parent)
{
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (!nm || nm->hdr.idFrom != IdGrid)
            return 0;
        if (nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow);
        else if (nm->hdr.code == GVN_ENDLABELEDIT)
            OnGridEndEdit(nm->iRow, nm->iColumn);
        return 0;
    });
    // The grid is rebuilt after its edit has ended, never inside it.
    MapMessage(kRefreshGrid, [this](WPARAM, LPARAM) -> LRESULT {
        RefreshGrid();
        return 0;
    });
}

CAsciiOutFormatDlg::~CAsciiOutFormatDlg() = default;

void CAsciiOutFormatDlg::SetFormat(int mode, const CAsciiOutFormat* format, CAsciiOutFormatCollection* list)
{
    m_mode = mode;
    m_list = list;
    if (!format)
        return;
    m_name = format->GetName();
    m_sort = format->GetSortDefine();
    m_time = format->GetGnssTimeDefine();
    m_codes = format->GetFields();
}

void CAsciiOutFormatDlg::ApplyToFormat(CAsciiOutFormat* format)
{
    if (!format)
        return;
    format->Set(m_name, &m_codes, 0, m_sort, m_time);
    if (m_mode == 1 && m_list)
        m_list->Add(format);
}

BOOL CAsciiOutFormatDlg::OnInitDialog()
{
    SetButtonLayout(1);
    SetLeftButton(CLoadStr(TextStore), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    m_nameLabel.Create(this, CRect(), IdNameLabel);
    m_nameLabel.SetWindowText(CLoadStr(TextNameLabel));
    m_nameEdit.Create(this, CRect(), IdName);
    m_grid.Create(this, CRect(), IdGrid);
    // The grid is the dialog's item 1150; layout() places it after the base.
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(m_mode == 1 ? TextNew : TextEdit));
    m_nameEdit.Init(CEditEx::StyleLimit256);
    m_nameEdit.SetWindowText(m_name);
    m_nameEdit.EnableWindow(m_mode == 1);
    m_sortButton.Initialize(this, IdSort, 0, CLoadStr(TextSort));
    m_sortButton.SetWindowText(CLoadStr(TextSort));
    m_grid.SetColumnCount(2);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetRowCount(int(m_codes.size()));
    m_grid.SetListMode(TRUE);
    m_grid.SetSingleRowSelection(TRUE);
    m_grid.SetEditable(TRUE);
    // The field column fills the width; there is nothing to scroll sideways.
    if (QTableView* view = m_grid.GetView())
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    RefreshGrid();
    if (m_mode == 1) {
        m_nameEdit.SetFocus();
        m_nameEdit.SetSel(0, -1);
    }
    requestLayout();
    return FALSE;
}

void CAsciiOutFormatDlg::layout()
{
    const CRect rect = freeArea(*this);
    const int h = rowHeight(m_nameEdit);
    const int labelW = DlgScaleX(85);
    if (AsciiOutPortraitLayout()) {
        // Name and Sort share the row above the grid.
        const int sortW = rect.Width() / 3;
        m_nameLabel.MoveWindow(rect.left + DlgScaleX(4), rect.top + DlgScaleY(9), labelW - DlgScaleX(35), h);
        m_nameEdit.MoveWindow(rect.left + labelW - DlgScaleX(30), rect.top + DlgScaleY(9),
                              rect.Width() - labelW + DlgScaleX(30) - sortW - DlgScaleX(8), h);
        m_sortButton.MoveWindow(rect.right - sortW - DlgScaleX(2), rect.top + DlgScaleY(7), sortW, DlgScaleY(26));
        const int top = rect.top + DlgScaleY(40) + 1;
        m_grid.MoveWindow(rect.left + 1, top, rect.Width() - 2, rect.bottom - top - DlgScaleY(3));
    } else {
        m_nameLabel.MoveWindow(rect.left + DlgScaleX(4), rect.top + DlgScaleY(8), labelW, h);
        m_nameEdit.MoveWindow(rect.left + DlgScaleX(89), rect.top + DlgScaleY(8),
                              rect.Width() - DlgScaleX(89) - DlgScaleX(4), h);
        m_sortButton.MoveWindow(rect.left + DlgScaleX(89), rect.top + DlgScaleY(35) + 1, rect.Width() / 3,
                                DlgScaleY(20));
        const int top = rect.top + DlgScaleY(60) + 1;
        m_grid.MoveWindow(rect.left + 1, top, rect.Width() - 2, rect.bottom - top - DlgScaleY(3));
    }
    m_grid.SetColumnWidth(1, 1);
    m_grid.ExpandLastColumn();
}

void CAsciiOutFormatDlg::RefreshGrid()
{
    m_grid.DeleteNonFixedRows();
    m_grid.SetRowCount(int(m_codes.size()));
    FillGrid();
}

void CAsciiOutFormatDlg::SetFieldCombo(int row, int withEmpty)
{
    auto* combo = m_grid.SetCellType<CGridCellCombo>(row, 1);
    if (!combo)
        return;
    combo->SetStyle(CBS_DROPDOWNLIST);
    if (withEmpty)
        combo->AddOption(QString(), 0);
    for (int code = 1; code <= LastCode; ++code) {
        const QString label = CAsciiOutEngine::GetFieldLabel(code);
        if (!label.isEmpty())
            combo->AddOption(label, code);
    }
}

void CAsciiOutFormatDlg::FillGrid()
{
    const int n = int(m_codes.size());
    m_grid.SetRowCount(n + 1);
    for (int i = 0; i < n; ++i) {
        m_grid.SetItemText(i, 0, CLoadStr(TextField).arg(i + 1));
        m_grid.SetItemText(i, 1, CAsciiOutEngine::GetFieldLabel(m_codes.at(i)));
        m_grid.SetItemData(i, 1, i);
        SetFieldCombo(i, 1);
    }
    m_grid.SetItemText(n, 0, CLoadStr(TextField).arg(n + 1));
    m_grid.SetItemText(n, 1, QString());
    SetFieldCombo(n, 0);
    m_grid.SetColumnWidth(1, 1);
    m_grid.ExpandLastColumn();
    m_row = std::min(std::max(m_row, 0), n);
    m_grid.SetSelectedRange(m_row, 0, m_row, 1);
    m_grid.EnsureVisible(std::min(m_row + 1, n), 1);
    m_grid.Refresh();
}

void CAsciiOutFormatDlg::OnGridClick(int row)
{
    if (row < 0 || row >= m_grid.GetRowCount())
        return;
    m_row = row;
    m_grid.SetSelectedRange(row, 0, row, 1);
    m_grid.EnsureVisible(row, 1);
}

void CAsciiOutFormatDlg::OnGridEndEdit(int row, int col)
{
    if (col != 1 || row < 0)
        return;
    m_name = m_nameEdit.GetWindowText();
    const auto* combo = dynamic_cast<const CGridCellCombo*>(m_grid.GetCell(row, 1));
    if (!combo)
        return;
    const int index = int(combo->GetOptions().indexOf(m_grid.GetItemText(row, 1)));
    const int code = index >= 0 ? int(combo->GetOptionData(index)) : 0;
    if (row < m_codes.size())
        m_codes[row] = code;
    else if (row == m_codes.size())
        m_codes.append(code);
    else
        return;
    // The empty entry on the last field removes it; elsewhere it leaves an
    // empty column.
    if (!m_codes.isEmpty() && m_codes.back() == 0)
        m_codes.removeLast();
    m_row = row;
    PostMessage(kRefreshGrid, 0, 0);
}

void CAsciiOutFormatDlg::OnSortOptions()
{
    m_name = m_nameEdit.GetWindowText();
    int sort = m_sort, time = m_time;
    CQVBaseApp* app = QVGetBaseApp();
    CSettingsXML* store = app ? app->GetSettingsXml() : nullptr;
    const CAsciiOutFormatCollection* stored = store ? store->GetAsciiOutFormats() : nullptr;
    if (const CAsciiOutFormat* f = stored ? stored->FindFormat(m_name) : nullptr) {
        sort = f->GetSortDefine();
        time = f->GetGnssTimeDefine();
    }
    CAsciiOutSortDlg dlg(this, sort, time);
    if (dlg.DoModal() == IDOK) {
        m_sort = dlg.GetSortDefine();
        m_time = dlg.GetTimeDefine();
    }
}

void CAsciiOutFormatDlg::OnOK()
{
    m_name = m_nameEdit.GetWindowText();
    QString error;
    if (!CAsciiOutFormat::ValidateName(m_name, m_mode == 1 ? m_list : nullptr, &error)) {
        CPrompt(CLoadStr(TextBadName), this, kSound).ShowMessage(error);
        m_nameEdit.SetFocus();
        m_nameEdit.SetSel(0, -1);
        return;
    }
    CXGDialog::OnOK();
}

BOOL CAsciiOutFormatDlg::OnCommand(UINT id)
{
    if (id == IdSort) {
        OnSortOptions();
        return TRUE;
    }
    return CXGDialog::OnCommand(id);
}

// ---------------------------------------------------------------- options

CAsciiOutSpecDlg::CAsciiOutSpecDlg(CWnd* parent)
    : CLayoutDialog(AsciiOutPortraitLayout() ? TemplatePortrait : Template, parent)
{
}

CAsciiOutSpecDlg::~CAsciiOutSpecDlg() = default;

void CAsciiOutSpecDlg::LoadFromSpec(const CAsciiOutSpec* spec, CAsciiOutFormatCollection* list)
{
    if (!spec)
        return;
    m_range = spec->GetPointRange();
    m_prec = spec->GetPrecDef();
    m_delim = spec->GetDelimType();
    m_angular = spec->GetAngularFormat();
    m_headerFlag = spec->GetIncludeHeader();
    m_averagedFlag = spec->GetIncludeAvgMeas();
    m_format = spec->GetOutputFormat();
    m_list = list;
}

int CAsciiOutSpecDlg::StoreToSpec(CAsciiOutSpec* spec, QString* error) const
{
    if (!spec)
        return 0;
    return spec->SetAll(m_range, m_prec, m_delim, m_angular, m_headerFlag, m_averagedFlag, m_format, m_list, error);
}

BOOL CAsciiOutSpecDlg::OnInitDialog()
{
    SetButtonLayout(1);
    static const int labels[7] = {TextRange, TextPrecision, TextDelimiter, TextAngles, TextFormat, TextEncoding, 0};
    for (int i = 0; i < 6; ++i) {
        m_labels[i].Create(this, CRect(), 0);
        m_labels[i].SetWindowText(CLoadStr(labels[i]));
    }
    m_rangeEdit.Create(this, CRect(), IdRange);
    createCombo(this, m_precision, IdPrecision);
    createCombo(this, m_delimiter, IdDelimiter);
    createCombo(this, m_angles, IdAngles);
    createCombo(this, m_formatCombo, IdFormat);
    createCombo(this, m_encoding, IdEncoding);
    m_header.Create(this, CRect(), IdHeader);
    m_header.SetWindowText(CLoadStr(TextHeader));
    m_averaged.Create(this, CRect(), IdAveraged);
    m_averaged.SetWindowText(CLoadStr(TextAveraged));
    CXGDialog::OnInitDialog();
    SetTitle(CLoadStr(TextTitle));
    m_encodingAtStart = encodingSetting();

    m_rangeEdit.Init(CEditEx::StyleLimit256);
    m_rangeEdit.SetWindowText(m_range);
    m_rangeEdit.SetFocus();
    m_rangeEdit.SetSel(0, -1);
    QString text, delimiter;
    for (int v = 0; v <= 7; ++v)
        if (CAsciiOutSpec::GetPrecDefText(v, text))
            m_precision.AddItem(text, v);
    for (int v = 0; v <= 1; ++v) {
        if (CAsciiOutSpec::GetDelimiter(v, text, delimiter))
            m_delimiter.AddItem(text, v);
        if (CAsciiOutSpec::GetAngularFormatText(v, text))
            m_angles.AddItem(text, v);
        if (CAsciiOutSpec::GetEncodingText(v, text))
            m_encoding.AddItem(text, v);
    }

    const struct
    {
        CBtn* button;
        UINT id;
        int text, tip;
    } buttons[] = {{&m_new, IdNew, TextNew, TextNewTip},
                   {&m_edit, IdEdit, TextEdit, TextEditTip},
                   {&m_delete, IdDelete, TextDelete, TextDeleteTip}};
    for (const auto& b : buttons) {
        b.button->Initialize(this, b.id, 0, CLoadStr(b.text), 0, 32, 1);
        b.button->SetWindowText(CLoadStr(b.tip));
    }
    RefreshControls();
    requestLayout();
    return FALSE;
}

void CAsciiOutSpecDlg::layout()
{
    const CRect rect = freeArea(*this);
    const int gap = DlgScaleX(4);
    const int h = rowHeight(m_precision);
    const int step = h + DlgScaleY(6);
    struct Row
    {
        CWnd* label;
        CWnd* control;
        bool combo;
    };
    const Row rows[] = {
        {&m_labels[0], &m_rangeEdit, false}, {&m_labels[1], &m_precision, true},
        {&m_labels[2], &m_delimiter, true},  {&m_labels[3], &m_angles, true},
        {&m_labels[4], &m_formatCombo, true}, {&m_labels[5], &m_encoding, true},
        {nullptr, &m_header, false},         {nullptr, &m_averaged, false},
    };
    const bool twoColumns = !AsciiOutPortraitLayout() && rect.Width() > rect.Height();
    const int columns = twoColumns ? 2 : 1;
    const int colW = (rect.Width() - gap * (columns + 1)) / columns;
    // Side by side, the short fields share rows (the header check box
    // beside the delimiter); the lists whose choices are long ("DMS
    // (DDD.MMSS)", "Unicode (UTF-8)") and "Include Averaged Measurements"
    // take whole rows below them, as half a row cuts them at the
    // program's font. One above another, each row is whole.
    struct Place
    {
        int row, col;
        bool whole;
    };
    const Place sideBySide[] = {{0, 0, false}, {0, 1, false}, {1, 0, false}, {2, 0, true},
                                {3, 0, true},  {4, 0, true},  {1, 1, false}, {5, 0, true}};
    // The label column takes its longest text, within two fifths to three
    // fifths of the column, so no label is cut at the screen's font.
    int labelW = colW * 2 / 5;
    for (const Row& r : rows)
        if (auto* text = r.label ? qobject_cast<QLabel*>(r.label->GetWidget()) : nullptr)
            labelW = std::max(labelW, text->fontMetrics().horizontalAdvance(text->text()) + 2 * gap);
    labelW = std::min(labelW, colW * 3 / 5);
    int bottom = rect.top;
    for (int i = 0; i < 8; ++i) {
        const Row& r = rows[i];
        const Place p = twoColumns ? sideBySide[i] : Place{i, 0, true};
        const int x = rect.left + gap + p.col * (colW + gap);
        const int y = rect.top + DlgScaleY(6) + p.row * step;
        const int w = p.whole ? rect.Width() - 2 * gap : colW;
        if (r.label)
            r.label->MoveWindow(x, y, labelW - gap, h);
        const int cx = r.label ? x + labelW : x;
        const int cw = r.label ? w - labelW : w;
        if (r.combo)
            static_cast<CComboEx*>(r.control)->SetWindowPos(cx, y, cw, 0);
        else
            r.control->MoveWindow(cx, y, cw, h);
        bottom = std::max(bottom, y + h);
    }
    const int buttonW = (rect.Width() - 4 * gap) / 3;
    CBtn* buttons[] = {&m_new, &m_edit, &m_delete};
    // As high as a caption that takes two lines in a narrow button needs,
    // with the room the buttons keep round it.
    int buttonH = DlgScaleY(28);
    for (CBtn* b : buttons)
        if (QWidget* w = b->GetWidget()) {
            const QRect need = w->fontMetrics().boundingRect(QRect(0, 0, buttonW - 6, 100000),
                                                             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, b->GetWindowText());
            buttonH = std::max(buttonH, need.height() + 6);
        }
    const int by = std::min(bottom + DlgScaleY(8), rect.bottom - buttonH - DlgScaleY(2));
    for (int i = 0; i < 3; ++i)
        buttons[i]->MoveWindow(rect.left + gap + i * (buttonW + gap), by, buttonW, buttonH);
}

int CAsciiOutSpecDlg::ReadControls()
{
    if (!GetSafeHwnd())
        return 0;
    m_range = m_rangeEdit.GetWindowText();
    m_headerFlag = m_header.GetCheck() ? 1 : 0;
    m_averagedFlag = m_averaged.GetCheck() ? 1 : 0;
    m_prec = m_precision.GetSelData();
    m_delim = m_delimiter.GetSelData();
    m_angular = m_angles.GetSelData();
    const int chosen = m_encoding.GetSelData();
    // Unicode stays the Unicode form the setting had.
    if (!(chosen == 1 && isUnicodeSetting(encodingSetting())))
        setEncodingSetting(chosen);
    return 1;
}

void CAsciiOutSpecDlg::RefreshControls()
{
    m_precision.SelectByDataOrFirst(m_prec);
    m_delimiter.SelectByDataOrFirst(m_delim);
    m_angles.SelectByDataOrFirst(m_angular);
    m_encoding.SelectByDataOrFirst(isUnicodeSetting(encodingSetting()) ? 1 : 0);
    m_formatCombo.ResetContent();
    int found = -1;
    if (m_list) {
        for (int i = 0; i < m_list->GetCount(); ++i)
            m_formatCombo.AddItem(m_list->GetAt(i)->GetName(), i);
        m_list->FindFormat(m_format, &found);
    }
    m_formatCombo.SetCurSel(found);
    UpdateButtons();
    m_rangeEdit.SetWindowText(m_range);
    m_header.SetCheck(m_headerFlag ? 1 : 0);
    m_averaged.SetCheck(m_averagedFlag ? 1 : 0);
}

void CAsciiOutSpecDlg::UpdateButtons()
{
    const CAsciiOutFormat* f = m_list ? m_list->FindFormat(m_format) : nullptr;
    if (!f)
        return;
    m_edit.EnableWindow(!f->IsBuiltIn());
    m_delete.EnableWindow(!f->IsBuiltIn());
}

void CAsciiOutSpecDlg::OnNewFormat()
{
    if (!ReadControls())
        return;
    auto format = std::make_unique<CAsciiOutFormat>();
    CAsciiOutFormatDlg editor(this);
    editor.SetFormat(1, format.get(), m_list);
    if (editor.DoModal() == IDOK && m_list) {
        const QString name = editor.GetName();
        // The list owns it now (or has refused and deleted it).
        editor.ApplyToFormat(format.release());
        if (m_list->FindFormat(name))
            m_format = name;
    }
    RefreshControls();
}

void CAsciiOutSpecDlg::OnEditFormat()
{
    if (!ReadControls())
        return;
    if (CAsciiOutFormat* f = m_list ? m_list->FindFormat(m_format) : nullptr) {
        CAsciiOutFormatDlg editor(this);
        editor.SetFormat(0, f, m_list);
        if (editor.DoModal() == IDOK)
            editor.ApplyToFormat(f);
    }
    RefreshControls();
}

void CAsciiOutSpecDlg::OnDeleteFormat()
{
    if (!ReadControls())
        return;
    int index = -1;
    if (m_list && m_list->FindFormat(m_format, &index)) {
        m_list->RemoveAt(index);
        m_format = m_list->GetCount() > 0 ? m_list->GetAt(0)->GetName() : QString();
    }
    RefreshControls();
}

void CAsciiOutSpecDlg::OnFormatChanged()
{
    if (!ReadControls())
        return;
    m_format = m_formatCombo.GetSelText();
    RefreshControls();
}

void CAsciiOutSpecDlg::OnOK()
{
    if (ReadControls())
        CXGDialog::OnOK();
}

void CAsciiOutSpecDlg::OnCancel()
{
    // A cancelled dialog changes no setting.
    setEncodingSetting(m_encodingAtStart);
    CXGDialog::OnCancel();
}

BOOL CAsciiOutSpecDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdNew: OnNewFormat(); return TRUE;
    case IdEdit: OnEditFormat(); return TRUE;
    case IdDelete: OnDeleteFormat(); return TRUE;
    default: return CXGDialog::OnCommand(id);
    }
}

LRESULT CAsciiOutSpecDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdFormat && HIWORD(wParam) == CBN_SELCHANGE) {
        OnFormatChanged();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}
