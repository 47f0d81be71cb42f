// The function generator stepped tick by tick.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/FunctionGenerator.h"
#include "actions/Layout.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::FunctionGenerator;

// Builds a function generator from XML and steps it by hand, so the waveform can be checked value
// by value without waiting for a timer. The tests compare the values after each tick, the number
// of ticks in a period, and what reaches the driven parameter P1. The tick count carries over from
// one Ticks call to the next on the same generator, while a new build starts afresh.
class FunctionGeneratorTest : public UIBuilderTest
{
protected:
    FunctionGeneratorTest() { Vorlake::JuceVorlakeLib::RegisterLayoutActions(); }
    // The parameters are passed apart from the other attributes so that a test can leave them out.
    bool BuildGenerator(const std::string& inAttributes, const std::string& inParams = R"(param="P1")")
    {
        NewRoot();
        return Build(R"(<components x="0" y="0"/><actions><function-generator title="F" )" + inParams + " " +
                     inAttributes + "/></actions>");
    }
    FunctionGenerator& Generator() { return dynamic_cast<FunctionGenerator&>(*mBuilder->FindComponentListener("F")); }
    std::vector<float> Ticks(int inCount)
    {
        std::vector<float> values;
        for (int i = 0; i < inCount; ++i)
        {
            // The value is read after the tick, so the first entry is the start of the waveform
            // and not a state before it.
            Generator().Tick();
            values.push_back(Generator().GetValue());
        }
        return values;
    }
};

TEST_F(FunctionGeneratorTest, LinearRampRestartsAfterEachPeriod)
{
    ASSERT_TRUE(BuildGenerator(R"(increment-time="25" function-time="100" function-type="linear")")) << Error();
    EXPECT_EQ(Generator().GetTicksPerPeriod(), 4);
    // 100 ms in steps of 25 ms make 4 ticks, so the ramp rises by 0.25. Both ends are sent, which
    // takes five ticks from 0 to 1 before the restart.
    EXPECT_EQ(Ticks(7), (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f}));
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("P1"))->mValue, 0.25f);

    ASSERT_TRUE(BuildGenerator(R"(increment-time="25" function-time="100" function-type="linear" reverse="1")"))
        << Error();
    EXPECT_EQ(Ticks(3), (std::vector<float>{1.0f, 0.75f, 0.5f}));

    ASSERT_TRUE(BuildGenerator(R"(increment-time="10" function-time="100" function-type="square")")) << Error();
    // The square wave flips on every tick, although this period is ten ticks long.
    EXPECT_EQ(Ticks(4), (std::vector<float>{1.0f, 0.0f, 1.0f, 0.0f}));

    ASSERT_TRUE(BuildGenerator(R"(increment-time="49" function-time="100" function-type="pure-sine"
        min-val="-0.5" max-val="2")"))
        << Error();
    // 100 / 49 is cut to 2 ticks, so the second tick falls in the middle of the sine's period.
    EXPECT_EQ(Generator().GetTicksPerPeriod(), 2);
    const std::vector<float> values = Ticks(2);
    EXPECT_NEAR(values[1], 0.0f, 1e-6); // sin(pi) over the clamped range 0..1
}

// The second parameter sets the period between "increment-time" and
// "max-time"; a period under two ticks falls back to the square wave, and the
// waveform comes back once the period is long enough again.
TEST_F(FunctionGeneratorTest, TheSecondParameterSetsThePeriodAndAShortOneSquares)
{
    // Two parameters need child elements, which the attribute-only helper can't write. P1 comes
    // first and is driven, P2 sets the period.
    NewRoot();
    ASSERT_TRUE(Build(R"(<components x="0" y="0"/><actions><function-generator title="F" increment-time="10"
        function-time="100" max-time="50" function-type="linear"><multiple_params param="P1"/>
        <multiple_params param="P2"/></function-generator></actions>)"))
        << Error();
    const int period = mModel.FindId("P2");
    // At 0 the period equals the 10 ms increment, a single tick, and the square wave replaces the
    // ramp.
    mModel.SetValue(period, 0.0f, false);
    EXPECT_EQ(Ticks(3), (std::vector<float>{1.0f, 0.0f, 1.0f}));
    EXPECT_EQ(Generator().GetTicksPerPeriod(), 1);
    // The longest period: 50 ms of 10 ms ticks. The ramp runs on from the
    // tick counter (t = 1 to 5), then the period ends.
    mModel.SetValue(period, 1.0f, false);
    EXPECT_EQ(Ticks(6), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f}));
    // 50 / 10 = 5 ticks shows that the period comes from P2 and max-time. The 100 ms of
    // function-time would give 10.
    EXPECT_EQ(Generator().GetTicksPerPeriod(), 5);
    EXPECT_FLOAT_EQ(mModel.Find(mModel.FindId("P1"))->mValue, 0.0f);
}

TEST_F(FunctionGeneratorTest, BuildErrors)
{
    // An increment of 50 is refused for a function time of 100, while the 49 used earlier is
    // accepted. A min-val makes max-val required, and the two must be in order.
    const struct
    {
        std::string mAttributes;
        std::string mError;
    } cases[] = {
        {R"(increment-time="50" function-time="100" function-type="linear")", "Invalid increment time for this action"},
        {R"(increment-time="10" function-time="100" function-type="saw")", "Invalid function type : saw"},
        {R"(increment-time="10" function-time="100")", "Attribute (function-type) required not defined"},
        {R"(increment-time="10" function-time="100" function-type="sine" min-val="0.2")",
         "Attribute (max-val) required not defined"},
        {R"(increment-time="10" function-time="100" function-type="sine" min-val="0.8" max-val="0.2")",
         "Invalid range : min is higher than max"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(BuildGenerator(c.mAttributes)) << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // A third parameter has no role in the generator, so the build fails instead of ignoring it.
    NewRoot();
    EXPECT_FALSE(Build(R"(<components x="0" y="0"/><actions><function-generator title="F" increment-time="10"
        function-time="100" function-type="sine"><multiple_params param="P1"/><multiple_params param="P2"/>
        <multiple_params param="P3"/></function-generator></actions>)"));
    EXPECT_NE(Error().find("Too many parameters attached to this function, only 2 parameters can be used"),
              std::string::npos)
        << Error();
    // No driven parameter: the generator would drive nothing.
    EXPECT_FALSE(BuildGenerator(R"(increment-time="10" function-time="100" function-type="sine")", ""));
    EXPECT_NE(Error().find("F: Missing required parameter ."), std::string::npos) << Error();
}

} // namespace
