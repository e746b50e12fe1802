/*
 * Pins down what Notify does when the list of observers changes under it. A Probe logs its id on
 * each Update and can then run an action that detaches, attaches or deletes; the tests compare the
 * shared log with the calls expected. Removal takes effect at once, an addition waits for the next
 * Notify, and subject and observer may be destroyed in either order.
 */
#include "tools/Subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Records its calls and runs an optional action from inside Update.
class Probe : public CObserver
{
public:
    explicit Probe(std::vector<int>* log, int id) : m_log(log), m_id(id) {}
    void Update(unsigned int a, unsigned int b, unsigned int c) override
    {
        // Record first, act last: action may delete this Probe, and no member may be read after
        // that.
        m_log->push_back(m_id);
        last = {a, b, c};
        if (action)
            action();
    }
    std::function<void()> action;
    std::vector<unsigned int> last;

private:
    // Not owned; the vector has to outlive the Probe.
    std::vector<int>* m_log;
    int m_id;
};

TEST(Subject, NotifiesAttachedObserversInOrder)
{
    std::vector<int> log;
    CSubject s;
    Probe a(&log, 1), b(&log, 2);
    EXPECT_EQ(s.Attach(&a), 1);
    EXPECT_EQ(s.Attach(&b), 1);
    EXPECT_EQ(s.Attach(&a), 0) << "attached once only";
    EXPECT_EQ(s.Attach(nullptr), 0);
    s.Notify(3, 4, 5);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
    EXPECT_EQ(b.last, (std::vector<unsigned int>{3, 4, 5}));
    EXPECT_EQ(s.Remove(&a), 1);
    EXPECT_EQ(s.Remove(&a), 0);
    s.Notify();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 2}));
    s.RemoveAll();
    s.Notify();
    EXPECT_EQ(s.GetCount(), 0);
    EXPECT_EQ(log.size(), 3u);
}

TEST(Subject, DetachingDuringNotifyIsSafe)
{
    struct Case { const char* what; std::function<void(CSubject&, Probe&, Probe&, Probe&)> arrange; std::vector<int> calls; };
    // The actions run after arrange has returned, so what they capture are the loop's own subject
    // and probes, still alive during Notify. In the first case 2 must not be skipped when 1 leaves
    // the list.
    const Case cases[] = {
        {"first detaches itself", [](CSubject& s, Probe& a, Probe&, Probe&) { a.action = [&] { s.Remove(&a); }; }, {1, 2, 3}},
        {"first detaches the last", [](CSubject& s, Probe& a, Probe&, Probe& c) { a.action = [&] { s.Remove(&c); }; }, {1, 2}},
        {"middle empties the list", [](CSubject& s, Probe&, Probe& b, Probe&) { b.action = [&] { s.RemoveAll(); }; }, {1, 2}},
        {"attaching during notify waits for the next one",
         [](CSubject& s, Probe& a, Probe&, Probe& c) { s.Remove(&c); a.action = [&] { s.Attach(&c); }; }, {1, 2}},
    };
    for (const Case& k : cases) {
        std::vector<int> log;
        CSubject s;
        Probe a(&log, 1), b(&log, 2), c(&log, 3);
        s.Attach(&a);
        s.Attach(&b);
        s.Attach(&c);
        k.arrange(s, a, b, c);
        s.Notify();
        EXPECT_EQ(log, k.calls) << k.what;
    }
}

TEST(Subject, ObserverOrSubjectDeletedDuringNotify)
{
    std::vector<int> log;
    {
        CSubject s;
        // On the heap, because its own action deletes it in the middle of Notify.
        auto* a = new Probe(&log, 1);
        Probe b(&log, 2);
        s.Attach(a);
        s.Attach(&b);
        a->action = [a] { delete a; };
        s.Notify();
        EXPECT_EQ(log, (std::vector<int>{1, 2}));
        EXPECT_EQ(s.GetCount(), 1) << "a deleted observer leaves";
    }
    log.clear();
    {
        auto* s = new CSubject;
        Probe a(&log, 1), b(&log, 2);
        s->Attach(&a);
        s->Attach(&b);
        // Notify must not read the subject again once this Update returns, or it would use freed
        // memory; observer 2 is therefore not reached.
        a.action = [s] { delete s; };
        s->Notify();
        EXPECT_EQ(log, (std::vector<int>{1})) << "nothing runs after the subject is gone";
    }
    log.clear();
    {
        // An observer that outlives its subject, and one that dies first.
        Probe keeper(&log, 1);
        {
            CSubject s;
            s.Attach(&keeper);
            {
                Probe shortLived(&log, 2);
                s.Attach(&shortLived);
            }
            // shortLived is already destroyed, so its destruction must have detached it; otherwise
            // this would call a dead object.
            s.Notify();
            EXPECT_EQ(s.GetCount(), 1);
        }
        EXPECT_EQ(log, (std::vector<int>{1}));
    } // keeper's destructor must not touch the deleted subject
}

} // namespace
