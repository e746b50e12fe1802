#include "gnss/dialogs/GPSDlgTerminal.h"

#include <QTimer>

#include <QFile>
#include <QFileInfo>

#include "messages/RegisteredMessages.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "link/CGPSSerial.h"
#include "tools/base/QVBaseApp.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/Prompt.h"

namespace {

// The port reader's frame buffer.
constexpr int kFrameBuffer = 2000;
// The edit takes more than the wire does, so a pasted command that is too
// long is refused with a message instead of being cut by the field.
constexpr int kEditLimit = 4 * CGPSDlgTerminal::MaxCommandLength;
constexpr WPARAM kKeyEnter = 0x0D;

QString ScriptStartFolder(const QString& last)
{
    if (!last.isEmpty())
        return last;
    const GnssInfoHost& host = gnssInfoHost();
    return host.dataPath ? host.dataPath() : QString();
}

} // namespace

CGPSDlgTerminal::CGPSDlgTerminal(G2& manager, CWnd* pParent) : CXGDialog(Template, pParent), m_g2(manager)
{
    MapMessage(QvMessages().CGPSSerial_Message, [this](WPARAM w, LPARAM l) { return OnSerialMessage(w, l); });
    MapCommand(XGDlg::IdMiddle, [this] { OnClearOutput(); });
    MapCommand(IdSend, [this] { OnSendButton(); });
}

CGPSDlgTerminal::~CGPSDlgTerminal()
{
    StopScript();
}

QByteArray CGPSDlgTerminal::CommandBytes(const QString& text)
{
    QString command = text;
    command.remove(u'\r').remove(u'\n');
    if (command.isEmpty())
        return QByteArray();
    // One byte per character, as the receiver's 8-bit command language has it.
    QByteArray bytes = command.toLatin1();
    bytes += "\r\n";
    return bytes;
}

QString CGPSDlgTerminal::ShownLine(const char* bytes, int length)
{
    QString line(length, u' ');
    for (int i = 0; i < length; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b >= 32 && b <= 126)
            line[i] = QChar(b);
    }
    return line;
}

QStringList CGPSDlgTerminal::ScriptCommands(const QByteArray& content)
{
    QStringList out;
    if (content.isEmpty())
        return out;
    QList<QByteArray> lines = content.split('\n');
    // The text after the last line end is a line only when it holds anything.
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty()) {
            out << QString();
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += ScriptPieceLength)
            out << QString::fromLatin1(line.mid(at, ScriptPieceLength));
    }
    return out;
}

int CGPSDlgTerminal::DoModal()
{
    m_reset = 0;
    const int result = CXGDialog::DoModal();
    StopScript();
    if (m_portTaken && m_reset == 0)
        GivePortBack();
    m_portTaken = false;
    return result;
}

void CGPSDlgTerminal::TakePort()
{
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return;
    CGPSSerial& port = driver->Port();
    m_savedFrameMode = port.GetFrameMode();
    m_savedInactivity = port.InactivityCheck.load();
    m_savedNotify = port.NotifyWindow.load();
    driver->StopOutput();
    driver->Internet().SetPaused(1);
    port.InactivityCheck = 0;
    port.SetFrameMode(Framing::TextLines, 0);
    port.NotifyWindow = GetSafeHwnd();
    m_portTaken = true;
}

void CGPSDlgTerminal::GivePortBack()
{
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return;
    CGPSSerial& port = driver->Port();
    port.NotifyWindow = m_savedNotify;
    // A line announced to the closed console would hold the reader for its
    // whole wait: it is taken and dropped.
    char frame[kFrameBuffer + 1];
    int length = 0;
    port.ReadFrame(frame, &length);
    port.InactivityCheck = m_savedInactivity;
    port.SetFrameMode(m_savedFrameMode, 0);
    driver->Internet().SetPaused(0);
    driver->StopOutput();
    driver->StartPositionOutput();
}

BOOL CGPSDlgTerminal::OnInitDialog()
{
    SetTitle(CLoadStr(TextTitle));
    SetButtonLayout(3);
    SetLeftButton(CLoadStr(TextImport), 0, 0);
    SetMiddleButton(CLoadStr(TextClear), -1, -1);
    SetRightButton(GetAltRightButtonText(), -1, -1);
    SetHelpPage(QStringLiteral("gps-command-console.htm"));
    m_pane.Create(this, CRect(), IdOutput);
    m_pane.SetMaxLines(MaxOutputLines);
    m_command.Create(this, CRect(0, 0, 100, DlgScaleY(120)), IdCommand);
    if (m_command.HasEditAttached())
        m_command.GetEdit().LimitText(kEditLimit);
    m_send.Create(this, CRect(), IdSend);
    CXGDialog::OnInitDialog();
    m_pane.SetWindowText(m_output.join(u'\n'));
    // A box made again would bring back blank rows for its old entries.
    m_command.ResetContent();
    SyncHistoryIn();
    m_send.Initialize(this, IdSend, 0, QString(), 0, 32, 1);
    m_send.SetWindowText(CLoadStr(TextSend));
    m_pane.SetReadOnly(TRUE);
    m_pane.ScrollToEnd();
    m_relayout = true;
    TakePort();
    m_command.SetFocus();
    return FALSE;
}

void CGPSDlgTerminal::OnPaint(CDC& dc)
{
    const bool base = IsLayoutNeeded();
    CXGDialog::OnPaint(dc);
    if (!(base || m_relayout) || !m_pane.IsCreated())
        return;
    m_relayout = false;
    const CRect c = GetClientRect();
    const int top = c.top + GetHeaderHeight();
    const int height = c.bottom - GetButtonBarHeight() - top;
    const int gap = DlgScaleX(1);
    const int sendWidth = qMax(m_send.GetWindowRect().Width(), DlgScaleX(48));
    const int fieldWidth = c.Width() - DlgScaleX(3) - sendWidth;
    // The field is as high as its box draws; the pane takes what is left.
    m_command.SetWindowPos(c.left + gap, top, fieldWidth, 0);
    const int row = qMax(m_command.GetWindowRect().Height(), DlgScaleY(11));
    const int paneHeight = height - DlgScaleY(4) - row;
    m_pane.MoveWindow(c.left + gap, top + DlgScaleY(1), c.Width() - 2 * gap, paneHeight);
    const int fieldTop = top + DlgScaleY(1) + paneHeight + DlgScaleY(1);
    m_command.SetWindowPos(c.left + gap, fieldTop, fieldWidth, 0);
    m_send.MoveWindow(c.left + gap + fieldWidth + gap, fieldTop, sendWidth, row);
}

void CGPSDlgTerminal::SyncHistoryIn()
{
    for (const QString& text : m_history)
        m_command.AddString(text);
    m_history.clear();
}

void CGPSDlgTerminal::SyncHistoryOut()
{
    if (!m_command.IsCreated())
        return;
    m_history.clear();
    for (int i = 0; i < m_command.GetCount(); ++i)
        m_history << m_command.GetLBText(i);
}

void CGPSDlgTerminal::SendCommand(const QString& text)
{
    QString command = text;
    command.remove(u'\r').remove(u'\n');
    if (command.size() > MaxCommandLength) {
        // Cut, it would be another command than the one typed.
        CPrompt(GetTitle(), this).ShowNotice(CLoadStr(TextTooLong));
        return;
    }
    if (!command.isEmpty()) {
        if (G2Base* driver = m_g2.GetDriver()) {
            const QByteArray bytes = CommandBytes(command);
            driver->WritePort(bytes.constData(), int(bytes.size()));
        }
        if (m_command.IsCreated()) {
            const int old = m_command.FindStringExact(-1, command);
            if (old >= 0)
                m_command.DeleteString(old);
            m_command.InsertString(0, command);
            m_command.SetCurSel(0);
            if (m_command.HasEditAttached())
                m_command.GetEdit().SetWindowText(command);
        }
    }
    if (m_command.IsCreated()) {
        m_command.SetFocus();
        if (m_command.HasEditAttached())
            m_command.GetEdit().SetSel(0, -1);
    }
    if (command.compare(QLatin1String("reset"), Qt::CaseInsensitive) == 0) {
        StopScript();
        // The product's name stands where the text has its placeholders.
        QString notice = CLoadStr(TextReset);
        notice.replace(QLatin1String("%s"), DlgProductTitle());
        CPrompt(GetTitle(), this, 4).ShowNotice(notice);
        m_reset = 1;
        // The history outlives the reset as it outlives a close.
        SyncHistoryOut();
        EndDialog(IDCANCEL);
    }
}

BOOL CGPSDlgTerminal::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == kKeyEnter && m_command.HasEditAttached()
        && pMsg->hwnd == m_command.GetEdit().GetSafeHwnd()) {
        OnSendButton();
        return TRUE;
    }
    return CXGDialog::PreTranslateMessage(pMsg);
}

void CGPSDlgTerminal::OnSendButton()
{
    SendCommand(m_command.HasEditAttached() ? m_command.GetEdit().GetWindowText() : QString());
}

LRESULT CGPSDlgTerminal::OnSerialMessage(WPARAM, LPARAM)
{
    G2Base* driver = m_g2.GetDriver();
    if (!driver)
        return 0;
    char frame[kFrameBuffer + 1];
    int length = 0;
    if (driver->Port().ReadFrame(frame, &length) != 1 || length <= 0)
        return 0;
    const QString line = ShownLine(frame, qMin(length, kFrameBuffer));
    m_output << line;
    if (m_output.size() > MaxOutputLines)
        m_output.removeFirst();
    if (m_pane.IsCreated()) {
        m_pane.AppendLine(line);
        // Once per burst of lines, not per line: the layout that scrolling
        // asks for would otherwise cost as much as the append itself.
        if (!m_scrollPending && m_pane.GetWidget()) {
            m_scrollPending = true;
            QTimer::singleShot(0, &m_scrollContext, [this] {
                m_scrollPending = false;
                m_pane.ScrollToEnd();
            });
        }
    }
    return 0;
}

void CGPSDlgTerminal::OnClearOutput()
{
    m_output.clear();
    if (m_pane.IsCreated())
        m_pane.SetWindowText(QString());
}

void CGPSDlgTerminal::OnOK()
{
    CFileBrowse chooser;
    chooser.SetTitle(QStringLiteral("Import Script File"));
    chooser.SetFlags(2);
    chooser.SetFilter(QStringLiteral("*.*"), QStringLiteral("All Files (*.*)|*.*||"));
    chooser.SetFolder(ScriptStartFolder(m_scriptFolder));
    if (chooser.DoModal() != 1)
        return;
    const QString path = chooser.GetPathName();
    m_scriptFolder = QFileInfo(path).absolutePath() + u'/';
    Invalidate();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    StopScript();
    m_script = ScriptCommands(file.readAll());
    file.close();
    // One line now, the next at each tick; received lines are taken in
    // between, so the port reader never waits for the script to end.
    SendNextScriptLine();
}

void CGPSDlgTerminal::SendNextScriptLine()
{
    if (m_script.isEmpty()) {
        StopScript();
        return;
    }
    const QString line = m_script.takeFirst();
    m_scriptPausing = true;
    if (!IsTimerSet(ScriptTimerId))
        StartTimer(ScriptTimerId, ScriptIntervalMs);
    SendCommand(line);
}

void CGPSDlgTerminal::StopScript()
{
    m_script.clear();
    m_scriptPausing = false;
    if (IsTimerSet(ScriptTimerId))
        KillTimer(ScriptTimerId);
}

void CGPSDlgTerminal::OnTimer(UINT id)
{
    if (id == ScriptTimerId) {
        SendNextScriptLine();
        return;
    }
    CXGDialog::OnTimer(id);
}

void CGPSDlgTerminal::OnCancel()
{
    StopScript();
    SyncHistoryOut();
    CXGDialog::OnCancel();
}

bool RunReceiverConsole(G2& manager, CWnd* parent)
{
    std::unique_ptr<CWnd>& kept = manager.KeptTerminalDialog();
    if (!kept)
        kept = std::make_unique<CGPSDlgTerminal>(manager, parent);
    auto* console = static_cast<CGPSDlgTerminal*>(kept.get());
    console->DoModal();
    return console->ResetSent() == 1;
}
