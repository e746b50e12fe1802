/*
 * Keeps a working list of GNSS and local point pairs for a transformation, solves a similarity
 * from it and shows the residual of each pair. Loading copies the data out of the transformation;
 * SetState then switches between the list, which solves and refills the grid, and the editor,
 * which shows m_edited. Typed, picked and measured values meet in m_edited before they reach the
 * list, and OK on the list hands the copies back. Lengths are held in metres and angles in decimal
 * degrees, while the screen shows job units.
 */
#include "coordsys/dialogs/TransformControlDlg.h"

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransScale.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"

#include "tools/base/QVBaseApp.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <cmath>

namespace {

// Lets a late callback find null instead of a dead dialog. The newest dialog takes the slot; if an
// earlier one is destroyed afterwards, its destructor sees another address here and leaves it
// alone.
CTransformControlDlg* g_dialog = nullptr;

// Serves both conversion directions. The code 4, given when no conversion is installed, counts as
// failure, and so does 0.
bool converted(int result)
{
    return result == 1 || result == 2;
}

// Stores the value of display position i into whichever axis it shows.
void UpdateAt(const CSurveyUtility& units, int i, double v, double* n, double* e, double* z)
{
    // Any i other than 0 or 1 lands on the third position, so callers keep to 0 to 2. ReadPair
    // relies on the other two axes being left as they were.
    if (i == 0)
        units.UpdateCoordValue0(v, n, e, z);
    else if (i == 1)
        units.UpdateCoordValue1(v, n, e, z);
    else
        units.UpdateCoordValue2(v, n, e, z);
}

} // namespace

CTransformControlDlg::CTransformControlDlg() : CTransformPairDlg(TemplateId, nullptr)
{
    m_edited.Reset();
    g_dialog = this;
}

CTransformControlDlg::~CTransformControlDlg()
{
    if (g_dialog == this)
        g_dialog = nullptr;
}

CTransformControlDlg* CTransformControlDlg::Instance()
{
    return g_dialog;
}

// Takes decimal degrees and metres and gives metres. Without an installed conversion nothing is
// written, so callers set their outputs beforehand and test the code with converted().
int CTransformControlDlg::WgsToGrid(double lat, double lon, double h, double* n, double* e, double* z)
{
    const auto& convert = transformServices().wgsToGrid;
    return convert ? convert(lat, lon, h, n, e, z) : 4;
}

// This direction comes from the dialog services, not from transformServices() like the forward
// one, so either can be present while the other is missing.
int CTransformControlDlg::GridToWgs(double n, double e, double z, double* lat, double* lon, double* h)
{
    const auto& convert = transformDlgServices().gridToWgs;
    return convert ? convert(n, e, z, lat, lon, h) : 4;
}

QString CTransformControlDlg::Length(double metres) const
{
    CSurveyUtility* units = Units();
    return units ? units->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : CSurveyUtility::FormatNumber(metres, 3);
}

BOOL CTransformControlDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(&m_grid);
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("transformation_control.htm"));
    CXGDialog::OnInitDialog();
    m_delete.Initialize(this, IdDelete, 0, QString(), 0, 32, 1);
    m_edit.Initialize(this, IdEdit, 0, QString(), 0, 32, 1);
    m_add.Initialize(this, IdAdd, 0, QString(), 0, 32, 1);
    // Captions as the dialog's own template has them.
    m_add.SetWindowText(QStringLiteral("Add"));
    m_edit.SetWindowText(QStringLiteral("Edit"));
    m_delete.SetWindowText(QStringLiteral("Delete"));

    // Columns 0 to 2 hold the ID and the two use flags, 3 to 5 the residuals, 6 to 8 the local
    // point, 9 to 11 the geodetic position and 12 to 14 the map position. FillGrid writes by the
    // same numbers.
    SetUpGrid(15);
    CSurveyUtility* units = Units();
    const auto caption = [units](int i, int form) { return units ? units->GetCoordLabel(i, form, 0, -1) : QString(); };
    m_grid.SetItemText(0, 0, QStringLiteral("Pnt ID"));
    m_grid.SetItemText(0, 1, CLoadStr(TextHorizontal));
    m_grid.SetItemText(0, 2, CLoadStr(TextVertical));
    for (int i = 0; i < 3; ++i) {
        m_grid.SetItemText(0, 3 + i, QString(QChar(0x0394)) + caption(i, 2));
        m_grid.SetItemText(0, 6 + i, QStringLiteral("Local ") + caption(i, 0));
        m_grid.SetItemText(0, 12 + i, QStringLiteral("Map ") + caption(i, 0));
    }
    m_grid.SetItemText(0, 9, QStringLiteral("Latitude"));
    m_grid.SetItemText(0, 10, QStringLiteral("Longitude"));
    m_grid.SetItemText(0, 11, QStringLiteral("Height"));

    return CreateEditor();
}

void CTransformControlDlg::BuildEditor()
{
    CSurveyUtility* units = Units();
    const auto caption = [units](int i) { return units ? units->GetCoordLabel(i, 0, 0, -1) : QString::number(i); };
    const auto edit = [this](COptionTreeItem* parent, const QString& label) {
        auto* item = static_cast<COptionTreeItemEdit*>(m_tree.InsertItem(new COptionTreeItemEdit(), parent, label));
        item->CreateEditItem(0, 0, 0);
        return item;
    };
    const auto check = [this](COptionTreeItem* parent, const QString& label) { return AddCheckItem(parent, label); };
    const auto button = [this](COptionTreeItem* parent, const QString& text) {
        auto* item = static_cast<COptionTreeItemStatic*>(
            m_tree.InsertItem(new COptionTreeItemStatic(), parent, QStringLiteral("Point")));
        item->SetStaticText(text);
        item->SetButtonLook(TRUE);
        item->CreateStaticItem();
        return item;
    };

    COptionTreeItem* calc = m_tree.InsertItem(new COptionTreeItem(), nullptr, QStringLiteral("Control Calculation"));
    m_useHorizontalItem = check(calc, QStringLiteral("Apply Horizontal"));
    m_useVerticalItem = check(calc, QStringLiteral("Apply Vertical"));

    COptionTreeItem* local = m_tree.InsertItem(new COptionTreeItem(), nullptr, QStringLiteral("Local Control"));
    m_localPointItem = button(local, QStringLiteral("Select Existing"));
    m_idItem = edit(local, QStringLiteral("ID"));
    m_descItem = edit(local, QStringLiteral("Desc"));
    for (int i = 0; i < 3; ++i)
        m_localItems[i] = edit(local, caption(i));

    COptionTreeItem* gnss = m_tree.InsertItem(new COptionTreeItem(), nullptr, QStringLiteral("GNSS Control"));
    m_gnssPointItem = button(gnss, QStringLiteral("Select Existing"));
    const auto& services = transformDlgServices();
    // The receiver is asked while the tree is built. Any answer but 1, or no service, leaves out
    // the Measure button and m_measureItem stays null.
    m_receiverOnline = services.receiverOnline ? services.receiverOnline() : 0;
    if (m_receiverOnline == 1)
        m_measureItem = button(gnss, QStringLiteral("Measure"));
    m_formatItem = static_cast<COptionTreeItemComboBox*>(
        m_tree.InsertItem(new COptionTreeItemComboBox(), gnss, QStringLiteral("Format")));
    m_formatItem->CreateComboItem(0);
    // The ControlFormat value travels as item data, so ReadPair and SelectByData do not depend on
    // the order of the entries.
    m_formatItem->SetItemData(m_formatItem->AddString(QStringLiteral("Geodetic")), Geodetic);
    const QString system = services.jobCoordSysName ? services.jobCoordSysName() : QString();
    m_formatItem->SetItemData(m_formatItem->AddString(QStringLiteral("Cartesian (") + system + QStringLiteral(")")),
                              Cartesian);
    m_formatItem->SelectByData(m_format, TRUE);
    m_latitudeItem = edit(gnss, QStringLiteral("Latitude"));
    m_longitudeItem = edit(gnss, QStringLiteral("Longitude"));
    m_heightItem = edit(gnss, QStringLiteral("Height"));
    for (int i = 0; i < 3; ++i)
        m_mapItems[i] = edit(gnss, caption(i));
    m_tree.ExpandAll();
}

// The pointer is borrowed: the transformation has to outlive the dialog, since Solve, FillGrid and
// OnOK go back to it.
void CTransformControlDlg::BindTransform(CTransform* transformation)
{
    m_transform = transformation;
    m_pairs.Copy(&transformation->ControlPoints);
    m_similarity.Copy(&transformation->Similarity);
    m_helmert.Copy(&transformation->Helmert);
}

void CTransformControlDlg::LoadTransform(CTransform* transformation)
{
    WaitForLayout();
    if (!transformation)
        return;
    BindTransform(transformation);
    FillGrid();
    m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
    SetState(List);
}

// While a pair is being edited, the measurement replaces its GNSS half and the local half stays.
// In the other states it goes into a pair to be added. m_edited is not reset here, so a local
// point chosen before measuring survives.
void CTransformControlDlg::LoadMeasurement(CTransform* transformation, double latitude, double longitude, double height)
{
    WaitForLayout();
    if (transformation)
        BindTransform(transformation);
    if (m_state == EditPair) {
        m_edited.SourceZ = height;
        m_edited.SourceX = longitude;
        m_edited.SourceY = latitude;
        SetState(EditPair);
        return;
    }
    FillGrid();
    m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
    const auto match = FindLocalMatch(latitude, longitude, height, MatchTolerance);
    // The match is offered when no local ID has been entered yet, so a point already typed or
    // picked is not overwritten.
    if (match && m_edited.DestId.isEmpty() && Ask(AskUseMatch.arg(match->name)) == 1) {
        m_edited.DestX = ToMetres(match->east);
        m_edited.DestY = ToMetres(match->north);
        m_edited.DestZ = ToMetres(match->elev);
        m_edited.DestId = match->name;
        m_edited.DestDesc = match->description;
    }
    m_edited.SourceZ = height;
    m_edited.SourceX = longitude;
    m_edited.SourceY = latitude;
    SetState(AddPair);
}

// Transforms the measurement with the working similarity and looks for the job point closest to
// the result in plan; height takes no part. Of two equally near points the first visited wins.
// With candidates 3 and 7 away and a tolerance of 10, the one at 3 is returned; if the nearest
// were 12 away, the result would be empty.
std::optional<TransformDlgPoint> CTransformControlDlg::FindLocalMatch(double latitude, double longitude, double height,
                                                                      double tolerance)
{
    double n = 0, e = 0, z = 0;
    if (!converted(WgsToGrid(latitude, longitude, height, &n, &e, &z)))
        return std::nullopt;
    const double un = ToJob(n), ue = ToJob(e), uz = ToJob(z);
    // The position is kept twice: un and ue stay untransformed, while tx and ty are transformed in
    // place. East is x and north is y.
    double tx = ue, ty = un, tz = uz;
    CTransScale unit;
    if (m_transform)
        m_transform->TransformPoint(tx, ty, tz, &m_similarity, &m_transform->ScaleFactors);
    else
        m_similarity.Apply(tx, ty, tz, &unit);
    const auto& services = transformDlgServices();
    if (!services.jobPoints)
        return std::nullopt;
    std::optional<TransformDlgPoint> best;
    double bestDistance = 0;
    for (const TransformDlgPoint& p : services.jobPoints()) {
        const double toT = std::hypot(p.north - ty, p.east - tx);
        const double toU = std::hypot(p.north - un, p.east - ue);
        // A job point this close to the untransformed position is passed over before the
        // comparison, so it cannot win even if it is nearest to the transformed one.
        if (toU <= 0.0001)
            continue;
        if (!best || toT < bestDistance) {
            best = p;
            bestDistance = toT;
        }
    }
    if (best && bestDistance <= tolerance)
        return best;
    return std::nullopt;
}

// Rebuilds the rows from m_pairs and the current similarity without solving. After a change to the
// pairs Solve has to run first, as SetState(List) does, or the residuals belong to old parameters.
void CTransformControlDlg::FillGrid()
{
    // The pairs may have been replaced since the selection was made, so it is dropped; Edit and
    // Delete go grey at the next UpdateButtons.
    m_selected = nullptr;
    m_grid.SetSelectedRange(-1, -1, -1, -1, FALSE, FALSE);
    m_grid.SetRowCount(m_pairs.GetCount() + 1);
    CSurveyUtility* units = Units();
    const QString unavailable = CLoadStr(TextUnavailable);
    // The converter is given its triple again for each cell, because the loop below shows three
    // different ones in turn. The from argument names their unit: residuals and map positions are
    // already in job units, local points are in metres.
    const auto inOrder = [units](double n, double e, double z, int i, int from) {
        if (!units)
            return CSurveyUtility::FormatNumber(i == 0 ? n : i == 1 ? e : z, 3);
        units->SetCoordValue(n, e, z);
        return units->GetCoordValue(i, from, UL_Job, -1);
    };
    for (int r = 1; r <= m_pairs.GetCount(); ++r) {
        CCtrlPnt* p = m_pairs.GetAt(r - 1);
        // The row keeps the address of its pair, so the grid has to be refilled whenever entries
        // of m_pairs are added, removed or replaced.
        m_grid.SetItemData(r, 0, LPARAM(p));
        double n = 0, e = 0, z = 0;
        // Any failed conversion, not only a busy one, leaves no map position.
        const bool mapped = converted(WgsToGrid(p->SourceY, p->SourceX, p->SourceZ, &n, &e, &z));
        n = ToJob(n);
        e = ToJob(e);
        z = ToJob(z);
        m_grid.SetItemText(r, 0, p->DestId);
        m_grid.SetItemText(r, 1, p->UseHorizontal == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        m_grid.SetItemText(r, 2, p->UseVertical == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        bool residuals = false;
        double tx = e, ty = n, tz = z;
        if (mapped && m_transform) {
            CTransScale unit;
            residuals = m_transform->TransformPoint(tx, ty, tz, &m_similarity, &unit) == 0;
        }
        for (int i = 0; i < 3; ++i) {
            // A residual is the transformed GNSS position minus the local point: 500.03 against
            // 500.00 shows as 0.03. It is unavailable if the conversion or the transformation of
            // the point did not succeed.
            m_grid.SetItemText(r, 3 + i,
                               residuals ? inOrder(ty - ToJob(p->DestY), tx - ToJob(p->DestX), tz - ToJob(p->DestZ),
                                                   i, UL_Job)
                                         : unavailable);
            m_grid.SetItemText(r, 6 + i, inOrder(p->DestY, p->DestX, p->DestZ, i, UL_Metre));
            m_grid.SetItemText(r, 12 + i, mapped ? inOrder(n, e, z, i, UL_Job) : unavailable);
        }
        m_grid.SetItemText(r, 9, units ? units->FormatAngle(p->SourceY, 0, UA_DecDeg, UA_DmsPrefix1, -1) : QString());
        m_grid.SetItemText(r, 10, units ? units->FormatAngle(p->SourceX, 0, UA_DecDeg, UA_DmsPrefix2, -1) : QString());
        m_grid.SetItemText(r, 11, Length(p->SourceZ));
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

// Entering the list solves first and fills second, so the residuals match the new parameters. Both
// editor states take the other branch and display m_edited, which the caller has to fill
// beforehand.
void CTransformControlDlg::SetState(int state)
{
    m_state = state;
    if (state == List) {
        Solve();
        FillGrid();
        m_grid.ShowWindow(SW_SHOW);
        m_add.ShowWindow(SW_SHOW);
        m_edit.ShowWindow(SW_SHOW);
        m_delete.ShowWindow(SW_SHOW);
        m_tree.ShowWindow(SW_HIDE);
    } else {
        ShowPair(1);
        ShowFormatItems();
        m_tree.PostUpdate();
        m_tree.SetScrollOffset(0);
        m_tree.ShowWindow(SW_SHOW);
        m_grid.ShowWindow(SW_HIDE);
        m_add.ShowWindow(SW_HIDE);
        m_edit.ShowWindow(SW_HIDE);
        m_delete.ShowWindow(SW_HIDE);
    }
    SetLayoutNeeded(true);
    Invalidate();
    UpdateButtons();
}

// Works on the copies m_similarity and m_pairs. The result code is kept because OnOK uses it to
// decide whether the parameters may be handed over; 0 means solved.
void CTransformControlDlg::Solve()
{
    if (m_transform)
        m_lastSolve = m_transform->Recompute(1, &m_similarity, 0, &m_pairs);
}

void CTransformControlDlg::UpdateButtons()
{
    m_add.EnableWindow(TRUE);
    m_edit.EnableWindow(m_selected ? TRUE : FALSE);
    m_delete.EnableWindow(m_selected ? TRUE : FALSE);
}

// Text for the edit items has to go through here, since Edited compares with the copy recorded
// below. A direct SetEditText would make an untouched item look typed.
void CTransformControlDlg::SetEdit(COptionTreeItemEdit* item, const QString& text)
{
    if (!item)
        return;
    item->SetEditText(text);
    m_shown[item] = text;
}

bool CTransformControlDlg::Edited(const COptionTreeItemEdit* item) const
{
    return item && item->GetEditText() != m_shown.value(item);
}

// With recompute 1 the map position is converted from the GNSS position. Otherwise the stored
// m_mapNorth, m_mapEast and m_mapElev are shown, so a map position just typed does not shift
// through a conversion there and back.
void CTransformControlDlg::ShowPair(int recompute)
{
    CSurveyUtility* units = Units();
    if (m_useHorizontalItem)
        m_useHorizontalItem->SetCheck(m_edited.UseHorizontal == 1);
    if (m_useVerticalItem)
        m_useVerticalItem->SetCheck(m_edited.UseVertical == 1);
    SetEdit(m_idItem, m_edited.DestId);
    SetEdit(m_descItem, m_edited.DestDesc);
    const auto showTriple = [&](std::array<COptionTreeItemEdit*, 3>& items, double n, double e, double z) {
        if (units)
            units->SetCoordValue(n, e, z);
        for (int i = 0; i < 3; ++i)
            SetEdit(items[i], units ? units->GetCoordValue(i, UL_Metre, UL_Job, -1)
                                    : CSurveyUtility::FormatNumber(i == 0 ? n : i == 1 ? e : z, 3));
    };
    showTriple(m_localItems, m_edited.DestY, m_edited.DestX, m_edited.DestZ);
    SetEdit(m_latitudeItem, units ? units->FormatAngle(m_edited.SourceY, 0, UA_DecDeg, UA_DmsPrefix1, -1) : QString());
    SetEdit(m_longitudeItem, units ? units->FormatAngle(m_edited.SourceX, 0, UA_DecDeg, UA_DmsPrefix2, -1) : QString());
    SetEdit(m_heightItem, Length(m_edited.SourceZ));
    if (recompute == 1) {
        double n = 0, e = 0, z = 0;
        if (converted(WgsToGrid(m_edited.SourceY, m_edited.SourceX, m_edited.SourceZ, &n, &e, &z))) {
            showTriple(m_mapItems, n, e, z);
        } else {
            // Zeros would read back as a real position; say there is none.
            for (COptionTreeItemEdit* item : m_mapItems)
                SetEdit(item, CLoadStr(TextUnavailable));
        }
    } else {
        showTriple(m_mapItems, m_mapNorth, m_mapEast, m_mapElev);
    }
}

// Gives metres. An untouched item returns current at full precision: a stored 12.34567 that is
// shown as 12.346 stays 12.34567.
double CTransformControlDlg::ReadLength(COptionTreeItemEdit* item, double current)
{
    if (!Edited(item))
        return current;
    CSurveyUtility* units = Units();
    const QString text = item->GetEditText();
    return units ? units->RecallDistance(text, UL_Job, UL_Metre, text.isEmpty() ? 0 : 1, nullptr, 0, 0)
                 : text.toDouble();
}

// Carries the editor's contents into m_edited. The format is read before the GNSS coordinates,
// because it decides which form is taken from the items and which is derived by conversion.
void CTransformControlDlg::ReadPair()
{
    CSurveyUtility* units = Units();
    if (m_useHorizontalItem)
        m_edited.UseHorizontal = m_useHorizontalItem->GetCheck() ? 1 : 0;
    if (m_useVerticalItem)
        m_edited.UseVertical = m_useVerticalItem->GetCheck() ? 1 : 0;
    if (m_idItem)
        m_edited.DestId = m_idItem->GetEditText();
    if (m_descItem)
        m_edited.DestDesc = m_descItem->GetEditText();
    if (m_localItems[0] && m_localItems[1] && m_localItems[2] && units) {
        // Only typed items are read: a shown text carries only the job's
        // decimals, and reading it back would round a picked point.
        double n = m_edited.DestY, e = m_edited.DestX, z = m_edited.DestZ;
        // Starting from the stored point, a typed item replaces the axis it shows. If position 0
        // shows north, typing there changes n and leaves e and z unrounded.
        for (int i = 0; i < 3; ++i)
            if (Edited(m_localItems[i]))
                UpdateAt(*units, i, ReadLength(m_localItems[i], 0), &n, &e, &z);
        m_edited.DestY = n;
        m_edited.DestX = e;
        m_edited.DestZ = z;
    }
    if (m_formatItem) {
        const int sel = m_formatItem->GetCurSel();
        if (sel >= 0)
            m_format = int(m_formatItem->GetItemData(sel));
    }
    if (m_format == Cartesian) {
        const QString unavailable = CLoadStr(TextUnavailable);
        bool typed = false;
        bool readable = units != nullptr;
        for (COptionTreeItemEdit* item : m_mapItems) {
            typed = typed || Edited(item);
            readable = readable && item && item->GetEditText() != unavailable;
        }
        // A map position is converted only when the user typed one; an
        // unavailable position is never read as zeros.
        if (typed && readable) {
            double n = 0, e = 0, z = 0;
            // One typed item is enough to have all three texts read, because the conversion needs
            // a whole position.
            for (int i = 0; i < 3; ++i) {
                const QString text = m_mapItems[i]->GetEditText();
                UpdateAt(*units, i, units->RecallDistance(text, UL_Job, UL_Metre, text.isEmpty() ? 0 : 1, nullptr, 0, 0),
                         &n, &e, &z);
            }
            m_mapNorth = n;
            m_mapEast = e;
            m_mapElev = z;
            double lat = 0, lon = 0, h = 0;
            if (converted(GridToWgs(n, e, z, &lat, &lon, &h))) {
                m_edited.SourceY = lat;
                m_edited.SourceX = lon;
                m_edited.SourceZ = h;
            }
        }
    } else {
        if (units && Edited(m_latitudeItem)) {
            const QString text = m_latitudeItem->GetEditText();
            // The angle form has to match the one ShowPair writes: UA_DmsPrefix1 for latitude and
            // UA_DmsPrefix2 for longitude.
            m_edited.SourceY =
                units->RecallDirection(text, UA_DmsPrefix1, UA_DecDeg, text.isEmpty() ? 0 : 1, nullptr, 0, 0);
        }
        if (units && Edited(m_longitudeItem)) {
            const QString text = m_longitudeItem->GetEditText();
            m_edited.SourceX =
                units->RecallDirection(text, UA_DmsPrefix2, UA_DecDeg, text.isEmpty() ? 0 : 1, nullptr, 0, 0);
        }
        m_edited.SourceZ = ReadLength(m_heightItem, m_edited.SourceZ);
        double n = 0, e = 0, z = 0;
        if (converted(WgsToGrid(m_edited.SourceY, m_edited.SourceX, m_edited.SourceZ, &n, &e, &z))) {
            m_mapNorth = n;
            m_mapEast = e;
            m_mapElev = z;
        }
    }
}

void CTransformControlDlg::ShowFormatItems()
{
    const bool cartesian = m_format == Cartesian;
    for (COptionTreeItem* item : {static_cast<COptionTreeItem*>(m_latitudeItem),
                                  static_cast<COptionTreeItem*>(m_longitudeItem),
                                  static_cast<COptionTreeItem*>(m_heightItem)})
        if (item)
            item->SetHidden(cartesian ? TRUE : FALSE);
    for (COptionTreeItem* item : m_mapItems)
        if (item)
            item->SetHidden(cartesian ? FALSE : TRUE);
    m_tree.RefreshItems();
    m_tree.RefreshList();
}

// A changed coordinate is read and the whole pair is written back, which puts the text into
// standard form and brings the other GNSS form up to date. Switching the format affects the
// display and does not mark the editor as modified.
void CTransformControlDlg::OnItemChanged(COptionTreeItem* item)
{
    if (!item)
        return;
    const bool coordinate = item == m_latitudeItem || item == m_longitudeItem || item == m_heightItem ||
                            std::find(m_localItems.begin(), m_localItems.end(), item) != m_localItems.end() ||
                            std::find(m_mapItems.begin(), m_mapItems.end(), item) != m_mapItems.end();
    if (coordinate) {
        ReadPair();
        ShowPair(0);
        m_tree.PostUpdate();
        m_editorModified = 1;
    } else if (item == m_formatItem) {
        ReadPair();
        ShowFormatItems();
        m_tree.PostUpdate();
    } else {
        m_editorModified = 1;
    }
}

// ReadPair runs before the dialog gives way to the map or the measurement, because the returning
// point makes ShowPair rewrite the items from m_edited and unread typing would be lost.
void CTransformControlDlg::OnItemClicked(COptionTreeItem* item)
{
    if (!item)
        return;
    const auto& services = transformDlgServices();
    if (item == m_localPointItem || item == m_gnssPointItem) {
        m_pickTarget = item == m_localPointItem ? PickLocal : PickGnss;
        ReadPair();
        HideModeless();
        const QString prompt = CLoadStr(item == m_localPointItem ? TextPickLocal : TextPickGnss);
        if (services.selectPointOnMap)
            services.selectPointOnMap(prompt, [](int code, const TransformDlgPoint* point) {
                // The dialog is looked up when the answer arrives instead of being captured, as it
                // may have been destroyed by then.
                if (CTransformControlDlg* dlg = Instance())
                    dlg->OnPointPicked(code, point);
            });
        else
            OnPointPicked(PointCancelled, nullptr);
    } else if (item == m_measureItem) {
        ReadPair();
        // The measure dialog's occupation comes back through
        // CTransform::ShowControlDlgForMeasure, which loads it here.
        if (services.runMeasureCommand)
            services.runMeasureCommand(CommandMeasureControl);
    }
}

// Fills the half that m_pickTarget noted before the selection began. OnItemClicked also calls this
// with PointCancelled when no map selection is installed, and whatever the outcome the hidden
// dialog is shown again.
void CTransformControlDlg::OnPointPicked(int code, const TransformDlgPoint* point)
{
    if (code == PointChosen && point) {
        if (m_pickTarget == PickLocal) {
            m_edited.DestId = point->name;
            m_edited.DestDesc = point->description;
            m_edited.DestY = ToMetres(point->north);
            m_edited.DestX = ToMetres(point->east);
            m_edited.DestZ = ToMetres(point->elev);
            ShowPair(0);
        } else if (m_pickTarget == PickGnss) {
            if (point->hasGeodetic) {
                m_edited.SourceY = point->latitude;
                m_edited.SourceX = point->longitude;
                m_edited.SourceZ = point->height;
                ShowPair(1);
            } else {
                CPrompt(GetTitle(), this).ShowNotice(NoGeodetic, QString(), QString(), 594, 628);
            }
        }
    }
    ShowModeless(1);
}

QString CTransformControlDlg::DeleteQuestion() const
{
    return AskDelete;
}

// The dialog may be destroyed during this call, so callers return straight after it and touch no
// member.
void CTransformControlDlg::Close()
{
    const auto& services = transformDlgServices();
    if (services.postControlClose)
        services.postControlClose();
    else
        DestroyModeless();
}

void CTransformControlDlg::OnOK()
{
    switch (m_state) {
    case List:
        if (m_transform) {
            // The pairs are handed over even after a failed solve, so the user's entries are kept
            // while the similarity stays as it was.
            m_transform->ControlPoints.Copy(&m_pairs);
            // A failed solve leaves parameters that do not belong to these
            // pairs; the job keeps the ones it had.
            if (m_transform->Method == 2 && m_lastSolve != 0)
                CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextSolveFailed));
            else
                m_transform->Similarity.Copy(&m_similarity);
            m_transform->Helmert.Copy(&m_helmert);
            m_transform->Publish();
            m_transform->SaveProjectSettingsTold(TextTitle);
            if (m_listChanged)
                m_transform->WriteRawRecord();
        }
        Close();
        return;
    case EditPair: AcceptEditedPair(); return;
    case AddPair: {
        ReadPair();
        bool accepted = true;
        // The test is for exact zeros on all three axes: 0, 0 with a height of 5 passes without a
        // question. The GNSS test ignores height. Refusing the first question skips the second and
        // leaves the editor open.
        if (m_edited.DestX == 0 && m_edited.DestY == 0 && m_edited.DestZ == 0)
            accepted = Ask(AskZeroLocal) == 1;
        if (accepted && m_edited.SourceX == 0 && m_edited.SourceY == 0)
            accepted = Ask(AskZeroGnss) == 1;
        if (!accepted)
            return;
        m_listChanged = 1;
        m_pairs.Add(&m_edited, 0);
        SetState(List);
        return;
    }
    }
}

// Grid and tree overlap, since SetState shows one and hides the other. With area.top at 40 and
// DlgScaleY returning its argument, the buttons start at 42 and the grid at 42 + 30 + 2 = 74.
void CTransformControlDlg::Layout()
{
    CRect area = GetClientRect();
    area.top += GetHeaderHeight();
    area.bottom -= GetButtonBarHeight();
    const int top = area.top + DlgScaleY(2);
    const int height = DlgScaleY(30);
    LayoutButtonRow(area, top, height, m_add, m_edit, m_delete);
    const int gridTop = top + height + DlgScaleY(2);
    m_grid.MoveWindow(area.left + 1, gridTop, area.Width() - 2, area.bottom - 1 - gridTop);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_tree.MoveWindow(area.left + 1, area.top + 1, area.Width() - 2, area.Height() - 3);
    LayoutDone();
}
