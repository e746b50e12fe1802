// Keeps every test's secret key out of the user's real configuration folder:
// the key folder is a temporary one for the whole run, set before any test
// (and before the port records' own key look-up) can use it.
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct KeyFolder
{
    KeyFolder() { qputenv("QV_SECRET_FOLDER", dir.path().toLocal8Bit()); }
    QTemporaryDir dir;
};

const KeyFolder g_keyFolder;

} // namespace
