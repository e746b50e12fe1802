#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include "support/FakeInstrument.h"

// Scripts for FakeInstrument that play laser devices.
//
// Rangefinder: the rangefinder on an angle encoder (model 0x1000008). It
// names both parts when asked and answers each "$GO,1" with one
// "$PLTIT,HV" sentence: horizontal distance, direction, inclination and
// slope distance, as the device measures on request.
//
// Text meter: the hand-held laser meter (model 0x20000002), which answers
// only its wake-up; its readings come when its own button is pressed
// (Press), never on request.
struct FakeLaserMeter
{
    QMutex lock;
    double direction = 12.5;   // degrees
    double inclination = 2.0;  // degrees above the horizon
    double slope = 25.0;       // metres
    bool silent = false;       // measurement requests go unanswered
    int measureRequests = 0;

    FakeInstrument::Script rangefinder()
    {
        return [this](const QByteArray& cmd) -> QList<QByteArray> {
            const QByteArray c = cmd.trimmed();
            if (c == "#ID")
                return {"#ID,TruAngle,2.10,2019-04-01\r\n"};
            if (c == "$ID")
                return {"$ID,LT,TP360,3.04,2018-11-12\r\n"};
            if (c == "$SN")
                return {"$SN,TP12345\r\n"};
            if (c == "$GO,1") {
                QMutexLocker l(&lock);
                ++measureRequests;
                if (silent)
                    return {};
                const double horizontal = slope * std::cos(inclination * M_PI / 180.0);
                return {"$PLTIT,HV," + QByteArray::number(horizontal, 'f', 3) + ",M,"
                        + QByteArray::number(direction, 'f', 4) + ",D," + QByteArray::number(inclination, 'f', 4)
                        + ",D," + QByteArray::number(slope, 'f', 3) + ",M*00\r\n"};
            }
            return {};
        };
    }

    FakeInstrument::Script textMeter()
    {
        return [](const QByteArray& cmd) -> QList<QByteArray> {
            if (cmd == "cfm\r\n")
                return {"?\r\n"};
            return {};
        };
    }
};
