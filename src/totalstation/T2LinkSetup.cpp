// The per-make link set-up between opening the port and waking the
// instrument: the radio paths some models need.
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <QByteArray>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <vector>

#include "link/CGPSSerial.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "tools/controls/ProgressWnd.h"
#include "totalstation/T2Radio.h"

namespace {

// Text with its NULs and control bytes as it stands, into a slot.
void setSlot(T2CommandSlot& slot, const QByteArray& text, int length)
{
    // Clearing the whole slot and copying at most its size less one leaves a NUL after the text,
    // so a slot can be read with strlen. The length is stored as given, independent of the text,
    // because some callers need -1 there.
    std::memset(slot.Text, 0, sizeof slot.Text);
    std::memcpy(slot.Text, text.constData(), std::size_t(std::min<qsizetype>(text.size(), sizeof slot.Text - 1)));
    slot.Length = length;
}

void setSlot(T2CommandSlot& slot, const QByteArray& text)
{
    setSlot(slot, text, int(text.size()));
}

// Kept apart from the command texts because a hex escape runs on over any hex digits that follow:
// "\x03F123" in one literal would be read as a single escape.
const QByteArray kEtx("\x03", 1);
const QByteArray kStx("\x02", 1);

} // namespace

// Returns 1 when the link is ready or needs no set-up, and 0 when a step failed; results of the
// final calls are passed on as they come. Robotic radio models are handled first, whatever
// RemoteLink says.
int T2::InitInstrument(CProgressWnd* progress, QString* errorText)
{
    const std::uint32_t code = m_model.ModelCode;
    CRadio* radio = m_tsProfile->GetRadio();
    if (CRadio::IsRoboticRadioModel(code)) {
        if (!radio || radio->GetConnection(code) != 9)
            return 1;
        CRadio_PS236EXT& ext = *m_extRadio;
        if (!ext.PowerUpAndWake(*this, progress, errorText))
            return 0;
        // A link that already stands ends the set-up here, with neither a search nor a call.
        if (ext.IsLinked())
            return 1;
        QString name, address;
        if (!ext.SearchAndChoose(*this, progress, errorText, &name, &address))
            return 0;
        const int r = ext.Call(*this, progress, errorText, name, address);
        // The address is stored only after a successful call and only if it changed, so a failed
        // call keeps the old one and the settings are not written needlessly.
        if (r == 1 && radio->GetCalledAddress() != address) {
            // Remembered, so that this device alone is called without asking
            // next time.
            radio->SetCalledAddress(address);
            SyncProfileWithList(0);
            t2Services().SaveSettings();
        }
        return r;
    }
    if (!m_model.RemoteLink || !radio)
        return 1;

    switch (radio->GetConnection(code)) {
    case 3: {
        // Remote control over the instrument's own link: the remote unit
        // takes the commands, so the copy is rewritten for it.
        T2ModelRecord& m = m_model;
        // Only the lengths change here; the texts stay in the record.
        m.StatusCommand.Length = -1;
        m.AngleTiltCommand.Length = -1;
        m.SettingsFlag = 0;
        {
            // Unlike the commands below, this one is extended, not replaced. The text is first
            // copied out of the slot, since setSlot clears the slot before it writes.
            QByteArray ident(m.IdentifyCommand.Text, std::max(0, int(std::strlen(m.IdentifyCommand.Text))));
            ident += "ZB21027" + kEtx;
            setSlot(m.IdentifyCommand, ident);
        }
        const QByteArray n078 = "N078" + kEtx;
        const QByteArray f123 = "F123118" + kEtx;
        // A slot can carry several commands in a row, each closed by ETX. This one is 5 bytes of
        // N078 and 8 of F323116, so its length becomes 13.
        setSlot(m.ReadModeCommand1, n078 + "F323116" + kEtx);
        setSlot(m.ReadModeCommand2, n078 + f123);
        // The text is 6 bytes long, but the length is set to -1 on purpose, overriding the
        // measured one.
        setSlot(m.AngleReadCommand, "Angle" + kEtx, -1);
        m.DistanceStartCommand.Length = 0;
        setSlot(m.DistanceReadCommand, "F103116" + kEtx);
        m.DistanceResend = 0;
        setSlot(m.BreakCommand, n078 + "ZB21027" + kEtx + f123);
        setSlot(m.GuideLightOffCommand, n078 + "ZD50027" + kEtx + f123);
        setSlot(m.GuideLightHighCommand, n078 + "ZD51026" + kEtx + f123);
        setSlot(m.InfoCommand, n078 + "C51071" + kEtx + kStx + "Y91" + kEtx + kStx + "T86" + kEtx + f123);
        const char* edm[4] = {"ZB23025", "ZB24030", "ZB21027", "ZB22024"};
        // Each text is 13 bytes, 5 for N078 and 8 for the mode command. It is copied without a
        // limit, so a longer command must still fit the Command array.
        for (int i = 0; i < 4; ++i) {
            const QByteArray text = n078 + edm[i] + kEtx;
            std::memset(m.EdmModes[i].Command, 0, sizeof m.EdmModes[i].Command);
            std::memcpy(m.EdmModes[i].Command, text.constData(), std::size_t(text.size()));
            m.EdmModes[i].Length = int(text.size());
        }
        m.EdmModes[4].Length = 0;
        m.EdmModes[5].Length = 0;
        setSlot(m.LockOffCommand, n078 + "T30087" + kEtx);
        setSlot(m.LockOnCommand, f123);
        SetSearchMode(1024);
        m.StopCommand.Length = 0;

        const QByteArray open = n078 + kStx + "O81" + kEtx;
        // Set to a non-zero value before sending, so that a 0 found afterwards comes from this
        // exchange and not from an earlier one.
        m_replyStatus = 2;
        int r = SendAndWait(open.constData(), int(open.size()), m.CommandSeparator);
        // Without a good answer to the open command, a version query tests whether anything
        // replies at all. Silence ends in 0; a reply leads to a target search, whose result then
        // decides.
        if (r != 1 || m_replyStatus != 0) {
            const QByteArray version = kStx + "Y91" + kEtx;
            if (SendAndWait(version.constData(), int(version.size()), m.CommandSeparator) != 1)
                return 0;
            r = SearchForTarget(0, progress, nullptr, errorText);
        } else {
            r = 1;
        }
        if (r == 1) {
            // The answer to this closing command is not checked; r already holds the outcome.
            SendAndWait(n078.constData(), int(n078.size()), m.CommandSeparator);
            pause(1000);
        }
        return r;
    }
    case 6: {
        // The controller's built-in radio: powered up by the controller's own
        // means, then set to the profile's channel.
        const int controller = T2Hardware::ControllerModel();
        // Without a port the number is 0, which matches neither branch below, so the radio counts
        // as unpowered and the result is 0.
        const int portNumber = m_tsProfile->GetPort(0) ? m_tsProfile->GetPort(0)->Port : 0;
        bool powered = false;
        if (controller == 8 && portNumber == 2) {
            bool exists = false;
            for (const QString& program : T2Hardware::RadioUtility) {
                if (program.isEmpty() || !QFileInfo::exists(program))
                    continue;
                exists = true;
                // Only a program nobody else could have replaced is started.
                if (IsTrustedCodeFile(program) && CreateProcess(program, {QStringLiteral("/1")})) {
                    powered = true;
                    break;
                }
            }
            if (exists && !powered)
                return 0;
        }
        if (!powered && (controller == 6 || controller == 7) && portNumber == 3) {
            const bool hn310 = controller == 6;
            HMODULE lib = LoadLibrary(hn310 ? T2Hardware::Hn310Library : T2Hardware::Hn360Library);
            if (!lib)
                return 0;
            using SetFn = int (*)(int);
            const std::vector<const char*> names =
                hn310 ? std::vector<const char*>{"HN310_SetSSPowerState", "HN310_SetSSPower_ON", "HN310_SetSSInit"}
                      : std::vector<const char*>{"SetSSPowerState", "SetSSInit"};
            std::vector<SetFn> calls;
            // A function that is not found is left out, which makes the list shorter than the
            // names. None is called unless all were found, so the radio never gets half a power-up
            // sequence.
            for (const char* n : names)
                if (auto f = reinterpret_cast<SetFn>(GetProcAddress(lib, n)))
                    calls.push_back(f);
            const bool all = calls.size() == names.size();
            if (all)
                for (SetFn f : calls)
                    f(1);
            // Unloaded only after the calls, as the pointers lead into the library, and before the
            // check, so that the failure path releases it too.
            FreeLibrary(lib);
            if (!all)
                return 0;
            pause(2000);
            powered = true;
        }
        if (!powered)
            return 0;

        // The radio's registers, each line only once the previous one was
        // answered; the port's terminators are put back either way.
        char saved[8] = {};
        if (m_port1)
            m_port1->GetTerminators(saved);
        if (m_port1)
            m_port1->SetTerminators("\r");
        const int channel = radio->GetChannel();
        char line[64];
        QList<QByteArray> lines = {"@REG11:00H\r\n", "@REG18:C2H\r\n"};
        std::snprintf(line, sizeof line, "@REG02:%02XH\r\n", unsigned(channel) & 0xFFu);
        lines.append(line);
        // Channels from 11 up also set this register, to the channel less 10. Channel 12 gives 0CH
        // in REG02 and 02H here; channel 10 gives 0AH and 00H.
        std::snprintf(line, sizeof line, "@REG06:%02XH\r\n", channel >= 11 ? unsigned(channel - 10) & 0xFFu : 0u);
        lines.append(line);
        lines.append("@RST\r\n");
        int r = 1;
        for (const QByteArray& l : lines)
            if (SendAndWait(l.constData(), int(l.size()), '\n', 20) != 1) {
                r = 0;
                // Leaves the loop rather than the method, so that the terminators are still
                // restored below.
                break;
            }
        if (m_port1)
            m_port1->SetTerminators(saved);
        if (r == 1)
            pause(3000);
        return r;
    }
    case 7: {
        // Radio commands with a sum check.
        char v4[32] = "\x02V4";
        AppendSumCheck(v4, sizeof v4);
        // The result of V4 is ignored; only the answer to V3, which carries the channel, decides.
        // Both lengths are measured after AppendSumCheck, so that what it adds is sent as well.
        SendAndWait(v4, int(std::strlen(v4)), '\x03');
        char v3[32];
        // The channel takes at least two digits: 5 is sent as V305.
        std::snprintf(v3, sizeof v3, "\x02V3%02d", radio->GetChannel());
        AppendSumCheck(v3, sizeof v3);
        const int r = SendAndWait(v3, int(std::strlen(v3)), '\x03');
        if (r == 1)
            pause(3000);
        return r;
    }
    default:
        return 1;
    }
}
