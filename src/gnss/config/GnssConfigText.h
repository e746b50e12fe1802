#pragma once

#include <QString>

// A text of the GNSS configuration by number: the language module's, or the
// English wording when the module lacks it.
QString GnssConfigText(int id);
