#pragma once

#include <QByteArray>

#include <functional>

class G2Base;

// The silence a radio or modem needs before it takes an escape.
constexpr int kRadioGuardMs = 1100;

// A modem's escape through the driver's port, each try checked by a command
// the modem must take; 1 once it did. The first try waits firstPauseMs, the
// others the guard time, and an answer that came after its wait is dropped
// before the next try.
int G2ModemEscape(G2Base& driver, const QByteArray& escape, const QByteArray& check, int tries, int firstPauseMs,
                  const std::function<void(int)>& pause);
