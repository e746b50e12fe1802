#pragma once

#include <QString>
#include <cstdint>

#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "tools/controls/EditEx.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/StaticEx.h"
#include "ui/dialogs/XGDialog.h"

class CGPSConfig;
class G2;
class G2Base;
struct G2ReceiverModel;

// Raw-data logging on the receiver: whether and where it logs, starting a
// named file with an interval and format, stopping, the medium's memory,
// formatting it, automatic logging at power-up and the receiver's files.
// What it offers follows the connected model's catalogue row.
class CGPSDlgLogCtrl : public CXGDialog
{
public:
    static constexpr UINT TemplateWide = 3366, TemplateTall = 2556;
    static constexpr UINT IdName = 2559, IdInterval = 2560, IdFormat = 3396, IdFormatLabel = 3395;
    static constexpr UINT IdTotal = 2562, IdTotalLabel = 3644, IdFree = 2561, IdFreeLabel = 3643;
    static constexpr UINT IdAutoStart = 3365, IdStartStop = 2563, IdFiles = 2566, IdFormatMemory = 2567;
    static constexpr UINT IdNameLabel = 2557, IdIntervalLabel = 2558;
    static constexpr UINT TimerMemory = 1;
    static constexpr int TextTitle = 26804, TextNoName = 26805, TextNameExists = 26806, TextIntervals = 26810;
    static constexpr int TextNoValue = 26821, TextNameTooLong = 26823, TextStop = 26824, TextStart = 26825;
    static constexpr int TextBadCharacter = 26826, TextFormatted = 26832, TextPositionTagging = 26507;
    static constexpr int TextNotStarted = 26522, TextOwnLogging = 26570, TextOwnLoggingDetail = 26571;
    static constexpr int TextAskFormat = 35582, TextFormatRestart = 35554;
    static constexpr int TextFilesButton = 92140, TextFormatButton = 92141, TextIntervalLabel = 92142,
                         TextFormatLabel = 92143, TextTotalLabel = 92144, TextFreeLabel = 92145,
                         TextAutoStart = 92146, TextNameLabel = 92147;
    static constexpr std::uint32_t MakeChc = 0x80080000u;

    explicit CGPSDlgLogCtrl(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgLogCtrl() override;

    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT id) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Reads the receiver's (or the profile's) logging state into the
    // controls; with pause, a receiver that reports it first gets a second.
    void RefreshState(bool pause);
    void OnStartStop();
    void OnReceiverFiles();
    void OnFormatMemory();
    void OnAutoStart();
    void OnIntervalChanged();
    void OnFormatChanged();
    void ReadControls();
    // Refuses an unfit name with its message, the offending character
    // selected; true when the name may be logged to.
    bool ValidateName(const QString& name);

    // The text id of the first fault of the name (0 none): empty, too long,
    // a character other than A-Z, a-z, 0-9, '-' and '_' (its position in
    // badAt). A maximum of 0 takes any name.
    static int CheckName(const QString& name, int maxLength, int* badAt);
    // A memory size in kilobytes as the dialog shows it (kB, MB or GB).
    static QString MemoryText(std::uint64_t kilobytes);
    // The rate flag's entry text.
    static QString IntervalText(int rateFlag);

    int IsLogging() const { return m_logging; }
    int AutoStart() const { return m_autoStart; }
    int FormatChoice() const { return m_formatChoice; }
    QString FileNameText() const { return m_fileName; }
    QString TotalText() const { return m_totalText; }
    QString FreeText() const { return m_freeText; }
    // Stands for the receiver's settle time before the state is read again.
    void SetPauseMs(int ms) { m_pauseMs = ms; }

    CEditEx& NameEdit() { return m_name; }
    CComboEx& IntervalList() { return m_interval; }
    CComboEx& FormatList() { return m_format; }
    CStaticEx& TotalField() { return m_total; }
    CStaticEx& FreeField() { return m_free; }
    CCheckBox& AutoStartCheck() { return m_autoStartCheck; }
    CBtn& StartStopButton() { return m_startStop; }
    CBtn& FilesButton() { return m_files; }
    CBtn& FormatMemoryButton() { return m_formatMemory; }

protected:
    void OnPaint(CDC& dc) override;

private:
    G2Base* Driver() const;
    const G2ReceiverModel& Model() const;
    bool ProfileKeepsState() const;
    void Layout();
    void SetMemoryShown(CWnd& field, CWnd& label, bool shown);

    G2& m_g2;
    CGPSConfig& m_profiles;
    int m_logging = 0;
    int m_autoStart = 0;
    int m_formatChoice = 1;
    QString m_fileName, m_totalText, m_freeText;
    int m_pauseMs = 1000;

    CEditEx m_name;
    CComboEx m_interval;
    CComboEx m_format;
    CStaticEx m_nameLabel, m_intervalLabel, m_formatLabel;
    CStaticEx m_total, m_totalLabel, m_free, m_freeLabel;
    CCheckBox m_autoStartCheck;
    CBtn m_startStop, m_files, m_formatMemory;
    bool m_relayout = true;
};
