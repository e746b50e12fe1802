/*
 * Takes the operator through one sensor calibration: instruction, start, then either a polled
 * progress bar or a closing press of the left button. DoModalForType fixes the type first, and the
 * start and polling helpers choose the tilt or compass call of the driver from it. OnOK serves
 * both the starting and the finishing press and tells them apart by m_needsFinish. OnTimer follows
 * a run without a finish step until the driver reports its end. The ways out meet in Close, which
 * bypasses this class's OnCancel.
 */
#include "gnss/dialogs/GPSDlgLevelCalib.h"

#include <QLabel>
#include <QWidget>

#include <algorithm>

#include "gnss/core/G2Base.h"
#include "platform/win/WinBase.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/Prompt.h"

namespace {

const char* const kTiltTitle = "Tilt Sensor Calibration";
const char* const kTiltMessage =
    "Level the instrument with a calibrated reference and ensure the instrument remains stable.\n\n"
    "Please note that to operate the electronic bubble, the instrument control panel must be facing the operator.";
const char* const kCompassTitle = "Magnetic Sensor Calibration";
const char* const kCompassMessage = "Move the instrument away from sources of magnetic disturbances and slowly rotate "
                                    "the instrument about each of its three axes.";
const char* const kStartError = "An error occurred while trying to start the calibration process. Please try again.";
const char* const kFinishError =
    "An error occurred while trying to finish the calibration process. Please try again.";
const char* const kTimedOut = "The calbration process has timed out and is not complete. Please try again";
const char* const kCompleted = "The calbration process has been successfully completed.";
const char* const kProcessError = "An error has occurred during the calibration process. Please try again.";

// isHidden asks only about the widget's own hide state, so a control counts as shown even while
// its dialog is not yet on screen.
bool shown(const CWnd& w)
{
    return w.GetWidget() && !w.GetWidget()->isHidden();
}

} // namespace

// The template is chosen once, here; without an application object the portrait one is used. The
// default pause blocks the calling thread.
CGPSDlgLevelCalib::CGPSDlgLevelCalib(G2Base* driver, CWnd* pParent)
    : CXGDialog(DlgBaseApp() && DlgBaseApp()->IsLandscape() ? TemplateLandscape : TemplatePortrait, pParent),
      pause([](int ms) { ::Sleep(DWORD(ms)); }), m_driver(driver)
{
}

CGPSDlgLevelCalib::~CGPSDlgLevelCalib()
{
    StopTimer();
}

// The type has to be stored before DoModal, because OnInitDialog picks the title and the
// instruction from it.
int CGPSDlgLevelCalib::DoModalForType(int type)
{
    m_type = type;
    return DoModal();
}

BOOL CGPSDlgLevelCalib::OnInitDialog()
{
    // The controls start with empty rectangles; Place gives them their real geometry.
    m_messageText.Create(this, CRect(), IdMessage);
    m_percentText.Create(this, CRect(), IdPercent);
    m_progress.Create(this, CRect(), IdProgress);
    if (auto* label = qobject_cast<QLabel*>(m_messageText.GetWidget())) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (auto* label = qobject_cast<QLabel*>(m_percentText.GetWidget()))
        label->setAlignment(Qt::AlignCenter);
    // Another type gets no title or instruction here, and Start answers 0 for it, so a press of
    // the start button ends in the start error.
    if (m_type == 0) {
        SetTitle(QString::fromLatin1(kTiltTitle));
        m_message = QString::fromLatin1(kTiltMessage);
    } else if (m_type == 1) {
        SetTitle(QString::fromLatin1(kCompassTitle));
        m_message = QString::fromLatin1(kCompassMessage);
    }
    SetHelpPage(QStringLiteral("Electronic_Bubble.htm"));
    SetButtonLayout(1);
    SetLeftButton(QStringLiteral("Start Calibration"), -1, -1);
    SetRightButton(GetDefaultRightButtonText(), -1, -1);
    CXGDialog::OnInitDialog();
    // The bar and its text stay hidden until OnOK begins a polled run; a calibration with a finish
    // step never shows them.
    m_percentText.ShowWindow(SW_HIDE);
    m_progress.ShowWindow(SW_HIDE);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    ShowMessage();
    m_messageText.ShowWindow(SW_SHOW);
    return TRUE;
}

void CGPSDlgLevelCalib::OnPaint(CDC& dc)
{
    // Read before the base paints, so the decision rests on the state this paint began with.
    const bool layout = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (layout)
        Place();
}

// Stacks the controls from the bottom up. With a gap of 8, a line of 20, a spacing of 2, top 48
// and bottom 400, the bar starts at 380, the percent text at 358, and the message gets 358 - 8 -
// 48 = 302. In a very low window the message still keeps one line of height.
void CGPSDlgLevelCalib::Place()
{
    const CRect c = GetClientRect();
    const int gap = DlgScaleX(8);
    const int top = c.top + GetHeaderHeight() + gap;
    const int bottom = c.bottom - (GetButtonLayout() != 0 ? GetButtonBarHeight() : 0) - gap;
    const int line = DlgScaleY(20);
    const int width = c.Width() - 2 * gap;
    // Progress bar and its text at the foot, the message above them.
    const int barTop = bottom - line;
    const int percentTop = barTop - line - DlgScaleY(2);
    m_progress.MoveWindow(c.left + gap, barTop, width, line);
    m_percentText.MoveWindow(c.left + gap, percentTop, width, line);
    m_messageText.MoveWindow(c.left + gap, top, width, std::max(line, percentTop - gap - top));
}

// Moves the controls at once instead of waiting for a paint, since the countdown that may follow
// blocks this thread. The layout flag is still set, so the next paint places them again.
void CGPSDlgLevelCalib::ApplyLayout(int layout)
{
    SetButtonLayout(layout);
    if (IsCreated()) {
        CRect r = GetClientRect();
        LayoutControls(r);
        Place();
    }
    SetLayoutNeeded(true);
    Invalidate(TRUE);
}

void CGPSDlgLevelCalib::ShowMessage()
{
    if (!m_messageText.IsCreated())
        return;
    m_messageText.SetWindowText(m_message);
    // The countdown holds this thread: the text is painted now, not later.
    if (QWidget* w = m_messageText.GetWidget())
        w->repaint();
}

void CGPSDlgLevelCalib::Notice(const QString& text)
{
    CPrompt prompt(GetTitle(), this, 4);
    prompt.ShowNotice(text);
}

// Clearing the id makes a second call harmless and lets OnTimer ignore a tick that arrives late.
void CGPSDlgLevelCalib::StopTimer()
{
    if (m_timerId != 0) {
        if (IsCreated())
            KillTimer(m_timerId);
        m_timerId = 0;
    }
}

// Returns 0 without a driver or for another type; OnOK accepts only 1 as started.
int CGPSDlgLevelCalib::Start()
{
    if (!m_driver)
        return 0;
    return m_type == 0 ? m_driver->StartTiltCalibration() : m_type == 1 ? m_driver->StartCompassCalibration() : 0;
}

int CGPSDlgLevelCalib::CanCancel()
{
    if (!m_driver)
        return 0;
    return m_type == 0 ? m_driver->CanCancelTiltCalibration() : m_type == 1 ? m_driver->CanCancelCompassCalibration() : 0;
}

int CGPSDlgLevelCalib::FinishStep()
{
    if (!m_driver)
        return 0;
    return m_type == 0   ? m_driver->TiltCalibrationNeedsFinish()
           : m_type == 1 ? m_driver->CompassCalibrationNeedsFinish()
                         : 0;
}

// The return value, not the percentage, says whether the run goes on: 1 with 100 percent keeps the
// polling alive.
int CGPSDlgLevelCalib::Progress(int* percent, int* timedOut)
{
    if (!m_driver)
        return 0;
    if (m_type == 0)
        return m_driver->GetTiltCalibrationProgress(percent, timedOut);
    if (m_type == 1)
        return m_driver->GetCompassCalibrationProgress(percent, timedOut);
    return 0;
}

void CGPSDlgLevelCalib::OnOK()
{
    // Only an accepted start leaves this at 1, so this is the finishing press. A failed finish is
    // reported, and the dialog closes in both cases.
    if (m_needsFinish == 1) {
        if (!m_driver || m_driver->FinishCalibration() == 0)
            Notice(QString::fromLatin1(kFinishError));
        Close();
        return;
    }
    // The plain instruction is kept apart so that each countdown text is built from it and not
    // from the previous text.
    const QString base = m_message;
    int started = 0;
    m_canCancel = 0;
    m_needsFinish = 0;
    m_countdown.clear();
    if (m_type == 0) {
        ApplyLayout(0);
        // Shows 5, 4, 3, 2, 1 with a second after each, so the start follows about five seconds
        // after the press. asprintf reads %s as UTF-8, hence the conversion.
        for (int n = 5; n >= 1; --n) {
            m_message = QString::asprintf("%s\n\nCalibration process starts in %d...", base.toUtf8().constData(), n);
            m_countdown << m_message;
            ShowMessage();
            pause(1000);
        }
    }
    if (m_type == 0 || m_type == 1) {
        started = Start();
        m_canCancel = CanCancel();
        m_needsFinish = FinishStep();
    }
    if (started == 1) {
        // Finish and cancel give layout 1, finish alone 5, cancel alone 2, neither 0. The left
        // button is renamed before a layout with a finish step is applied.
        if (m_needsFinish == 1 && m_canCancel == 1) {
            SetLeftButton(QStringLiteral("Finish Calibration"), -1, -1);
            RefreshButtons();
            ApplyLayout(1);
        } else if (m_needsFinish == 1 && m_canCancel == 0) {
            SetLeftButton(QStringLiteral("Finish Calibration"), -1, -1);
            RefreshButtons();
            ApplyLayout(5);
        } else if (m_needsFinish == 0 && m_canCancel == 1) {
            ApplyLayout(2);
        } else {
            ApplyLayout(0);
        }
        m_message = QString::asprintf("%s\n\nCalibration process has been started...", base.toUtf8().constData());
        // A run with a finish step is ended by the operator, so it is not polled.
        if (m_needsFinish != 1) {
            m_ticks = 0;
            m_progress.SetPos(0);
            m_progress.ShowWindow(SW_SHOW);
            m_percentText.SetWindowText(QStringLiteral("0% Complete"));
            m_percentText.ShowWindow(SW_SHOW);
            m_timerId = StartTimer(ProgressTimerId, ProgressMs);
        }
    } else {
        // A refused start may be tried again: the countdown's removed
        // buttons come back rather than leaving a dialog nothing can close.
        m_needsFinish = 0;
        Notice(QString::fromLatin1(kStartError));
        // Drops the countdown line, so a retry counts down from the plain instruction again.
        m_message = base;
        if (GetButtonLayout() != 1)
            ApplyLayout(1);
    }
    ShowMessage();
}

void CGPSDlgLevelCalib::OnTimer(UINT id)
{
    // A stored id of 0 means no polling, so an incoming 0 must not match it.
    if (id != 0 && id == m_timerId) {
        int percent = 0, timedOut = 0;
        if (Progress(&percent, &timedOut) == 1) {
            m_progress.SetPos(percent);
            m_percentText.SetWindowText(QString::asprintf("%d%% Complete", percent));
            ++m_ticks;
            // Without a cancel button on screen a calibration that never
            // ends would hold the dialog for good.
            const bool cancelShown = GetButtonLayout() == 1 || GetButtonLayout() == 2;
            // The limit is passed at tick 181, about three minutes in. With a usable cancel button
            // on screen the run may last as long as it likes.
            if ((m_canCancel != 1 || !cancelShown) && m_ticks > AbandonTicks) {
                StopTimer();
                Notice(QString::fromLatin1(kProcessError));
                Close();
            }
        } else {
            // Stopped before the pause and the notice, so no further tick can enter this branch
            // again.
            StopTimer();
            m_progress.SetPos(100);
            m_percentText.SetWindowText(QStringLiteral("100% Complete"));
            pause(200);
            m_progress.ShowWindow(SW_HIDE);
            m_percentText.ShowWindow(SW_HIDE);
            Notice(QString::fromLatin1(timedOut == 1 ? kTimedOut : kCompleted));
            Close();
        }
    }
    CXGDialog::OnTimer(id);
}

// The driver is told to cancel even if no calibration was started yet.
void CGPSDlgLevelCalib::OnCancel()
{
    StopTimer();
    if (m_driver) {
        if (m_type == 0)
            m_driver->CancelTiltCalibration();
        else if (m_type == 1)
            m_driver->CancelCompassCalibration();
    }
    Close();
}

// Calls the base handler directly: going through the virtual OnCancel would send the driver a
// cancel command after a normal end too.
void CGPSDlgLevelCalib::Close()
{
    m_closed = true;
    CXGDialog::OnCancel();
}

QString CGPSDlgLevelCalib::GetPercentText() const
{
    return m_percentText.IsCreated() ? m_percentText.GetWindowText() : QString();
}

bool CGPSDlgLevelCalib::IsProgressShown() const
{
    return shown(m_progress) && shown(m_percentText);
}
