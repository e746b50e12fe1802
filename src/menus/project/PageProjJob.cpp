/*
 * Edits the eight job texts on a copy held in m_texts. LoadJobInfo fills the copy from a station
 * state, DoDataExchange moves it to and from the edit boxes, and StoreJobInfo writes it back. One
 * index from 0 to 7 ties together the text, its label, its control and its raw note, with Field
 * mapping it to the member. WriteChangesToRaw compares the copy with the station state, so it has
 * to run before StoreJobInfo on the same state; afterwards nothing would differ and no note would
 * be written.
 */
#include "menus/project/PageProjJob.h"

#include <QLabel>
#include <QLocale>

#include "job/TDSRaw.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

CPageProjJob::CPageProjJob(CWnd* pParent) : CXGDialog(TemplateId, pParent) {}

QString CPageProjJob::UnitOf(int i)
{
    // The units the instrument's atmospheric correction takes.
    if (i == TemperatureText)
        return QStringLiteral("\u00b0C");
    if (i == PressureText)
        return QStringLiteral("hPa");
    return QString();
}

// An index other than the temperature's gets the pressure range, so this is meant for those two
// texts only.
std::pair<int, int> CPageProjJob::ReadingRange(int i)
{
    // Wider than any air a survey is made in, from the highest summits down.
    if (i == TemperatureText)
        return {-60, 70};
    return {300, 1200};
}

// Both ends count: 1200 hPa passes and 1200.1 does not. NaN fails both comparisons and is refused
// too.
bool CPageProjJob::InReadingRange(int i, double value)
{
    const auto [low, high] = ReadingRange(i);
    return value >= low && value <= high;
}

CPageProjJob::~CPageProjJob() = default;

// The order of this table is the order of the labels, controls and notes, and TemperatureText and
// PressureText index into it; moving an entry would put texts under the wrong label. The index is
// not checked, and the pointer lives no longer than the job passed in.
QString* CPageProjJob::Field(DuzJobInfo& job, int i)
{
    QString* fields[] = {&job.CrewMembers, &job.InstrumentName, &job.InstrumentSN, &job.Temperature,
                         &job.Pressure,    &job.PPM,            &job.Note1,        &job.Note2};
    return fields[i];
}

void CPageProjJob::LoadJobInfo(const DuzStat* stat)
{
    if (!stat)
        return;
    // Field needs a job it may change, so the constant station state is copied first.
    DuzJobInfo job = stat->Job;
    for (int i = 0; i < 8; ++i)
        m_texts[i] = *Field(job, i);
}

int CPageProjJob::StoreJobInfo(DuzStat* stat) const
{
    if (!stat)
        return 0;
    for (int i = 0; i < 8; ++i)
        *Field(stat->Job, i) = m_texts[i];
    return 1;
}

int CPageProjJob::WriteChangesToRaw(const DuzStat* stat, CTDSRaw* raw) const
{
    if (!stat || !raw)
        return 0;
    DuzJobInfo job = stat->Job;
    bool changed = false;
    for (int i = 0; i < 8; ++i)
        changed = changed || *Field(job, i) != m_texts[i];
    if (!changed)
        return 1;
    // The raw file carries the whole description, not just what changed.
    for (int i = 0; i < 8; ++i)
        raw->WriteNote(CLoadStr(TextFirstNote + i).arg(m_texts[i]));
    return 1;
}

// The boxes are filled from m_texts here, so LoadJobInfo has to come before the page opens. Texts
// with a unit get it in brackets after the label, such as (hPa) for the pressure.
BOOL CPageProjJob::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetHelpPage(QStringLiteral("job_info.htm"));
    for (int i = 0; i < 8; ++i) {
        const QString unit = UnitOf(i);
        const QString label = CLoadStr(TextFirstLabel + i);
        m_labels[i].Create(this, CRect(), 0, unit.isEmpty() ? label : QStringLiteral("%1 (%2)").arg(label, unit));
        m_edits[i].Create(this, CRect(), ControlIds[i]);
    }
    CXGDialog::OnInitDialog();
    for (CEditEx& e : m_edits)
        e.Init(CEditEx::StyleLimit256);
    DoDataExchange(false);
    m_relayout = true;
    m_edits[0].SetFocus();
    return FALSE;
}

// With save false the texts go to the boxes unchecked. With save true every check comes before the
// first text is copied, so a refusal in one box leaves all eight stored texts as they were.
bool CPageProjJob::DoDataExchange(bool save)
{
    if (!save) {
        for (int i = 0; i < 8; ++i)
            m_edits[i].SetWindowText(m_texts[i]);
        return true;
    }
    for (int i = 0; i < 8; ++i) {
        const QString text = m_edits[i].GetWindowText();
        // Counted with blanks included: 64 characters pass, 65 are refused.
        if (text.size() > MaxTextLength) {
            // Nothing taken over: the page keeps its last good texts.
            CPrompt prompt(GetTitle(), this);
            prompt.ShowMessage(CLoadStr(TextTooLong).arg(MaxTextLength));
            m_edits[i].SetFocus();
            return false;
        }
    }
    // An empty reading is allowed and skips both tests. Blanks are trimmed for the test only; the
    // text is stored as typed. The C locale makes 21.5 read the same whatever language the system
    // is set to.
    for (int i : {int(TemperatureText), int(PressureText)}) {
        const QString text = m_edits[i].GetWindowText().trimmed();
        bool number = text.isEmpty();
        double value = 0.0;
        if (!number)
            value = QLocale::c().toDouble(text, &number);
        QString refusal;
        if (!number) {
            refusal = CLoadStr(TextNotANumber).arg(CLoadStr(TextFirstLabel + i), UnitOf(i), text);
        } else if (!text.isEmpty() && !InReadingRange(i, value)) {
            // A number no air can have (twenty digits of pressure) would
            // stand in the job's description as if it had been read.
            const auto [low, high] = ReadingRange(i);
            // The first arg fills %1 to %3 in one step and the next two fill %4 and %5. A pressure
            // of 20 gives "20 hPa is not a reading: give a value from 300 to 1200 hPa."
            refusal = QStringLiteral("%1 %2 %3 is not a reading: give a value from %4 to %5 %3.")
                          .arg(CLoadStr(TextFirstLabel + i), text, UnitOf(i))
                          .arg(low)
                          .arg(high);
        }
        if (!refusal.isEmpty()) {
            CPrompt prompt(GetTitle(), this);
            prompt.ShowMessage(refusal);
            m_edits[i].SetFocus();
            return false;
        }
    }
    for (int i = 0; i < 8; ++i)
        m_texts[i] = m_edits[i].GetWindowText();
    return true;
}

void CPageProjJob::OnOK()
{
    if (!DoDataExchange(true))
        return;
    CXGDialog::OnOK();
}

// Leaving one field checks the whole page, so the message may concern another field, which then
// gets the focus. After a pass the boxes are written again from the stored texts.
LRESULT CPageProjJob::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS) {
        for (UINT id : ControlIds)
            if (LOWORD(wParam) == id) {
                if (DoDataExchange(true))
                    DoDataExchange(false);
                return 0;
            }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CPageProjJob::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        LayoutFields();
        m_relayout = false;
    }
}

// With a line of 18 and a vertical gap of 2, each row is 20 high and 22 below the one before, so
// the eighth starts 154 below the first.
void CPageProjJob::LayoutFields()
{
    const CRect client = GetClientRect();
    const int gap = DlgScaleX(4);
    const int vgap = DlgScaleY(2);
    // As wide as the widest label, at least the 80 the template gives.
    int labelW = DlgScaleX(80);
    for (const CStaticEx& label : m_labels)
        labelW = qMax(labelW, int(label.GetTextExtent(QString()).cx) + gap);
    const int line = DlgScaleY(18);
    int y = client.top + GetHeaderHeight() + vgap;
    for (int i = 0; i < 8; ++i) {
        if (auto* text = qobject_cast<QLabel*>(m_labels[i].GetWidget()))
            text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_labels[i].MoveWindow(client.left + gap, y, labelW, line + 2);
        m_labels[i].ShowWindow(SW_SHOW);
        const int x = client.left + gap + labelW + gap;
        // Each field reaches to 10 pixels before the right edge.
        m_edits[i].MoveWindow(x, y, client.right - DlgScaleX(10) - x, line + 2);
        y += line + 2 + vgap;
    }
}
