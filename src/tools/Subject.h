#pragma once

#include <memory>
#include <vector>

class CSubject;

// Something that wants to hear when a subject changes. An observer that is
// destroyed while attached leaves its subjects on its own.
class CObserver
{
public:
    CObserver() = default;
    CObserver(const CObserver&) = delete;
    CObserver& operator=(const CObserver&) = delete;
    virtual ~CObserver();

    // Called on the thread that notifies, with the subject's three values.
    virtual void Update(unsigned int a, unsigned int b, unsigned int c) = 0;

private:
    friend class CSubject;
    std::vector<CSubject*> m_subjects;
};

// An observable. Observers are not owned. Notify calls every observer that is
// attached when it starts and still attached when its turn comes, so that an
// observer may detach itself or others, or be deleted, from its Update.
class CSubject
{
public:
    CSubject();
    CSubject(const CSubject&) = delete;
    CSubject& operator=(const CSubject&) = delete;
    virtual ~CSubject();

    // 1 when attached, 0 for a null observer or one already attached.
    int Attach(CObserver* observer);
    // 1 when it was attached.
    int Remove(CObserver* observer);
    void RemoveAll();
    void Notify(unsigned int a = 0, unsigned int b = 0, unsigned int c = 0);

    int GetCount() const { return static_cast<int>(m_observers.size()); }
    bool IsAttached(const CObserver* observer) const;

private:
    std::vector<CObserver*> m_observers;
    // Lets a notification notice that the subject itself was deleted by an observer.
    std::shared_ptr<bool> m_alive;
};
