/*
 * Shows a tolerance mode as an option tree and writes the edits straight into the working profile,
 * so there is no separate copy to discard. BuildTree turns the mode into rows, StoreValues reads
 * the rows back, and Check judges the stored mode instead of the text on screen, which is why
 * storing has to come first. Edit rows that do not apply to the receiver model are not built;
 * their pointers stay null and the reading code passes over them. Changes in the tree and the name
 * field arrive through WindowProc, and the controls are placed while painting.
 */
#include "gnss/config/pages/PageGPSCfgTol.h"
#include "gnss/config/structToleranceG2.h"

#include <QLabel>
#include <QWidget>
#include <cmath>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/pages/PageGPSCfgRef.h"
#include "gnss/core/G2.h"
#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/OptionTreeItemCheckBox.h"
#include "ui/dialogs/OptionTreeItemComboBox.h"
#include "ui/dialogs/OptionTreeItemEdit.h"
#include "ui/dialogs/Prompt.h"

namespace {

constexpr int ImageOk = 594, ImageOkDisabled = 628;

// The number put where the text has its "%d". Texts come from the language
// module, so they are never used as printf formats.
QString WithNumber(const QString& text, int value)
{
    QString out = text;
    const qsizetype at = out.indexOf(QLatin1String("%d"));
    // A text without the marker still shows the number: "Mode" with 2 gives "Mode 2".
    if (at < 0)
        return out + QLatin1Char(' ') + QString::number(value);
    // Replaces the two characters of the first "%d"; a later one would stay as text.
    return out.replace(at, 2, QString::number(value));
}

} // namespace

// The page keeps a reference, so the config must outlive it.
CPageGPSCfgTol::CPageGPSCfgTol(CGPSConfig& config, CWnd* pParent) : CXGDialog(Template, pParent), m_config(config)
{
}

CPageGPSCfgTol::~CPageGPSCfgTol() = default;

// Sets m_index before the dialog runs, because OnInitDialog and the methods after it find their
// data through Mode(). A refused index returns IDCANCEL without opening the page.
int CPageGPSCfgTol::DoModalForMode(int index)
{
    // A damaged index never reaches past the three modes.
    if (index < 0 || index > 2)
        return IDCANCEL;
    m_index = index;
    return DoModal();
}

// The reference is writable even though the method is const: an assignment through it changes the
// working profile at once.
structToleranceG2& CPageGPSCfgTol::Mode() const
{
    return m_config.WorkingProfile.Tolerance[m_index];
}

BOOL CPageGPSCfgTol::OnInitDialog()
{
    // Modes count from 0 in the profile and from 1 on screen, so index 2 is titled with 3.
    SetTitle(WithNumber(CLoadStr(TextTitle), m_index + 1));
    SetButtonLayout(5);
    SetLeftButton(GetDefaultLeftButtonText(), ImageOk, ImageOkDisabled);
    SetHelpPage(QStringLiteral("Tolerance_Modes.htm"));
    m_nameLabel.Create(this, CRect(), IdNameLabel, QStringLiteral("Name"));
    m_name.Create(this, CRect(), IdName);
    CXGDialog::OnInitDialog();
    CRect area = GetClientRect();
    area.DeflateRect(20, 20);
    // Without the tree there is nothing to edit, so the dialog ends with result 1 before any value
    // is loaded.
    if (!m_tree.Create(0, area, this, OT_OPTIONS_SHADEEXPANDCOLUMN | OT_OPTIONS_SHADEROOTITEMS, IdTree)) {
        EndDialog(1);
        return TRUE;
    }
    // Makes the page the receiver of the tree's notifications, which WindowProc passes to
    // OnItemChanged.
    m_tree.SetNotify(TRUE, this);
    m_name.Init(CEditEx::StyleLimit256);
    m_name.SetWindowText(Mode().Description);
    BuildTree();
    return TRUE;
}

// Rebuilds all rows from the mode. The tree is hidden meanwhile and shown again once the sections
// that are off have been closed.
void CPageGPSCfgTol::BuildTree()
{
    PageWaitCursor wait;
    const structToleranceG2& t = Mode();
    const G2ReceiverModel& model = m_config.GetCurrentModel();
    m_tree.ShowWindow(SW_HIDE);
    m_tree.DeleteAllItems();
    // The old rows are gone after DeleteAllItems, so their pointers are cleared first. Later a
    // null pointer tells StoreValues and Check that a row is not shown.
    for (auto*& e : m_edits)
        e = nullptr;
    for (auto*& e : m_times)
        e = nullptr;
    m_postProcess = nullptr;
    m_usage = nullptr;

    // Only a stored 1 ticks the box; other flag values count as off.
    auto heading = [&](COptionTreeItem* parent, int text, int checked) {
        auto* box = static_cast<COptionTreeItemCheckBox*>(
            m_tree.InsertItem(new COptionTreeItemCheckBox(), parent, CLoadStr(text)));
        box->SetRootValueColumn(TRUE);
        box->CreateCheckBoxItem(checked == 1, OT_CHECKBOX_SHOWCHECK);
        return box;
    };
    auto edit = [&](COptionTreeItem* parent, int text, const QString& value) {
        auto* row = static_cast<COptionTreeItemEdit*>(
            m_tree.InsertItem(new COptionTreeItemEdit(), parent, CLoadStr(text)));
        row->CreateEditItem(0, 0, 0);
        row->SetEditText(value);
        return row;
    };

    m_realTime = heading(nullptr, TextRealTime, t.RealTime);
    m_edits[Observations] = edit(m_realTime, TextObservations, QString::asprintf("%d", t.Observations));
    m_solution = static_cast<COptionTreeItemComboBox*>(
        m_tree.InsertItem(new COptionTreeItemComboBox(), m_realTime, CLoadStr(TextSolution)));
    m_solution->CreateComboItem(0);
    const G2* manager = m_config.GetManager();
    // Each code is also a bit mask for what the receiver supports: SolutionTypes 12 is 8 + 4, so
    // the list offers codes 4 and 8.
    for (int code : SolutionOrder) {
        if (!(model.SolutionTypes & std::uint32_t(code)))
            continue;
        const QString text = manager ? manager->GetSolutionTypeText(code, 0) : QString::number(code);
        // The code travels as item data, because its position in the list depends on the receiver
        // model.
        m_solution->SetItemData(m_solution->AddString(text), code);
    }
    m_solution->SelectByData(t.Solution, TRUE);
    if (model.ElevationMask)
        m_edits[Elevation] = edit(m_realTime, TextElevation, QString::asprintf("%d°", t.SVElevation));
    m_edits[Pdop] = edit(m_realTime, TextPdop, QString::asprintf("%.2lf", t.PDOP));
    m_edits[Satellites] = edit(m_realTime, TextSatellites, QString::asprintf("%d", t.SVComputed));
    // Both deviation rows start empty; FormatStdDevs fills them in the job's units below.
    m_edits[StdDevHorz] = edit(m_realTime, TextStdDevHorz, QString());
    m_edits[StdDevVert] = edit(m_realTime, TextStdDevVert, QString());
    m_edits[CorrectionAge] = edit(m_realTime, TextCorrectionAge, QString::asprintf("%.0fs", t.CorrectionAge));

    // Without this section its stored flag, usage and times stay untouched, since StoreValues
    // finds null pointers for them.
    if (model.ReceiverLoggingKind != 0 && model.PostProcessing) {
        m_postProcess = heading(nullptr, TextPostProcess, t.PostProcess);
        m_usage = static_cast<COptionTreeItemComboBox*>(
            m_tree.InsertItem(new COptionTreeItemComboBox(), m_postProcess, CLoadStr(TextUsage)));
        m_usage->CreateComboItem(0);
        for (int i = 0; i < 3; ++i)
            m_usage->SetItemData(m_usage->AddString(CLoadStr(TextUsages[i])), i);
        m_usage->SelectByData(t.PPUsage, TRUE);
        const int times[5] = {t.PPTime4SV, t.PPTime5SV, t.PPTime6SV, t.PPTime7SV, t.PPTime8SV};
        for (int i = 0; i < 5; ++i)
            m_times[i] = edit(m_postProcess, TextTimes[i], WithNumber(CLoadStr(TextTimeFormat), times[i]));
    }

    m_groupHeading = m_tree.InsertItem(new COptionTreeItem(), nullptr, CLoadStr(TextGroup));
    // The order must match the labels below and the flags array in StoreValues, or a box would
    // change another setting.
    const int flags[3] = {t.Override, t.AutoStatistics, t.AutoStore};
    const int labels[3] = {TextOverride, TextAutoStatistics, TextAutoStore};
    for (int i = 0; i < 3; ++i) {
        m_group[i] = static_cast<COptionTreeItemCheckBox*>(
            m_tree.InsertItem(new COptionTreeItemCheckBox(), m_groupHeading, CLoadStr(labels[i])));
        m_group[i]->CreateCheckBoxItem(flags[i] == 1, OT_CHECKBOX_SHOWCHECK);
    }

    // Everything is opened first, then sections that are off are closed. A closed section keeps
    // its row objects, so StoreValues still reads them.
    m_tree.ExpandAll();
    FormatStdDevs();
    if (t.RealTime != 1)
        ShowChildren(m_realTime, false);
    if (m_postProcess && t.PostProcess != 1)
        ShowChildren(m_postProcess, false);
    m_tree.ShowWindow(SW_SHOW);
    m_tree.PostUpdate();
}

void CPageGPSCfgTol::ShowChildren(COptionTreeItem* heading, bool open)
{
    heading->Expand(open ? TRUE : FALSE);
    m_tree.RefreshList();
}

// Deviations are kept in metres and shown in the job's length unit. Without a units object they
// appear as metres with three decimals, 0.0154 as "0.015". Both rows must already exist.
void CPageGPSCfgTol::FormatStdDevs()
{
    const structToleranceG2& t = Mode();
    CSurveyUtilityBase* units = PageUnits();
    const double values[2] = {t.StdDevHorz, t.StdDevVert};
    for (int i = 0; i < 2; ++i) {
        const QString text = units ? units->FormatLength(values[i], 0, UL_Metre, UL_Job, -1)
                                   : QString::asprintf("%.3f", values[i]);
        // Relies on StdDevVert following StdDevHorz directly in EditItem.
        m_edits[StdDevHorz + i]->SetEditText(text);
    }
}

// Copies the rows into the mode without judging ranges, which is left to Check. A missing row or a
// text that cannot be read leaves the earlier value in place.
void CPageGPSCfgTol::StoreValues()
{
    structToleranceG2& t = Mode();
    auto readInt = [](COptionTreeItemEdit* e, int& into) {
        bool ok = false;
        // For a null row ok stays false, so the 0 is never stored.
        const int v = e ? e->GetEditInt(&ok) : 0;
        if (ok)
            into = v;
    };
    if (m_realTime)
        t.RealTime = m_realTime->GetCheck() ? 1 : 0;
    readInt(m_edits[Observations], t.Observations);
    if (m_solution && m_solution->GetCurSel() >= 0)
        t.Solution = int(m_solution->GetItemData(m_solution->GetCurSel()));
    readInt(m_edits[Elevation], t.SVElevation);
    if (COptionTreeItemEdit* e = m_edits[Pdop]) {
        bool ok = false;
        const double v = e->GetEditDouble(&ok);
        // Infinity and NaN are refused here, so the old PDOP remains.
        if (ok && std::isfinite(v))
            t.PDOP = v;
    }
    readInt(m_edits[Satellites], t.SVComputed);
    CSurveyUtilityBase* units = PageUnits();
    for (int i = 0; i < 2; ++i) {
        COptionTreeItemEdit* e = m_edits[StdDevHorz + i];
        if (!e)
            continue;
        bool ok = false;
        // The reverse of FormatStdDevs: text in job units becomes metres. Without a units object
        // the number is taken as metres.
        const double metres = units ? units->RecallDistance(e->GetEditText(), UL_Job, UL_Metre, 1, nullptr, 0, 0, &ok)
                                    : e->GetEditDouble(&ok);
        if (ok && std::isfinite(metres))
            (i == 0 ? t.StdDevHorz : t.StdDevVert) = metres;
    }
    int age = 0;
    bool ageRead = false;
    if (COptionTreeItemEdit* e = m_edits[CorrectionAge])
        age = e->GetEditInt(&ageRead);
    if (ageRead)
        t.CorrectionAge = double(age);
    if (m_postProcess)
        t.PostProcess = m_postProcess->GetCheck() ? 1 : 0;
    if (m_usage && m_usage->GetCurSel() >= 0)
        t.PPUsage = int(m_usage->GetItemData(m_usage->GetCurSel()));
    int* times[5] = {&t.PPTime4SV, &t.PPTime5SV, &t.PPTime6SV, &t.PPTime7SV, &t.PPTime8SV};
    for (int i = 0; i < 5; ++i)
        readInt(m_times[i], *times[i]);
    int* flags[3] = {&t.Override, &t.AutoStatistics, &t.AutoStore};
    for (int i = 0; i < 3; ++i)
        if (m_group[i])
            *flags[i] = m_group[i]->GetCheck() ? 1 : 0;
}

// Reads the mode, so StoreValues must run first. With PDOP 0.5 and 2 satellites, both checks fail
// and the satellite message is returned with its row. The item pointer may be null if the caller
// needs just the message.
int CPageGPSCfgTol::Check(COptionTreeItem** item) const
{
    const structToleranceG2& t = Mode();
    int message = 0;
    COptionTreeItem* at = nullptr;
    // Each failing check replaces the one before: the last is reported.
    auto fail = [&](bool failed, int text, COptionTreeItem* row) {
        if (failed) {
            message = text;
            at = row;
        }
    };
    // No single row is to blame here, so no item is given.
    fail(t.RealTime != 1 && t.PostProcess != 1, TextNothingOn, nullptr);
    if (m_edits[Elevation])
        fail(t.SVElevation < 0 || t.SVElevation > 89, TextBadElevation, m_edits[Elevation]);
    // Written as a negated comparison so that NaN fails too; the deviation checks do the same.
    if (m_edits[Pdop])
        fail(!(t.PDOP >= 1.0), TextBadPdop, m_edits[Pdop]);
    if (m_edits[Satellites])
        fail(t.SVComputed < 3, TextBadSatellites, m_edits[Satellites]);
    if (m_edits[StdDevHorz])
        fail(!(t.StdDevHorz > 0.0), TextBadStdDevHorz, m_edits[StdDevHorz]);
    if (m_edits[StdDevVert])
        fail(!(t.StdDevVert > 0.0), TextBadStdDevVert, m_edits[StdDevVert]);
    if (m_edits[Observations])
        fail(t.Observations < 1, TextBadObservations, m_edits[Observations]);
    // Usage 0 is the one choice accepted while real-time is off. The item is null when the usage
    // row is not shown.
    fail(t.PPUsage != 0 && t.RealTime != 1, TextBadUsage, m_usage);
    if (item)
        *item = at;
    return message;
}

void CPageGPSCfgTol::OnOK()
{
    StoreValues();
    COptionTreeItem* item = nullptr;
    const int message = Check(&item);
    if (message == 0) {
        CXGDialog::OnOK();
        return;
    }
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(CLoadStr(message), QString(), QString(), ImageOk, ImageOkDisabled);
    // Drops the old selection, then selects the failing row and scrolls to it so the user lands on
    // the value to correct.
    if (item) {
        m_tree.SelectItems(nullptr, FALSE);
        item->Select(TRUE);
        m_tree.SetSelectedItem(item);
        m_tree.EnsureVisible(item);
        m_tree.SetFocus();
    }
}

// Leaving this way does not undo edits, as they are already in the working profile.
void CPageGPSCfgTol::OnCancel()
{
    OnOK();
}

// The name reaches the mode here; StoreValues covers the tree rows alone.
void CPageGPSCfgTol::OnNameKillFocus()
{
    StoreValues();
    Mode().Description = m_name.GetWindowText();
}

void CPageGPSCfgTol::OnItemChanged(COptionTreeItem* item)
{
    structToleranceG2& t = Mode();
    if (item && (item == m_realTime || item == m_postProcess)) {
        auto* box = static_cast<COptionTreeItemCheckBox*>(item);
        int& flag = item == m_realTime ? t.RealTime : t.PostProcess;
        const int now = box->GetCheck() ? 1 : 0;
        // Acts only on a real change of state, so a repeated notification does not open or close
        // the section again.
        if (now != flag) {
            flag = now;
            ShowChildren(item, now == 1);
            m_tree.PostUpdate();
        }
    } else if (item && item == m_solution) {
        const int sel = m_solution->GetCurSel();
        // With no selection the stored code stands in, which makes the comparison below a no-op.
        const int code = sel >= 0 ? int(m_solution->GetItemData(sel)) : t.Solution;
        if (code != t.Solution) {
            t.Solution = code;
            m_tree.PostUpdate();
        }
    } else if (item && (item == m_edits[StdDevHorz] || item == m_edits[StdDevVert])) {
        // Storing first lets the row be rewritten in the standard format; a text that could not be
        // read is replaced by the last stored value.
        StoreValues();
        FormatStdDevs();
    }
}

LRESULT CPageGPSCfgTol::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        // Only the common header is read until the sender is known to be the tree; otiItem belongs
        // to the tree's own structure.
        const auto* note = reinterpret_cast<const NMOPTIONTREE*>(lParam);
        if (note->hdr.idFrom == IdTree) {
            if (int(note->hdr.code) == OTN_ITEMCHANGED)
                OnItemChanged(note->otiItem);
            return 0;
        }
    } else if (message == WM_COMMAND && LOWORD(wParam) == IdName && HIWORD(wParam) == EN_KILLFOCUS) {
        OnNameKillFocus();
        return 0;
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageGPSCfgTol::OnPaint(CDC& dc)
{
    // Asked before the base class paints, so the answer reflects the state before that call.
    // m_relayout forces the first layout.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

void CPageGPSCfgTol::Layout()
{
    const CRect client = GetClientRect();
    QWidget* probe = m_name.GetWidget();
    // The row is as tall as the field wants, but at least 16 scaled units.
    const int line = probe ? qMax(probe->sizeHint().height(), DlgScaleY(16)) : DlgScaleY(20);
    const int top = client.top + GetHeaderHeight() + DlgScaleY(4);
    const int left = client.left + DlgScaleX(5);
    int labelWidth = DlgScaleX(60);
    if (auto* label = qobject_cast<QLabel*>(m_nameLabel.GetWidget())) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    }
    // The label is centred on the field's height.
    m_nameLabel.MoveWindow(left, top, labelWidth, line);
    const int fieldLeft = left + labelWidth + DlgScaleX(1);
    m_name.MoveWindow(fieldLeft, top, client.right - DlgScaleX(2) - fieldLeft, line);
    // The tree takes the height left between the name row and the button bar.
    const int treeTop = top + line + DlgScaleY(4);
    const int treeBottom = client.bottom - GetButtonBarHeight() - DlgScaleY(4);
    m_tree.MoveWindow(client.left + DlgScaleX(1), treeTop, client.Width() - DlgScaleX(3), treeBottom - treeTop);
}
