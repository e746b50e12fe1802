/*
 * Runs a dialog that starts and stops raw-data logging on a GNSS receiver and shows its state.
 * OnInitDialog builds the controls from the current model's row, then RefreshState fills them
 * either from the receiver or from the profile's RawLogging record. WindowProc routes control
 * notifications to the handlers; starting or stopping updates the record first and calls
 * RefreshState after, because that call may read the record back. Memory figures arrive through a
 * timer that fires soon after opening or an action and then settles to a slow pace. Calls that may
 * block run under a wait cursor.
 */
#include "gnss/dialogs/GPSDlgLogCtrl.h"

#include <QLabel>
#include <QWidget>
#include <QThread>
#include <cstring>

#include "gnss/config/CGPSConfig.h"
#include "gnss/config/G2ReceiverModel.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2DataStatus.h"
#include "gnss/dialogs/GPSDlgLogView.h"
#include "gnss/dialogs/LogDialogParts.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"

namespace {

constexpr std::uint32_t ModelS320 = 0x40004u, ModelPyrloA = 0x20000001u, ModelPyrloB = 0x20000002u;
constexpr std::uint32_t ModelPellagoRestart = 0x80010001u;
constexpr std::uint32_t ModelPellagoA = 0x80010002u, ModelPellagoB = 0x80010008u;
constexpr int FormatNative = 1, FormatRinex2 = 2, FormatRinex3 = 4;

// With no application object the wide template is used. The comparison is strict, so a square
// screen such as 800 by 800 gets the tall one.
UINT TemplateForScreen()
{
    CQVBaseApp* app = DlgBaseApp();
    const bool wide = !app || app->GetScreenWidth() > app->GetScreenHeight();
    return wide ? CGPSDlgLogCtrl::TemplateWide : CGPSDlgLogCtrl::TemplateTall;
}

// Hidden by the dialog, whether or not the dialog is on screen yet.
bool Hidden(CWnd* w)
{
    // isHidden reports an explicit hide, whereas a visibility test would also fail for children of
    // a dialog not yet shown. A control without a widget counts as hidden.
    return !w->GetWidget() || w->GetWidget()->isHidden();
}

bool IsNameCharacter(QChar c)
{
    // Plain ASCII ranges are compared on purpose of the rule in CheckName: a Unicode letter test
    // would let accented letters through.
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-' || u == '_';
}

} // namespace

CGPSDlgLogCtrl::CGPSDlgLogCtrl(G2& manager, CWnd* pParent)
    : CXGDialog(TemplateForScreen(), pParent), m_g2(manager), m_profiles(manager.GetConfig())
{
}

CGPSDlgLogCtrl::~CGPSDlgLogCtrl() = default;

G2Base* CGPSDlgLogCtrl::Driver() const
{
    return m_g2.GetDriver();
}

const G2ReceiverModel& CGPSDlgLogCtrl::Model() const
{
    return m_profiles.GetCurrentModel();
}

// True when the receiver does not report logging itself, so the profile record has to be written
// at start and stop for the state to be known later.
bool CGPSDlgLogCtrl::ProfileKeepsState() const
{
    return Model().LogReportsState == 0;
}

int CGPSDlgLogCtrl::CheckName(const QString& name, int maxLength, int* badAt)
{
    // Reset first, so a caller can tell a character fault (0 or more) from the other faults, which
    // leave -1.
    if (badAt)
        *badAt = -1;
    if (maxLength == 0)
        return 0;
    if (name.isEmpty())
        return TextNoName;
    if (name.size() > maxLength)
        return TextNameTooLong;
    // Counts the leading run of accepted characters, so the run length is also the index of the
    // first bad one. For "site 1" the run stops at 4, the blank, and badAt becomes 4.
    qsizetype run = 0;
    while (run < name.size() && IsNameCharacter(name[run]))
        ++run;
    if (run != name.size()) {
        if (badAt)
            *badAt = int(run);
        return TextBadCharacter;
    }
    return 0;
}

QString CGPSDlgLogCtrl::MemoryText(std::uint64_t kb)
{
    // The unit changes at 1000 of the smaller one while the division uses 1024, which keeps the
    // number below four digits before the point. So 999 gives "999.0 kB", 1000 gives "1.0 MB"
    // (0.98 rounded), and 1024000 is 1000 MB and gives "1.0 GB".
    if (kb / 1024 >= 1000)
        return QString::asprintf("%.1f GB", double(kb) / 1048576.0);
    if (kb >= 1000)
        return QString::asprintf("%.1f MB", double(kb) / 1024.0);
    return QString::asprintf("%.1f kB", double(kb));
}

QString CGPSDlgLogCtrl::IntervalText(int rateFlag)
{
    // A rate flag has exactly one of bits 0 to 10 set, and the text ids run in the same order.
    // Flag 8 is bit 3 and loads TextIntervals + 3; 0 or a combination such as 3 matches nothing
    // and yields an empty string.
    for (int bit = 0; bit < 11; ++bit)
        if (rateFlag == 1 << bit)
            return CLoadStr(TextIntervals + bit);
    return QString();
}

int CGPSDlgLogCtrl::DoModal()
{
    // For this make the dialog is never opened: a notice is shown and 0 is returned, so
    // OnInitDialog and the controls are not reached.
    if (CGPSConfig::GetMakeOfModel(m_profiles.WorkingProfile.Model) == MakeChc) {
        // These receivers log by their own settings: only their state is read.
        if (G2Base* driver = Driver())
            driver->IsRawLogging();
        CPrompt(CLoadStr(TextTitle)).ShowNotice(CLoadStr(TextOwnLogging) + QLatin1Char('\n') + CLoadStr(TextOwnLoggingDetail));
        return 0;
    }
    return CXGDialog::DoModal();
}

BOOL CGPSDlgLogCtrl::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(2);
    SetRightButton(GetAltRightButtonText(), XGDlg::ImageCancel, XGDlg::ImageCancelDisabled);
    SetHelpPage(QStringLiteral("GPS_Raw_Data_Logging.htm"));
    CXGDialog::OnInitDialog();

    const G2ReceiverModel& model = Model();
    structRawLoggingG2& record = m_profiles.WorkingProfile.RawLogging;

    m_nameLabel.Create(this, CRect(), IdNameLabel, CLoadStr(TextNameLabel));
    m_intervalLabel.Create(this, CRect(), IdIntervalLabel, CLoadStr(TextIntervalLabel));
    m_formatLabel.Create(this, CRect(), IdFormatLabel, CLoadStr(TextFormatLabel));
    m_totalLabel.Create(this, CRect(), IdTotalLabel, CLoadStr(TextTotalLabel));
    m_freeLabel.Create(this, CRect(), IdFreeLabel, CLoadStr(TextFreeLabel));
    m_total.Create(this, CRect(), IdTotal);
    m_free.Create(this, CRect(), IdFree);
    m_autoStartCheck.Create(this, CRect(), IdAutoStart);
    m_autoStartCheck.SetWindowText(CLoadStr(TextAutoStart));
    // Labels and values sit level with the fields beside them.
    for (CStaticEx* text : {&m_nameLabel, &m_intervalLabel, &m_formatLabel, &m_totalLabel, &m_freeLabel, &m_total, &m_free})
        if (auto* label = qobject_cast<QLabel*>(text->GetWidget()))
            label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // No bitmaps of their own: the buttons show their captions.
    m_startStop.Initialize(this, IdStartStop, 0, CLoadStr(TextStart), 0, 32);
    // Both buttons are created for every model and hidden where the model lacks the function.
    // Layout then shares the row among the buttons that remain.
    m_files.Initialize(this, IdFiles, 0, CLoadStr(TextFilesButton), 0, 32);
    m_formatMemory.Initialize(this, IdFormatMemory, 0, CLoadStr(TextFormatButton), 0, 32);
    if (model.LogFileList == 0)
        m_files.ShowWindow(SW_HIDE);
    if (model.LogMemoryFormat == 0)
        m_formatMemory.ShowWindow(SW_HIDE);

    m_name.Create(this, CRect(), IdName);
    m_name.Init(CEditEx::StyleLimit256);
    m_name.LimitText(model.MaxFileNameLength);

    m_interval.Create(this, CRect(), IdInterval);
    // Each entry carries its flag as item data, the same value that record.Rate stores and the
    // driver is given. With LogIntervals 0x11, bits 0 and 4 produce two entries with data 1 and
    // 16.
    for (int bit = 0; bit < 11; ++bit)
        if (model.LogIntervals & (1u << bit))
            m_interval.AddItem(CLoadStr(TextIntervals + bit), 1 << bit);
    m_interval.SelectByData(record.Rate, 0);

    m_format.Create(this, CRect(), IdFormat);
    // A model with the native format alone has nothing to choose, so list and label are hidden and
    // m_formatChoice keeps its initial 1, which is FormatNative.
    if (model.LogFormats == 1) {
        m_format.ShowWindow(SW_HIDE);
        m_formatLabel.ShowWindow(SW_HIDE);
    } else {
        if (model.LogFormats & FormatNative)
            m_format.AddItem(model.NativeLogFormat, FormatNative);
        if (model.LogFormats & FormatRinex2)
            m_format.AddItem(QStringLiteral("RINEX2"), FormatRinex2);
        if (model.LogFormats & FormatRinex3)
            m_format.AddItem(QStringLiteral("RINEX3"), FormatRinex3);
        m_format.SelectByData(m_formatChoice, 1);
    }

    // Placeholders until the first timer tick; the rows stay hidden until the driver has delivered
    // a figure.
    m_totalText = m_freeText = CLoadStr(TextNoValue);
    m_total.SetWindowText(m_totalText);
    m_free.SetWindowText(m_freeText);
    SetMemoryShown(m_total, m_totalLabel, false);
    SetMemoryShown(m_free, m_freeLabel, false);

    bool autoShown = false;
    // The box appears only if the model has the feature and the driver could read the present
    // setting. A failed read hides it, so the user is not shown a state that was never confirmed.
    if (model.LogAutoStart == 1) {
        G2Base* driver = Driver();
        int on = 0;
        if (driver && driver->GetLoggingAutoStart(&on) != 0) {
            m_autoStart = on;
            m_autoStartCheck.SetCheck(on ? 1 : 0);
            autoShown = true;
        }
    }
    if (!autoShown)
        m_autoStartCheck.ShowWindow(SW_HIDE);

    RefreshState(false);
    // The first memory query is put off by a second instead of being made while the dialog is
    // still being built. OnTimer sets the longer period itself.
    StartTimer(TimerMemory, 1000);
    m_relayout = true;
    return TRUE;
}

void CGPSDlgLogCtrl::SetMemoryShown(CWnd& field, CWnd& label, bool shown)
{
    field.ShowWindow(shown ? SW_SHOW : SW_HIDE);
    label.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// There are two sources of truth. A model with LogReportsState 1 is asked through the driver; for
// others the profile record written by OnStartStop decides. The enabling rules below then depend
// on m_logging, the model and, for some models, the text of the name.
void CGPSDlgLogCtrl::RefreshState(bool pause)
{
    logdialog::WaitCursor wait;
    const G2ReceiverModel& model = Model();
    const std::uint32_t id = model.ModelId;
    structRawLoggingG2& record = m_profiles.WorkingProfile.RawLogging;
    G2Base* driver = Driver();
    if (model.LogReportsState == 1) {
        // The wait blocks the calling thread and gives the receiver time to act on a start or stop
        // before it is asked. The opening call passes false and skips it.
        if (pause && m_pauseMs > 0)
            QThread::msleep(m_pauseMs);
        QString name;
        // A result of 1 with an empty name means the receiver is idle, and a name means it is
        // logging. With another result m_logging keeps its previous value, since nothing new was
        // learned.
        if (driver && driver->GetRawLogFileName(&name) == 1) {
            m_logging = name.isEmpty() ? 0 : 1;
            m_fileName = name;
        } else if (id == ModelS320 || id == ModelPyrloA || id == ModelPyrloB) {
            // These drivers say in the name why there is none (no card).
            m_fileName = name;
        }
    } else if (record.Active == 1) {
        m_logging = 1;
        // The length is bounded by the array size, so a record filled to its last byte without a
        // terminator is not read past its end.
        m_fileName = QString::fromLatin1(record.Filename, qsizetype(strnlen(record.Filename, sizeof record.Filename)));
    } else {
        m_logging = 0;
        m_fileName.clear();
    }

    m_startStop.SetWindowText(CLoadStr(m_logging ? TextStop : TextStart));
    // Starting point for ordinary models: name, interval and format can be changed only while
    // idle, and the name also needs a model that accepts one. The model cases below mostly take
    // permissions away.
    bool startOn = true, nameOn = !m_logging && model.MaxFileNameLength != 0, intervalOn = !m_logging,
         formatOn = !m_logging, filesOn = true, formatMemoryOn = true;
    if (id == ModelS320) {
        formatMemoryOn = false;
        // Here the name doubles as a status text. If it mentions the flash or the card, a short
        // notice replaces it and start, name, interval and file list are switched off.
        const bool flash = m_fileName.contains(QLatin1String("flash"));
        if (flash || m_fileName.contains(QLatin1String("sd-card"))) {
            m_fileName = flash ? QStringLiteral("NO FLASH") : QStringLiteral("NO SD-CARD");
            startOn = nameOn = intervalOn = filesOn = false;
        }
    } else if (id == ModelPyrloA || id == ModelPyrloB) {
        // For these models an empty name stands for a missing card, which disables everything but
        // the format list. With a name present the field is locked, and the memory may be
        // formatted only while idle.
        if (!m_fileName.isEmpty()) {
            nameOn = false;
            formatMemoryOn = !m_logging;
        } else {
            m_fileName = QStringLiteral("NO SD-CARD");
            startOn = nameOn = intervalOn = filesOn = formatMemoryOn = false;
        }
    }
    m_name.SetWindowText(m_fileName);
    m_startStop.EnableWindow(startOn);
    m_name.EnableWindow(nameOn);
    m_interval.EnableWindow(intervalOn);
    m_format.EnableWindow(formatOn);
    m_files.EnableWindow(filesOn);
    m_formatMemory.EnableWindow(formatMemoryOn);
}

// Re-arming comes first and stretches the period to 30 seconds, so the one-second timers set
// elsewhere serve as a single early refresh after opening or an action.
void CGPSDlgLogCtrl::OnTimer(UINT id)
{
    StartTimer(TimerMemory, 30000);
    m_totalText = m_freeText = CLoadStr(TextNoValue);
    G2Base* driver = Driver();
    bool totalShown = false, freeShown = false;
    // GetMemoryInfo has to succeed before the two sizes are read from the driver's file list. Free
    // and total are judged separately, so one can be shown while the other stays hidden with its
    // placeholder text.
    if (driver && driver->GetMemoryInfo() == 1) {
        std::uint64_t kb = 0;
        if (driver->m_FileList.GetFreeSpace(&kb) == 1) {
            m_freeText = MemoryText(kb);
            freeShown = true;
        }
        if (driver->m_FileList.GetTotalSpace(&kb) == 1) {
            m_totalText = MemoryText(kb);
            totalShown = true;
        }
    }
    m_total.SetWindowText(m_totalText);
    m_free.SetWindowText(m_freeText);
    SetMemoryShown(m_total, m_totalLabel, totalShown);
    SetMemoryShown(m_free, m_freeLabel, freeShown);
    CXGDialog::OnTimer(id);
}

// Called when the name field loses focus and when the automatic start box is clicked, so the
// members follow what is on screen.
void CGPSDlgLogCtrl::ReadControls()
{
    m_fileName = m_name.GetWindowText();
    m_autoStart = m_autoStartCheck.GetCheck() ? 1 : 0;
}

void CGPSDlgLogCtrl::OnIntervalChanged()
{
    // The choice goes straight into the working profile and is not held back until OK. Without a
    // selection the stored rate stays as it was.
    if (m_interval.GetCurSel() >= 0)
        m_profiles.WorkingProfile.RawLogging.Rate = m_interval.GetSelData();
}

void CGPSDlgLogCtrl::OnFormatChanged()
{
    // Nothing selected leaves the previous format in force. For most models recording the choice
    // is all there is to do; the lines after the model test concern two of them.
    if (m_format.GetCurSel() < 0)
        return;
    m_formatChoice = m_format.GetSelData();
    const std::uint32_t id = Model().ModelId;
    if (id != ModelPellagoA && id != ModelPellagoB)
        return;
    // Their RINEX 3 files take the receiver's own name.
    if (m_formatChoice == FormatRinex3) {
        // Disabling the field also matters to OnStartStop, which validates the name only while the
        // field is enabled. Going back to another format empties it, so the fixed text is not
        // taken for a typed name.
        m_name.EnableWindow(FALSE);
        m_name.SetWindowText(QStringLiteral("RINEX"));
    } else {
        m_name.EnableWindow(TRUE);
        m_name.SetWindowText(QString());
    }
}

// Checks the spelling first and asks the receiver for its files only when that passes. If the list
// cannot be fetched, the duplicate test is skipped and the name is accepted.
bool CGPSDlgLogCtrl::ValidateName(const QString& name)
{
    const G2ReceiverModel& model = Model();
    int badAt = -1;
    int fault = CheckName(name, model.MaxFileNameLength, &badAt);
    if (fault == 0 && model.MaxFileNameLength != 0 && model.LogFileList == 1) {
        G2Base* driver = Driver();
        int listed;
        {
            logdialog::WaitCursor wait;
            listed = driver ? driver->RequestFileList() : 0;
        }
        if (listed == 1) {
            bool exists = false;
            {
                // The data mutex is held while the list is walked and released at the end of this
                // block, before a prompt opens. A modal prompt under the lock would keep other
                // users of the data waiting for the user's answer.
                std::unique_lock<RecursiveTimedMutex> lock(G2MutexForData());
                const G2DataFileList& files = driver->m_FileList;
                for (int i = 0; i < files.GetFileCount() && !exists; ++i)
                    if (const G2DataFile* f = files.GetFile(i))
                        exists = f->m_Name.section(QLatin1Char('.'), 0, 0).compare(name, Qt::CaseInsensitive) == 0;
            }
            if (exists) {
                // Where the model can append, the user's answer is the result, and a refusal
                // returns false with no further message. Elsewhere an existing name is a fault
                // like the others.
                if (model.LogAppend == 1)
                    return CPrompt(CLoadStr(TextTitle), this)
                               .AskYesNo(QStringLiteral("The file name already exists. Would you like to append the data?")) == 1;
                fault = TextNameExists;
            }
        }
    }
    if (fault == 0)
        return true;
    // The fault code is itself the id of the message text. Afterwards the bad character is
    // selected, or the caret is put at the end when no single character is to blame.
    CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(fault));
    m_name.SetFocus();
    if (badAt >= 0)
        m_name.SetSel(badAt, badAt + 1);
    else
        m_name.SetSel(int(name.size()), int(name.size()));
    return false;
}

// One button does both jobs, chosen by m_logging. Without a driver it does nothing.
void CGPSDlgLogCtrl::OnStartStop()
{
    G2Base* driver = Driver();
    if (!driver)
        return;
    structRawLoggingG2& record = m_profiles.WorkingProfile.RawLogging;
    if (m_logging) {
        int stopped;
        {
            logdialog::WaitCursor wait;
            stopped = driver->StopRawLoggingWithNote(m_fileName);
        }
        // A failed stop leaves name, flag and record untouched, so the dialog goes on showing the
        // session as running.
        if (stopped != 1)
            return;
        m_fileName.clear();
        m_name.SetWindowText(QString());
        m_logging = 0;
        // The record must be cleared before RefreshState, which for these models would otherwise
        // read Active as 1 and show logging again.
        if (ProfileKeepsState()) {
            record.Active = 0;
            std::memset(record.Filename, 0, sizeof record.Filename);
        }
        RefreshState(true);
        StartTimer(TimerMemory, 1000);
        return;
    }

    // With nothing selected in the list, the rate saved in the profile is used.
    const int rate = m_interval.GetCurSel() >= 0 ? m_interval.GetSelData() : record.Rate;
    // The question comes up only when position tagging is on and the interval is longer than 1000
    // ms. Answering yes leaves without starting; another answer goes on.
    if (m_g2.m_OnPozTagging == 1 && G2Base::GetRateMs(rate) > 1000
        && CPrompt(CLoadStr(TextTitle), this).AskYesNo(CLoadStr(TextPositionTagging)) == 1)
        return;
    const QString typed = m_name.GetWindowText();
    // A disabled field is not checked, because its text was set by the dialog and not typed.
    if (m_name.IsWindowEnabled() && !ValidateName(typed))
        return;
    m_fileName = typed;
    // Converting once means that the driver and the profile record receive the same bytes.
    const QByteArray name = logdialog::SingleByte(typed);
    int started;
    {
        logdialog::WaitCursor wait;
        started = driver->StartRawLoggingWithNote(QString::fromLatin1(name), rate, m_formatChoice);
    }
    if (started == 1) {
        if (ProfileKeepsState()) {
            record.Active = 1;
            std::memset(record.Filename, 0, sizeof record.Filename);
            // At most one byte less than the field is copied into the zeroed array, so the stored
            // name always ends in a zero, and a longer one is cut.
            std::memcpy(record.Filename, name.constData(), size_t(qMin<qsizetype>(name.size(), sizeof record.Filename - 1)));
        }
    } else {
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextNotStarted));
    }
    // Runs after a failed start as well, so the controls return to the state the receiver or the
    // profile gives.
    RefreshState(true);
    StartTimer(TimerMemory, 1000);
}

void CGPSDlgLogCtrl::OnReceiverFiles()
{
    // The memory timer is stopped while the file dialog is open, so OnTimer does not query the
    // driver beneath it. The short restart picks up space freed there.
    KillTimer(TimerMemory);
    CGPSDlgLogView files(m_g2, this);
    files.DoModal();
    StartTimer(TimerMemory, 1000);
}

void CGPSDlgLogCtrl::OnFormatMemory()
{
    KillTimer(TimerMemory);
    QString question = CLoadStr(TextAskFormat);
    if (Model().ModelId == ModelPellagoRestart)
        question += QLatin1Char(' ') + CLoadStr(TextFormatRestart);
    G2Base* driver = Driver();
    // The conditions run left to right: no driver means no question, and the command goes out only
    // after a yes. The closing message needs a result of 1; the timer is restarted on every path.
    if (driver && CPrompt(CLoadStr(TextTitle), this).AskYesNo(question) == 1 && driver->StartConnectThread(7, QString()) == 1)
        CPrompt(CLoadStr(TextTitle), this).ShowMessage(CLoadStr(TextFormatted));
    StartTimer(TimerMemory, 1000);
}

void CGPSDlgLogCtrl::OnAutoStart()
{
    // The box has to be read first, since the driver is given m_autoStart and not the control's
    // state.
    ReadControls();
    if (G2Base* driver = Driver())
        driver->SetLoggingAutoStart(m_autoStart);
}

namespace {
// Does nothing when there is no application object or it has no settings.
void SaveSettings()
{
    CQVBaseApp* app = DlgBaseApp();
    if (CSettingsXML* settings = app ? app->GetSettingsXml() : nullptr)
        settings->Save();
}
} // namespace

void CGPSDlgLogCtrl::OnOK()
{
    SaveSettings();
    CXGDialog::OnOK();
}

// Leaving this way saves too and does not undo an interval change, which is already in the working
// profile.
void CGPSDlgLogCtrl::OnCancel()
{
    SaveSettings();
    CXGDialog::OnCancel();
}

LRESULT CGPSDlgLogCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control id and the high word the notification code. Handled
    // messages return 0 without reaching the base class; the rest fall through to it.
    if (message == WM_COMMAND) {
        const UINT id = LOWORD(wParam);
        const UINT code = HIWORD(wParam);
        if (id == IdName && code == EN_KILLFOCUS) {
            ReadControls();
            return 0;
        }
        if (id == IdInterval && code == CBN_SELCHANGE) {
            OnIntervalChanged();
            return 0;
        }
        if (id == IdFormat && code == CBN_SELCHANGE) {
            OnFormatChanged();
            return 0;
        }
        if (code == BN_CLICKED) {
            switch (id) {
            case IdStartStop: OnStartStop(); return 0;
            case IdFiles: OnReceiverFiles(); return 0;
            case IdFormatMemory: OnFormatMemory(); return 0;
            case IdAutoStart: OnAutoStart(); return 0;
            default: break;
            }
        }
    }
    return CXGDialog::WindowProc(message, wParam, lParam);
}

void CGPSDlgLogCtrl::OnPaint(CDC& dc)
{
    // Read before the base class paints, so the state on entry decides whether the controls are
    // placed again.
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (base || m_relayout) {
        Layout();
        m_relayout = false;
    }
}

// Stacks the visible rows from the top and closes up the gaps of hidden ones. With a client width
// of 320 and a margin of 6, the label column is 308 * 2 / 5 = 123, so fields start at 129 and are
// 185 wide.
void CGPSDlgLogCtrl::Layout()
{
    const CRect c = GetClientRect();
    const int margin = DlgScaleX(6);
    const int top = c.top + GetHeaderHeight() + DlgScaleY(4);
    const int bottom = c.bottom - GetButtonBarHeight() - DlgScaleY(4);
    const int rowHeight = DlgScaleY(18);
    const int gap = DlgScaleY(4);
    const int labelWidth = (c.Width() - 2 * margin) * 2 / 5;
    const int fieldLeft = c.left + margin + labelWidth;
    const int fieldWidth = c.right - margin - fieldLeft;
    int y = top;
    auto row = [&](CWnd* label, CWnd* field) {
        // A hidden field takes its label with it and leaves y alone, so the next row moves up into
        // its place.
        if (Hidden(field))
            return;
        if (label)
            label->MoveWindow(c.left + margin, y, labelWidth - margin, rowHeight);
        field->MoveWindow(fieldLeft, y, fieldWidth, rowHeight);
        y += rowHeight + gap;
    };
    row(&m_nameLabel, &m_name);
    row(&m_intervalLabel, &m_interval);
    if (!Hidden(&m_format))
        row(&m_formatLabel, &m_format);
    if (!Hidden(&m_total))
        row(&m_totalLabel, &m_total);
    if (!Hidden(&m_free))
        row(&m_freeLabel, &m_free);
    if (!Hidden(&m_autoStartCheck)) {
        m_autoStartCheck.MoveWindow(c.left + margin, y, c.Width() - 2 * margin, rowHeight);
        y += rowHeight + gap;
    }
    // The three buttons share the last row.
    const int buttonHeight = qMin(DlgScaleY(30), qMax(rowHeight, bottom - y));
    // The row sits at the bottom but never above y, so it cannot cover the fields. If just 10
    // units remain and a row is 18, the buttons keep 18 and extend past the bottom limit.
    const int buttonTop = qMax(y, bottom - buttonHeight);
    CBtn* buttons[3] = {&m_startStop, &m_files, &m_formatMemory};
    int shown = 0;
    for (CBtn* b : buttons)
        if (!Hidden(b))
            ++shown;
    // The margins between buttons are taken off before dividing, and no visible button gives 0
    // instead of a division by zero. Three buttons in a width of 320 with margin 6 get 296 / 3 =
    // 98 each, at x 6, 110 and 214.
    const int width = shown ? (c.Width() - 2 * margin - (shown - 1) * margin) / shown : 0;
    int x = c.left + margin;
    for (CBtn* b : buttons) {
        if (Hidden(b))
            continue;
        b->MoveWindow(x, buttonTop, width, buttonHeight);
        x += width + margin;
    }
}
