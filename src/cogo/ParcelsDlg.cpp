/*
 * Lists the parcel collections and their parcels in a two-column grid and stores a chosen parcel's
 * boundary as a figure. SetCollections supplies the data, and FillList rebuilds all rows from it
 * and from the expanded, marked and visible state. OnGridClick changes that state and fills again,
 * so the grid itself holds no state of its own. Rows and members keep plain pointers into the
 * collections, so SetCollections must be called whenever the document behind them changes.
 * EnableButtons ties Store and Stake to m_selected.
 */
#include "cogo/ParcelsDlg.h"

#include <algorithm>
#include <iterator>

#include <QPainter>

#include "cogo/CogoHost.h"
#include "design/CoordGeomQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/BottomButton.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

enum : int {
    TextTitle = 23658, TextStoreTitle = 23662, TextStoreQuestion = 23663,
    ImageStrip = 430, ImageStripHd = 3173,
    ImageStore = 605, ImageStoreDisabled = 3115, ImageStake = 637, ImageStakeDisabled = 3103,
};

// The list's own picture of an entry the module's strip lacks.
QImage DrawnImage(int index, int size)
{
    // Starts fully transparent, and an index without a case below is returned that way, as an
    // empty placeholder.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are fractions of the size, so they scale with it: at 16 the box starts at 2.4 and is
    // 11.2 wide. The pens have a minimum width to stay visible at small sizes.
    const double s = size;
    const QRectF box(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
    switch (index) {
    case CParcelsDlg::ImageBox:
    case CParcelsDlg::ImageTicked:
        p.setPen(QPen(QColor(60, 60, 60), std::max(1.0, s / 14)));
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (index == CParcelsDlg::ImageTicked) {
            p.setPen(QPen(QColor(0, 140, 0), std::max(1.5, s / 8)));
            p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.5), QPointF(s * 0.45, s * 0.68), QPointF(s * 0.74, s * 0.3)}));
        }
        break;
    case CParcelsDlg::ImageCollapsed:
    case CParcelsDlg::ImageExpanded:
        p.setPen(QPen(QColor(60, 60, 60), std::max(1.0, s / 14)));
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(box);
        p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
        // The level stroke is drawn for both states; the upright one turns the minus into a plus
        // for a collapsed row.
        if (index == CParcelsDlg::ImageCollapsed)
            p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
        break;
    case CParcelsDlg::ImageParcel:
        p.setPen(QPen(QColor(150, 60, 0), std::max(1.0, s / 12)));
        p.setBrush(QColor(250, 220, 150));
        p.drawPolygon(QPolygonF({QPointF(s * 0.15, s * 0.8), QPointF(s * 0.25, s * 0.2), QPointF(s * 0.85, s * 0.3),
                                 QPointF(s * 0.75, s * 0.85)}));
        break;
    default: break;
    }
    return img;
}

} // namespace

CParcelsDlg::CParcelsDlg(CWnd* parent) : CXGDialog(Template, parent) {}

CParcelsDlg::~CParcelsDlg() = default;

BOOL CParcelsDlg::OnInitDialog()
{
    // Must be set before FillList below, which opens a lone collection only while this is true.
    m_firstFill = true;
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(QStringLiteral("Store"), ImageStore, ImageStoreDisabled);
    SetMiddleButton(QStringLiteral("Stake"), ImageStake, ImageStakeDisabled);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    m_grid.Create(this, CRect(), IdGrid);
    AddControl(IdGrid, &m_grid);
    SetMainGrid(&m_grid);
    SetHelpPage(QStringLiteral("Parcels_(XML).htm"));
    CXGDialog::OnInitDialog();
    MakeImages();
    EnableButtons();
    FillList();
    m_relayout = true;
    return TRUE;
}

void CParcelsDlg::MakeImages()
{
    static constexpr int kOwnImages[] = {ImageBox, ImageTicked, ImageCollapsed, ImageExpanded, ImageParcel};
    // The images are built once; a later call keeps them.
    if (m_images.GetImageCount() > 0)
        return;
    const int size = DlgScaleX(16);
    if (m_images.Create(LoadDlgImage(DlgIsHD() ? ImageStripHd : ImageStrip), 16, RGB(255, 255, 255)))
        m_images.ScaleTo(size);
    // A strip shorter than the list needs, or one that leaves an entry the
    // list uses blank: those entries drawn here.
    auto blank = [this](int i) {
        // Tested first, so Get is never asked for an index past the end of the strip.
        if (i >= m_images.GetImageCount())
            return true;
        const QImage img = m_images.Get(i).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) != 0)
                    return false;
        return true;
    };
    // Index ImageTicked must exist, so the count has to be at least ImageTicked + 1. The size test
    // also spares the pixel scan when the strip is too short.
    if (m_images.GetImageCount() <= ImageTicked
        || std::any_of(std::begin(kOwnImages), std::end(kOwnImages), blank)) {
        // One blank entry is enough to have all the list's own pictures drawn, which keeps them in
        // one style. The other entries are copied at their old index, or left as transparent
        // placeholders, so the positions still match the enum. A separate list is needed because
        // m_images is read while this one fills.
        CImageList full;
        for (int i = 0; i <= ImageTicked; ++i) {
            const bool used = std::find(std::begin(kOwnImages), std::end(kOwnImages), i) != std::end(kOwnImages);
            full.Add(used || i >= m_images.GetImageCount() ? DrawnImage(i, size) : m_images.Get(i).toImage());
        }
        m_images = full;
    }
    m_grid.SetImageList(&m_images);
}

void CParcelsDlg::SetCollections(ParcelsCollectionQV* collections)
{
    // Rows of another (or a closed) document must never be clicked.
    if (collections != m_collections) {
        // These hold pointers into the old collections. Passing the same pointer again skips this,
        // so expanded rows and the mark survive a plain refresh.
        m_expanded.clear();
        m_marked = nullptr;
        m_clickedCollection = nullptr;
        // An earlier fill, even one without collections, has already cleared the flag. Before
        // creation there is no need, as OnInitDialog sets it.
        if (IsCreated())
            m_firstFill = true;
    }
    m_collections = collections;
    // Dropped even for the same collections, since the parcels inside may have changed; FillList
    // may select a lone parcel again.
    m_selected = nullptr;
    m_clickedItem = nullptr;
    if (IsCreated()) {
        FillList();
        EnableButtons();
    }
}

void CParcelsDlg::FillList()
{
    if (!m_grid.IsCreated())
        return;
    // Redrawing stays off until the rows are in, so no early return may be added before it is
    // turned on again.
    m_grid.SetRedraw(FALSE);
    m_grid.DeleteAllItems();
    m_grid.SetFixedRowCount(0);
    m_grid.SetFixedColumnCount(0);
    m_grid.SetColumnCount(2);
    m_grid.SetColumnWidth(0, DlgScaleX(24));
    m_grid.SetImageList(&m_images);
    std::vector<std::pair<int, int>> rows; // (image 0, image 1) per row
    // The parameter is Object* on purpose: the pointer is stored as a number and OnGridClick casts
    // it back to Object*, so it must be converted to that base before it is stored.
    auto addRow = [&](Object* object, const QString& name, int box, int image) {
        const int row = m_grid.GetRowCount();
        m_grid.SetRowCount(row + 1);
        m_grid.SetItemText(row, 1, name);
        m_grid.SetItemImage(row, 0, box);
        m_grid.SetItemImage(row, 1, image);
        m_grid.SetItemData(row, 0, LPARAM(object));
        m_grid.SetItemData(row, 1, LPARAM(object));
        m_grid.SetRowHeight(row, DlgScaleY(18));
    };
    if (m_collections) {
        const NameMap& collections = m_collections->map();
        for (auto it = collections.cbegin(); it != collections.cend(); ++it) {
            auto* collection = dynamic_cast<ParcelsQV*>(it.value());
            if (!collection)
                continue;
            // Only on the first fill, so that a lone collection the user closes later stays
            // closed.
            if (m_firstFill && collections.size() == 1) {
                m_expanded.insert(collection);
                m_clickedCollection = collection;
            }
            const bool expanded = m_expanded.contains(collection);
            const QString name = collection->hasValue_Name() ? collection->getName() : it.key();
            addRow(collection, name, collection->isVisible() ? ImageTicked : ImageBox,
                   expanded ? ImageExpanded : ImageCollapsed);
            ParcelCollectionQV* parcels = collection->GetParcelMap();
            // A collapsed collection shows just its own row; its parcels are not visited, so
            // neither their flags nor the selection below are touched.
            if (!expanded || !parcels)
                continue;
            for (auto p = parcels->map().cbegin(); p != parcels->map().cend(); ++p) {
                auto* parcel = dynamic_cast<ParcelQV*>(p.value());
                if (!parcel)
                    continue;
                // With one collection holding one parcel there is nothing to choose, so it is
                // selected without a click and EnableButtons at the end turns the buttons on.
                if (collections.size() == 1 && parcels->map().size() == 1)
                    m_selected = parcel;
                // m_marked decides and the flag follows it, so at most one listed parcel shows a
                // tick.
                if (parcel == m_marked)
                    parcel->addFlags(MarkFlag);
                else
                    parcel->clearFlags(MarkFlag);
                addRow(parcel, parcel->hasValue_Name() ? parcel->getName() : p.key(),
                       parcel == m_marked ? ImageTicked : ImageBox, ImageParcel);
            }
        }
    }
    m_firstFill = false;
    m_grid.SetRowColors(RGB(255, 255, 255), RGB(245, 245, 255));
    m_grid.ExpandLastColumn();
    m_grid.SetRedraw(TRUE);
    m_grid.Refresh();
    EnableButtons();
}

void CParcelsDlg::OnGridClick(int row, int column)
{
    m_clickedItem = nullptr;
    m_selected = nullptr;
    if (row < 0 || row >= m_grid.GetRowCount() || !m_collections)
        return;
    // Read before any FillList call, which deletes the rows and their data.
    auto* object = reinterpret_cast<Object*>(m_grid.GetItemData(row, 1));
    m_clickedItem = object;
    auto* collection = dynamic_cast<ParcelsQV*>(object);
    auto* parcel = dynamic_cast<ParcelQV*>(object);
    if (column == 1) {
        if (collection) {
            m_clickedCollection = collection;
            // remove returns true when the collection was in the set, so this toggles: the first
            // click inserts and opens it, the second removes and closes it.
            if (!m_expanded.remove(collection))
                m_expanded.insert(collection);
            FillList();
        } else if (parcel) {
            m_selected = parcel;
        }
        EnableButtons();
    } else if (column == 0) {
        if (parcel) {
            // The flag is the one written by the last fill. Clicking the marked parcel clears the
            // mark, and clicking another moves it there; FillList then updates the flags.
            m_marked = (parcel->getFlags() & MarkFlag) ? nullptr : parcel;
        } else if (collection) {
            if (collection->isVisible())
                collection->resetVisible();
            else
                collection->setVisible();
        }
        // The buttons keep their state.
        CBottomButton* left = GetLeftButton();
        // Taken before FillList, which ends in EnableButtons and would set the buttons from
        // m_selected, cleared above. One value serves both buttons because EnableButtons sets them
        // alike.
        const bool enabled = left && left->IsWindowEnabled();
        FillList();
        if (left)
            left->EnableWindow(enabled);
        if (CBottomButton* middle = GetMiddleButton())
            middle->EnableWindow(enabled);
    }
}

void CParcelsDlg::EnableButtons()
{
    const BOOL on = m_selected ? TRUE : FALSE;
    if (CBottomButton* left = GetLeftButton())
        left->EnableWindow(on);
    if (CBottomButton* middle = GetMiddleButton())
        middle->EnableWindow(on);
}

// Shared by this page and the parcel bar, each passing its own texts and parent. With no parcel or
// no boundary it returns 0 without asking. The answer only picks the argument, 1 for yes and 0 for
// anything else; the store call is made either way, and its result is returned.
int CParcelsDlg::StoreParcel(ParcelQV* parcel, int titleText, int questionText, CWnd* parent)
{
    CoordGeomQV* boundary = parcel ? parcel->GetCoordGeom() : nullptr;
    if (!boundary)
        return 0;
    CPrompt prompt(CLoadStr(titleText), parent);
    // Yes ends the question with OK (1), never IDYES.
    const int pointsOnly = prompt.AskYesNo(CLoadStr(questionText), 0) == 1 ? 1 : 0;
    return boundary->StoreAsFigure(pointsOnly);
}

void CParcelsDlg::StoreParcel()
{
    if (m_selected && m_collections)
        StoreParcel(m_selected, TextStoreTitle, TextStoreQuestion, this);
}

// The base OnOK is not called, so the page stays open and further parcels can be stored.
void CParcelsDlg::OnOK()
{
    StoreParcel();
}

// The page is hidden, not ended, so its expanded rows and mark are still there when it is shown
// again.
void CParcelsDlg::OnCancel()
{
    HideModeless();
    cogoHost().ShowAppMenu();
}

BOOL CParcelsDlg::OnCommand(UINT id)
{
    if (id == XGDlg::IdMiddle)
        return TRUE; // staking a parcel is not offered
    return CXGDialog::OnCommand(id);
}

LRESULT CParcelsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // lParam is checked before it is read as the grid's notification; anything but a click from
    // this grid goes on to the base class.
    if (message == WM_NOTIFY && UINT(wParam) == IdGrid && lParam) {
        const auto* nm = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (nm->hdr.code == NM_CLICK) {
            OnGridClick(nm->iRow, nm->iColumn);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CParcelsDlg::OnSize(UINT type, int cx, int cy)
{
    CXGDialog::OnSize(type, cx, cy);
    // Only noted here; the grid is moved at the next paint.
    m_relayout = true;
}

void CParcelsDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    if (!m_relayout || !m_grid.IsCreated())
        return;
    // Cleared before the controls move, so a size message arriving meanwhile can ask for another
    // layout.
    m_relayout = false;
    CRect rect = GetClientRect();
    LayoutControls(rect);
    // Leaves a thin margin: a rect 240 wide starting at 0 gives a grid at 1 that is 237 wide. The
    // lower limit of 0 keeps a tiny window from producing a negative size.
    m_grid.MoveWindow(rect.left + 1, rect.top + 1, std::max(0, rect.Width() - 3), std::max(0, rect.Height() - 3));
    m_grid.ExpandLastColumn();
    CQVBaseApp* app = DlgBaseApp();
    // In portrait this replaces the right button's text from OnInitDialog with an empty one.
    if (app && !app->IsLandscape())
        SetRightButton(QString(), -1, -1);
}
