/*
 * Shows a coordinate system as a tree of ellipsoid, datum and projection, and in the editable
 * modes builds a new user definition from it and stores that. Setup supplies the system and the
 * views from which GetMode derives the mode. Parameter rows are paired with CGeocsField objects in
 * three lists; OnItemChanged carries an entry from the row to its field, and BuildDefinition reads
 * the fields, not the text of the rows. Choosing another projection or datum technique rebuilds
 * that one section through a posted message. OnOK builds, checks and stores the definition, and
 * stays open if that fails.
 */
#include "coordsys/dialogs/GeocsDetailsDlg.h"

#include "coordsys/GeoCoordSys.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

#include <QLabel>

#include <cstring>

namespace {

UINT templateFor()
{
    CQVBaseApp* app = QVGetBaseApp();
    return app && app->IsLandscape() ? CGeocsDetailsDlg::TemplateIdLandscape : CGeocsDetailsDlg::TemplateId;
}

// Tests both the declared kind and the real type. Null or another kind of row gives null, so
// callers can use the result as the test.
COptionTreeItemComboBox* asCombo(COptionTreeItem* item)
{
    return item && item->GetKind() == COptionTreeItem::KindComboBox ? dynamic_cast<COptionTreeItemComboBox*>(item)
                                                                     : nullptr;
}

COptionTreeItemEdit* asEdit(COptionTreeItem* item)
{
    return item && item->GetKind() == COptionTreeItem::KindEdit ? dynamic_cast<COptionTreeItemEdit*>(item) : nullptr;
}

// The item data of the selected entry; false when nothing is selected.
bool selectedData(COptionTreeItemComboBox* combo, int& data)
{
    // A null combo is treated as having no selection, so the result of asCombo can be passed in
    // unchecked. On false, data keeps its old value.
    const int sel = combo ? combo->GetCurSel() : CB_ERR;
    if (sel < 0)
        return false;
    data = int(combo->GetItemData(sel));
    return true;
}

} // namespace

CGeocsDetailsDlg::CGeocsDetailsDlg(CWnd* pParent) : CXGDialog(templateFor(), pParent) {}

// m_newSystem is not freed here: after a successful OK it belongs to whoever fetches it with
// GetNewSystem.
CGeocsDetailsDlg::~CGeocsDetailsDlg()
{
    // The rows go with the tree; the fields must not outlive them.
    m_tree.DestroyWindow();
    m_projectionFields.clear();
    m_datumFields.clear();
    m_ellipsoidFields.clear();
}

void CGeocsDetailsDlg::Setup(CGeoCoordSys* system, int viewA, int viewB)
{
    if (!system)
        return;
    // Only the pointer is kept, so the system must stay alive as long as the dialog uses it. The
    // codes and texts are copied, and edits go to these copies.
    m_shown = system;
    m_datumTechnique = system->GetDatumTechnique();
    m_projectionCode = system->GetProjectionCode();
    m_keyName = system->GetKeyName();
    m_description = system->GetDescription();
    m_viewA = viewA;
    m_viewB = viewB;
}

// View A at 0 allows editing whatever the system is. With view A at 1, a user-defined system can
// be edited if view B is 0, and a library system cannot be edited at all.
int CGeocsDetailsDlg::IsEditable()
{
    if (m_viewA == 0)
        return 1;
    return m_shown && m_shown->IsUserDefined() && m_viewB == 0 ? 1 : 0;
}

CGeocsDetailsDlg::Mode CGeocsDetailsDlg::GetMode()
{
    // Tested first, because without a system the views do not matter: the dialog then makes a new
    // definition.
    if (!m_shown)
        return ModeNew;
    if (m_viewA == 0 && m_bCopy == 1)
        return ModeCopy;
    return IsEditable() ? ModeEdit : ModeView;
}

BOOL CGeocsDetailsDlg::OnInitDialog()
{
    const Mode mode = GetMode();
    m_keyLabel.Create(this, CRect(), IdKeyLabel, CLoadStr(TextKeyLabel));
    m_descriptionLabel.Create(this, CRect(), IdDescriptionLabel, CLoadStr(TextDescriptionLabel));
    m_keyBox.Create(this, CRect(), IdKeyName);
    m_descriptionBox.Create(this, CRect(), IdDescription);
    for (CStaticEx* label : {&m_keyLabel, &m_descriptionLabel})
        if (auto* widget = qobject_cast<QLabel*>(label->GetWidget()))
            widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    switch (mode) {
    case ModeNew: SetTitle(CLoadStr(TextNew)); break;
    case ModeCopy: SetTitle(CLoadStr(TextCopy)); break;
    case ModeEdit: SetTitle(CLoadStr(TextEdit)); break;
    case ModeView:
        SetTitle(CLoadStr(TextView));
        SetButtonLayout(2);
        SetRightButton(GetAltRightButtonText(), -1, -1);
        break;
    }
    CXGDialog::OnInitDialog();
    m_keyBox.Init(CEditEx::StyleLimit256);
    m_descriptionBox.Init(CEditEx::StyleLimit256);
    // An edit keeps its key name; the box stays open for a new definition or a copy, which need a
    // name of their own.
    if (mode == ModeEdit)
        m_keyBox.EnableWindow(FALSE);

    CRect area = GetClientRect();
    // A provisional rectangle: Layout gives the tree its real place at the first paint.
    area.DeflateRect(20, 20);
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree)) {
        // Without the tree there is nothing to show or edit, so the dialog ends as cancelled.
        EndDialog(IDCANCEL);
        return FALSE;
    }
    // From here on changes in the tree arrive as WM_NOTIFY in WindowProc, including any raised
    // while BuildTree fills the rows.
    m_tree.SetNotify(TRUE, this);
    BuildTree();
    m_tree.SetFocus();
    if (IsViewMode()) {
        m_keyBox.SetReadOnly(TRUE);
        m_descriptionBox.SetReadOnly(TRUE);
    }
    m_keyBox.SetWindowText(m_keyName);
    m_descriptionBox.SetWindowText(m_description);
    m_layoutPending = true;
    return FALSE;
}

// Builds all three sections from scratch. The tree is hidden meanwhile, so that the single
// insertions are not seen.
void CGeocsDetailsDlg::BuildTree()
{
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The fields refer to rows that have just been deleted, so they go as well, and the pointers
    // to the choice rows are reset.
    m_projectionFields.clear();
    m_datumFields.clear();
    m_ellipsoidFields.clear();
    m_projectionRow = nullptr;
    m_datumRow = nullptr;
    m_ellipsoidSection = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextEllipsoid));
    m_datumSection = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextDatum));
    m_projectionSection = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextProjection));

    QList<int> ids, kinds;
    QStringList labels;
    QList<double> values;
    // An empty object serves only to call the getters. The values come from m_shown, which is null
    // for a new definition.
    CGeoCoordSys lists;
    lists.GetEllipsoidParameters(m_shown, ids, labels, values, kinds);
    MakeFields(m_ellipsoidFields, ids, labels, values, kinds);
    InsertEllipsoidFields(m_ellipsoidSection, m_ellipsoidFields);

    // With true, RebuildSection leaves hiding, expanding and showing the tree to this method.
    OnDatumChanged(true);
    OnProjectionChanged(true);
    m_tree.ExpandAll();
    m_tree.ShowWindow(SW_SHOW);
}

void CGeocsDetailsDlg::MakeFields(FieldList& list, const QList<int>& ids, const QStringList& labels,
                                  const QList<double>& values, const QList<int>& kinds)
{
    list.clear();
    // The ids set the number of fields. With three ids and two values the third field gets no
    // value, and BuildDefinition later asks for it if it is still missing.
    for (qsizetype i = 0; i < ids.size(); ++i) {
        auto field = std::make_unique<CGeocsField>();
        field->Init(ids[i], i < labels.size() ? labels[i] : QString(), i < kinds.size() ? kinds[i] : -1);
        if (!values.isEmpty() && i < values.size())
            field->SetValue(values[i]);
        // Each field is allocated on its own, so its address stays the same when the list grows.
        // The links between the ellipsoid fields depend on that.
        list.push_back(std::move(field));
    }
}

void CGeocsDetailsDlg::OnProjectionChanged(bool firstBuild)
{
    RebuildSection(true, firstBuild);
}

void CGeocsDetailsDlg::OnDatumChanged(bool firstBuild)
{
    RebuildSection(false, firstBuild);
}

void CGeocsDetailsDlg::RebuildSection(bool projection, bool firstBuild)
{
    if (!firstBuild)
        m_tree.ShowWindow(SW_HIDE);
    COptionTreeItem* section = projection ? m_projectionSection : m_datumSection;
    // A reference to the member pointer, so the assignments below update m_projectionRow or
    // m_datumRow itself.
    COptionTreeItem*& choiceRow = projection ? m_projectionRow : m_datumRow;
    FieldList& fields = projection ? m_projectionFields : m_datumFields;
    const int code = projection ? m_projectionCode : m_datumTechnique;
    const QString label = CLoadStr(projection ? TextProjectionRow : TextTechniqueRow);

    // Deleting the first child makes the next one first, so the loop ends when the section is
    // empty. The fields are cleared only after their rows are gone.
    while (COptionTreeItem* row = section->GetFirstChild())
        m_tree.DeleteItem(row);
    fields.clear();
    choiceRow = nullptr;

    if (IsViewMode()) {
        QString name;
        const int found = projection ? CGeoCoordSys::GetProjectionKey(code, name)
                                     : CGeoCoordSys::GetDatumTechniqueName(code, name);
        // If no name is found for the code, the choice row is left out, but the parameters below
        // are still listed.
        if (found) {
            auto* row = static_cast<COptionTreeItemEdit*>(m_tree.InsertItem(new COptionTreeItemEdit(), section, label));
            row->CreateEditItem(OT_EDIT_READONLY, 0, 0);
            row->SetEditText(name);
            choiceRow = row;
        }
    } else {
        QList<int> codes;
        QStringList names;
        if (projection)
            CGeoCoordSys::GetEditableProjections(codes, names);
        else
            CGeoCoordSys::GetEditableDatumTechniques(codes, names);
        auto* row = static_cast<COptionTreeItemComboBox*>(m_tree.InsertItem(new COptionTreeItemComboBox(), section, label));
        row->CreateComboItem(0);
        // The prompt entry appears only in a new definition with nothing chosen yet. After a
        // choice the code is no longer -1, so the rebuilt row does not offer it again.
        if (!m_shown && code == -1)
            row->SetItemData(row->AddString(CLoadStr(TextChoose)), -1);
        // The code travels as item data, so the order and wording of the names have no influence
        // on what is stored.
        for (qsizetype i = 0; i < codes.size() && i < names.size(); ++i)
            row->SetItemData(row->AddString(names[i]), codes[i]);
        if (code == -1)
            row->SetCurSel(0);
        else if (codes.contains(code))
            row->SelectByData(code, TRUE);
        else
            // A code the editor does not offer is not shown as another one;
            // OK asks for a choice instead of storing something else.
            row->SetCurSel(-1);
        // Set only after the row is filled. Until then OnItemChanged knows the row neither as a
        // choice row nor through a field, so a notice raised while filling has no effect.
        choiceRow = row;
    }

    // With -1 nothing is chosen, and the section holds no parameters.
    if (code >= 0) {
        QList<int> ids, kinds;
        QStringList labels;
        QList<double> values;
        CGeoCoordSys lists;
        if (projection)
            lists.GetProjectionParameters(m_shown, code, ids, labels, values, kinds);
        else
            lists.GetDatumParameters(m_shown, code, ids, labels, values, kinds);
        MakeFields(fields, ids, labels, values, kinds);
        InsertFields(section, fields);
    }
    if (!firstBuild) {
        // The user changed the choice in an open section, so it is opened again after its rows
        // have been replaced.
        m_tree.ExpandItem(section);
        m_tree.ShowWindow(SW_SHOW);
    }
    ++m_sectionBuilds;
}

void CGeocsDetailsDlg::InsertFieldRow(COptionTreeItem* section, CGeocsField& field)
{
    if (!field.IsChoice()) {
        auto* row = static_cast<COptionTreeItemEdit*>(
            m_tree.InsertItem(new COptionTreeItemEdit(), section, field.GetLabel()));
        // The flattening stays read-only in every mode, because it follows from the two radii, as
        // InsertEllipsoidFields sets up.
        const bool readOnly = IsViewMode() || field.GetKind() == GEOCS_KIND_FLATTENING;
        row->CreateEditItem(readOnly ? OT_EDIT_READONLY : 0, 0, 0);
        row->SetEditText(field.FormatValue());
        // Linked last, so that a change notice caused by setting the text finds no field and is
        // ignored.
        field.SetTreeItem(row);
        return;
    }
    auto* row = static_cast<COptionTreeItemComboBox*>(
        m_tree.InsertItem(new COptionTreeItemComboBox(), section, field.GetLabel()));
    row->CreateComboItem(0);
    const QStringList choices = field.GetChoices();
    // The item data is the position in the list, and that position is also the field's value:
    // picking the third choice stores 2.
    for (int i = 0; i < choices.size(); ++i)
        row->SetItemData(row->AddString(choices[i]), i);
    // Without a value nothing is shown as chosen, so that OK's question for
    // the missing value matches what the row shows.
    if (field.HasValue())
        row->SelectByData(int(field.GetValue()), FALSE);
    else
        row->SetCurSel(-1);
    if (IsViewMode())
        row->SetItemReadOnly(TRUE);
    field.SetTreeItem(row);
}

void CGeocsDetailsDlg::InsertFields(COptionTreeItem* section, FieldList& list)
{
    for (auto& field : list)
        InsertFieldRow(section, *field);
}

void CGeocsDetailsDlg::InsertEllipsoidFields(COptionTreeItem* section, FieldList& list)
{
    for (auto& field : list)
        InsertFieldRow(section, *field);
    // In view mode no radius can change, so the links are not needed.
    if (IsViewMode())
        return;
    CGeocsField* a = nullptr;
    CGeocsField* b = nullptr;
    CGeocsField* f = nullptr;
    for (auto& field : list) {
        if (field->GetId() == GEOCS_E_RAD)
            a = field.get();
        else if (field->GetId() == GEOCS_P_RAD)
            b = field.get();
        else if (field->GetId() == GEOCS_FLAT)
            f = field.get();
    }
    // The links make sense only as a set of three; if one of the fields is missing, the rows stay
    // independent.
    if (!a || !b || !f)
        return;
    a->SetLink(1, f);
    b->SetLink(2, f);
    // Gives the flattening both radii at the start; the numbers 1 and 2 above tell it which of the
    // two a linked field stands for.
    f->SetAxes(a->GetValue(), b->GetValue());
}

// Gives null for section headings and choice rows, which have no field; callers take that as the
// sign to leave the row alone.
CGeocsField* CGeocsDetailsDlg::FieldOfRow(const COptionTreeItem* row) const
{
    if (!row)
        return nullptr;
    for (const FieldList* list : {&m_ellipsoidFields, &m_datumFields, &m_projectionFields})
        for (const auto& field : *list)
            if (field->GetTreeItem() == row)
                return field.get();
    return nullptr;
}

// The lists are searched in the order ellipsoid, datum, projection, and the first field with the
// id wins.
CGeocsField* CGeocsDetailsDlg::FindField(int id) const
{
    for (const FieldList* list : {&m_ellipsoidFields, &m_datumFields, &m_projectionFields})
        for (const auto& field : *list)
            if (field->GetId() == id)
                return field.get();
    return nullptr;
}

void CGeocsDetailsDlg::OnItemChanged(COptionTreeItem* item)
{
    if (!item)
        return;
    int data = 0;
    if (item == m_projectionRow || item == m_datumRow) {
        if (!selectedData(asCombo(item), data))
            return;
        int& code = item == m_projectionRow ? m_projectionCode : m_datumTechnique;
        // Choosing the current entry again posts nothing, so the values already typed in the
        // section are not lost to a rebuild.
        if (data != code) {
            code = data;
            // Posted rather than called, because the rebuild deletes the very row whose
            // notification is still being handled.
            PostMessage(item == m_projectionRow ? MsgProjectionChanged : MsgDatumChanged, 0, 0);
        }
        return;
    }
    CGeocsField* field = FieldOfRow(item);
    if (!field)
        return;
    if (COptionTreeItemComboBox* combo = asCombo(item)) {
        // For a choice row the item data is the value itself, as InsertFieldRow set it.
        if (selectedData(combo, data))
            field->SetValue(data);
        return;
    }
    COptionTreeItemEdit* edit = asEdit(item);
    if (!edit)
        return;
    const QString text = edit->GetEditText();
    const QString lower = text.toLower();
    int taken = 0;
    // "w" and "s" turn an angle typed in the job's unit to the west or south;
    // a length such as "5 usft" is taken as typed.
    const bool west = lower.contains(QLatin1Char('w'));
    // If both letters occur, "w" wins and the "s" stays in the text to be read.
    const bool south = !west && lower.contains(QLatin1Char('s'));
    if (CGeocsField::IsAngleKind(field->GetKind()) && (west || south)) {
        // The job's angle unit reads no hemisphere letters, so they go before
        // reading; the angle is then stored as is rather than through a text
        // in another unit, which would be read back differently.
        QString number = lower;
        number.remove(west ? QLatin1Char('w') : QLatin1Char('s'));
        bool ok = false;
        const double degrees = CGeocsField::Utility()->RecallDirection(number.trimmed(), 0, UA_DecDeg, 0, nullptr,
                                                                       0, 0, 0, &ok);
        if (ok) {
            // The letter supplies the sign: with decimal degrees as the job's unit, "12.5w" is
            // read as 12.5 and stored as -12.5.
            field->SetAngleDegrees(-degrees);
            taken = 1;
        } else {
            taken = field->ParseText(text); // its own reading reports the entry
        }
    } else {
        taken = field->ParseText(text);
    }
    // An accepted entry is shown again in the field's own format. A rejected one stays as typed,
    // so the user can correct it.
    if (taken == 1)
        edit->SetEditText(field->FormatValue());
}

LRESULT CGeocsDetailsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        // The tree's id and the notification code must both match; other notifications go on to
        // the base class.
        if (note->hdr.idFrom == IdTree && int(note->hdr.code) == OTN_ITEMCHANGED) {
            OnItemChanged(note->otiItem);
            return 0;
        }
    } else if (message == MsgProjectionChanged) {
        // Handles the message posted by OnItemChanged. By now that notification has returned, so
        // the old rows can be deleted.
        OnProjectionChanged(false);
        return 0;
    } else if (message == MsgDatumChanged) {
        OnDatumChanged(false);
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGeocsDetailsDlg::OnPaint(CDC& dc)
{
    // Asked before the base class paints, since painting may settle the base's own request;
    // m_layoutPending covers the first paint after OnInitDialog.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutPending) {
        Layout();
        m_layoutPending = false;
    }
}

void CGeocsDetailsDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(22);
    // On a narrow screen the labels get at most a third of the width: with 240 available and a
    // scaled width of 90 they take 80, and the boxes keep the rest.
    const int labelWidth = qMin(DlgScaleX(90), client.Width() / 3);
    const int boxLeft = client.left + gap + labelWidth + gap;
    const int boxWidth = client.right - gap - boxLeft;
    int y = client.top + GetHeaderHeight() + gap;
    m_keyLabel.MoveWindow(client.left + gap, y, labelWidth, line);
    m_keyBox.MoveWindow(boxLeft, y, boxWidth, line);
    y += line + gap;
    m_descriptionLabel.MoveWindow(client.left + gap, y, labelWidth, line);
    m_descriptionBox.MoveWindow(boxLeft, y, boxWidth, line);
    y += line + gap;
    const int bottom = client.bottom - GetButtonBarHeight() - gap;
    // The tree takes whatever is left above the button bar, but at least the height of one line.
    m_tree.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, qMax(line, bottom - y));
}

// Appends an id and its value in step, in the order of the rows, so equal positions belong
// together. The choice row has no field and is passed over. The lists are not cleared here; the
// caller does that between sections.
void CGeocsDetailsDlg::CollectValues(COptionTreeItem* section, QList<int>& ids, QList<double>& values) const
{
    for (COptionTreeItem* row = section ? section->GetFirstChild() : nullptr; row; row = row->GetNextSibling()) {
        const CGeocsField* field = FieldOfRow(row);
        if (field && field->HasValue()) {
            ids.append(field->GetId());
            values.append(field->GetValue());
        }
    }
}

// Needs m_keyName and m_description to be up to date, which OnOK sees to. On success m_newSystem
// holds the checked definition, not yet stored; on failure message and id tell what to show and
// where to put the focus.
int CGeocsDetailsDlg::BuildDefinition(QString& message, int& id)
{
    // Frees the result of an earlier attempt, so repeated presses of OK do not pile up
    // definitions.
    delete m_newSystem;
    m_newSystem = new CGeoCoordSys;
    // The common way out on an error: m_newSystem is freed and set to null, so no half-built
    // definition can be fetched afterwards.
    auto fail = [&](const QString& text, int paramId) {
        message = text;
        id = paramId;
        delete m_newSystem;
        m_newSystem = nullptr;
        return 0;
    };
    QString error;
    int errorId = 0;
    if (!m_newSystem->InitUserDefinition(m_keyName, m_description, &error, &errorId))
        return fail(error, errorId);
    // Lengths are shown and typed in the shown system's unit and its axes
    // keep their order: a copy or an edit of a system in feet stays in feet.
    if (const CsCsprm* source = m_shown ? m_shown->LocateParameters(m_shown->GetKeyName()) : nullptr) {
        CsCsdef* made = m_newSystem->GetSystemDefinition();
        std::memcpy(made->unit, source->csdef.unit, sizeof made->unit);
        made->quad = source->csdef.quad;
    }

    // A code the editor does not offer counts as none chosen.
    if (m_projectionCode == -1 || !CGeoCoordSys::IsEditableProjection(m_projectionCode))
        return fail(CLoadStr(TextNoProjection), 17);
    // Missing values are looked for before anything is set, and the first gap ends the attempt, so
    // the user is told about one field at a time.
    for (const auto& field : m_projectionFields)
        if (!field->HasValue())
            return fail(CLoadStr(TextProjectionValue) + field->GetFullLabel(), field->GetId());
    if (m_datumTechnique == -1 || !CGeoCoordSys::IsEditableDatumTechnique(m_datumTechnique))
        return fail(CLoadStr(TextNoTechnique), 114);
    for (const auto& field : m_datumFields)
        if (!field->HasValue())
            return fail(CLoadStr(TextDatumValue) + field->GetFullLabel(), field->GetId());
    for (const auto& field : m_ellipsoidFields)
        if (!field->HasValue())
            return fail(CLoadStr(TextEllipsoidValue) + field->GetFullLabel(), field->GetId());

    QList<int> ids;
    QList<double> values;
    // Only now do the values go into the definition, each group together with the code it belongs
    // to.
    CollectValues(m_projectionSection, ids, values);
    if (!m_newSystem->SetProjectionParameters(m_projectionCode, ids, values))
        return fail(CLoadStr(TextNoProjection), 17);
    ids.clear();
    values.clear();
    CollectValues(m_datumSection, ids, values);
    if (!m_newSystem->SetDatumParameters(m_datumTechnique, ids, values))
        return fail(CLoadStr(TextNoTechnique), 114);
    ids.clear();
    values.clear();
    CollectValues(m_ellipsoidSection, ids, values);
    m_newSystem->SetEllipsoidParameters(ids, values);

    QList<int> errorIds;
    QStringList messages;
    if (!m_newSystem->Check(errorIds, messages) && !messages.isEmpty())
        return fail(messages.first(), errorIds.value(0));
    return 1;
}

void CGeocsDetailsDlg::FocusRow(COptionTreeItem* row)
{
    // Null is accepted, because a section can be empty and a field can be without a row.
    if (!row)
        return;
    row->Select(TRUE);
    m_tree.SetSelectedItem(row);
    m_tree.EnsureVisible(row);
    m_tree.SetFocus();
}

void CGeocsDetailsDlg::SelectErrorItem(int id)
{
    // The old selection is cleared first, so that only the row in error ends up marked.
    m_tree.SelectItems(nullptr, FALSE);
    m_tree.SetSelectedItem(nullptr);
    auto firstRow = [](COptionTreeItem* section) { return section ? section->GetFirstChild() : nullptr; };
    switch (id) {
    case GEOCS_KEYNAME: m_keyBox.SetFocus(); break;
    case GEOCS_DESCRIPTION: m_descriptionBox.SetFocus(); break;
    case 17:
    case GEOCS_DEFINITION: FocusRow(firstRow(m_projectionSection)); break;
    case GEOCS_TECHNIQUE:
    case 114: FocusRow(firstRow(m_datumSection)); break;
    case GEOCS_AXES_ORDER: FocusRow(firstRow(m_ellipsoidSection)); break;
    default:
        // Other ids are looked up among the parameter fields; an id that no field has moves the
        // focus nowhere.
        if (CGeocsField* field = FindField(id))
            FocusRow(field->GetTreeItem());
        break;
    }
}

void CGeocsDetailsDlg::OnOK()
{
    // The boxes are read before anything else, because BuildDefinition takes both texts from the
    // members.
    m_keyName = m_keyBox.GetWindowText();
    m_description = m_descriptionBox.GetWindowText();
    // In view mode nothing is built or stored, and OK merely closes the dialog.
    const bool editable = !IsViewMode() && (!m_shown || IsEditable());
    if (editable) {
        QString message;
        int id = 0;
        if (!BuildDefinition(message, id)) {
            CPrompt(CLoadStr(TextDefinitionError), this).ShowMessage(message);
            // The dialog stays open with the entries intact and the focus on the place to correct.
            SelectErrorItem(id);
            return;
        }
        QString error;
        if (!m_newSystem->Update(&error)) {
            CPrompt(CLoadStr(TextStoreFailed), this).ShowMessage(error.isEmpty() ? CLoadStr(TextNothingToStore) : error);
            // The definition could not be stored, so it is dropped, and GetNewSystem cannot hand
            // out something the dictionaries do not hold.
            delete m_newSystem;
            m_newSystem = nullptr;
            return;
        }
        m_bStored = 1;
        // The notice concerns a change to an existing system, so a new definition and a copy
        // opened with view A at 0 go without it.
        if (m_shown && (m_viewA == 1 || m_bCopy == 0))
            CPrompt(CLoadStr(TextEdit), this).ShowNotice(CLoadStr(TextRestart));
    }
    CXGDialog::OnOK();
}
