#pragma once

#include <QString>
#include <functional>

#include "platform/mfc/Controls.h"
#include "platform/mfc/MoreControls.h"
#include "ui/dialogs/XGDialog.h"

class G2Base;

// One calibration of the receiver's tilt sensor (type 0) or magnetometer
// (type 1): the instruction, the start (after a countdown for the tilt
// sensor), the progress polled once a second, and the closing notice. A
// calibration that ends with a user step gets "Finish Calibration" instead.
class CGPSDlgLevelCalib : public CXGDialog
{
public:
    static constexpr UINT TemplateLandscape = 3469;
    static constexpr UINT TemplatePortrait = 3468;
    static constexpr UINT IdMessage = 2799;
    static constexpr UINT IdPercent = 3726;
    static constexpr UINT IdProgress = 3470;
    // Not the base's status timer (id 1), which the header's battery uses.
    static constexpr UINT ProgressTimerId = 3470;
    static constexpr int ProgressMs = 1000;
    // Ticks of a running calibration without a cancel button before it is
    // given up (about three minutes).
    static constexpr int AbandonTicks = 180;

    // driver: the manager's current driver; null answers nothing and
    // refuses every start.
    explicit CGPSDlgLevelCalib(G2Base* driver, CWnd* pParent = nullptr);
    ~CGPSDlgLevelCalib() override;

    virtual int DoModalForType(int type);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT id) override;

    // The countdown's seconds and the pause before the closing notice;
    // tests replace the wait.
    std::function<void(int ms)> pause;

    int GetType() const { return m_type; }
    QString GetMessage() const { return m_message; }
    QString GetPercentText() const;
    int GetProgressPos() const { return m_progress.GetPos(); }
    bool IsProgressShown() const;
    bool IsTimerRunning() const { return m_timerId != 0; }
    int GetTicks() const { return m_ticks; }
    int NeedsFinish() const { return m_needsFinish; }
    // Every end (success, time-out, error, cancel, finish) closes it.
    bool IsClosed() const { return m_closed; }
    // Each message the countdown showed, in order.
    const QStringList& CountdownTexts() const { return m_countdown; }

protected:
    void OnPaint(CDC& dc) override;

private:
    void ApplyLayout(int layout);
    void ShowMessage();
    void Notice(const QString& text);
    void StopTimer();
    int Start();
    int CanCancel();
    int FinishStep();
    // 1 while the calibration runs; another type counts as finished.
    int Progress(int* percent, int* timedOut);
    void Place();
    void Close();

    G2Base* m_driver;
    int m_type = -1;
    QString m_message;
    CStatic m_messageText;
    CStatic m_percentText;
    CProgressCtrl m_progress;
    UINT m_timerId = 0;
    int m_ticks = 0;
    int m_canCancel = 0;
    int m_needsFinish = 0;
    QStringList m_countdown;
    bool m_closed = false;
};
