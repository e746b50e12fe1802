// Subscriptions of the callback registry through the facade.
#include <boost/bind/bind.hpp>
#include <gtest/gtest.h>

#include "SdkPeer.h"
#include "gnss/sdk/MPIApiCallbacks.h"
#include "gnss/sdk/ObservableNames.h"

using namespace PRV7SDK;
using sdktest::Request;
using sdktest::Rig;
using namespace boost::placeholders;

namespace {

using Chunks = std::vector<std::string>;

Chunks Accept(const Request& r)
{
    // The reply carries the request's own sequence number and no arguments. The same reply type
    // answers additions and removals alike, which AllGoOutInIndexOrder relies on.
    return Chunks{sdktest::ReplyFrame(r.sequence, {}, "rpc-callback-add-result")};
}

TEST(CallbackRegistry, FreshDeliversNothingAndIgnoresIndexesOutOfRange)
{
    Rig rig(Accept);
    MPIApiCallbacks callbacks(rig.api.get());
    // Runs to 59, past the highest number in the table, so asking about an index out of range must
    // also answer false.
    for (unsigned i = 0; i < 60; ++i)
        EXPECT_FALSE(callbacks.IsCallbackEnabled(i)) << i;
    callbacks.EnableCallback(49, true);
    callbacks.EnableCallback(-2, true);
    EXPECT_FALSE(callbacks.IsCallbackEnabled(49));
    // Even with a peer that accepts everything, nothing may be transmitted: the two indexes are
    // turned down before a request is made.
    EXPECT_EQ(rig.peer->Transmissions(), 0);
}

TEST(CallbackRegistry, AllGoOutInIndexOrder)
{
    Rig rig(Accept);
    MPIApiCallbacks callbacks(rig.api.get());
    callbacks.EnableCallback(MPIApiCallbacks::kAll, true);
    for (const auto& [index, name] : ObservableNames())
        EXPECT_TRUE(callbacks.IsCallbackEnabled(unsigned(index))) << name;
    callbacks.EnableCallback(MPIApiCallbacks::kAll, false);
    const auto requests = rig.peer->Requests();
    const auto& names = ObservableNames();
    // Fatal on purpose: the loops below index requests without a bounds check and need one
    // addition and one removal for each name.
    ASSERT_EQ(requests.size(), 2 * names.size());
    // Runs on through both passes: with n names the additions take positions 0 to n - 1 and the
    // removals n to 2n - 1.
    std::size_t k = 0;
    for (const char* type : {"rpc-callback-add", "rpc-callback-remove"}) {
        for (const auto& [index, name] : names) {
            EXPECT_EQ(requests[k].type, type) << k;
            EXPECT_EQ(requests[k].function, name) << k;
            ++k;
        }
    }
    for (const auto& [index, name] : names)
        EXPECT_FALSE(callbacks.IsCallbackEnabled(unsigned(index))) << name;
}

TEST(CallbackRegistry, AnUnansweredSubscriptionKeepsTheFlag)
{
    // The peer returns no chunks at all, so the request is left without an answer and times out.
    Rig rig([](const Request&) { return Chunks{}; }, 20);
    MPIApiCallbacks callbacks(rig.api.get());
    testing::internal::CaptureStdout();
    callbacks.EnableCallback(26, true);
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(callbacks.IsCallbackEnabled(26));
    EXPECT_EQ(console, "Error activating the " + ObservableNames().at(26) + "notification."
                           "Error trying to enable callback.\n");
}

class Emitter : public IAOHEmit
{
public:
    void EmitRadioCompletion(std::int32_t operation, MPI::Radio::RadioOperationResult result) override
    {
        got = {operation, result};
    }
    // Starts at -1 for both values, so an emitter that was never called can't be mistaken for one
    // that got 7 and 2.
    std::pair<int, int> got{-1, -1};
};

TEST(CallbackRegistry, RadioCompletionGoesToTheBoundEmitterOrTheConsole)
{
    // The callback is called directly, with no facade and no subscription, so only the choice
    // between emitter and console is tested.
    MPIApiCallbacks callbacks(nullptr);
    testing::internal::CaptureStdout();
    callbacks.RadioCommandCompletionCallback(7, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "RadioCommandCompletionCallback is empty!\n");
    Emitter emitter;
    callbacks.RadioCompletionEmitter = boost::bind(&IAOHEmit::EmitRadioCompletion, &emitter, _1, _2);
    testing::internal::CaptureStdout();
    callbacks.RadioCommandCompletionCallback(7, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(emitter.got, (std::pair<int, int>{7, 2}));
}

TEST(Facade, SetCallbacksReplacesOrClearsTheHandler)
{
    // Null clears: the owner of a handler stops delivery before deleting it.
    Api api(nullptr);
    MPIApiCallbacks callbacks(&api), other(&api);
    EXPECT_EQ(api.GetCallbacks(), nullptr);
    api.SetCallbacks(&callbacks);
    EXPECT_EQ(api.GetCallbacks(), &callbacks);
    // One handler takes the place of another directly, without a null in between.
    api.SetCallbacks(&other);
    EXPECT_EQ(api.GetCallbacks(), &other);
    api.SetCallbacks(nullptr);
    EXPECT_EQ(api.GetCallbacks(), nullptr);
}

} // namespace
