/*
 * Edits the method, similarity, Helmert and scale factor settings of a CTransform in an option
 * tree. Run takes working copies, and OnOK copies them back, publishes and saves them. Each number
 * row is bound to a double through m_fields: ShowValues formats the doubles into the rows, and
 * ReadValues parses back the rows whose text has changed. A change in the tree therefore runs as
 * read, solve if needed, show, apply rules, redraw. The rotate-translate-scale view reuses the
 * tree and the bindings but works straight on its caller's similarity, and a third dialog only
 * collects two check boxes and a range text.
 */
#include "coordsys/dialogs/TransformSettingsDlg.h"

#include "coordsys/TransControl.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/OptionTreeItemStatic.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

namespace {

constexpr int kCommandMeasurePosition = 33;

// With no combo or no selection the fallback comes back; callers pass the stored value, so a row
// that was not built or has nothing chosen changes nothing.
int selectedData(COptionTreeItemComboBox* combo, int fallback)
{
    const int sel = combo ? combo->GetCurSel() : CB_ERR;
    return sel < 0 ? fallback : int(combo->GetItemData(sel));
}

// Each entry pairs a text id with the code stored as item data. Codes are read back through that
// data and not through the position: in the method combo the second entry has index 1 but code 2.
COptionTreeItemComboBox* addCombo(COptionTree& tree, COptionTreeItem* parent, int label,
                                  std::initializer_list<std::pair<int, int>> entries)
{
    auto* item = static_cast<COptionTreeItemComboBox*>(
        tree.InsertItem(new COptionTreeItemComboBox(), parent, CLoadStr(label)));
    item->CreateComboItem(0);
    for (const auto& [text, data] : entries)
        item->SetItemData(item->AddString(CLoadStr(text)), data);
    return item;
}

COptionTreeItemCheckBox* addCheck(COptionTree& tree, COptionTreeItem* parent, int label, int checked)
{
    auto* item = static_cast<COptionTreeItemCheckBox*>(
        tree.InsertItem(new COptionTreeItemCheckBox(), parent, CLoadStr(label)));
    item->CreateCheckBoxItem(checked ? TRUE : FALSE, OT_CHECKBOX_SHOWCHECK);
    return item;
}

COptionTreeItemStatic* addAction(COptionTree& tree, COptionTreeItem* parent, int label, int text)
{
    auto* item = static_cast<COptionTreeItemStatic*>(
        tree.InsertItem(new COptionTreeItemStatic(), parent, CLoadStr(label)));
    item->SetStaticText(CLoadStr(text));
    item->SetButtonLook(TRUE);
    item->CreateStaticItem();
    return item;
}

// Takes null because some rows are built only under a condition, such as the GNSS action when the
// receiver is online.
void setShown(COptionTreeItem* item, bool shown)
{
    if (item)
        item->SetHidden(shown ? FALSE : TRUE);
}

} // namespace

CTransformSettingsDlg::CTransformSettingsDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CTransformSettingsDlg::~CTransformSettingsDlg()
{
    m_tree.DestroyWindow();
}

CSurveyUtility* CTransformSettingsDlg::Units() const
{
    CQVBaseApp* app = QVGetBaseApp();
    return app ? dynamic_cast<CSurveyUtility*>(app->UtilBase()) : nullptr;
}

int CTransformSettingsDlg::Run(CTransform* transformation)
{
    if (!transformation)
        return IDCANCEL;
    m_transform = transformation;
    m_method = transformation->Method;
    // The tree edits these copies, so leaving by Cancel needs no restoring. The control points are
    // not copied; SolveIfCalculated passes the transform's own list.
    m_similarity.Copy(&transformation->Similarity);
    m_helmert.Copy(&transformation->Helmert);
    m_scale.Copy(&transformation->ScaleFactors);
    return DoModal();
}

BOOL CTransformSettingsDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    SetHelpPage(QStringLiteral("transformation_parameters.htm"));
    CXGDialog::OnInitDialog();
    // The receiver's state when the dialog opens decides the GNSS entries.
    const auto& services = transformDlgServices();
    // Must be settled before BuildTree, which reads it to choose the scale entries. With no
    // callback installed the receiver counts as offline.
    m_receiverOnline = services.receiverOnline ? services.receiverOnline() : 0;

    if (!CreateTree())
        return FALSE;
    BuildTree();
    m_tree.ExpandAll();
    ShowValues();
    ApplyRules();
    Redraw();
    // The rectangle given to the tree at creation is provisional; the first OnPaint moves it
    // between the header and the button bar.
    m_layoutPending = true;
    return TRUE;
}

// On failure the dialog is already ended with IDCANCEL, so the caller must return without adding
// rows, and Run reports a cancel.
bool CTransformSettingsDlg::CreateTree()
{
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree)) {
        EndDialog(IDCANCEL);
        return false;
    }
    m_tree.SetNotify(TRUE, this);
    return true;
}

// Keeps the address in value for as long as the dialog lives, so it must point at a member or at
// an object that outlives the dialog. Null is allowed for the combined factor alone, whose text is
// computed. The decimals matter for Dms and Plain rows; Length rows leave the precision to the
// unit service. The factor turns the stored value into the shown one.
COptionTreeItemEdit* CTransformSettingsDlg::AddEdit(COptionTreeItem* parent, const QString& label, double* value,
                                                    Form form, int decimals, double factor, bool readOnly)
{
    auto* item = static_cast<COptionTreeItemEdit*>(m_tree.InsertItem(new COptionTreeItemEdit(), parent, label));
    item->CreateEditItem(readOnly ? OT_EDIT_READONLY : 0, 0, 0);
    if (readOnly)
        item->SetItemReadOnly(TRUE);
    // Stored as the entry times the reciprocal, as the job files have it.
    const double readFactor = factor == 1000 ? 0.001 : factor == 1e9 ? 1e-9 : 1.0 / factor;
    // The last member is the text last shown. It starts empty and is set by ShowValues, which
    // therefore has to run before the first ReadValues.
    m_fields.push_back(Field{item, value, form, decimals, factor, readFactor, {}});
    return item;
}

// Builds the rows of every method at once and leaves it to ApplyRules to hide those that do not
// fit. The rows and their bindings thus stay valid when the user switches method, and values typed
// under one method are kept while another is shown.
void CTransformSettingsDlg::BuildTree()
{
    COptionTreeItem* general = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(35612));
    m_methodItem = addCombo(m_tree, general, 35618, {{35613, 0}, {35614, 2}, {35615, 3}});
    m_calculateItem = addCombo(m_tree, general, 35619, {{35616, 1}, {35617, 0}});
    m_calculateScaleItem = addCheck(m_tree, general, 35620, m_similarity.CalculateScale);
    m_calculateSlopeItem = addCheck(m_tree, general, 35621, m_similarity.CalculateSlope);
    m_resetSimilarityItem = addAction(m_tree, general, 35619, 35622);
    m_resetHelmertItem = addAction(m_tree, general, 35619, 35622);

    m_similarityCategory = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(35636));
    COptionTreeItem* s = m_similarityCategory;
    AddEdit(s, CLoadStr(35623), &m_similarity.OriginY, Form::Length, -1, 1, false);
    AddEdit(s, CLoadStr(35624), &m_similarity.OriginX, Form::Length, -1, 1, false);
    AddEdit(s, CLoadStr(35625), &m_similarity.TransY, Form::Length, -1, 1, false);
    AddEdit(s, CLoadStr(35626), &m_similarity.TransX, Form::Length, -1, 1, false);
    AddEdit(s, CLoadStr(35627), &m_similarity.Rotation, Form::Dms, 5, 1, false);
    AddEdit(s, CLoadStr(35628), &m_similarity.Scale, Form::Plain, 10, 1, false);
    AddEdit(s, CLoadStr(35629), &m_similarity.TransZ, Form::Length, -1, 1, false);
    AddEdit(s, CLoadStr(35630), &m_similarity.SlopeY, Form::Plain, 5, 1, false);
    AddEdit(s, CLoadStr(35631), &m_similarity.SlopeX, Form::Plain, 5, 1, false);

    m_helmertCategory = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(35637));
    COptionTreeItem* h = m_helmertCategory;
    // The factors match the units in the labels: a stored 0.0125 shows as 12.5 mm. One degree is
    // 3600000 mas, so the rotations are stored in degrees, and 0.000001 shows as 3.600. The scale
    // is stored as a fraction, so 2e-9 shows as 2.0000 ppb.
    AddEdit(h, QStringLiteral("Tx (mm)"), &m_helmert.Tx, Form::Plain, 1, 1000, false);
    AddEdit(h, QStringLiteral("Ty (mm)"), &m_helmert.Ty, Form::Plain, 1, 1000, false);
    AddEdit(h, QStringLiteral("Tz (mm)"), &m_helmert.Tz, Form::Plain, 1, 1000, false);
    AddEdit(h, QStringLiteral("Rx CCW (mas)"), &m_helmert.Rx, Form::Plain, 3, 3600000, false);
    AddEdit(h, QStringLiteral("Ry CCW (mas)"), &m_helmert.Ry, Form::Plain, 3, 3600000, false);
    AddEdit(h, QStringLiteral("Rz CCW (mas)"), &m_helmert.Rz, Form::Plain, 3, 3600000, false);
    AddEdit(h, QStringLiteral("Scale (ppb)"), &m_helmert.Scale, Form::Plain, 4, 1e9, false);

    COptionTreeItem* sc = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(35648));
    // Code 2 is offered only with a receiver. If a job already holds 2 while offline, no entry
    // carries it, and selectedData keeps the stored code as long as nothing is selected.
    if (m_receiverOnline)
        m_scaleMethodItem = addCombo(m_tree, sc, 35638, {{35639, 0}, {35640, 1}, {35641, 2}});
    else
        m_scaleMethodItem = addCombo(m_tree, sc, 35638, {{35639, 0}, {35640, 1}});
    AddEdit(sc, CLoadStr(35642), &m_scale.ScaleGrid, Form::Plain, 10, 1, false);
    AddEdit(sc, CLoadStr(35643), &m_scale.ScaleElev, Form::Plain, 10, 1, false);
    // Has no double behind it: Format multiplies the two factors for it, and ReadValues passes
    // over it because its value pointer is null.
    m_combinedItem = AddEdit(sc, CLoadStr(35644), nullptr, Form::Plain, 10, 1, true);
    m_fromPointItem = addAction(m_tree, sc, 35645, 35646);
    if (m_receiverOnline)
        m_fromGnssItem = addAction(m_tree, sc, 35645, 35647);
    m_latitudeItem = AddEdit(sc, QStringLiteral("Latitude"), &m_scale.Latitude, Form::Plain, 0, 1, true);
    m_longitudeItem = AddEdit(sc, QStringLiteral("Longitude"), &m_scale.Longitude, Form::Plain, 0, 1, true);
    m_heightItem = AddEdit(sc, QStringLiteral("Height"), &m_scale.Height, Form::Length, -1, 1, true);
}

// Finds the row by the address it is bound to, not by the number stored there, so two parameters
// with equal values are not confused.
COptionTreeItemEdit* CTransformSettingsDlg::EditOf(const double* field) const
{
    for (const Field& f : m_fields)
        if (f.value == field)
            return f.item;
    return nullptr;
}

QString CTransformSettingsDlg::Format(const Field& f) const
{
    CSurveyUtility* units = Units();
    // This test has to come before the dereference below, since the combined row's value pointer
    // is null.
    if (f.item == m_combinedItem)
        return CSurveyUtility::FormatNumber(m_scale.ScaleElev * m_scale.ScaleGrid, 10);
    const double v = *f.value;
    // These two rows are registered as Plain but shown as angles, so they are caught before the
    // switch on the form. Without a unit service they appear as decimal degrees with 9 decimals.
    if (f.item == m_latitudeItem || f.item == m_longitudeItem)
        return units ? units->FormatAngle(v, 0, UA_DecDeg, f.item == m_latitudeItem ? UA_DmsPrefix1 : UA_DmsPrefix2, -1)
                     : CSurveyUtility::FormatNumber(v, 9);
    switch (f.form) {
    case Form::Length:
        return units ? units->FormatLength(v, 0, UL_Metre, UL_Job, -1) : CSurveyUtility::FormatNumber(v, 3);
    case Form::Dms: {
        // The unit service caps seconds at the job's angle precision; the
        // rotation is always shown to 5 decimals of a second.
        double sign = 1, d = 0, m = 0, sec = 0;
        // The sign is kept apart from the degrees because 0 degrees cannot carry it: -0.5 splits
        // into sign -1, 0 degrees, 30 minutes and 0 seconds, and the minus is put in front of the
        // finished text.
        CSurveyUtility::SplitDms(v, f.decimals, &sign, &d, &m, &sec);
        const QString text = CSurveyUtilityBase::FormatDegMinSec(f.decimals, d, m, sec);
        return sign < 0 ? QStringLiteral("-") + text : text;
    }
    case Form::Plain: break;
    }
    return CSurveyUtility::FormatNumber(v * f.factor, f.decimals);
}

// Overwrites the text of every bound row, so entries still to be kept must go through ReadValues
// first. It also records each text in shown, the mark by which ReadValues recognises an untouched
// row.
void CTransformSettingsDlg::ShowValues()
{
    if (m_methodItem)
        m_methodItem->SelectByData(m_method, TRUE);
    // Any stored value other than 1 is shown as the entry with code 0.
    if (m_calculateItem)
        m_calculateItem->SelectByData(m_similarity.Calculate == 1 ? 1 : 0, TRUE);
    if (m_calculateScaleItem)
        m_calculateScaleItem->SetCheck(m_similarity.CalculateScale ? TRUE : FALSE);
    if (m_calculateSlopeItem)
        m_calculateSlopeItem->SetCheck(m_similarity.CalculateSlope ? TRUE : FALSE);
    if (m_scaleMethodItem)
        m_scaleMethodItem->SelectByData(m_scale.Method, TRUE);
    for (Field& f : m_fields) {
        f.shown = Format(f);
        f.item->SetEditText(f.shown);
    }
}

// Takes the combos and checks first, then the edit rows. Whether a row is read-only is judged by
// the last ApplyRules, so when the user switches to calculated parameters, text typed just before
// the switch is still read.
void CTransformSettingsDlg::ReadValues()
{
    m_method = selectedData(m_methodItem, m_method);
    m_similarity.Calculate = selectedData(m_calculateItem, m_similarity.Calculate);
    if (m_calculateScaleItem)
        m_similarity.CalculateScale = m_calculateScaleItem->GetCheck() ? 1 : 0;
    if (m_calculateSlopeItem)
        m_similarity.CalculateSlope = m_calculateSlopeItem->GetCheck() ? 1 : 0;
    m_scale.Method = selectedData(m_scaleMethodItem, m_scale.Method);
    CSurveyUtility* units = Units();
    for (Field& f : m_fields) {
        // Read-only rows and untouched rows keep the stored value whole:
        // reading every shown text back would round each parameter to
        // the decimals it is displayed with.
        if (!f.value || f.item->IsItemReadOnly() || f.item == m_latitudeItem || f.item == m_longitudeItem ||
            f.item == m_heightItem)
            continue;
        const QString text = f.item->GetEditText();
        // For example, a stored scale of 1.00001234567 shows as 1.0000123457 with 10 decimals;
        // parsing that text back would change the parameter although nobody edited it.
        if (text == f.shown)
            continue;
        switch (f.form) {
        // The entry is in the job's length unit and is stored in metres. Without a unit service it
        // is taken as metres, which is also how Format shows it then.
        case Form::Length:
            *f.value = units ? units->RecallDistance(text, UL_Job, UL_Metre, 1, nullptr, 0, 0) : text.toDouble();
            break;
        case Form::Dms:
            *f.value = units ? units->RecallDirection(text, UA_Job, UA_DecDeg, 1, nullptr, 0, 0) : text.toDouble();
            break;
        // Undoes the factor used for showing: 12.5 entered for Tx is stored as 12.5 * 0.001 =
        // 0.0125.
        case Form::Plain: {
            const double entered = units ? units->ParseNumber(text) : text.toDouble();
            *f.value = f.factor == 1 ? entered : entered * f.readFactor;
            break;
        }
        }
        // Marks the entry as read, so a second ReadValues, such as the one in OnOK, does not parse
        // it again.
        f.shown = text;
    }
}

// Derives visibility and read-only state from the working values alone, so it can be run again
// after each change but needs ReadValues before it. With method 2 and Calculate 1, the similarity
// section, the calculate combo and both checks show, the reset action hides and the parameters are
// locked. With method 3 only the Helmert section and its reset show. The scale section follows its
// own method, whatever the transformation method is.
void CTransformSettingsDlg::ApplyRules()
{
    const bool similarity = m_method == 2;
    const bool calculated = m_similarity.Calculate == 1;
    setShown(m_similarityCategory, similarity);
    setShown(m_calculateItem, similarity);
    setShown(m_calculateScaleItem, similarity && calculated);
    setShown(m_calculateSlopeItem, similarity && calculated);
    setShown(m_resetSimilarityItem, similarity && !calculated);
    setShown(m_helmertCategory, m_method == 3);
    setShown(m_resetHelmertItem, m_method == 3);
    setShown(m_fromPointItem, m_scale.Method == 1);
    setShown(m_fromGnssItem, m_scale.Method == 2);
    for (COptionTreeItem* item : {m_latitudeItem, m_longitudeItem, m_heightItem})
        setShown(item, m_scale.Method == 1 || m_scale.Method == 2);
    // Calculated parameters come from the solve, so their rows are locked; a typed value would be
    // lost at the next solve.
    for (COptionTreeItem* row = m_similarityCategory ? m_similarityCategory->GetFirstChild() : nullptr; row;
         row = row->GetNextSibling())
        row->SetItemReadOnly(calculated ? TRUE : FALSE);
    // Under scale methods 1 and 2 the factors are computed from a position, so they can be typed
    // only under the other method.
    for (const double* factor : {&m_scale.ScaleGrid, &m_scale.ScaleElev})
        if (COptionTreeItemEdit* item = EditOf(factor))
            item->SetItemReadOnly(m_scale.Method == 1 || m_scale.Method == 2 ? TRUE : FALSE);
}

void CTransformSettingsDlg::Redraw()
{
    m_tree.RefreshItems();
    m_tree.RefreshList();
}

// Solves into the working similarity from the transform's control points and keeps the result
// code, where OnOK takes 0 as success. When the parameters are not calculated, the old code stays,
// which does no harm because OnOK tests Calculate as well.
void CTransformSettingsDlg::SolveIfCalculated(int method)
{
    if (m_similarity.Calculate != 1 || !m_transform)
        return;
    m_lastSolve = m_transform->Recompute(method, &m_similarity, 0, &m_transform->ControlPoints);
}

// Combos and checks can alter which rows exist for the user, so they run through ApplyRules; a
// number entry cannot, and returns early after a refresh.
void CTransformSettingsDlg::OnItemChanged(COptionTreeItem* item)
{
    if (!item)
        return;
    if (item == m_methodItem) {
        // The new method has to be read before it is tested. Switching to method 2 solves at once,
        // so the parameters shown belong to the current pairs.
        ReadValues();
        if (m_method == 2)
            SolveIfCalculated(2);
    } else if (item == m_scaleMethodItem) {
        ReadValues();
    } else if (item == m_calculateItem || item == m_calculateScaleItem || item == m_calculateSlopeItem) {
        ReadValues();
        if (m_method == 2)
            SolveIfCalculated(m_method);
    } else {
        // The scale section's root is not kept in a member, so it is reached as the parent of the
        // scale method combo. Rows elsewhere, and rows that are not edits, are ignored.
        COptionTreeItem* parent = item->GetParentItem();
        const bool inSection = parent == m_similarityCategory || parent == m_helmertCategory ||
                               (parent && parent == (m_scaleMethodItem ? m_scaleMethodItem->GetParentItem() : nullptr));
        if (!inSection || item->GetKind() != COptionTreeItem::KindEdit)
            return;
        ReadValues();
        // Puts the accepted entry into its standard format and refreshes the combined factor: a
        // grid factor of 0.9996 with an elevation factor of 0.9998 gives 0.9994000800.
        ShowValues();
        Redraw();
        return;
    }
    ShowValues();
    ApplyRules();
    Redraw();
}

int CTransformSettingsDlg::Ask(int textId)
{
    return CPrompt(GetTitle(), this).AskYesNo(CLoadStr(textId), 1);
}

// Shared by the job point and the GNSS action. ComputeFactors takes no arguments, so the position
// must be in m_scale before the call; ShowValues then brings position, factors and their product
// to the rows together.
void CTransformSettingsDlg::ScaleFromPosition(double lat, double lon, double height)
{
    m_scale.Latitude = lat;
    m_scale.Longitude = lon;
    m_scale.Height = height;
    m_scale.ComputeFactors();
    ShowValues();
    Redraw();
}

void CTransformSettingsDlg::OnItemClicked(COptionTreeItem* item)
{
    if (!item)
        return;
    // Set for a click on whichever row, before the action is known. It makes OnCancel ask first
    // and makes OnOK write the raw record.
    m_changed = 1;
    const auto& services = transformDlgServices();
    if (item == m_resetSimilarityItem) {
        if (Ask(TextAskResetSimilarity) == 1) {
            m_similarity.ClearParameters();
            ShowValues();
            Redraw();
        }
    } else if (item == m_resetHelmertItem) {
        if (Ask(TextAskResetHelmert) == 1) {
            m_helmert.Reset();
            ShowValues();
            Redraw();
        }
    } else if (item == m_fromPointItem) {
        // A cancelled pick, or a row without a job point, leaves everything as it was.
        const auto point = services.pickJobPoint ? services.pickJobPoint() : std::nullopt;
        if (!point)
            return;
        // The factors are computed from latitude, longitude and height, so a point without a
        // geodetic position gets a notice and the scale stays as it was.
        if (!point->hasGeodetic) {
            CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextNoGeodetic), QString(), QString(), 594, 628);
            return;
        }
        ScaleFromPosition(point->latitude, point->longitude, point->height);
    } else if (item == m_fromGnssItem) {
        // Command 33 leaves the averaged position in the GNSS manager.
        if (!m_receiverOnline || !services.runMeasureCommand || services.runMeasureCommand(kCommandMeasurePosition) != 1)
            return;
        // The callback fills the three values through the pointers; when it reports failure they
        // are dropped, so the zeros never reach m_scale.
        double lat = 0, lon = 0, h = 0;
        if (services.measuredPosition && services.measuredPosition(&lat, &lon, &h))
            ScaleFromPosition(lat, lon, h);
    }
}

void CTransformSettingsDlg::OnOK()
{
    // Picks up text still sitting in a row when OK is pressed, before anything is copied to the
    // transform.
    ReadValues();
    // Under method 0 the factors do not come from a position, so one left over from an earlier
    // choice is not saved with them.
    if (m_scale.Method == 0) {
        m_scale.Latitude = 0;
        m_scale.Longitude = 0;
        m_scale.Height = 0;
    }
    if (m_transform) {
        m_transform->Method = m_method;
        // A failed solve leaves a similarity that does not belong to the
        // pairs; the job keeps the one it had.
        if (m_method == 2 && m_similarity.Calculate == 1 && m_lastSolve != 0)
            CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextSolveFailed));
        else
            m_transform->Similarity.Copy(&m_similarity);
        m_transform->Helmert.Copy(&m_helmert);
        m_transform->ScaleFactors.Copy(&m_scale);
        // Publishing and saving come after all the copies, so both work from the accepted values.
        m_transform->Publish();
        m_transform->SaveProjectSettingsTold(TextTitle);
        if (m_changed)
            m_transform->WriteRawRecord();
    }
    CXGDialog::OnOK();
}

// Any answer but yes keeps the dialog open. Leaving needs no undo, since the edits live in the
// working copies until OnOK.
void CTransformSettingsDlg::OnCancel()
{
    if (m_changed && Ask(TextAskLeave) != 1)
        return;
    CXGDialog::OnCancel();
}

LRESULT CTransformSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        // Each WM_NOTIFY structure starts with an NMHDR, so hdr can be read for any sender;
        // otiItem may be read only once the id and code have matched.
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == IdTree && int(note->hdr.code) == OTN_ITEMCHANGED) {
            OnItemChanged(note->otiItem);
            return 0;
        }
        if (note->hdr.idFrom == IdTree && int(note->hdr.code) == OTN_CLICK) {
            OnItemClicked(note->otiItem);
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTransformSettingsDlg::OnPaint(CDC& dc)
{
    // Read before the base class paints, in case that paint clears it; otherwise a resize could
    // leave the tree at its old size.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutPending) {
        CRect area = GetClientRect();
        area.top += GetHeaderHeight();
        area.bottom -= GetButtonBarHeight();
        // With a 240 by 320 client area, a header of 24 and a button bar of 30, the tree goes to
        // (1, 25) with size 238 by 263.
        m_tree.MoveWindow(area.left + 1, area.top + 1, area.Width() - 2, area.Height() - 3);
        m_layoutPending = false;
    }
}

// --- rotate-translate-scale view ---

CTransformSettingsRTSDlg::CTransformSettingsRTSDlg(CWnd* pParent) : CTransformSettingsDlg(pParent) {}

// Works on the caller's similarity itself, not on a copy, so a solve made while the dialog is open
// shows in that object at once. A missing argument returns 3 without opening, distinct from IDOK
// (1) and IDCANCEL (2).
int CTransformSettingsRTSDlg::Run(CTransSimilarity* similarity, CTransControl* pairs)
{
    if (!similarity || !pairs)
        return 3;
    m_rts = similarity;
    m_pairs = pairs;
    return DoModal();
}

BOOL CTransformSettingsRTSDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetHelpPage(QStringLiteral("transformation_parameters.htm"));
    CXGDialog::OnInitDialog();
    if (!CreateTree())
        return FALSE;
    COptionTreeItem* s = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(35636));
    m_similarityCategory = s;
    // Kept in a member of its own: ShowValues sets the inherited scale check from m_similarity,
    // which this view's Run does not fill.
    m_rtsScaleItem = addCheck(m_tree, s, 35620, m_rts ? m_rts->CalculateScale : 0);
    if (m_rts) {
        // All the number rows are read-only here; they only display what the solve has put into
        // m_rts, and the check above is the one input.
        AddEdit(s, CLoadStr(35625), &m_rts->TransY, Form::Length, -1, 1, true);
        AddEdit(s, CLoadStr(35626), &m_rts->TransX, Form::Length, -1, 1, true);
        AddEdit(s, CLoadStr(35629), &m_rts->TransZ, Form::Length, -1, 1, true);
        AddEdit(s, CLoadStr(35627), &m_rts->Rotation, Form::Dms, 5, 1, true);
        AddEdit(s, CLoadStr(35628), &m_rts->Scale, Form::Plain, 10, 1, true);
    }
    m_tree.ExpandAll();
    ShowValues();
    Redraw();
    m_layoutPending = true;
    return TRUE;
}

void CTransformSettingsRTSDlg::ReadBack()
{
    if (m_rts && m_rtsScaleItem)
        m_rts->CalculateScale = m_rtsScaleItem->GetCheck() ? 1 : 0;
}

// Goes straight to CXGDialog::OnOK. The settings dialog's own OnOK copies working values into a
// CTransform, while here the values are already in the caller's object and only the check remains
// to be read.
void CTransformSettingsRTSDlg::OnOK()
{
    ReadBack();
    CXGDialog::OnOK();
}

LRESULT CTransformSettingsRTSDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == IdTree && int(note->hdr.code) == OTN_CLICK) {
            // A click only marks the dialog as changed, the flag CTransformSettingsDlg::OnCancel
            // tests before it asks.
            m_changed = 1;
            return 0;
        }
        if (note->hdr.idFrom == IdTree && int(note->hdr.code) == OTN_ITEMCHANGED) {
            if (note->otiItem && note->otiItem == m_rtsScaleItem && m_rts) {
                // The check goes into m_rts before the solve, so Solve runs with the new choice;
                // ShowValues then reads the results through the bound rows.
                ReadBack();
                m_rts->Solve(m_pairs);
                ShowValues();
                Redraw();
            }
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

// --- choice of points to transform ---

CTransformSelectDlg::CTransformSelectDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

BOOL CTransformSelectDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    // The controls are created with empty rectangles and get their places in the first OnPaint.
    m_firstBox.Create(this, CRect(), IdFirst);
    m_secondBox.Create(this, CRect(), IdSecond);
    m_firstBox.SetWindowText(CLoadStr(TextRawPoints));
    m_secondBox.SetWindowText(CLoadStr(TextRangePoints));
    m_rangeEdit.Create(this, CRect(), IdRange);
    m_rangeEdit.LimitText(256);
    m_firstBox.SetCheck(0);
    m_secondBox.SetCheck(0);
    m_rangeEdit.SetWindowText(QString());
    // The range can be typed only while the second box is ticked; OnSecondClicked switches the
    // edit on and off.
    m_rangeEdit.EnableWindow(FALSE);
    m_layoutPending = true;
    return TRUE;
}

// Unticking clears both the visible text and the stored range, so ticking again starts empty and
// OnOK cannot return a range for an unticked box.
void CTransformSelectDlg::OnSecondClicked()
{
    const bool on = m_secondBox.GetCheck() != 0;
    if (!on) {
        m_rangeEdit.SetWindowText(QString());
        m_range.clear();
    }
    m_rangeEdit.EnableWindow(on ? TRUE : FALSE);
}

void CTransformSelectDlg::OnRangeLeft()
{
    m_range = m_rangeEdit.GetWindowText();
}

void CTransformSelectDlg::OnOK()
{
    m_first = m_firstBox.GetCheck();
    m_second = m_secondBox.GetCheck();
    // Typing and pressing OK without leaving the edit still counts.
    if (m_second)
        OnRangeLeft();
    CXGDialog::OnOK();
}

// Tests the notification code as well as the id, because an edit also sends WM_COMMAND for other
// events, such as each text change; the range is taken when the focus leaves.
LRESULT CTransformSelectDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == IdSecond && code == BN_CLICKED) {
            OnSecondClicked();
            return 0;
        }
        if (id == IdRange && code == EN_KILLFOCUS) {
            OnRangeLeft();
            return 0;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CTransformSelectDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!(base || m_layoutPending))
        return;
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(6);
    const int line = DlgScaleY(26);
    const int width = client.Width() - 2 * gap;
    // Stacks three full-width lines below the header. With a gap of 6 and a line height of 26 they
    // start 6, 38 and 70 below it.
    int y = client.top + GetHeaderHeight() + gap;
    m_firstBox.MoveWindow(client.left + gap, y, width, line);
    y += line + gap;
    m_secondBox.MoveWindow(client.left + gap, y, width, line);
    y += line + gap;
    m_rangeEdit.MoveWindow(client.left + gap, y, width, line);
    m_layoutPending = false;
}

// One instance, made on the first call and shared by all callers. The reference is writable, so
// callbacks can be installed through it; the dialogs here test each callback before calling it.
TransformDlgServices& transformDlgServices()
{
    static TransformDlgServices services;
    return services;
}
