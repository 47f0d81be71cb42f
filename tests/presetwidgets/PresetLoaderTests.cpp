// The preset loader widget built from GUI XML: its attributes, the pick from
// the menu, hover texts, the modified marker, and what a press does when it
// is disabled or when no browser controller exists.
#include "PresetWidgetsSupport.h"

#include "widgets/TextBox.h"

namespace presetwidgets
{
namespace
{

juce::MouseEvent PressAt(juce::Component& inComponent)
{
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &inComponent, &inComponent, now, {5.0f, 5.0f}, now, 1,
                            false);
}

class PresetLoaderTest : public PresetWidgetTest
{
protected:
    PresetLoaderTest()
    {
        mManager.GetCurrentPresetForEdit().mId.mInstrumentId = kProductInstrumentId;
        mQueries.mPresets = {Preset("Deep", "Alpha", "Bass"), Preset("Shine", "Alpha", "Keys")};
    }
    PresetLoaderComponent& BuildLoader(const std::string& inAttributes)
    {
        if (!Build("<presetloader title=\"L\" x=\"0\" y=\"0\" w=\"160\" h=\"24\" " + inAttributes + "/>"))
            throw std::runtime_error(mBuilder->GetLastError());
        return Get<PresetLoaderComponent>("L");
    }
    // Records a text signal of the loader.
    std::vector<std::string>& Watch(PresetLoaderComponent& ioLoader, const std::string& inSignal)
    {
        auto& received = mReceived[inSignal];
        Record<const std::string&>(ioLoader, inSignal, received);
        return received;
    }
    std::map<std::string, std::vector<std::string>> mReceived;
};

TEST_F(PresetLoaderTest, ModeAttributeTable)
{
    struct Case
    {
        std::string mAttributes;
        int mMode;
        bool mMultiChild;
        bool mShowsName;
    };
    for (const Case& c :
         {Case{"", 2, true, true}, Case{"mode=\"single\"", 0, true, true}, Case{"mode=\"multi\"", 1, true, true},
          Case{"mode=\"all\"", 2, true, true}, Case{"mode=\"Single\"", 2, true, true},
          Case{"display-multi-child=\"0\" display-preset-name=\"false\"", 2, false, false}})
    {
        PresetLoaderComponent& loader = BuildLoader(c.mAttributes);
        EXPECT_EQ(loader.GetPopupMenu().mLoadMode, c.mMode) << c.mAttributes;
        EXPECT_EQ(loader.GetPopupMenu().mDisplayMultiChild, c.mMultiChild) << c.mAttributes;
        EXPECT_EQ(loader.GetDisplayPresetName(), c.mShowsName) << c.mAttributes;
    }
}

TEST_F(PresetLoaderTest, PressOpensTheBanksMenuAndShowsAndAnnouncesThePick)
{
    MenuAnswers answers;
    PresetLoaderComponent& loader = BuildLoader("");
    std::vector<std::string>& opened = Watch(loader, "PresetLoader_OpenPopup");
    std::vector<std::string>& changed = Watch(loader, "ComponentChanged");

    answers.mAnswer = 0;
    loader.mouseDown(PressAt(loader));
    EXPECT_EQ(opened, std::vector<std::string>{"L"});
    EXPECT_TRUE(changed.empty());
    ASSERT_FALSE(answers.mLastTexts.empty());
    EXPECT_EQ(answers.mLastTexts.front(), "All Packs");

    answers.mAnswer = 2;
    loader.mouseDown(PressAt(loader));
    EXPECT_EQ(loader.GetText(), "Shine");
    EXPECT_EQ(changed, std::vector<std::string>{"L"});

    // Without notification the text changes and nothing goes out.
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    EXPECT_EQ(loader.GetText(), "Deep");
    EXPECT_EQ(changed.size(), 1u);
}

TEST_F(PresetLoaderTest, DisabledLoaderOpensNothingUnlessItReactsWhenDisabled)
{
    MenuAnswers answers;
    for (const bool react : {false, true})
    {
        PresetLoaderComponent& loader = BuildLoader(react ? "react-to-mouse-when-disabled=\"1\"" : "");
        loader.setEnabled(false);
        answers.mShown = 0;
        loader.mouseDown(PressAt(loader));
        EXPECT_EQ(answers.mShown, react ? 1 : 0) << react;
    }
}

TEST_F(PresetLoaderTest, HoverNamesThePresetAndForAMultiItsPart)
{
    PresetLoaderComponent& loader = BuildLoader("");
    std::vector<std::string>& hovered = Watch(loader, "CurrentPresetNameHovered");
    PresetDataId multi = Preset("Duo", "Alpha", "Keys", true, 60);
    multi.mMode = PresetDataId::eMode_Multi;
    loader.SetPreset({multi, 0}, false);
    loader.GetPopupMenu().mSelectedPart = 1;
    loader.mouseEnter(PressAt(loader));
    loader.mouseExit(PressAt(loader));
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    loader.mouseEnter(PressAt(loader));
    EXPECT_EQ(hovered, (std::vector<std::string>{"Duo Part 1", "", "Deep"}));
}

TEST_F(PresetLoaderTest, RefreshNameAddsOneMarkerWhileModified)
{
    PresetLoaderComponent& loader = BuildLoader("");
    loader.SetPreset({Preset("Deep", "Alpha", "Bass"), 0}, false);
    mManager.SetModified(true);
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep*");
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep*");
    mManager.SetModified(false);
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep*");
    // An empty text takes the shown preset's name.
    loader.SetText("");
    loader.RefreshName();
    EXPECT_EQ(loader.GetText(), "Deep");
}

TEST_F(PresetLoaderTest, PressWithoutBrowserControllerIsLoggedAndGoesNoFurther)
{
    MenuAnswers answers;
    PresetLoaderComponent& loader = BuildLoader("");
    mManager.SetPresetBrowserQueries(nullptr);
    EXPECT_NO_THROW(loader.mouseDown(PressAt(loader)));
    EXPECT_EQ(answers.mShown, 0);
    EXPECT_NE(mLog.Find("The preset Browser Controller hasn't been created yet"), "");
}

TEST_F(PresetLoaderTest, PaintsTheNameAndTheDisabledColour)
{
    PresetLoaderComponent& loader = BuildLoader("bg-color=\"ff202020\" text-color=\"ffffffff\"");
    loader.SetPreset({Preset("Deep Bass Pad", "Alpha", "Bass"), 0}, false);
    juce::Image enabled = loader.createComponentSnapshot(loader.getLocalBounds());
    loader.setEnabled(false);
    juce::Image disabled = loader.createComponentSnapshot(loader.getLocalBounds());
    if (const char* folder = std::getenv("KYV_PNG_DIR"))
        for (const auto& [name, image] :
             {std::pair{"presetloader_enabled.png", enabled}, std::pair{"presetloader_disabled.png", disabled}})
        {
            juce::File file(juce::String(folder) + "/" + name);
            file.deleteFile();
            juce::FileOutputStream stream(file);
            juce::PNGImageFormat().writeImageToStream(image, stream);
        }
    // Some text pixels are light on the dark background.
    int light = 0;
    for (int y = 0; y < enabled.getHeight(); ++y)
        for (int x = 0; x < enabled.getWidth(); ++x)
            if (enabled.getPixelAt(x, y).getBrightness() > 0.6f)
                ++light;
    EXPECT_GT(light, 10);
    EXPECT_EQ(enabled.getPixelAt(150, 2).getARGB(), 0xff202020u);
    EXPECT_NE(disabled.getPixelAt(150, 2).getARGB(), 0xff202020u);
}

} // namespace
} // namespace presetwidgets
