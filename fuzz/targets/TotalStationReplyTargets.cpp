// What total stations answer: every model of the table, with one of its own
// commands (or one of the input's) waiting, fed the lines as the reader
// hands them to the reply router.
#include "FuzzTargets.h"

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <iterator>
#include <vector>

#include "totalstation/T2.h"
#include "totalstation/T2ModelRecord.h"

namespace qvfuzz {

namespace {

const std::vector<std::uint32_t>& modelsWithReplies()
{
    static const std::vector<std::uint32_t> codes = [] {
        std::vector<std::uint32_t> out;
        int count = 0;
        const T2ModelRecord* table = T2ModelTable(&count);
        for (int i = 0; i < count; ++i)
            if (T2FamilyOf(table[i].ModelCode) != T2Family::None)
                out.push_back(table[i].ModelCode);
        return out;
    }();
    return codes;
}

// The record's commands that a reply can answer; the EDM modes follow.
constexpr T2CommandSlot T2ModelRecord::* kSlots[] = {
    &T2ModelRecord::WakeCommand,           &T2ModelRecord::IdentifyCommand,       &T2ModelRecord::StreamCommand,
    &T2ModelRecord::AngleTiltCommand,      &T2ModelRecord::ReadModeCommand1,      &T2ModelRecord::ReadModeCommand2,
    &T2ModelRecord::AngleReadCommand,      &T2ModelRecord::DistanceStartCommand,  &T2ModelRecord::DistanceReadCommand,
    &T2ModelRecord::BreakCommand,          &T2ModelRecord::DistanceRead2Command,  &T2ModelRecord::LaserPointerOffCommand,
    &T2ModelRecord::LaserPointerOnCommand, &T2ModelRecord::GuideLightOffCommand,  &T2ModelRecord::GuideLightHighCommand,
    &T2ModelRecord::SearchAreaCommand,     &T2ModelRecord::SearchCommand,         &T2ModelRecord::StopCommand,
    &T2ModelRecord::SearchNextCommand,     &T2ModelRecord::LockOffCommand,        &T2ModelRecord::LockOnCommand,
    &T2ModelRecord::StatusCommand,         &T2ModelRecord::AtrOffCommand,         &T2ModelRecord::AtrOnCommand,
    &T2ModelRecord::AtrStatusCommand,      &T2ModelRecord::FineAdjustCommand,     &T2ModelRecord::PositionCommand,
    &T2ModelRecord::SetHzCommand,          &T2ModelRecord::StopMeasureCommand,    &T2ModelRecord::StartContinuousCommand,
    &T2ModelRecord::QuickDistanceCommand,  &T2ModelRecord::AngleOnlyCommand,      &T2ModelRecord::PrismModeCommand,
    &T2ModelRecord::ReflectorlessModeCommand, &T2ModelRecord::TargetCommand,      &T2ModelRecord::InfoCommand,
    &T2ModelRecord::CompensatorOffCommand, &T2ModelRecord::CompensatorOnCommand,
};
constexpr int kEdmModes = 15;

QByteArray ownCommand(const T2ModelRecord& m, int choice)
{
    const int slotCount = int(std::size(kSlots));
    if (choice < slotCount) {
        const T2CommandSlot& s = m.*kSlots[choice];
        return s.Length > 0 ? QByteArray(s.Text, s.Length) : QByteArray();
    }
    const EdmModeEntry& e = m.EdmModes[(choice - slotCount) % kEdmModes];
    return e.Length > 0 ? QByteArray(e.Command, e.Length) : QByteArray();
}

// Input: the model (one byte, modulo the models), the waiting command (one
// byte: one of the model's, or 255 for a length byte and the input's own
// bytes), the driver's state (one byte), then lines with two-byte lengths.
struct Exchange
{
    QByteArray command;
    int channel = 0;
    QList<QByteArray> lines;
};

// The driver set to the input's model and state; false when the input is
// too short or names no usable model.
bool readExchange(T2& t, const std::uint8_t* data, std::size_t size, Exchange* out)
{
    if (size < 3)
        return false;
    const std::vector<std::uint32_t>& models = modelsWithReplies();
    const std::uint32_t code = models[data[0] % models.size()];
    const int choice = data[1];
    const int state = data[2];
    std::size_t at = 3;
    if (t.SelectModel(code, 1) != 1)
        return false;
    if (choice == 255) {
        if (at >= size)
            return false;
        const std::size_t length = data[at++];
        const std::size_t n = std::min<std::size_t>(length, size - at);
        out->command = QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
    } else {
        out->command = ownCommand(t.GetModelRecord(), choice % (int(std::size(kSlots)) + kEdmModes));
    }
    t.GetTsProfile()->ApplyPrismOffset = (state & 1) ? 1 : 0;
    t.SetLockStatus((state & 2) ? 1 : 0);
    out->channel = (state & 4) ? 1 : 0;
    while (at + 2 <= size) {
        std::size_t n = std::size_t(data[at]) | std::size_t(data[at + 1]) << 8;
        at += 2;
        n = std::min(n, size - at);
        out->lines.append(QByteArray(reinterpret_cast<const char*>(data + at), qsizetype(n)));
        at += n;
    }
    return true;
}

} // namespace

int TotalStationReplies(const std::uint8_t* data, std::size_t size)
{
    T2 t;
    Exchange x;
    if (!readExchange(t, data, size, &x))
        return 0;
    for (const QByteArray& line : x.lines) {
        t.SetCurrentCommand(x.command.constData(), int(x.command.size()));
        t.DispatchReply(line.constData(), int(line.size()), x.channel);
    }
    return 0;
}

// The same input while the driver waits on a command of its own: the lines
// reach the driver the way its port reader hands them over, from another
// thread than the waiting one, until one answers the command; when none
// does the port reports the line dead, which ends the wait. What is left
// comes late, with nothing waiting.
int TotalStationSendAndWait(const std::uint8_t* data, std::size_t size)
{
    T2 t;
    Exchange x;
    if (!readExchange(t, data, size, &x))
        return 0;
    // A pause is waited out, not answered.
    const char pause = t.GetModelRecord().PauseChar;
    if (x.command.isEmpty() || (pause != 0 && x.command.at(0) == pause))
        return 0;
    const QByteArray& command = x.command;
    const int channel = x.channel;
    const QList<QByteArray>& lines = x.lines;

    std::atomic<bool> done{false};
    int answered = 0;
    // Sent already (nothing goes to a port), one piece, a wait far longer
    // than the input takes: only an answer or the dead line ends it.
    std::thread waiter([&] {
        answered = channel == 1 ? t.SendAndWaitRaw(command.constData(), int(command.size()), 0, 30, nullptr,
                                                   QString(), nullptr, 0)
                                : t.SendAndWait(command.constData(), int(command.size()), 0, 30, nullptr, QString(),
                                                nullptr, 0);
        done = true;
    });
    while (!done && t.GetCurrentCommand().isEmpty())
        std::this_thread::yield();
    qsizetype next = 0;
    bool taken = false;
    for (; next < lines.size() && !done && !taken; ++next)
        taken = t.ReceiveFrame(lines[next].constData(), int(lines[next].size()), channel) == 1;
    if (!taken)
        t.ReceiveFrame("COM_DEAD", 8, channel);
    waiter.join();
    if (answered == 1 && !taken)
        std::abort(); // a wait ended well with no line taken for it
    for (; next < lines.size(); ++next)
        t.ReceiveFrame(lines[next].constData(), int(lines[next].size()), channel);
    return 0;
}

} // namespace qvfuzz
