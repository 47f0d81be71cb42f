// What the builder takes from a GUI file besides its components: the
// sound-design constant, the look of an included constants file, the stored
// skin, the message popups' top-level attributes, vector background images,
// the missing-sample popup and the resizers that hear a resolution change.
#include "../actions/SnapshotPng.h"
#include "UIBuilderFixture.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"

#include "Preset/IPresetManager.h"
#include "basictools/Resources.h"
#include "dialogs/SampleMissingPopup.h"
#include "dialogs/XmlPopups.h"
#include "widgets/display/WindowResizerButton.h"

namespace
{
using namespace uibuildertest;
using Vorlake::JuceVorlakeLib::IPresetManager;

// Preset manager whose sound-design answer a test can switch between two builds. Tests that need
// just any manager, for the pending flag or the stored skin, use it as well.
class SoundDesignManager : public IPresetManager
{
public:
    SoundDesignManager() : IPresetManager(nullptr) {}
    bool IsSoundDesignMode() override { return mSoundDesign; }
    bool mSoundDesign = false;
};

// A builder that keeps its skin in the preset manager, as the plug-in's does.
class PresetSkinBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;

protected:
    // Both overrides go past the test builder to the storage of UIBuilder. Without them the skin
    // test could not find the skin among the preferences of the manager.
    bool GetStoredSkin(std::string& outSkin) const override { return UIBuilder::GetStoredSkin(outSkin); }
    void StoreSkin(const std::string& inSkin) override { UIBuilder::StoreSkin(inSkin); }
};

class BuilderSectionsTest : public UIBuilderTest
{
protected:
    // The bodies below use control tags such as windowresizerbutton, so the control widgets are
    // registered before any build. The fixture is made anew for each test, so this runs once per
    // test.
    BuilderSectionsTest() { Vorlake::JuceVorlakeLib::RegisterControlWidgets(); }
    // Builds a body as the main UI, slot 0, with a preset manager handed to the constructor. The
    // template argument picks the builder class, which lets the skin test use the one that really
    // stores its skin.
    template <class Builder = TestBuilder>
    bool BuildWith(IPresetManager* inManager, const std::string& inBody)
    {
        const std::string path = Write("gui.xml", "<rootnode>" + inBody + "</rootnode>");
        mBuilder = std::make_unique<Builder>(mRoot.get(), mModel, 0, inManager);
        return mBuilder->BuildUI(path, {}, {}, true, nullptr);
    }
};

TEST_F(BuilderSectionsTest, SoundDesignModeShowsItsPanels)
{
    // "Design" depends on the constant, while "Always" shows that the rest of the tree was built
    // in either mode.
    const std::string body = R"(<components x="0" y="0"><if constant="SOUND_DESIGN_MODE">
        <smartcomponent title="Design" x="0" y="0" w="10" h="10"/></if>
        <smartcomponent title="Always" x="0" y="0" w="10" h="10"/></components>)";
    SoundDesignManager manager;
    for (const bool on : {false, true})
    {
        NewRoot();
        // Set before the builder is made, because the constant is settled during the build. Each
        // round therefore needs a new root and a new builder.
        manager.mSoundDesign = on;
        ASSERT_TRUE(BuildWith(&manager, body)) << Error();
        EXPECT_EQ(mBuilder->FindComponent("Design") != nullptr, on) << on;
        EXPECT_NE(mBuilder->FindComponent("Always"), nullptr);
    }
    NewRoot();
    ASSERT_TRUE(BuildWith(nullptr, body)) << Error();
    EXPECT_EQ(mBuilder->FindComponent("Design"), nullptr) << "no preset manager: not in sound-design mode";
}

// A build, whether it succeeds or fails, ends the rebuild the preset manager
// waited for.
TEST_F(BuilderSectionsTest, EveryBuildClearsThePresetManagersPendingBuild)
{
    SoundDesignManager manager;
    // The second body has a tag that no widget is registered for, so its build fails. It covers
    // the error path of the same cleanup.
    for (const char* body :
         {"<components x=\"0\" y=\"0\"/>", "<components x=\"0\" y=\"0\"><nosuchwidget title=\"X\"/></components>"})
    {
        SCOPED_TRACE(body);
        NewRoot();
        manager.SetBuildPending(true);
        // The result is left aside on purpose, as the flag must be down after a success and after
        // a failure alike.
        BuildWith(&manager, body);
        EXPECT_FALSE(manager.IsBuildPending());
    }
}

TEST_F(BuilderSectionsTest, AnIncludedConstantsFileGivesItsLook)
{
    // An unknown colour name is an error of the look section: it shows the
    // section was read.
    Write("look.xml", R"(<rootnode><constants><string name="FROM_FILE" value="yes"/></constants>
        <lookandfeel><colour name="NoSuchColour" value="#102030"/></lookandfeel></rootnode>)");
    const std::string body = R"(<constants><xmlfile filename="look.xml"/></constants><components x="0" y="0"/>)";
    EXPECT_FALSE(Build(body, 0, 0));
    EXPECT_NE(Error().find("NoSuchColour"), std::string::npos) << Error();
    // A slot UI leaves the shared look alone.
    NewRoot();
    // The slot build succeeds although the included file has the bad colour. The constant checked
    // next comes from that same file, so the file was read and only its look was passed over.
    EXPECT_TRUE(Build(body, 0, 1)) << Error();
    EXPECT_EQ(mBuilder->GetShared().mStringConstants.at("FROM_FILE"), "yes");
}

TEST_F(BuilderSectionsTest, TheDefaultSkinIsStoredAndAPickIsRestored)
{
    // A skin is known by the name of its file, "dark" or "light". The display name inside is
    // optional, and the light skin does without one.
    Write("gui_xml/skins/dark.xml", R"(<rootnode><skin display-name="Dark"/></rootnode>)");
    Write("gui_xml/skins/light.xml", "<rootnode/>");
    // Puts the folder of the test among the resource paths, so that the builder can find
    // gui_xml/skins in it.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    const std::string body =
        R"(<constants><string name="__SKIN__" value="light"/></constants><components x="0" y="0"/>)";
    SoundDesignManager manager;
    ASSERT_TRUE(BuildWith<PresetSkinBuilder>(&manager, body)) << Error();
    std::string stored;
    // Nothing was stored before the first build, so the skin named by the constant becomes the
    // stored one. It is kept under the name of the constant, for slot 0.
    ASSERT_TRUE(manager.GetSlotStringPreference("__SKIN__", stored, 0));
    EXPECT_EQ(stored, "light");

    // The user picks the other skin: the next build restores it.
    mBuilder->RememberChosenSkin("dark");
    NewRoot();
    // The body still says "light", but the pick kept by the manager wins. The manager outlasts the
    // first builder and carries the choice over. The constant has to follow too, or expressions in
    // the GUI would go on using the default.
    ASSERT_TRUE(BuildWith<PresetSkinBuilder>(&manager, body)) << Error();
    EXPECT_EQ(mBuilder->GetShared().mCurrentSkin, "dark");
    EXPECT_EQ(mBuilder->GetShared().mStringConstants.at("__SKIN__"), "dark");
}

TEST_F(BuilderSectionsTest, MessagePopupsReadTheirTopLevelAttributes)
{
    using Vorlake::JuceVorlakeLib::TextInputPopup;
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <smartcomponent title="Anchor" x="300" y="200" w="50" h="20"/>
        <message-popup title="Plain MessagePopup" x="0" y="0" w="200" h="100" close-on-click="1" darkening-parent="1"
                       darkening-color="#80112233" disable-transparent-overlay="1">)" +
                      kyvtest::MessagePopupParts("Plain MessagePopup", 200, 100) + R"(</message-popup>
        <text-input-popup title="TextInputPopup" x="0" y="0" w="200" h="100" close-on-click="1"
                          darkening-color="#80445566">
          <smartcomponent title="TextInputPopup Title" x="0" y="0" w="200" h="20"/>
          <smartcomponent title="TextInputPopup Message" x="0" y="20" w="200" h="20"/>
          <textbox title="TextInputPopup Text Entry" editable="1" x="0" y="40" w="200" h="20"/>
          <button title="TextInputPopup Buttons 1" x="100" y="70" w="40" h="20"/>
          <button title="TextInputPopup Buttons 2" x="50" y="70" w="40" h="20"/>
        </text-input-popup></components>)"))
        << Error();
    auto& plain = Get<MessagePopup>("Plain MessagePopup");
    EXPECT_NE(plain.GetOptions() & ATopLevelComponent::kCloseOnClick, 0);
    // Neither popup names a scale mode in its XML, so this is the mode they have without one.
    EXPECT_EQ(plain.GetScaleMode(), SmartComponent::kUsingScale);
    // The colour is written as alpha, red, green, blue: #80112233 is a half transparent 0x112233.
    EXPECT_EQ(plain.GetDarkeningColour(), juce::Colour(0x80112233u));
    EXPECT_TRUE(plain.IsTransparentOverlayDisabled());

    auto& input = Get<TextInputPopup>("TextInputPopup");
    EXPECT_NE(input.GetOptions() & ATopLevelComponent::kCloseOnClick, 0);
    EXPECT_EQ(input.GetScaleMode(), SmartComponent::kUsingScale);
    // Darkening is the text popup's own default: the colour applies.
    EXPECT_EQ(input.GetDarkeningColour(), juce::Colour(0x80445566u));
}

TEST_F(BuilderSectionsTest, VectorAndRoundedBackgroundImages)
{
    Write("mono.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                      R"(<rect x="0" y="0" width="20" height="10" fill="#000000"/></svg>)");
    // Black on the left, green on the right: a tint to green must not turn the
    // green half black for the next widget drawing the same file.
    Write("two.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10">)"
                     R"(<rect x="0" y="0" width="10" height="10" fill="#000000"/>)"
                     R"(<rect x="10" y="0" width="10" height="10" fill="#00FF00"/></svg>)");
    {
        juce::Image blue(juce::Image::ARGB, 20, 20, true);
        blue.clear(blue.getBounds(), juce::Colour(0xFF0000FFu));
        juce::File file(juce::String((mFolder / "blue.png").string()));
        juce::FileOutputStream stream(file);
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(blue, stream));
    }
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    // The two svg widgets with a text colour come before the plain ones that use the same files. A
    // tint that changed a shared drawable would therefore show in the later widgets.
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <smartcomponent title="Tinted" x="0" y="0" bg-image="mono.svg" text-color="#FF00FF00"/>
        <smartcomponent title="Black" x="0" y="20" bg-image="mono.svg"/>
        <smartcomponent title="TwoTint" x="50" y="0" bg-image="two.svg" text-color="#FF00FF00"/>
        <smartcomponent title="TwoPlain" x="50" y="20" bg-image="two.svg"/>
        <smartcomponent title="Rounded" x="0" y="40" w="40" h="40" bg-image="blue.png" rounded-corners="1"
                        rounded-corners-size="12" bg-image-corners="1"/>
        <smartcomponent title="Square" x="50" y="40" w="40" h="40" bg-image="blue.png" rounded-corners="1"
                        rounded-corners-size="12"/></components>)"))
        << Error();
    // The drawable's own size gives the component's default size.
    EXPECT_EQ(Get("Tinted").getWidth(), 20);
    EXPECT_EQ(Get("Tinted").getHeight(), 10);
    const juce::Image image = actiontest::SnapshotToPng(*mRoot, {0, 0, 100, 90}, "builder_background_images.png");
    // This point lies in the gap between "Black", which ends at x 20, and "TwoPlain", which starts
    // at x 50. No widget covers it, so it shows the root alone.
    const juce::uint32 background = image.getPixelAt(30, 25).getARGB();
    // On a black root a transparent pixel and a black one would look the same, and the two probes
    // for transparency would prove nothing.
    ASSERT_NE(background, 0xFF000000u);
    struct Probe
    {
        // Positions are those of the root. In the 20 wide svg at x 50, for example, 55 falls in
        // the black half and 65 in the green one.
        int mX;
        int mY;
        juce::uint32 mArgb;
        const char* mWhat;
    };
    const Probe probes[] = {
        {10, 5, 0xFF00FF00u, "a monochrome svg in the text colour"},
        {10, 25, background, "without a text colour the black is transparent"},
        {55, 5, 0xFF00FF00u, "the black half of a second svg tinted"},
        {65, 25, 0xFF00FF00u, "its own green half stays green after another widget's tint"},
        {55, 25, background, "its black half transparent without a text colour"},
        {20, 60, 0xFF0000FFu, "the image inside the rounded shape"},
        {50 + 1, 40 + 1, 0xFF0000FFu, "without bg-image-corners the corner is the image's"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(image.getPixelAt(p.mX, p.mY).getARGB(), p.mArgb) << p.mWhat;
    // One pixel in from the corner of a shape with a radius of 12 is well outside the curve. The
    // probe at 51, 41 has the same offset in "Square", where the image does fill the corner.
    EXPECT_NE(image.getPixelAt(1, 41).getARGB(), 0xFF0000FFu) << "the corner outside the rounded shape";

    // A missing svg is still an error naming the file.
    NewRoot();
    EXPECT_FALSE(
        Build(R"(<components x="0" y="0"><smartcomponent title="W" x="0" y="0" bg-image="gone.svg"/></components>)"));
    EXPECT_NE(Error().find("Can't find background image gone.svg for component W"), std::string::npos) << Error();
}

TEST_F(BuilderSectionsTest, TheBuilderKeepsTheMissingSamplePopup)
{
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><smartcomponent title="Other" x="0" y="0" w="10" h="10"/></components>)"))
        << Error();
    // A tree without such a popup gives null, so callers have to check the pointer before they use
    // it.
    EXPECT_EQ(mBuilder->GetSampleMissingPopup(), nullptr);
    NewRoot();
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><sample-missing-popup title="SampleMissingPopup" x="0" y="0" w="300" h="200">
        <smartcomponent title="SampleMissingPopup Top" x="0" y="0" w="300" h="40"/>
        <smartcomponent title="SampleMissingPopup Bottom" x="0" y="160" w="300" h="40">
          <button title="SampleMissingPopup Ok Button" x="0" y="0" w="40" h="20"/></smartcomponent>
        </sample-missing-popup></components>)"))
        << Error();
    auto* popup = mBuilder->GetSampleMissingPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup, &Get<Vorlake::JuceVorlakeLib::SampleMissingPopup>("SampleMissingPopup"));
    // The popup belongs to the tree: once it goes, the builder does not name it.
    mRoot->DeleteSmartChild(popup);
    // The local pointer is stale from here on, so only the answer of the builder is looked at. A
    // builder that kept the address would hand out a deleted widget.
    EXPECT_EQ(mBuilder->GetSampleMissingPopup(), nullptr);
}

TEST_F(BuilderSectionsTest, AResizerThatIsOnKeepsItsSizeOverAResolutionChange)
{
    using Vorlake::JuceVorlakeLib::WindowResizerButton;
    ASSERT_TRUE(Build(R"(<resolutions zoom="content"><r name="100%" path="100%" w="400" h="300"/>
        <r name="50%" path="50%" w="200" h="150"/></resolutions><components x="0" y="0">
        <windowresizerbutton title="R" x="0" y="0" w="40" h="20" toggle="1" height-resize="100"/></components>)"))
        << Error();
    // Fixes the display scale at 1, so that the height of the root can be compared directly with
    // the figures of the resolutions.
    mBuilder->mDisplayScale = 1.0f;
    mBuilder->SetResolution("100%");
    ASSERT_EQ(mRoot->getHeight(), 300);
    // Turning the button on adds its height-resize of 100 to the 300 of the resolution.
    Get<WindowResizerButton>("R").SetToggleState(true);
    ASSERT_EQ(mRoot->getHeight(), 400);
    struct Case
    {
        const char* mName;
        int mHeight;
    };
    // The extra height follows the scale of the resolution.
    for (const Case& c : {Case{"50%", 150 + 50}, Case{"100%", 300 + 100}})
    {
        // At 50% the added height is halved as well, giving 150 + 50 = 200. Back at 100% it is 300
        // + 100 = 400, so the extra is worked out afresh each time and does not pile up.
        mBuilder->SetResolution(c.mName);
        EXPECT_EQ(mRoot->getHeight(), c.mHeight) << c.mName;
    }
    // A resizer that is gone is no longer told.
    mRoot->DeleteSmartChild(&Get("R"));
    mBuilder->SetResolution("50%");
    // The plain height of the resolution, with no extra. The builder must drop a deleted resizer
    // from those it tells, otherwise this change would call into a widget that no longer exists.
    EXPECT_EQ(mRoot->getHeight(), 150);
}

} // namespace
