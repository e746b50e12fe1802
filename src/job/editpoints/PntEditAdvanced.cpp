/*
 * Edits a point's role, DTM attribute, survey type, geometry and zone, and shows its time stamp.
 * OnInitDialog loads the controls from the members through Fill, and OnOK writes them back through
 * Take once the zone text has passed its check. Until then the members keep their old values, so
 * leaving without OK changes none of them here. The fields are placed during painting, after the
 * base class has drawn.
 */
#include "job/editpoints/PntEditAdvanced.h"

#include <QLabel>
#include <cmath>

#include "job/editpoints/EditPointsHost.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"

// These tables hold the stored values in display order. A row's position is not its value: the
// second role entry stands for 5, and the third DTM entry for 12.
const int CPntEditAdvanced::RoleOrder[9] = {0, 5, 4, 7, 1, 3, 8, 2, 6};
const int CPntEditAdvanced::DtmOrder[4] = {0, 1, 12, 2};
const int CPntEditAdvanced::SurveyTypeOrder[4] = {0, 2, 1, 3};
const int CPntEditAdvanced::GeometryOrder[3] = {0, 1, 2};

namespace {

// Taking the table by reference lets the compiler deduce N, so the loop always matches the table's
// length.
template <size_t N>
void Fill(CComboBox& box, const int (&values)[N], QString (*name)(int), int current)
{
    box.ResetContent();
    int chosen = -1;
    for (size_t i = 0; i < N; ++i) {
        const int index = box.AddString(name(values[i]));
        // The value travels as item data at the index AddString returned, which keeps text and
        // value together wherever the box puts the entry.
        box.SetItemData(index, values[i]);
        if (values[i] == current)
            chosen = index;
    }
    // A current value that is not in the table leaves chosen at -1, and the box opens with no
    // selection.
    box.SetCurSel(chosen);
}

void Take(const CComboBox& box, int& member)
{
    const int sel = box.GetCurSel();
    // With nothing selected the member keeps its value, so a value the table does not list
    // survives OK unless the user picks another.
    if (sel != CB_ERR)
        member = int(box.GetItemData(sel));
}

} // namespace

CPntEditAdvanced::CPntEditAdvanced(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CPntEditAdvanced::~CPntEditAdvanced() = default;

BOOL CPntEditAdvanced::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("Store_Edit_Points.htm"));
    const struct
    {
        UINT id;
        int text;
    } labels[5] = {{IdLabelRole, TextRole},
                   {IdLabelDtm, TextDtm},
                   {IdLabelSurveyType, TextSurveyType},
                   {IdLabelGeometry, TextGeometry},
                   {IdLabelZone, TextZone}};
    for (int i = 0; i < 5; ++i)
        m_labels[i].Create(this, CRect(), labels[i].id, CLoadStr(labels[i].text));
    m_role.Create(this, CRect(), IdRole);
    m_dtm.Create(this, CRect(), IdDtm);
    m_surveyType.Create(this, CRect(), IdSurveyType);
    m_geometry.Create(this, CRect(), IdGeometry);
    m_zone.Create(this, CRect(), IdZone);
    m_timeStamp.Create(this, CRect(), IdTimeStamp);
    CXGDialog::OnInitDialog();

    Fill(m_role, RoleOrder, &CQVBaseApp::GetCgPntStringRole, m_nRole);
    Fill(m_dtm, DtmOrder, &CQVBaseApp::GetCgPntStringDTM, m_nDtmAttribute);
    Fill(m_surveyType, SurveyTypeOrder, &CQVBaseApp::GetCgPntStringPnt, m_nSurveyPointType);
    Fill(m_geometry, GeometryOrder, &CQVBaseApp::GetCgPntStringGeometry, m_nGeometry);
    m_zone.Init(0x100);
    m_zone.SetWindowText(QString::asprintf("%d", m_nZone));
    for (int i = 0; i < 5; ++i)
        m_labels[i].SetWindowText(CLoadStr(labels[i].text));
    m_timeStamp.SetWindowText(m_strTimeStamp);
    m_relayout = true;
    return TRUE;
}

void CPntEditAdvanced::OnOK()
{
    // A zone that is not a number is refused rather than stored as 0; an
    // empty field still means zone 0.
    const QString zoneText = m_zone.GetWindowText().trimmed();
    bool ok = false;
    CSurveyUtility own;
    CSurveyUtility* util = editPointsHost().Utility();
    // A local utility does the parsing when the host has none, so the zone check works without the
    // program as well.
    const double zone = (util ? util : &own)->ParseNumber(zoneText, &ok);
    // This check stands before the first Take, so a refused zone leaves all members as they were
    // and the dialog open for correction.
    if (!zoneText.isEmpty() && !ok) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextZoneNotNumber).arg(zoneText));
        m_zone.SetFocus();
        return;
    }
    Take(m_role, m_nRole);
    Take(m_dtm, m_nDtmAttribute);
    Take(m_surveyType, m_nSurveyPointType);
    Take(m_geometry, m_nGeometry);
    // Fractions are cut toward zero: 12.9 gives 12 and -3.7 gives -3. The finite and range tests
    // come before the cast because converting a double outside int's range is undefined; such a
    // number, 3000000000 for example, becomes 0.
    m_nZone = ok && std::isfinite(zone) && std::fabs(zone) < 2147483647.0 ? int(std::trunc(zone)) : 0;
    CXGDialog::OnOK();
}

void CPntEditAdvanced::OnPaint(CDC& dc)
{
    // Read before the base class paints, which may clear the need; m_relayout covers the first
    // paint after initialisation.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

void CPntEditAdvanced::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(6);
    const int vgap = DlgScaleY(4);
    const int line = DlgScaleY(20);
    const int labelW = DlgScaleX(110);
    const int x = client.left + gap + labelW + gap;
    // The field takes the width left over. Before scaling it starts 122 from the left edge, so a
    // client width of 240 leaves 112.
    const int fieldW = client.right - gap - x;
    int y = client.top + GetHeaderHeight() + vgap;
    // Same order as the labels in OnInitDialog, because one index places both.
    CWnd* fields[5] = {&m_role, &m_dtm, &m_surveyType, &m_geometry, &m_zone};
    for (int i = 0; i < 5; ++i) {
        if (auto* text = qobject_cast<QLabel*>(m_labels[i].GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_labels[i].MoveWindow(client.left + gap, y, labelW, line);
        // Combo boxes are given six lines of height, yet y moves on by a single line and gap, 24
        // before scaling, so the rows stay evenly spaced.
        if (auto* box = dynamic_cast<CComboBox*>(fields[i]))
            box->PlaceWindow(x, y, fieldW, line * 6);
        else
            fields[i]->MoveWindow(x, y, fieldW, line);
        y += line + vgap;
    }
    m_timeStamp.MoveWindow(client.left + gap, y, client.Width() - 2 * gap, line);
}
