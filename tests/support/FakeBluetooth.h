#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/io/Bluetooth.h"

// Stands in for the Bluetooth adapter's inquiry while it lives: each
// inquiry gives the next of the queued answers (the last one repeats) and
// is counted. An answer is the devices found, or a failure with its reason
// (-1: no adapter).
class FakeBluetoothInquiry
{
public:
    struct Answer
    {
        int result = 1;
        std::vector<IoBluetoothDevice> devices;
        QString reason;
    };

    explicit FakeBluetoothInquiry(std::vector<Answer> answers) : m_state(std::make_shared<State>())
    {
        m_state->answers = std::move(answers);
        IoSetBluetoothInquiry([state = m_state](int seconds, int maxDevices, std::vector<IoBluetoothDevice>& found,
                                                QString* error) {
            state->seconds = seconds;
            state->maxDevices = maxDevices;
            const Answer empty;
            const Answer& a = state->answers.empty() ? empty
                              : state->calls < int(state->answers.size()) ? state->answers[std::size_t(state->calls)]
                                                                          : state->answers.back();
            ++state->calls;
            found = a.devices;
            if (error)
                *error = a.reason;
            return a.result;
        });
    }
    ~FakeBluetoothInquiry() { IoSetBluetoothInquiry(nullptr); }
    FakeBluetoothInquiry(const FakeBluetoothInquiry&) = delete;
    FakeBluetoothInquiry& operator=(const FakeBluetoothInquiry&) = delete;

    int Calls() const { return m_state->calls; }
    int LastSeconds() const { return m_state->seconds; }
    int LastMaxDevices() const { return m_state->maxDevices; }

    static Answer Found(std::vector<IoBluetoothDevice> devices) { return {1, std::move(devices), QString()}; }
    static Answer Failed(const QString& reason, int result = 0) { return {result, {}, reason}; }

private:
    struct State
    {
        std::vector<Answer> answers;
        int calls = 0;
        int seconds = -1;
        int maxDevices = -1;
    };
    std::shared_ptr<State> m_state;
};
