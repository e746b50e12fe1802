/*
 * Offers the attribute fields of a Shapefile in a drop-down list and keeps the index of the chosen
 * one. SetFields has to be called before the dialog is shown, since OnInitDialog fills the list
 * from it, and OnOK stores the choice.
 */
#include "linework/shapefile/ImportShapeDlg.h"

#include "linework/shapefile/ShapeReader.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"

CImportShapeDlg::CImportShapeDlg(CWnd* parent) : CLayoutDialog(TemplateId, parent) {}

CImportShapeDlg::~CImportShapeDlg() = default;

void CImportShapeDlg::SetFields(const std::vector<CShapeDBFRecordInfo>* fields, const QString& shapeTypeName)
{
    // Only the pointer is kept, so the caller's vector must outlive the filling of the list.
    m_fields = fields;
    m_typeName = shapeTypeName;
}

BOOL CImportShapeDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    m_prompt.Create(this, CRect(), IdPrompt, CLoadStr(TextPrompt).arg(m_typeName));
    // The height covers the box and its dropped-down list.
    m_fieldBox.Create(this, CRect(0, 0, DlgScaleX(100), DlgScaleY(130)), IdField);
    CXGDialog::OnInitDialog();
    m_fieldBox.ResetContent();
    m_fieldBox.AddItem(CLoadStr(TextNoField), -1);
    if (m_fields)
        for (size_t i = 0; i < m_fields->size(); ++i)
            m_fieldBox.AddItem((*m_fields)[i].name, int(i));
    m_fieldBox.SetCurSel(0);
    return TRUE;
}

void CImportShapeDlg::DoDataExchange(bool save)
{
    // The entry for no field sits at position 0, so list positions are one above field indexes:
    // position 2 is field 1, and position 0 gives -1.
    if (save)
        m_chosen = m_fieldBox.GetCurSel() - 1;
    else
        m_fieldBox.SetCurSel(m_chosen + 1);
}

void CImportShapeDlg::OnOK()
{
    DoDataExchange(true);
    EndDialog(IDOK);
}

void CImportShapeDlg::layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    int y = client.top + GetHeaderHeight() + DlgScaleY(6);
    const int width = client.Width() - 2 * gap;
    m_prompt.MoveWindow(client.left + gap, y, width, DlgScaleY(40));
    y += DlgScaleY(44);
    m_fieldBox.SetWindowPos(client.left + gap, y, width, DlgScaleY(22));
}
