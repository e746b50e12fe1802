#pragma once

// What both Pellago drivers do alike: the correction frames written to the
// receiver, the occupation marks, the base-position question, the baseline
// after each position, and the check of a value bound for a SET line.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CEvent;
class CGPSConfig;
struct structProfileG2;
class G2Base;
class G2DataCorrection;
class G2DataPosGeod;
class G2DataNTRIPSourcetable;

struct GgaRules;
namespace novatel {
struct BinaryFrame;
}

namespace pellago {

// The instrument the program drives; a rover where nobody tells.
int InstrumentType();

// "%1 cannot be sent to the receiver: ..." with what was refused.
constexpr int kTextRefusedValue = 92780;

// The most data bytes one correction frame carries.
constexpr int kMaxFrameData = 65535;

// 0xCC 0x33 0x00 0x00 0x01 0x00, the data length (uint16 LE), the data and
// its CRC-32 (uint32 LE). Data beyond kMaxFrameData is not framed.
QByteArray CorrectionFrame(QByteArrayView data);
// One frame per chunk of at most kMaxFrameData bytes, in order; no data
// gives one empty frame. Each frame is one write, so it never interleaves
// with a command. Returns 1.
int SendCorrectionData(G2Base& driver, const char* bytes, int count);

// kind 0 start, 1 stop (with the information when given), 2 cancel; any
// other kind sends nothing. 1 when every command sent was accepted.
int MarkOccupation(G2Base& driver, int kind, const char* information);

// Asks the receiver's stored base position into base (the parser fills
// it) and copies it to the out-arguments given. 1 when the receiver answered.
int GetBasePosition(G2Base& driver, G2DataPosGeod& base, double* latitude, double* longitude, double* height);

// The geocentric baseline from the working data's reference position to its
// position; 1 when computed, 0 when cleared (no link, no reference).
int UpdateBaseline(G2Base& driver);

// The answers to SET, LOG, UNLOG and UNLOGALL ("@GNSS" lines; the line and
// the command in progress upper-cased): 1 when the line answers the command,
// the verdict then set. A refused "SET,DEVICE.RECORD.STARTRECORD" gives the
// receiver's code in recordCode, which is left alone otherwise.
int PairSetLogReply(const QString& line, const QString& pending, int* verdict, int* recordCode);

// The thread that asks a rover for its reference station: after each wait,
// check (told whether the output is paused) runs and says whether it asked;
// the next wait is then pollMs, else idleMs. Starts paused.
class ReferenceTimer
{
public:
    ReferenceTimer();
    ~ReferenceTimer();
    ReferenceTimer(const ReferenceTimer&) = delete;
    ReferenceTimer& operator=(const ReferenceTimer&) = delete;
    // 0 when it already runs.
    int Start(std::function<bool(bool paused)> check, int idleMs, int pollMs);
    // Joined, not abandoned: check sends through the driver. Returns 1.
    int Stop();
    void Pause();
    void Resume();

private:
    std::mutex m_lock; // the events' lifetime against Pause and Resume
    std::unique_ptr<CEvent> m_stop;
    std::unique_ptr<CEvent> m_pause;
    std::thread m_thread;
};

// Starts the timer on a driver: it asks for the reference station while the
// output runs and the last published epoch (solution, corrections) allows;
// checked hears each check.
int StartReferencePolling(G2Base& driver, ReferenceTimer& timer, const std::atomic<int>& solution,
                          const std::atomic<int>& corrections, std::function<void(bool polled)> checked, int idleMs,
                          int pollMs);

// The receiver's working mode at the end of its set-up: a reference station
// offers no RTCM 2; a rover that reports another mode (systemMode, filled by
// the parser) is switched to rover.
void SettleWorkingMode(G2Base& driver, CGPSConfig* config, std::atomic<int>& systemMode, int instrumentType);

// Field n of a line (empty when there is none), and whether it is there.
QString Field(const QString& line, int n);
bool HasField(const QString& line, int n);

// The elevation mask of the profile's selected tolerance mode; 10 without.
int ElevationMaskOf(const structProfileG2* profile);
// "SET,DEVICE.POWEROFF" after the output stop, each when asked for; 1 when
// both went through.
int PowerOff(G2Base& driver, int stopOutput, int powerOff);
// The reference antenna asked on the first call and every 26th after it.
int RequestReferenceInfo(G2Base& driver, int& counter);

// Whether the timer asks: a differential or RTK solution on five or more
// corrections.
bool ShouldPollReference(int solution, int corrections);

// The stream both drivers read alike. The correction age of an epoch; on a
// rover with a correction link an age not above the last counts one more
// correction.
void CountCorrection(G2DataCorrection& correction, bool linkRover, double age);
// A BESTPOS epoch into the working record: time, solution, the position
// below the antenna (height of the binary measure), deviations, age and
// satellites. False when the log is no BESTPOS.
bool ReadBestPos(G2Base& driver, const novatel::BinaryFrame& frame, bool linkRover, double antennaHeight);
// A GGA sentence (already counted as one) into the working record, with its
// age and station; the epoch keeps its time. noTilt marks the epoch as
// carrying none, or the position checks refuse it as over the tilt limit.
void ReadGga(G2Base& driver, CGPSConfig* config, const QString& sentence, int manualSolution, bool noTilt,
             bool linkRover);
// A REFSTATION log into the correction record; false when it is none.
bool ReadRefStation(G2Base& driver, const novatel::BinaryFrame& frame);

// Narrowed one byte per character into a fixed text field, always ended.
void WriteProfileText(char* out, std::size_t size, const QString& value);

// A profile text, never read past its field.
template <std::size_t N> QByteArray ProfileText(const char (&field)[N])
{
    return QByteArray(field, qsizetype(qstrnlen(field, N)));
}

// The correction role of a link start: job 1 the rover input of the
// profile's format, job 2 the base output at the given place; 1 when it
// failed, 0 otherwise (other jobs, or no correction link).
int StartCorrectionRole(G2Base& driver, int job, double latitude, double longitude, double height, int stationId);
// The modem's access point, its user and (waited, starred in the trace) its
// password: the verdict of the password.
int SetAccessPoint(G2Base& driver);
// A dial-up data call of the modem with the data-link switch waited for
// dataLinkWait s (-1 the default); a rover also dials the base and, when
// all went through, connects. The number of failures.
int DialUpLink(G2Base& driver, int dataLinkWait, bool rover);

// The controller's internet link of the profile: the receiver takes the
// corrections on its external port, which a data port of the controller
// feeds, or inside frames on the receiver connection; then the network
// client is connected or the caster's source table read into table. The
// number of failures.
int ControllerInternetLink(G2Base& driver, G2DataNTRIPSourcetable* table);
// The rover input, then the profile's caster at mountpoint over the
// controller's internet link; 1 when it connected.
int ConnectNtripOverInternet(G2Base& driver, const char* mountpoint, int sendGga);

// A value for a SET line: no field or part separator (',', '|'), no quote,
// no control character.
bool IsSafeValue(const QByteArray& value);
// The line with its CR LF fits the driver's command buffer.
bool FitsCommandLine(const QByteArray& line);
// Both of the above for a line and the values it carries.
bool LineFits(const QByteArray& line, const QList<QByteArray>& values);

} // namespace pellago
