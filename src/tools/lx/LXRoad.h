#pragma once

#include <QString>

// A station as the job shows stations (the unit service's station text;
// three decimals without one); empty for no value.
QString d2sta(double station);
