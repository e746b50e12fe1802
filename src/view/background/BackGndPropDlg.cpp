/*
 * Two modal dialogs that edit one RecTree in place: the file flag of a DXF layer, or the value of
 * an image layer. DoModal keeps the record pointer, OnInitDialog creates the controls and fills
 * them from the record, OnPaint places them, and OnOK writes one member back before it closes the
 * dialog. Nothing is applied to the scene here; the caller acts on the changed record. The record
 * is borrowed and must outlive the modal call.
 */
#include "view/background/BackGndPropDlg.h"

#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/background/BackgroundHost.h"

#include <algorithm>

namespace {

enum Text {
    TextDxfTitle = 15004,
    TextImageTitle = 15005,
    TextName = 92042,
    TextFileFlag = 92043,
    TextValue = 92044,
    TextSize = 92045,
    TextUpperLeftN = 92046,
    TextUpperLeftE = 92047,
    TextLowerRightE = 92048,
    TextLowerRightN = 92049,
    TextRange = 92050,
};

constexpr int ValueMin = 0;
constexpr int ValueMax = 100;

// FieldIds, FieldTexts and the texts in OnInitDialog are parallel: one index means one field in
// all three, so reorder them together. The upper left corner lists north first, the lower right
// one east first. The length 6 has to match FieldCount, which is private to the dialog and can't
// be named here.
constexpr UINT FieldIds[6] = {CBackGndImageDlg::IdName,        CBackGndImageDlg::IdSize,
                              CBackGndImageDlg::IdUpperLeftN,  CBackGndImageDlg::IdUpperLeftE,
                              CBackGndImageDlg::IdLowerRightE, CBackGndImageDlg::IdLowerRightN};
constexpr int FieldTexts[6] = {TextName, TextSize, TextUpperLeftN, TextUpperLeftE, TextLowerRightE, TextLowerRightN};

// Without a units object the number is shown bare with three decimals, so 12.5 gives "12.500".
QString Length(double metres)
{
    CSurveyUtility* units = backgroundHost().Units();
    return units ? units->FormatLength(metres, 0, 1, 0, -1) : QString::number(metres, 'f', 3);
}

} // namespace

// ---------------------------------------------------------------- DXF file

CBackGndDXFDlg::CBackGndDXFDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CBackGndDXFDlg::~CBackGndDXFDlg() = default;

// The record is set before the base call because the handlers read it while the dialog runs. With
// null the dialog gets no record data and OK writes nothing.
int CBackGndDXFDlg::DoModal(RecTree* record)
{
    m_record = record;
    return CXGDialog::DoModal();
}

BOOL CBackGndDXFDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextDxfTitle));
    SetHelpPage(QStringLiteral("DXF_Layer_Manager.htm"));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    // Controls start with empty rectangles; OnPaint gives them their place.
    m_nameLabel.Create(this, CRect(), UINT(-1));
    m_nameLabel.SetWindowText(CLoadStr(TextName));
    m_name.Create(this, CRect(), IdName);
    m_fileFlag.Create(this, CRect(), IdFileFlag);
    m_fileFlag.SetWindowText(CLoadStr(TextFileFlag));
    if (m_record) {
        m_name.SetWindowText(m_record->name);
        m_fileFlag.SetCheck(m_record->fileFlag);
    }
    SetLayoutNeeded(true);
    return TRUE;
}

void CBackGndDXFDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4), row = DlgScaleY(22);
    // With a client width of 308 and a gap of 4, width is 300: the label takes 100 and the name
    // 200.
    const int width = client.Width() - 2 * gap, label = width / 3;
    int y = client.top + GetHeaderHeight() + gap;
    m_nameLabel.MoveWindow(client.left + gap, y, label, row);
    m_name.MoveWindow(client.left + gap + label, y, width - label, row);
    y += row + gap;
    m_fileFlag.MoveWindow(client.left + gap, y, width, row);
}

void CBackGndDXFDlg::OnOK()
{
    // The name is shown only; the flag is what the dialog edits.
    if (m_record)
        m_record->fileFlag = m_fileFlag.GetCheck();
    CXGDialog::OnOK();
}

// ---------------------------------------------------------------- image

CBackGndImageDlg::CBackGndImageDlg(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CBackGndImageDlg::~CBackGndImageDlg() = default;

int CBackGndImageDlg::DoModal(RecTree* record)
{
    m_record = record;
    return CXGDialog::DoModal();
}

// The value has its own control outside m_fields, so it is answered first. An unknown id gives a
// null string, which isEmpty() can't tell from a blank field.
QString CBackGndImageDlg::FieldText(UINT id) const
{
    if (id == IdValue)
        return m_value.GetWindowText();
    for (int i = 0; i < FieldCount; ++i)
        if (FieldIds[i] == id)
            return m_fields[i].GetWindowText();
    return QString();
}

BOOL CBackGndImageDlg::OnInitDialog()
{
    SetTitle(CLoadStr(TextImageTitle));
    SetHelpPage(QStringLiteral("DXF_Layer_Manager.htm"));
    SetButtonLayout(1);
    CXGDialog::OnInitDialog();
    m_valueLabel.Create(this, CRect(), UINT(-1));
    m_valueLabel.SetWindowText(CLoadStr(TextValue));
    m_value.Create(this, CRect(), IdValue);
    m_value.Init(CEditEx::StyleLimit256, nullptr);
    m_spin.Create(this, CRect(), IdSpin);
    // The spin button needs m_value created first. Its range doesn't replace the check of typed
    // text in OnOK.
    m_spin.SetBuddy(&m_value);
    m_spin.SetRange(ValueMin, ValueMax);
    for (int i = 0; i < FieldCount; ++i) {
        m_labels[i].Create(this, CRect(), UINT(-1));
        m_labels[i].SetWindowText(CLoadStr(FieldTexts[i]));
        m_fields[i].Create(this, CRect(), FieldIds[i]);
    }
    if (m_record) {
        // Y is the north coordinate and X the east one, in the order of FieldIds.
        const QString texts[FieldCount] = {
            m_record->name,
            QStringLiteral("%1 x %2").arg(m_record->imageWidth).arg(m_record->imageHeight),
            Length(m_record->upperLeft.GetY()),
            Length(m_record->upperLeft.GetX()),
            Length(m_record->lowerRight.GetX()),
            Length(m_record->lowerRight.GetY()),
        };
        for (int i = 0; i < FieldCount; ++i)
            m_fields[i].SetWindowText(texts[i]);
        m_value.SetWindowText(QString::number(m_record->imageValue));
    }
    SetLayoutNeeded(true);
    return TRUE;
}

void CBackGndImageDlg::OnPaint(CDC& dc)
{
    CXGDialog::OnPaint(dc);
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4), row = DlgScaleY(22);
    const int width = client.Width() - 2 * gap, label = width * 2 / 5;
    // The spin button's width comes out of the edit, so the two meet: with client width 508, gap 4
    // and spin 18, the edit runs from 204 to 486, where the button starts.
    const int spin = DlgScaleX(18);
    int y = client.top + GetHeaderHeight() + gap;
    m_valueLabel.MoveWindow(client.left + gap, y, label, row);
    m_value.MoveWindow(client.left + gap + label, y, width - label - spin, row);
    m_spin.MoveWindow(client.right - gap - spin, y, spin, row);
    y += row + gap;
    for (int i = 0; i < FieldCount; ++i) {
        m_labels[i].MoveWindow(client.left + gap, y, label, row);
        m_fields[i].MoveWindow(client.left + gap + label, y, width - label, row);
        y += row + gap;
    }
}

void CBackGndImageDlg::OnOK()
{
    bool ok = false;
    const int value = m_value.GetWindowText().trimmed().toInt(&ok);
    // Blank text, "12.5" and numbers too large for an int clear ok; "101" fails the range, while "
    // 40 " passes once trimmed. A refusal returns before the base OnOK, so the dialog stays open,
    // the record keeps its value and the text is selected for retyping.
    if (!ok || value < ValueMin || value > ValueMax) {
        CPrompt prompt(GetTitle(), this);
        prompt.ShowMessage(CLoadStr(TextRange).arg(ValueMin).arg(ValueMax));
        m_value.SetFocus();
        m_value.SetSel(0, -1);
        return;
    }
    if (m_record)
        m_record->imageValue = value;
    CXGDialog::OnOK();
}
