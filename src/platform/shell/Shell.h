#pragma once

#include <QObject>

class QWidget;

// Flags of the hand-held shell's full-screen call.
constexpr unsigned SHFS_SHOWTASKBAR = 0x0001;
constexpr unsigned SHFS_HIDETASKBAR = 0x0002;
constexpr unsigned SHFS_SHOWSIPBUTTON = 0x0004;
constexpr unsigned SHFS_HIDESIPBUTTON = 0x0008;
constexpr unsigned SHFS_SHOWSTARTICON = 0x0010;
constexpr unsigned SHFS_HIDESTARTICON = 0x0020;

// Full-screen state of a top-level window. Hiding the task bar shows the
// window full screen; showing it again returns the window to its normal
// size. The input-panel button and start icon flags are kept for the callers
// that read them back; a desktop has neither. false for a null or child window.
bool SHFullScreen(QWidget* window, unsigned flags);
bool IsTaskBarHidden(const QWidget* window);
bool IsSipButtonHidden(const QWidget* window);
bool IsStartIconHidden(const QWidget* window);

// State of the soft input panel. A desktop has no such panel: the state is
// only kept, so the program's layouts behave as on the device. The height is
// the panel's height while open (settable, in pixels) and 0 while closed.
// Nothing is shown for an open panel here, so until a real panel's height is
// set it takes no room: windows kept above it would leave an empty strip.
class CInputPanel : public QObject
{
    Q_OBJECT
public:
    static CInputPanel& Instance();

    bool IsOpen() const { return m_open; }
    void SetOpen(bool open);
    void Open() { SetOpen(true); }
    void Close() { SetOpen(false); }
    int GetHeight() const { return m_open ? m_openHeight : 0; }
    void SetOpenHeight(int pixels);
    int GetOpenHeight() const { return m_openHeight; }

signals:
    // After every change of state or height.
    void StateChanged(bool open, int height);

private:
    CInputPanel() = default;
    bool m_open = false;
    int m_openHeight = 0;
};

// The system's warning beep for events without a sound of their own.
void MessageBeep(unsigned type = 0);
