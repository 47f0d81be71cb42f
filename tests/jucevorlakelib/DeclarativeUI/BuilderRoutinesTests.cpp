// The routines around the build: popup button callbacks, the bank rename and
// its refusal message, the debug tool window's close routine, and what the
// plug-in hands the builder (MIDI assignment table, instrument catalogue,
// the look-and-feel section of the main UI, the cached toolbar buttons).
#include "UIBuilderFixture.h"
#include "UiLogCapture.h"

#include "DeclarativeUI/Builder/PopupRoutines.h"
#include "Preset/IPresetManager.h"
#include "VorlakeImageManager.h"
#include "widgets/Button.h"

#include "basictools/Resources.h"

#include <stdexcept>
#include <vector>

namespace
{
using namespace uibuildertest;

TEST(PopupCallbacksTest, ButtonsPassTheirTextsOnAndAccept)
{
    std::vector<std::string> seen;
    const auto validation = [&](const std::string& inText) {
        seen.push_back(inText);
        return inText == "ok";
    };
    // The callback trims the typed text before it asks the validator. Three blanks reach it as an
    // empty text, which is not "ok", so the validator's false comes back as the callback's own
    // result.
    EXPECT_FALSE(OnTextInputPopupOk("   ", validation));
    // An empty std::function means there is nothing to check, so the text is accepted as it is.
    // This call leaves no entry in seen.
    EXPECT_TRUE(OnTextInputPopupOk("  \tanything", {}));
    EXPECT_FALSE(OnTextInputPopupOk("  \tnope \n", validation));
    EXPECT_TRUE(OnTextInputPopupOk(" ok ", validation));
    // Three entries for four calls: one for each call that had a validator, in call order. "nope"
    // shows the tab, the blanks and the newline taken off at both ends.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "nope", "ok"}));

    std::vector<std::string> completed;
    const auto completion = [&](const std::string& inText) { completed.push_back(inText); };
    // With nothing chosen, the second argument stands in and is what the completion receives. A
    // real choice, as in the next call, wins over that default.
    EXPECT_TRUE(OnComboBoxPopupOk("", "Default", completion));
    EXPECT_TRUE(OnComboBoxPopupOk("Chosen", "Default", completion));
    EXPECT_EQ(completed, (std::vector<std::string>{"Default", "Chosen"}));

    int cancels = 0;
    EXPECT_TRUE(OnTextInputRequestCancel([&] { ++cancels; }));
    // Cancelling is accepted with no callback to run, and the counter stays at 1 from the call
    // before.
    EXPECT_TRUE(OnTextInputRequestCancel({}));
    EXPECT_EQ(cancels, 1);

    class Progress : public IProgressPopup
    {
    public:
        void SetCancelled(bool inCancelled) override { mCancelled = inCancelled; }
        std::function<void()> GetCancelCallback() const override { return mCallback; }
        void ClosePopup() override { mOpen = false; }
        bool mCancelled = false;
        bool mOpen = true;
        std::function<void()> mCallback;
    } progress;
    EXPECT_TRUE(OnProgressPopupCancel(progress));
    // The cancelled mark and the closing must both happen even though no cancel callback is set
    // yet.
    EXPECT_TRUE(progress.mCancelled);
    EXPECT_FALSE(progress.mOpen);
    progress.mCallback = [&] { ++cancels; };
    OnProgressPopupCancel(progress);
    // The counter is shared with the text input checks above, which left it at 1. A value of 2
    // therefore means the progress callback ran exactly once.
    EXPECT_EQ(cancels, 2);
}

// Records every question and every rename the routine sends it, so the test can tell a refused
// rename from one that was never asked about. It refuses a single destination name, "Factory", and
// accepts all others.
class Banks : public IBankRenameController
{
public:
    std::string GetCurrentPresetValue() const override { return "Preset 7"; }
    bool ValidateSaveDestination(const SaveDescription& inDestination, const SaveDescription& inSource,
                                 std::string& outRefusal) override
    {
        // Written as source>destination, then the preset value of the destination. "Mine>Better
        // Preset 7" thus shows that the routine filled the destination with both the new bank name
        // and the value from GetCurrentPresetValue.
        mAsked.push_back(inSource.mBankName + ">" + inDestination.mBankName + " " + inDestination.mCurrentPresetValue);
        if (inDestination.mBankName == "Factory")
        {
            // The reason is written only on refusal. The test later expects this exact sentence as
            // the message of the popup.
            outRefusal = "A bank of that name exists.";
            return false;
        }
        return true;
    }
    void RenameBank(const std::string& inFrom, const std::string& inTo) override
    {
        mRenamed.push_back(inFrom + ">" + inTo);
    }
    std::vector<std::string> mAsked;
    std::vector<std::string> mRenamed;
};

TEST_F(UIBuilderTest, ABankRenameRefusalShowsWhyAndTheInputPopupStillAccepts)
{
    // The popup starts hidden, so its visibility later tells whether a refusal was shown. It is
    // given a title, a message and two buttons because the checks below read or change each of
    // these parts.
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><message-popup title="MessagePopup" x="0" y="0" w="300" h="150" hide="1">
        <smartcomponent title="MessagePopup Title" x="10" y="5" w="280" h="20"/>
        <smartcomponent title="MessagePopup Message" x="10" y="30" w="280" h="70"/>
        <button title="MessagePopup Buttons 1" x="200" y="110" w="90" h="30"/>
        <button title="MessagePopup Buttons 2" x="100" y="110" w="90" h="30"/></message-popup></components>)"))
        << Error();
    Banks banks;
    MessagePopup& popup = Get<MessagePopup>("MessagePopup");
    // Leaves a second button and an old message behind, as an earlier use of the same popup would.
    // The refusal must replace both, which the checks on the message text and on button 1 confirm.
    popup.SetButton(
        1, "Extra", [] { return true; }, true);
    popup.SetMessageText("old text");

    // The accepted path: the controller is asked first, then told to rename, and the message popup
    // is not touched.
    EXPECT_TRUE(RenameBank(&banks, &popup, "Mine", "Better"));
    EXPECT_EQ(banks.mRenamed, std::vector<std::string>{"Mine>Better"});
    EXPECT_FALSE(popup.isVisible());

    // The result is true although the bank was not renamed. It answers the input popup, which has
    // done its work, while the refusal is reported through the message popup. A list still one
    // entry long shows that RenameBank of the controller was not called again.
    EXPECT_TRUE(RenameBank(&banks, &popup, "Mine", "Factory"));
    EXPECT_EQ(banks.mRenamed.size(), 1u);
    EXPECT_EQ(banks.mAsked, (std::vector<std::string>{"Mine>Better Preset 7", "Mine>Factory Preset 7"}));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(popup.GetTitleText(), "Operation canceled");
    EXPECT_EQ(popup.GetMessageText(), "A bank of that name exists.");
    EXPECT_EQ(popup.GetType(), MessagePopup::kInformationKind);
    EXPECT_EQ(popup.GetButtonText(0), "Ok");
    EXPECT_FALSE(popup.IsButtonShown(1));
    popup.ClickButton(0);
    // Runs the message loop for 50 ms, so that whatever the click posted is handled before the
    // visibility is read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(popup.isVisible());

    // Without a controller there is nobody to ask or to carry out the rename, and the routine
    // answers false instead of using the pointer.
    EXPECT_FALSE(RenameBank(nullptr, &popup, "Mine", "Better"));
}

TEST_F(UIBuilderTest, ClosingTheDebugWindowTakesItsListenerOffEveryComponent)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="B" x="0" y="0" w="10" h="10"/></components>)"))
        << Error();
    int opened = 0;
    std::vector<bool> flags;
    // Declared ahead of the factory because each window keeps a reference to it and the builder
    // puts its address on the components. It has to outlive both uses.
    ISmartComponentListener listener("debug");
    // The builder, not the tool, puts the tool's listener on the components.
    struct Window : UIBuilder::IDebugToolWindow
    {
        Window(std::function<void()> inClose, ISmartComponentListener& ioListener)
            : mClose(std::move(inClose)), mListener(ioListener)
        {
        }
        ISmartComponentListener* GetSelectionListener() override { return &mListener; }
        std::function<void()> mClose;
        ISmartComponentListener& mListener;
    };
    // The factory is registered on the class and not on one builder, and it captures locals of
    // this test by reference. It must be taken out again before the test returns, which the empty
    // registration at the end does.
    UIBuilder::RegisterDebugWindowFactory([&](UIBuilder&, std::function<void()> inClose, bool inFlag) {
        ++opened;
        flags.push_back(inFlag);
        return std::make_unique<Window>(std::move(inClose), listener);
    });
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow(true));
    // A second open while the window is up succeeds without calling the factory. The count stays
    // at 1, and the omitted flag of this call adds nothing to the list of flags.
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow());
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(flags, std::vector<bool>{true}) << "the opener's flag reaches the tool";
    EXPECT_EQ(Get("A").GetListeners().count(&listener), 1u);
    EXPECT_EQ(Get("B").GetListeners().count(&listener), 1u);
    Get("B").SetSelected(true);
    const juce::Image selected = Get("B").createComponentSnapshot({0, 0, 10, 10}, true, 1.0f);
    // Selecting B while the listener is attached draws a frame whose corner pixel is strongly red.
    // This is the reference for the picture taken after closing, where the same pixel must be
    // below the same threshold.
    ASSERT_GT(selected.getPixelAt(0, 0).getRed(), 0x80);

    // The window's close button runs the routine it was given.
    auto* window = static_cast<Window*>(mBuilder->GetDebugToolWindow());
    // A copy is called and not the member itself. The routine makes the builder give up the
    // window, and mClose belongs to that window, so the callable would otherwise go away while it
    // is still running.
    const std::function<void()> close = window->mClose;
    close();
    EXPECT_EQ(mBuilder->GetDebugToolWindow(), nullptr);
    EXPECT_EQ(Get("A").GetListeners().count(&listener), 0u);
    EXPECT_EQ(Get("B").GetListeners().count(&listener), 0u);
    // The selection frame is gone from the picture.
    const juce::Image after = Get("B").createComponentSnapshot({0, 0, 10, 10}, true, 1.0f);
    EXPECT_LT(after.getPixelAt(0, 0).getRed(), 0x80);
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow());
    // After a close the next open builds a new window through the factory. Its flag is false, the
    // value the builder passes when the caller gives none, and the listener is back on the
    // components.
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(flags.back(), false);
    EXPECT_EQ(Get("A").GetListeners().count(&listener), 1u);
    mBuilder->CloseDebugToolWindow();
    // Takes out the factory whose captures end with this test. With no factory registered, opening
    // reports false.
    UIBuilder::RegisterDebugWindowFactory({});
    EXPECT_FALSE(mBuilder->OpenDebugToolWindow());
}

TEST_F(UIBuilderTest, TheMidiAssignmentTableMustHaveTheControllerSize)
{
    class Manager : public IMidiAssignmentManager
    {
    public:
        Manager(int inChannels, int inControllers) : mChannels(inChannels), mControllers(inControllers) {}
        bool CheckAssignmentTableSize(int inChannels, int inControllers) const override
        {
            // Both figures must match exactly. A table that is larger than asked for is refused
            // just like a smaller one.
            return inChannels == mChannels && inControllers == mControllers;
        }
        int mChannels;
        int mControllers;
    };
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    // The channel count equals that of the accepted table below and only the controller count
    // differs, 128 against 130. The refusal therefore comes from the controller figure alone.
    Manager wrong(16, 128);
    EXPECT_EQ(MessageOf([&] { mBuilder->SetMidiAssignmentManager(&wrong); }),
              "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    // The refused manager is not kept: the check comes before the pointer is stored, so the
    // builder still has none.
    EXPECT_EQ(mBuilder->GetMidiAssignmentManager(), nullptr);
    Manager right(16, 130);
    mBuilder->SetMidiAssignmentManager(&right);
    EXPECT_EQ(mBuilder->GetMidiAssignmentManager(), &right);

    // Handed to the constructor, the wrong table leaves no builder at all.
    mBuilder.reset();
    EXPECT_EQ(MessageOf([&] { TestBuilder refused(mRoot.get(), mModel, 0, nullptr, &wrong); }),
              "MidiAssignmentConfig NbChannels/kNbControllersPerChannel not linked to values on VST3 side");
    TestBuilder accepted(mRoot.get(), mModel, 0, nullptr, &right);
    EXPECT_EQ(accepted.GetMidiAssignmentManager(), &right);
}

TEST_F(UIBuilderTest, TheConstructorsPresetManagerServesTheWidgetsAndTheBuild)
{
    class Presets : public Vorlake::JuceVorlakeLib::IPresetManager
    {
    public:
        Presets() : IPresetManager(nullptr) {}
    } presets;
    const std::string path = Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/></rootnode>");
    TestBuilder builder(mRoot.get(), mModel, 0, &presets, nullptr);
    EXPECT_EQ(builder.GetPresetManager(), &presets);
    EXPECT_EQ(builder.GetShared().mPresetManager, &presets) << "the widgets' way to it";
    // The flag is raised by hand, as if the manager had asked for a rebuild. The build has to
    // lower it again.
    presets.SetBuildPending(true);
    ASSERT_TRUE(builder.BuildUI(path, {}, {}, true, nullptr)) << builder.GetLastError();
    EXPECT_FALSE(presets.IsBuildPending()) << "the build it asked for is over";
}

TEST_F(UIBuilderTest, InstrumentCountsOfTheMainUi)
{
    // Gives out the numbers of the current case as texts, as the builder has to parse them. Number
    // 1 has three variations, number 2 has two and every other number has none.
    class Catalogue : public IInstrumentCatalogue
    {
    public:
        std::vector<std::string> GetInstrumentNumbers() const override { return mNumbers; }
        int GetVariationCount(int inNumber) const override { return inNumber == 1 ? 3 : inNumber == 2 ? 2 : 0; }
        std::vector<std::string> mNumbers;
    } catalogue;
    struct Case
    {
        std::vector<std::string> mNumbers;
        int mSlot;
        // Expected INSTRUMENTS_NB, or -1 where the constant must not be defined. The list 1, 2, 2
        // gives 4, its three entries and one more, and an empty list gives 1.
        double mInstruments;
        // Expected VARIATIONS_NB. For 1, 2, 2 it is 6: one for number 0, three for number 1 and
        // two for number 2, whose repetition adds nothing. For 5 it is 2, since both 0 and 5 have
        // no variations and count as one each.
        double mVariations;
        const char* mError;
    };
    // Distinct numbers with 0 count once each; a number without variations counts as one.
    const Case cases[] = {
        {{"1", "2", "2"}, 0, 4, 6, ""},
        {{}, 0, 1, 1, ""},
        {{"5"}, 0, 2, 2, ""},
        {{"1"}, 1, -1, -1, ""},
        {{"x"}, 0, -1, -1, "invalid stoi argument"},
    };
    for (const Case& c : cases)
    {
        catalogue.mNumbers = c.mNumbers;
        NewRoot();
        const std::string path = Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/></rootnode>");
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, c.mSlot);
        mBuilder->SetInstrumentCatalogue(&catalogue);
        // A number that is no number makes the build fail with the text of the parser in its last
        // error. It does not escape from BuildUI as an exception.
        EXPECT_EQ(mBuilder->BuildUI(path, {}, {}, false, nullptr), *c.mError == 0) << Error();
        EXPECT_NE(mBuilder->GetLastError().find(c.mError), std::string::npos) << Error();
        if (*c.mError != 0)
            continue;
        const auto& constants = mBuilder->GetShared().mDoubleConstants;
        const double* instruments = constants.Find("INSTRUMENTS_NB");
        const double* variations = constants.Find("VARIATIONS_NB");
        // Find gives null for a constant that was not set, and -1 stands for that here. Real
        // counts start at 1, so the two cannot be confused. Slot 1 is the case that must have
        // neither constant.
        EXPECT_EQ(instruments ? *instruments : -1, c.mInstruments) << c.mSlot;
        EXPECT_EQ(variations ? *variations : -1, c.mVariations) << c.mSlot;
    }
}

TEST_F(UIBuilderTest, OnlyTheMainUiReadsTheLookAndFeelSection)
{
    const std::string body = R"(<lookandfeel><colour name="NoSuchColour" value="#102030"/></lookandfeel>
        <components x="0" y="0"/>)";
    // The unknown colour serves as a probe: reading the section fails the build. Success in slot 1
    // shows that the section was passed over, and the failure in slot 0 that it was read.
    EXPECT_TRUE(Build(body, 0, 1)) << Error();
    NewRoot();
    EXPECT_FALSE(Build(body, 0, 0));
    EXPECT_NE(Error().find("NoSuchColour"), std::string::npos) << Error();
}

// An image named through the shared folder token loads in any GUI: the
// builder sets up the image manager's resource roots when it is made.
TEST_F(UIBuilderTest, ImagesOfTheSharedFolderLoadFromTheFirstBuild)
{
    const fs::path resources = mFolder / "data" / "resources";
    fs::create_directories(resources);
    fs::create_directories(mFolder / "data" / "Shared" / "images");
    {
        // The inner block closes the stream before the build starts, so the picture is completely
        // on disk when the image manager opens it.
        juce::Image green(juce::Image::ARGB, 6, 4, true);
        green.clear(green.getBounds(), juce::Colours::green);
        juce::FileOutputStream out(juce::File((mFolder / "data" / "Shared" / "images" / "pad.png").string()));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(green, out));
    }
    Vorlake::Resources* folders = Vorlake::Resources::GetInstance();
    // The resources folder belongs to one shared instance that other tests use as well. It is put
    // back before the first assertion on the build, because a failed assertion leaves the test at
    // once.
    const std::string saved = folders->GetResourcesFolder();
    folders->SetResourcesFolder(resources.string());
    // The token has to lead to the Shared folder next to the resources folder, here data/Shared
    // beside data/resources.
    const bool built = Build(R"(<components x="0" y="0"><smartcomponent title="S" x="0" y="0" w="6" h="4"
        bg-image="__SHARED__/images/pad.png"/></components>)");
    folders->SetResourcesFolder(saved);
    ASSERT_TRUE(built) << Error();
    const juce::Image image = Get("S").FindNamedImage("bg-image");
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colours::green);
}

TEST_F(UIBuilderTest, ABackgroundImageIsLoggedAndCountedInTheImagesTime)
{
    // Large enough that its decoding takes well over the millisecond the
    // builder's line counts in.
    const std::string path = (mFolder / "big.png").string();
    {
        // Random pixels hardly compress, so the decoder has to work through all 2.25 million of
        // them. The fixed seed gives the same picture on every run.
        juce::Image noise(juce::Image::ARGB, 1500, 1500, false);
        juce::Random random(7);
        for (int y = 0; y < noise.getHeight(); ++y)
            for (int x = 0; x < noise.getWidth(); ++x)
                noise.setPixelAt(x, y, juce::Colour(static_cast<juce::uint32>(random.nextInt()) | 0xFF000000u));
        juce::FileOutputStream out{juce::File(path)};
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(noise, out));
    }
    uitest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogInfo);
    CLog::GetInstance()->SetCategoryLevel("timing", kLogInfo);
    // Empties the image manager first, so that the picture is read from the file during this build
    // and the load line appears in the log.
    Vorlake::JuceVorlakeLib::VorlakeImageManager::GetInstance()->Clear();
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="S" x="0" y="0" w="60" h="40" bg-image=")" +
                      path + R"("/></components>)"))
        << Error();
    ASSERT_TRUE(Get("S").FindNamedImage("bg-image").isValid());
    EXPECT_NE(log.Find("[VorlakeImageManager] Load image from file " + path), "");
    const std::string line = log.Find("[IMAGES] BuildUI Loading time : ");
    ASSERT_NE(line, "");
    // Skips the three characters of the separator. std::stoi then reads the leading digits and
    // stops at whatever follows the figure.
    const std::string figure = line.substr(line.find(" : ") + 3);
    EXPECT_GT(std::stoi(figure), 0) << line;
}

// In this library's test program a build caches no toolbar component; the
// cache is filled when asked for, each title only with its class.
TEST_F(UIBuilderTest, ToolbarButtonsAreCachedOnlyWithTheirClass)
{
    // The test builder makes a plain widget for the toolbar's tag; the
    // toolbar's button is registered before the build.
    const std::string path = Write("gui.xml", R"(<rootnode><components x="0" y="0">
        <smartcomponent title="Toolbar_Preset_Lib" x="0" y="0" w="10" h="10"/>
        <browser_toolbar_preset title="ToolbarPreset" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="searchbar" x="0" y="0" w="10" h="10"/></components></rootnode>)");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    Vorlake::JuceVorlakeLib::Button button("All Sounds Button", false);
    // The map holds a plain pointer to a button on the stack of this test, which the widget tree
    // does not own. The entry has to be erased at the end, because the builder lives on in the
    // fixture after the button is gone.
    mBuilder->GetShared().mComponents.insert_or_assign("All Sounds Button", &button);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << Error();
    ASSERT_EQ(mBuilder->FindComponent("All Sounds Button"), &button);
    EXPECT_EQ(mBuilder->GetCachedToolbarComponent("All Sounds Button"), nullptr) << "cached by the build";
    mBuilder->CacheToolbarComponents();
    EXPECT_EQ(mBuilder->GetCachedToolbarComponent("All Sounds Button"), &button);
    // The first three titles exist but belong to widgets of another class, and the last one is in
    // no tree at all. Both situations give null.
    for (const char* other : {"Toolbar_Preset_Lib", "ToolbarPreset", "searchbar", "Tags List"})
        EXPECT_EQ(mBuilder->GetCachedToolbarComponent(other), nullptr) << other;
    mBuilder->GetShared().mComponents.erase("All Sounds Button");
}

// A builder without a parameter model of its own: names are numbers.
class NumericNamesBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    // Goes past the override of the test builder to the one in UIBuilder, so the tests below see
    // the base reading of a name.
    unsigned GetParameterIdFromName(std::string_view inTitle, std::string_view inName, bool& ioInternal) override
    {
        return UIBuilder::GetParameterIdFromName(inTitle, inName, ioInternal);
    }
};

TEST_F(UIBuilderTest, TheBaseBuilderReadsParameterNamesAsNumbers)
{
    NumericNamesBuilder builder(nullptr, mModel);
    bool internal = false;
    struct Case
    {
        const char* mName;
        int mId;
    };
    // The name is read like std::stoi does it: leading white space, an optional sign, then digits
    // up to the first other character. " 42abc" gives 42 and "\t 9 x" gives 9. The result is
    // unsigned, so -1 comes back wrapped and the cast restores it.
    for (const Case& c : {Case{" 42abc", 42}, Case{"7", 7}, Case{"+3", 3}, Case{"-1", -1}, Case{"\t 9 x", 9}})
        EXPECT_EQ(static_cast<int>(builder.GetParameterIdFromName("K", c.mName, internal)), c.mId) << c.mName;
    // Names the type of the exception along with its text, since the two kinds are to be told
    // apart: no digits at all, or a number that does not fit an int.
    const auto message = [&](const char* inName) {
        try
        {
            builder.GetParameterIdFromName("K", inName, internal);
        }
        catch (const std::invalid_argument& error)
        {
            return std::string("invalid_argument: ") + error.what();
        }
        catch (const std::out_of_range& error)
        {
            return std::string("out_of_range: ") + error.what();
        }
        return std::string("no exception");
    };
    EXPECT_EQ(message("Foo"), "invalid_argument: invalid stoi argument");
    EXPECT_EQ(message(""), "invalid_argument: invalid stoi argument");
    EXPECT_EQ(message("99999999999"), "out_of_range: stoi argument out of range");

    // In a build, strict or not, a name the reader refuses ends the build
    // with its error, naming the name and the widget: taken as "not found", a
    // lenient build would pass over it and leave the widget unbound.
    const struct
    {
        const char* mName;
        int mFlags;
        int mId;
        const char* mError;
    } cases[] = {
        {"3", 0, 3, ""},
        {" 4", 0, 4, ""},
        {"5th", 0, 5, ""},
        {"6", BuildFlag::StrictParameters, 6, ""},
        {"Foo", 0, 0, "invalid stoi argument"},
        {"Foo", BuildFlag::StrictParameters, 0, "invalid stoi argument"},
        {"", 0, 0, "invalid stoi argument"},
        {"99999999999", 0, 0, "stoi argument out of range"},
        {"-99999999999", BuildFlag::StrictParameters, 0, "stoi argument out of range"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("param=\"") + c.mName + "\"");
        NewRoot();
        const bool built = Build<NumericNamesBuilder>(
            std::string(R"(<components x="0" y="0"><knob title="K" x="0" y="0" w="10" h="10" param=")") + c.mName +
                R"("/></components>)",
            c.mFlags);
        if (*c.mError == '\0')
        {
            ASSERT_TRUE(built) << Error();
            // Stops the test if the knob was not bound, as the next line indexes the first entry.
            ASSERT_EQ(Get<IViewControlled>("K").GetEntries().size(), 1u);
            EXPECT_EQ(Get<IViewControlled>("K").GetEntries()[0].mParamId, c.mId);
            continue;
        }
        // For "Foo" the complete error is: [XML] Error on parse file gui.xml : invalid stoi
        // argument (param "Foo" of K). The cases with and without StrictParameters expect the same
        // form.
        EXPECT_FALSE(built);
        // The reader's text, then the name and the widget it belongs to.
        EXPECT_EQ(Error(),
                  std::string("[XML] Error on parse file gui.xml : ") + c.mError + " (param \"" + c.mName + "\" of K)");
    }
}

} // namespace
