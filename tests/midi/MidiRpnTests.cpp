// RPN and NRPN messages assembled from their controllers, as the plug-in
// controller stores them: which sequences complete a message, and the lines
// a completed one logs.
#include "Midi/MidiConfigManager.h"

#include "tests/basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace
{

struct Controller
{
    // 101 and 100 carry the high and low parameter bytes of an RPN, 99 and 98 those of an NRPN. 6
    // and 38 carry the high and low data bytes for either kind.
    int mNumber;
    std::uint8_t mValue;
};

// Feeds the controllers on one channel as the controller does: a message is
// asked for after every data byte. Returns the messages completed.
std::vector<RpnNrpnMessage> Feed(MidiRPN& ioRpn, const std::vector<Controller>& inControllers, int inChannel = 0)
{
    // BuildMessages runs only when Store returns true. Its result is kept only if mPresent is set,
    // so a half-finished sequence adds nothing. State stays in ioRpn, so a later call carries on
    // where this one stopped.
    std::vector<RpnNrpnMessage> messages;
    for (const Controller& controller : inControllers)
        if (ioRpn.Store(controller.mNumber, inChannel, controller.mValue))
            if (const RpnNrpnMessage message = ioRpn.BuildMessages(); message.mPresent)
                messages.push_back(message);
    return messages;
}

class MidiLines
{
public:
    MidiLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        log->SetCategoryLevel("midi", kLogDebug);
        log->SetOutputListener(&mCollector);
    }
    // The listener points at mCollector, so it is cleared here, before the members are destroyed.
    // Otherwise the logger would keep a dangling pointer.
    ~MidiLines() { CLog::GetInstance()->SetOutputListener(nullptr); }
    std::vector<std::string> With(const std::string& inText)
    {
        std::vector<std::string> found;
        for (const std::string& line : mCollector.Lines())
            if (const std::size_t at = line.find(inText); at != std::string::npos)
            {
                // The result runs from the match to the last character that is not a line ending.
                // For "x <== ab\n", at is 2 and end is 7, so six characters are kept: "<== ab".
                const std::size_t end = line.find_last_not_of("\r\n");
                found.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at));
            }
        return found;
    }

private:
    kyvtest::FreshLogger mFresh;
    kyvtest::CoutCapture mCout;
    kyvtest::LineCollector mCollector;
};

} // namespace

TEST(MidiRpn, AnNrpnOfFourControllersAndItsLogLines)
{
    MidiLines log;
    MidiRPN rpn;
    const std::vector<RpnNrpnMessage> messages = Feed(rpn, {{99, 1}, {98, 2}, {6, 3}, {38, 4}}, 5);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].mNrpn);
    // Seven bits per byte: 1 * 128 + 2 = 130 for the number, and 3 * 128 + 4 = 388 for the value.
    EXPECT_EQ(messages[0].mNumber, 130);
    EXPECT_EQ(messages[0].mValue, 388);
    EXPECT_EQ(messages[0].mChannel, 5);
    EXPECT_EQ(log.With("<== "), (std::vector<std::string>{"<== NPRN Param MSB : 1 LSB : 2 => 130",
                                                          "<== NPRN Data  MSB : 3 LSB : 4 => 388"}));
    // Everything is missing again, and the flag cleared.
    EXPECT_EQ(rpn.mParamMsb, MidiRPN::kMissing);
    EXPECT_EQ(rpn.mDataLsb, MidiRPN::kMissing);
    EXPECT_FALSE(rpn.mNrpn);
}

TEST(MidiRpn, WhichSequencesCompleteAMessage)
{
    struct Case
    {
        const char* mName;
        std::vector<Controller> mControllers;
        std::vector<std::pair<int, int>> mMessages; // number, value
        bool mNrpn = false;
    };
    // A fresh object takes data bytes for parameter 0, but a completed message leaves the bytes
    // missing, so the trailing 38 in the fourth row yields nothing. In the last row 38 comes first
    // and the value is still 1 * 128 + 9 = 137.
    const std::vector<Case> cases = {
        {"RPN without 38 waits", {{101, 0}, {100, 1}, {6, 64}}, {}},
        {"the 38 completes it", {{101, 0}, {100, 1}, {6, 64}, {38, 5}}, {{1, 64 * 128 + 5}}},
        {"data alone right after start: parameter 0", {{6, 2}, {38, 3}}, {{0, 2 * 128 + 3}}},
        {"after a message a lone 38 completes nothing", {{99, 0}, {98, 7}, {6, 0}, {38, 1}, {38, 2}}, {{7, 1}}, true},
        {"a parameter byte between the data bytes", {{101, 0}, {100, 1}, {6, 1}, {100, 2}, {38, 1}}, {}},
        {"data bytes in either order", {{99, 1}, {98, 1}, {38, 9}, {6, 1}}, {{129, 137}}, true},
    };
    for (const Case& test : cases)
    {
        // A new object per row keeps bytes left over from one sequence out of the next.
        MidiRPN rpn;
        std::vector<std::pair<int, int>> got;
        bool nrpn = false;
        for (const RpnNrpnMessage& message : Feed(rpn, test.mControllers))
        {
            got.emplace_back(message.mNumber, message.mValue);
            nrpn = message.mNrpn;
        }
        EXPECT_EQ(got, test.mMessages) << test.mName;
        // Without a message nrpn was never assigned, so it is compared only when something was
        // completed.
        if (!got.empty())
            EXPECT_EQ(nrpn, test.mNrpn) << test.mName;
    }
}

TEST(MidiRpn, AChannelChangeForgetsTheDataBytes)
{
    MidiRPN rpn;
    EXPECT_TRUE(Feed(rpn, {{101, 0}, {100, 3}, {6, 10}}, 0).empty());
    // The LSB comes on another channel: the MSB of channel 0 does not count.
    EXPECT_TRUE(Feed(rpn, {{38, 1}}, 1).empty());
    // The 38 already stored on channel 1 pairs with this 6. The parameter number 3 was sent on
    // channel 0 and still applies, so a channel change drops the data bytes but not the parameter.
    const std::vector<RpnNrpnMessage> messages = Feed(rpn, {{6, 2}}, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].mNumber, 3);
    EXPECT_EQ(messages[0].mValue, 2 * 128 + 1);
    EXPECT_EQ(messages[0].mChannel, 1);
    // Other controllers are not stored.
    EXPECT_FALSE(rpn.Store(7, 1, 100));
    EXPECT_FALSE(rpn.BuildMessages().mPresent);
}
