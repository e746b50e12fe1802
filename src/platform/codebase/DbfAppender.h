#pragma once

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// A text field of records handed to the appender's thread: a text that is the
// one handed last (a code or a stamp repeated down a run of records) goes
// over as "the same" instead of a copy, so that the two threads do not both
// count references to one string on every record.
struct CDbfHandedText
{
    QString text;
    bool same = false;
};

// The caller's side of one text field.
class CDbfTextHand
{
public:
    CDbfHandedText Hand(const QString& v)
    {
        if (m_valid && m_last.constData() == v.constData() && m_last.size() == v.size()) {
            return {QString(), true};
        }
        m_last = v;
        m_valid = true;
        return {v, false};
    }
    // After records were dropped: the next one goes over whole.
    void Forget()
    {
        m_valid = false;
        m_last = QString();
    }

private:
    QString m_last;
    bool m_valid = false;
};

// The thread's side: the text a record means.
class CDbfTextHeld
{
public:
    const QString& Take(CDbfHandedText& handed)
    {
        if (!handed.same) {
            m_held = std::move(handed.text);
        }
        return m_held;
    }

private:
    QString m_held;
};

// The new records of a bulk append laid out and written on a thread of their
// own, while the caller goes on making the next ones: the caller hands over
// what each record holds, write stores one (on the thread, in the order
// handed over) and returns false with the table's error text when the table
// refused it. From a refusal on, the records still waiting are dropped and
// every hand-over is refused until the caller has taken the error, so that
// nothing is written behind a record the table lost. The table is the
// thread's while it runs: the caller touches it only after Wait.
template <typename Record, int Texts = 0>
class CDbfAppender
{
public:
    using Write = std::function<bool(Record& record, QString& error)>;
    // finished: run once what was handed over before Finish is written (on
    // the thread; at once on the caller's without it). refused: run on the
    // caller's thread when Settle meets a refusal, to bring the caller's
    // look-ups back to what the table holds.
    CDbfAppender(Write write, std::function<void()> finished, std::function<void()> refused = nullptr)
        : m_write(std::move(write)), m_finished(std::move(finished)), m_refused(std::move(refused))
    {
    }
    ~CDbfAppender() { Stop(); }
    CDbfAppender(const CDbfAppender&) = delete;
    CDbfAppender& operator=(const CDbfAppender&) = delete;

    // Records wait for the thread up to this many (and the few the caller
    // gathers to hand over at once) before a hand-over waits for it.
    static constexpr size_t MostWaiting = 4096;
    static constexpr size_t Gathered = 256;

    bool Running() const { return m_thread.joinable(); }
    void Start()
    {
        if (!Running()) {
            forgetHanded();
            m_stop = false;
            m_thread = std::thread([this] { run(); });
        }
    }
    // Waits for the records handed over, then ends the thread. A refusal
    // stays to be taken.
    void Stop()
    {
        if (!Running()) {
            return;
        }
        {
            std::unique_lock lock(m_mutex);
            handGathered(lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    // A table's write-behind on or off: on starts the thread where every
    // field takes the Put of its values (takesPut), off ends it.
    template <typename Table>
    void SetWriteBehind(Table& table, bool on, bool takesPut)
    {
        if (!on) {
            End();
            table.SetWriteBehind(false);
            return;
        }
        Settle();
        table.SetWriteBehind(true);
        if (takesPut && table.IsOpen() && !table.IsReadOnly()) {
            Start();
        }
    }
    // Stop, and what Settle does after a refusal.
    void End()
    {
        Stop();
        afterWriting();
    }
    // False, and nothing handed over, after a refusal not yet taken.
    bool Push(Record&& record)
    {
        Record* r = Emplace();
        if (!r) {
            return false;
        }
        *r = std::move(record);
        return Pushed();
    }
    // The next record, made in place in the run being gathered, for the
    // caller to fill (no record of its own to make, move and drop); Pushed
    // then hands it over. Null, and nothing made, after a refusal not yet
    // taken.
    Record* Emplace()
    {
        if (m_failed.load(std::memory_order_relaxed)) {
            return nullptr;
        }
        // Records go over a run at a time: one lock, and no copy, for each run.
        if (m_gathered.capacity() < Gathered) {
            m_gathered.reserve(Gathered);
        }
        return &m_gathered.emplace_back();
    }
    // After Emplace: false when the table refused a record meanwhile.
    bool Pushed()
    {
        if (m_gathered.size() < Gathered) {
            return true;
        }
        std::unique_lock lock(m_mutex);
        // A bounded wait: a crash loses no more than this, and memory
        // stays flat when the disk is the slower side.
        m_done.wait(lock, [&] { return m_failed || m_waiting < MostWaiting; });
        handGathered(lock);
        return !m_failed;
    }
    // Writes what was handed over now, without waiting; finished follows.
    void Finish()
    {
        if (!Running()) {
            if (m_finished) {
                m_finished();
            }
            return;
        }
        {
            std::unique_lock lock(m_mutex);
            handGathered(lock);
            m_finish = true;
        }
        m_wake.notify_one();
    }
    // Until every record handed over is written (or dropped after a refusal).
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        handGathered(lock);
        // A finish asked for and not yet taken up touches the table too.
        m_done.wait(lock, [&] { return m_waiting == 0 && !m_busy && !m_finish; });
    }
    // After Wait: whether the table refused a record, and the error text,
    // which is taken (hand-overs go on after).
    bool TakeFailure(QString* error)
    {
        std::lock_guard lock(m_mutex);
        if (!m_failed) {
            return false;
        }
        if (error) {
            *error = m_error;
        }
        m_failed = false;
        m_error.clear();
        return true;
    }

    // The table is the caller's again: what was handed over is written. A
    // refusal met meanwhile is kept for TakeRefusal (the caller's next write
    // or flush reports it), and refused runs.
    void Settle()
    {
        if (Running()) {
            Wait();
            afterWriting();
        }
    }
    // The refusal Settle kept, into error; false when there is none.
    bool TakeRefusal(QString& error)
    {
        if (!m_refusedKept) {
            return false;
        }
        m_refusedKept = false;
        error = m_refusal;
        m_refusal.clear();
        return true;
    }
    void DropRefusal()
    {
        m_refusedKept = false;
        m_refusal.clear();
    }
    // The number the next record handed over takes: the table's count,
    // read once the thread is idle after a Settle, and on from there.
    template <typename Table>
    int NextRecord(const Table& table)
    {
        if (!m_nextKnown) {
            m_next = table.RecordCount();
            m_nextKnown = true;
        }
        return m_next;
    }
    void Handed() { ++m_next; }
    // A record's text field as it goes over (caller), and the text a record
    // handed over means (thread).
    CDbfHandedText Hand(int field, const QString& v) { return m_hands[field].Hand(v); }
    const QString& Held(int field, CDbfHandedText& handed) { return m_held[field].Take(handed); }

private:
    // The caller's gathered run into the queue (dropped after a refusal),
    // under the lock; the next run gathers in one the thread gave back.
    void handGathered(std::unique_lock<std::mutex>&)
    {
        if (m_gathered.empty()) {
            return;
        }
        if (m_failed) {
            m_gathered.clear();
            return;
        }
        m_waiting += m_gathered.size();
        m_queue.push_back(std::move(m_gathered));
        m_gathered = std::vector<Record>();
        if (!m_spare.empty()) {
            m_gathered = std::move(m_spare.back());
            m_spare.pop_back();
        }
        m_wake.notify_one();
    }

    void forgetHanded()
    {
        for (CDbfTextHand& h : m_hands) {
            h.Forget();
        }
    }
    void afterWriting()
    {
        m_nextKnown = false;
        QString error;
        if (TakeFailure(&error)) {
            m_refusedKept = true;
            m_refusal = error;
            // The records dropped took texts the next ones must not name.
            forgetHanded();
            if (m_refused) {
                m_refused();
            }
        }
    }

    void run()
    {
        std::vector<std::vector<Record>> taken;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || m_finish || !m_queue.empty(); });
            if (m_queue.empty() && !m_finish) {
                break; // stopped, nothing left
            }
            const bool finish = m_finish;
            m_finish = false;
            taken.swap(m_queue);
            m_busy = true;
            const bool failedBefore = m_failed;
            lock.unlock();
            bool ok = true;
            QString error;
            for (size_t c = 0; c < taken.size() && ok && !failedBefore; ++c) {
                for (size_t i = 0; i < taken[c].size() && ok; ++i) {
                    ok = m_write(taken[c][i], error);
                }
            }
            for (std::vector<Record>& run : taken) {
                run.clear();
            }
            if (finish && ok && !failedBefore && m_finished) {
                m_finished();
            }
            lock.lock();
            m_busy = false;
            m_waiting = 0;
            for (std::vector<Record>& run : taken) {
                if (m_spare.size() < MostWaiting / Gathered + 2) {
                    m_spare.push_back(std::move(run));
                }
            }
            taken.clear();
            if (!ok) {
                m_failed = true;
                m_error = error;
            }
            if (m_failed) {
                m_queue.clear();
            }
            for (const std::vector<Record>& run : m_queue) {
                m_waiting += run.size();
            }
            m_done.notify_all();
        }
        m_done.notify_all();
    }

    Write m_write;
    std::function<void()> m_finished;
    std::function<void()> m_refused;
    std::thread m_thread;
    // Each side's own members on cache lines of their own, apart from the
    // ones both use under the lock: the thread writing a line the caller
    // reads at every record costs the caller a trip to memory each time.
    alignas(64) std::mutex m_mutex;
    std::condition_variable m_wake; // the thread: records, a finish or the stop
    std::condition_variable m_done; // the caller: written, or room
    // Runs of records handed over, the number of records in them, and runs
    // written, for the caller to gather in again.
    std::vector<std::vector<Record>> m_queue;
    size_t m_waiting = 0;
    std::vector<std::vector<Record>> m_spare;
    bool m_busy = false;   // the thread holds records it took
    bool m_finish = false;
    bool m_stop = false;
    // Set by the thread under the lock; the caller may look without it.
    std::atomic<bool> m_failed{false};
    QString m_error;
    // The thread's alone.
    alignas(64) CDbfTextHeld m_held[Texts > 0 ? Texts : 1];
    // The caller's alone.
    alignas(64) std::vector<Record> m_gathered; // not yet handed over
    CDbfTextHand m_hands[Texts > 0 ? Texts : 1];
    int m_next = 0;
    bool m_nextKnown = false;
    bool m_refusedKept = false;
    QString m_refusal;
};

