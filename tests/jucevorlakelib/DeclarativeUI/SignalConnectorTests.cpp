// The signal connector by name: direct and adapted connections, the record of
// each pair, disconnection, the slot-text and argument-list syntax, and the
// lifetime of connections to a slot owner that goes.
#include "SignalTestObjects.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace uitest;

// A source with the signal "S" (void(int)) and a target with the slots "Set"
// (void(int)) and "Text" (void(const std::string&)) that record into memory
// the target owns.
struct Source : Signals
{
    Source() { RegisterSignal<void(int)>("S", &mS); }
    SignalOf<void(int)> mS;
};

struct Target : Slots
{
    Target()
    {
        RegisterSlot<void(int)>("Set", [this](int inValue) { mValues->push_back(inValue); });
        RegisterSlot<void(const std::string&)>("Text",
                                               [this](const std::string& inText) { mTexts->push_back(inText); });
    }
    std::unique_ptr<std::vector<int>> mValues = std::make_unique<std::vector<int>>();
    std::unique_ptr<std::vector<std::string>> mTexts = std::make_unique<std::vector<std::string>>();
};

// The end of a located line (after "File.cpp:NN [Function] ").
std::string Unlocated(const std::string& inText)
{
    const auto bracket = inText.find("] ");
    return bracket == std::string::npos ? inText : inText.substr(bracket + 2);
}

class Connector : public ::testing::Test
{
protected:
    LogCapture mLog;
    Source mSource;
    Target mTarget;
    SignalConnector mConnector{&mSource, &mTarget};
};

TEST_F(Connector, APairConnectsOnceWhateverTheArguments)
{
    ASSERT_TRUE(mConnector.Connect("S", "Set"));
    const std::string exists = "[SignalConnector::Connect] connection already exists S";
    for (const char* again : {"Set", "Set($1)", "Set(12)"})
    {
        SCOPED_TRACE(again);
        EXPECT_FALSE(mConnector.Connect("S", again));
        const auto lines = mLog.TakeLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mCategory, "internal");
        EXPECT_EQ(lines[0].mLevel, "error");
        EXPECT_EQ(lines[0].mText, exists);
    }
    mSource.mS(4);
    EXPECT_EQ(*mTarget.mValues, std::vector<int>{4});

    // The argument list plays no part in which record goes.
    EXPECT_TRUE(mConnector.Disconnect("S", "Set(7)"));
    EXPECT_FALSE(mConnector.Disconnect("S", "Set"));
    EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{"[SignalConnector::Disconnect] connection does not exist S"});
    mSource.mS(5);
    EXPECT_EQ(*mTarget.mValues, std::vector<int>{4});

    // A fresh record, now through an adapter.
    ASSERT_TRUE(mConnector.Connect("S", "Set(9)"));
    mSource.mS(6);
    EXPECT_EQ(*mTarget.mValues, (std::vector<int>{4, 9}));
    EXPECT_EQ(mSource.GetConnectionTable().size(), 1u);
}

TEST_F(Connector, RefusedSlotTextsAndLookups)
{
    struct Case
    {
        const char* mSignal;
        const char* mSlotText;
        std::vector<std::string> mTexts; // unlocated
    } cases[] = {
        {"S", "Set)", {" Bad slot name 'Set)' : Missing parenthesis."}},
        // Not ending with ')': the whole text is a slot name.
        {"S", "Set(1", {"this slot has not been created: Set(1", "The slot Set(1 does not exist in this component"}},
        // The blank before '(' belongs to the name.
        {"S", "Set ($1)", {"this slot has not been created: Set ", "The slot Set  does not exist in this component"}},
        {"T", "Set", {"this signal has not been created: T", "The signal T does not exist in this component"}},
        {"T", "Set(1)", {"this signal has not been created: T", "The signal T does not exist in this component"}},
        {"S", "Text", {"The signal type e_void_int is not compatible with the slot type e_void_string"}},
        {"S",
         "Set(2147483648)",
         {"Bad value '2147483648' for argument 1 of slot Set. Expected a int.\n(exception: stoi argument out of "
          "range)"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlotText);
        EXPECT_FALSE(mConnector.Connect(c.mSignal, c.mSlotText));
        std::vector<std::string> texts;
        for (const auto& line : mLog.TakeLines())
            texts.push_back(Unlocated(line.mText));
        EXPECT_EQ(texts, c.mTexts);
    }
    EXPECT_TRUE(mSource.GetConnectionTable().empty());

    // Disconnecting what was never connected changes nothing.
    EXPECT_FALSE(mConnector.Disconnect("S", "Text"));
    EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{"[SignalConnector::Disconnect] connection does not exist S"});
    EXPECT_FALSE(mConnector.Disconnect("S", "Nope()"));
    EXPECT_EQ(Unlocated(mLog.TakeTexts().back()), "The slot Nope does not exist in this component");
}

TEST_F(Connector, OrderRecordsAndEndedConnections)
{
    Target other;
    SignalConnector toOther(&mSource, &other);
    ASSERT_TRUE(mConnector.Connect("S", "Set"));
    ASSERT_TRUE(toOther.Connect("S", "Set($1)"));
    std::vector<std::string> order;
    mTarget.RegisterSlot<void(int)>("First", [&](int) { order.push_back("first"); });
    other.RegisterSlot<void(int)>("Second", [&](int) { order.push_back("second"); });
    ASSERT_TRUE(toOther.Connect("S", "Second"));
    ASSERT_TRUE(mConnector.Connect("S", "First($1)"));
    mSource.mS(3);
    EXPECT_EQ(*mTarget.mValues, std::vector<int>{3});
    EXPECT_EQ(*other.mValues, std::vector<int>{3});
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(mSource.GetConnectionTable().size(), 4u);

    // A connection ended without Disconnect leaves its record, which the next
    // connection of the pair takes over.
    for (auto& [key, connection] : mSource.GetConnectionTable())
        if (key.mDestination == &mTarget && key.mSlotName == "Set")
            connection.disconnect();
    mSource.mS(4);
    EXPECT_EQ(*mTarget.mValues, std::vector<int>{3});
    EXPECT_TRUE(mConnector.Connect("S", "Set(8)"));
    mSource.mS(5);
    EXPECT_EQ(*mTarget.mValues, (std::vector<int>{3, 8}));
    EXPECT_EQ(mSource.GetConnectionTable().size(), 4u);
    EXPECT_TRUE(mLog.Take().empty());
}

TEST_F(Connector, EmptySlotsAndNullSignalsAreRefusedOnBothPaths)
{
    mTarget.RegisterSlot<void(int)>("Empty", SlotFunction<void(int)>());
    mSource.RegisterSignal<void(int)>("Null", nullptr);
    const std::string emptySlot = "[SignalConnector::Connect] any_cast<boost::signals2::slot<??? *> failed ";
    const std::string nullSignal = "[SignalConnector::Connect] any_cast<boost::signals2::signal<??? *> failed ";
    struct Case
    {
        const char* mSignal;
        const char* mSlotText;
        std::string mText;
    } cases[] = {
        {"S", "Empty", emptySlot},
        // Connected, this would throw at every emission of S.
        {"S", "Empty($1)", emptySlot},
        {"Null", "Set", nullSignal},
        {"Null", "Set($1)", nullSignal},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlotText);
        EXPECT_FALSE(mConnector.Connect(c.mSignal, c.mSlotText));
        EXPECT_EQ(mLog.TakeTexts(), std::vector<std::string>{c.mText});
    }
    EXPECT_TRUE(mSource.GetConnectionTable().empty());
    EXPECT_NO_THROW(mSource.mS(1));
}

TEST_F(Connector, DispatchRefusesSignaturesWithoutArgumentList)
{
    RegistryEntry signal;
    RegistryEntry slot;
    ASSERT_TRUE(mSource.GetSignal("S", signal));
    ASSERT_TRUE(mTarget.GetSlot("Set", slot));
    RegistryEntry bytes = slot;
    bytes.mSignature = e_void_bytes;
    EXPECT_FALSE(SignalConnector::CallWithSignature(e_void_bytes, mConnector, signal, slot));
    EXPECT_FALSE(SignalConnector::CallWithSignature(e_void_bytes, mConnector, signal, slot, "$1"));
    EXPECT_FALSE(SignalConnector::CallWithSignature(e_void_int, mConnector, signal, bytes, "$1"));
    EXPECT_FALSE(SignalConnector::CallWithSignature(-1, mConnector, signal, slot));
    const auto texts = mLog.TakeTexts();
    ASSERT_EQ(texts.size(), 4u);
    for (const auto& text : texts)
        EXPECT_EQ(Unlocated(text), "This signal type does not exist");
    EXPECT_TRUE(mSource.GetConnectionTable().empty());
}

// A slot owner that goes first must never be called again: its connections,
// direct and adapted, end with it (under AddressSanitizer a call would be a
// use of freed memory).
TEST(ConnectorLifetime, ADestroyedSlotOwnerIsNeverCalled)
{
    LogCapture log;
    Source source;
    auto target = std::make_unique<Target>();
    auto survivor = std::make_unique<Target>();
    ASSERT_TRUE(SignalConnector(&source, target.get()).Connect("S", "Set"));
    ASSERT_TRUE(SignalConnector(&source, target.get()).Connect("S", "Text('x')"));
    ASSERT_TRUE(SignalConnector(&source, survivor.get()).Connect("S", "Set($1)"));
    source.mS(1);
    EXPECT_EQ(*target->mValues, std::vector<int>{1});
    EXPECT_EQ(*target->mTexts, std::vector<std::string>{"x"});

    target.reset();
    source.mS(2);
    EXPECT_EQ(*survivor->mValues, (std::vector<int>{1, 2}));

    // Its records stay until disconnected; a new owner of the pair connects.
    EXPECT_EQ(source.GetConnectionTable().size(), 3u);
    target = std::make_unique<Target>();
    ASSERT_TRUE(SignalConnector(&source, target.get()).Connect("S", "Set"));
    source.mS(3);
    EXPECT_EQ(*target->mValues, std::vector<int>{3});
}

// A slot that destroys another slot owner (a close button deleting its
// panel) in the middle of an emission: the later slot is skipped.
TEST(ConnectorLifetime, AnOwnerDestroyedDuringAnEmissionIsSkipped)
{
    LogCapture log;
    Source source;
    auto panel = std::make_unique<Target>();
    Target closer;
    closer.RegisterSlot<void(int)>("Close", [&](int) { panel.reset(); });
    ASSERT_TRUE(SignalConnector(&source, &closer).Connect("S", "Close"));
    ASSERT_TRUE(SignalConnector(&source, panel.get()).Connect("S", "Set(4)"));
    source.mS(1);
    EXPECT_EQ(panel, nullptr);
    source.mS(2);
}

// Connections made over and over to one owner (tutorial steps, remote
// commands) end and are forgotten; the owner still ends the live ones.
TEST(ConnectorLifetime, RepeatedConnectDisconnectKeepsOwnerSafe)
{
    LogCapture log;
    Source source;
    auto target = std::make_unique<Target>();
    SignalConnector connector(&source, target.get());
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_TRUE(connector.Connect("S", "Set"));
        source.mS(i);
        ASSERT_TRUE(connector.Disconnect("S", "Set"));
    }
    EXPECT_EQ(target->mValues->size(), 1000u);
    ASSERT_TRUE(connector.Connect("S", "Set(1)"));
    target.reset();
    source.mS(0);
    EXPECT_TRUE(log.Take().empty());
}

TEST(ConnectorLifetime, SignalOwnerGoingFirstEndsItsConnections)
{
    LogCapture log;
    Target target;
    {
        Source source;
        ASSERT_TRUE(SignalConnector(&source, &target).Connect("S", "Set"));
        source.mS(1);
    }
    // The target's own teardown must cope with connections whose signal is gone.
    target.DisconnectIncomingConnections();
    EXPECT_EQ(*target.mValues, std::vector<int>{1});
}

TEST(AdapterTokens, ArgumentListsSplitIntoTokens)
{
    LogCapture log;
    struct Case
    {
        std::string mText;
        bool mOk;
        std::vector<std::string> mTokens;
        std::string mError; // after "Bad argument list: Set(<cut text>)"
    } cases[] = {
        {" a , 'b, c' ,`it's`  ", true, {"a", "'b, c'", "`it's`"}, ""},
        {"", true, {}, ""},
        {"   ", true, {}, ""},
        {"$1,'x'", true, {"$1", "'x'"}, ""},
        {"a'b", true, {"a'b"}, ""},
        {"a b", false, {"a"}, ": missing comma after a"},
        {"'a' 'b'", false, {"'a'"}, ": missing comma after 'a'"},
        {"a,,b", false, {"a"}, ": missing argument before comma."},
        {",a", false, {}, ": missing argument before comma."},
        {"a,  ", false, {}, ": missing argument after last comma"},
        {"a, 'b", false, {"a"}, ": mismatched ' quote."},
        {"`b", false, {}, ": mismatched ` quote."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("[" + c.mText + "]");
        std::string_view text = c.mText;
        std::vector<std::string_view> tokens;
        EXPECT_EQ(SignalConnector::TokenizeAdapterArgs(text, tokens, "Set"), c.mOk);
        EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.end()), c.mTokens);
        const auto lines = log.TakeLines();
        if (c.mOk)
        {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        // The caller's text is cut after its last non-blank.
        const auto last = c.mText.find_last_not_of(' ');
        EXPECT_EQ(text, c.mText.substr(0, last + 1));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].mCategory, "description");
        EXPECT_EQ(lines[0].mLevel, "error");
        EXPECT_EQ(Unlocated(lines[0].mText), "Bad argument list: Set(" + std::string(text) + ")" + c.mError);
    }
}

} // namespace
