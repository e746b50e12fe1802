#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "link/Framing.h"
#include "platform/mfc/MoreControls.h"
#include "tools/controls/Btn.h"
#include "ui/dialogs/ComboEx.h"
#include "ui/dialogs/XGDialog.h"

class G2;

// A console on the connected receiver's port in the receiver's own command
// language: typed commands (with a history) and script files go out with
// CR LF, every line received is shown. While it is open the driver's work
// on the port rests. The manager keeps one for the whole run, so output,
// history and script folder outlive each opening.
class CGPSDlgTerminal : public CXGDialog
{
public:
    static constexpr UINT Template = 3125;
    static constexpr UINT IdOutput = 744, IdCommand = 2779, IdSend = 1151;
    static constexpr UINT ScriptTimerId = 3125;
    static constexpr UINT ScriptIntervalMs = 500;
    static constexpr int TextTitle = 26453, TextImport = 15628, TextClear = 15629, TextReset = 16661;
    static constexpr int TextTooLong = 92240, TextSend = 92241;
    // The received lines kept; the oldest go first.
    static constexpr int MaxOutputLines = 5000;
    // The wire buffer holds 2000 bytes with CR LF and a terminating zero.
    static constexpr int MaxCommandLength = 1997;
    // Script lines longer than this go out in pieces of it.
    static constexpr int ScriptPieceLength = 998;

    explicit CGPSDlgTerminal(G2& manager, CWnd* pParent = nullptr);
    ~CGPSDlgTerminal() override;

    // The bytes a command puts on the wire: the text without CR and LF, one
    // byte per character, then CR LF; empty when nothing is left to send.
    static QByteArray CommandBytes(const QString& text);
    // A received line as shown: bytes outside 32-126 become blanks.
    static QString ShownLine(const char* bytes, int length);
    // A script's commands in the order they are sent, one per 500 ms tick:
    // each line without its line end, long lines in pieces.
    static QStringList ScriptCommands(const QByteArray& content);

    // Takes the port over, runs the console and gives the port back unless
    // the reset command was sent; the caller then reads ResetSent.
    int DoModal() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void OnClearOutput();
    void OnSendButton();
    LRESULT OnSerialMessage(WPARAM, LPARAM);
    void SendCommand(const QString& text);

    int ResetSent() const { return m_reset; }
    bool IsScriptRunning() const { return !m_script.isEmpty() || m_scriptPausing; }
    QStringList History() const { return m_history; }
    QString ScriptFolder() const { return m_scriptFolder; }
    // All lines received and kept, oldest first.
    const QStringList& OutputLines() const { return m_output; }

    // The controls, for tests and screenshots.
    CMultiLineEdit& OutputPane() { return m_pane; }
    CComboEx& CommandField() { return m_command; }
    CBtn& SendButton() { return m_send; }

protected:
    void OnPaint(CDC& dc) override;
    void OnTimer(UINT id) override;

private:
    void TakePort();
    void GivePortBack();
    void SyncHistoryIn();
    void SyncHistoryOut();
    void StopScript();
    void SendNextScriptLine();

    G2& m_g2;
    CMultiLineEdit m_pane;
    CComboEx m_command{true};
    CBtn m_send;
    QStringList m_output;
    bool m_scrollPending = false;
    // The scroll waiting in the event queue goes with this dialog, not with
    // its pane's widget, which may outlive it until the queue deletes it.
    QObject m_scrollContext;
    QStringList m_history;
    QString m_scriptFolder;
    QStringList m_script;
    bool m_scriptPausing = false;
    int m_reset = 0;

    // The port as it was before the console took it.
    bool m_portTaken = false;
    Framing m_savedFrameMode = Framing::TextLines;
    int m_savedInactivity = 1;
    HWND m_savedNotify = 0;
    bool m_relayout = true;
};

// Runs the console the manager keeps, making it on first use; true when
// the reset command was sent, so the caller disconnects the receiver.
bool RunReceiverConsole(G2& manager, CWnd* parent);
