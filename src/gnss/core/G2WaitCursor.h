#pragma once

#include <QApplication>
#include <QCursor>

// The wait cursor for as long as it lives, where there is a screen.
class G2WaitCursor
{
public:
    G2WaitCursor() : m_on(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~G2WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    G2WaitCursor(const G2WaitCursor&) = delete;
    G2WaitCursor& operator=(const G2WaitCursor&) = delete;

private:
    bool m_on;
};
