/*
 * Drives a radio module on the controller's expansion port and answers questions about the
 * controller and local sockets. PowerUpAndWake prepares the module, SearchAndChoose finds a
 * device, Call connects to it, and Close hangs up and switches the power off. These steps send
 * text commands through the driver and then poll atomics, while ParseReply, on the reader thread,
 * moves m_state and fills the device lists. A module's answer is therefore seen as a state change,
 * not as the result of a send, and flags must be set or cleared before the command that may change
 * them.
 */
#include "totalstation/T2Radio.h"

#include <QMutexLocker>

#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <unistd.h>

#include "platform/io/PeerOwner.h"

#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "messages/RegisteredMessages.h"
#include "totalstation/T2.h"
#include "ui/settings/ProfileRecords.h"
#include "ui/units/CSurveyUtility.h"

// ---- controller ------------------------------------------------------------------

int T2Hardware::ControllerModel()
{
    // An installed source goes before the unit service. Without one, 0 also covers no application
    // and a utility object of another type, where dynamic_cast gives null.
    if (ControllerModelSource)
        return ControllerModelSource();
    CQVBaseApp* app = QVGetBaseApp();
    const auto* units = app ? dynamic_cast<const CSurveyUtility*>(app->UtilBase()) : nullptr;
    return units ? units->ControllerModel : 0;
}

bool T2Hardware::IsPs236Controller()
{
    return Ps236Source ? Ps236Source() : CSurveyUtility::IsPs236Device();
}

bool T2Hardware::IsLoopbackAddress(const QString& address)
{
    if (address.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = address.trimmed().toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return ::inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

int T2Hardware::IsTrustedLocalPeer(int fd, QString* reason)
{
    unsigned owner = 0;
    QString why;
    bool known = false;
    if (PeerOwnerSource) {
        known = PeerOwnerSource(fd, &owner, &why);
    } else {
        uid_t uid = 0;
        known = IoPeerSocketOwner(fd, &uid, &why);
        owner = unsigned(uid);
    }
    // An owner that cannot be found out is refused here; further down, the initial 0 in owner
    // would pass as root.
    if (!known) {
        if (reason)
            *reason = QStringLiteral("the owner of the local service cannot be told: %1").arg(why);
        return 0;
    }
    if (owner == 0 || owner == unsigned(::getuid()))
        return 1;
    uid_t service = 0;
    if (IoUserId(LocalServiceUser, &service) && unsigned(service) == owner)
        return 1;
    if (reason)
        *reason = QStringLiteral("the local service belongs to user %1, which is not trusted with the instrument")
                      .arg(owner);
    return 0;
}

// ---- port check before a connect --------------------------------------------------

int CRadio::CheckExternalRadioPort(CRadio_PS236EXT& radio, unsigned modelCode, QString* errorText)
{
    // Connection kind 9 on a PS236 is the case that needs the port; every other combination passes
    // without touching the library.
    if (GetConnection(modelCode) != 9 || !T2Hardware::IsPs236Controller())
        return 1;
    unsigned char uart = 0;
    if (!radio.GetUartState(&uart)) {
        if (errorText)
            *errorText = CLoadStr(15809);
        return 0;
    }
    if (uart)
        return 1;
    if (!radio.SetUart(1)) {
        if (errorText)
            *errorText = CLoadStr(15808);
        return 0;
    }
    return 1;
}

// ---- external radio module ----------------------------------------------------------

CRadio_PS236EXT::CRadio_PS236EXT() = default;

namespace {

QMutex g_makerLock;
CRadio_PS236EXT::Maker g_maker;

} // namespace

void CRadio_PS236EXT::SetMaker(Maker maker)
{
    QMutexLocker lock(&g_makerLock);
    g_maker = std::move(maker);
}

std::unique_ptr<CRadio_PS236EXT> CRadio_PS236EXT::Make()
{
    // The maker is copied under the lock and run after its release, so one that calls SetMaker
    // itself does not deadlock on the non-recursive mutex.
    Maker maker;
    {
        QMutexLocker lock(&g_makerLock);
        maker = g_maker;
    }
    std::unique_ptr<CRadio_PS236EXT> made = maker ? maker() : nullptr;
    return made ? std::move(made) : std::make_unique<CRadio_PS236EXT>();
}

CRadio_PS236EXT::~CRadio_PS236EXT()
{
    FreeLibrary(m_library);
}

bool CRadio_PS236EXT::IsAvailable()
{
    QMutexLocker lock(&m_libraryLock);
    if (!m_library) {
        // Not there (or refused) now may be there later: tried again each time.
        m_library = LoadLibrary(T2Hardware::ExpansionPortLibrary, &m_libraryProblem);
        if (!m_library)
            return false;
    }
    // A library that lacks an entry point stays loaded and the lookup is repeated at the next
    // call. All four are needed: three found still gives false.
    if (!m_entryPointsFound) {
        m_getUart = reinterpret_cast<GetFn>(GetProcAddress(m_library, "GetExpansionUART"));
        m_setUart = reinterpret_cast<SetFn>(GetProcAddress(m_library, "SetExpansionUART"));
        m_getPower = reinterpret_cast<GetFn>(GetProcAddress(m_library, "GetExpansionPOWER"));
        m_setPower = reinterpret_cast<SetFn>(GetProcAddress(m_library, "SetExpansionPOWER"));
        m_entryPointsFound = m_getUart && m_setUart && m_getPower && m_setPower ? 1 : 0;
        m_libraryProblem = m_entryPointsFound ? QString()
                                              : QStringLiteral("%1 lacks an expansion-port entry point")
                                                    .arg(T2Hardware::ExpansionPortLibrary);
    }
    return m_entryPointsFound == 1;
}

QString CRadio_PS236EXT::GetLibraryProblem() const
{
    QMutexLocker lock(&m_libraryLock);
    return m_libraryProblem;
}

int CRadio_PS236EXT::GetUartState(unsigned char* state)
{
    if (!IsAvailable() || !state)
        return 0;
    return m_getUart(state) != 0 ? 1 : 0;
}

int CRadio_PS236EXT::SetUart(int on)
{
    if (!IsAvailable())
        return 0;
    return m_setUart(on ? 1 : 0) != 0 ? 1 : 0;
}

int CRadio_PS236EXT::GetPowerState(unsigned char* state)
{
    if (!IsAvailable() || !state)
        return 0;
    return m_getPower(state) != 0 ? 1 : 0;
}

int CRadio_PS236EXT::SetPower(int on)
{
    if (!IsAvailable())
        return 0;
    return m_setPower(on ? 1 : 0) != 0 ? 1 : 0;
}

int CRadio_PS236EXT::send(T2& driver, const char* text, int timeout)
{
    char line[256];
    // snprintf returns the length the whole text needs, so a command that would be cut is not sent
    // at all. With newline and terminator in 256 bytes, the longest text is 254 characters.
    const int n = std::snprintf(line, sizeof line, "%s\n", text);
    if (n <= 0 || std::size_t(n) >= sizeof line)
        return 0;
    return driver.SendAndWait(line, n, 0, timeout);
}

// False means the user cancelled; DONT_DISPLAY_ERROR_MESSAGE then marks an abort that is not an
// error to report. No window counts as no cancel, and textId 0 keeps the text already shown.
bool CRadio_PS236EXT::stepOrCancel(CProgressWnd* progress, int textId, QString* errorText, const QString& suffix)
{
    if (!progress)
        return true;
    if (textId)
        progress->SetText(CLoadStr(textId) + suffix);
    progress->StepIt();
    progress->PeekAndPump(TRUE);
    if (!progress->Cancelled())
        return true;
    if (errorText)
        *errorText = DONT_DISPLAY_ERROR_MESSAGE;
    return false;
}

void CRadio_PS236EXT::EnterCommandMode(T2& driver)
{
    // Three plus signs with silence before and after are the usual modem escape from data to
    // command mode. Without the pauses the signs can pass as data.
    driver.Pause(1000);
    for (int i = 0; i < 3; ++i)
        driver.SendAndWait("+", 1, 0, 1);
    driver.Pause(1000);
    driver.SendAndWait("\n", 1, 0, 1);
}

int CRadio_PS236EXT::CheckAT(T2& driver)
{
    if (m_state != Idle)
        return 1;
    // Cleared before the command goes out, since ParseReply sets it from the reader thread;
    // clearing it afterwards could wipe a quick OK.
    m_okReceived = 0;
    driver.Pause(1000);
    send(driver, "AT");
    driver.Pause(1000);
    return m_okReceived;
}

int CRadio_PS236EXT::StartInquiry(T2& driver)
{
    const int state = m_state;
    if (state == Idle) {
        // The state moves first, because ParseReply goes on to ReceivingNames only from
        // InquiryStarted; a reply that came before this store would find Idle and change nothing.
        m_state = InquiryStarted;
        send(driver, "INQUIRY 10 NAME");
        return 1;
    }
    return state == InquiryStarted || state == ReceivingNames ? 1 : 0;
}

bool CRadio_PS236EXT::IsMatchingDevice(T2& driver, const QString& name) const
{
    return matchesModel(driver.GetModelCode(), name);
}

// Names arrive with their opening quote, as ParseReply stores them, so the prefixes carry it too.
// For 0x10001 a name beginning "QM_ matches and one beginning "eKT does not; an unlisted model
// accepts every name.
bool CRadio_PS236EXT::matchesModel(std::uint32_t modelCode, const QString& name)
{
    switch (modelCode) {
    case 0x10001: case 0x10040: case 0x10101: case 0x10000002: case 0x10000008:
        return name.startsWith(QLatin1String("\"QM_"));
    case 0x10010: case 0x10080:
        return name.startsWith(QLatin1String("\"eKT"));
    default:
        return true;
    }
}

int CRadio_PS236EXT::PowerUpAndWake(T2& driver, CProgressWnd* progress, QString* errorText)
{
    unsigned char power = 0;
    if (!GetPowerState(&power)) {
        if (errorText)
            *errorText = CLoadStr(15545);
        return 0;
    }
    if (!power) {
        if (!stepOrCancel(progress, 15543, errorText))
            return 0;
        if (!SetPower(1)) {
            if (errorText)
                *errorText = CLoadStr(15545);
            return 0;
        }
        driver.Pause(2000);
    }
    if (!stepOrCancel(progress, 0, errorText))
        return 0;

    // Both flags are set up before the wake command. If the instrument answers by the end of the
    // pause, ParseReply also sets m_state to Connected, so SearchAndChoose and Call then return 1
    // at once.
    m_commandMode = 1;
    m_instrumentAnswered = 0;
    driver.SendSlot(driver.GetModelRecord().WakeCommand, 1, 0);
    driver.Pause(100);
    if (m_instrumentAnswered) {
        // The link to the instrument still stands: nothing to set up.
        m_commandMode = 0;
        return 1;
    }

    // Back into the module's command mode from whatever it was doing, then
    // back to its configuration for calling out.
    send(driver, "SET CONTROL AUTOCALL");
    if (progress && progress->Cancelled()) {
        m_commandMode = 0;
        if (errorText)
            *errorText = DONT_DISPLAY_ERROR_MESSAGE;
        return 0;
    }
    send(driver, "CLOSE 0", 0);
    // The same two commands go out before and after the escape: before it for a module that is
    // listening for commands, after it for one that was carrying data.
    EnterCommandMode(driver);
    send(driver, "SET CONTROL AUTOCALL");
    send(driver, "CLOSE 0", 0);
    if (!CheckAT(driver)) {
        if (errorText)
            *errorText = CLoadStr(15545);
        m_commandMode = 0;
        return 0;
    }
    send(driver, "SET RESET");
    driver.Pause(1000);
    send(driver, "SET CONTROL CONFIG 0800");
    send(driver, "SET BT SSP 3 0");
    driver.Pause(2000);
    m_commandMode = 0;
    return 1;
}

int CRadio_PS236EXT::SearchAndChoose(T2& driver, CProgressWnd* progress, QString* errorText, QString* name,
                                     QString* address)
{
    if (m_state == Connected) {
        m_commandMode = 0;
        return 1;
    }
    // Kept for ParseReply, which sorts the names on the reader thread and has no driver to ask.
    m_modelCode = driver.GetModelCode();
    m_commandMode = 1;
    {
        QMutexLocker lock(&m_listLock);
        m_matching.clear();
        m_others.clear();
    }
    // Every return below goes through leave, so an early exit cannot leave command mode on.
    auto leave = [this](int result) {
        m_commandMode = 0;
        return result;
    };
    if (!stepOrCancel(progress, 15548, errorText))
        return leave(0);
    driver.Pause(100);
    if (!StartInquiry(driver)) {
        if (errorText)
            *errorText = CLoadStr(15549);
        return leave(0);
    }
    // The module ends its inquiry through its replies (ten units of 1.28 s
    // for the inquiry itself, then the names); a module that falls silent
    // must not hold the connect for ever, so the wait ends after 60 s.
    for (int second = 0; m_state != Idle; ++second) {
        // After a timeout the devices heard so far are still offered. Idle is put back because
        // StartInquiry sends a new command from that state alone.
        if (second >= 60) {
            m_state = Idle;
            break;
        }
        if (progress) {
            progress->StepIt();
            progress->PeekAndPump(TRUE);
            if (progress->Cancelled()) {
                if (errorText)
                    *errorText = DONT_DISPLAY_ERROR_MESSAGE;
                return leave(0);
            }
        }
        driver.Pause(1000);
    }

    std::vector<std::pair<QString, QString>> devices;
    {
        QMutexLocker lock(&m_listLock);
        devices = m_matching;
        if (devices.empty())
            devices = m_others; // nothing of the model's own: every device is offered
    }
    if (devices.empty()) {
        if (errorText)
            *errorText = CLoadStr(15550);
        return leave(0);
    }
    // A lone device of the right name is called without asking only when it
    // is the one called before: a stranger's module may carry any name.
    const bool matched = !MatchingDevices().empty();
    const CRadio* settings = driver.GetTsProfile()->GetRadio();
    // One entry may also come from m_others, hence the test of matched. A single matching device
    // at another address than the stored one still goes to the list.
    if (matched && devices.size() == 1 && settings && !settings->GetCalledAddress().isEmpty()
        && devices.front().second.compare(settings->GetCalledAddress(), Qt::CaseInsensitive) == 0) {
        if (name)
            *name = devices.front().first;
        if (address)
            *address = devices.front().second;
        return leave(1);
    }

    const int chosen = driver.ChooseFromList(CLoadStr(15529), devices);
    if (chosen >= 0 && chosen < int(devices.size())) {
        if (name)
            *name = devices[std::size_t(chosen)].first;
        if (address)
            *address = devices[std::size_t(chosen)].second;
        return leave(1);
    }
    if (progress)
        progress->Cancel();
    if (errorText)
        *errorText = DONT_DISPLAY_ERROR_MESSAGE;
    return leave(0);
}

int CRadio_PS236EXT::Call(T2& driver, CProgressWnd* progress, QString* errorText, const QString& name,
                          const QString& address)
{
    if (m_state == Connected) {
        m_commandMode = 0;
        m_linked = 1;
        return 1;
    }
    if (!stepOrCancel(progress, 15546, errorText, name))
        return 0;
    const int before = m_state;
    // Set before the first command: set after CALL, it could overwrite a Connected that ParseReply
    // had already stored.
    m_state = Calling;
    m_commandMode = 1;
    send(driver, "SET BT PAIR *");
    const CRadio* settings = driver.GetTsProfile()->GetRadio();
    const QByteArray pin = settings ? settings->GetModulePin().toLatin1() : QByteArray();
    send(driver, ("SET BT AUTH * " + pin).constData());
    send(driver, "SET CONTROL AUTOCALL 1 2000 RFCOMM");
    send(driver, ("CALL " + address.toLatin1() + " 1 RFCOMM").constData(), 0);
    bool cancelled = false;
    // About eleven seconds at one poll a second. NO CARRIER sets Idle but does not end the wait,
    // so a later CONNECT 0 still counts.
    for (int i = 0; i < 11 && m_state != Connected; ++i) {
        driver.Pause(1000);
        if (progress) {
            progress->StepIt();
            progress->PeekAndPump(TRUE);
            if (progress->Cancelled()) {
                cancelled = true;
                break;
            }
        }
    }
    if (!cancelled && m_state == Connected) {
        m_commandMode = 0;
        m_linked = 1;
        return 1;
    }
    if (errorText)
        *errorText = cancelled ? DONT_DISPLAY_ERROR_MESSAGE : CLoadStr(15547) + name;
    m_commandMode = 0;
    m_state = before;
    return 0;
}

int CRadio_PS236EXT::Close(T2& driver)
{
    const int state = m_state;
    // The hang-up goes out twice around the escape, since the link may be in data mode. The resets
    // and the power-off after it run from any state, and the result is 1 even if SetPower fails.
    if (state == Calling || state == Connected) {
        m_commandMode = 1;
        m_state = Closing;
        send(driver, "SET CONTROL AUTOCALL");
        send(driver, "CLOSE 0");
        EnterCommandMode(driver);
        send(driver, "SET CONTROL AUTOCALL");
        send(driver, "CLOSE 0");
        driver.Pause(100);
        m_commandMode = 0;
    }
    m_namesExpected = 0;
    m_state = Idle;
    m_linked = 0;
    SetPower(0);
    return 1;
}

// The first text found in the line decides, so the order of the tests matters: OK comes last, and
// a NAME line that happens to contain it is not taken for an acknowledgement.
int CRadio_PS236EXT::ParseReply(const char* line)
{
    if (!line)
        return 1;
    auto has = [line](const char* text) { return std::strstr(line, text) != nullptr; };
    if (has("%R1P")) {
        m_state = Connected;
        m_instrumentAnswered = 1;
        m_linked = 1;
    } else if (has("NO CARRIER 0 ERROR")) {
        m_state = Idle;
    } else if (has("CONNECT 0")) {
        m_state = Connected;
    } else if (has("AUTH") || has("PAIR")) {
        // the module's own pairing chatter
    } else if (has("INQUIRY")) {
        if (has("NAME")) {
            // The exchange succeeds only from InquiryStarted, so a stray line cannot pull a call
            // or connection back into the search.
            int expected = InquiryStarted;
            m_state.compare_exchange_strong(expected, ReceivingNames);
        } else if (!has(":") && m_namesExpected == 0) {
            // The first bare number sets how many names to wait for: INQUIRY 3 gives 3. INQUIRY 0
            // ends the search at once, from either inquiry state and no other.
            int count = 0;
            if (std::sscanf(std::strstr(line, "INQUIRY"), "INQUIRY %d", &count) == 1) {
                m_namesExpected = count > 0 ? count : 0;
                if (count <= 0) {
                    int inquiry = InquiryStarted;
                    if (!m_state.compare_exchange_strong(inquiry, Idle)) {
                        inquiry = ReceivingNames;
                        m_state.compare_exchange_strong(inquiry, Idle);
                    }
                }
            }
        }
    } else if (has("NAME")) {
        // A stray name lowers the count but never below none, and only an
        // inquiry ends with the last name: a call in progress keeps its state.
        int left = m_namesExpected;
        // A failed exchange reloads left, so it ends as the count before the decrement. The next
        // line turns 3 into 2, the names still to come, and keeps 0 at 0.
        while (left > 0 && !m_namesExpected.compare_exchange_weak(left, left - 1)) {
        }
        left = left > 0 ? left - 1 : 0;
        const QByteArray text(line);
        const QList<QByteArray> words = text.trimmed().split(' ');
        QString address;
        QString name;
        if (words.size() >= 2 && words[0] == "NAME") {
            address = QString::fromLatin1(words[1]);
            // The name is cut from the raw text behind the address, not from words, because it may
            // contain spaces: "QM_12 A" stays whole. An unquoted rest leaves the name empty, and
            // the device is not listed.
            const int at = text.indexOf(words[1]) + int(words[1].size());
            const QByteArray rest = text.mid(at).trimmed();
            if (rest.startsWith('"'))
                name = QString::fromLatin1(rest);
        }
        if (!name.isEmpty() && !address.isEmpty() && m_state == ReceivingNames) {
            QMutexLocker lock(&m_listLock);
            (matchesModel(m_modelCode, name) ? m_matching : m_others).push_back({name, address});
        }
        // Idle comes after the device is stored: SearchAndChoose copies the lists once it sees
        // Idle, and would otherwise miss the last name.
        if (left == 0) {
            const int state = m_state;
            if (state == InquiryStarted || state == ReceivingNames)
                m_state = Idle;
        }
    } else if (has("OK")) {
        m_okReceived = 1;
    }
    return 1;
}

std::vector<std::pair<QString, QString>> CRadio_PS236EXT::MatchingDevices() const
{
    QMutexLocker lock(&m_listLock);
    return m_matching;
}

std::vector<std::pair<QString, QString>> CRadio_PS236EXT::OtherDevices() const
{
    QMutexLocker lock(&m_listLock);
    return m_others;
}
