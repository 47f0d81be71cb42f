// The voice modulator built from GUI XML: which child a parameter lights, in
// single and list mode, and when the children return to their own colour.
#include "WidgetTestSupport.h"

#include "widgets/VoiceModulator.h"

namespace
{
using namespace widgettest;

class VoiceModulatorTest : public WidgetBuildTest
{
protected:
    VoiceModulatorTest()
    {
        for (const char* name : {"Voice", "Gate 1", "Gate 2", "Gate 3"})
            mModel.Add({name, name, {}, 0.0f, 0.0f});
    }
    static std::string Children(int inCount)
    {
        std::string children;
        for (int i = 0; i < inCount; ++i)
            children += "<smartcomponent title=\"C" + std::to_string(i) + "\" x=\"" + std::to_string(i * 20) +
                        "\" y=\"0\" w=\"20\" h=\"20\" fg-color=\"FF101010\"/>";
        return children;
    }
    VoiceModulator& BuildModulator(const std::string& inParams, int inChildren,
                                   const std::string& inAttributes = R"(active-color="FFFF0000")")
    {
        EXPECT_TRUE(Build(R"(<voicemodulator title="M" x="0" y="0" w="200" h="20" )" + inAttributes + " " + inParams +
                          Children(inChildren) + "</voicemodulator>"))
            << Error();
        OnWindow();
        return Get<VoiceModulator>("M");
    }
    // The modulator flashes only while it shows on a window.
    void OnWindow() { mRoot->addToDesktop(0); }
    std::vector<int> Lit(const VoiceModulator& inModulator, int inChildren)
    {
        std::vector<int> lit;
        for (int i = 0; i < inChildren; ++i)
            if (inModulator.IsLit(i))
                lit.push_back(i);
        return lit;
    }
    juce::uint32 Foreground(int inChild)
    {
        return Get<SmartComponent>("C" + std::to_string(inChild)).GetForeground().GetColour().getARGB();
    }
    void Set(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

TEST_F(VoiceModulatorTest, SingleModeLightsTheChildTheValueRoundsTo)
{
    VoiceModulator& modulator = BuildModulator(R"(param="Voice">)", 5);
    EXPECT_FALSE(modulator.IsListMode());
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.124f, 0}, {0.125f, 1}, {0.5f, 2}, {1.0f, 4}};
    for (const auto& [value, child] : cases)
    {
        Set("Voice", value == 0.0f ? 0.01f : 0.0f); // a change, so the value below is announced
        Set("Voice", value);
        EXPECT_EQ(Lit(modulator, 5), std::vector<int>{child}) << value;
        EXPECT_EQ(Foreground(child), 0xFFFF0000u) << value;
        EXPECT_TRUE(modulator.isTimerRunning());
    }
    // Every child lit before got its own colour back; the timer restores the last.
    EXPECT_EQ(Foreground(0), 0xFF101010u);
    modulator.timerCallback();
    EXPECT_TRUE(Lit(modulator, 5).empty());
    EXPECT_EQ(Foreground(4), 0xFF101010u);
    EXPECT_FALSE(modulator.isTimerRunning());

    // Hidden, or on no window at all, the modulator ignores the parameter.
    modulator.setVisible(false);
    Set("Voice", 0.5f);
    EXPECT_TRUE(Lit(modulator, 5).empty());
    modulator.setVisible(true);
    mRoot->removeFromDesktop();
    Set("Voice", 1.0f);
    EXPECT_TRUE(Lit(modulator, 5).empty());
    EXPECT_FALSE(modulator.isTimerRunning());
    OnWindow();
    Set("Voice", 0.25f);
    EXPECT_EQ(Lit(modulator, 5), std::vector<int>{1});
}

TEST_F(VoiceModulatorTest, ListModeGatesEachChild)
{
    VoiceModulator& modulator = BuildModulator(
        R"(><multiple_params param="Gate 1"/><multiple_params param="Gate 2"/><multiple_params param="Gate 3"/>)", 3);
    ASSERT_TRUE(modulator.IsListMode());
    ASSERT_EQ(mModel.FindId("Gate 2"), mModel.FindId("Gate 1") + 1) << "the gates are consecutive";
    Set("Gate 2", 1.0f);
    EXPECT_EQ(Lit(modulator, 3), std::vector<int>{1});
    Set("Gate 2", 0.5f); // the current child: kept lit, the timer restarted
    EXPECT_EQ(Lit(modulator, 3), std::vector<int>{1});
    EXPECT_TRUE(modulator.isTimerRunning());
    Set("Gate 3", 1.0f);
    EXPECT_EQ(Lit(modulator, 3), (std::vector<int>{1, 2}));
    EXPECT_EQ(modulator.GetCurrentIndex(), 2);
    // Gate 2 on again while it is lit and not the current child restores it.
    Set("Gate 2", 1.0f);
    EXPECT_EQ(Lit(modulator, 3), std::vector<int>{2});
    EXPECT_EQ(Foreground(1), 0xFF101010u);
    modulator.timerCallback();
    EXPECT_TRUE(Lit(modulator, 3).empty());
}

TEST_F(VoiceModulatorTest, ActiveColourComesFromTheNodeOnly)
{
    ASSERT_TRUE(Build(R"(<voicemodulator title="M" x="0" y="0" w="200" h="20" param="Voice" predefined-style="Red">)" +
                          Children(2) + "</voicemodulator>",
                      R"(<predefined-style title="Red" active-color="FFFF0000"/>)"))
        << Error();
    OnWindow();
    VoiceModulator& modulator = Get<VoiceModulator>("M");
    EXPECT_EQ(modulator.GetActiveColour().getARGB(), 0x00000000u);
    Set("Voice", 1.0f);
    EXPECT_EQ(Foreground(1), 0x00000000u) << "lit in transparent black";
    modulator.timerCallback();
    EXPECT_EQ(Foreground(1), 0xFF101010u);
}

} // namespace
