/*
 * Keeps two-way links between subjects and observers. Each side holds raw pointers to the other,
 * and Attach and Remove change both lists together, so whichever is destroyed first can unlink
 * itself from the survivor. Notify walks a copy of the list and rechecks the subject and the
 * observer before each Update.
 */
#include "tools/Subject.h"

#include <algorithm>

CObserver::~CObserver()
{
    // Copy first: Remove edits m_subjects.
    const std::vector<CSubject*> subjects = m_subjects;
    for (CSubject* s : subjects)
        s->Remove(this);
}

CSubject::CSubject() : m_alive(std::make_shared<bool>(true)) {}

CSubject::~CSubject()
{
    *m_alive = false;
    RemoveAll();
}

int CSubject::Attach(CObserver* observer)
{
    if (!observer || IsAttached(observer))
        return 0;
    m_observers.push_back(observer);
    observer->m_subjects.push_back(this);
    return 1;
}

int CSubject::Remove(CObserver* observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it == m_observers.end())
        return 0;
    m_observers.erase(it);
    auto& back = observer->m_subjects;
    back.erase(std::remove(back.begin(), back.end(), this), back.end());
    return 1;
}

void CSubject::RemoveAll()
{
    while (!m_observers.empty())
        Remove(m_observers.back());
}

bool CSubject::IsAttached(const CObserver* observer) const
{
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void CSubject::Notify(unsigned int a, unsigned int b, unsigned int c)
{
    // This second owner keeps the flag readable after an Update has deleted the subject together
    // with its m_alive member.
    const std::shared_ptr<bool> alive = m_alive;
    const std::vector<CObserver*> snapshot = m_observers;
    for (CObserver* o : snapshot) {
        if (!*alive)
            return;
        // Detached (or deleted, which detaches) by an earlier observer.
        if (!IsAttached(o))
            continue;
        o->Update(a, b, c);
    }
}
