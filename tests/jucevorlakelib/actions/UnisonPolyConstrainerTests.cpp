// The unison constraint on the polyphony, driven through its parameters.
#include "../DeclarativeUI/UIBuilderFixture.h"

#include "actions/Layout.h"
#include "actions/UnisonPolyConstrainer.h"

#include "DeclarativeUI/SignalConnector.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::UnisonPolyConstrainer;

// Holds the parameters the constrainer is bound to and records the items it reports as disabled.
// Tests change parameters and then read the constrainer and the model.
class UnisonPolyConstrainerTest : public UIBuilderTest
{
protected:
    UnisonPolyConstrainerTest()
    {
        Vorlake::JuceVorlakeLib::RegisterLayoutActions();
        mPolyMode = mModel.Add({"PolyMode", "PolyMode", {}, 0.0f, 0.0f});
        mUnison = mModel.Add({"Unison", "Unison", {"1", "2", "3", "4", "8"}, 0.0f, 0.0f});
        mPoly = mModel.Add({"Poly", "Poly", {"1", "2", "3", "4", "5", "6", "7", "8", "16", "32"}, 0.0f, 0.0f});
        mUnisonOn = mModel.Add({"UnisonOn", "UnisonOn", {}, 0.0f, 0.0f});
        mModel.Add({"Words", "Words", {"one", "two"}, 0.0f, 0.0f});
        // Only items reported as disabled are kept. An empty mDisabled therefore means that
        // nothing was disabled since the last clear, not that nothing was reported.
        mRecorder.RegisterSlot<void(int, int)>("Disable", [this](int inItem, int inDisabled) {
            if (inDisabled != 0)
                mDisabled.push_back(inItem);
        });
    }
    // The order of the parameters gives them their roles: poly mode, unison voices, polyphony,
    // unison switch. The recorder is connected after the build, so reports sent while building are
    // not seen.
    bool BuildConstrainer(const std::string& inUnisonParam = "Unison")
    {
        NewRoot();
        if (!Build(R"(<components/><actions><unisonpolyconstrainer title="U">
            <multiple_params param="PolyMode"/><multiple_params param=")" +
                   inUnisonParam + R"("/><multiple_params param="Poly"/>
            <multiple_params param="UnisonOn"/></unisonpolyconstrainer></actions>)"))
            return false;
        return SignalConnector(&Constrainer(), &mRecorder).Connect("DisableItem", "Disable");
    }
    UnisonPolyConstrainer& Constrainer()
    {
        return dynamic_cast<UnisonPolyConstrainer&>(*mBuilder->FindComponentListener("U"));
    }
    // Ten items lie at index / 9. The cast truncates, so 0.5 is added first: 8 / 9 * 9 may come
    // out just under 8 and would otherwise read as 7.
    int PolyIndex() { return static_cast<int>(mModel.Find(mPoly)->mValue * 9.0f + 0.5f); }

    int mPolyMode = -1;
    int mUnison = -1;
    int mPoly = -1;
    int mUnisonOn = -1;
    Slots mRecorder;
    std::vector<int> mDisabled;
};

TEST_F(UnisonPolyConstrainerTest, UnisonLowersThePolyphonyAndGivesItBack)
{
    ASSERT_TRUE(BuildConstrainer()) << Error();
    mModel.SetValue(mPolyMode, 1.0f, true);
    // Set while unison is still at one voice, so 16 is accepted in full and becomes the value to
    // give back later.
    mModel.SetValue(mPoly, 8.0f / 9.0f, true); // 16 voices
    EXPECT_EQ(Constrainer().GetCurrentPolyphony(), 16);
    mDisabled.clear();
    mModel.SetValue(mUnison, 0.6f, true); // 4 unison voices: at most 32 / 4 = 8
    EXPECT_EQ(mDisabled, (std::vector<int>{8, 9}));
    EXPECT_EQ(Constrainer().GetCurrentPolyphony(), 8);
    EXPECT_EQ(Constrainer().GetRememberedPolyphony(), 16);
    EXPECT_EQ(PolyIndex(), 7);

    mDisabled.clear();
    mModel.SetValue(mUnison, 0.0f, true); // back to 1 voice
    EXPECT_TRUE(mDisabled.empty());
    EXPECT_EQ(Constrainer().GetCurrentPolyphony(), 16);
    EXPECT_EQ(PolyIndex(), 8);

    // 3 voices: 32 / 3 = 10, snapped down to 8.
    mModel.SetValue(mUnison, 0.4f, true);
    EXPECT_EQ(Constrainer().GetCurrentPolyphony(), 8);

    // While a preset loads, unison changes neither lower nor restore.
    Constrainer().SetBusyQuery([] { return true; });
    mModel.SetValue(mUnison, 0.0f, true);
    EXPECT_EQ(Constrainer().GetCurrentPolyphony(), 8);
}

TEST_F(UnisonPolyConstrainerTest, UnisonVoicesMustBeDiscreteIntegers)
{
    // PolyMode has no item list and fails as not discrete. Words has one, but its texts are not
    // numbers, so it reaches the other error.
    EXPECT_FALSE(BuildConstrainer("PolyMode"));
    EXPECT_NE(Error().find("[UnisonPolyConstrainer] Unison voices parameter must be discrete."), std::string::npos)
        << Error();
    EXPECT_FALSE(BuildConstrainer("Words"));
    EXPECT_NE(Error().find("[UnisonPolyConstrainer] Error converting unison voices parameter list to number"),
              std::string::npos)
        << Error();
}

} // namespace
