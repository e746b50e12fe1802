#pragma once

#include <QString>

// Plays a wave file without waiting for it to end, through the first sound
// player found on the PATH (aplay, paplay, pw-play). false when the file is
// missing or no player is installed; the program then stays silent, as the
// device did without a free sound device. The path reaches the player as one
// argument, never through a shell.
bool PlaySoundFile(const QString& wavePath);

// The player that PlaySoundFile would use, empty when none is installed.
QString FindSoundPlayer();
