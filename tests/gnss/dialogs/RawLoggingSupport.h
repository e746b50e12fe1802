#pragma once
// The logging dialogs against the task menu's scripted driver: a receiver
// played on a pseudo-terminal, whose logging medium, files and sessions a
// LogScript holds, every call recorded.

#include <QStringList>
#include <gtest/gtest.h>

#include <functional>

#include "gnss/config/G2ReceiverModel.h"
#include "gnss/tasks/TaskTestSupport.h"

namespace logtest {

using namespace tasktest;

// The models the tests connect, with the driver class the catalogue names.
constexpr std::uint32_t kGeneric = 0x400001;       // plain position receiver
constexpr std::uint32_t kS320 = 0x40004;
constexpr std::uint32_t kPyrlo = 0x20000001;
constexpr std::uint32_t kPellagoRinex = 0x80010002;
constexpr std::uint32_t kPellagoRestart = 0x80010001;
constexpr std::uint32_t kChcOwnLogging = 0x80080001; // logs by its own settings
constexpr std::uint32_t kChcSessions = 0x80080004;   // session-based
inline const QStringList kMoreClasses = {QStringLiteral("G2Hemisphere2"), QStringLiteral("G2Pellago"),
                                         QStringLiteral("G2CHC"), QStringLiteral("G2CHCSDK")};

// A file on the receiver.
inline G2DataFile File(const QString& name, int kb, const G2DateTime& when = G2DateTime::GpsEpoch())
{
    G2DataFile f;
    f.m_Name = name;
    f.m_Size = kb;
    f.m_DateTime = when;
    return f;
}

inline G2DataFileCHC Session(int number, const QString& name, int first, int interval, int second)
{
    G2DataFileCHC s;
    s.m_Number = number;
    s.m_Name = name;
    s.m_OnOff1 = first;
    s.m_Format = 1;
    s.m_Interval = interval;
    s.m_OnOff2 = second;
    return s;
}

// A receiver that can do everything the dialog offers.
inline void FullCapabilities(G2ReceiverModel& m)
{
    m.LogFormats = 7;
    m.NativeLogFormat = QStringLiteral("Native");
    m.MaxFileNameLength = 8;
    m.LogIntervals = 0x7FF;
    m.LogFileList = 1;
    m.LogMemoryFormat = 1;
    m.LogAppend = 0;
    m.LogAutoStart = 1;
    m.LogDeleteAll = 1;
    m.LogDeleteOne = 1;
    m.LogReportsState = 1;
}

class LogTest : public TaskTest
{
public:
    void SetUp() override
    {
        TaskTest::SetUp();
        script.logging = &media;
        for (const QString& c : kMoreClasses)
            G2RegisterDriverClass(c, [this] { return new TaskDriver(script, &calls); });
        g2.m_OnPozTagging = 0;
    }
    void TearDown() override
    {
        TaskTest::TearDown();
        for (const QString& c : kMoreClasses)
            G2UnregisterDriverClass(c);
    }

    // Connects the model with every capability, then the changes.
    bool connectModel(std::uint32_t model, const std::function<void(G2ReceiverModel&)>& change = nullptr)
    {
        Row row{0, 0, 5};
        row.more = [change](G2ReceiverModel& m) {
            FullCapabilities(m);
            if (change)
                change(m);
        };
        return connect(model, 4, row);
    }

    // The next prompt: its text noted, answered with the result.
    void answer(int result)
    {
        ModalScript::QueueAnswer([this, result](CDialog*, const QString& text) {
            prompts << text;
            return result;
        });
    }

    LogScript media;
    QStringList prompts;
};

} // namespace logtest
