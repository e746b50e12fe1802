/*
 * Edits one reflector target in place, or fills a fresh one and hands it to the target list.
 * SetTarget chooses the target, and OnInitDialog fits the lists, labels and help page to the
 * instrument family. Leaving a constant field writes its value straight to the target, after which
 * ShowConstants refreshes the fields from there. OnOK parses the constants again, has the name
 * checked, stores type and kind, and adds a new target to the collection as its last step.
 */
#include "measure/entry/NewTargetDlg.h"

#include "platform/mfc/DynamicCreate.h"
#include "totalstation/T2.h"
#include "totalstation/config/Target.h"
#include "totalstation/config/TargetCollection.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

#include <algorithm>
#include <charconv>

namespace {

// These numbers go into the list as item data and are read back with GetSelData, because position
// and kind differ: the seventh entry, at index 6, is kind 9.
const int kKinds[] = {0, 1, 2, 3, 4, 5, 9};

QString millimetres(double value)
{
    // One decimal with a point whatever the locale, which is a form ParseConstant accepts: 0 gives
    // "0.0".
    return QString::number(value, 'f', 1);
}

} // namespace

CNewTargetDlg::CNewTargetDlg(CWnd* pParent) : CEntryDialog(TemplateFor(TemplatePortrait, TemplateLandscape), pParent)
{
}

CNewTargetDlg::~CNewTargetDlg() = default;

CWnd* CNewTargetDlg::CreateObject()
{
    return new CNewTargetDlg();
}

void CNewTargetDlg::RegisterClass()
{
    RegisterDynamicClass(QString::fromLatin1(INewTargetDialog::ClassName), &CNewTargetDlg::CreateObject);
}

// m_target points either to the caller's target, which has to outlive the dialog, or to the one
// held by m_own. The two cases exclude each other, so m_own is emptied when an existing target is
// edited.
void CNewTargetDlg::SetTarget(CTargetCollection* collection, CTarget* target, int renameAllowed)
{
    m_collection = collection;
    m_renameAllowed = renameAllowed ? 1 : 0;
    m_editing = target ? 1 : 0;
    if (target) {
        m_own.reset();
        m_target = target;
    } else {
        m_own = std::make_unique<CTarget>();
        m_target = m_own.get();
    }
}

bool CNewTargetDlg::ParseConstant(const QString& typed, double* value)
{
    // Lower case first, so that "MM" passes as "mm". A space is not in the permitted set, so "5
    // mm" is refused while "5mm" is accepted.
    const QString text = typed.toLower();
    for (const QChar c : text)
        if (!QStringLiteral("0123456789.+-m").contains(c))
            return false;
    if (text.count(QLatin1Char('.')) > 1)
        return false;
    const int plus = text.indexOf(QLatin1Char('+'));
    const int minus = text.indexOf(QLatin1Char('-'));
    // A sign may stand at index 0 or be absent (-1). "3-4" has its minus at 1 and is refused, and
    // so is "+-5", again for the minus at 1.
    if (plus > 0 || minus > 0)
        return false;
    // Either no m at all or exactly two at the end: "5m" and "m5m" are both refused.
    const int ms = int(text.count(QLatin1Char('m')));
    if (ms != 0 && (ms != 2 || !text.endsWith(QLatin1String("mm"))))
        return false;

    // The number at the start: the run of digits, points and signs.
    QByteArray run;
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('+') && c != QLatin1Char('-'))
            break;
        // The character check above let through ASCII alone, so narrowing to char loses nothing.
        // For "-34.4mm" the run ends up as "-34.4".
        run.append(char(c.unicode()));
    }
    const char* begin = run.constData();
    const char* end = begin + run.size();
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over.
    if (begin != end && *begin == '+')
        ++begin;
    double v = 0.0;
    // A run without a number, as from an empty entry, makes from_chars fail. The value is then 0
    // and the entry still counts as accepted.
    if (std::from_chars(begin, end, v).ec != std::errc())
        v = 0.0;
    if (value)
        *value = v;
    return true;
}

BOOL CNewTargetDlg::OnInitDialog()
{
    // A dialog made by class name may be opened without SetTarget; it then starts as a new target.
    if (!m_target)
        SetTarget(m_collection, nullptr, m_renameAllowed);
    const T2* driver = Driver();
    // Without a driver the family is 0, the same value that offers the reflectorless type below
    // and lets the kind list decide at OK.
    m_family = driver ? driver->GetTargetFamily() : 0;
    const bool relative = IsRelativeFamily(m_family);
    const bool pellago = IsPellagoFamily(m_family);

    SetTitle(CLoadStr(m_editing ? TextTitleEdit : TextTitleNew));
    const QString maker = relative ? QStringLiteral("-Tolvane") : pellago ? QStringLiteral("-Pellago") : QString();
    SetHelpPage((m_editing ? QStringLiteral("Screen-EditTarget") : QStringLiteral("Screen-TM-NewTarget")) + maker
                + QStringLiteral(".htm"));
    SetLeftButton(CLoadStr(TextLeftButton), XGDlg::ImageOk, XGDlg::ImageOkDisabled);
    SetRightButton(CLoadStr(TextRightButton), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);

    m_nameLabel.Create(this, CRect(), IdNameLabel, CLoadStr(TextNameLabel));
    m_name.Create(this, CRect(), IdName);
    m_typeLabel.Create(this, CRect(), IdTypeLabel, CLoadStr(TextTypeLabel));
    m_type.Create(this, CRect(), IdType);
    m_kindLabel.Create(this, CRect(), IdKindLabel, CLoadStr(TextKindLabel));
    m_kind.Create(this, CRect(), IdKind);
    m_constantLabel.Create(this, CRect(), IdConstantLabel, CLoadStr(TextConstantLabel));
    m_constant.Create(this, CRect(), IdConstant);
    m_relativeLabel.Create(this, CRect(), IdRelativeLabel, QString());
    m_relative.Create(this, CRect(), IdRelative);
    CEntryDialog::OnInitDialog();

    const bool nameFixed = m_editing && !m_renameAllowed;
    m_name.EnableWindow(!nameFixed);

    for (int kind : kKinds)
        m_kind.AddItem(CTarget::GetKindName(kind), kind);
    m_kind.SelectByData(CTarget::UserDefinedKind, 1);
    m_kind.EnableWindow(m_family < 1 || m_family > 6);

    m_type.AddItem(CTarget::GetTypeName(CTarget::Prism), CTarget::Prism);
    if (m_family == 0)
        m_type.AddItem(CTarget::GetTypeName(CTarget::Reflectorless), CTarget::Reflectorless);
    // The tape type depends on the instrument or on the target's own manufacturer, so a target of
    // makers 1 to 3 keeps that choice when another instrument is in use.
    const int maker3 = m_target->GetManufacturer();
    if ((m_family >= 1 && m_family <= 3) || (maker3 >= 1 && maker3 <= 3))
        m_type.AddItem(CTarget::GetTypeName(CTarget::Tape), CTarget::Tape);
    m_type.SelectByDataOrFirst(m_target->GetType());

    m_relativeLabel.ShowWindow(relative ? SW_SHOW : SW_HIDE);
    m_relative.ShowWindow(relative ? SW_SHOW : SW_HIDE);
    if (relative) {
        m_relativeLabel.SetWindowText(CLoadStr(TextRelativeLabel));
        m_constantLabel.SetWindowText(CLoadStr(TextConstantTolvane));
    } else if (pellago) {
        m_constantLabel.SetWindowText(CLoadStr(TextConstantPellago));
    }

    // A new target skips this and keeps an empty name and the user-defined kind selected above.
    if (m_editing) {
        m_name.SetWindowText(m_target->GetName());
        m_kind.SelectByDataOrFirst(m_target->GetKind());
    }
    for (CEditEx* e : {&m_name, &m_constant, &m_relative})
        e->Init(CEditEx::StyleLimit256);
    ShowConstants();
    // A name that may not change cannot take the focus; the constant can.
    if (nameFixed) {
        FocusEntry(m_constant);
    } else {
        m_name.SetFocus();
        if (m_renameAllowed || !m_editing)
            m_name.SetSel(0, -1);
    }
    return FALSE;
}

// Writes the target's constants into the fields and remembers the texts, which OnOK compares to
// see what was typed since. A field whose last entry was refused is passed over, so the wrong text
// stays there for the user to correct.
void CNewTargetDlg::ShowConstants()
{
    if (m_constantShown) {
        m_shownConstant = millimetres(m_target->GetPrismConstant());
        m_constant.SetWindowText(m_shownConstant);
    }
    if (IsRelativeFamily(m_family) && m_relativeShown) {
        m_shownRelative = millimetres(m_target->GetRelativeConstant());
        m_relative.SetWindowText(m_shownRelative);
    }
}

void CNewTargetDlg::LeaveConstant(bool relative)
{
    double value = 0.0;
    // The flag follows this parse. After "3x" it is 0, the target keeps its value, and a later
    // valid entry in the other field does not overwrite the "3x".
    const bool ok = ParseConstant((relative ? m_relative : m_constant).GetWindowText(), &value);
    (relative ? m_relativeShown : m_constantShown) = ok ? 1 : 0;
    if (!ok)
        return;
    if (relative)
        m_target->SetRelativeConstant(value);
    else
        m_target->SetPrismConstant(value);
    // Both fields are refreshed, since a change to one constant has to show in the other form too.
    ShowConstants();
}

LRESULT CNewTargetDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS && IsInitialised()) {
        if (LOWORD(wParam) == IdConstant)
            LeaveConstant(false);
        else if (LOWORD(wParam) == IdRelative && IsRelativeFamily(m_family))
            LeaveConstant(true);
    }
    return CEntryDialog::WindowProc(message, wParam, lParam);
}

// Reports the text and puts the focus on the field at fault. The caller must return afterwards so
// that the dialog stays open.
void CNewTargetDlg::Refuse(const QString& text, CEditEx& edit)
{
    CPrompt prompt(CLoadStr(TextErrorTitle), this, 4, 0);
    prompt.ShowMessage(text);
    FocusEntry(edit);
}

void CNewTargetDlg::OnOK()
{
    const bool relative = IsRelativeFamily(m_family);
    const QString constantText = m_constant.GetWindowText();
    const QString relativeText = m_relative.GetWindowText();
    double constant = 0.0;
    // The fields are parsed again here because OK can arrive while a constant is still being
    // typed. Both parses come before the first setter, so a refused constant stops OK before it
    // changes the target.
    if (!ParseConstant(constantText, &constant)) {
        const int hint = relative ? TextHintTolvane : IsPellagoFamily(m_family) ? TextHintPellago : TextHintOther;
        Refuse(CLoadStr(TextBadConstant).arg(CLoadStr(hint)), m_constant);
        return;
    }
    double relativeValue = 0.0;
    if (relative && !ParseConstant(relativeText, &relativeValue)) {
        Refuse(CLoadStr(TextBadConstant).arg(CLoadStr(TextHintRelative)), m_relative);
        return;
    }
    m_target->SetPrismConstant(constant);
    // The relative entry decides unless only the absolute one was changed
    // since they were last shown together (still being typed at OK).
    if (relative && !(constantText != m_shownConstant && relativeText == m_shownRelative))
        m_target->SetRelativeConstant(relativeValue);

    QString error;
    // A target being edited whose name may change is checked as a new one, as its entry in the
    // list will be.
    const int isNew = (!m_editing || m_renameAllowed) ? 1 : 0;
    if (!m_target->SetName(m_name.GetWindowText(), &error, 1, isNew, MaxNameLength, m_collection)) {
        CPrompt prompt(CLoadStr(TextErrorTitle), this, 4, 0);
        prompt.ShowMessage(error);
        m_name.SetFocus();
        return;
    }
    m_target->SetType(m_type.GetSelData());
    // The list decides the kind with family 0 alone. With other families the target is stored as
    // user-defined, and the setter is called just when the kind differs.
    if (m_family == 0)
        m_target->SetKind(m_kind.GetSelData());
    else if (m_target->GetKind() != CTarget::UserDefinedKind)
        m_target->SetKind(CTarget::UserDefinedKind);

    // An edited target is not added here, even when its name was allowed to change.
    if (!m_editing) {
        // A target the list did not take is not there: the user may change
        // it or cancel, but an OK would claim it was added.
        if (!m_collection || !m_collection->AddTarget(m_target)) {
            CPrompt prompt(CLoadStr(TextTitleNew), this, 4, 0);
            prompt.ShowMessage(CLoadStr(TextNotAdded));
            return;
        }
    }
    CEntryDialog::OnOK();
}

void CNewTargetDlg::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CEntryDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CNewTargetDlg::Layout()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int row = DlgScaleY(24);
    const int left = client.left + gap;
    const int width = client.Width() - 2 * gap;
    int top = client.top + GetHeaderHeight() + DlgScaleY(6);
    const int labelW = std::min(DlgScaleX(130), width / 2);
    const int fieldW = width - labelW - gap;
    // The lambda holds top by reference and moves it down one row per call, so the order of the
    // calls is the order on screen.
    auto place = [&](CStaticEx& label, CWnd& field) {
        PlaceLabel(label, left, top, labelW, row);
        field.MoveWindow(left + labelW + gap, top, fieldW, row);
        top += row + DlgScaleY(4);
    };
    place(m_nameLabel, m_name);
    place(m_typeLabel, m_type);
    place(m_kindLabel, m_kind);
    place(m_constantLabel, m_constant);
    // The relative row comes last, so leaving it out for other families opens no gap.
    if (IsRelativeFamily(m_family))
        place(m_relativeLabel, m_relative);
}
