// The signal dispatcher built from GUI XML, its modes driven through its slots.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/Layout.h"
#include "actions/SignalDispatcher.h"

#include <boost/any.hpp>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::SignalDispatcher;

using Str = const std::string&;

// A target that writes every call into a shared journal.
class Sink : public SmartComponent
{
public:
    // The journal is held by reference and must exist whenever a slot is called, while the title
    // is copied. Several sinks share one journal, so its order is the order of calls across all of
    // them.
    Sink(const std::string& inTitle, std::vector<std::string>& ioJournal) : SmartComponent(inTitle)
    {
        // Each slot below copies this lambda, because the local itself is gone once the
        // constructor returns. An entry reads title, dot, call, for example "A.I(5)".
        const auto write = [&ioJournal, inTitle](const std::string& inText) {
            ioJournal.push_back(inTitle + "." + inText);
        };
        RegisterSlot<void()>("V", [write] { write("V()"); });
        RegisterSlot<void(int)>("I", [write](int a) { write("I(" + std::to_string(a) + ")"); });
        RegisterSlot<void(int, int)>(
            "II", [write](int a, int b) { write("II(" + std::to_string(a) + "," + std::to_string(b) + ")"); });
        RegisterSlot<void(Str)>("S", [write](Str a) { write("S(" + a + ")"); });
        RegisterSlot<void(Str, int)>("SI", [write](Str a, int b) { write("SI(" + a + "," + std::to_string(b) + ")"); });
        // juce::String writes a double in short form, such as 0.5, where std::to_string would give
        // 0.500000.
        RegisterSlot<void(double, int)>("DI", [write](double a, int b) {
            write("DI(" + juce::String(a).toStdString() + "," + std::to_string(b) + ")");
        });
    }
};

// Lets GUI XML create sinks by adding one node name to those TestBuilder already knows, and hands
// each sink the test's journal.
class SinkBuilder : public TestBuilder
{
public:
    SinkBuilder(SmartComponent* inRoot, ParameterModel& ioModel, std::vector<std::string>& ioJournal)
        : TestBuilder(inRoot, ioModel, 0), mJournal(ioJournal)
    {
    }

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        // Only "sink" is taken here. Every other name goes on to the base class, so its own custom
        // components remain usable.
        if (XmlName(&inNode) == "sink")
            return std::make_unique<Sink>(inTitle, mJournal);
        return TestBuilder::CreateCustomComponent(inNode, inTitle);
    }

private:
    // A reference, not a copy: the sinks must write into the same vector that the test empties
    // with Take.
    std::vector<std::string>& mJournal;
};

class SignalDispatcherTest : public UIBuilderTest
{
protected:
    // Runs before any build. GoogleTest constructs a fixture for each test, so the registration is
    // repeated and has to tolerate that.
    SignalDispatcherTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }

    // Sinks A, B and C, then the dispatcher node D (and any further actions).
    bool BuildDispatcher(const std::string& inActions)
    {
        // One test may build several times, so each build starts with a new root and an empty
        // journal. Calls recorded under an earlier dispatcher cannot then appear in the next
        // check.
        NewRoot();
        mJournal.clear();
        const std::string path = Write("gui.xml", R"(<rootnode><components x="0" y="0">
            <sink title="A" x="0" y="0" w="5" h="5"/><sink title="B" x="0" y="0" w="5" h="5"/>
            <sink title="C" x="0" y="0" w="5" h="5"/></components><actions>)" +
                                                      inActions + "</actions></rootnode>");
        // The builder keeps the raw root pointer it is given, so it is made anew after NewRoot
        // rather than reused.
        mBuilder = std::make_unique<SinkBuilder>(mRoot.get(), mModel, mJournal);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
    // The lookup result is dereferenced unchecked, so use this only after a successful build that
    // declares a dispatcher titled "D". A listener of another type makes the reference cast throw.
    SignalDispatcher& Dispatcher() { return dynamic_cast<SignalDispatcher&>(*mBuilder->FindComponentListener("D")); }
    // Calls a slot of D directly, with no signal in between. Sig must be written out exactly as
    // the slot was registered, because any_cast does no conversion between signatures and throws
    // on a mismatch.
    template <class Sig, class... Args>
    void Call(const std::string& inSlot, Args... inArguments)
    {
        RegistryEntry entry;
        // ASSERT_TRUE needs a void function and leaves only this helper: after a missing slot the
        // test itself carries on, so later checks may fail as a consequence.
        ASSERT_TRUE(Dispatcher().GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<Sig>>(entry.mValue)(inArguments...);
    }
    std::vector<std::string> Take()
    {
        // Swapping with an empty vector hands over the entries and clears the journal, so each
        // check sees just the calls made since the last Take.
        std::vector<std::string> journal;
        journal.swap(mJournal);
        return journal;
    }

    std::vector<std::string> mJournal;
};

using Lines = std::vector<std::string>;

// The first argument is the value and the second the child index. The empty target takes up index
// 1, so C stays at 2.
TEST_F(SignalDispatcherTest, TransferKeepsPlaceholderIndexes)
{
    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="TransfertIntToChildren">
        <target title="A" slot="I"/><target/><target title="C" slot="I"/></signal_dispatcher>)"))
        << Error();
    // Index 1 is the placeholder: a valid choice that reaches nobody.
    Call<void(int, int)>("TransfertIntToChildren", 5, 1);
    EXPECT_TRUE(Take().empty());
    Call<void(int, int)>("TransfertIntToChildren", 5, 2);
    EXPECT_EQ(Take(), Lines{"C.I(5)"});
    RegistryEntry entry;
    // The placeholder must not keep either of these numbered signals from being registered.
    EXPECT_TRUE(Dispatcher().GetSignal("__1", entry));
    EXPECT_TRUE(Dispatcher().GetSignal("__2", entry));

    // The capture has to exist before the calls whose messages it looks up. With three children
    // the valid indexes are 0 to 2, so -1 and 3 lie just outside on either side.
    uitest::LogCapture log;
    Call<void(int, int)>("TransfertIntToChildren", 5, -1);
    Call<void(int, int)>("TransfertIntToChildren", 5, 3);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(log.Find("The SignalDispatcher D doesnt have children index -1").empty());
    EXPECT_FALSE(log.Find("The SignalDispatcher D doesnt have children index 3").empty());

    // While disabled nothing reaches the targets.
    Call<void(int)>("Enable", 0);
    // Index 0 would normally give "A.I(5)", so the empty journal can only come from the dispatcher
    // being disabled.
    Call<void(int, int)>("TransfertIntToChildren", 5, 0);
    EXPECT_TRUE(Take().empty());
}

// In the reindex modes the incoming index selects an entry of "arguments", and that entry is what
// the target receives.
TEST_F(SignalDispatcherTest, ReindexTableAndItsErrors)
{
    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="ReindexVoid" arguments="4,_,7">
        <target title="A" slot="I"/></signal_dispatcher>)"))
        << Error();
    uitest::LogCapture log;
    // With the table 4,_,7 index 0 sends 4, index 1 meets "_" and sends nothing, and index 2 sends
    // 7. Indexes 3 and -1 send nothing and are logged.
    for (int index : {0, 1, 2, 3, -1})
        Call<void(int)>("ReindexVoid", index);
    EXPECT_EQ(Take(), (Lines{"A.I(4)", "A.I(7)"}));
    EXPECT_FALSE(log.Find("Index 3 out of range for SignalDispatcher D in Reindex mode.").empty());
    // The message prints -1 as 2^64 - 1, because the index is an unsigned 64-bit number by then. A
    // change of index type would change this text.
    EXPECT_FALSE(log.Find("Index 18446744073709551615 out of range for SignalDispatcher D in Reindex mode.").empty());

    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="ReindexInt1" arguments="9">
        <target title="A" slot="II"/></signal_dispatcher>)"))
        << Error();
    // Index 0 picks 9 from the table and the extra argument 3 follows unchanged, giving II(9,3).
    Call<void(int, int)>("ReindexInt1", 0, 3);
    EXPECT_EQ(Take(), Lines{"A.II(9,3)"});

    // Each node holds only the attributes that vary. The error is searched for as a substring, so
    // surrounding text may change but this wording may not.
    const struct
    {
        std::string mNode;
        std::string mError;
    } refused[] = {
        {R"(slot_transfered="ReindexVoid" arguments="1,-2")",
         "SignalDispatcher D: bad argument \"-2\"  for ReindexVoid. Expected integer or \"_\"."},
        {R"(slot_transfered="ReindexVoid" arguments="1,,2")",
         "SignalDispatcher D: bad argument \"\"  for ReindexVoid."},
        {R"(slot_transfered="ReindexVoid")",
         "SignalDispatcher D: must have an \"arguments\" attribute for slot ReindexVoid"},
        {R"(slot_transfered="SignalAllInt" arguments="")",
         "SignalDispatcher D: \"arguments\" are useless for slot SignalAllInt"},
        {R"(slot_transfered="DropInt" nb-generated-slots="1")",
         "SignalDispatcher D: slot DropInt doesn't use 'nb-generated-slots' attribute."},
        {R"(slot_transfered="OrVoid")", "SignalDispatcher D: slot OrVoid requires a 'nb-generated-slots' attribute"},
        {R"(slot_transfered="Void_AddIdx" nb-generated-slots="-2")",
         "SignalDispatcher D: 'nb-generated-slots' can't be negative (-2) for slot Void_AddIdx"},
        {R"(slot_transfered="Sideways")", "The SignalDispatcher D cannot handle slot Sideways"},
    };
    for (const auto& c : refused)
    {
        // All cases share the target A.V, even for modes that emit an int. The expected message is
        // therefore about the attributes, not about a failed connection.
        EXPECT_FALSE(BuildDispatcher(R"(<signal_dispatcher title="D" )" + c.mNode +
                                     R"(><target title="A" slot="V"/></signal_dispatcher>)"))
            << c.mNode;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(SignalDispatcherTest, ChildrenAreChecked)
{
    // Placeholders count as children: in the first case A plus an empty target makes two, which
    // DropInt refuses. In the last case the target exists, but SignalAllVoid carries no value for
    // a slot that takes an int.
    const struct
    {
        std::string mNode;
        std::string mError;
    } refused[] = {
        {R"(<signal_dispatcher title="D" slot_transfered="DropInt"><target title="A" slot="V"/><target/>
            </signal_dispatcher>)",
         "The SignalDispatcher D must have exactly one child for slot DropInt"},
        {R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="1">
            <target title="A" slot="I"/><target title="B" slot="I"/></signal_dispatcher>)",
         "The SignalDispatcher D cannot have more than one child for slot Void_AddIdx"},
        {R"(<signal_dispatcher title="D" slot_transfered="And" nb-generated-slots="1"/>)",
         "The SignalDispatcher D must have at least one child for slot And"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><source/></signal_dispatcher>)",
         "[SIGNAL DISPATCHER] Unknown node source"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target slot="V"/></signal_dispatcher>)",
         "SignalDispatcher : a child with no title can't have any attributes"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="Z" slot="V"/>
            </signal_dispatcher>)",
         "The SignalDispatcher target component \"Z\" has not been found."},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A"/></signal_dispatcher>)",
         "Attribute (slot) required not defined"},
        {R"(<signal_dispatcher title="D" slot_transfered="SignalAllVoid"><target title="A" slot="I"/>
            </signal_dispatcher>)",
         "SignalDispatcher D: failed to connect to children slots."},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(BuildDispatcher(c.mNode)) << c.mNode;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

// Inputs start as false. By default the result is sent when it changes, not on each input.
TEST_F(SignalDispatcherTest, OrAndAndInputs)
{
    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="2">
        <target title="A" slot="I"/></signal_dispatcher>)"))
        << Error();
    // The result goes 1, 1, 1, 0 over the four calls. The two in the middle leave it at 1, so only
    // the first and last are sent.
    Call<void(int)>("Or_0", 1);
    Call<void(int)>("Or_1", 1);
    Call<void(int)>("Or_0", 0);
    Call<void(int)>("Or_1", 0);
    EXPECT_EQ(Take(), (Lines{"A.I(1)", "A.I(0)"}));

    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="Or" nb-generated-slots="2"
        always-evaluate-and-signal="1"><target title="A" slot="I"/></signal_dispatcher>)"))
        << Error();
    // The same inputs as before, now with one entry per call even where the result stays the same.
    Call<void(int)>("Or_0", 1);
    Call<void(int)>("Or_1", 1);
    Call<void(int)>("Or_0", 0);
    Call<void(int)>("Or_1", 0);
    EXPECT_EQ(Take(), (Lines{"A.I(1)", "A.I(1)", "A.I(1)", "A.I(0)"}));

    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="AndVoid" nb-generated-slots="2">
        <target title="A" slot="V"/></signal_dispatcher>)"))
        << Error();
    // Input 1 has not been set and still counts as false, so the conjunction does not hold yet.
    Call<void(int)>("And_0", 1);
    EXPECT_TRUE(Take().empty());
    Call<void(int)>("AndNot_1", 0); // inverted: 0 is true
    EXPECT_EQ(Take(), Lines{"A.V()"});
    Call<void(int)>("And_0", -3); // negative counts as false
    // The drop to false sent nothing, as the void form reports only the change to true. Returning
    // to true sends the second call.
    Call<void(int)>("And_0", 2);
    EXPECT_EQ(Take(), Lines{"A.V()"});
}

TEST_F(SignalDispatcherTest, SignalAllReemitsAndAddIdxNumbersItsSlots)
{
    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="SignalAllInt">
        <target title="A" slot="I"/><target title="B" slot="I"/></signal_dispatcher>)"))
        << Error();
    // No value has been sent yet, so there is nothing to repeat.
    Call<void()>("Reemit");
    EXPECT_TRUE(Take().empty());
    Call<void(int)>("Enable", 0);
    // The value is remembered although the dispatcher is disabled. Enabling it again does not send
    // it; only Reemit does, to the targets in their declared order.
    Call<void(int)>("SignalAllInt", 5);
    Call<void(int)>("Enable", 1);
    EXPECT_TRUE(Take().empty());
    Call<void()>("Reemit");
    EXPECT_EQ(Take(), (Lines{"A.I(5)", "B.I(5)"}));

    // The slot count may be an expression: 2*3 makes slots 0 to 5, so "Void_AddIdx_5" is the last
    // and 6 does not exist.
    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="Void_AddIdx" nb-generated-slots="2*3">
        <target title="A" slot="I"/></signal_dispatcher>)"))
        << Error();
    Call<void()>("Void_AddIdx_5");
    EXPECT_EQ(Take(), Lines{"A.I(5)"});
    RegistryEntry entry;
    EXPECT_FALSE(Dispatcher().GetSlot("Void_AddIdx_6", entry));

    ASSERT_TRUE(BuildDispatcher(R"(<signal_dispatcher title="D" slot_transfered="String_AddIdx" nb-generated-slots="1">
        <target title="A" slot="SI"/></signal_dispatcher>)"))
        << Error();
    // The slot's number is appended after the incoming argument, hence SI(x,0).
    Call<void(Str)>("String_AddIdx_0", std::string("x"));
    EXPECT_EQ(Take(), Lines{"A.SI(x,0)"});
}

TEST_F(SignalDispatcherTest, SourceConnectsWithTheArgumentList)
{
    // The raw string needs the delimiter x because the slot's argument list ends in a parenthesis
    // followed by a quote, which would close a plain raw string early.
    ASSERT_TRUE(BuildDispatcher(R"x(<signal_dispatcher title="S" slot_transfered="SignalAllVoid">
        <target title="A" slot="V"/></signal_dispatcher>
        <signal_dispatcher title="D" slot_transfered="TransfertIntToChildren(7, 1)" src="S" signal="__1">
        <target title="B" slot="I"/><target title="C" slot="I"/></signal_dispatcher>)x"))
        << Error();
    // Call works on D only, so the slot of S is fetched and called by hand here.
    auto& source = dynamic_cast<SignalDispatcher&>(*mBuilder->FindComponentListener("S"));
    RegistryEntry entry;
    ASSERT_TRUE(source.GetSlot("SignalAllVoid", entry));
    boost::any_cast<SlotFunction<void()>>(entry.mValue)();
    // The void signal brings no arguments, so the list in the slot name supplies them: value 7,
    // child 1. That is C, and B gets nothing. A comes first, as the source's own target is served
    // before D.
    EXPECT_EQ(Take(), (Lines{"A.V()", "C.I(7)"}));
}

} // namespace
