/*
 * Edits the stations and description of a station equation as texts backed by two numbers, the
 * internal and the ahead station. The back station has no number of its own: it is derived from
 * the internal one, so typing either of them rewrites the other. Init sets the values and forms
 * the texts; leaving a station field or pressing OK reads the controls, runs Check and writes the
 * texts back. Apply passes the texts, not the numbers, to the equation.
 */
#include "roads/StaEqEditor.h"

#include <QLabel>
#include <cstdlib>

#include "design/AlignmentQV.h"
#include "platform/mfc/MoreControls.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/StaEquation.h"
#include "ui/dialogs/DialogHost.h"

namespace {

// Both message tables are indexed by Field. Entry 0 is a filler for FieldNone, with which
// CheckCharacters is not called.
constexpr int kTextEmpty[] = {0, 16155, 16156, 16157};
constexpr int kTextBadCharacters[] = {0, 16158, 16159, 16160};
constexpr int kTextLabels[] = {91928, 91929, 91930, 91931};

// The leading number of the text, as the C library reads it.
double leadingNumber(const QString& text)
{
    // strtod stops at the first character that does not fit, so callers take the plus signs out
    // first: "12+34.5" would read as 12, while "1234.5" gives the whole station.
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

} // namespace

CStaEqEditor::CStaEqEditor(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

CStaEqEditor::~CStaEqEditor() = default;

void CStaEqEditor::Init(AlignmentQV* alignment, StaEquation* equation, double station)
{
    m_alignment = alignment;
    m_equation = equation;
    if (equation) {
        m_internal = equation->hasValue_StaInternal() ? equation->getStaInternal() : station;
        // An equation without an ahead station starts with ahead equal to internal, that is,
        // without a jump.
        m_ahead = equation->hasValue_StaAhead() ? equation->getStaAhead() : m_internal;
        m_descText = equation->hasValue_Desc() ? equation->getDesc() : QString();
        m_new = 0;
    } else {
        m_internal = station;
        m_ahead = station;
        m_descText.clear();
        m_new = 1;
    }
    // The flags must be 1 before Check, which forms the text of a station just when its flag is
    // set. Check can run before the controls exist, because it tests the error line for creation.
    m_internalValid = m_backValid = m_aheadValid = 1;
    Check(FieldNone);
}

int CStaEqEditor::Apply(StaEquation* equation) const
{
    if (!equation)
        return 0;
    return equation->AssignFromXML(m_internalText, m_aheadText, m_descText);
}

bool CStaEqEditor::IsValid(int field) const
{
    switch (field) {
    case FieldInternal: return m_internalValid == 1;
    case FieldBack: return m_backValid == 1;
    case FieldAhead: return m_aheadValid == 1;
    // FieldNone asks for the three stations together, the condition for closing with OK.
    default: return m_internalValid == 1 && m_backValid == 1 && m_aheadValid == 1;
    }
}

QString CStaEqEditor::CheckCharacters(int field, const QString& text)
{
    QString stripped = text;
    stripped.remove(QLatin1Char('+'));
    stripped = stripped.trimmed();
    // Plus signs are gone by now, so a text of nothing but plus signs and blanks counts as empty.
    if (stripped.isEmpty())
        return CLoadStr(kTextEmpty[field]);
    for (const QChar c : stripped) {
        if (!QStringLiteral("0123456789.+-").contains(c))
            return CLoadStr(kTextBadCharacters[field]);
    }
    return QString();
}

bool CStaEqEditor::Check(int field)
{
    // The equation under edit is handed to the conversion, null for a new one. Without an
    // alignment the back station equals the internal one.
    const auto backAt = [this](double internal) {
        const double display = m_alignment ? m_alignment->InternalToDisplayStation(internal, 1, m_equation) : internal;
        return AlignmentQV::StationText(display);
    };
    QString message;
    // With no changed field the valid texts are formed again from the numbers, while an invalid
    // one stays as typed so that the user can correct it.
    if (field == FieldNone) {
        if (m_internalValid)
            m_internalText = AlignmentQV::StationText(m_internal);
        if (m_backValid)
            m_backText = backAt(m_internal);
        if (m_aheadValid)
            m_aheadText = AlignmentQV::StationText(m_ahead);
    } else {
        // Text and flag are references to the members, so the assignments in the switch below show
        // through them. A text that fails leaves its number at the last good value.
        QString& text = field == FieldInternal ? m_internalText : field == FieldBack ? m_backText : m_aheadText;
        int& valid = field == FieldInternal ? m_internalValid : field == FieldBack ? m_backValid : m_aheadValid;
        message = CheckCharacters(field, text);
        valid = message.isEmpty() ? 1 : 0;
        if (valid) {
            QString stripped = text;
            stripped.remove(QLatin1Char('+'));
            switch (field) {
            case FieldInternal:
                m_internal = leadingNumber(stripped);
                m_internalText = AlignmentQV::StationText(m_internal);
                // A new internal station replaces the back text, so an earlier error in the back
                // field is settled too.
                m_backText = backAt(m_internal);
                m_backValid = 1;
                break;
            case FieldBack: {
                double internal = 0.0;
                // The alignment gets the text with its plus signs, since a back station is a
                // display station that has to be translated to an internal one.
                if (m_alignment && m_alignment->ParseStation(text, &internal, &message)) {
                    m_internal = internal;
                    m_internalValid = 1;
                    m_internalText = AlignmentQV::StationText(m_internal);
                    m_backText = backAt(m_internal);
                } else {
                    // Takes back the flag granted by the character test: well-formed digits can
                    // still name a station the alignment does not accept.
                    valid = 0;
                    if (!m_alignment)
                        message = CLoadStr(kTextBadCharacters[FieldBack]);
                }
                break;
            }
            case FieldAhead:
                m_ahead = leadingNumber(stripped);
                m_aheadText = AlignmentQV::StationText(m_ahead);
                break;
            default: break;
            }
        }
    }
    const bool passed = IsValid(FieldNone);
    if (m_errorLine.IsCreated()) {
        // The line is emptied once all three stations pass. A correct field therefore does not
        // erase the message about another one that is still wrong.
        if (!message.isEmpty())
            m_errorLine.SetWindowText(message);
        else if (passed)
            m_errorLine.SetWindowText(QString());
    }
    return passed;
}

void CStaEqEditor::ReadFields()
{
    // Before the controls exist the texts from Init must stay, not be overwritten with empty ones.
    if (!m_internalEdit.IsCreated())
        return;
    m_internalText = m_internalEdit.GetWindowText();
    m_backText = m_backEdit.GetWindowText();
    m_aheadText = m_aheadEdit.GetWindowText();
    m_descText = m_descEdit.GetWindowText();
}

void CStaEqEditor::WriteFields()
{
    if (!m_internalEdit.IsCreated())
        return;
    m_internalEdit.SetWindowText(m_internalText);
    m_backEdit.SetWindowText(m_backText);
    m_aheadEdit.SetWindowText(m_aheadText);
    m_descEdit.SetWindowText(m_descText);
}

void CStaEqEditor::OnFieldLeft(int field)
{
    const QString before = field == FieldInternal ? m_internalText : field == FieldBack ? m_backText : m_aheadText;
    ReadFields();
    const QString after = field == FieldInternal ? m_internalText : field == FieldBack ? m_backText : m_aheadText;
    // An untouched field is not parsed again, so a number with more digits than its text shows is
    // not replaced by the shortened reading.
    Check(after != before ? field : FieldNone);
    WriteFields();
}

BOOL CStaEqEditor::OnInitDialog()
{
    SetTitle(CLoadStr(m_new ? TextNewTitle : TextEditTitle));
    SetButtonLayout(1);
    CEditEx* edits[] = {&m_internalEdit, &m_backEdit, &m_aheadEdit, &m_descEdit};
    const UINT ids[] = {IdInternal, IdBack, IdAhead, IdDescription};
    for (int i = 0; i < 4; ++i) {
        m_labels[i].Create(this, CRect(), 0, CLoadStr(kTextLabels[i]));
        edits[i]->Create(this, CRect(), ids[i]);
    }
    m_errorLine.Create(this, CRect(), IdError);
    CXGDialog::OnInitDialog();
    // Captions level with the middle of their fields.
    for (CStaticEx& label : m_labels)
        if (auto* w = qobject_cast<QLabel*>(label.GetWidget()))
            w->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (CEditEx* e : edits)
        e->Init(CEditEx::StyleLimit256);
    // Forms the texts once more now that the controls exist to receive them.
    Check(FieldNone);
    WriteFields();
    m_layoutDirty = true;
    m_internalEdit.SetFocus();
    // FALSE, by the MFC convention, because the focus was set here.
    return FALSE;
}

void CStaEqEditor::OnOK()
{
    // A field still being typed in counts as left.
    const QString internal = m_internalText, back = m_backText, ahead = m_aheadText;
    ReadFields();
    if (m_internalText != internal)
        Check(FieldInternal);
    if (m_backText != back)
        Check(FieldBack);
    if (m_aheadText != ahead)
        Check(FieldAhead);
    // The closing pass brings no message of its own, so on failure the one from the checks above
    // stays and the dialog remains open.
    const bool passed = Check(FieldNone);
    WriteFields();
    if (passed)
        CXGDialog::OnOK();
}

LRESULT CStaEqEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Edit controls report a lost focus in the high word of WM_COMMAND. The description has no
    // case here, since it has no rule to check; ReadFields picks it up with the others.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        switch (LOWORD(wParam)) {
        case IdInternal: OnFieldLeft(FieldInternal); return 0;
        case IdBack: OnFieldLeft(FieldBack); return 0;
        case IdAhead: OnFieldLeft(FieldAhead); return 0;
        default: break;
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CStaEqEditor::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_layoutDirty) {
        Layout();
        m_layoutDirty = false;
    }
}

void CStaEqEditor::Layout()
{
    if (!m_internalEdit.IsCreated())
        return;
    CRect area = GetClientRect();
    LayoutControls(area);
    const int gap = DlgScaleX(4);
    const int line = DlgScaleY(22);
    // Captions take two fifths of the width: of 500 pixels, 200 go to the caption column.
    const int labelWidth = area.Width() * 2 / 5;
    CEditEx* edits[] = {&m_internalEdit, &m_backEdit, &m_aheadEdit, &m_descEdit};
    int y = area.top + gap;
    for (int i = 0; i < 4; ++i) {
        m_labels[i].MoveWindow(area.left + gap, y, labelWidth - gap, line);
        edits[i]->MoveWindow(area.left + labelWidth + gap, y, area.Width() - labelWidth - 2 * gap, line);
        y += line + gap;
    }
    // The message gets the height that is left, but at least one line in a low window.
    m_errorLine.MoveWindow(area.left + gap, y, area.Width() - 2 * gap, qMax(line, area.bottom - gap - y));
}
