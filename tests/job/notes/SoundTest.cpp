// The voice-note recorder: the WAV header it writes and accepts, its naming,
// its messages, and real recording and playback through a private sound
// server.
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtEndian>
#include <gtest/gtest.h>

#include "PulseServer.h"
#include "job/notes/Sound.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/dialogs/DialogTestSupport.h"

using namespace dlgtest;

namespace {

// Gives the four bytes of v with the lowest first, the order a WAV header uses: 50 becomes 32 00
// 00 00 in hex. The array gets its full length before the conversion writes into it.
QByteArray U32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Reads four bytes at a byte offset, which needs no alignment. There is no range check, so the
// caller makes sure that offset + 4 stays within b; the tests use it on headers of 44 bytes.
quint32 At32(const QByteArray& b, int offset)
{
    return qFromLittleEndian<quint32>(b.constData() + offset);
}

// A file made by sox: n sample bytes of 8-bit mono at 11025 Hz.
QString SoxTone(const qvtest::TempFolder& dir, const QString& name, int samples)
{
    const QString path = dir.file(name);
    QProcess sox;
    // The "s" after the number makes synth count samples instead of seconds, so at one byte per
    // sample the caller knows the data size exactly: 10000 samples give 10000 data bytes.
    sox.start("sox", {"-q", "-r", "11025", "-n", "-c", "1", "-b", "8", "-e", "unsigned-integer", path, "synth",
                      QString::number(samples) + "s", "sine", "440", "vol", "0.5"});
    sox.waitForFinished(20000);
    return sox.exitCode() == 0 ? path : QString();
}

// Gives each test its own folder and, by default, no sound server, so Record and Play reach the
// device failure unless a derived fixture starts a server afterwards.
class SoundTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        notetest::UseNoSoundServer(dir.path());
    }
    // Queues an answer for the recorder's one-button message and records it.
    void ExpectMessage()
    {
        // Must be queued before the call that shows the message. The title and the text are joined
        // with "|" so that one string comparison checks both.
        ModalScript::QueueAnswer([this](CDialog* d, const QString& text) {
            messages << static_cast<CXGDialog*>(d)->GetTitle() + "|" + text;
            return 0;
        });
    }
    qvtest::TempFolder dir;
    QStringList messages;
};

TEST(WaveHeaderTest, OursIsTheFortyFourByteLayout)
{
    const QByteArray running = WaveHeader::Recording(0, false);
    const QByteArray done = WaveHeader::Recording(12345, true);
    ASSERT_EQ(running.size(), 44);
    EXPECT_EQ(running.left(4), "RIFF");
    EXPECT_EQ(At32(running, 4), 0u);
    EXPECT_EQ(At32(running, 40), 0u);
    // The RIFF size counts everything after its own field, so it leaves out the first 8 of the 44
    // header bytes: 12345 + 44 - 8 = 12381.
    EXPECT_EQ(At32(done, 4), 12345u + 36);
    EXPECT_EQ(At32(done, 40), 12345u);
    EXPECT_EQ(done.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(At32(done, 16), 16u);
    EXPECT_EQ(At32(done, 24), 11025u);
    // Bytes per second equal the sample rate here because a mono 8-bit sample takes one byte.
    EXPECT_EQ(At32(done, 28), 11025u);
    EXPECT_EQ(qFromLittleEndian<quint16>(done.constData() + 20), 1);  // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(done.constData() + 22), 1);  // mono
    EXPECT_EQ(qFromLittleEndian<quint16>(done.constData() + 32), 1);  // block align
    EXPECT_EQ(qFromLittleEndian<quint16>(done.constData() + 34), 8);  // bits
    EXPECT_EQ(done.mid(36, 4), "data");
    // A stopped recording without data still says so completely.
    EXPECT_EQ(At32(WaveHeader::Recording(0, true), 4), 36u);
}

TEST(WaveHeaderTest, HeadersAreAcceptedOnlyWithEveryTagInPlace)
{
    // The fields have to agree with each other to be playable: 2 channels of 16 bits make a block
    // of 4 bytes, and 22050 blocks a second make 88200 bytes.
    WaveHeader stereo16;
    stereo16.channels = 2;
    stereo16.bitsPerSample = 16;
    stereo16.blockAlign = 4;
    stereo16.samplesPerSecond = 22050;
    stereo16.bytesPerSecond = 88200;
    const QByteArray good = stereo16.ToBytes();
    struct Case
    {
        const char* what;
        QByteArray bytes;
        bool parsed;
        bool playable;
    };
    // Overwrites as many bytes as it is given, so the header stays 44 bytes long and a case fails
    // for its one changed field, not for its length.
    auto patched = [&](int at, const QByteArray& with) {
        QByteArray b = good;
        b.replace(at, with.size(), with);
        return b;
    };
    // Two stages are kept apart. Parse refuses a header that is too short or has a wrong tag; odd
    // values under correct tags still parse, and IsPlayable turns them down. The explicit length 2
    // in the patches keeps the zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {"ours", WaveHeader::Recording(100, true), true, true},
        {"16-bit stereo", good, true, true},
        {"short file", good.left(43), false, false},
        {"no RIFF", patched(0, "RIFX"), false, false},
        {"no WAVE", patched(8, "AVI "), false, false},
        {"no fmt", patched(12, "fmt_"), false, false},
        {"data elsewhere (fact chunk)", patched(36, "fact"), false, false},
        {"lower-case tag", patched(36, "DATA"), false, false},
        {"compressed", patched(20, QByteArray("\x02\x00", 2)), true, false},
        {"no channels", patched(22, QByteArray("\x00\x00", 2)), true, false},
        {"12-bit", patched(34, QByteArray("\x0c\x00", 2)), true, false},
        {"block align wrong", patched(32, QByteArray("\x03\x00", 2)), true, false},
        {"rate zero", patched(24, U32(0)), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveHeader h;
        EXPECT_EQ(WaveHeader::Parse(c.bytes, &h), c.parsed);
        // A refused header leaves nothing worth asking about, so IsPlayable is checked only after
        // a successful parse.
        if (c.parsed) {
            EXPECT_EQ(h.IsPlayable(), c.playable);
        }
    }
    WaveHeader h;
    ASSERT_TRUE(WaveHeader::Parse(good, &h));
    EXPECT_EQ(h.channels, 2);
    EXPECT_EQ(h.samplesPerSecond, 22050u);
    EXPECT_EQ(h.bitsPerSample, 16);
}

TEST_F(SoundTest, NamesStayInTheFolderAndMatchThePoint)
{
    CSound s;
    s.SetFolder(dir.path());
    // The result tells whether a file for the point exists already, not whether the name was
    // taken: "101" gives false and still sets the path, while "102" gives true because its file
    // was written first.
    EXPECT_FALSE(s.SetFileForPoint(QString()));
    EXPECT_TRUE(s.GetPath().isEmpty());
    EXPECT_FALSE(s.SetFileForPoint("101"));
    EXPECT_EQ(s.GetPath(), dir.path() + "/" + CSound::VoiceNoteName("101") + ".wav");
    EXPECT_EQ(CSound::VoiceNoteName("101"), "VoiceNote_101");
    dir.write(CSound::VoiceNoteName("102") + ".wav", "x");
    EXPECT_TRUE(s.SetFileForPoint("102"));
    EXPECT_TRUE(s.Exists());
    // Path separators of both kinds, the parent folder and a control character are refused. A
    // refused name also clears the path set before, so Exists and Delete cannot act on the file of
    // point 102.
    for (const char* bad : {"../x", "a/b", "..", "a\\b", "tab\there"}) {
        SCOPED_TRACE(bad);
        s.SetFileName(QString::fromUtf8(bad));
        EXPECT_TRUE(s.GetPath().isEmpty());
        EXPECT_FALSE(s.Exists());
        EXPECT_FALSE(s.Delete());
    }
    // No folder, no path: never a file wherever the program runs.
    CSound noFolder;
    noFolder.SetFileName("n");
    EXPECT_TRUE(noFolder.GetPath().isEmpty());
    // SetFolder forgets the old path.
    s.SetFileName("n");
    s.SetFolder(dir.path() + "/sub");
    EXPECT_TRUE(s.GetPath().isEmpty());
}

TEST_F(SoundTest, DeleteRemovesOnlyTheNamedFile)
{
    CSound s;
    s.SetFolder(dir.path());
    dir.write("keep.wav", "k");
    dir.write("gone.wav", "g");
    s.SetFileName("gone");
    EXPECT_TRUE(s.IsFilePresent());
    EXPECT_TRUE(s.Delete());
    EXPECT_FALSE(s.IsFilePresent());
    EXPECT_FALSE(QFile::exists(dir.file("gone.wav")));
    EXPECT_TRUE(QFile::exists(dir.file("keep.wav")));
    // The path is still set, but the file is gone, so a second Delete reports false.
    EXPECT_FALSE(s.Delete());
}

TEST_F(SoundTest, FilesThatAreNotOurWaveAreRefusedWithTheOpenMessage)
{
    // The tags are all in place here, so this file gets through Parse and is refused for its
    // format tag.
    WaveHeader adpcm;
    adpcm.formatTag = 2;
    // A well-formed file with an extra chunk. "fact" stands at offset 36, where the 44-byte layout
    // needs "data"; the data tag comes only at 48. The RIFF size is 4 + 24 + 12 + 10 = 50.
    const QByteArray withFact = QByteArray("RIFF") + U32(50) + "WAVEfmt " + U32(16) + QByteArray(16, '\1') + "fact"
                                + U32(4) + U32(0) + "data" + U32(2) + "ab";
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"text.wav", "just some text that is long enough to fill a header of forty-four bytes"},
        {"short.wav", WaveHeader::Recording(0, true).left(20)},
        {"empty.wav", QByteArray()},
        {"fact.wav", withFact},
        {"adpcm.wav", adpcm.ToBytes() + QByteArray(100, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        CSound s;
        s.SetFolder(dir.path());
        // SetFileName adds the extension itself, so ".wav" is cut off first.
        s.SetFileName(QString(c.name).chopped(4));
        // The list is shared by all cases; clearing it lets the size check prove exactly one
        // message for this case.
        messages.clear();
        ExpectMessage();
        EXPECT_FALSE(s.Play());
        EXPECT_FALSE(s.IsPlaying());
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], "Play|This file cannot be played: " + s.GetPath());
    }
    // A missing file gets the same message.
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("missing");
    messages.clear();
    ExpectMessage();
    EXPECT_FALSE(s.Play());
    EXPECT_EQ(messages.value(0), "Play|This file cannot be played: " + s.GetPath());
}

TEST_F(SoundTest, WithoutASoundServerRecordAndPlayStayIdleWithTheDeviceMessage)
{
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("rec");
    ExpectMessage();
    EXPECT_FALSE(s.Record());
    EXPECT_FALSE(s.IsRecording());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Sound Input|")) << messages[0].toStdString();
    // The wording after the title is left open; it only has to be there.
    EXPECT_GT(messages[0].size(), QString("Sound Input|").size());

    // A valid file of 44 + 4 bytes, so that Play gets past the header checks and fails at the
    // device.
    dir.write("play.wav", WaveHeader::Recording(4, true) + "\x80\x90\xa0\xb0");
    s.SetFileName("play");
    messages.clear();
    ExpectMessage();
    EXPECT_FALSE(s.Play());
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Sound Output|")) << messages[0].toStdString();
    s.Stop(); // nothing runs: nothing happens
    // Neither the failed Play nor the Stop has changed the length of the file.
    EXPECT_EQ(dir.read("play.wav").size(), 48);
}

TEST_F(SoundTest, AFileThatCannotBeCreatedIsReported)
{
    CSound s;
    s.SetFolder(dir.path() + "/no/such/folder");
    s.SetFileName("rec");
    ExpectMessage();
    EXPECT_FALSE(s.Record());
    EXPECT_FALSE(s.IsRecording());
    // No sound server is there either, yet the first message is about the file: a file that cannot
    // be created is reported ahead of the device.
    EXPECT_EQ(messages.value(0), "Record|This file cannot be created: " + s.GetPath());
}

// ---- through a real sound server ----

class SoundServerTest : public SoundTest
{
protected:
    // The base class points PULSE_SERVER at a missing socket, so it has to run first; Start then
    // replaces that value with a server that answers.
    void SetUp() override
    {
        SoundTest::SetUp();
        // Checked even when the server was started outside, because the tests still make their
        // files with sox.
        if (!notetest::PulseServer::ToolsPresent())
            GTEST_SKIP() << "pulseaudio or sox is not installed (scripts/install-deps)";
        ASSERT_TRUE(server.Start()) << server.Log().toStdString();
    }

    // Waits until the worker has taken at least bytes from the device.
    static bool Captured(CSound& s, qint64 bytes)
    {
        return qvtest::PumpUntil([&] { return s.CapturedBytes() >= bytes; }, 20000);
    }

    // Header sizes and file length agree: 44 + n, RIFF 36 + n, data n.
    static void ExpectComplete(const QByteArray& file, qint64 n)
    {
        // Guards the reads at offsets 4 and 40. A failure here returns from this helper only, and
        // the calling test goes on.
        ASSERT_GE(file.size(), 44);
        EXPECT_EQ(file.size(), 44 + n);
        EXPECT_EQ(At32(file, 4), quint32(36 + n));
        EXPECT_EQ(At32(file, 40), quint32(n));
    }

    // One server per test. As a fixture member it outlives the CSound in the test body, and it is
    // destroyed before the folder in the base class.
    notetest::PulseServer server;
};

TEST_F(SoundServerTest, ASecondOfRecordingMakesAWaveThatOtherToolsRead)
{
    CSound s;
    s.SetFolder(dir.path());
    ASSERT_FALSE(s.SetFileForPoint("7"));
    ASSERT_TRUE(s.Record());
    EXPECT_TRUE(s.IsRecording());
    // While it runs the header holds zero sizes.
    const QByteArray early = dir.read(CSound::VoiceNoteName("7") + ".wav");
    ASSERT_GE(early.size(), 44);
    EXPECT_EQ(At32(early, 4), 0u);
    EXPECT_EQ(At32(early, 40), 0u);
    // Record again, and the same name again, change nothing.
    EXPECT_TRUE(s.Record());
    s.SetFileForPoint("7");
    EXPECT_TRUE(s.IsRecording());

    // 11025 bytes are one second at one byte per sample.
    ASSERT_TRUE(Captured(s, 11025));
    s.Stop();
    EXPECT_FALSE(s.IsRecording());
    EXPECT_TRUE(s.IsFilePresent());
    const QString path = s.GetPath();
    const QByteArray file = dir.read(CSound::VoiceNoteName("7") + ".wav");
    ExpectComplete(file, s.RecordedBytes());
    // What was captured before Stop must be in the file, including a buffer that was only partly
    // filled.
    EXPECT_GE(s.RecordedBytes(), 11025);

    // The tone is heard: the samples swing well around the middle.
    int low = 255, high = 0;
    // Samples start after the 44 header bytes. They are unsigned with silence at 128, and plain
    // char may be signed, hence the step through uchar.
    for (int i = 44; i < file.size(); ++i) {
        low = qMin(low, int(uchar(file[i])));
        high = qMax(high, int(uchar(file[i])));
    }
    EXPECT_GT(high - low, 60);

    QProcess soxi;
    soxi.start("soxi", {path});
    ASSERT_TRUE(soxi.waitForFinished(20000));
    const QString info = QString::fromLocal8Bit(soxi.readAllStandardOutput());
    EXPECT_TRUE(info.contains(QRegularExpression("Channels\\s*:\\s*1\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Sample Rate\\s*:\\s*11025\\b"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Precision\\s*:\\s*8-bit"))) << info.toStdString();
    // With one byte per sample, the sample count soxi derives must equal the recorded bytes.
    EXPECT_TRUE(info.contains(QString("= %1 samples").arg(s.RecordedBytes()))) << info.toStdString();

    QProcess python;
    // The last two numbers printed are the frame count from the header and the bytes actually
    // read. At one byte per frame they are equal only if the header tells the truth about the
    // data.
    python.start("python3", {"-c",
                             "import sys, wave\n"
                             "w = wave.open(sys.argv[1])\n"
                             "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes(), len(w.readframes(w.getnframes())))\n",
                             path});
    ASSERT_TRUE(python.waitForFinished(20000));
    EXPECT_EQ(QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed(),
              QString("11025 1 1 %1 %1").arg(s.RecordedBytes()))
        << python.readAllStandardError().toStdString();

    // What was recorded plays back.
    ASSERT_TRUE(s.Play());
    EXPECT_TRUE(s.WaitForEnd(30000));
    EXPECT_FALSE(s.IsPlaying());
}

TEST_F(SoundServerTest, FilesPlayToTheirEndThroughTwoBuffersInTurn)
{
    struct Case
    {
        int samples;
        QList<qint64> queued;
    };
    // Sound is queued in pieces of 16384 bytes and a shorter rest: 40000 - 2 * 16384 = 7232. That
    // case needs a third piece, so one of the two buffers has to be used again.
    const Case cases[] = {
        {10000, {10000}},
        {20000, {16384, 3616}},
        {40000, {16384, 16384, 7232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const QString path = SoxTone(dir, QString("tone%1.wav").arg(c.samples), c.samples);
        ASSERT_FALSE(path.isEmpty());
        ASSERT_EQ(QFileInfo(path).size(), 44 + c.samples); // sox wrote the plain layout
        CSound s;
        s.SetFolder(dir.path());
        s.SetFileName(QString("tone%1").arg(c.samples));
        ASSERT_TRUE(s.Play());
        EXPECT_TRUE(s.Play()); // playing already: nothing changes
        EXPECT_TRUE(s.WaitForEnd(30000));
        EXPECT_FALSE(s.IsPlaying());
        // Also shows that the second Play queued nothing more.
        EXPECT_EQ(s.QueuedBufferSizes(), c.queued);
    }
}

TEST_F(SoundServerTest, AHeaderIsNotBelievedPastTheEndOfTheFile)
{
    // A data size far beyond the file, and a file cut inside its last buffer.
    WaveHeader lying;
    lying.dataSize = 0x7fffffff;
    lying.riffSize = 0x7fffffff;
    dir.write("lying.wav", lying.ToBytes() + QByteArray(5000, '\x80'));
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("lying");
    ASSERT_TRUE(s.Play());
    EXPECT_TRUE(s.WaitForEnd(30000));
    // The 5000 bytes present count, not the size in the header.
    EXPECT_EQ(s.QueuedBufferSizes(), QList<qint64>{5000});
    // A smaller data size than the file holds ends the sound there.
    WaveHeader shorter;
    shorter.dataSize = 3000;
    dir.write("shorter.wav", shorter.ToBytes() + QByteArray(5000, '\x80') + "LIST junk");
    s.SetFileName("shorter");
    ASSERT_TRUE(s.Play());
    EXPECT_TRUE(s.WaitForEnd(30000));
    // The 2000 samples left over and the trailing chunk are not played. The list holds this
    // playback alone, so Play starts it afresh.
    EXPECT_EQ(s.QueuedBufferSizes(), QList<qint64>{3000});
}

TEST_F(SoundServerTest, StopAlwaysLeavesACompleteFile)
{
    // Stops land at every moment of the worker's cycle: before any data,
    // inside a buffer, and just after one was written.
    CSound s;
    s.SetFolder(dir.path());
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        s.SetFileName(QString("loop%1").arg(i));
        ASSERT_TRUE(s.Record());
        // Picked by i % 5, so 25 rounds use each entry five times. Zero stops right after Record
        // without waiting for data; BufferSize + 1 makes sure that one whole buffer was passed.
        const qint64 wait[] = {0, 1, 2000, CSound::BufferSize + 1, 0};
        if (wait[i % 5] > 0) {
            ASSERT_TRUE(Captured(s, wait[i % 5]));
        }
        s.Stop();
        const QByteArray file = dir.read(QString("loop%1.wav").arg(i));
        ExpectComplete(file, s.RecordedBytes());
        if (i % 5 == 3) {
            EXPECT_GT(s.RecordedBytes(), CSound::BufferSize);
        }
    }
    // Changing the file stops the recording and completes the old file.
    s.SetFileName("first");
    ASSERT_TRUE(s.Record());
    ASSERT_TRUE(Captured(s, 100));
    s.SetFileName("second");
    EXPECT_FALSE(s.IsRecording());
    // The path now names "second", which has no file yet, while RecordedBytes still gives the
    // count for "first".
    EXPECT_FALSE(s.IsFilePresent());
    ExpectComplete(dir.read("first.wav"), s.RecordedBytes());
}

TEST_F(SoundServerTest, RecordingOverAPlaybackEndsThePlaybackFirst)
{
    ASSERT_FALSE(SoxTone(dir, "long.wav", 40000).isEmpty());
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("long");
    // 40000 samples last about 3.6 seconds, so the sound is still running when the name changes.
    // That change alone ends it, before Record is called.
    ASSERT_TRUE(s.Play());
    s.SetFileName("new");
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_TRUE(s.Record());
    EXPECT_FALSE(s.IsPlaying());
    ASSERT_TRUE(Captured(s, 10));
    s.Stop();
    ExpectComplete(dir.read("new.wav"), s.RecordedBytes());
    // The old file keeps its 44 + 40000 bytes; the recording went only to the new name.
    EXPECT_EQ(QFileInfo(dir.file("long.wav")).size(), 40044);
}

} // namespace

namespace {

// Google Test runs suites with this ending before the others. It is the server that dies here, not
// the test process, so no death assertions are used.
class SoundServerDeathTest : public SoundServerTest
{
protected:
    // Kills the server and waits for the recorder's message, which comes on
    // the screen's thread.
    QString KillAndWaitForMessage()
    {
        QString message;
        // Queued before the kill, so that the answer is ready whenever the message comes up.
        ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
            message = static_cast<CXGDialog*>(d)->GetTitle() + "|" + text;
            return 0;
        });
        server.Kill();
        // The message needs this thread's events to be pumped; a plain wait would hold it back.
        // After a timeout the string stays empty and the caller's comparison fails too.
        EXPECT_TRUE(PumpUntil([&] { return !message.isEmpty(); }, 20000));
        return message;
    }
};

TEST_F(SoundServerDeathTest, ARecordingWhoseServerDiesIsReportedAndStillCompletes)
{
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("dies");
    ASSERT_TRUE(s.Record());
    ASSERT_TRUE(Captured(s, 500));
    EXPECT_TRUE(KillAndWaitForMessage().startsWith("Record|The recording stopped: the sound input failed."));
    s.Stop();
    // Data captured before the failure is kept, and the header sizes must match it as after a
    // normal stop.
    EXPECT_GE(s.RecordedBytes(), 500);
    ExpectComplete(dir.read("dies.wav"), s.RecordedBytes());
}

TEST_F(SoundServerDeathTest, APlaybackWhoseServerDiesIsReportedAndEnds)
{
    // 60000 samples last over 5 seconds, which leaves sound to play when the server is killed.
    ASSERT_FALSE(SoxTone(dir, "long.wav", 60000).isEmpty());
    CSound s;
    s.SetFolder(dir.path());
    s.SetFileName("long");
    ASSERT_TRUE(s.Play());
    EXPECT_TRUE(KillAndWaitForMessage().startsWith("Play|The playback stopped: the sound output failed."));
    // The wait has to end after a device failure too, not only when the last buffer was played.
    EXPECT_TRUE(s.WaitForEnd(20000));
    EXPECT_FALSE(s.IsPlaying());
}

} // namespace
