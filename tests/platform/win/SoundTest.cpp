/*
 * Checks that a sound file is handed to an external player found on the PATH, and that playing
 * fails quietly without one. Each test swaps the PATH of the process for a temporary folder and
 * puts it back afterwards.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "platform/win/Sound.h"
#include "platform/win/WinBase.h"
#include "support/TestSupport.h"

// A stand-in player on the PATH records what it was asked to play.
TEST(Sound, PlaysThroughPlayerWithPathAsOneArgument)
{
    qvtest::TempFolder d;
    const QString log = d.file("played.txt");
    // The log is written under another name and then renamed, so the polling below never reads
    // half of it. mv needs its full path because the PATH holds only the bin folder.
    d.write("bin/aplay", QString("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1.part'; /bin/mv '%1.part' '%1'\n").arg(log).toUtf8());
    QFile::setPermissions(d.file("bin/aplay"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    d.write("-odd name;$(x).wav", "RIFF");

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", d.file("bin").toLocal8Bit());
    EXPECT_EQ(FindSoundPlayer(), d.file("bin/aplay"));
    const bool played = PlaySoundFile(d.file("-odd name;$(x).wav"));
    EXPECT_FALSE(PlaySoundFile(d.file("missing.wav")));
    EXPECT_FALSE(PlaySoundFile(QString()));
    // Restored before the ASSERT, which would leave the test early.
    qputenv("PATH", oldPath);

    ASSERT_TRUE(played);
    for (int i = 0; i < 200 && !QFile::exists(log); ++i)
        Sleep(50);
    // One line per argument: the path stays whole despite its space, and "--" ends the options
    // before it.
    EXPECT_EQ(d.read("played.txt"), ("-q\n--\n" + d.file("-odd name;$(x).wav") + "\n").toUtf8());
}

TEST(Sound, NoPlayerMeansSilentFailure)
{
    qvtest::TempFolder d;
    d.write("a.wav", "RIFF");
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", d.path().toLocal8Bit());
    EXPECT_TRUE(FindSoundPlayer().isEmpty());
    EXPECT_FALSE(PlaySoundFile(d.file("a.wav")));
    qputenv("PATH", oldPath);
}
