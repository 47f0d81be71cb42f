// The constants of a slot call: how each type reads its token, the messages of
// a refused token, and numbers read the same under a decimal-comma locale.
#include "DecimalCommaLocale.h"
#include "SignalTestObjects.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

namespace
{
using namespace uitest;

// Sends one constant at a time through a real connection. A token is read when the slot is
// connected, so a bad one already shows as a failed Connect, before anything is emitted.
class AdapterArguments : public EmitterReceiverTest
{
protected:
    // Connects the argument-less signal to the slot call, emits once and
    // disconnects; the slot's arguments, or nothing when refused.
    std::optional<Call> Deliver(const std::string& inSlotCall)
    {
        // Calls left from an earlier delivery would spoil the count below.
        mReceiver.mCalls.clear();
        if (!mConnector.Connect(SignalName(e_void_void), inSlotCall))
            return std::nullopt;
        mEmitter.Get<e_void_void>()();
        // Without this, the next delivery of the same test would also fire this connection, and
        // the receiver would get more than one call.
        mConnector.Disconnect(SignalName(e_void_void), inSlotCall);
        // No call, or more than one, gives an empty argument list. That differs from a refusal and
        // fails any comparison with expected arguments.
        if (mReceiver.mCalls.size() != 1)
            return Call{};
        return mReceiver.mCalls[0].second;
    }
};

TEST_F(AdapterArguments, IntConstants)
{
    // Integers are read in base 10 up to the first character that does not fit: 12abc gives 12,
    // 1.9 gives 1, and 0x1F stops at the x and gives 0. Both ends of the int range are accepted.
    struct Case
    {
        const char* mToken;
        int mValue;
    } accepted[] = {
        {"42", 42},
        {"-7", -7},
        {"+3", 3},
        {"12abc", 12},
        {"1.9", 1},
        {"0x1F", 0},
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
    };
    for (const auto& c : accepted)
    {
        SCOPED_TRACE(c.mToken);
        EXPECT_EQ(Deliver(std::string("Slot1(") + c.mToken + ")"), Call{{c.mValue}});
    }
    // Ignored trailing text is not reported either.
    EXPECT_TRUE(mLog.Take().empty());

    // One past either end of the int range is refused, not wrapped. The signal carries no
    // arguments, so $4 and $0 refer to nothing and are read as plain numbers, which fails at the
    // '$'.
    struct Refused
    {
        const char* mToken;
        const char* mFailure;
    } refused[] = {
        {"2147483648", "stoi argument out of range"},
        {"-2147483649", "stoi argument out of range"},
        {"99999999999999999999", "stoi argument out of range"},
        {"abc", "invalid stoi argument"},
        {"'7'", "invalid stoi argument"},
        {"$4", "invalid stoi argument"},
        {"$0", "invalid stoi argument"},
        {"nan", "invalid stoi argument"},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.mToken);
        EXPECT_EQ(Deliver(std::string("Slot1(") + c.mToken + ")"), std::nullopt);
        // The message counts arguments from 1 and gives the reader's own error in its second line.
        EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{std::string("Bad value '") + c.mToken +
                                                             "' for argument 1 of slot Slot1. Expected a int.\n"
                                                             "(exception: " +
                                                             c.mFailure + ")"});
    }
}

TEST_F(AdapterArguments, FloatAndDoubleConstants)
{
    // The type of the slot's argument decides the range: 1e39 is too large for a float but fine
    // for the double of Slot9, and 1e400 is too large for a double. Unlike integers, these accept
    // hexadecimal: 0x1p-2 is 1 times 2 to the power -2, so 0.25.
    struct Case
    {
        const char* mSlotCall;
        std::optional<Call> mDelivered;
        std::string mRefusal;
    } cases[] = {
        {"Slot4(0, 0.5)", Call{{0}, {0.5f}}, ""},
        {"Slot4(0, 1e3)", Call{{0}, {1000.0f}}, ""},
        {"Slot4(0, -2.25)", Call{{0}, {-2.25f}}, ""},
        {"Slot4(0, 0x1p-2)", Call{{0}, {0.25f}}, ""},
        {"Slot4(0, 1e39)", std::nullopt,
         "Bad value '1e39' for argument 2 of slot Slot4. Expected a float.\n(exception: stof argument out of range)"},
        {"Slot4(0, x1)", std::nullopt,
         "Bad value 'x1' for argument 2 of slot Slot4. Expected a float.\n(exception: invalid stof argument)"},
        {"Slot9(1e39)", Call{{1e39}}, ""},
        {"Slot9(-0.125xyz)", Call{{-0.125}}, ""},
        {"Slot10(1e400, 1)", std::nullopt,
         "Bad value '1e400' for argument 1 of slot Slot10. Expected a double.\n(exception: stod argument out of "
         "range)"},
        {"Slot10(1, .)", std::nullopt,
         "Bad value '.' for argument 2 of slot Slot10. Expected a double.\n(exception: invalid stod argument)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlotCall);
        EXPECT_EQ(Deliver(c.mSlotCall), c.mDelivered);
        const auto texts = mLog.TakeTexts();
        if (c.mRefusal.empty())
            EXPECT_TRUE(texts.empty());
        else
            EXPECT_EQ(texts, std::vector<std::string>{c.mRefusal});
    }
    // The special forms of the C library readers.
    const auto infinity = Deliver("Slot9(inf)");
    // Stops the test before an empty result or a missing argument is accessed.
    ASSERT_TRUE(infinity && infinity->size() == 1);
    EXPECT_TRUE(std::isinf(std::get<double>((*infinity)[0].mValue)));
    // A NaN is unequal even to itself, so it cannot stand in the table above and needs isnan.
    const auto notANumber = Deliver("Slot4(1, nan)");
    ASSERT_TRUE(notANumber && notANumber->size() == 2);
    EXPECT_TRUE(std::isnan(std::get<float>((*notANumber)[1].mValue)));
}

TEST_F(AdapterArguments, StringConstants)
{
    // Either quote may enclose the text, and the other kind is then an ordinary character. Inside
    // quotes a comma does not separate arguments, $1 is not a reference, and spaces are kept.
    // Without quotes the token is refused.
    struct Case
    {
        const char* mSlotCall;
        std::optional<std::string> mDelivered;
    } cases[] = {
        {"Slot5('on')", "on"}, {"Slot5(`it's`)", "it's"},   {"Slot5('')", ""},           {"Slot5('a, b')", "a, b"},
        {"Slot5('$1')", "$1"}, {"Slot5(` 'x' `)", " 'x' "}, {"Slot5(on)", std::nullopt}, {"Slot5($4)", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlotCall);
        const auto delivered = Deliver(c.mSlotCall);
        if (c.mDelivered)
        {
            EXPECT_EQ(delivered, Call{{*c.mDelivered}});
            EXPECT_TRUE(mLog.Take().empty());
            continue;
        }
        EXPECT_EQ(delivered, std::nullopt);
        std::string token(c.mSlotCall);
        // Cuts the token out of the call: "Slot5(" takes 6 characters and the closing bracket one
        // more, so "Slot5(on)" with its 9 characters leaves 2, "on".
        token = token.substr(6, token.size() - 7);
        EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{"Bad value " + token +
                                                             " for argument 1 of slot Slot5\n"
                                                             ": Strings need to be between single quotes ' or "
                                                             "back quotes `."});
    }
}

TEST_F(AdapterArguments, OnlyTheFirstRefusedTokenIsReported)
{
    // The second token is refused after the first was accepted.
    EXPECT_FALSE(mConnector.Connect(SignalName(e_void_int), "Slot2($1, abc)"));
    EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{"Bad value 'abc' for argument 2 of slot Slot2. Expected a "
                                                         "int.\n(exception: invalid stoi argument)"});
    // The first is refused; the second (also bad) is never looked at.
    EXPECT_FALSE(mConnector.Connect(SignalName(e_void_int), "Slot2(abc, $3)"));
    EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{"Bad value 'abc' for argument 1 of slot Slot2. Expected a "
                                                         "int.\n(exception: invalid stoi argument)"});
    // A refused call leaves no connection behind, even when its first token had been accepted.
    EXPECT_TRUE(mEmitter.GetConnectionTable().empty());
}

// A slot call keeps its constants whatever the signal carries, emission after
// emission; the signal's arguments pass as they were emitted.
TEST_F(AdapterArguments, ConstantsAndReferencesOverManyEmissions)
{
    // $2 picks the second argument of the signal, so the emissions (7, 9) and (1, 4) deliver 9 and
    // 4.
    ASSERT_TRUE(mConnector.Connect(SignalName(e_void_int_int), "Slot1($2)"));
    ASSERT_TRUE(mConnector.Connect(SignalName(e_void_int_int), "Slot9(0.1)"));
    mEmitter.Get<e_void_int_int>()(7, 9);
    mEmitter.Get<e_void_int_int>()(1, 4);
    // Each pair is the slot number and its arguments. Within an emission the slots run in the
    // order in which they were connected.
    const std::vector<std::pair<std::size_t, Call>> expected = {{1, {{9}}}, {9, {{0.1}}}, {1, {{4}}}, {9, {{0.1}}}};
    EXPECT_EQ(mReceiver.mCalls, expected);
}

TEST_F(AdapterArguments, NumbersIgnoreTheHostsNumericLocale)
{
    // Stays in scope to the end of the test, so the connections below read their numbers under it.
    DecimalCommaNumeric locale;
    // Under a locale with a decimal point the checks below would pass without proving anything.
    ASSERT_TRUE(locale.Active()) << "no decimal-comma locale could be made (package locales)";
    // The plain C reader now stops at the '.': the locale is in force.
    EXPECT_EQ(std::strtod("0.5", nullptr), 0.0);

    // A reader that followed the locale would stop at the point and deliver 0 and -2 instead of
    // 0.5 and -225.
    EXPECT_EQ(Deliver("Slot10(0.5, -2.25e2)"), (Call{{0.5}, {-225.0}}));
    EXPECT_EQ(Deliver("Slot4(3, 1.75)"), (Call{{3}, {1.75f}}));
    // A comma is no decimal separator in a slot call: it separates arguments.
    EXPECT_EQ(Deliver("Slot9(0,5)"), std::nullopt);
    // "0,5" becomes the two arguments 0 and 5, and Slot9 takes one, so the count is refused.
    EXPECT_NE(mLog.TakeTexts().back().find("Bad number of arguments for slot Slot9. Expected 1, got 2."),
              std::string::npos);
}

} // namespace
