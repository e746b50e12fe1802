// The second Hemisphere driver's receiver memory against a scripted receiver,
// on both media: the module's SD card (model 0x40004, port M) and the
// receiver's flash (port T). Medium and free space, the listing, the log
// file's name, starting, stopping and deleting.

#include <gtest/gtest.h>

#include "HemisphereLinkSupport.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Texts.h"
#include "platform/mfc/ModalScript.h"
#include "ui/dialogs/Prompt.h"

using namespace hemisphere;

namespace {

// Holds what differs between the two media, so one test body can loop over both. The prefixes are
// not interchangeable: a relayed reply repeats "$JRELAY,PORTC," and carries the ">" after it, as
// in "$JRELAY,PORTC,$>JSD", while flash answers directly with "$>JFLASH".
struct Medium
{
    std::uint32_t model;
    QByteArray prefix;    // of the commands
    QByteArray reply;     // of the replies, as they come back
    QByteArray port;
    // Serves twice: as the text the driver must give in place of a file name, and as the trace
    // label that tells the two loop passes apart in a failure.
    const char* missing;
};

const Medium kSd = {kRelayModel, "$JRELAY,PORTC,$JSD", "$JRELAY,PORTC,$>JSD", "M", "<no sd-card>"};
const Medium kFlash = {kFlashModel, "$JFLASH", "$>JFLASH", "T", "<no flash>"};

// Goes through set(), as the tests do for replies they change after open(); replies[] is filled in
// beforehand. A test can therefore call this again half way through to plug or unplug the medium.
void present(Bench& b, const Medium& m, bool on = true)
{
    b.hemisphere.set(m.prefix + ",QUERYCONNECT", m.reply + (on ? ",CONNECTED" : ",DISCONNECTED"));
}

// The listing the medium gives: the SD card names and sizes, the flash names.
QByteArray listing(const Medium& m)
{
    // The middle line is deliberately incomplete: the card entry has no size, the flash entry no
    // name. Both listings must therefore yield two files, A1.BIN and B2.BIN.
    if (m.model == kRelayModel)
        return m.reply + ",FILE,A1.BIN,2048\r\n" + m.reply + ",FILE,BROKEN\r\n" + m.reply + ",FILE,B2.BIN,4096";
    return m.reply + ",A1.BIN\r\n" + m.reply + "\r\n" + m.reply + ",B2.BIN";
}

} // namespace

TEST(HemisphereMemory, MediumAndFreeSpace)
{
    for (const Medium& m : {kSd, kFlash}) {
        SCOPED_TRACE(m.missing);
        Bench b(m.model, 1);
        present(b, m);
        // 5368709120 bytes is 5 GiB, more than 32 bits hold. The list keeps units of 1024 bytes,
        // hence 5368709120 / 1024 = 5242880 below.
        b.hemisphere.replies[m.prefix + ",FREESPACE"] = m.reply + ",FREESPACE,5368709120";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Before the medium was asked for, nothing is.
        EXPECT_EQ(d.GetMemoryInfo(), 0);
        EXPECT_TRUE(b.lines().isEmpty());
        EXPECT_EQ(d.IsMediumPresent(), 1);
        EXPECT_EQ(d.GetMemoryInfo(), 1);
        std::uint64_t free = 0;
        EXPECT_EQ(d.m_FileList.GetFreeSpace(&free), 1);
        EXPECT_EQ(free, 5242880u);
        // GetMemoryInfo relies on the presence IsMediumPresent stored: it sends no second
        // QUERYCONNECT, and the call made before the medium was known left no line here.
        EXPECT_EQ(b.lines(), (Lines{m.prefix + ",QUERYCONNECT", m.prefix + ",FREESPACE"}));
        EXPECT_EQ(d.pauses(), QList<int>{200});
        present(b, m, false);
        // Asking again overwrites the stored presence, so GetMemoryInfo gives 0 once more although
        // the FREESPACE reply is still scripted.
        EXPECT_EQ(d.IsMediumPresent(), 0);
        EXPECT_EQ(d.GetMemoryInfo(), 0);
    }
}

TEST(HemisphereMemory, LogFileNameAndTheMissingMedium)
{
    for (const Medium& m : {kSd, kFlash}) {
        SCOPED_TRACE(m.missing);
        Bench b(m.model, 1);
        present(b, m, false);
        b.hemisphere.replies[m.prefix + ",FILE,NAME"] = m.reply + ",FILE,NAME,A1.bin";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Starts with some text so that the failing call is seen to overwrite it.
        QString name = QStringLiteral("old");
        EXPECT_EQ(d.GetRawLogFileName(&name), 0);
        EXPECT_EQ(name, QLatin1String(m.missing));
        // The driver asks for presence inside GetRawLogFileName and stops there when the medium is
        // gone. The second call needs no IsMediumPresent before it for the same reason.
        EXPECT_EQ(b.rx.timesReceived(m.prefix + ",FILE,NAME"), 0);
        present(b, m);
        EXPECT_EQ(d.GetRawLogFileName(&name), 1);
        EXPECT_EQ(name, QStringLiteral("A1.bin"));
        // One pause for two calls: the one that found no medium did not wait.
        EXPECT_EQ(d.pauses(), QList<int>{100});
        // A name query the receiver leaves unanswered gives no name.
        b.hemisphere.set(m.prefix + ",FILE,NAME", "");
        EXPECT_EQ(d.GetRawLogFileName(&name), 0);
        // The medium is still connected here, so the result is an empty name and not the text for
        // a missing medium. The previous "A1.bin" must not survive.
        EXPECT_TRUE(name.isEmpty());
    }
}

// The listing's lines arrive while the driver waits its settle time: these
// drivers keep the real pauses.
class Listing : public G2Hemisphere2
{
public:
    using G2Hemisphere2::G2Hemisphere2;
    // Shutdown() has to run while the object is still a Listing; once this destructor is done,
    // virtual calls resolve to the base class.
    ~Listing() override { Shutdown(); }
    using G2Hemisphere2::Send;
};

TEST(HemisphereMemory, FileListWithTheCurrentFile)
{
    for (const Medium& m : {kSd, kFlash}) {
        SCOPED_TRACE(m.missing);
        Bench b(m.model, 1);
        present(b, m);
        b.hemisphere.replies[m.prefix + ",DIR"] = listing(m);
        b.hemisphere.replies[m.prefix + ",FILE,NAME"] = m.reply + ",FILE,NAME,B2.BIN";
        Listing d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        // Planted before the request: a count of 2 afterwards shows that the list was emptied
        // first and that the incomplete middle line added nothing.
        G2DataFile stale;
        stale.m_Name = QStringLiteral("STALE.BIN");
        d.m_FileList.AddFile(stale);
        EXPECT_EQ(d.RequestFileList(), 1);
        ASSERT_EQ(d.m_FileList.GetFileCount(), 2);
        EXPECT_EQ(d.m_FileList.GetFile(0)->m_Name, QStringLiteral("A1.BIN"));
        EXPECT_EQ(d.m_FileList.GetFile(1)->m_Name, QStringLiteral("B2.BIN"));
        // Flash lists names without sizes, and -1 marks the size as unknown.
        EXPECT_EQ(d.m_FileList.GetFile(1)->m_Size, m.model == kRelayModel ? 4096 : -1);
        EXPECT_EQ(d.m_FileList.GetFile(0)->m_Current, 0);
        // The mark comes from matching the FILE,NAME reply, "B2.BIN", against the listed names,
        // which is why the listing has to be complete before the name is asked.
        EXPECT_EQ(d.m_FileList.GetFile(1)->m_Current, 1);
        EXPECT_EQ(d.m_FileList.GetCurrentFile(), QStringLiteral("B2.BIN"));
        EXPECT_EQ(b.lines(), (Lines{m.prefix + ",DIR", m.prefix + ",QUERYCONNECT", m.prefix + ",FILE,NAME"}));
        // Lines after the listing are no files.
        b.rx.send(m.reply + ",C3.BIN,1\r\n");
        d.Send("$JASC,SYNC");
        EXPECT_EQ(d.m_FileList.GetFileCount(), 2);
    }
    {
        // A medium that does not answer: the old list goes all the same.
        Bench b(kSd.model, 1);
        // An empty reply stands for silence. RequestFileList still returns 1, so its result does
        // not tell a caller that a listing arrived; no settle pause is taken either.
        b.hemisphere.replies[kSd.prefix + ",DIR"] = "";
        present(b, kSd, false);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        d.m_FileList.AddFile(G2DataFile());
        EXPECT_EQ(d.RequestFileList(), 1);
        EXPECT_EQ(d.m_FileList.GetFileCount(), 0);
        EXPECT_EQ(d.pauses(), QList<int>{});
    }
}

TEST(HemisphereMemory, StartLoggingOnBothMedia)
{
    for (const Medium& m : {kSd, kFlash}) {
        SCOPED_TRACE(m.missing);
        Bench b(m.model, 1);
        const QByteArray port = ",PORT" + m.port;
        b.hemisphere.replies["$JRELAY,PORTC,$JASC,GPGGA,10.0" + port] = "$>";
        for (const char* id : {"94", "95", "76", "65", "66"})
            b.hemisphere.replies["$JRELAY,PORTC,$JBIN," + QByteArray(id) + ",10.0" + port] = "$>";
        structProfileG2& p = b.config.WorkingProfile;
        p.Antenna.Model = 175;
        p.Antenna.Height = 1.8;
        // Taken from the same configuration the driver uses, so the expected site record holds
        // whatever offsets antenna model 175 brings.
        const double antenna = b.config.GetAntennaHeight(1);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        QByteArray name = "A1";
        // The second argument selects the rate field of the commands: 2 gives "10.0" here, 16
        // gives "1.0" further down. The name is passed by reference and comes back with ".bin"
        // added.
        EXPECT_EQ(d.StartRawLogging(name, 2), 1);
        EXPECT_EQ(name, QByteArray("A1.bin"));
        Lines expected = {m.prefix + ",FILE,NAME,A1.bin,APPEND"};
        // The card needs an explicit open after naming, flash does not. In both cases the file is
        // set up before the first message is directed to the medium's port.
        if (m.model == kRelayModel)
            expected << m.prefix + ",FILE,OPEN";
        // The site record ends in a backslash and an "n", not a line end.
        expected << "$JRELAY,PORT" + m.port + ",$JSITERECORD,AntHt(APC)=" + QByteArray::number(antenna, 'f', 3) +
                        "m\\n";
        if (m.model == kRelayModel)
            for (const char* c : {"$JI", "$JT", "$JK", "$JAPP", "$JSHOW"})
                expected << QByteArray(c) + ",REPLYPORTM";
        // The order of the five message numbers is part of the check, since the whole list of sent
        // lines is compared.
        expected << "$JMODES,REPLYPORT" + m.port << "$JRELAY,PORTC,$JASC,GPGGA,10.0" + port;
        for (const char* id : {"94", "95", "76", "65", "66"})
            expected << "$JRELAY,PORTC,$JBIN," + QByteArray(id) + ",10.0" + port;
        EXPECT_EQ(b.lines(), expected);
        EXPECT_EQ(d.pauses(), QList<int>{100});
        if (m.model == kRelayModel)
            continue;
        // The base's form takes the caller's name as it is and records it.
        b.hemisphere.set("$JRELAY,PORTC,$JASC,GPGGA,1.0" + port, "$>");
        for (const char* id : {"94", "95", "76", "65", "66"})
            b.hemisphere.set("$JRELAY,PORTC,$JBIN," + QByteArray(id) + ",1.0" + port, "$>");
        EXPECT_EQ(d.StartRawLoggingWithNote(QStringLiteral("B2"), 16, 0), 1);
        EXPECT_EQ(b.rx.timesReceived(m.prefix + ",FILE,NAME,B2.bin,APPEND"), 1);
    }
}

TEST(HemisphereMemory, RefusedStartClosesTheFileAndShowsTheBox)
{
    struct Case
    {
        const char* name;
        Medium medium;
        QByteArray refused;
        // Runs to the end of what was sent, so a command after the closing one would fail the
        // comparison too.
        Lines tail; // from the refused command on
    };
    // In the first row the open still goes out after the refused name, and the cleanup follows
    // that. In the last row 66 is the fifth of five messages, so a start that was nearly complete
    // is undone as well: port off first, then the file closed.
    const Case cases[] = {
        {"the card refuses the name", kSd, "$JRELAY,PORTC,$JSD,FILE,NAME,A1.bin,APPEND",
         {"$JRELAY,PORTC,$JSD,FILE,NAME,A1.bin,APPEND", "$JRELAY,PORTC,$JSD,FILE,OPEN", "$JOFF,PORTM",
          "$JRELAY,PORTC,$JSD,FILE,CLOSE"}},
        {"the card does not open", kSd, "$JRELAY,PORTC,$JSD,FILE,OPEN",
         {"$JRELAY,PORTC,$JSD,FILE,OPEN", "$JOFF,PORTM", "$JRELAY,PORTC,$JSD,FILE,CLOSE"}},
        {"flash refuses one message", kFlash, "$JRELAY,PORTC,$JBIN,66,1.0,PORTT",
         {"$JRELAY,PORTC,$JBIN,66,1.0,PORTT", "$JOFF,PORTT", "$JFLASH,FILE,CLOSE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program's own box, answered by script; set back once the
        // driver's threads have ended.
        Waits services;
        // Waits is the first local of the pass and so is destroyed last, after the driver and the
        // bench.
        driverServices().showMessage = &G2::ShowDriverMessage;
        Bench b(c.medium.model, 1);
        const QByteArray port = ",PORT" + c.medium.port;
        b.hemisphere.replies["$JRELAY,PORTC,$JASC,GPGGA,1.0" + port] = "$>";
        for (const char* id : {"94", "95", "76", "65"})
            b.hemisphere.replies["$JRELAY,PORTC,$JBIN," + QByteArray(id) + ",1.0" + port] = "$>";
        b.hemisphere.replies[c.refused] = "$>Unknown Command: x";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        QStringList shown;
        // Queued before the start because the box comes up inside StartRawLogging. The zero
        // pending answers checked below show that it was used.
        ModalScript::QueueAnswer([&shown](CDialog* dialog, const QString& text) {
            shown << static_cast<CPrompt*>(dialog)->GetTitle() << text;
            return 0;
        });
        EXPECT_EQ(d.StartRawLogging("A1", 16, 0), 0);
        EXPECT_EQ(shown, (QStringList{G2Text(26804), G2Text(35578)}));
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
        const Lines sent = b.lines();
        EXPECT_EQ(sent.mid(sent.indexOf(c.refused)), c.tail);
    }
}

TEST(HemisphereMemory, UnsafeFileNamesSendNothing)
{
    // The entries cover the empty name, the comma that separates fields, the "*" before a
    // checksum, the "$" that begins a command, a line end that would smuggle in a second command,
    // and path parts.
    for (const char* name : {"", "A,B", "A*", "$JRESET", "A\r\n$JOFF", "../A", "A/B", "A\\B", "A..B"}) {
        SCOPED_TRACE(name);
        Waits waits;
        Bench b(kSd.model, 1);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        QByteArray buffer(name);
        EXPECT_EQ(d.StartRawLogging(buffer, 16), 0);
        // A refused name comes back without ".bin".
        EXPECT_EQ(buffer, QByteArray(name));
        EXPECT_EQ(d.DeleteFiles(name, 0), 0);
        // A marker: this command does go out, so finding it alone in the list shows that the two
        // refused calls sent nothing.
        d.Send("$JASC,SYNC");
        EXPECT_EQ(b.lines(), Lines{"$JASC,SYNC"});
        std::lock_guard<std::mutex> g(waits.lock);
        // Two refusals, one from the start and one from the delete, each leaving a title and a
        // text.
        ASSERT_EQ(waits.boxes.size(), 4);
        EXPECT_EQ(waits.boxes[0], G2Text(26804));
        EXPECT_EQ(waits.boxes[1], G2Text(93181).arg(QString::fromLatin1(name)));
    }
}

TEST(HemisphereMemory, ANameTooLongForTheReceiverIsRefused)
{
    Waits waits;
    Bench b(kSd.model, 1);
    Fast2 d(&b.config);
    ASSERT_TRUE(b.open(d, Framing::DollarBin));
    // With ".bin" one more than the receiver's 99.
    QByteArray name(96, 'A');
    EXPECT_EQ(d.StartRawLogging(name, 16), 0);
    // The length is checked before ".bin" reaches the caller's buffer: 96 + 4 would be 100.
    EXPECT_EQ(name.size(), 96);
    d.Send("$JASC,SYNC");
    EXPECT_EQ(b.lines(), Lines{"$JASC,SYNC"});
    std::lock_guard<std::mutex> g(waits.lock);
    EXPECT_EQ(waits.boxes.size(), 2);
}

TEST(HemisphereMemory, StopAndDeleteOnBothMedia)
{
    for (const Medium& m : {kSd, kFlash}) {
        SCOPED_TRACE(m.missing);
        Bench b(m.model, 1);
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StopRawLogging(), 1);
        // Output to the port is turned off before the file is closed, so no message is still
        // directed at a closing file.
        EXPECT_EQ(b.lines(), (Lines{"$JOFF,PORT" + m.port, m.prefix + ",FILE,CLOSE"}));

        // All of an empty list: nothing to send, done.
        const auto before = b.lines().size();
        EXPECT_EQ(d.DeleteFiles("*", 0), 1);
        d.Send("$JASC,SYNC");
        EXPECT_EQ(b.lines().mid(before), Lines{"$JASC,SYNC"});

        for (const char* n : {"A1.BIN", "B2.BIN"}) {
            G2DataFile f;
            f.m_Name = QLatin1String(n);
            d.m_FileList.AddFile(f);
        }
        // B2.BIN's delete stays unanswered. The result is 0, yet both deletes are sent and the
        // list ends up empty.
        b.hemisphere.set(m.prefix + ",FILE,DELETE,B2.BIN", "");
        const auto all = b.lines().size();
        EXPECT_EQ(d.DeleteFiles("*", 0), 0);
        EXPECT_EQ(d.m_FileList.GetFileCount(), 0);
        EXPECT_EQ(b.lines().mid(all), (Lines{m.prefix + ",FILE,DELETE,A1.BIN", m.prefix + ",FILE,DELETE,B2.BIN"}));
        // The list is empty by now, so a file given by name need not be listed to be deleted.
        EXPECT_EQ(d.DeleteFiles("A1.BIN", 0), 1);
        EXPECT_EQ(b.lines().last(), m.prefix + ",FILE,DELETE,A1.BIN");

        // A listed name that would split the command: none is deleted.
        G2DataFile bad;
        bad.m_Name = QStringLiteral("X,Y");
        d.m_FileList.AddFile(bad);
        const auto refused = b.lines().size();
        EXPECT_EQ(d.DeleteFiles("*", 0), 0);
        d.Send("$JASC,SYNC");
        EXPECT_EQ(b.lines().mid(refused), Lines{"$JASC,SYNC"});
        // Unlike the unanswered delete above, a refusal before sending leaves the list as it was.
        EXPECT_EQ(d.m_FileList.GetFileCount(), 1);
    }
    {
        // The card's close refused: the stop failed, whatever the port did.
        Bench b(kSd.model, 1);
        b.hemisphere.replies["$JRELAY,PORTC,$JSD,FILE,CLOSE"] = "$JRELAY,PORTC,$>Unknown Command: x";
        Fast2 d(&b.config);
        ASSERT_TRUE(b.open(d, Framing::DollarBin));
        EXPECT_EQ(d.StopRawLogging(), 0);
    }
}
