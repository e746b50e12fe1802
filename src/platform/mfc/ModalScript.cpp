/*
 * Holds a first-in, first-out queue of answers for modal runs, plus an optional handler for runs
 * that find the queue empty. Both sit in one State behind a mutex, which is not held while an
 * answer or the handler runs.
 */
#include "platform/mfc/ModalScript.h"

#include <deque>
#include <mutex>

namespace ModalScript {
namespace {

struct State
{
    std::mutex lock;
    std::deque<std::function<int(CDialog*, const QString&)>> answers;
    std::function<int(const QString&)> onUnanswered;
};

State& S()
{
    static State s;
    return s;
}

} // namespace

void QueueAnswer(int result)
{
    QueueAnswer([result](CDialog*, const QString&) { return result; });
}

void QueueAnswer(std::function<int(CDialog*, const QString&)> answer)
{
    std::lock_guard<std::mutex> g(S().lock);
    S().answers.push_back(std::move(answer));
}

int PendingAnswers()
{
    std::lock_guard<std::mutex> g(S().lock);
    return int(S().answers.size());
}

void Clear()
{
    std::lock_guard<std::mutex> g(S().lock);
    // The strict handler stays set; passing an empty function to SetStrict removes it.
    S().answers.clear();
}

void SetStrict(std::function<int(const QString&)> onUnanswered)
{
    std::lock_guard<std::mutex> g(S().lock);
    S().onUnanswered = std::move(onUnanswered);
}

bool IsStrict()
{
    std::lock_guard<std::mutex> g(S().lock);
    return bool(S().onUnanswered);
}

bool TakeAnswer(CDialog* dlg, const QString& text, int* result)
{
    std::function<int(CDialog*, const QString&)> answer;
    {
        std::lock_guard<std::mutex> g(S().lock);
        if (S().answers.empty())
            return false;
        // Moved out first and called after the lock is gone: an answer may queue further answers
        // or open another dialog, and std::mutex would deadlock on being locked again.
        answer = std::move(S().answers.front());
        S().answers.pop_front();
    }
    *result = answer(dlg, text);
    return true;
}

int Unanswered(const QString& what)
{
    std::function<int(const QString&)> handler;
    {
        std::lock_guard<std::mutex> g(S().lock);
        // Copied, not moved, so the handler remains for later questions.
        handler = S().onUnanswered;
    }
    return handler ? handler(what) : -1;
}

} // namespace ModalScript
