/*
 * Finds the prism by writing model-specific commands into the model record's slots and then
 * running them. SearchForTarget first tries a plain lock where the caller allows it, then lets
 * buildSearch fill the area, search and stop slots for the model and mode, sends the area and the
 * search, and locks on what was found. Searches over the radio take buildRadioSearch, which may
 * also talk to the radio while building. The slots and m_pause are shared driver state, so
 * building has to come directly before sending, and SearchForTarget clears m_pause whether the
 * search found something or not.
 */
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "link/CGPSSerial.h"
#include "platform/mfc/Wnd.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "ui/dialogs/Prompt.h"

// The prism search: commands built from the profile's search settings.

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// The models whose search is built from %R1Q lines; SearchForTarget uses the same test for its
// lock attempts and for the turn after a failed power search.
bool isRalvexSearcher(std::uint32_t c)
{
    return c == 0x10001 || c == 0x10010 || c == 0x10040 || c == 0x10080 || c == 0x10101 || c == 0x10000002
           || c == 0x10000008;
}

// Empty when the text fails or does not fit, so a cut command is never returned.
QByteArray fmt(const char* f, double a, double b)
{
    char buf[256];
    const int n = std::snprintf(buf, sizeof buf, f, a, b);
    return n > 0 && std::size_t(n) < sizeof buf ? QByteArray(buf, n) : QByteArray();
}

QByteArray quoted(const QString& name)
{
    return "\"" + name.toLatin1() + "\"\r\n";
}

} // namespace

// Returns 1 once the slots are filled. The kind of radio decides how much has to be sent
// beforehand: kind 3 needs nothing, kind 7 two exchanges, and the others a configured second port.
int T2::buildRadioSearch(int mode, bool* possible, QString* errorText)
{
    const int kind = radioKind();
    if (kind == 3) {
        writeSlot(m_model.SearchAreaCommand, "\x02Kt93\x03");
        writeSlot(m_model.SearchCommand, "\x02O81\x03");
        writeSlot(m_model.StopCommand, "\x03");
        patchModel([](T2ModelRecord& m) { m.SearchResend = 1; });
        return 1;
    }
    if (kind == 7) {
        m_pause = 1;
        SendAndWait(m_model.SearchNextCommand.Text, m_model.SearchNextCommand.Length, '\x03');
        pause(1000);
        // The length 7 counts the two control bytes around the five characters.
        SendAndWait("\x02I1072\x03", 7, '\x03');
        // A zero length makes SearchForTarget skip the area command; otherwise the one left from
        // an earlier search would be sent.
        patchModel([](T2ModelRecord& m) { m.SearchAreaCommand.Length = 0; });
        writeSlot(m_model.SearchCommand, "C56064\x03");
        writeSlot(m_model.StopCommand, "\x02Kn87\x03T30087\x03");
        patchModel([](T2ModelRecord& m) { m.SearchResend = 1; });
        return 1;
    }
    COMSetting first, second;
    if (!CopyProfilePort(0, first) || !CopyProfilePort(1, second) || second.Port == 0) {
        if (errorText)
            *errorText = loadText(15764, "The search needs the radio's second port.");
        *possible = true; // possible in principle; the set-up lacks the port
        return 0;
    }
    // The baud-rate switch must not fall between another exchange's lines.
    CSingleLock lock(m_sendMutex, 4000);
    // After four seconds without the mutex the search is given up before any line setting was
    // touched. possible stays true, so the user is not asked to change the search mode.
    if (!lock.IsLocked())
        return 0;
    // The check is off during the exchange and the pause after it, and gets its old value back
    // below. The -1 stands for no port at this moment; if there is one by then, its check is
    // switched on.
    const int oldInactivity = m_port1 ? m_port1->InactivityCheck.load() : -1;
    if (m_port1)
        m_port1->InactivityCheck = 0;
    const T2CommandSlot& next = m_model.SearchNextCommand;
    if (second.Port != first.Port || first.Port == -1) {
        SendAndWaitRaw(next.Text, next.Length, '\x03');
    } else if (m_port1) {
        // With both settings on one port, that port drops to 4800 baud for this single exchange.
        // The profile's speed must come back straight after it, or the normal exchanges would run
        // at the wrong rate.
        m_port1->SetLineSettings(4800, first.DataBits, first.StopBits, first.Parity);
        SendAndWait(next.Text, next.Length, '\x03');
        m_port1->SetLineSettings(first.Baud, first.DataBits, first.StopBits, first.Parity);
    }
    pause(1000);
    if (m_port1)
        m_port1->InactivityCheck = oldInactivity < 0 ? 1 : oldInactivity;
    patchModel([](T2ModelRecord& m) { m.SearchAreaCommand.Length = 0; });
    writeSlot(m_model.StopCommand, "T30087\x03");
    // buildSearch passes only 1024 and 4096 here. Mode 1024 needs no further exchange and its
    // search is not marked for resending; 4096 sends one more line first and is.
    if (mode == 1024) {
        writeSlot(m_model.SearchCommand, "ZRC000000075\x03");
        patchModel([](T2ModelRecord& m) { m.SearchResend = 0; });
    } else {
        SendAndWaitRaw("\x02I1072\x03", 7, '\x03');
        writeSlot(m_model.SearchCommand, "C56064\x03");
        patchModel([](T2ModelRecord& m) { m.SearchResend = 1; });
    }
    return 1;
}

// 1 when the commands are in place; possible false when the model cannot
// search in the mode.
int T2::buildSearch(int mode, int direction, bool* possible, QString* errorText, int lockFirst)
{
    const T2SearchSettings s = GetSearchSettings();
    const std::uint32_t c = m_model.ModelCode;
    *possible = true;
    if (c == 0x40001) {
        m_pause = 1;
        if (mode == 32) {
            int hd = 0, hm = 0, vd = 0, vm = 0;
            double hs = 0, vs = 0;
            SplitAngle(s.RangeHorz, 0, nullptr, &hd, &hm, &hs);
            SplitAngle(s.RangeVert, 0, nullptr, &vd, &vm, &vs);
            char buf[128];
            // Angles go out as degrees, a point, then two digits each of minutes and seconds:
            // 5.5125 degrees is 5 degrees 30 minutes 45 seconds and becomes 5.3045.
            std::snprintf(buf, sizeof buf, "*ST0\r\n*/PA 1,1,%d.%02d%02.0f,%d.%02d%02.0f\r\n", hd, hm, hs, vd, vm, vs);
            writeSlot(m_model.SearchAreaCommand, buf);
            writeSlot(m_model.SearchCommand, "*SJ000000\r\n");
        } else if (mode == 2048) {
            // This mode uses a fixed window; the ranges of the profile are not read.
            writeSlot(m_model.SearchAreaCommand, "*ST0\r\n*/PA 2,1,6.0000,6.0000\r\n");
            writeSlot(m_model.SearchCommand, "*SJ101000\r\n");
        }
        return 1;
    }
    if (c == 0x10002) {
        if (mode != 32) {
            *possible = false;
            return 0;
        }
        writeSlot(m_model.SearchAreaCommand, "SET/158/1\r\nPASSWORD\r\nZRN/EXTEND\r\nSET/40/2\r\n");
        writeSlot(m_model.SearchCommand, fmt("POSIT/S/%f/%f\r\n", s.RangeHorz, s.RangeVert));
        return 1;
    }
    if (c == 0x20001) {
        if (mode == 32) {
            char area[64];
            // Half ranges, the vertical one first, rounded to four digits: 20 vertical and 30
            // horizontal give ZC400100015d0. The block check depends on these digits, so it is
            // appended at run time, and a failure there leaves the slots as they were.
            std::snprintf(area, sizeof area, "ZC4%04.0f%04.0fd%d", s.RangeVert / 2.0, s.RangeHorz / 2.0, 0);
            if (!AppendBlockCheck(area, sizeof area))
                return 0;
            writeSlot(m_model.SearchAreaCommand, QByteArray(area) + "T34083\x03");
            writeSlot(m_model.SearchCommand, "C50070\x03");
            writeSlot(m_model.StopCommand, "T1C+000+000038\x03");
            patchModel([](T2ModelRecord& m) { m.SearchResend = 1; });
            SetSearchState(m_searchRunning, Ticks());
            return 1;
        }
        if (mode == 1024 || mode == 4096)
            return buildRadioSearch(mode, possible, errorText);
        *possible = false;
        return 0;
    }
    if (isRalvexSearcher(c)) {
        const QString name = GetTargetName();
        // A name that cannot be sent stops the search with a text but leaves possible true: the
        // mode is fine, so SearchForTarget does not offer the search settings.
        if (!name.isEmpty() && !IsSendableTargetName(name)) {
            if (errorText)
                *errorText = loadText(29695, "The target name cannot be sent to the instrument.");
            return 0;
        }
        // The window is held within 0 to 400: limits of -5 and 1500 become 0 and 400.
        const double lo = std::max(0.0, GetEdmTolerance(1));
        const double hi = std::min(400.0, GetEdmTolerance(2));
        // The lock-off command in the model record tells which of the two lock requests this
        // instrument uses, and the matching switch-on line is put before the search. The max keeps
        // a negative length from QByteArray, which would then read up to a terminating zero.
        const QByteArray prefix = QByteArray(m_model.LockOffCommand.Text, std::max(0, m_model.LockOffCommand.Length))
                                          == "%R1Q,9020,9020:0\r\n"
                                      ? "%R1Q,9020,9020:1\r\n"
                                      : "%R1Q,18007,18007:1\r\n";
        // Only the first part passes through snprintf and needs its percent sign doubled; the
        // appended text is taken as it stands.
        const QByteArray range = fmt("%%R1Q,9047,9047:%.0f,%.0f\r\n", lo, hi) + "%R1Q,9048,9048:1\r\n";
        QByteArray area, search;
        if (mode == 32) {
            area = prefix;
            // The profile holds degrees and these requests take radians: a range of 10 goes out as
            // 0.174533.
            search = name.isEmpty() ? fmt("%%R1Q,9029,9029:%f,%f,0\r\n", s.RangeHorz * kDegToRad, s.RangeVert * kDegToRad)
                                    : fmt("%%R1Q,9110,9110:%f,%f,0,", s.RangeHorz * kDegToRad,
                                          s.RangeVert * kDegToRad)
                                          + quoted(name);
        } else if (mode == 64 || mode == 128) {
            // True for direction 1 in mode 64 and for any other direction in mode 128; the
            // remaining two combinations search the other way.
            const bool forward = (direction == 1) == (mode == 64);
            area = prefix + range;
            if (!name.isEmpty())
                search = QByteArray(forward ? "%R1Q,9112,9112:1,1," : "%R1Q,9112,9112:-1,1,") + quoted(name);
            else
                search = forward ? "%R1Q,9051,9051:-1,1\r\n" : "%R1Q,9051,9051:1,1\r\n";
        } else if (mode == 256) {
            char window[200];
            std::snprintf(window, sizeof window, "%%R1Q,9043,9043:%f,%f,%f,%f,1\r\n", s.CenterHorz * kDegToRad,
                          s.CenterVert * kDegToRad, s.RangeHorz * kDegToRad, s.RangeVert * kDegToRad);
            area = prefix + range + window;
            search = "%R1Q,9052,9052:\r\n";
        } else {
            *possible = false;
            return 0;
        }
        // m_pause and the ATR mode are changed only after both slots took their text, so a failed
        // write leaves nothing to undo.
        if (!writeSlot(m_model.SearchAreaCommand, area) || !writeSlot(m_model.SearchCommand, search))
            return 0;
        m_pause = 1;
        SetAtrMode(0);
        return 1;
    }
    (void)lockFirst;
    // A model without a search of its own ends here with possible still true: the caller neither
    // asks about the settings nor stops a motion.
    return 0;
}

int T2::SearchForTarget(int lockFirst, CProgressWnd* progress, int* cancelled, QString* errorText, int direction)
{
    if (errorText)
        errorText->clear();
    if (cancelled)
        *cancelled = 0;
    // Tape modes need no prism, so this counts as found. It returns before the tracking mode is
    // touched.
    if (IsTapeEdmMode(GetEdmModeIndex()))
        return 1;
    // Tracking is off while the search runs and is switched on again at the end, found or not.
    const int wasTracking = m_trackingMode;
    m_trackingMode = 0;
    const int mode = GetSearchSettings().Mode;
    const bool power = mode == 64 || mode == 128;
    const std::uint32_t c = m_model.ModelCode;
    int found = 0;
    bool ran = false, possible = true;
    // The robot's search runs until stopped: the window's button says so,
    // and the caption goes back for the window's next user.
    struct CancelCaption
    {
        CProgressWnd* window;
        QString previous;
        ~CancelCaption()
        {
            if (window)
                window->SetCancelText(previous);
        }
    } caption{nullptr, QString()};

    // Asks for the status first where the model has such a command; without one the last known
    // lock status decides.
    auto polledLock = [&]() {
        if (m_model.StatusCommand.Length > 0)
            SendSlot(m_model.StatusCommand);
        return m_lockStatus == 1;
    };
    if (lockFirst == 1) {
        // An existing lock is enough, except for a power search, which is meant to leave the
        // present target.
        if (m_lockStatus == 1 && !power) {
            found = 1;
        } else if (c == 0x20001) {
            SendAndWait("T34083\x03", 7, m_model.CommandSeparator);
            // Up to three looks, one second apart, ending at the first lock.
            for (int i = 0; i < 3 && !found; ++i) {
                pause(1000);
                found = polledLock() ? 1 : 0;
            }
        } else if ((isRalvexSearcher(c) || c == 0x10002) && m_model.LockOnCommand.Length > 0 && !power) {
            SetLockMode(1, progress);
            pause(1000);
            found = polledLock() ? 1 : 0;
        }
    }
    // A power search always runs: it is how the user asks to look further.
    if (!found && isRalvexSearcher(c) && lockFirst != 0 && !power
        && LockOnTarget(progress) == 1)
        found = 1;

    if (!found) {
        if (isRalvexSearcher(c))
            m_replyStatus = 0;
        if (c == 0x20001 && progress) {
            // The window is set only together with its old text, so the destructor changes nothing
            // when the caption was never replaced.
            caption.previous = progress->GetCancelText();
            caption.window = progress;
            progress->SetCancelText(loadText(34914, "Stop Search"));
        }
        if (buildSearch(mode, direction, &possible, errorText, lockFirst) == 1) {
            ran = true;
            m_searchRunning = 1;
            if (m_model.SearchAreaCommand.Length > 0)
                sendSlotWith(m_model.SearchAreaCommand, 0, progress, 15783);
            // A search the wait sends again goes once.
            const int attempts = m_model.SendAttempts > 1 && m_model.SearchResend == 1 ? 1 : 0;
            // Cleared again because building and the area command have had replies of their own;
            // the test for found must see only the status of the search.
            m_replyStatus = 0;
            const T2CommandSlot search = GetModelSlot(&T2ModelRecord::SearchCommand);
            const int r = search.Length > 0
                              ? sendAndWaitOn(0, search.Text, search.Length, m_model.CommandSeparator,
                                              m_model.SearchTimeout, progress, CLoadStr(15784), cancelled, 1, nullptr,
                                              nullptr, attempts)
                              : 0;
            m_searchRunning = 0;
            // An answer alone is not a hit: the instrument must also report status 0.
            found = r == 1 && m_replyStatus == 0 ? 1 : 0;
            if (found) {
                m_pause = 0;
                if (c == 0x10002)
                    SetAtrMode(1, progress);
                else
                    SetLockMode(1, progress);
            }
        }
    }

    if (!found && !possible) {
        if (progress)
            progress->Hide();
        CPrompt ask(loadText(35500, "Error"));
        // The page writes into the profile as the user goes and has only a
        // close button: what it changed is kept whichever way it closed.
        if (ask.AskYesNo(loadText(35513, "The instrument cannot search in the chosen search mode. Change the "
                                         "search settings?"))
            == 1) {
            // New settings are saved but not tried in this call, which still returns 0; the user
            // starts the next search.
            t2Services().RunConfigurationPage(ConfigSearch, nullptr);
            SaveProfileSettings();
        }
        if (progress)
            progress->Show();
    } else if (!found && ran) {
        // A search that ran without a hit may still be moving the instrument. If the stop is not
        // confirmed, the response event is set to release a pending wait, and the stop goes out
        // once more.
        if (StopMotion() != 1) {
            m_response.Set();
            StopMotion();
        }
        m_pause = 0;
        // After a power search without a hit the instrument is turned horizontally by 10 degrees,
        // negative for mode 64 and positive for mode 128.
        if (isRalvexSearcher(c) && power)
            TurnRelative(mode == 64 ? -10.0 : 10.0, 0.0);
    }
    if (wasTracking)
        SetTrackingMode(Tracking::On);
    return found;
}
