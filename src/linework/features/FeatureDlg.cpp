/*
 * Lets the user pick a feature and fill in its attributes in a two-column grid, names left and
 * values right. The combo holds feature indexes; FillGrid turns the selected one into m_shown and
 * builds a row per attribute, and OnOK reads those rows back in the same order, so row number and
 * attribute index must stay equal. Values are written straight into the database's own FeatureDef,
 * not into a copy. The outcome goes back through the database's chosenFeature, set by OnOK or
 * OnCancel. Whether a row shows a value or the not-entered text depends on two remembered names,
 * m_foundName and m_shownName.
 */
#include "linework/features/FeatureDlg.h"

#include "linework/features/FeatureDB.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QHeaderView>
#include <QTableView>

#include <cstdlib>

namespace {

constexpr int kBand = 27;

// The grid images drawn here when the language module has no strip: one
// glyph per kind in the strip's places (2 a padlock for fixed values).
QImage DrawnStrip(int size)
{
    // The position in the array is the image index: the empty strings keep places 0 to 4 free of
    // text, and place 2 is drawn by hand below.
    const char* glyphs[] = {"", "", "", "", "", "#", "T", "\xE2\x89\xA1", "\xE2\x9C\x93"};
    const int n = int(sizeof glyphs / sizeof *glyphs);
    QImage strip(size * n, size, QImage::Format_ARGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = p.font();
    f.setPixelSize(std::max(8, size * 3 / 4));
    f.setBold(true);
    p.setFont(f);
    const QColor ink(0, 0, 128);
    p.setPen(ink);
    for (int i = 0; i < n; ++i)
        p.drawText(QRect(i * size, 0, size, size), Qt::AlignCenter, QString::fromUtf8(glyphs[i]));
    // The padlock is placed by fractions of the cell, so it scales with it. With size 16 the cell
    // starts at x 32 and the body's top is at 7.2; the shackle's box runs from 2.4 to 11.2, so its
    // upper half ends at 6.8, where the pen's width joins it to the body.
    const QRectF cell(2 * size, 0, size, size);
    const QRectF body(cell.left() + size * 0.22, cell.top() + size * 0.45, size * 0.56, size * 0.42);
    p.setPen(QPen(ink, std::max(1.0, size / 10.0)));
    // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half circle, drawn from the
    // right over the top.
    p.drawArc(QRectF(body.left() + size * 0.08, cell.top() + size * 0.15, body.width() - size * 0.16, size * 0.55), 0,
              180 * 16);
    p.fillRect(body, ink);
    return strip;
}

QString Decimals(int decimals, double value)
{
    return QString::asprintf("%.*f", decimals, value);
}

} // namespace

CFeatureDlg::CFeatureDlg(CFeatureDB* db, int isPoint, const QString& title, FeatureDef* preselected, int found)
    : CLayoutDialog(DlgIsHD() ? TemplateHd : Template, nullptr), m_db(db), m_isPoint(isPoint), m_title(title),
      m_shown(preselected)
{
    // Both names start at the preselected feature, but m_foundName is set only when found is 1 and
    // does not change afterwards, while m_shownName follows the later resets and selections.
    if (preselected) {
        m_shownName = preselected->name;
        if (found == 1)
            m_foundName = preselected->name;
    }
    // An edit can also end without a click, so the grid's end-of-edit notice clears m_editing;
    // otherwise the next click would try to close an editor that is already gone.
    MapMessage(WM_NOTIFY, [this](WPARAM, LPARAM lParam) -> LRESULT {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == NM_CLICK)
            OnGridClick(nm->iRow, nm->iColumn);
        else if (nm && nm->hdr.idFrom == IdGrid && nm->hdr.code == GVN_ENDLABELEDIT)
            m_editing = false;
        return 0;
    });
}

CFeatureDlg::~CFeatureDlg() = default;

// Fills the image list once. Cells are taken as square, the strip's height giving their width, and
// are scaled to the dialog's size afterwards; the drawn strip is used when neither resource loads
// or the list cannot be made from it.
void CFeatureDlg::MakeImages()
{
    if (m_images.GetImageCount() > 0)
        return;
    const int size = DlgScaleX(16);
    QImage strip = LoadDlgImage(1437);
    if (strip.isNull())
        strip = LoadDlgImage(3172);
    if (strip.isNull() || !m_images.Create(strip, strip.height(), RGB(255, 255, 255)))
        m_images.Create(DrawnStrip(size), size, RGB(255, 255, 255));
    m_images.ScaleTo(size);
}

BOOL CFeatureDlg::OnInitDialog()
{
    m_feature.Create(this, CRect(0, 0, DlgScaleX(200), DlgScaleY(22) + DlgScaleY(120)), IdFeature);
    m_grid.Create(this, CRect(), IdGrid);
    SetMainGrid(&m_grid);
    CXGDialog::OnInitDialog();
    if (!m_title.isEmpty()) {
        SetTitle(m_title);
        SetWindowText(m_title);
    }
    // The combo must be filled before FillGrid runs, because FillGrid takes the feature from the
    // combo's selection and overwrites m_shown.
    m_db->FillFeatureCombo(&m_feature, m_isPoint, m_shown);
    m_grid.SetRowCount(0);
    m_grid.SetFixedRowCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetFixedColumnCount(1);
    m_grid.SetListMode(FALSE);
    m_grid.SetEditable(TRUE);
    MakeImages();
    m_grid.SetImageList(&m_images);
    if (QTableView* view = m_grid.GetView())
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_defaults.AddButton(this, IdDefaults, 0, CRect(), 0, CLoadStr(TextDefaults));
    m_values.AddButton(this, IdValues, 0, CRect(), 0, CLoadStr(TextValues));
    m_defaults.ShowWindow(SW_HIDE);
    m_values.ShowWindow(SW_HIDE);
    FillGrid();
    requestLayout();
    m_feature.SetFocus();
    m_focusGiven = true;
    // FALSE tells the framework that the focus has been set here, so it does not move it to the
    // first control.
    return FALSE;
}

void CFeatureDlg::layout()
{
    CRect r = GetClientRect();
    r.top += GetHeaderHeight();
    r.bottom -= GetButtonBarHeight();
    // The combo is centred in the band above the grid: unscaled, (27 - 22) / 2 puts it 2 below the
    // header. The grid takes the rest down to the button bar.
    const int band = DlgScaleY(kBand);
    m_feature.SetWindowPos(r.left + DlgScaleX(4), r.top + (band - DlgScaleY(22)) / 2,
                           r.Width() - DlgScaleX(4) - r.Width() / 10, 0);
    m_grid.MoveWindow(r.left + 1, r.top + band, r.Width() - 2, r.bottom - r.top - band);
    FitColumns();
}

// Rebuilds all rows from the combo's selection and is the only place that changes m_shown after
// construction. With no selection m_shown becomes null and the grid stays empty, so the other
// methods test it before use.
void CFeatureDlg::FillGrid()
{
    m_grid.DeleteNonFixedRows();
    m_grid.SetRowCount(0);
    const int sel = m_feature.GetCurSel();
    m_shown = sel >= 0 ? m_db->GetFeature(int(m_feature.GetItemData(sel)), m_isPoint) : nullptr;
    if (!m_shown || m_shown->attributes.empty()) {
        m_grid.Refresh();
        return;
    }
    // Values are shown for the feature whose record was found or the one last marked in
    // m_shownName, ignoring case. For another feature only fixed attributes and check boxes show
    // theirs; the rest read as not entered, which OnOK refuses.
    const bool values = (!m_foundName.isEmpty() && m_foundName.compare(m_shown->name, Qt::CaseInsensitive) == 0)
                        || (!m_shownName.isEmpty() && m_shownName.compare(m_shown->name, Qt::CaseInsensitive) == 0);
    const QString notEntered = CLoadStr(TextNotEntered);
    m_grid.SetRowCount(int(m_shown->attributes.size()));
    for (int row = 0; row < int(m_shown->attributes.size()); ++row) {
        const FeatureAttributeDef& a = m_shown->attributes[size_t(row)];
        const bool fixed = a.mode == ModeFixed;
        const bool show = values || fixed;
        m_grid.SetItemText(row, 0, a.name);
        const int image = fixed ? ImageFixed
                          : a.kind == AttrNumber ? ImageNumber
                          : a.kind == AttrText   ? ImageText
                          : a.kind == AttrList   ? ImageList
                                                 : ImageLogical;
        m_grid.SetItemImage(row, 0, image);
        switch (a.kind) {
        case AttrNumber:
            m_grid.SetItemText(row, 1, show ? Decimals(a.number.decimals, a.number.value) : notEntered);
            break;
        case AttrText: m_grid.SetItemText(row, 1, show ? a.text.value : notEntered); break;
        case AttrList: {
            auto* combo = m_grid.SetCellType<CGridCellCombo>(row, 1);
            QStringList options;
            // The not-entered text is offered as a choice only while values are hidden, so once
            // they are shown the user can pick real items only.
            if (!show)
                options << notEntered;
            QString text = notEntered;
            for (const FeatureListItem& i : a.items) {
                options << i.text;
                // A fixed list shows its default item whatever is selected, and any other list its
                // selected item. If several items qualify, the last one wins.
                if ((fixed && i.isDefault) || (values && !fixed && i.isSelected))
                    text = i.text;
            }
            if (combo) {
                combo->SetStyle(CBS_DROPDOWNLIST);
                combo->SetOptions(options);
            }
            m_grid.SetItemText(row, 1, text);
            break;
        }
        case AttrLogical: {
            auto* check = m_grid.SetCellType<CGridCellCheck>(row, 1);
            if (check)
                check->SetCheck(a.logical.value ? TRUE : FALSE);
            m_grid.SetItemText(row, 1, QString());
            break;
        }
        }
        if (fixed || a.kind == AttrLogical)
            m_grid.SetItemState(row, 1, m_grid.GetItemState(row, 1) | GVIS_READONLY);
    }
    FitColumns();
    m_grid.Refresh();
}

void CFeatureDlg::FitColumns()
{
    // Names take under half the width; the values the rest.
    const CRect r = m_grid.GetClientRect();
    // The name column gets 9/20 of the width but at least 60 scaled units: a grid 400 wide gives
    // 180 to names and about 220 to values. The value column is first shrunk to 1 so that it is
    // then widened to exactly what is left.
    m_grid.SetColumnWidth(0, std::max(DlgScaleX(60), r.Width() * 9 / 20));
    m_grid.SetColumnWidth(1, 1);
    m_grid.ExpandLastColumn();
}

// FillGrid has to come first: it moves m_shown to the newly picked feature, and OnDefaults then
// resets that one instead of the one shown before.
void CFeatureDlg::OnSelchangeFeature()
{
    FillGrid();
    OnDefaults();
}

void CFeatureDlg::OnDefaults()
{
    if (m_shown) {
        CFeatureDB::ResetToDefaults(m_shown);
        // Marking the feature as shown makes the next FillGrid display the reset values instead of
        // the not-entered text.
        m_shownName = m_shown->name;
    } else {
        m_shownName.clear();
    }
    FillGrid();
}

// Marks the feature without resetting it, so the grid shows the values it holds at present.
void CFeatureDlg::OnShowValues()
{
    m_shownName = m_shown ? m_shown->name : QString();
    FillGrid();
}

void CFeatureDlg::OnGridClick(int row, int col)
{
    if (row < 0 || row >= m_grid.GetRowCount())
        return;
    // A click on a name edits nothing; it brings the clicked row and its direct neighbours back to
    // the default height if they have grown. For row 0 that means rows 0 and 1.
    if (col == 0) {
        const QTableView* v = m_grid.GetView();
        const int normal = v ? v->verticalHeader()->defaultSectionSize() : 0;
        for (int r = std::max(0, row - 1); r <= std::min(m_grid.GetRowCount() - 1, row + 1); ++r)
            if (m_grid.GetRowHeight(r) > normal)
                m_grid.SetRowHeight(r, normal);
        m_grid.Refresh();
        return;
    }
    // Clicks on the value column alternate between opening and closing the editor. m_editing keeps
    // EditCell's result, so a cell that would not open leaves the next click free to open another.
    if (m_editing) {
        m_grid.EndEditing();
        m_editing = false;
    } else {
        m_editing = m_grid.EditCell(row, 1) != FALSE;
    }
}

LRESULT CFeatureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IdFeature && HIWORD(wParam) == CBN_SELCHANGE) {
        OnSelchangeFeature();
        return 0;
    }
    return CLayoutDialog::WindowProc(message, wParam, lParam);
}

BOOL CFeatureDlg::OnCommand(UINT id)
{
    switch (id) {
    case IdDefaults: OnDefaults(); return TRUE;
    case IdValues: OnShowValues(); return TRUE;
    default: return CLayoutDialog::OnCommand(id);
    }
}

// Shows the message under the attribute's name, then moves focus and selection to the offending
// cell. Callers must return right after it, so that the dialog stays open.
void CFeatureDlg::Refuse(int row, const QString& attribute, const QString& text)
{
    CPrompt prompt(attribute, this, 4);
    prompt.ShowMessage(text);
    m_grid.SetFocus();
    m_grid.EnsureVisible(row, 1);
    m_grid.SetFocusCell(row, 1);
    m_grid.SetSelectedRange(row, 1, row, 1);
}

void CFeatureDlg::OnOK()
{
    // An open editor is closed first, since the loop reads the cells' text.
    m_grid.EndEditing();
    const QString notEntered = CLoadStr(TextNotEntered);
    if (m_shown) {
        for (int row = 0; row < int(m_shown->attributes.size()) && row < m_grid.GetRowCount(); ++row) {
            FeatureAttributeDef& a = m_shown->attributes[size_t(row)];
            const QString cell = m_grid.GetItemText(row, 1);
            // The not-entered text counts as missing in every mode, an empty cell only when a
            // value is required. Check boxes have empty cell text, so their case below ignores
            // this flag.
            const bool missing = cell == notEntered || (cell.trimmed().isEmpty() && a.mode == ModeRequired);
            switch (a.kind) {
            case AttrNumber: {
                if (missing) {
                    Refuse(row, a.name, CLoadStr(TextMissing));
                    return;
                }
                // An empty optional cell keeps the number already held, which still has to pass
                // the range tests.
                double v = a.number.value;
                if (!cell.trimmed().isEmpty()) {
                    // A number only: text that is none is refused, not kept.
                    bool ok = false;
                    v = cell.trimmed().toDouble(&ok);
                    if (!ok || !std::isfinite(v)) {
                        Refuse(row, a.name, CLoadStr(TextMissing));
                        return;
                    }
                }
                // Both limits are allowed values: with a range of 0 to 10, 10 is accepted and 10.1
                // refused.
                if (v < a.number.minimum) {
                    Refuse(row, a.name, CLoadStr(TextBelow).arg(Decimals(a.number.decimals, a.number.minimum)));
                    return;
                }
                if (v > a.number.maximum) {
                    Refuse(row, a.name, CLoadStr(TextAbove).arg(Decimals(a.number.decimals, a.number.maximum)));
                    return;
                }
                a.number.value = v;
                break;
            }
            case AttrText:
                if (missing) {
                    Refuse(row, a.name, CLoadStr(TextMissing));
                    return;
                }
                // The length is counted in QString's UTF-16 units, and spaces at either end count
                // and are stored.
                if (cell.size() > a.text.maxLength) {
                    Refuse(row, a.name, CLoadStr(TextTooLong).arg(a.text.maxLength));
                    return;
                }
                a.text.value = cell;
                break;
            case AttrList:
                for (FeatureListItem& i : a.items)
                    i.isSelected = i.text == cell ? 1 : 0;
                if (missing) {
                    Refuse(row, a.name, CLoadStr(TextMissing));
                    return;
                }
                break;
            case AttrLogical: {
                const auto* check = dynamic_cast<const CGridCellCheck*>(m_grid.GetCell(row, 1));
                // A fixed logical value is taken from its default, whatever the check box shows.
                a.logical.value = a.mode == ModeFixed ? a.logical.defaultValue : (check && check->GetCheck() ? 1 : 0);
                break;
            }
            }
        }
    }
    const int sel = m_feature.GetCurSel();
    // Reached only after every row has passed, so a refused entry leaves chosenFeature as it was.
    // It gets the database index from the item data, not the position in the combo.
    m_db->chosenFeature = sel >= 0 ? int(m_feature.GetItemData(sel)) : -1;
    CLayoutDialog::OnOK();
}

void CFeatureDlg::OnCancel()
{
    m_db->chosenFeature = -2;
    CLayoutDialog::OnCancel();
}
