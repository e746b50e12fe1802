#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/Module.h"

class T2;
class CProgressWnd;

// What the driver needs of the controller it runs on. The controller makers'
// libraries and the radio utility are named by absolute path in the program
// settings (empty: not there); the application fills this at start-up and
// tests set their own.
struct T2Hardware
{
    // The expansion-port library of the PS236 controller (four entry points).
    static inline QString ExpansionPortLibrary;
    // The power libraries of controller models 6 and 7.
    static inline QString Hn310Library;
    static inline QString Hn360Library;
    // The radio utility of controller model 8, at either of two places.
    static inline QString RadioUtility[2];
    // The instrument-mounted builds' local service; only loopback addresses
    // are used.
    static inline QString LocalAddress = QStringLiteral("127.0.0.1");
    static inline int LocalPort = 50000;
    // Besides root and the program's own user, the one user whose socket may
    // be the local service (empty: none). Any local user can listen on the
    // port first, so the service's owner is checked before a byte is sent.
    static inline QString LocalServiceUser;
    // Who owns the far end of a connected socket; unset, the kernel is asked.
    static inline std::function<bool(int fd, unsigned* uid, QString* error)> PeerOwnerSource;
    // 1 when the far end of the connected socket is owned by root, this
    // program's user or LocalServiceUser; else 0 with the reason.
    static int IsTrustedLocalPeer(int fd, QString* reason);

    // The controller model of the unit service (6, 7, 8 have built-in
    // radios) and its PS236 test; unset, the unit service answers.
    static inline std::function<int()> ControllerModelSource;
    static inline std::function<bool()> Ps236Source;
    static int ControllerModel();
    static bool IsPs236Controller();
    // True for addresses of this machine only (127.0.0.0/8, ::1, "localhost").
    static bool IsLoopbackAddress(const QString& address);
};

// The Bluetooth radio module on the PS236 controller's expansion port. The
// program switches the port's power and UART through the controller's
// library and talks to the module in text over the instrument's own channel;
// the module's replies come through the Ralvex parser while command mode is
// on. ParseReply runs on the reader thread while the connecting thread polls,
// so the state is atomic and the device lists are under a lock.
class CRadio_PS236EXT
{
public:
    CRadio_PS236EXT();
    virtual ~CRadio_PS236EXT();
    CRadio_PS236EXT(const CRadio_PS236EXT&) = delete;
    CRadio_PS236EXT& operator=(const CRadio_PS236EXT&) = delete;

    enum State { Idle = 0, InquiryStarted = 1, ReceivingNames = 2, Calling = 4, Connected = 5, Closing = 6 };

    // The library and its four entry points; loaded on first use and tried
    // again after a failure. A build without the port answers otherwise.
    virtual bool IsAvailable();
    int GetUartState(unsigned char* state);
    int SetUart(int on);
    int GetPowerState(unsigned char* state);
    int SetPower(int on);

    int PowerUpAndWake(T2& driver, CProgressWnd* progress, QString* errorText);
    int SearchAndChoose(T2& driver, CProgressWnd* progress, QString* errorText, QString* name, QString* address);
    int Call(T2& driver, CProgressWnd* progress, QString* errorText, const QString& name, const QString& address);
    int Close(T2& driver);
    int ParseReply(const char* line);

    void EnterCommandMode(T2& driver);
    int StartInquiry(T2& driver);
    int CheckAT(T2& driver);
    bool IsMatchingDevice(T2& driver, const QString& name) const;

    int GetState() const { return m_state; }
    int IsCommandMode() const { return m_commandMode; }
    int IsLinked() const { return m_linked; }
    int GetNamesExpected() const { return m_namesExpected; }
    // Copies of the device lists (name, address) of the last inquiry.
    std::vector<std::pair<QString, QString>> MatchingDevices() const;
    std::vector<std::pair<QString, QString>> OtherDevices() const;
    // Why the library could not be used (empty when it was).
    QString GetLibraryProblem() const;

    // What the driver owns in the module's place: this class unless a build
    // without the expansion port installs its own maker.
    using Maker = std::function<std::unique_ptr<CRadio_PS236EXT>()>;
    static void SetMaker(Maker maker);
    static std::unique_ptr<CRadio_PS236EXT> Make();

protected:
    // For variants of the module that talk to it otherwise.
    void setCommandMode(int on) { m_commandMode = on ? 1 : 0; }

private:
    int send(T2& driver, const char* text, int timeout = 1);
    static bool matchesModel(std::uint32_t modelCode, const QString& name);
    bool stepOrCancel(CProgressWnd* progress, int textId, QString* errorText, const QString& suffix = QString());

    HMODULE m_library = nullptr;
    int m_entryPointsFound = 0;
    using GetFn = int (*)(unsigned char*);
    using SetFn = int (*)(int);
    GetFn m_getUart = nullptr;
    SetFn m_setUart = nullptr;
    GetFn m_getPower = nullptr;
    SetFn m_setPower = nullptr;
    QString m_libraryProblem;
    mutable QMutex m_libraryLock;

    std::atomic<int> m_commandMode{0};
    std::atomic<int> m_linked{0};
    std::atomic<int> m_namesExpected{0};
    std::atomic<int> m_state{Idle};
    std::atomic<int> m_okReceived{0};
    std::atomic<int> m_instrumentAnswered{0};
    // The model whose name prefix the inquiry's devices are sorted by.
    std::atomic<std::uint32_t> m_modelCode{0};
    mutable QMutex m_listLock;
    std::vector<std::pair<QString, QString>> m_matching;
    std::vector<std::pair<QString, QString>> m_others;
};

// The radio cap: nothing in this build opens it, so closing only forgets the
// handle.
class CRadio_VRX58Cap
{
public:
    virtual ~CRadio_VRX58Cap() = default;
    void Close() { m_handle = -1; }
    int GetHandle() const { return m_handle; }

private:
    int m_handle = -1;
};

// The long-range Bluetooth module: carried, never present; its close does
// nothing.
class CRadio_TolvaneLRBT
{
public:
    virtual ~CRadio_TolvaneLRBT() = default;
    void Close() {}

private:
    int m_handle = -1;
    int m_flag = 1;
};
