#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

#include "gnss/core/G2Base.h"

// Collects what a driver shows on the wait dialog (texts and errors) for as
// long as it lives; the services it replaces come back afterwards.
struct WaitBox
{
    G2DriverServices saved = driverServices();
    mutable std::mutex lock;
    QStringList texts, errors;

    WaitBox()
    {
        driverServices().setWaitText = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            texts.append(QString(t.constData(), t.size()));
        };
        driverServices().setWaitError = [this](const QString& t) {
            std::lock_guard<std::mutex> g(lock);
            errors.append(QString(t.constData(), t.size()));
        };
    }
    ~WaitBox() { driverServices() = saved; }
    WaitBox(const WaitBox&) = delete;
    WaitBox& operator=(const WaitBox&) = delete;

    // Deep copies, made under the lock: the driver's threads may still add.
    QStringList textList() const { return copy(texts); }
    QStringList errorList() const { return copy(errors); }

private:
    QStringList copy(const QStringList& list) const
    {
        std::lock_guard<std::mutex> g(lock);
        QStringList out;
        for (const QString& s : list)
            out.append(QString(s.constData(), s.size()));
        return out;
    }
};
