// The facade against the scripted receiver of tests/support/sdk_server.py,
// through the link's socket channel: requests as the server reads them,
// replies spoilt, late, foreign or in pieces, and the channel's trace.
#include <gtest/gtest.h>

#include <QFile>

#include "SdkServer.h"

using namespace PRV7SDK;
using sdktest::Notification;
using sdktest::Reply;
using sdktest::Send;
using sdktest::SocketRig;
using sdktest::Step;

namespace {

// Packs the steps in the order given. The "default" key is left out altogether when no fallback is
// passed.
QJsonObject Script(std::initializer_list<QJsonObject> steps, const QJsonObject& fallback = {})
{
    QJsonArray a;
    for (const QJsonObject& s : steps)
        a.append(s);
    QJsonObject script{{"steps", a}};
    if (!fallback.isEmpty())
        script["default"] = fallback;
    return script;
}

// The calls below follow the order of the steps, and each step spells the arguments as kind and
// value, so a wrong type or order shows as a mismatch event.
TEST(SdkServer, MethodsGoEndToEnd)
{
    SocketRig rig(Script({
        Step("rusa_Ping", "", Send({Reply({0})})),
        Step("rusa_SoftwareVersion", "i:2", Send({Reply({0, "5.10"})})),
        Step("rusa_GNSSBaseCoordinateLLHSet", "d:0.5,d:-0.25,d:99.5,s:BASE", Send({Reply({0})})),
        Step("rusa_RadioChannelSet", "i:5", Send({Reply({0, 77}, {{"split", QJsonArray{3, 9}}})})),
        Step("rusa_NTRIPActiveSet", "i:1", Send({Reply({2})})),
        Step("rusa_RadioType", "", Send({Reply({0, 9})})),
        Step("rusa_GNSSDOP", "", Send({Reply({0, 1.5, 2.5, 3.25})})),
    }));
    // Has to come before the capture and the first call: the skip returns from the test, which
    // would leave stdout captured, and api is still null when the rig is not ready.
    SKIP_WITHOUT_SERVER(rig);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rig.api->Ping(), REMOTE_SUCCESS);
    std::string version;
    EXPECT_EQ(rig.api->SoftwareVersion(2, &version), REMOTE_SUCCESS);
    EXPECT_EQ(version, "5.10");
    EXPECT_EQ(rig.api->GNSSBaseCoordinateLLHSet(0.5, -0.25, 99.5, "BASE"), REMOTE_SUCCESS);
    // This reply is scripted with a split, so the 77 may have to be put together from several
    // received chunks.
    int operation = 0;
    EXPECT_EQ(rig.api->RadioChannelSet(5, &operation), REMOTE_SUCCESS);
    EXPECT_EQ(operation, 77);
    // The result list's first entry is the code the call returns: 2 comes out as REMOTE_NOT_READY.
    EXPECT_EQ(rig.api->NTRIPActiveSet(1), REMOTE_NOT_READY);
    // Starts at -1, a value the reply does not hold, to show that the 9 is not stored although the
    // call returns success.
    int type = -1;
    EXPECT_EQ(rig.api->RadioType(&type), REMOTE_SUCCESS);
    EXPECT_EQ(type, -1);
    double a = 0, b = 0, c = 0;
    EXPECT_EQ(rig.api->GNSSDOP(&a, &b, &c), REMOTE_SUCCESS);
    EXPECT_EQ(sdktest::Joined(a, b, c), "1.5,2.5,3.25");
    // The calls that went well print nothing, and the two messages follow each other without a
    // line break.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error unpacking NTRIPActiveSet message.REMOTE_NOT_READY"
              "Error unpacking RadioType message.REMOTE_SUCCESS");
    // The order matters: Drain reads until the server's output ends, so the client must be gone
    // first. Events looks only at what has been read by then.
    rig.Close();
    rig.server.Drain();
    EXPECT_TRUE(rig.server.Events("mismatch").empty());
    EXPECT_EQ(rig.server.Events("request").size(), 7u);
}

// A reply whose header checks but whose payload does not is the receiver's
// answer spoilt on the way: the same frame goes again, four times at most.
TEST(SdkServer, SpoiltRepliesSendTheRequestAgain)
{
    // One run: how many spoilt replies precede the good one, and what the call then returns and
    // prints.
    struct Row
    {
        int spoilt;
        ResultCode code;
        std::string console;
    };
    // The count of the retry follows the text directly, so the first line ends in "20 ms0".
    const std::string retry = "------ mpi messager ---- retry and wait 20 ms";
    // Three spoilt replies leave the fourth sending to fetch the 42. With four, every sending is
    // used up, the good step is never reached and the call times out.
    const Row rows[] = {
        {1, REMOTE_SUCCESS, retry + "0\n"},
        {3, REMOTE_SUCCESS, retry + "0\n" + retry + "1\n" + retry + "2\n"},
        {4, MPI_TIMEOUT,
         retry + "0\n" + retry + "1\n" + retry + "2\n" + retry + "3\n"
             + "TIMEOUT when waiting for RadioChannelGet message.MPI_TIMEOUT"},
    };
    for (const Row& row : rows) {
        const QJsonObject spoilt = Step("rusa_RadioChannelGet", "", Send({Reply({0, 1}, {{"corrupt", true}})}));
        QJsonArray steps;
        // The steps are appended by hand because their number varies by row, which Script's
        // initializer list cannot express.
        for (int i = 0; i < row.spoilt; ++i)
            steps.append(spoilt);
        steps.append(Step("rusa_RadioChannelGet", "", Send({Reply({0, 42})})));
        SocketRig rig(QJsonObject{{"steps", steps}});
        SKIP_WITHOUT_SERVER(rig);
        testing::internal::CaptureStdout();
        int channel = 0;
        EXPECT_EQ(rig.api->RadioChannelGet(&channel), row.code) << row.spoilt;
        // The spoilt replies carry a 1, so any value other than 42 or the untouched 0 means that a
        // bad payload got through.
        EXPECT_EQ(channel, row.code == REMOTE_SUCCESS ? 42 : 0) << row.spoilt;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), row.console) << row.spoilt;
        rig.Close();
        rig.server.Drain();
        const auto requests = rig.server.Events("request");
        // The first sending plus one for each spoilt reply, capped at four: 1 gives 2, 3 gives 4,
        // and 4 gives 4 as well.
        ASSERT_EQ(requests.size(), std::size_t(std::min(row.spoilt + 1, 4))) << row.spoilt;
        // The same frame each time: the same number.
        for (const QJsonObject& r : requests)
            EXPECT_EQ(r["sequence"].toInt(), requests[0]["sequence"].toInt());
    }
}

// Unlike a spoilt reply, silence triggers no resend: the console shows no retry line and the
// server sees one request. The 200 ms limit keeps the wait short.
TEST(SdkServer, ASilentReceiverIsAskedOnce)
{
    SocketRig rig(Script({}), 200);
    SKIP_WITHOUT_SERVER(rig);
    testing::internal::CaptureStdout();
    EXPECT_EQ(rig.api->ModemReInit(), MPI_TIMEOUT);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TIMEOUT when waiting for ModemReInit message.MPI_TIMEOUT");
    rig.Close();
    rig.server.Drain();
    // The text ends in a space because the separator before the arguments is written even when
    // there are none.
    EXPECT_EQ(rig.Requests(), (std::vector<std::string>{"rpc-request rusa_ModemReInit "}));
}

TEST(SdkServer, LateAndForeignNumbersDoNotAnswer)
{
    // A stale copy (the number before), one of a number never sent and a
    // notification come first; only the reply with the request's number counts.
    SocketRig rig(Script({
        Step("rusa_RadioTxPowerGet", "",
             Send({Reply({0, 1}, {{"offset", -1}}), Reply({0, 2}, {{"offset", 100}}),
                   Notification("obsDop", {1.0, 2.0, 3.0}), Reply({0, 500})})),
    }));
    SKIP_WITHOUT_SERVER(rig);
    testing::internal::CaptureStdout();
    // Every reply carries a different value, so a 1 or 2 here would tell which foreign reply was
    // taken.
    int power = 0;
    EXPECT_EQ(rig.api->RadioTxPowerGet(&power), REMOTE_SUCCESS);
    EXPECT_EQ(power, 500);
    const std::string console = testing::internal::GetCapturedStdout();
    rig.Close();
    rig.server.Drain();
    // The number is read from the server's event, so the test does not depend on where the facade
    // starts counting. at() throws if no request arrived.
    const int sent = rig.server.Events("request").at(0)["sequence"].toInt();
    const std::string dropped = "\nDropped mpi message and cleared sequence id que.\n";
    // The number is printed as one raw byte and wraps at 256. Adding 255 stands for the offset of
    // -1 without going negative: 0 gives 255. For the other offset, 200 gives 44. The notification
    // between them leaves no line.
    EXPECT_EQ(console, "<<< ERROR:::: MPI Request Sequence No " + std::string(1, char((sent + 255) % 256)) + dropped
                           + "<<< ERROR:::: MPI Request Sequence No " + std::string(1, char((sent + 100) % 256))
                           + dropped);
}

TEST(SdkServer, TheTraceStarsTheSecretsTheSocketCarriesUnchanged)
{
    // Declared outside the inner block because the trace is read after the rig has gone, and the
    // folder is deleted with this object.
    QTemporaryDir folder;
    const QString trace = folder.filePath(QStringLiteral("TraceGNSS.txt"));
    // The setting is static and outlives the rig, so each way out of the test has to put it back
    // to 0.
    CGPSSerial::SetTraceSetting(1);
    {
        SocketRig rig(Script({
                          Step("rusa_ModemPinSet", "s:4711", Send({Reply({0})})),
                          Step("rusa_ModemPukSet", "s:99887766", Send({Reply({0})})),
                          Step("rusa_ModemUsernamePasswordSet", "s:mdmuser,s:mdmpass", Send({Reply({0})})),
                          Step("rusa_NTRIPClientConfigurationSet", "s:caster.example,i:2101,s:ntripuser,s:ntrippass,s:MP1",
                               Send({Reply({0})})),
                          Step("rusa_ModemUsernamePasswordGet", "", Send({Reply({0, "mdmuser", "mdmpass"})})),
                      }),
                      5000, trace);
        // Written out instead of using SKIP_WITHOUT_SERVER, whose return would leave tracing on
        // for the tests that follow.
        if (!rig.ready) {
            CGPSSerial::SetTraceSetting(0);
            GTEST_SKIP() << rig.why;
        }
        EXPECT_EQ(rig.api->ModemPinSet("4711"), REMOTE_SUCCESS);
        EXPECT_EQ(rig.api->ModemPukSet("99887766"), REMOTE_SUCCESS);
        EXPECT_EQ(rig.api->ModemUsernamePasswordSet("mdmuser", "mdmpass"), REMOTE_SUCCESS);
        EXPECT_EQ(rig.api->NTRIPClientConfigurationSet("caster.example", 2101, "ntripuser", "ntrippass", "MP1"),
                  REMOTE_SUCCESS);
        std::string user, password;
        EXPECT_EQ(rig.api->ModemUsernamePasswordGet(&user, &password), REMOTE_SUCCESS);
        // The starring must not reach the caller: the credentials come back in plain text.
        EXPECT_EQ(user + "/" + password, "mdmuser/mdmpass");
        rig.Close();
        rig.server.Drain();
        // No mismatch means the server read the real PIN, PUK and passwords, so the stars are in
        // the trace alone.
        EXPECT_TRUE(rig.server.Events("mismatch").empty());
    }
    CGPSSerial::SetTraceSetting(0);
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Both directions have to be there, or an empty trace would pass the search for secrets.
    EXPECT_TRUE(text.contains("TX:")) << text.toStdString();
    EXPECT_TRUE(text.contains("RX:")) << text.toStdString();
    // The minimum of eight below is one each for PIN and PUK, two each for the modem and NTRIP
    // credentials set, and two for those read back. It is a lower bound, since count() also counts
    // overlapping matches in a longer run of stars.
    for (const char* secret : {"4711", "99887766", "mdmuser", "mdmpass", "ntripuser", "ntrippass"})
        EXPECT_FALSE(text.contains(secret)) << secret;
    // Starred, and only the secrets.
    EXPECT_GE(text.count("****"), 8);
    EXPECT_TRUE(text.contains("caster.example"));
    EXPECT_TRUE(text.contains("rusa_ModemPinSet"));
}

// Credentials the receiver sends back are starred although this session never
// set them: whole, cut in chunks through them, and in a late copy of an
// earlier reply. What is no secret still shows.
TEST(SdkServer, TheTraceStarsCredentialsTheReceiverSendsBack)
{
    // One way for the second credentials reply to arrive; the first reply is the same in each row.
    struct Row
    {
        const char* name;
        QJsonObject second;
        std::string expected; // user/password of the second call
    };
    // In the last row the offset of -1 gives the late copy the first credentials request's number.
    // It must not answer the second call, yet its names have to be starred too.
    const Row rows[] = {
        {"whole", Step("rusa_ModemUsernamePasswordGet", "", Send({Reply({0, "wholeuser", "wholepass"})})),
         "wholeuser/wholepass"},
        // The user name and the password both cut by a chunk's end.
        {"in chunks",
         Step("rusa_ModemUsernamePasswordGet", "",
              Send({Reply({0, "splituser", "splitpass"}, {{"split", QJsonArray{45, 13}}})})),
         "splituser/splitpass"},
        {"late copy of the first reply",
         Step("rusa_ModemUsernamePasswordGet", "",
              Send({Reply({0, "lateuser", "latepass"}, {{"offset", -1}}), Reply({0, "nowuser", "nowpass"})})),
         "nowuser/nowpass"},
    };
    for (const Row& row : rows) {
        QTemporaryDir folder;
        const QString trace = folder.filePath(QStringLiteral("TraceGNSS.txt"));
        // Switched on again for each row, since the end of the previous one switched it off.
        CGPSSerial::SetTraceSetting(1);
        {
            SocketRig rig(Script({
                              Step("rusa_SoftwareVersion", "i:2", Send({Reply({0, "5.10"})})),
                              Step("rusa_ModemUsernamePasswordGet", "",
                                   Send({Reply({0, "fielduser", "fieldpass"})})),
                              row.second,
                          }),
                          5000, trace);
            if (!rig.ready) {
                CGPSSerial::SetTraceSetting(0);
                GTEST_SKIP() << rig.why;
            }
            // Captured just to keep the test's output quiet, as the dropped late copy prints an
            // error. The text is discarded below, and the capture has to end before the next row
            // begins its own.
            testing::internal::CaptureStdout();
            std::string version, user, password;
            // Brings the plain text "5.10" into the trace, which must still be readable there at
            // the end.
            EXPECT_EQ(rig.api->SoftwareVersion(2, &version), REMOTE_SUCCESS) << row.name;
            EXPECT_EQ(rig.api->ModemUsernamePasswordGet(&user, &password), REMOTE_SUCCESS) << row.name;
            EXPECT_EQ(user + "/" + password, "fielduser/fieldpass") << row.name;
            EXPECT_EQ(rig.api->ModemUsernamePasswordGet(&user, &password), REMOTE_SUCCESS) << row.name;
            EXPECT_EQ(user + "/" + password, row.expected) << row.name;
            testing::internal::GetCapturedStdout();
            rig.Close();
            rig.server.Drain();
        }
        CGPSSerial::SetTraceSetting(0);
        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << row.name;
        const QByteArray text = file.readAll();
        // Names from the other rows are simply absent; checking the full list spares a list for
        // each row.
        for (const char* secret : {"fielduser", "fieldpass", "wholeuser", "wholepass", "splituser", "splitpass",
                                   "lateuser", "latepass", "nowuser", "nowpass"})
            EXPECT_FALSE(text.contains(secret)) << row.name << ": " << secret;
        // Two credentials in the first reply and two in the second make four. The late copy adds
        // two more, so this is a minimum.
        EXPECT_GE(text.count("****"), 4) << row.name;
        EXPECT_TRUE(text.contains("RX:")) << row.name;
        EXPECT_TRUE(text.contains("5.10")) << row.name;
        EXPECT_TRUE(text.contains("rpc-result")) << row.name;
    }
}

} // namespace
