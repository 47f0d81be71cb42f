// The expression action: arguments from constants, parameters, signals and
// other expressions, typed results, and the errors of its description.
#include "../DeclarativeUI/UIBuilderFixture.h"
#include "../DeclarativeUI/UiLogCapture.h"

#include "actions/Expression.h"
#include "actions/VoiceConstraints.h"

#include <boost/any.hpp>

#include <cmath>
#include <limits>

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::Expression;

// Builds small GUI descriptions with expression actions in them, drives the actions through their
// registered slots, and checks what comes out. Results are watched on the "Result" signal,
// arguments are read straight from the action's store, and rejected descriptions are told apart by
// the builder's error text. The usual order is build, Listen, then Call. A listener can only be
// connected once the action exists, so results sent during the build are not among the recorded
// ones.
class ExpressionTest : public UIBuilderTest
{
protected:
    ExpressionTest() { Vorlake::JuceVorlakeLib::RegisterValueActions(); }

    // The head text goes before the components and actions, which lets a test declare constants
    // ahead of the expressions that use them. Starting from a new root allows several builds in
    // one test, and the result is returned unasserted because some tests expect the build to fail.
    bool BuildActions(const std::string& inActions, const std::string& inHead = {})
    {
        NewRoot();
        return Build(inHead + "<components x=\"0\" y=\"0\"/><actions>" + inActions + "</actions>");
    }
    Expression& Get(const std::string& inTitle)
    {
        // The cast gives null for an action of another type as well as for a null lookup, so both
        // end in the exception instead of a null dereference in the test.
        auto* action = dynamic_cast<Expression*>(mBuilder->FindComponentListener(inTitle));
        if (action == nullptr)
            throw std::runtime_error("no expression " + inTitle);
        return *action;
    }
    template <class Sig>
    void Listen(Expression& ioSource, std::function<Sig> inListener)
    {
        // Sig has to be the exact signature the signal was registered with, or the any_cast
        // throws: void(int) serves both int and bool results, void(double) and void(const
        // std::string&) the others. ASSERT_TRUE leaves only this helper, so the calling test still
        // runs on after a failure.
        RegistryEntry entry;
        ASSERT_TRUE(ioSource.GetSignal("Result", entry));
        boost::any_cast<SignalOf<Sig>*>(entry.mValue)->connect(inListener);
    }
    template <class Sig, class... Args>
    void Call(Expression& ioTarget, const std::string& inSlot, Args... inArgs)
    {
        // Argument slots are named by type and argument, such as SetInt_a or SetDouble_h, and the
        // chosen Sig must agree with that type. Evaluate takes nothing and is called as void().
        RegistryEntry entry;
        ASSERT_TRUE(ioTarget.GetSlot(inSlot, entry)) << inSlot;
        boost::any_cast<SlotFunction<Sig>>(entry.mValue)(inArgs...);
    }
    double Number(const std::string& inTitle, const std::string& inName)
    {
        const double* value = Get(inTitle).GetStore().mNumbers.Find(inName);
        // The fallback is a number no test expects, so a missing argument shows up as a failed
        // comparison and not as a crash.
        return value != nullptr ? *value : -999.0;
    }
};

TEST_F(ExpressionTest, ParameterAndValueArgumentsFeedTheResult)
{
    ASSERT_TRUE(BuildActions(R"x(<expression title="X" type="int" evaluate="a * 2 + n * 10" a="3"
                                  n="normVal(P1)"><k type="double" default="0.5"/></expression>)x"))
        << Error();
    std::vector<int> results;
    Listen<void(int)>(Get("X"), [&](int inValue) { results.push_back(inValue); });
    // Notifying is what triggers the first result: 3 * 2 + 0.55 * 10 = 11.5, sent as 11.
    mModel.SetValue(mModel.FindId("P1"), 0.55f, true);
    Call<void(int)>(Get("X"), "SetInt_a", 3); // unchanged: no evaluation
    Call<void(int)>(Get("X"), "SetInt_a", 4);
    // An explicit Evaluate sends the result again although no argument changed, hence the second
    // 13.
    Call<void()>(Get("X"), "Evaluate");
    EXPECT_EQ(results, (std::vector<int>{11, 13, 13})); // 6 + 5.5 truncated, then 8 + 5.5
    // The formula does not use k, yet its default must still be in the store.
    EXPECT_DOUBLE_EQ(Number("X", "k"), 0.5);
}

TEST_F(ExpressionTest, ABoolResultEmitsOneButDependentsReceiveItTruncated)
{
    ASSERT_TRUE(BuildActions(R"x(<expression title="X" type="bool" evaluate="h" h="0.5"/>
                                <expression title="Y" type="double" evaluate="x + 10" x="exprVal(X)"/>)x"))
        << Error();
    std::vector<int> x;
    std::vector<double> y;
    Listen<void(int)>(Get("X"), [&](int inValue) { x.push_back(inValue); });
    Listen<void(double)>(Get("Y"), [&](double inValue) { y.push_back(inValue); });
    // 2.5 tells the possible conversions apart: Y would be 11 from the emitted 1, 12.5 from the
    // raw value, and is 12 only when X is truncated to 2.
    Call<void(double)>(Get("X"), "SetDouble_h", 2.5);
    EXPECT_EQ(x, std::vector<int>{1});
    EXPECT_EQ(y, std::vector<double>{12.0}); // 2.5 reaches Y as 2
    EXPECT_DOUBLE_EQ(Number("Y", "x"), 2.0);
}

TEST_F(ExpressionTest, StringResultsExpandTheirArguments)
{
    // Set without notification before the build, so the expression has to read the current value
    // itself when it is built.
    mModel.SetValue(mModel.FindId("P1"), 0.25f, false);
    ASSERT_TRUE(BuildActions(R"x(<expression title="S" type="string" evaluate="${label}: ${n} / ${i}"
                                  label="Level" n="normVal(P1)"><i type="int" default="2"/></expression>)x"))
        << Error();
    std::vector<std::string> texts;
    Listen<void(const std::string&)>(Get("S"), [&](const std::string& inText) { texts.push_back(inText); });
    Call<void(int)>(Get("S"), "SetInt_i", 7);
    // The double is written with six decimals and the int plainly. The single entry is the one
    // caused by SetInt_i.
    EXPECT_EQ(texts, std::vector<std::string>{"Level: 0.250000 / 7"});
}

// A division by zero upstream gives an infinity or a NaN: an int result
// takes the nearest int (0 for a NaN), and a dependent that received the NaN
// follows its source again as soon as a number comes.
TEST_F(ExpressionTest, InfinitiesAndNaNsNeitherBreakIntResultsNorStickInDependents)
{
    ASSERT_TRUE(BuildActions(R"x(<expression title="Q" type="double" evaluate="a / b" a="1" b="1"/>
                                <expression title="I" type="int" evaluate="q" q="exprVal(Q)"/>
                                <expression title="D" type="double" evaluate="q * 2" q="exprVal(Q)"/>)x"))
        << Error();
    std::vector<int> ints;
    std::vector<double> doubles;
    Listen<void(int)>(Get("I"), [&](int inValue) { ints.push_back(inValue); });
    Listen<void(double)>(Get("D"), [&](double inValue) { doubles.push_back(inValue); });
    Call<void(int)>(Get("Q"), "SetInt_b", 0);  // 1 / 0
    Call<void(int)>(Get("Q"), "SetInt_a", -1); // -1 / 0
    Call<void(int)>(Get("Q"), "SetInt_a", 0);  // 0 / 0
    Call<void(int)>(Get("Q"), "SetInt_b", 4);  // 0 / 4
    Call<void(int)>(Get("Q"), "SetInt_a", 2);  // 2 / 4
    // The last three zeros come from a NaN, 0 and 0.5. The int result is sent for each change of
    // q, even when it converts to the same int as before.
    EXPECT_EQ(ints, (std::vector<int>{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 0, 0}));
    // Stops the test before the indexing below could run past the end. The values are checked one
    // by one because a NaN never equals itself, which rules out comparing whole vectors.
    ASSERT_EQ(doubles.size(), 5u);
    EXPECT_TRUE(std::isnan(doubles[2]));
    EXPECT_DOUBLE_EQ(doubles[3], 0.0);
    EXPECT_DOUBLE_EQ(doubles[4], 1.0);
    EXPECT_DOUBLE_EQ(Number("D", "q"), 0.5);
}

TEST_F(ExpressionTest, ExpressionsFeedingEachOtherStopAndLogTheCycleOnce)
{
    // Capturing starts before the build so that a cycle already noticed while building is counted
    // too.
    uitest::LogCapture log;
    // The constants give both arguments a first value.
    ASSERT_TRUE(BuildActions(R"x(<expression title="A" type="int" evaluate="b + 1" b="exprVal(B)"/>
                                <expression title="B" type="int" evaluate="a + 1" a="exprVal(A)"/>)x",
                             R"x(<constants><double name="a" value="0"/><double name="b" value="0"/></constants>)x"))
        << Error();
    // A feeds B and B feeds A, so these calls return only if the chain is cut. Starting once from
    // each side gives both expressions the chance to log.
    Call<void()>(Get("A"), "Evaluate");
    Call<void()>(Get("B"), "Evaluate");
    std::size_t lines = 0;
    for (const auto& line : log.TakeLines())
        lines += line.mText.find("cycle of expressions") != std::string::npos ? 1 : 0;
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2u); // once per expression of the cycle at most
}

TEST_F(ExpressionTest, DescriptionErrorsNameTheirCause)
{
    // Each description must fail to build, with an error that contains the message. Searching for
    // a part leaves room for other text around it.
    const struct
    {
        const char* mXml;
        const char* mMessage;
    } cases[] = {
        {R"x(<expression title="X" type="float" evaluate="1"/>)x", "[Expression] Invalid type float"},
        {R"x(<expression title="X" type="int"/>)x", "Attribute (evaluate) required not defined"},
        {R"x(<expression title="X" type="int" evaluate="a" a="normVal(Nope)"/>)x",
         "[Expression] Unknown parameter in attributenormVal(Nope)"},
        {R"x(<expression title="X" type="int" evaluate="a" a="exprVal(Nope)"/>)x",
         "[Expression] Expression Nope not found"},
        {R"x(<expression title="X" type="int" evaluate="a"><a src="Nowhere" signal="S"/></expression>)x",
         "[Expression] no component nor action found under the name Nowhere"},
        {R"x(<expression title="X" type="int" evaluate="a" a="1"><a/></expression>)x",
         "Argument a is already defined. Remove it from the standard value attributes"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildActions(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mMessage), std::string::npos) << Error();
    }
}

TEST_F(ExpressionTest, AnArgumentConnectsToASourceBuiltLater)
{
    // X names a source that comes after it in the description, so the connection can't depend on
    // Later existing when X is read.
    ASSERT_TRUE(BuildActions(R"x(<expression title="X" type="int" evaluate="v * 3"><v src="Later" signal="Result"/>
                                </expression><expression title="Later" type="int" evaluate="5"/>)x"))
        << Error();
    std::vector<int> results;
    Listen<void(int)>(Get("X"), [&](int inValue) { results.push_back(inValue); });
    Call<void()>(Get("Later"), "Evaluate");
    // The 5 sent by Later arrives in v, which proves the connection without looking at X's own
    // result.
    EXPECT_EQ(Number("X", "v"), 5.0);
}

TEST_F(ExpressionTest, DestAndSlotConnectTheResultAndDataArgumentsReadTheirText)
{
    const int sample = mModel.Add({"SampleName", "SampleName", {}, 0.0f, 0.0f});
    mModel.SetDataSize(sample, 32);
    // The four bytes carry no terminating zero, and the argument's text must still be exactly
    // "Kick".
    mModel.SetData(sample, "Kick", 4, false);
    ASSERT_TRUE(BuildActions(R"x(<expression title="Y" type="int" evaluate="v + 1"><v/></expression>
        <expression title="X" type="int" evaluate="7" dest="Y" slot="SetInt_v"/>
        <expression title="S" type="string" evaluate="[${d}]" d="dataVal(SampleName)"/>)x"))
        << Error();
    // Nothing was evaluated by hand: the constant 7 of X reached Y's slot during the build. Y's
    // empty v element has no source of its own and only provides that slot.
    EXPECT_DOUBLE_EQ(Number("Y", "v"), 7.0);
    EXPECT_EQ(Get("S").GetStore().mTexts.at("d"), "Kick");

    // P1 is an ordinary parameter, so reading it as data is refused. The message names the
    // argument d, not the parameter.
    EXPECT_FALSE(BuildActions(R"x(<expression title="S" type="string" evaluate="${d}" d="dataVal(P1)"/>)x"));
    EXPECT_NE(Error().find("[Expression] Parameter d has been defined as a data but is not actually a data."),
              std::string::npos)
        << Error();
}

} // namespace
