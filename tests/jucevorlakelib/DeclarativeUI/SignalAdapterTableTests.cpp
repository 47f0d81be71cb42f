// Every one of the 169 (signal signature, slot signature) pairs through a slot
// call: each reference the pair admits connects and delivers the signal's
// argument, every other reference is refused with its message, and constants
// are accepted in every position.
#include "SignalTestObjects.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
using namespace uitest;

// Argument types of each signature: i int, f float, d double, s string.
const char* const kTypes[kSignatureCount] = {"", "i", "ii", "iii", "if", "s", "ss", "si", "sii", "d", "dd", "di", "sd"};

// Which signal arguments each slot argument may take, row = signal, column =
// slot: one mark per slot argument, "-" for constants only, "()" for a slot
// without arguments.
const char* const kAdmitted[kSignatureCount][kSignatureCount] = {
    {"()", "-", "-/-", "-/-/-", "-/-", "-", "-/-", "-/-", "-/-/-", "-", "-/-", "-/-", "-/-"},
    {"()", "1", "1/1", "1/1/1", "1/-", "-", "-/-", "-/1", "-/1/1", "-", "-/-", "-/1", "-/-"},
    {"()", "12", "12/12", "12/12/12", "12/-", "-", "-/-", "-/12", "-/12/12", "-", "-/-", "-/12", "-/-"},
    {"()", "123", "123/123", "123/123/123", "123/-", "-", "-/-", "-/123", "-/123/123", "-", "-/-", "-/123", "-/-"},
    {"()", "1", "1/1", "1/1/1", "1/2", "-", "-/-", "-/1", "-/1/1", "-", "-/-", "-/1", "-/-"},
    {"()", "-", "-/-", "-/-/-", "-/-", "1", "1/1", "1/-", "1/-/-", "-", "-/-", "-/-", "1/-"},
    {"()", "-", "-/-", "-/-/-", "-/-", "12", "12/12", "12/-", "12/-/-", "-", "-/-", "-/-", "12/-"},
    {"()", "2", "2/2", "2/2/2", "2/-", "1", "1/1", "1/2", "1/2/2", "-", "-/-", "-/2", "1/-"},
    {"()", "23", "23/23", "23/23/23", "23/-", "1", "1/1", "1/23", "1/23/23", "-", "-/-", "-/23", "1/-"},
    {"()", "-", "-/-", "-/-/-", "-/-", "-", "-/-", "-/-", "-/-/-", "1", "1/1", "1/-", "-/1"},
    {"()", "-", "-/-", "-/-/-", "-/-", "-", "-/-", "-/-", "-/-/-", "12", "12/12", "12/-", "-/12"},
    {"()", "2", "2/2", "2/2/2", "2/-", "-", "-/-", "-/2", "-/2/2", "1", "1/1", "1/2", "-/1"},
    {"()", "-", "-/-", "-/-/-", "-/-", "1", "1/1", "1/-", "1/-/-", "2", "2/2", "2/-", "1/2"},
};

// The marks of one cell, one text per slot argument.
std::vector<std::string> Marks(const char* inCell)
{
    std::vector<std::string> marks;
    if (std::string(inCell) == "()")
        return marks;
    std::stringstream stream(inCell);
    for (std::string mark; std::getline(stream, mark, '/');)
        marks.push_back(mark);
    return marks;
}

// What a signal emits as its argument k (1-based) of a type.
Received Emitted(char inType, std::size_t inK)
{
    switch (inType)
    {
        case 'i':
            return {static_cast<int>(100 * inK + 7)};
        case 'f':
            return {static_cast<float>(inK) + 0.25f};
        case 'd':
            return {static_cast<double>(inK) + 0.5};
        default:
            return {"s" + std::to_string(inK)};
    }
}

// A constant token for slot argument j of a type, and the value it stands for.
std::pair<std::string, Received> Constant(char inType, std::size_t inJ)
{
    const std::string j = std::to_string(inJ);
    switch (inType)
    {
        case 'i':
            return {"-1" + j, {-10 - static_cast<int>(inJ)}};
        case 'f':
            return {"0.75", {0.75f}};
        case 'd':
            return {"2.5e1", {25.0}};
        default:
            // Back quotes for argument 2, so both quote forms go through every cell.
            return inJ == 2 ? std::pair<std::string, Received>{"`it's " + j + "`", {"it's " + j}}
                            : std::pair<std::string, Received>{"'c, " + j + "'", {"c, " + j}};
    }
}

// Emits signal inIndex of the emitter once with the Emitted values; returns
// the addresses of the string arguments it passed (null for numbers).
std::vector<const void*> Emit(Emitter& ioEmitter, std::size_t inIndex)
{
    std::vector<const void*> addresses;
    ForEachSignature([&](auto I) {
        if (I != inIndex)
            return;
        using Values = typename SignatureTraits<SigAt<I>>::Values;
        Values values;
        std::size_t k = 0;
        std::apply(
            [&](auto&... inValue) {
                ((inValue = std::get<std::decay_t<decltype(inValue)>>(Emitted(kTypes[inIndex][k], k + 1).mValue), ++k),
                 ...);
            },
            values);
        std::apply(
            [&](const auto&... inValue) {
                addresses = {Receive(inValue).mAddress...};
                ioEmitter.Get<I>()(inValue...);
            },
            values);
    });
    return addresses;
}

class AdapterTable : public EmitterReceiverTest
{
protected:
    // Connects Sig<signal> to Slot<slot>(tokens), emits once and disconnects.
    // Expects either the delivered values or one refusal line.
    void Check(std::size_t inSignal, std::size_t inSlot, const std::vector<std::string>& inTokens,
               const Call& inExpected, const std::vector<int>& inSources, const std::string& inRefusal)
    {
        std::string text = SlotName(inSlot) + "(";
        for (std::size_t t = 0; t < inTokens.size(); ++t)
            text += (t ? ", " : "") + inTokens[t];
        text += ")";
        SCOPED_TRACE(SignalName(inSignal) + " -> " + text);

        const bool connected = mConnector.Connect(SignalName(inSignal), text);
        const auto addresses = Emit(mEmitter, inSignal);
        if (inRefusal.empty())
        {
            ASSERT_TRUE(connected);
            EXPECT_TRUE(mLog.Take().empty());
            ASSERT_EQ(mReceiver.mCalls.size(), 1u);
            EXPECT_EQ(mReceiver.mCalls[0].first, inSlot);
            const Call& call = mReceiver.mCalls[0].second;
            EXPECT_EQ(call, inExpected);
            // A string taken from the signal is the emitted object itself.
            for (std::size_t a = 0; a < call.size() && a < inSources.size(); ++a)
            {
                if (inSources[a] > 0 && call[a].mAddress != nullptr)
                {
                    EXPECT_EQ(call[a].mAddress, addresses[static_cast<std::size_t>(inSources[a] - 1)]);
                }
            }
            EXPECT_TRUE(mConnector.Disconnect(SignalName(inSignal), text));
        }
        else
        {
            EXPECT_FALSE(connected);
            EXPECT_TRUE(mReceiver.mCalls.empty());
            EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{inRefusal});
        }
        mReceiver.mCalls.clear();
        mLog.Take();
    }
};

TEST_F(AdapterTable, EveryPairAdmitsExactlyItsReferencesAndEveryConstant)
{
    for (std::size_t signal = 0; signal < kSignatureCount; ++signal)
    {
        const std::string signalTypes = kTypes[signal];
        for (std::size_t slot = 0; slot < kSignatureCount; ++slot)
        {
            const std::string slotTypes = kTypes[slot];
            const auto marks = Marks(kAdmitted[signal][slot]);
            ASSERT_EQ(marks.size(), slotTypes.size());

            std::vector<std::string> tokens;
            Call constants;
            for (std::size_t a = 0; a < slotTypes.size(); ++a)
            {
                auto [token, value] = Constant(slotTypes[a], a + 1);
                tokens.push_back(token);
                constants.push_back(value);
            }
            // Constants alone: accepted in every position of every cell.
            Check(signal, slot, tokens, constants, {}, {});

            for (std::size_t a = 0; a < slotTypes.size(); ++a)
            {
                for (std::size_t k = 1; k <= 3; ++k)
                {
                    auto withReference = tokens;
                    withReference[a] = "$" + std::to_string(k);
                    const std::string prefix = "Can't connect argument $" + std::to_string(k) + " of signal " +
                                               SignalName(signal) + " to argument " + std::to_string(a + 1) +
                                               " of slot " + SlotName(slot);
                    if (marks[a].find(static_cast<char>('0' + k)) != std::string::npos)
                    {
                        auto expected = constants;
                        expected[a] = Emitted(signalTypes[k - 1], k);
                        std::vector<int> sources(slotTypes.size(), 0);
                        sources[a] = static_cast<int>(k);
                        Check(signal, slot, withReference, expected, sources, {});
                    }
                    else if (k > signalTypes.size())
                        Check(signal, slot, withReference, {}, {},
                              prefix + ": signal has " + std::to_string(signalTypes.size()) + " arguments.");
                    else
                        Check(signal, slot, withReference, {}, {}, prefix + ": not the same type");
                }
            }
        }
    }
}

TEST_F(AdapterTable, ReferencesCanFeedSeveralArgumentsInAnyOrder)
{
    struct Case
    {
        std::size_t mSignal;
        std::size_t mSlot;
        std::vector<std::string> mTokens;
        Call mExpected;
        std::vector<int> mSources;
    } cases[] = {
        // (string, int, int) into (int, int): third and second, in that order.
        {e_void_string_int_int, e_void_int_int, {"$3", "$2"}, {{307}, {207}}, {3, 2}},
        // One string into both arguments: two references to the one emitted string.
        {e_void_string, e_void_string_string, {"$1", "$1"}, {{"s1"}, {"s1"}}, {1, 1}},
        {e_void_int, e_void_int_int_int, {"$1", "5", "$1"}, {{107}, {5}, {107}}, {1, 0, 1}},
        {e_void_string_int, e_void_string_int, {"$1", "3"}, {{"s1"}, {3}}, {1, 0}},
        {e_void_int_float, e_void_int_float, {"$1", "$2"}, {{107}, {2.25f}}, {1, 2}},
        {e_void_string_double, e_void_string_double, {"$1", "$2"}, {{"s1"}, {2.5}}, {1, 2}},
    };
    for (const auto& c : cases)
        Check(c.mSignal, c.mSlot, c.mTokens, c.mExpected, c.mSources, {});
}

TEST_F(AdapterTable, ArgumentCountMustMatchTheSlot)
{
    struct Case
    {
        std::size_t mSignal;
        std::string mSlotText;
        std::string mEnd;
    } cases[] = {
        {e_void_int, "Slot1()", "Bad number of arguments for slot Slot1. Expected 1, got 0."},
        {e_void_int, "Slot0($1, 2)", "Bad number of arguments for slot Slot0. Expected 0, got 2."},
        {e_void_string_int_int, "Slot7('a')", "Bad number of arguments for slot Slot7. Expected 2, got 1."},
        {e_void_void, "Slot3(1, 2, 3, 4)", "Bad number of arguments for slot Slot3. Expected 3, got 4."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlotText);
        EXPECT_FALSE(mConnector.Connect(SignalName(c.mSignal), c.mSlotText));
        const auto lines = mLog.TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mCategory, "description");
        EXPECT_EQ(lines[0].mLevel, "error");
        // Located in the adapter: "File.h:NN [ParseAdapterArgs] Bad number ...".
        EXPECT_NE(lines[0].mText.find(" [ParseAdapterArgs] " + c.mEnd), std::string::npos) << lines[0].mText;
        EXPECT_EQ(lines[0].mText.substr(lines[0].mText.size() - c.mEnd.size()), c.mEnd);
    }
    Emit(mEmitter, e_void_int);
    EXPECT_TRUE(mReceiver.mCalls.empty());
}

} // namespace
