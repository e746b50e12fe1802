#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace qvtest {

// Plays an NMEA log once through gpsd with gpsfake (gpsd-clients) and
// returns gpsd's JSON reports. gpsfake now and then never finishes on a busy
// machine (its daemon misses the port it was given, or waits out its own
// minute), so a run that has not ended within its share of budgetMs is killed
// and played again on a fresh port, until done(output) holds or the budget is
// spent. Empty when gpsfake is not installed or no run ended.
QByteArray RunGpsfake(const QString& log, double cycleSeconds, int budgetMs = 45000,
                      const std::function<bool(const QByteArray&)>& done = {});

bool HaveGpsfake();

} // namespace qvtest
