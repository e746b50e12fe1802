#pragma once

#include <atomic>

// Sets a program-wide running flag for one command and clears it on every
// way out; a second command while it is set does not own it and returns.
class T2BarRunningFlag
{
public:
    explicit T2BarRunningFlag(std::atomic<int>& flag) : m_flag(flag), m_owner(flag.exchange(1) == 0) {}
    ~T2BarRunningFlag()
    {
        if (m_owner)
            m_flag = 0;
    }
    T2BarRunningFlag(const T2BarRunningFlag&) = delete;
    T2BarRunningFlag& operator=(const T2BarRunningFlag&) = delete;
    bool owner() const { return m_owner; }

private:
    std::atomic<int>& m_flag;
    bool m_owner;
};
