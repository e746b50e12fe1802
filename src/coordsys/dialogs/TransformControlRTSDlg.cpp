/*
 * Matches source points with destination points, solves a similarity from the pairs and can move
 * stored points of the job by it. Loading copies pairs and parameters, SetState(List) solves and
 * refills the grid, and the editor fills m_edited from points picked on the map. OK on the list
 * stores the copies in the transformation. Apply moves the chosen points between BeginBatch and
 * EndBatch, which own the progress window and the raw file's open state, and MovePoint counts
 * successes and failures for the closing message.
 */
#include "coordsys/dialogs/TransformControlRTSDlg.h"

#include "coordsys/CtrlPnt.h"
#include "coordsys/TransScale.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/TransformSettingsDlg.h"
#include "job/TDSRaw.h"
#include "menus/MenuApp.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "tools/units/PntRange.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <cmath>

namespace {

CTransformControlRTSDlg* g_dialog = nullptr;

constexpr int kImage = 594, kImageDisabled = 628;

// The language texts carry printf placeholders; each value takes the next.
QString fill(QString text, std::initializer_list<QString> values)
{
    for (const QString& v : values) {
        const qsizetype s = text.indexOf(QLatin1String("%s"));
        const qsizetype d = text.indexOf(QLatin1String("%d"));
        // Picks whichever placeholder comes first; if one kind is absent its index is -1 and the
        // other is taken. "%d stored, %d failed" with 5 and 2 becomes "5 stored, 2 failed".
        // Surplus values are dropped once no placeholder is left.
        const qsizetype at = s < 0 ? d : d < 0 ? s : std::min(s, d);
        if (at < 0)
            break;
        text.replace(at, 2, v);
    }
    return text;
}

CMenuApp* menuApp()
{
    const auto& f = transformDlgServices().menuApp;
    return f ? f() : nullptr;
}

CTDSRaw* rawFile()
{
    const auto& f = transformServices().rawFile;
    return f ? f() : nullptr;
}

} // namespace

CTransformControlRTSDlg::CTransformControlRTSDlg() : CTransformPairDlg(TemplateId, nullptr)
{
    m_edited.Reset();
    // Loaded here because the grid headings, the tree captions and the prompts are built from
    // these names later.
    m_destName = CLoadStr(TextDestName);
    m_destShort = CLoadStr(TextDestShort);
    m_sourceName = CLoadStr(TextSourceName);
    m_sourceShort = CLoadStr(TextSourceShort);
    g_dialog = this;
}

CTransformControlRTSDlg::~CTransformControlRTSDlg()
{
    if (g_dialog == this)
        g_dialog = nullptr;
}

CTransformControlRTSDlg* CTransformControlRTSDlg::Instance()
{
    return g_dialog;
}

CBtn& CTransformControlRTSDlg::Button(UINT id)
{
    switch (id) {
    case IdEdit: return m_edit;
    case IdDelete: return m_delete;
    case IdDeleteAll: return m_deleteAll;
    case IdApply: return m_apply;
    case IdParameters: return m_parameters;
    default: return m_add;
    }
}

BOOL CTransformControlRTSDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetMainGrid(&m_grid);
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("RTS_Match_Points.htm"));
    CXGDialog::OnInitDialog();
    // Captions as the dialog's own template has them.
    const struct
    {
        CBtn& button;
        UINT id;
        const char* caption;
    } buttons[] = {{m_add, IdAdd, "Add"},
                   {m_edit, IdEdit, "Edit"},
                   {m_delete, IdDelete, "Delete"},
                   {m_deleteAll, IdDeleteAll, "Delete All"},
                   {m_parameters, IdParameters, "Parameters"},
                   {m_apply, IdApply, "Apply"}};
    for (const auto& b : buttons) {
        b.button.Initialize(this, b.id, 0, QString(), 0, 32, 1);
        b.button.SetWindowText(QString::fromLatin1(b.caption));
    }

    // Columns 0 and 1 hold the source and destination IDs, 2 and 3 the use flags and 4 to 6 the
    // residuals. FillGrid writes by the same numbers.
    SetUpGrid(7);
    CSurveyUtility* units = Units();
    m_grid.SetItemText(0, 0, m_sourceShort + QStringLiteral(" - ID"));
    m_grid.SetItemText(0, 1, m_destShort + QStringLiteral(" - ID"));
    m_grid.SetItemText(0, 2, CLoadStr(TextHorizontal));
    m_grid.SetItemText(0, 3, CLoadStr(TextVertical));
    for (int i = 0; i < 3; ++i)
        m_grid.SetItemText(0, 4 + i, QString(QChar(0x0394)) + (units ? units->GetCoordLabel(i, 2, 0, -1) : QString()));

    return CreateEditor();
}

void CTransformControlRTSDlg::BuildEditor()
{
    CSurveyUtility* units = Units();
    const auto caption = [units](int i) { return units ? units->GetCoordLabel(i, 0, 0, -1) : QString::number(i); };
    const auto edit = [this](COptionTreeItem* parent, const QString& label) {
        auto* item = static_cast<COptionTreeItemEdit*>(m_tree.InsertItem(new COptionTreeItemEdit(), parent, label));
        // The items are read-only, so IDs, descriptions and coordinates enter the pair through the
        // map selection in OnPointPicked.
        item->CreateEditItem(OT_EDIT_READONLY, 0, 0);
        return item;
    };
    const auto check = [this](COptionTreeItem* parent, const QString& label) { return AddCheckItem(parent, label); };
    // Builds one half of the pair. The pointer members are passed by reference and filled here, so
    // the same steps serve source and destination.
    const auto side = [&](const QString& name, COptionTreeItemStatic*& button, COptionTreeItemEdit*& id,
                          COptionTreeItemEdit*& desc, std::array<COptionTreeItemEdit*, 3>& coords) {
        COptionTreeItem* group =
            m_tree.InsertItem(new COptionTreeItem(), nullptr, name + QStringLiteral(" ") + CLoadStr(TextSide));
        button = static_cast<COptionTreeItemStatic*>(
            m_tree.InsertItem(new COptionTreeItemStatic(), group, CLoadStr(TextPoint)));
        button->SetStaticText(CLoadStr(TextSelect));
        button->SetButtonLook(TRUE);
        button->CreateStaticItem();
        id = edit(group, QStringLiteral("ID"));
        desc = edit(id, CLoadStr(TextDescription));
        for (int i = 0; i < 3; ++i)
            coords[i] = edit(id, caption(i));
    };

    COptionTreeItem* calc = m_tree.InsertItem(new COptionTreeItem(), nullptr, QStringLiteral("Control Calculation"));
    m_useHorizontalItem = check(calc, QStringLiteral("Apply Horizontal"));
    m_useVerticalItem = check(calc, QStringLiteral("Apply Vertical"));
    side(m_sourceName, m_sourceButton, m_sourceId, m_sourceDesc, m_sourceCoords);
    side(m_destName, m_destButton, m_destId, m_destDesc, m_destCoords);
    // Description and coordinates stay folded under the point's ID.
    m_tree.ExpandAll();
    // Folding has to follow ExpandAll, which would open the two groups again.
    m_sourceId->Expand(FALSE);
    m_destId->Expand(FALSE);
}

// The points grid is borrowed and may be null; OnApply then asks which points to move instead of
// using the grid's selection. The moved-point check comes last, when the list is already filled
// and shown.
void CTransformControlRTSDlg::LoadTransform(CTransform* transformation, CGridCtrl* pointsGrid)
{
    WaitForLayout();
    m_pointsGrid = pointsGrid;
    m_transform = transformation;
    if (!transformation)
        return;
    m_pairs.Copy(&transformation->RtsControlPoints);
    m_similarity.Copy(&transformation->RotateTranslateScale);
    FillGrid();
    m_grid.EnsureVisible(m_grid.GetRowCount() - 1, 0);
    SetState(List);
    CheckMovedPoints();
}

// Compares in metres, since the pairs hold metres and the point holds job units. The distance is
// spatial and the limit itself still counts as unchanged: differences of 0.003, 0.004 and 0 give
// 0.005.
bool CTransformControlRTSDlg::IsPointUnchanged(const Pnt& point, double x, double y, double z) const
{
    const double dx = ToMetres(point.GetX()) - x;
    const double dy = ToMetres(point.GetY()) - y;
    const double dz = ToMetres(point.GetZ()) - z;
    return std::sqrt(dx * dx + dy * dy + dz * dz) <= MoveTolerance;
}

// Compares both halves of each pair with the points as they are stored now and names those that
// have moved. It informs and changes nothing: the pairs keep the coordinates they were made with.
// A point used in two pairs is named for each use.
void CTransformControlRTSDlg::CheckMovedPoints()
{
    const auto& find = transformDlgServices().findPoint;
    QStringList moved;
    const auto check = [&](const QString& name, double x, double y, double z) {
        Pnt p;
        // A point deleted since is not listed; its pair stays.
        if (find && !name.isEmpty() && find(name, p) && !IsPointUnchanged(p, x, y, z))
            moved << name;
    };
    for (int i = 0; i < m_pairs.GetCount(); ++i) {
        const CCtrlPnt* p = m_pairs.GetAt(i);
        check(p->DestId, p->DestX, p->DestY, p->DestZ);
        check(p->SourceId, p->SourceX, p->SourceY, p->SourceZ);
    }
    m_movedNotice.clear();
    if (moved.isEmpty())
        return;
    m_movedNotice = CLoadStr(TextMoved) + moved.join(QStringLiteral(", "));
    Notice(m_movedNotice);
}

// Applies the current similarity without solving it. That lets OnDeleteAll and OnParameters
// refresh the residuals while keeping the parameters they have just set. The selection is dropped,
// so UpdateButtons has to follow.
void CTransformControlRTSDlg::FillGrid()
{
    m_selected = nullptr;
    m_grid.SetSelectedRange(-1, -1, -1, -1, FALSE, FALSE);
    m_grid.SetRowCount(m_pairs.GetCount() + 1);
    CSurveyUtility* units = Units();
    const QString unavailable = CLoadStr(TextUnavailable);
    const CTransScale unit;
    for (int r = 1; r <= m_pairs.GetCount(); ++r) {
        CCtrlPnt* p = m_pairs.GetAt(r - 1);
        m_grid.SetItemData(r, 0, LPARAM(p));
        m_grid.SetItemText(r, 0, p->SourceId);
        m_grid.SetItemText(r, 1, p->DestId);
        m_grid.SetItemText(r, 2, p->UseHorizontal == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        m_grid.SetItemText(r, 3, p->UseVertical == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        double x = ToJob(p->SourceX), y = ToJob(p->SourceY), z = ToJob(p->SourceZ);
        // Apply overwrites x, y and z with the transformed source. A residual is that result minus
        // the destination, in job units: north 100.02 against 100.00 gives 0.02.
        const bool ok = m_similarity.Apply(x, y, z, &unit) == 0 && std::isfinite(x) && std::isfinite(y);
        const double dn = y - ToJob(p->DestY), de = x - ToJob(p->DestX), dz = z - ToJob(p->DestZ);
        if (units)
            units->SetCoordValue(dn, de, dz);
        for (int i = 0; i < 3; ++i) {
            QString text = unavailable;
            if (ok)
                text = units ? units->GetCoordValue(i, UL_Job, UL_Job, -1)
                             : CSurveyUtility::FormatNumber(i == 0 ? dn : i == 1 ? de : dz, 3);
            m_grid.SetItemText(r, 4 + i, text);
        }
    }
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_grid.Refresh();
}

void CTransformControlRTSDlg::Solve()
{
    // The match always solves its similarity, whatever the job's method.
    if (m_transform)
        m_transform->Recompute(2, &m_similarity, 0, &m_pairs);
}

// Entering the list solves before it fills, so the residuals belong to the pairs shown. Entering
// the editor displays m_edited, which has to be filled beforehand, and starts it as unmodified.
void CTransformControlRTSDlg::SetState(int state)
{
    m_state = state;
    const bool list = state == List;
    if (list) {
        Solve();
        FillGrid();
    } else {
        m_editorModified = 0;
        ShowPair();
        m_tree.PostUpdate();
        m_tree.SetScrollOffset(0);
    }
    m_tree.ShowWindow(list ? SW_HIDE : SW_SHOW);
    m_grid.ShowWindow(list ? SW_SHOW : SW_HIDE);
    for (CBtn* b : {&m_add, &m_edit, &m_delete, &m_deleteAll, &m_parameters, &m_apply})
        b->ShowWindow(list ? SW_SHOW : SW_HIDE);
    SetLayoutNeeded(true);
    Invalidate();
    UpdateButtons();
}

void CTransformControlRTSDlg::UpdateButtons()
{
    const BOOL selected = m_selected ? TRUE : FALSE;
    // Delete All, Parameters and Apply need at least one pair, while Edit and Delete need a
    // selected row.
    const BOOL pairs = m_pairs.GetCount() > 0 ? TRUE : FALSE;
    m_add.EnableWindow(TRUE);
    m_edit.EnableWindow(selected);
    m_delete.EnableWindow(selected);
    m_deleteAll.EnableWindow(pairs);
    m_parameters.EnableWindow(pairs);
    m_apply.EnableWindow(pairs);
}

void CTransformControlRTSDlg::ShowPair()
{
    CSurveyUtility* units = Units();
    if (m_useHorizontalItem)
        m_useHorizontalItem->SetCheck(m_edited.UseHorizontal == 1);
    if (m_useVerticalItem)
        m_useVerticalItem->SetCheck(m_edited.UseVertical == 1);
    const auto text = [](COptionTreeItemEdit* item, const QString& t) {
        if (item)
            item->SetEditText(t);
    };
    text(m_sourceId, m_edited.SourceId);
    text(m_sourceDesc, m_edited.SourceDesc);
    text(m_destId, m_edited.DestId);
    text(m_destDesc, m_edited.DestDesc);
    const auto triple = [&](std::array<COptionTreeItemEdit*, 3>& items, double n, double e, double z) {
        if (units)
            units->SetCoordValue(n, e, z);
        for (int i = 0; i < 3; ++i)
            text(items[i], units ? units->GetCoordValue(i, UL_Metre, UL_Job, -1)
                                 : CSurveyUtility::FormatNumber(i == 0 ? n : i == 1 ? e : z, 3));
    };
    triple(m_sourceCoords, m_edited.SourceY, m_edited.SourceX, m_edited.SourceZ);
    triple(m_destCoords, m_edited.DestY, m_edited.DestX, m_edited.DestZ);
}

void CTransformControlRTSDlg::ReadPair()
{
    if (m_useHorizontalItem)
        m_edited.UseHorizontal = m_useHorizontalItem->GetCheck() ? 1 : 0;
    if (m_useVerticalItem)
        m_edited.UseVertical = m_useVerticalItem->GetCheck() ? 1 : 0;
    if (m_sourceId)
        m_edited.SourceId = m_sourceId->GetEditText();
    if (m_sourceDesc)
        m_edited.SourceDesc = m_sourceDesc->GetEditText();
    if (m_destId)
        m_edited.DestId = m_destId->GetEditText();
    if (m_destDesc)
        m_edited.DestDesc = m_destDesc->GetEditText();
    // The coordinate items are read-only and filled from chosen points in
    // metres; reading their shown texts back would only round them.
}

void CTransformControlRTSDlg::OnItemChanged(COptionTreeItem* item)
{
    if (!item)
        return;
    const auto coordinate = [item](const std::array<COptionTreeItemEdit*, 3>& items) {
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    // ReadPair does not take coordinates from these items, so ShowPair puts the stored values back
    // over whatever text they hold.
    if (coordinate(m_sourceCoords) || coordinate(m_destCoords)) {
        ReadPair();
        ShowPair();
        m_tree.PostUpdate();
    }
    m_editorModified = 1;
}

// The target is noted first because the callback brings a code and a point but not the side that
// was asked for. The callback looks the dialog up through Instance(), as it may have been
// destroyed by the time the answer arrives.
void CTransformControlRTSDlg::OnItemClicked(COptionTreeItem* item)
{
    if (!item || (item != m_destButton && item != m_sourceButton))
        return;
    m_pickTarget = item == m_destButton ? PickDest : PickSource;
    ReadPair();
    HideModeless();
    const QString prompt = fill(CLoadStr(TextPickPrompt), {m_pickTarget == PickDest ? m_destName : m_sourceName});
    const auto& select = transformDlgServices().selectPointOnMap;
    if (select)
        select(prompt, [](int code, const TransformDlgPoint* point) {
            if (CTransformControlRTSDlg* dlg = Instance())
                dlg->OnPointPicked(code, point);
        });
    else
        OnPointPicked(PointCancelled, nullptr);
}

// Job units become metres on the way into the pair. A cancelled selection changes nothing, but it
// still has to reach ShowModeless, or the dialog hidden by OnItemClicked would stay hidden.
void CTransformControlRTSDlg::OnPointPicked(int code, const TransformDlgPoint* point)
{
    if (code == PointChosen && point) {
        const double n = ToMetres(point->north), e = ToMetres(point->east), z = ToMetres(point->elev);
        if (m_pickTarget == PickDest) {
            m_edited.DestId = point->name;
            m_edited.DestDesc = point->description;
            m_edited.DestY = n;
            m_edited.DestX = e;
            m_edited.DestZ = z;
        } else if (m_pickTarget == PickSource) {
            m_edited.SourceId = point->name;
            m_edited.SourceDesc = point->description;
            m_edited.SourceY = n;
            m_edited.SourceX = e;
            m_edited.SourceZ = z;
        }
        ShowPair();
        m_tree.PostUpdate();
    }
    ShowModeless(1);
}

// Works on the copies; the transformation keeps its pairs and parameters until OK. The parameters
// are cleared explicitly because this path refills the grid without solving.
void CTransformControlRTSDlg::OnDeleteAll()
{
    if (Ask(AskDeleteAll) != 1)
        return;
    m_pairs.RemoveAll();
    m_similarity.ClearParameters();
    FillGrid();
    UpdateButtons();
}

// The parameter dialog gets the working similarity and pairs by address, so its changes arrive
// here directly. SetState(List) is not used afterwards, because its solve would write over
// parameters set there.
void CTransformControlRTSDlg::OnParameters()
{
    CTransformSettingsRTSDlg parameters(this);
    parameters.Run(&m_similarity, &m_pairs);
    FillGrid();
    UpdateButtons();
}

void CTransformControlRTSDlg::Notice(const QString& text)
{
    CPrompt(GetTitle(), this, 4, 0).ShowNotice(text, QString(), QString(), kImage, kImageDisabled);
}

QString CTransformControlRTSDlg::DeleteQuestion() const
{
    return AskDelete;
}

void CTransformControlRTSDlg::OnLeaveList()
{
    if (CMenuApp* menu = menuApp())
        menu->SetHeld(0);
}

// The dialog may be destroyed during this call, so OnOK and OnApply make it their last step.
void CTransformControlRTSDlg::Close()
{
    const auto& post = transformDlgServices().postRtsClose;
    if (post)
        post();
    else
        DestroyModeless();
}

// Records the parameters used for the batch as notes. Translations are taken as metres and shown
// in the job's unit, the rotation as decimal degrees, and the scale gets ten decimals because its
// deviation from 1 is usually very small.
void CTransformControlRTSDlg::WriteReport(CTDSRaw& raw) const
{
    CSurveyUtility* units = Units();
    const auto length = [units](double metres) {
        return units ? units->FormatLength(metres, 0, UL_Metre, UL_Job, -1) : CSurveyUtility::FormatNumber(metres, 3);
    };
    raw.WriteNoteText(ReportTitle.toUtf8().constData());
    raw.WriteNote(QStringLiteral("  Translate X: ") + length(m_similarity.TransX));
    raw.WriteNote(QStringLiteral("  Translate Y: ") + length(m_similarity.TransY));
    raw.WriteNote(QStringLiteral("  Translate Z: ") + length(m_similarity.TransZ));
    raw.WriteNote(QStringLiteral("  Rotation:    ") +
                  (units ? units->FormatAngle(m_similarity.Rotation, 0, UA_DecDeg, UA_Dms, 5)
                         : CSurveyUtility::FormatNumber(m_similarity.Rotation, 5)));
    raw.WriteNote(QStringLiteral("  Scale:       ") + CSurveyUtility::FormatNumber(m_similarity.Scale, 10));
}

// Has to come before the first MovePoint and be matched by EndBatch, which turns automatic
// flushing on again and deletes the progress window. The report is written here so that it stands
// ahead of the records of the moved points.
void CTransformControlRTSDlg::BeginBatch(int count)
{
    const auto& services = transformDlgServices();
    if (services.setAutoFlush)
        services.setAutoFlush(0);
    m_progress = new CProgressWnd(nullptr, CLoadStr(TextProgressTitle), FALSE, FALSE);
    m_progress->SetRange(0, count);
    m_progress->SetText(CLoadStr(TextProgress));
    // Clearing the list first leaves the undo data with the points that MovePoint saves during
    // this batch.
    if (services.clearUndoList)
        services.clearUndoList();
    // One open for the whole batch rather than one per record.
    CTDSRaw* raw = rawFile();
    // True just when this batch opened the file itself. EndBatch closes it on that condition, so a
    // raw file that was already open stays open.
    m_rawOpened = raw && !raw->IsOpen() && raw->Open(1);
    if (raw)
        WriteReport(*raw);
}

void CTransformControlRTSDlg::EndBatch()
{
    const auto& services = transformDlgServices();
    if (services.setAutoFlush)
        services.setAutoFlush(1);
    delete m_progress;
    m_progress = nullptr;
    if (CTDSRaw* raw = rawFile(); raw && m_rawOpened)
        raw->Close();
    m_rawOpened = false;
}

// Saves the point for undo before changing anything, then transforms a copy in job units. The
// point counts as stored when the transformation succeeds, all three results are finite and the
// store service returns 1; otherwise, or without that service, it counts as failed. A raw record
// is written for stored points alone.
void CTransformControlRTSDlg::MovePoint(const Pnt& found, CTDSRaw* raw)
{
    const auto& services = transformDlgServices();
    if (services.saveUndoPoint)
        services.saveUndoPoint(found);
    Pnt moved = found;
    double x = moved.GetX(), y = moved.GetY(), z = moved.GetZ();
    // A point without a plan position cannot be moved; it counts as failed.
    bool ok = moved.HasXY() && m_similarity.Apply(x, y, z, nullptr) == 0 && std::isfinite(x) && std::isfinite(y) &&
              std::isfinite(z);
    if (ok) {
        moved.SetXYZ(x, y, z);
        ok = services.storeMovedPoint && services.storeMovedPoint(moved) == 1;
    }
    if (ok) {
        if (raw)
            raw->WriteAPRecord(moved);
        ++m_stored;
    } else {
        ++m_failed;
    }
    if (services.isSetupPoint && services.isSetupPoint(found.GetIdTxt()))
        m_setupAffected = true;
}

// Moves the selected rows of the points grid if one was given, or the points chosen in a selection
// dialog. The counters are members because MovePoint updates them, so they are reset before either
// path. Figures, messages, station setup and menu are dealt with after the batch has ended.
void CTransformControlRTSDlg::OnApply()
{
    const auto& services = transformDlgServices();
    m_stored = m_failed = 0;
    m_setupAffected = false;
    CTDSRaw* raw = rawFile();
    if (m_pointsGrid) {
        BeginBatch(m_pointsGrid->GetRowCount());
        // Row 0 is the heading. The progress advances for unselected rows too, as its range was
        // set from the row count.
        for (int r = 1; r < m_pointsGrid->GetRowCount(); ++r) {
            m_progress->StepIt();
            Pnt row, found;
            // The grid row supplies the ID; the point that is moved is the stored one found under
            // it. Rows whose point cannot be read or found are skipped and enter neither count.
            if (m_pointsGrid->IsCellSelected(r, 1) && services.gridRowPoint &&
                services.gridRowPoint(m_pointsGrid, r, row) && services.findPoint &&
                services.findPoint(row.GetIdTxt(), found))
                MovePoint(found, raw);
        }
        EndBatch();
    } else {
        CTransformSelectDlg select(this);
        if (select.DoModal() == IDOK) {
            // The two choices can be combined. A typed range "1-5" with collected names "8,9"
            // gives "1-5,8,9"; without a range no leading comma is added. If neither choice gives
            // a name, the text stays empty.
            QString range = select.m_second ? select.m_range : QString();
            if (select.m_first && raw && raw->ProcessRawFile(RawReplayPointMatching, QString(), 1) == 1) {
                if (!range.isEmpty())
                    range += QLatin1Char(',');
                range += raw->GetCollectedNames();
            }
            // Read once: the names may run to thousands.
            const CPntRange names(range);
            // Copies are collected, since the references last just for the visit. The count takes
            // in every point visited, not only the chosen ones, and sets the progress range.
            std::vector<Pnt> chosen;
            int count = 0;
            if (services.forEachPoint)
                services.forEachPoint([&](const Pnt& p) {
                    ++count;
                    if (names.Contains(p.GetIdTxt()))
                        chosen.push_back(p);
                });
            BeginBatch(count);
            // The visit is done before any store, so storing cannot upset it.
            for (const Pnt& p : chosen)
                MovePoint(p, raw);
            m_progress->SetPos(count);
            EndBatch();
        }
    }
    if (services.redrawFigures)
        services.redrawFigures();
    // With nothing stored and nothing failed there is no message, as after cancelling the
    // selection. The text for failures takes the stored count first and the failed count second.
    if (m_stored != 0 || m_failed != 0) {
        const QString text = m_failed != 0
                                 ? fill(CLoadStr(TextStoredFailed), {QString::number(m_stored), QString::number(m_failed)})
                                 : fill(CLoadStr(TextStored), {QString::number(m_stored)});
        CPrompt(GetTitle(), this, 4, 0).ShowMessage(text, QString(), QString(), kImage, kImageDisabled);
    }
    if (m_setupAffected) {
        if (services.clearStationSetup)
            services.clearStationSetup(1);
        Notice(CLoadStr(TextSetupCleared));
    }
    if (CMenuApp* menu = menuApp()) {
        menu->ClearPages();
        menu->SetHeld(0);
    }
    Close();
}

// On the list, OK stores the working copies and closes the dialog. In the adding state it puts the
// pair into the working list and goes back to it, so the transformation is not touched yet.
void CTransformControlRTSDlg::OnOK()
{
    switch (m_state) {
    case List:
        if (m_transform) {
            m_transform->RtsControlPoints.Copy(&m_pairs);
            m_transform->RotateTranslateScale.Copy(&m_similarity);
            m_transform->SaveProjectSettingsTold(TextTitle);
        }
        if (CMenuApp* menu = menuApp())
            menu->ClearPages();
        Close();
        return;
    case EditPair: AcceptEditedPair(); return;
    case AddPair:
        ReadPair();
        // Both sides need an ID, and the first one missing is reported, destination before source.
        // The editor then stays open with its contents.
        if (m_edited.DestId.isEmpty()) {
            Notice(fill(CLoadStr(TextMissingPoint), {m_destName}));
        } else if (m_edited.SourceId.isEmpty()) {
            Notice(fill(CLoadStr(TextMissingPoint), {m_sourceName}));
        } else {
            m_listChanged = 1;
            m_pairs.Add(&m_edited, 1);
            SetState(List);
        }
        UpdateButtons();
        return;
    }
}

// The low word of wParam is the control's ID. The three buttons this dialog adds are handled here;
// other commands and messages go on to the base class.
LRESULT CTransformControlRTSDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case IdDeleteAll: OnDeleteAll(); return 0;
        case IdApply: OnApply(); return 0;
        case IdParameters: OnParameters(); return 0;
        default: break;
        }
    }
    return CTransformPairDlg::WindowProc(message, wParam, lParam);
}

// Two rows of three buttons stand above the grid, and the tree covers the whole area because the
// buttons are hidden while it shows. With area.top at 40 and DlgScaleY returning its argument, the
// rows start at 42 and 73 and the grid at 105.
void CTransformControlRTSDlg::Layout()
{
    CRect area = GetClientRect();
    area.top += GetHeaderHeight();
    area.bottom -= GetButtonBarHeight();
    const int height = DlgScaleY(30);
    const int top1 = area.top + DlgScaleY(2);
    const int top2 = top1 + height + DlgScaleY(1);
    LayoutButtonRow(area, top1, height, m_add, m_edit, m_delete);
    LayoutButtonRow(area, top2, height, m_deleteAll, m_parameters, m_apply);
    const int gridTop = top2 + height + DlgScaleY(2);
    m_grid.MoveWindow(area.left + 1, gridTop, area.Width() - 2, area.bottom - 1 - gridTop);
    m_grid.AutoSizeColumns();
    m_grid.ExpandLastColumn();
    m_tree.MoveWindow(area.left + 1, area.top + 1, area.Width() - 2, area.Height() - 3);
    LayoutDone();
}
