// The scale editor built from GUI XML: twelve note buttons over a 12-bit
// scale data parameter, and a selector of named scales.
#include "WidgetTestSupport.h"

#include "widgets/Button.h"
#include "widgets/scales/Scales.h"

namespace
{
using namespace widgettest;

class ScalesTest : public WidgetBuildTest
{
protected:
    ScalesTest()
    {
        std::vector<std::string> masks;
        for (int i = 0; i < 4096; ++i)
            masks.push_back(std::to_string(i));
        mModel.Add({"Data", "Data", masks, 0.0f, 0.0f});
        mModel.Add({"Preset", "Preset", {"Major", "Blues", "Custom"}, 1.0f, 1.0f});
        for (int i = 0; i < 12; ++i)
            mModel.Add({"W" + std::to_string(i), "W", {"1", "2", "3", "4", "5", "6"}, 0.0f, 0.0f});
    }
    // Weight sliders: soft bars bound to six-step parameters.
    static std::string Weights(int inCount)
    {
        std::string bars;
        for (int i = 0; i < inCount; ++i)
            bars += "<softbar title=\"W" + std::to_string(i) + "\" x=\"" + std::to_string(i * 22) +
                    "\" y=\"22\" w=\"20\" h=\"8\" param=\"W" + std::to_string(i) + "\"/>";
        return bars;
    }
    // The scales node with its twelve note buttons; inExtra goes inside the node.
    std::string Node(const std::string& inAttributes, const std::string& inParams)
    {
        std::string buttons;
        int x = 0;
        for (const char* note : Scales::NoteNames())
        {
            buttons += std::string("<button title=\"S_") + note + "\" x=\"" + std::to_string(x) +
                       "\" y=\"0\" w=\"20\" h=\"20\" bg-color=\"FF404040\" bg-active-color=\"FF40C040\"/>";
            x += 22;
        }
        return "<scales title=\"S\" x=\"0\" y=\"0\" w=\"270\" h=\"30\" " + inAttributes + ">" + inParams + buttons +
               "</scales>";
    }
    std::string States()
    {
        std::string text;
        for (const char* note : Scales::NoteNames())
            text += Get<Vorlake::JuceVorlakeLib::ButtonBase>(std::string("S_") + note).GetToggleState() ? note : "-";
        return text;
    }
    int Mask() { return static_cast<int>(std::lround(Value("Data") * 4095.0f)); }
    void SetMask(int inMask) { mModel.SetValue(mModel.FindId("Data"), static_cast<float>(inMask) / 4095.0f, true); }
};

TEST_F(ScalesTest, ScaleDataShowsItsNotes)
{
    ASSERT_TRUE(Build(Node("", R"(<multiple_params param="Data" title="user-scale-data"/>)"))) << Error();
    EXPECT_EQ(Scales::NamedScales().at("Major").mMask, 2741);
    EXPECT_EQ(Scales::NamedScales().at("Chromatic").mMask, 4095);
    SetMask(2741);
    EXPECT_EQ(States(), "C-D-EF-G-A-B");
    SetMask(0);
    EXPECT_EQ(States(), "C-----------") << "C stays on";

    // Without a selector a click on a note writes the mask of the buttons.
    SetMask(1);
    auto& d = Get<Vorlake::JuceVorlakeLib::ButtonBase>("S_D");
    d.mouseDown(MouseAt(d, 5, 5, juce::ModifierKeys::leftButtonModifier));
    d.mouseUp(MouseAt(d, 5, 5));
    EXPECT_EQ(Mask(), 5);
}

TEST_F(ScalesTest, NamedScalesAndTheCustomEntry)
{
    ASSERT_TRUE(Build(Node(R"(scales-to-use="Major,Blues")",
                           R"(<multiple_params param="Data" title="user-scale-data"/>
                              <multiple_params param="Preset" title="scale-preset"/>)")))
        << Error();
    auto& scales = Get<Scales>("S");
    EXPECT_EQ(scales.GetScaleNames(), (std::vector<std::string>{"Major", "Blues"}));
    mModel.SetValue(mModel.FindId("Preset"), 0.5f, true); // index 1: Blues
    EXPECT_EQ(States(), "C--D#-FF#G--A#-");
    mModel.SetValue(mModel.FindId("Preset"), 0.0f, true); // Major
    EXPECT_EQ(States(), "C-D-EF-G-A-B");

    // A named scale sets the weight sliders: Blues weighs semitone 6 with 3.
    ASSERT_TRUE(Build(Node(R"(scales-to-use="Major,Blues")",
                           R"(<multiple_params param="Data" title="user-scale-data"/>
                              <multiple_params param="Preset" title="scale-preset"/>)" +
                               Weights(12))))
        << Error();
    mModel.SetValue(mModel.FindId("Preset"), 0.5f, true);
    EXPECT_FLOAT_EQ(Value("W6"), 0.4f);
    EXPECT_FLOAT_EQ(Value("W0"), 1.0f);
    mModel.SetValue(mModel.FindId("Preset"), 0.0f, true);

    // Editing a note of a named scale switches the selector to its custom entry.
    auto& d = Get<Vorlake::JuceVorlakeLib::ButtonBase>("S_D");
    d.mouseDown(MouseAt(d, 5, 5, juce::ModifierKeys::leftButtonModifier));
    d.mouseUp(MouseAt(d, 5, 5));
    EXPECT_FLOAT_EQ(Value("Preset"), 1.0f);
    EXPECT_EQ(Mask(), 2741 - 4) << "the buttons' mask without D";

    // The custom entry puts back the remembered custom weights, except while
    // the plug-in loads a state: the weights that come with it stay.
    const float remembered = Value("W3");
    const int preset = mModel.FindId("Preset");
    mModel.SetValue(preset, 0.0f, true);
    mModel.SetBusy(true);
    mModel.SetValue(mModel.FindId("W3"), remembered == 0.6f ? 0.8f : 0.6f, true);
    const float loaded = Value("W3");
    mModel.SetValue(preset, 1.0f, true);
    EXPECT_FLOAT_EQ(Value("W3"), loaded);
    mModel.SetBusy(false);
    mModel.SetValue(preset, 0.0f, true);
    mModel.SetValue(preset, 1.0f, true);
    EXPECT_FLOAT_EQ(Value("W3"), remembered);

    EXPECT_FALSE(Build(Node("", R"(<multiple_params param="Data" title="user-scale-data"/>)" + Weights(11))));
    EXPECT_NE(Error().find("[Scales] : if using weights, 12 weight sliders must be defined"), std::string::npos)
        << Error();

    EXPECT_FALSE(Build(Node(R"(scales-to-use="Major,Foo")",
                            R"(<multiple_params param="Data" title="user-scale-data"/>
                               <multiple_params param="Preset" title="scale-preset"/>)")));
    EXPECT_NE(Error().find("[Scales] : Scale Foo does not exist"), std::string::npos) << Error();
}

} // namespace
