// The UI builder end to end: GUI files written to a temporary folder are built
// against a small parameter model, and the tests look at the widget tree, the
// parameter values, the connections and the pixels that result.
#include "UIBuilderFixture.h"
#include "UiLogCapture.h"

#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/Builder/IdlePageBuilder.h"
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "Preset/InstrumentCatalog.h"
#include "PresetBrowser/DropPresetComponent.h"
#include "VorlakeImageManager.h"
#include "actions/Expression.h"
#include "tests/support/MessagePopupParts.h"
#include "widgets/Button.h"
#include "widgets/Slider.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include "basictools/Log.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <typeinfo>

namespace
{
using namespace uibuildertest;

TEST(FactoryTagsTest, TheTextMustMatchAfterAHashHit)
{
    struct Case
    {
        const char* mTag;
        bool mWidget;
        bool mAction;
    };
    const Case cases[] = {
        {"knob", true, false},           {"lfoscreen", true, false},       {"lh-screen", false, false},
        {"MCBFileBrowser", true, false}, {"mcbfilebrowser", false, false}, {"", false, false},
        {"tabbed_group", false, true},   {"multi_connect", false, false},  {"layout", false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(FindWidgetTag(c.mTag) != nullptr, c.mWidget) << c.mTag;
        EXPECT_EQ(FindActionTag(c.mTag) != nullptr, c.mAction) << c.mTag;
    }
    EXPECT_FALSE(FindWidgetTag("knob")->mBuildsChildren);
    EXPECT_TRUE(FindWidgetTag("smartcomponent")->mBuildsChildren);
}

TEST_F(UIBuilderTest, LookalikeAndUnbuiltTagsEndInNodeNotExisting)
{
    // Filter models the library has no screen for have no tag either: a file
    // naming them fails instead of showing a stand-in.
    for (const std::string tag : {"lh-screen", "filterscreen_ladder", "filterscreen_svf"})
    {
        SCOPED_TRACE(tag);
        NewRoot();
        EXPECT_FALSE(Build(R"(<components x="0" y="0"><smartcomponent title="Main" x="0" y="0" w="10" h="10"><)" + tag +
                           R"( title="S" x="0" y="0" w="10" h="10"/></smartcomponent></components>)"));
        EXPECT_NE(Error().find("[XML]     (1) Node not existing " + tag + " title = S"), std::string::npos) << Error();
        EXPECT_EQ(FindWidgetTag(tag), nullptr);
    }
}

// Any builder, whoever made it and whatever ran before it, creates the widget
// of every tag of its table: none is left to an empty stand-in.
TEST_F(UIBuilderTest, EveryTableTagHasItsCreatorOnceABuilderExists)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <button title="B" x="0" y="0" w="10" h="10"/>
        <knob title="K" x="0" y="0" w="10" h="10" param="P1"/>
        <toplevel title="T" x="0" y="0" w="10" h="10"/>
        <label title="L" x="0" y="0" w="10" h="10"/></components>)"))
        << Error();
    for (const FactoryTag& tag : FactoryTagTables::kWidgetTags)
        EXPECT_TRUE(UIBuilder::HasWidgetCreator(tag.mText)) << tag.mText;
    EXPECT_NE(dynamic_cast<Vorlake::JuceVorlakeLib::Button*>(&Get("B")), nullptr);
    EXPECT_NE(dynamic_cast<Vorlake::JuceVorlakeLib::Slider*>(&Get("K")), nullptr);
    EXPECT_NE(dynamic_cast<ATopLevelComponent*>(&Get("T")), nullptr);
    EXPECT_EQ(typeid(Get("L")), typeid(SmartComponent));
}

// Any builder, whoever made it, creates the real action of every action tag
// of its table (the tab groups and the notifier the factory builds itself).
// A tag that has lost its creator fails the build by its name: an empty
// action in its place would let the build report success.
TEST_F(UIBuilderTest, EveryActionTagHasItsCreatorAndOneWithoutFailsTheBuild)
{
    const std::string actions = R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/></components>
        <actions><expression title="X" type="int" evaluate="a * 2" a="3"/></actions>)";
    ASSERT_TRUE(Build(actions)) << Error();
    constexpr std::string_view kBuiltByTheFactory[] = {"tabbed_group", "resizable_tabbed_group", "sliding_tabbed_group",
                                                       "param_changed_notifier"};
    for (const FactoryTag& tag : FactoryTagTables::kActionTags)
    {
        const bool own = std::find(std::begin(kBuiltByTheFactory), std::end(kBuiltByTheFactory), tag.mText) !=
                         std::end(kBuiltByTheFactory);
        EXPECT_EQ(UIBuilder::HasActionCreator(tag.mText), !own) << tag.mText;
    }
    EXPECT_NE(dynamic_cast<Vorlake::JuceVorlakeLib::Expression*>(mBuilder->FindComponentListener("X")), nullptr);

    UIBuilder::RegisterActionCreator("expression", {});
    NewRoot();
    const bool built = Build(actions);
    UIBuilder::RegisterActionCreator("expression", &Vorlake::JuceVorlakeLib::Expression::Create);
    EXPECT_FALSE(built);
    EXPECT_NE(Error().find("Action expression (Expression) has no registered creator"), std::string::npos) << Error();
    NewRoot();
    EXPECT_TRUE(Build(actions)) << Error();
}

// A product or tool may register its own creator for a tag of the tables
// before its first builder exists (ctest runs each test in a process of its
// own, so none has been made here): the library's creators, registered by
// that first builder, leave it in place.
TEST_F(UIBuilderTest, CreatorsRegisteredBeforeAnyBuilderAreTheOnesUsed)
{
    UIBuilder::RegisterWidgetCreator(
        "label", [](UIBuilder&, const XmlNode&, const std::string& inTitle, bool&) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<Probe>(inTitle);
        });
    int expressions = 0;
    UIBuilder::RegisterActionCreator(
        "expression", [&expressions](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
            ++expressions;
            return Vorlake::JuceVorlakeLib::Expression::Create(ioBuilder, inNode, inTitle);
        });
    const bool built = Build(R"(<components x="0" y="0"><label title="L" x="0" y="0" w="10" h="10"/></components>
        <actions><expression title="X" type="int" evaluate="a * 2" a="3"/></actions>)");
    // The library's own again, for the tests that run after this one.
    UIBuilder::RegisterWidgetCreator(
        "label", [](UIBuilder&, const XmlNode&, const std::string& inTitle, bool&) -> std::unique_ptr<SmartComponent> {
            return std::make_unique<SmartComponent>(inTitle);
        });
    UIBuilder::RegisterActionCreator("expression", &Vorlake::JuceVorlakeLib::Expression::Create);
    ASSERT_TRUE(built) << Error();
    EXPECT_NE(dynamic_cast<Probe*>(&Get("L")), nullptr);
    EXPECT_EQ(expressions, 1);
}

TEST_F(UIBuilderTest, ABuilderStartsStandaloneOnlyInsideAStandaloneApplication)
{
    const auto saved = juce::JUCEApplicationBase::createInstance;
    for (const bool application : {false, true})
    {
        // What the toolkit's application start-up sets in a program of its own.
        juce::JUCEApplicationBase::createInstance =
            application ? +[]() -> juce::JUCEApplicationBase* { return nullptr; }
                        : nullptr;
        TestBuilder builder(mRoot.get(), mModel, 0);
        juce::JUCEApplicationBase::createInstance = saved;
        EXPECT_EQ(builder.GetShared().mStandalone, application) << application;
    }
}

// An instrument builder that brings one widget of its own.
class InstrumentBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;
    int mAsked = 0;

protected:
    std::unique_ptr<SmartComponent> CreateInstrumentComponent(const XmlNode& inNode, const std::string& inTitle,
                                                              bool& ioBuildChildren) override
    {
        ++mAsked;
        if (XmlName(&inNode) != "instrument-widget")
            return TestBuilder::CreateInstrumentComponent(inNode, inTitle, ioBuildChildren);
        ioBuildChildren = false;
        return std::make_unique<Probe>(inTitle);
    }
};

TEST_F(UIBuilderTest, TheInstrumentHookServesOnlyItsInstruments)
{
    namespace Catalog = Vorlake::JuceVorlakeLib::InstrumentCatalog;
    const struct
    {
        const char* mCase;
        std::string mInstrument;
        const char* mTag;
        bool mBuilds;
        bool mAsked;
    } cases[] = {
        {"this product", "", "instrument-widget", false, false},
        {"this product, own widget", "", "probe", true, false},
        {"first hooked instrument", Catalog::GetFullName(47, true), "instrument-widget", true, true},
        {"last hooked instrument", Catalog::GetFullName(101, true), "instrument-widget", true, true},
        {"hooked instrument, product widget", Catalog::GetFullName(47, true), "probe", false, true},
        {"other instrument", Catalog::GetFullName(48, true), "instrument-widget", false, false},
        {"unknown name", "Nothing Like It", "probe", true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mCase);
        NewRoot();
        const std::string tag = c.mTag;
        const bool built =
            Build<InstrumentBuilder>("<components x=\"0\" y=\"0\"><" + tag +
                                         R"( title="W" x="0" y="0" w="10" h="10"><smartcomponent title="Inside" x="0"
            y="0" w="5" h="5"/></)" + tag +
                                         "></components>",
                                     0, 0, c.mInstrument);
        EXPECT_EQ(built, c.mBuilds) << Error();
        EXPECT_EQ(static_cast<InstrumentBuilder&>(*mBuilder).mAsked > 0, c.mAsked);
        if (!c.mBuilds)
            EXPECT_NE(Error().find("Node not existing " + tag + " title = W"), std::string::npos) << Error();
        else if (tag == "instrument-widget")
            EXPECT_EQ(mBuilder->FindComponent("Inside"), nullptr) << "the hook kept the children";
        else
            EXPECT_NE(mBuilder->FindComponent("Inside"), nullptr);
    }
}

TEST_F(UIBuilderTest, TheProductsWidgetsComeOnlyThroughTheHooks)
{
    // The macro widgets are the product's: an instrument that brings its own
    // widgets is asked for them, and a builder without them fails the build.
    namespace Catalog = Vorlake::JuceVorlakeLib::InstrumentCatalog;
    for (const std::string tag : {"macro-content-panel", "param-selector", "macro-name-label"})
    {
        SCOPED_TRACE(tag);
        EXPECT_EQ(FindWidgetTag(tag), nullptr);
        for (const std::string& instrument : {std::string(), Catalog::GetFullName(47, true)})
        {
            NewRoot();
            EXPECT_FALSE(
                Build<InstrumentBuilder>("<components x=\"0\" y=\"0\"><" + tag +
                                             R"( title="W" x="0" y="0" w="10" h="10" macro="1"/></components>)",
                                         0, 0, instrument));
            EXPECT_EQ(static_cast<InstrumentBuilder&>(*mBuilder).mAsked > 0, !instrument.empty());
            EXPECT_NE(Error().find("Node not existing " + tag + " title = W"), std::string::npos) << Error();
        }
    }
}

// A builder with a slider kind of its own, made by the slider hook.
class SliderHookBuilder : public TestBuilder
{
public:
    using TestBuilder::TestBuilder;

protected:
    bool CreateSliderComponent(std::unique_ptr<SmartComponent>& outComponent, const XmlNode& inNode,
                               const std::string& inTag, const std::string& inTitle) override
    {
        if (inTag != "own-slider")
            return TestBuilder::CreateSliderComponent(outComponent, inNode, inTag, inTitle);
        outComponent = std::make_unique<Probe>(inTitle);
        return true;
    }
};

TEST_F(UIBuilderTest, TheSliderHookComesBeforeTheProductHook)
{
    const struct
    {
        const char* mTag;
        bool mBuilds;
        bool mChildren;
    } cases[] = {
        // The hook's own slider reads its children itself.
        {"own-slider", true, false},
        // Not a slider: the product hook makes it, children and all.
        {"probe", true, true},
        // Neither hook knows it.
        {"no-such-slider", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mTag);
        NewRoot();
        const std::string tag = c.mTag;
        EXPECT_EQ(Build<SliderHookBuilder>("<components x=\"0\" y=\"0\"><" + tag +
                                           R"( title="W" x="0" y="0" w="10" h="10"><smartcomponent
            title="Inside" x="0" y="0" w="5" h="5"/></)" +
                                           tag + "></components>"),
                  c.mBuilds)
            << Error();
        if (!c.mBuilds)
            EXPECT_NE(Error().find("Node not existing " + tag + " title = W"), std::string::npos) << Error();
        else
            EXPECT_EQ(mBuilder->FindComponent("Inside") != nullptr, c.mChildren);
    }
}

TEST_F(UIBuilderTest, VelmoraSlotsGetAnEmptySavePopup)
{
    // Only the save widgets: the whole control set would stay registered for
    // the tests after this one, which build "knob" and "combobox" as this
    // builder's placeholders.
    Vorlake::JuceVorlakeLib::RegisterPresetSaveWidgets();
    const struct
    {
        int mSlot;
        const char* mInstrument;
        bool mStandIn;
    } cases[] = {{1, "Velmora", true}, {0, "Velmora", false}, {1, "Velmora2", false}, {2, "", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mSlot) + " " + c.mInstrument);
        NewRoot();
        Build(R"(<components x="0" y="0"><preset-save-popup title="PresetSavePopup" x="0" y="0" w="100" h="100">
                 <smartcomponent title="Inside" x="0" y="0" w="5" h="5"/></preset-save-popup></components>)",
              0, c.mSlot, c.mInstrument);
        SmartComponent* popup = mBuilder->FindComponent("PresetSavePopup");
        const bool standIn = popup != nullptr && typeid(*popup) == typeid(SmartComponent);
        EXPECT_EQ(standIn, c.mStandIn) << Error();
        if (c.mStandIn)
            EXPECT_EQ(mBuilder->FindComponent("Inside"), nullptr);
    }
}

TEST_F(UIBuilderTest, ParamChangedNotifierIsNamedAndTimed)
{
    const struct
    {
        const char* mAttributes;
        int mInterval;
    } cases[] = {{"", 1500}, {R"(timer-interval="250.9")", 250}, {R"(timer-interval="WAIT * 2")", 80}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mAttributes);
        NewRoot();
        ASSERT_TRUE(Build(std::string(R"(<constants><double name="WAIT" value="40"/></constants>
            <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/></components>
            <actions><param_changed_notifier title="Changes" param="P1" )") +
                          c.mAttributes + "/></actions>"))
            << Error();
        auto* notifier = dynamic_cast<ParamChangedNotifier*>(mBuilder->FindComponentListener("Changes"));
        ASSERT_NE(notifier, nullptr);
        EXPECT_EQ(notifier->GetListenerName(), "Changes");
        EXPECT_EQ(notifier->GetInterval(), c.mInterval);
    }
}

// The notifier fires for the parameter it names, whether the file names one
// with "param" or several in a list.
TEST_F(UIBuilderTest, ParamChangedNotifierFiresForTheParametersItNames)
{
    const struct
    {
        const char* mNotifier;
        int mWatched;
    } cases[] = {
        {R"(<param_changed_notifier title="Changes" param="P1"/>)", 1},
        {R"(<param_changed_notifier title="Changes"><multiple_params param="P2" title="T2"/>)"
         R"(<multiple_params param="P3" title="T3"/></param_changed_notifier>)",
         3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mNotifier);
        NewRoot();
        ASSERT_TRUE(
            Build(std::string(
                      R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/></components><actions>)") +
                  c.mNotifier +
                  R"(<multi_connect signal="oneParamChanged" slot="Pong"><src name="Changes"/><dest name="A"/>)"
                  R"(</multi_connect></actions>)"))
            << Error();
        mModel.SetValue(5, 0.5f, true);
        EXPECT_EQ(Get<Probe>("A").mReceived, 0);
        mModel.SetValue(c.mWatched, 0.5f, true);
        EXPECT_EQ(Get<Probe>("A").mReceived, 1);
    }
}

TEST_F(UIBuilderTest, SlotUisGetStandInsForMainOnlyWidgets)
{
    const std::string browser = R"(<presetbrowser title="Browser" x="0" y="0" w="10" h="10">
        <knob title="Inside" x="0" y="0" w="5" h="5" param="P1"/></presetbrowser>)";
    const std::string toolbar = R"(<browser_toolbar_preset title="Toolbar" x="0" y="0" w="10" h="10"/>)";
    // The main UI builds the browser itself, which needs the plug-in's
    // browser controller (this builder has none), and takes the product's
    // own toolbar.
    EXPECT_FALSE(Build("<components x=\"0\" y=\"0\">" + browser + "</components>", 0, 0));
    EXPECT_NE(Error().find("The preset Browser Controller hasn't been created yet"), std::string::npos) << Error();
    NewRoot();
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\">" + toolbar + "</components>", 0, 0)) << Error();
    EXPECT_NE(dynamic_cast<Probe*>(mBuilder->FindComponent("Toolbar")), nullptr);
    // A slot UI gets an empty component in the browser's place, without its
    // children, and the library's toolbar.
    NewRoot();
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\">" + browser + toolbar + "</components>", 0, 1)) << Error();
    EXPECT_EQ(typeid(Get("Browser")), typeid(SmartComponent));
    EXPECT_EQ(mBuilder->FindComponent("Inside"), nullptr);
    EXPECT_EQ(dynamic_cast<Probe*>(mBuilder->FindComponent("Toolbar")), nullptr);
}

// A second read of the shared section deletes the first read's managers: the
// shared context must not keep pointing at them for the widgets built next.
TEST_F(UIBuilderTest, ASecondReadOfTheSharedSectionLeavesNoPointerToTheFirstsManagers)
{
    ASSERT_TRUE(Build(R"(<sharedcomponents><text_tooltip/></sharedcomponents><components x="0" y="0"/>)")) << Error();
    ASSERT_NE(mBuilder->GetShared().mTextTooltipManager, nullptr);
    EXPECT_TRUE(mBuilder->BuildSharedComponentsNode(nullptr));
    EXPECT_EQ(mBuilder->GetShared().mTextTooltipManager, nullptr);
    EXPECT_EQ(mBuilder->GetShared().mParamTooltipManager, nullptr);
    EXPECT_EQ(mBuilder->GetShared().mComponents.count("Message Manager"), 0u);
}

TEST_F(UIBuilderTest, TemplatesOfIncludedFilesBuildComponents)
{
    Write("tpl.xml", R"(<rootnode syntax_version="2"><templates><template-xml-file filename="inner.xml"/>
        <template id="box"><attribute name="label" type="string"/>
        <smartcomponent title="${label}" x="0" y="0" w="3" h="3"/></template></templates></rootnode>)");
    Write("inner.xml", R"(<rootnode syntax_version="2"><templates><template id="dot"><attribute name="label"
        type="string"/><smartcomponent title="${label}" x="1" y="1" w="1" h="1"/></template></templates>
        </rootnode>)");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    const std::string path = Write("gui.xml", R"(<rootnode syntax_version="2"><templates>
        <template-xml-file filename="tpl.xml"/></templates><components x="0" y="0"><template:box label="One"/>
        <template:dot label="Two"/></components></rootnode>)");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, false, nullptr)) << Error();
    EXPECT_EQ(Get("One").getWidth(), 3);
    EXPECT_EQ(Get("Two").getX(), 1);
}

TEST_F(UIBuilderTest, GeometryConstantsFollowThePreviousSibling)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <smartcomponent title="Main" x="0" y="0" w="400" h="300">
          <smartcomponent title="First" x="10" y="20" w="100" h="50"/>
          <smartcomponent title="Next" x="PXE" y="PYB" w="PXC" h="PYC"/>
          <smartcomponent title="Fill" x="0" y="PYE" w="PW" h="PH - PYE"/>
        </smartcomponent></components>)"))
        << Error();
    EXPECT_EQ(Get("Next").getBounds(), juce::Rectangle<int>(110, 20, 60, 45));
    EXPECT_EQ(Get("Fill").getBounds(), juce::Rectangle<int>(0, 65, 400, 235));
}

TEST_F(UIBuilderTest, RecordedTagsAreWrittenOnceSortedWithCommas)
{
    ASSERT_TRUE(Build(R"(<sharedcomponents><text_tooltip/></sharedcomponents>
        <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"><knob title="K1" x="0" y="0" w="10" h="10" param="P1"/><knob title="K2" x="0" y="0" w="10" h="10" param="P2"/></smartcomponent>
        <component title="G" x="0" y="0" w="10" h="10" component="label"/></components>)",
                      6))
        << Error();
    std::ifstream in(mFolder / "usedcomponents_gui.csv");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "knob,label,smartcomponent,text_tooltip,");
}

TEST_F(UIBuilderTest, MultiConnectPairsWithAndWithoutSelfConnections)
{
    struct Case
    {
        const char* mSelf;
        int mTotal;
    };
    for (const Case& c : {Case{R"(self_connection="0")", 4}, Case{"", 6}})
    {
        NewRoot();
        ASSERT_TRUE(Build(
            std::string(
                R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/><probe title="B" x="0" y="0" w="10" h="10"/><probe title="C" x="0" y="0" w="10" h="10"/>
            </components><actions><multi_connect signal="Ping" slot="Pong" )") +
            c.mSelf + R"(><src name="A"/><src name="B"/><dest name="A"/><dest name="B"/>
            <dest name="C"/></multi_connect></actions>)"))
            << Error();
        Get<Probe>("A").mPing();
        Get<Probe>("B").mPing();
        EXPECT_EQ(Get<Probe>("A").mReceived + Get<Probe>("B").mReceived + Get<Probe>("C").mReceived, c.mTotal)
            << c.mSelf;
    }
}

TEST_F(UIBuilderTest, SlotUiSkipsOnlyTheMainSlotOnlySource)
{
    ASSERT_TRUE(Build(
        R"(<components x="0" y="0"><probe title="Tutorial" x="0" y="0" w="10" h="10"/><probe title="B" x="0" y="0" w="10" h="10"/><probe title="C" x="0" y="0" w="10" h="10"/></components>
        <actions><multi_connect signal="Ping" slot="Pong"><src name="Tutorial"/><src name="B"/>
        <dest name="C"/></multi_connect></actions>)",
        0, 1))
        << Error();
    Get<Probe>("B").mPing();
    Get<Probe>("Tutorial").mPing();
    EXPECT_EQ(Get<Probe>("C").mReceived, 1);
}

TEST_F(UIBuilderTest, ConnectionErrors)
{
    struct Case
    {
        const char* mActions;
        const char* mError;
    };
    const Case cases[] = {
        {R"(<connect signal="Ping" src="A" slot="Nope" dest="B"/>)",
         "Cannot connect signal Ping from component  (A) to slot Nope for component (B)"},
        {R"(<multi_connect signal="Ping" slot="Pong"><src name="A"/></multi_connect>)",
         "[multi_connect] Missing sources or destinations"},
        {R"(<multi_connect signal="Ping" slot="Pong"><target name="A"/></multi_connect>)",
         "[multi_connect] Unknown node target, or missing name attribute"},
        {R"(<tabbed_group title="A"/>)", "Name already used for component A."},
        {R"(<tabbed_group title="G"/><tabbed_group title="G"/>)", "ComponentListener G already found."},
        {R"(<nothing title="N"/>)", "Actions - Node not existing nothing title = N"},
    };
    for (const Case& c : cases)
    {
        NewRoot();
        EXPECT_FALSE(Build(
            std::string(
                R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/><probe title="B" x="0" y="0" w="10" h="10"/></components><actions>)") +
            c.mActions + "</actions>"));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(UIBuilderTest, TabGroupPagesAndControllerErrors)
{
    const std::string components =
        R"(<components x="0" y="0"><button title="B1" x="0" y="0" w="10" h="10"/><button title="B2" x="0" y="0" w="10" h="10"/><label title="X" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="P1" x="0" y="0" w="10" h="10"/><smartcomponent title="P2" x="0" y="0" w="10" h="10"/><smartcomponent title="P3" x="0" y="0" w="10" h="10"/></components>)";
    ASSERT_TRUE(Build(components + R"(<actions><tabbed_group title="G">
        <controller control="B1" component="P1,P2," /><controller control="B2" component="P3"/>
        <controller component="P2"/><default idx="1"/></tabbed_group></actions>)"))
        << Error();
    const auto& group = dynamic_cast<TabbedGroup&>(*mBuilder->FindComponentListener("G"));
    ASSERT_EQ(group.GetPages().size(), 3u);
    EXPECT_EQ(group.GetPages()[0].mComponents.size(), 2u);
    EXPECT_EQ(group.GetPages()[2].mButton, nullptr);
    EXPECT_EQ(group.GetSelectedPage(), 1);
    EXPECT_TRUE(Get("P3").isVisible());
    EXPECT_FALSE(Get("P1").isVisible());

    NewRoot();
    EXPECT_FALSE(Build(components + R"(<actions><tabbed_group title="G"><controller control="X" component="P1"/>
        </tabbed_group></actions>)"));
    EXPECT_NE(Error().find("Controller (X) on group G should be a ButtonBase object (button, ibutton)"),
              std::string::npos)
        << Error();
    NewRoot();
    EXPECT_FALSE(Build(components + R"(<actions><tabbed_group title="G"><controller component="P1,,P2"/>
        </tabbed_group></actions>)"));
    EXPECT_NE(Error().find("[G] Mandatory component  not found."), std::string::npos) << Error();
}

TEST_F(UIBuilderTest, BindingFollowsActiveEntriesAndClampsDiscreteIndexes)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0">
        <knob title="Multi" x="0" y="0" w="10" h="10"><multiple_params param="-1"/><multiple_params param="7"/>
          <multiple_params param="9"/></knob>
        <combobox title="Box" x="0" y="0" w="10" h="10" param="Mode"/></components>)"))
        << Error();
    auto& multi = Get<IViewControlled>("Multi");
    ASSERT_EQ(multi.GetEntries().size(), 3u);
    EXPECT_FALSE(multi.GetEntries()[0].mActive);
    EXPECT_TRUE(multi.GetEntries()[1].mActive);
    EXPECT_FALSE(multi.GetEntries()[2].mActive);
    multi.SetActiveParamsValue(0.5f, true);
    EXPECT_EQ(mModel.Find(7)->mValue, 0.5f);
    EXPECT_EQ(mModel.Find(9)->mValue, 0.0f);

    auto& box = Get<IViewControlled>("Box");
    const int mode = mModel.FindId("Mode");
    struct Case
    {
        int mIndex;
        float mValue;
    };
    for (const Case& c : {Case{3, 0.75f}, Case{7, 1.0f}, Case{-2, 0.0f}})
    {
        box.SetParamDiscreteIndex(-1, c.mIndex, true);
        EXPECT_EQ(mModel.Find(mode)->mValue, c.mValue) << c.mIndex;
    }
}

TEST_F(UIBuilderTest, ParameterNamesInStrictModeAndRanges)
{
    EXPECT_FALSE(
        Build(R"(<components x="0" y="0"><knob title="K" x="0" y="0" w="10" h="10" param="Foo"/></components>)",
              BuildFlag::StrictParameters));
    EXPECT_NE(Error().find("Param id not found Foo"), std::string::npos) << Error();

    // The range bounds are expressions over the constants, not raw numbers.
    ASSERT_TRUE(Build(R"(<constants><double name="LAST" value="3"/><string name="PARAM_IDX" value="0"/></constants>
        <components x="0" y="0"><knob title="K" x="0" y="0" w="10" h="10" multi-param="PPARAM_IDX" param-idx-min="LAST - 1" param-idx-max="LAST"/>
        </components>)"))
        << Error();
    const auto& entries = Get<IViewControlled>("K").GetEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].mParamId, 2);
    EXPECT_EQ(entries[1].mParamId, 3);
}

// The components node places and sizes the root as any widget's node does:
// a bare one fails the build for its missing position; without a size the
// root keeps the one the editor gave it.
TEST_F(UIBuilderTest, TheComponentsNodePlacesAndSizesTheRoot)
{
    const struct
    {
        const char* mNode;
        juce::Rectangle<int> mBounds;
        const char* mError;
    } cases[] = {
        {"<components/>", {}, "Attribute (x) required not defined"},
        {R"(<components opengl-bg="Bg"/>)", {}, "Attribute (x) required not defined"},
        {R"(<components x="0"/>)", {}, "Attribute (y) required not defined"},
        {R"(<components x="0" y="0" w="0"/>)", {}, "Width is negative or null for component"},
        {R"(<components x="0" y="0"/>)", {0, 0, 800, 600}, ""},
        {R"(<components x="0" y="0" w="300" h="PH / 3"/>)", {0, 0, 300, 200}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mNode);
        NewRoot();
        const bool built = Build(c.mNode);
        if (*c.mError == '\0')
        {
            ASSERT_TRUE(built) << Error();
            EXPECT_EQ(mRoot->getBounds(), c.mBounds);
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(Error().rfind("[XML] Error on parse file gui.xml : ", 0), 0u) << Error();
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

class SlotWidget : public ViewControlledWithParamList
{
public:
    using ViewControlledWithParamList::ViewControlledWithParamList;
    void UpdateViewFromModel(int /*inParamId*/) override {}
};

TEST_F(UIBuilderTest, NamedSlotsBindByTitle)
{
    const std::vector<std::string> slots = {"IsRunning", "CurentPosition", "Data"};
    struct Case
    {
        std::vector<std::string> mTitles;
        std::vector<int> mIds;
        std::vector<int> mBound;
        const char* mError;
    };
    const Case cases[] = {
        {{"Data", "IsRunning"}, {5, 3}, {3, -1, 5}, ""},
        {{}, {}, {-1, -1, -1}, ""},
        {{"Data", "Data"}, {5, 6}, {-1, -1, 6}, ""},
        {{"Tempo"}, {1}, {}, "Roll : unsupported parameter Tempo"},
    };
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    SmartComponent roll("Roll");
    for (const Case& c : cases)
    {
        ParametersAttributes record;
        record.mTitles = c.mTitles;
        record.mParamIds = c.mIds;
        std::unique_ptr<SlotWidget> widget;
        EXPECT_EQ(MessageOf([&] { widget = std::make_unique<SlotWidget>(mBuilder.get(), &roll, slots, record); }),
                  c.mError);
        if (widget)
        {
            EXPECT_EQ(widget->mParameterIds, c.mBound);
            widget->OnParameterMappingChanged(7, 1);
            EXPECT_EQ(widget->mParameterIds, c.mBound);
        }
    }
}

TEST_F(UIBuilderTest, CpuMeterShowsTruncatedPercent)
{
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><cpumeter title="CPU" x="0" y="0" w="10" h="10" param="Cpu"/></components>)"))
        << Error();
    EXPECT_EQ(Get<CpuMeter>("CPU").GetText(), "23%");
    mModel.SetValue(mModel.FindId("Cpu"), 0.999f, true);
    EXPECT_EQ(Get<CpuMeter>("CPU").GetText(), "99%");
}

TEST_F(UIBuilderTest, ResolutionsPickImagesAndStoreTheSize)
{
    mRoot->setTopLeftPosition(0, 0);
    ASSERT_TRUE(Build(R"(<constants><string name="__SIZE__" param="Size"/></constants><resolutions>
        <r name="75%" path="100%" w="600" h="450"/><r name="100%" path="100%" w="800" h="600"/>
        <r name="125%" path="200%" w="1000" h="750"/></resolutions><components x="0" y="0"/>)"))
        << Error();
    struct Case
    {
        float mScale;
        const char* mName;
        const char* mImages;
        float mStored;
    };
    for (const Case& c :
         {Case{2.0f, "100%", "200%", 0.5f}, Case{1.0f, "75%", "100%", 0.0f}, Case{1.0f, "125%", "200%", 1.0f}})
    {
        mBuilder->mDisplayScale = c.mScale;
        mBuilder->SetResolution(c.mName);
        EXPECT_EQ(mBuilder->GetImageSizeFolder(), c.mImages) << c.mName;
        EXPECT_EQ(mModel.Find(mModel.FindId("Size"))->mValue, c.mStored) << c.mName;
    }
    mBuilder->SetResolution("100%");
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mUIScale, 0.8f);
    EXPECT_EQ(mRoot->getWidth(), 800);
    // A name the list lacks picks no image folder, whatever the display.
    mBuilder->mDisplayScale = 1.0f;
    mBuilder->ApplyResolutionImageSize();
    ASSERT_EQ(mBuilder->GetImageSizeFolder(), "100%");
    mBuilder->SetResolution("90%");
    mBuilder->mDisplayScale = 2.0f;
    mBuilder->ApplyResolutionImageSize();
    EXPECT_EQ(mBuilder->GetImageSizeFolder(), "100%");
    mBuilder->SetResolution("100%");
    EXPECT_FALSE(mBuilder->SelectNextResolution() && mBuilder->SelectNextResolution());
}

// A file laid out at its last resolution (the default): each size gives the
// widgets the UI scale through the root's render context, the children follow
// the root by their scale modes, and the shared look's menu font takes the
// same scale. Nothing is zoomed.
// The root's size for a name without a number, and for one the list lacks:
// each said as what it is, the root left at its size; so is selecting a name
// the list lacks (the empty name only resizes). Each line says where it was
// written.
TEST_F(UIBuilderTest, ARootSizeForAnUnusableResolutionNameIsLogged)
{
    ASSERT_TRUE(Build(R"(<resolutions><r name="50%" w="400" h="300"/><r name="100%" w="800" h="600"/>
        </resolutions><components x="0" y="0"><smartcomponent title="Panel" x="0" y="0" w="20" h="10"/></components>)"))
        << Error();
    mBuilder->SetResolution("100%");
    const struct
    {
        const char* mName;
        std::string mLine;
        bool mSelect; // through SetResolution rather than a size update
    } cases[] = {
        {"big", "Resolution big Invalid name, should be of type 90% ", false},
        {"%", "Resolution % Invalid name, should be of type 90% ", false},
        {"75%", "Resolution 75% not found in UIBuilder", false},
        {"75%", "Resolution 75% not found in UIBuilder", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mName);
        uitest::LogCapture log;
        if (c.mSelect)
            mBuilder->SetResolution(c.mName);
        else
        {
            mBuilder->GetShared().mCurrentResolution = c.mName;
            mBuilder->UpdateRootCompSize();
        }
        std::vector<uitest::LogLine> found;
        for (auto& line : log.TakeLines())
            if (line.mText.find(c.mLine) != std::string::npos)
                found.push_back(line);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].mCategory, "gui");
        EXPECT_EQ(found[0].mLevel, "error");
        // Each says where it was written.
        EXPECT_NE(found[0].mText.find("UIBuilder.cpp:"), std::string::npos) << found[0].mText;
        EXPECT_EQ(mRoot->getWidth(), 800);
    }

    // The empty name asks for no resolution: the root only takes the last
    // resolution's size, and no line says a resolution is missing.
    mBuilder->SetResolution("50%");
    ASSERT_EQ(mRoot->getWidth(), 400);
    uitest::LogCapture log;
    mBuilder->SetResolution("");
    for (const auto& line : log.TakeLines())
        EXPECT_EQ(line.mText.find("not found in UIBuilder"), std::string::npos) << line.mText;
    EXPECT_EQ(mRoot->getWidth(), 800);
    EXPECT_EQ(mRoot->getHeight(), 600);
}

// A resolution's number is read as strtol reads it: white space and a sign
// before it, and anything after it, are allowed.
TEST_F(UIBuilderTest, AResolutionNumberIsReadUpToItsFirstNonDigit)
{
    ASSERT_TRUE(Build(R"(<resolutions><r name="50x%" w="400" h="300"/><r name=" +100%" w="800" h="600"/>
        </resolutions><components x="0" y="0"><smartcomponent title="Panel" x="0" y="0" w="20" h="10"/></components>)"))
        << Error();
    mBuilder->SetResolution(" +100%");
    EXPECT_EQ(mRoot->getWidth(), 800);
    uitest::LogCapture log;
    mBuilder->SetResolution("50x%");
    // No line of the resolution rules (the test's own folder name holds the
    // word "Resolution", so the lines are told by their texts).
    for (const auto& line : log.TakeLines())
    {
        EXPECT_EQ(line.mText.find("Invalid name"), std::string::npos) << line.mText;
        EXPECT_EQ(line.mText.find("not found in UIBuilder"), std::string::npos) << line.mText;
    }
    EXPECT_EQ(mRoot->getWidth(), 400);
    EXPECT_FLOAT_EQ(mBuilder->GetShared().mUIScale, 0.5f);
}

TEST_F(UIBuilderTest, AResolutionGivesTheWidgetsAndTheSharedLookTheUIScale)
{
    const std::string file = R"(<resolutions><r name="50%" w="400" h="300"/><r name="100%" w="800" h="600"/>
        </resolutions><components x="0" y="0">
        <smartcomponent title="Panel" x="100" y="60" w="200" h="100" bg-color="#FF0000">
        <label title="Text" x="0" y="0" w="200" h="100" text="Hi" text-fontsize="20"/></smartcomponent>
        <smartcomponent title="Scaled" x="100" y="300" w="200" h="40" using-scale="1"/>
        <smartcomponent title="Page" x="400" y="0" w="400" h="300" hide="1">
        <smartcomponent title="Deep" x="100" y="60" w="200" h="100"/></smartcomponent></components>)";
    mRoot->setTopLeftPosition(0, 0);
    ASSERT_TRUE(Build(file)) << Error();
    mBuilder->mDisplayScale = 1.0f;
    auto* look = Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance();
    const float menuFont = look->GetDefaultFont().getHeight();
    const auto scaled = [](int inX, int inY, int inW, int inH, float inScale) {
        return juce::Rectangle<int>(juce::roundToInt(inX * inScale), juce::roundToInt(inY * inScale),
                                    juce::roundToInt(inW * inScale), juce::roundToInt(inH * inScale));
    };
    struct Case
    {
        const char* mName;
        float mScale;
    };
    for (const Case& c : {Case{"50%", 0.5f}, Case{"100%", 1.0f}, Case{"50%", 0.5f}})
    {
        SCOPED_TRACE(c.mName);
        mBuilder->SetResolution(c.mName);
        const float s = c.mScale;
        EXPECT_EQ(mRoot->getBounds(), scaled(0, 0, 800, 600, s));
        EXPECT_FLOAT_EQ(mBuilder->GetShared().mUIScale, s);
        EXPECT_FLOAT_EQ(Get("Text").GetRenderScale(), s);
        EXPECT_FLOAT_EQ(Get("Text").GetTextDrawable().GetFontSize(), 20.0f * s);
        EXPECT_FLOAT_EQ(look->getPopupMenuFont().getHeight(), menuFont * s);
        // Proportional and using-scale children alike land at the scaled
        // coordinates, laid out rather than zoomed.
        EXPECT_EQ(Get("Panel").getBounds(), scaled(100, 60, 200, 100, s));
        EXPECT_EQ(Get("Text").getBounds(), scaled(0, 0, 200, 100, s));
        EXPECT_EQ(Get("Scaled").getBounds(), scaled(100, 300, 200, 40, s));
        EXPECT_EQ(Get("Deep").getBounds(), scaled(100, 60, 200, 100, s));
        EXPECT_FALSE(Get("Panel").isTransformed());
        const juce::Image picture = mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f);
        EXPECT_EQ(picture.getPixelAt(juce::roundToInt(102 * s), juce::roundToInt(62 * s)).getARGB(), 0xFFFF0000u);
        EXPECT_NE(picture.getPixelAt(juce::roundToInt(305 * s), juce::roundToInt(62 * s)).getARGB(), 0xFFFF0000u);
    }
    // A root the editor already gave the size: the new scale alone lays the
    // widgets out again.
    NewRoot();
    ASSERT_TRUE(Build(file)) << Error();
    mRoot->setSize(400, 300);
    ASSERT_EQ(Get("Scaled").getBounds(), juce::Rectangle<int>(100, 300, 200, 40));
    mBuilder->SetResolution("50%");
    EXPECT_EQ(Get("Scaled").getBounds(), scaled(100, 300, 200, 40, 0.5f));
    EXPECT_FLOAT_EQ(Get("Text").GetTextDrawable().GetFontSize(), 10.0f);
    // A hidden page built after a resolution scaled it places its widgets as
    // the eager build does, by their file coordinates.
    NewRoot();
    ASSERT_TRUE(Build(file, kyvtest::kLazyPages)) << Error();
    mBuilder->SetResolution("50%");
    ASSERT_TRUE(mBuilder->IsPageDeferred(&Get("Page")));
    EXPECT_EQ(Get("Deep").getBounds(), scaled(100, 60, 200, 100, 0.5f));
    EXPECT_EQ(Get("Page").getBounds(), scaled(400, 0, 400, 300, 0.5f));
    mBuilder->SetResolution("100%");
    EXPECT_EQ(Get("Deep").getBounds(), juce::Rectangle<int>(100, 60, 200, 100));
}

// A file laid out at 100 % declares zoom="content": the root zooms its
// content by the resolution's number and the widgets' render scale stays 1.
TEST_F(UIBuilderTest, AResolutionZoomsTheContentForDrawingAndHitTesting)
{
    mRoot->setTopLeftPosition(0, 0);
    ASSERT_TRUE(Build(R"(<resolutions zoom="content"><r name="100%" path="100%" w="200" h="100"/>
        <r name="200%" path="200%" w="400" h="200"/></resolutions><components x="0" y="0">
        <smartcomponent title="Panel" x="10" y="10" w="100" h="50" bg-color="#FF0000">
        <smartcomponent title="Inner" x="20" y="10" w="30" h="20" bg-color="#00FF00"/></smartcomponent>
        <smartcomponent title="Turned" x="150" y="60" w="20" h="20" bg-color="#0000FF"/></components>)"))
        << Error();
    auto& panel = Get<SmartComponent>("Panel");
    auto& inner = Get<SmartComponent>("Inner");
    auto& turned = Get<SmartComponent>("Turned");
    turned.SetRotation(90.0f);
    mBuilder->mDisplayScale = 1.0f;
    const auto colourAt = [&](int inX, int inY) {
        return mRoot->createComponentSnapshot(mRoot->getLocalBounds(), true, 1.0f).getPixelAt(inX, inY).getARGB();
    };
    struct Case
    {
        const char* mName;
        int mZoom;
        float mUIScale;
        const char* mImages;
    };
    for (const Case& c : {Case{"200%", 2, 1.0f, "200%"}, Case{"100%", 1, 0.5f, "100%"}})
    {
        mBuilder->SetResolution(c.mName);
        const int z = c.mZoom;
        EXPECT_EQ(mRoot->getWidth(), 200 * z) << c.mName;
        EXPECT_FLOAT_EQ(mBuilder->GetShared().mUIScale, c.mUIScale) << c.mName;
        EXPECT_EQ(mBuilder->GetImageSizeFolder(), c.mImages) << c.mName;
        EXPECT_EQ(Vorlake::JuceVorlakeLib::VorlakeImageManager::GetInstance()->ReplaceTokens("__SIZE__"), c.mImages)
            << c.mName;
        // Design bounds stay; the drawn area follows the zoom.
        EXPECT_EQ(panel.getBounds(), juce::Rectangle<int>(10, 10, 100, 50)) << c.mName;
        EXPECT_EQ(mRoot->getLocalArea(&inner, inner.getLocalBounds()), juce::Rectangle<int>(30, 20, 30, 20) * z)
            << c.mName;
        // A click maps back to the design coordinates of the widget under it.
        EXPECT_EQ(mRoot->getComponentAt(juce::Point<int>(35, 25) * z), &inner) << c.mName;
        EXPECT_EQ(mRoot->getComponentAt(juce::Point<int>(12, 12) * z), &panel) << c.mName;
        EXPECT_EQ(mRoot->getComponentAt(juce::Point<int>(8, 8) * z), mRoot.get()) << c.mName;
        EXPECT_EQ(inner.getLocalPoint(mRoot.get(), juce::Point<int>(35, 25) * z), juce::Point<int>(5, 5)) << c.mName;
        EXPECT_EQ(colourAt(12 * z, 12 * z), 0xFFFF0000u) << c.mName;
        EXPECT_EQ(colourAt(59 * z, 39 * z), 0xFF00FF00u) << c.mName;
        EXPECT_NE(colourAt(9 * z, 9 * z), 0xFFFF0000u) << c.mName;
        // A rotated child keeps its rotation under the zoom.
        EXPECT_EQ(mRoot->getLocalArea(&turned, turned.getLocalBounds()), juce::Rectangle<int>(150, 60, 20, 20) * z)
            << c.mName;
        EXPECT_EQ(colourAt(160 * z, 70 * z), 0xFF0000FFu) << c.mName;
        EXPECT_FLOAT_EQ(inner.GetRenderScale(), 1.0f) << c.mName;
    }
    EXPECT_FALSE(panel.isTransformed());
    EXPECT_TRUE(turned.isTransformed());
}

TEST_F(UIBuilderTest, ResolutionErrorsAreFoundWhenTheFileIsRead)
{
    struct Case
    {
        const char* mBody;
        const char* mError;
    };
    const Case cases[] = {
        {R"(<constants><string name="__SIZE__" param="Size4"/></constants><resolutions>
            <r name="75%" w="1" h="1"/><r name="100%" w="1" h="1"/><r name="125%" w="1" h="1"/></resolutions>)",
         "The resolutions node doesn't match the size parameter: The number of resolutions is not the same."},
        {R"(<resolutions><r name="100%" w="1" h="1"/><r name="big" w="2" h="2"/></resolutions>)",
         "Resolution big Invalid name, should be of type 90% "},
        {R"(<resolutions><r name="0%" w="1" h="1"/></resolutions>)", "Resolution 0% Invalid name"},
        {R"(<resolutions><r name="-50%" w="1" h="1"/></resolutions>)", "Resolution -50% Invalid name"},
        {R"(<resolutions><r name="2147483648%" w="1" h="1"/></resolutions>)", "Resolution 2147483648% Invalid name"},
        {R"(<resolutions><r name="x90%" w="1" h="1"/></resolutions>)", "Resolution x90% Invalid name"},
        {R"(<resolutions><r name="100%" path="x" w="1" h="1"/></resolutions>)", "Resolution 100% Invalid path x"},
        {R"(<resolutions zoom="page"><r name="100%" w="1" h="1"/></resolutions>)",
         "Attribute (zoom) of resolutions has the unknown value \"page\""},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(std::string(c.mBody) + "<components x=\"0\" y=\"0\"/>"));
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

class ThrowingListener : public IResolutionListener
{
public:
    void OnResolutionChanged() override
    {
        ++mCalls;
        throw std::runtime_error("listener failed");
    }
    int mCalls = 0;
};

TEST_F(UIBuilderTest, AFailedResolutionChangeDoesNotBlockTheNext)
{
    ASSERT_TRUE(Build(R"(<resolutions><r name="100%" w="800" h="600"/><r name="50%" w="400" h="300"/></resolutions>
        <components x="0" y="0"/>)"))
        << Error();
    ThrowingListener listener;
    mBuilder->AddResolutionListener(&listener);
    EXPECT_NO_THROW(mBuilder->SetResolution("50%"));
    EXPECT_NO_THROW(mBuilder->SetResolution("100%"));
    EXPECT_EQ(listener.mCalls, 2);
    EXPECT_EQ(mRoot->getWidth(), 800);
}

TEST_F(UIBuilderTest, AStoredSkinThatIsGoneFallsBackToTheDefault)
{
    Write("gui_xml/skins/dark.xml", R"(<rootnode><skin display-name="Dark"/></rootnode>)");
    Write("gui_xml/skins/light.xml", "<rootnode/>");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    const std::string body =
        R"(<constants><string name="__SKIN__" value="light"/></constants><components x="0" y="0"/>)";
    const std::string path = Write("gui.xml", "<rootnode>" + body + "</rootnode>");
    struct Case
    {
        const char* mStored;
        const char* mSkin;
        const char* mNowStored;
    };
    for (const Case& c : {Case{"dark", "dark", "dark"}, Case{"removed", "light", "light"}})
    {
        mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
        mBuilder->mHasStoredSkin = true;
        mBuilder->mStoredSkin = c.mStored;
        ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, false, nullptr)) << Error();
        EXPECT_EQ(mBuilder->GetShared().mCurrentSkin, c.mSkin);
        EXPECT_EQ(mBuilder->mStoredSkin, c.mNowStored);
    }
}

TEST_F(UIBuilderTest, FailedGuiShowsItsErrorInTheMessagePopup)
{
    EXPECT_FALSE(Build(R"(<components x="0" y="0">
        <message-popup title="MessagePopup" x="100" y="100" w="400" h="200" bg-color="FF202020">
          <smartcomponent title="MessagePopup Title" x="10" y="8" w="380" h="24" text-color="FFFFFFFF"/>
          <smartcomponent title="MessagePopup Message" x="10" y="46" w="380" h="108" text-color="FFFFFFFF"
                          text-multiline="1"/>
          <button title="MessagePopup Buttons 1" x="300" y="162" w="90" h="28"/>
          <button title="MessagePopup Buttons 2" x="200" y="162" w="90" h="28"/>
          <button title="MessagePopup Buttons 3" x="100" y="162" w="90" h="28"/></message-popup>
        <knob title="K" x="0" y="0" w="10" h="10"/><knob title="K" x="0" y="0" w="10" h="10"/></components>)"));
    BaseView view(mBuilder.get(), mRoot.get(), false, mFolder, false);
    view.setSize(800, 600);
    mRoot->SetBaseView(&view);
    MessagePopup* popup = mRoot->GetErrorPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMessageText(), "Error on GUI loading: " + mBuilder->GetLastError());
    EXPECT_EQ(popup->GetButtonText(0), "Ok");
    EXPECT_EQ(popup->GetButtonText(1), "Reinstall");

    const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    // A message popup opens centred over the view and darkens what lies
    // beside it: its dark panel at the centre.
    ASSERT_EQ(popup->getBounds(), juce::Rectangle<int>(200, 200, 400, 200));
    EXPECT_NEAR(image.getPixelAt(230, 375).getRed(), 0x20, 2);
    EXPECT_NEAR(image.getPixelAt(50, 50).getRed(), 0x2A * 127 / 255, 1);
    // Its title and message parts draw over the panel: some pixels inside are bright.
    int bright = 0;
    for (int y = 210; y < 390; ++y)
        for (int x = 210; x < 590; ++x)
            bright += image.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(bright, 50);

    popup->ClickButton(0);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(UIBuilderTest, TabSkipsHiddenAndDisabledWidgetsAndWraps)
{
    mRoot->addToDesktop(0);
    ASSERT_TRUE(Build(
        R"(<components x="0" y="0"><button title="A" x="0" y="0" w="10" h="10"/><button title="B" x="0" y="0" w="10" h="10"/><button title="C" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="Off" x="0" y="0" w="10" h="10" disable="1"><button title="D" x="0" y="0" w="10" h="10"/>
        <button title="F" x="0" y="0" w="10" h="10" disable="1"/></smartcomponent>
        <button title="E" x="0" y="0" w="10" h="10" disable="1"/>
        </components><actions><accessibilitylayer title="Main Layer"><smartcomponent title="A"/>
        <smartcomponent title="B"/><smartcomponent title="C"/><smartcomponent title="F"/><smartcomponent title="D"/>
        <smartcomponent title="E"/></accessibilitylayer></actions>)"))
        << Error();
    Get("B").setVisible(false);
    // The walk starts from the component that has the focus in its layer.
    const auto next = [&](const char* inFrom, bool inForward) {
        SmartComponent& from = Get(inFrom);
        from.mAccessibilityLayer->OnComponentFocused(&from);
        return FindNextFocusable(&from, inForward);
    };
    EXPECT_EQ(next("A", true), &Get("C"));
    EXPECT_EQ(next("C", true), &Get("A"));
    EXPECT_EQ(next("A", false), &Get("C"));
    // The option lets Tab reach a widget under a disabled parent, never one
    // disabled itself (under an enabled parent or a disabled one).
    Get("E").SetReactToMouseWhenDisabled(true);
    Get("F").SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(next("C", true), &Get("A"));
    Get("D").SetReactToMouseWhenDisabled(true);
    EXPECT_EQ(next("C", true), &Get("D"));
    // Enabled again itself while its parent stays disabled.
    Get("F").setEnabled(true);
    EXPECT_EQ(next("C", true), &Get("F"));
    // A tree in no window has nowhere to take the focus.
    mRoot->removeFromDesktop();
    EXPECT_EQ(next("A", true), nullptr);
    mRoot->addToDesktop(0);
    Get("A").setVisible(false);
    Get("C").setVisible(false);
    Get("D").SetReactToMouseWhenDisabled(false);
    Get("F").SetReactToMouseWhenDisabled(false);
    EXPECT_EQ(next("A", true), nullptr);
}

TEST_F(UIBuilderTest, LogViewQueuesLinesAndLeavesTheLoggerWhenDestroyed)
{
    CLog::GetInstance()->SetLogInRelease(true, false);
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><logger_output title="Log" x="0" y="0" w="10" h="10"/></components>)"))
        << Error();
    auto& view = Get<LoggerOutputView>("Log");
    std::thread writer([] { CLog::Write("gui", kLogError, "from another thread"); });
    writer.join();
    view.DrainQueue();
    ASSERT_FALSE(view.GetLines().empty());
    EXPECT_NE(view.GetLines().back().find("from another thread"), std::string::npos);
    mRoot->DeleteAllSmartChildren();
    // The view is gone: writing must not reach it.
    CLog::Write("gui", kLogError, "after the view");
    CLog::GetInstance()->SetLogInRelease(false);
}

TEST_F(UIBuilderTest, RebuildCopiesStayInsideTheResourcesAndNeedDeveloperMode)
{
    Write("gui_xml/src.xml", "new");
    Write("gui_xml/dst.xml", "old");
    const fs::path outside = mFolder.parent_path() / ("kyv_outside_" + std::to_string(::getpid()) + ".xml");
    std::ofstream(outside) << "keep";
    Write("tmp/xml_files.txt",
          "gui_xml/src.xml;gui_xml/dst.xml\nno separator\ngui_xml/src.xml;../" + outside.filename().string() + "\n");
    const auto read = [](const fs::path& inPath) {
        std::ifstream in(inPath);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    BaseView user(nullptr, nullptr, true, mFolder, false);
    EXPECT_EQ(user.GetXmlFiles().at("gui_xml/src.xml").size(), 2u);
    user.CopyXmlFiles();
    EXPECT_EQ(read(mFolder / "gui_xml/dst.xml"), "old");

    BaseView developer(nullptr, nullptr, true, mFolder, true);
    developer.CopyXmlFiles();
    EXPECT_EQ(read(mFolder / "gui_xml/dst.xml"), "new");
    EXPECT_EQ(read(outside), "keep");
    fs::remove(outside);
}

TEST_F(UIBuilderTest, StylesInheritAndIncludedFileStylesAreDropped)
{
    Write("part.xml",
          R"(<rootnode><predefined-styles><predefined-style title="local" x="0" y="0" w="5" h="5"/></predefined-styles>
        <components x="0" y="0" w="50" h="50"><smartcomponent title="Inside" predefined-style="local"/></components>
        </rootnode>)");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    // The included file's own style is gone once its components are built.
    EXPECT_FALSE(Build(R"(<predefined-styles><predefined-style title="base" x="0" y="0" w="20" h="7"/>
        <predefined-style title="small:base" w="10"/></predefined-styles>
        <components x="0" y="0"><smartcomponent title="S" predefined-style="small"/>
        <xmlfile_component title="Part" filename="part.xml"/>
        <smartcomponent title="After" predefined-style="local"/></components>)"));
    EXPECT_NE(Error().find("Style local not existing"), std::string::npos) << Error();
    EXPECT_EQ(Get("S").getWidth(), 10);
    EXPECT_EQ(Get("S").getHeight(), 7);
    EXPECT_EQ(Get("Inside").getWidth(), 5);
}

// The components node of an included file places the file's holder: one
// that gives no position fails the build, naming the holder.
TEST_F(UIBuilderTest, AnIncludedFilesComponentsNodeNeedsItsPosition)
{
    Write("bare.xml", R"(<rootnode><components><smartcomponent title="Inside" x="0" y="0" w="5" h="5"/>
        </components></rootnode>)");
    Write("placed.xml", R"(<rootnode><components x="10" y="20" w="30" h="40">
        <smartcomponent title="Inside" x="0" y="0" w="5" h="5"/></components></rootnode>)");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    EXPECT_FALSE(
        Build(R"(<components x="0" y="0"><xmlfile_component title="Part" filename="bare.xml"/></components>)"));
    EXPECT_NE(Error().find("Part: Attribute (x) required not defined"), std::string::npos) << Error();
    NewRoot();
    ASSERT_TRUE(
        Build(R"(<components x="0" y="0"><xmlfile_component title="Part" filename="placed.xml"/></components>)"))
        << Error();
    EXPECT_EQ(Get("Part").getBounds(), juce::Rectangle<int>(10, 20, 30, 40));
}

// A GUI file that includes itself, directly or through another file, by any
// of the including elements fails the build with the chain of files named,
// where it would recurse until the host's stack overflows. The same file
// included twice side by side is no cycle and builds.
TEST_F(UIBuilderTest, AFileThatIncludesItselfFailsNamingTheChain)
{
    Write("self.xml", R"(<rootnode><components x="0" y="0" w="9" h="9">
        <xmlfile_component title="Again" filename="self.xml"/></components></rootnode>)");
    Write("ping.xml", R"(<rootnode><components x="0" y="0" w="9" h="9">
        <xmlfile_component title="Pong" filename="pong.xml"/></components></rootnode>)");
    Write("pong.xml", R"(<rootnode><components x="0" y="0" w="9" h="9">
        <xmlfile_component title="Ping" filename="ping.xml"/></components></rootnode>)");
    Write("consts.xml", R"(<rootnode><constants><xmlfile filename="consts.xml"/></constants></rootnode>)");
    Write("styles.xml", R"(<rootnode><predefined-styles><predef-xml-file filename="styles.xml"/>
        </predefined-styles></rootnode>)");
    Write("tpl.xml", R"(<rootnode><templates><template-xml-file filename="tpl.xml"/></templates></rootnode>)");
    Write("main.xml", R"(<rootnode><components x="0" y="0" w="9" h="9">
        <xmlfile_component title="Main" filename="gui.xml"/></components></rootnode>)");
    Write("leaf.xml", R"(<rootnode><components x="0" y="0" w="9" h="9"/></rootnode>)");
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    const struct
    {
        const char* body;
        const char* chain;
    } cases[] = {
        {R"(<components x="0" y="0"><xmlfile_component title="A" filename="self.xml"/></components>)",
         "self.xml -> self.xml is already being read."},
        {R"(<components x="0" y="0"><xmlfile_component title="A" filename="ping.xml"/></components>)",
         "ping.xml -> pong.xml -> ping.xml is already being read."},
        {R"(<constants><xmlfile filename="consts.xml"/></constants><components x="0" y="0"/>)",
         "consts.xml -> consts.xml is already being read."},
        {R"(<predefined-styles><predef-xml-file filename="styles.xml"/></predefined-styles><components x="0" y="0"/>)",
         "styles.xml -> styles.xml is already being read."},
        {R"(<templates><template-xml-file filename="tpl.xml"/></templates><components x="0" y="0"/>)",
         "tpl.xml -> tpl.xml is already being read."},
        {R"(<components x="0" y="0"><xmlfile_component title="A" filename="main.xml"/></components>)",
         "main.xml -> gui.xml is already being read."},
    };
    for (const auto& item : cases)
    {
        NewRoot();
        EXPECT_FALSE(Build(item.body)) << item.body;
        EXPECT_NE(Error().find("Include cycle: "), std::string::npos) << Error();
        EXPECT_NE(Error().find(item.chain), std::string::npos) << Error();
    }
    NewRoot();
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><xmlfile_component title="One" filename="leaf.xml"/>
        <xmlfile_component title="Two" filename="leaf.xml"/></components>)"))
        << Error();
}

// A probe model names the parameters of repeated blocks as the plug-in does,
// so that a GUI file binds them by their real names.
TEST(ParameterModelDescriptionTest, RepeatedBlocksAndItemListsReadAsThePlugInReadsThem)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "blocks_desc.xml";
    std::ofstream(path) << R"(<rootnode><constants><double name="Slots" value="2"/><double name="Off" value="0"/>
</constants><item_list name="OffOn"><item text="Off"/><item text="On"/></item_list><vst>
  <param name="Top"><item_list name="OffOn"/><item from="1" to="3"/></param>
  <block name="Fx" nbblock="Slots" underscore="0"><param name="Type"/></block>
  <block name="Seq" nbblock="1" underscore="0"><block name="Gate" nbblock="Slots * 2"><param name=""/></block></block>
  <block name="Env" nbblock="2" firstblock="0"><param name="Rate"/></block>
  <if constant="Off"><param name="Hidden"/></if>
  <if constant="1"><param name="Shown"/></if>
</vst></rootnode>)";
    ParameterModel model = ParameterModel::FromDescription(path.string());
    std::vector<std::string> names;
    for (int id = 0; id < static_cast<int>(model.Size()); ++id)
        names.push_back(model.Find(id)->mName);
    const std::vector<std::string> expected = {"Top",      "Fx1Type",  "Fx2Type",   "SeqGate1",  "SeqGate2",
                                               "SeqGate3", "SeqGate4", "Env0_Rate", "Env1_Rate", "Shown"};
    EXPECT_EQ(names, expected);
    // Value names come from named lists and numbered ranges as well.
    EXPECT_EQ(model.Find(0)->mItems, (std::vector<std::string>{"Off", "On", "1", "2", "3"}));
}

// The plug-in's own parameters follow the host's, and a block given byte by
// byte starts with those bytes (a routing the editor draws at once); a list
// that does not fill the block exactly, or holds a non-byte, names the file.
TEST(ParameterModelDescriptionTest, InternalBlocksStartWithTheirBytes)
{
    const std::filesystem::path path = std::filesystem::path(::testing::TempDir()) / "internal_desc.xml";
    const auto write = [&path](const std::string& inInternal) {
        std::ofstream(path) << "<rootnode><vst><param name=\"Host\"/></vst><internal>" << inInternal
                            << "</internal></rootnode>";
    };
    write(R"(<param name="Routing" datasize="3" datainittype="bytes" datainitval="1,0,255"/>)"
          R"(<param name="Plain" datasize="2"/>)");
    ParameterModel model = ParameterModel::FromDescription(path.string());
    ASSERT_EQ(model.Size(), 3u);
    EXPECT_EQ(model.FindId("Host"), 0) << "the host's parameters keep their ids";
    EXPECT_EQ(model.GetData(model.FindId("Routing")), (std::vector<std::uint8_t>{1, 0, 255}));
    EXPECT_EQ(model.GetData(model.FindId("Plain")), (std::vector<std::uint8_t>{0, 0}));

    for (const auto& [value, message] :
         std::vector<std::pair<std::string, std::string>>{{"1,0", "datainitval holds 2 bytes, datasize is 3"},
                                                          {"1,0,0,0", "datainitval holds 4 bytes, datasize is 3"},
                                                          {"1,256,0", "datainitval holds `256`, not a byte"},
                                                          {"1,,0", "datainitval holds ``, not a byte"},
                                                          {"1,x,0", "datainitval holds `x`, not a byte"}})
    {
        write(R"(<param name="Routing" datasize="3" datainittype="bytes" datainitval=")" + value + R"("/>)");
        try
        {
            ParameterModel::FromDescription(path.string());
            ADD_FAILURE() << value << " was accepted";
        }
        catch (const std::exception& e)
        {
            const std::string text = e.what();
            EXPECT_NE(text.find(path.string()), std::string::npos) << text;
            EXPECT_NE(text.find("parameter Routing: " + message), std::string::npos) << text;
        }
    }
}

} // namespace

// Pages a file hides at start wait until they are shown (or one of their
// widgets is asked for), with the actions naming them; built eagerly they are
// the same tree.
TEST_F(UIBuilderTest, HiddenPagesAreBuiltWhenFirstShownWithTheirActions)
{
    const std::string body =
        R"(<components x="0" y="0"><button title="B1" x="0" y="0" w="10" h="10"/><button title="B2" x="10" y="0" w="10" h="10"/>
        <smartcomponent title="P1" x="0" y="20" w="100" h="50"><probe title="A1" x="0" y="0" w="10" h="10"/></smartcomponent>
        <smartcomponent title="P2" x="0" y="20" w="100" h="50" hide="1"><probe title="A2" x="5" y="6" w="10" h="10"/>
          <smartcomponent title="P2 Sub" x="20" y="0" w="50" h="50" hide="1"><probe title="A3" x="0" y="0" w="10" h="10"/></smartcomponent>
        </smartcomponent></components>
        <actions><tabbed_group title="G"><controller control="B1" component="P1"/><controller control="B2" component="P2"/>
        <default idx="0"/></tabbed_group></actions>)";

    ASSERT_TRUE(Build(body, kyvtest::kLazyPages)) << Error();
    SmartComponent& page = Get("P2");
    EXPECT_TRUE(mBuilder->IsPageDeferred(&page));
    EXPECT_EQ(page.getNumChildComponents(), 0);
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 1u);

    // Built off screen, before the page turns visible: its widgets are there
    // when the toolkit announces the show.
    struct ShowProbe : juce::ComponentListener
    {
        int mChildrenAtShow = -1;
        void componentVisibilityChanged(juce::Component& ioPage) override
        {
            if (ioPage.isVisible())
                mChildrenAtShow = ioPage.getNumChildComponents();
        }
    } probe;
    page.addComponentListener(&probe);
    auto& group = dynamic_cast<TabbedGroup&>(*mBuilder->FindComponentListener("G"));
    group.SelectPage(1, true);
    page.removeComponentListener(&probe);
    EXPECT_EQ(probe.mChildrenAtShow, 2);
    EXPECT_FALSE(mBuilder->IsPageDeferred(&page));
    ASSERT_EQ(page.getNumChildComponents(), 2);
    // Placed as an eager build places it.
    EXPECT_EQ(Get("A2").getBounds(), juce::Rectangle<int>(5, 6, 10, 10));
    // The nested hidden page waits in turn; asking for its widget builds it.
    EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("P2 Sub")));
    EXPECT_NE(mBuilder->FindComponent("A3"), nullptr);
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);
    EXPECT_EQ(mBuilder->FindComponent("Nothing"), nullptr);

    // A show that bypasses the widget's own setVisible still builds it.
    NewRoot();
    ASSERT_TRUE(Build(body, kyvtest::kLazyPages)) << Error();
    Get("P2").juce::Component::setVisible(true);
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("P2")));
    EXPECT_EQ(Get("P2").getNumChildComponents(), 2);

    NewRoot();
    ASSERT_TRUE(Build(body)) << Error();
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);
    EXPECT_EQ(Get("P2").getNumChildComponents(), 2);
}

// An action naming the views of a hidden view inside a hidden page (a
// setting's two controls inside one effect's parameters) waits until that
// view is built in turn, as the page's own actions wait for the page: the
// lazy open succeeds as the eager one does, and the action switches the views.
TEST_F(UIBuilderTest, AnActionNamingWidgetsOfANestedHiddenViewWaitsForThatView)
{
    const std::string body =
        R"(<components x="0" y="0"><button title="B1" x="0" y="0" w="10" h="10"/><button title="B2" x="10" y="0" w="10" h="10"/>
        <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1"><probe title="A" x="0" y="0" w="10" h="10"/>
          <smartcomponent title="P Sub" x="20" y="0" w="50" h="50" hide="1">
            <smartcomponent title="V1" x="0" y="0" w="20" h="20"><probe title="A1" x="0" y="0" w="5" h="5"/></smartcomponent>
            <smartcomponent title="V2" x="0" y="0" w="20" h="20" hide="1"><probe title="A2" x="0" y="0" w="5" h="5"/></smartcomponent>
          </smartcomponent>
        </smartcomponent></components>
        <actions><tabbed_group title="G"><controller control="B1" component="V1"/><controller control="B2" component="V2"/>
        <default idx="0"/></tabbed_group></actions>)";
    for (const int flags : {0, kyvtest::kLazyPages})
    {
        SCOPED_TRACE(flags);
        NewRoot();
        ASSERT_TRUE(Build(body, flags)) << Error();
        if (flags != 0)
        {
            EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("P")));
            EXPECT_EQ(mBuilder->FindComponentListener("G"), nullptr) << "made before its views";
        }
        mBuilder->BuildAllDeferredPages();
        ASSERT_EQ(mBuilder->GetLastError(), "");
        auto* group = dynamic_cast<TabbedGroup*>(mBuilder->FindComponentListener("G"));
        ASSERT_NE(group, nullptr);
        group->SelectPage(1, true);
        EXPECT_FALSE(Get("V1").isVisible());
        EXPECT_TRUE(Get("V2").isVisible());
        group->SelectPage(0, true);
        EXPECT_TRUE(Get("V1").isVisible());
        EXPECT_FALSE(Get("V2").isVisible());
    }
}

// The open editor left alone builds its waiting pages one per tick, the
// nested one after its parent, into the tree a visit would build; not while
// the user is busy with it, and it stops when none waits.
TEST_F(UIBuilderTest, WaitingPagesAreBuiltOnePerIdleTick)
{
    const std::string body =
        R"(<components x="0" y="0"><smartcomponent title="P1" x="0" y="0" w="100" h="50"><probe title="A1" x="0" y="0" w="10" h="10"/></smartcomponent>
        <smartcomponent title="P2" x="0" y="0" w="100" h="50" hide="1"><probe title="A2" x="5" y="6" w="10" h="10"/>
          <smartcomponent title="P2 Sub" x="20" y="0" w="50" h="50" hide="1"><probe title="A3" x="0" y="0" w="10" h="10"/></smartcomponent>
        </smartcomponent></components>)";
    ASSERT_TRUE(Build(body, kyvtest::kLazyPages)) << Error();
    ASSERT_EQ(mBuilder->GetDeferredPageCount(), 1u);

    bool ready = false;
    IdlePageBuilder idle(*mBuilder, Get("P1"));
    EXPECT_TRUE(idle.IsRunning());
    idle.SetReadyQuery([&ready] { return ready; });
    EXPECT_TRUE(idle.BuildOne());
    EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("P2"))) << "built while the user was busy";

    ready = true;
    EXPECT_TRUE(idle.BuildOne()) << "the nested page still waits";
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("P2")));
    EXPECT_EQ(Get("A2").getBounds(), juce::Rectangle<int>(5, 6, 10, 10));
    EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("P2 Sub")));
    EXPECT_FALSE(idle.BuildOne());
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);
    EXPECT_FALSE(idle.BuildOne());

    // Nothing waiting: nothing to start.
    IdlePageBuilder none(*mBuilder, Get("P1"));
    EXPECT_FALSE(none.IsRunning());
}

// A page whose children need the build context of the moment (loops,
// computed titles) is built with the file; a child whose creator refuses it
// fails where the page is built: reported as a build of the whole file
// reports it, and left as the builder's last error.
TEST_F(UIBuilderTest, PagesThatCannotWaitAreBuiltAtOnce)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="P" x="0" y="0" w="10" h="10" hide="1">
        <for src="i" from="1" to="2"><probe title="Q${i}" x="0" y="0" w="5" h="5"/></for></smartcomponent></components>)",
                      kyvtest::kLazyPages))
        << Error();
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);

    const std::string refused = R"(<components x="0" y="0"><smartcomponent title="P" x="0" y="0" w="10" h="10" hide="1">
        <probe title="Fine" x="0" y="0" w="5" h="5"/><cpumeter title="Bad" x="0" y="0" w="5" h="5" param="Nope"/>
        </smartcomponent>
        <probe title="Other" x="0" y="0" w="5" h="5"/></components>)";
    NewRoot();
    ASSERT_FALSE(Build(refused, BuildFlag::StrictParameters));
    const std::string eager = Error();
    EXPECT_NE(eager.find("Nope"), std::string::npos) << eager;
    // The page naming a parameter the instrument lacks is built with the
    // file: the open fails as the whole file's build does.
    NewRoot();
    EXPECT_FALSE(Build(refused, BuildFlag::StrictParameters | kyvtest::kLazyPages));
    EXPECT_EQ(Error(), eager);
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);
    EXPECT_NE(mBuilder->FindComponent("Fine"), nullptr);
}

// A hidden page whose widget its creator refuses for what no check before
// the build tells (a height that comes out null) lets the editor
// open, but the page's build, by the idle
// builder or when it is shown, fails the GUI with the message of a build of
// the whole file, shown in the error popup a failed build shows; a second
// broken page keeps the first message.
TEST_F(UIBuilderTest, ABrokenHiddenPageIsShownAsAFailedBuild)
{
    const std::string popup =
        R"(<message-popup title="MessagePopup" x="100" y="100" w="400" h="200" bg-color="FF202020">)" +
        kyvtest::MessagePopupParts("MessagePopup", 400, 200) + "</message-popup>";
    const auto page = [](const char* inTitle, const std::string& inInside) {
        return std::string(R"(<smartcomponent title=")") + inTitle + R"(" x="0" y="0" w="100" h="50" hide="1">)" +
               R"(<probe title="Fine )" + inTitle + R"(" x="0" y="0" w="5" h="5"/>)" + inInside + "</smartcomponent>";
    };
    const struct
    {
        const char* mName;
        const char* mWidget;
        const char* mMessage;
    } cases[] = {
        {"a height that comes out null", R"(<probe title="Bad" x="0" y="0" w="5" h="PH-50"/>)",
         "Height is negative or null for component Bad"},
    };
    for (const auto& test : cases)
    {
        const std::string body = "<components x=\"0\" y=\"0\">" + popup + page("P", test.mWidget) +
                                 page("Q", R"(<probe title="Worse" x="0" y="0" w="PW-100" h="5"/>)") + "</components>";
        NewRoot();
        ASSERT_FALSE(Build(body, BuildFlag::StrictParameters)) << test.mName;
        const std::string eager = Error();
        EXPECT_NE(eager.find(test.mMessage), std::string::npos) << test.mName << ": " << eager;

        NewRoot();
        ASSERT_TRUE(Build(body, BuildFlag::StrictParameters | kyvtest::kLazyPages)) << test.mName;
        ASSERT_EQ(mBuilder->GetDeferredPageCount(), 2u) << test.mName;
        BaseView view(mBuilder.get(), mRoot.get(), false, mFolder, false);
        view.setSize(800, 600);
        mRoot->SetBaseView(&view);
        EXPECT_EQ(mRoot->GetErrorPopup(), nullptr) << test.mName;

        IdlePageBuilder idle(*mBuilder, *mRoot);
        idle.SetReadyQuery([] { return true; });
        EXPECT_TRUE(idle.BuildOne()) << test.mName;
        EXPECT_EQ(Error(), eager) << test.mName;
        MessagePopup* shown = mRoot->GetErrorPopup();
        ASSERT_NE(shown, nullptr) << test.mName;
        EXPECT_TRUE(shown->isVisible()) << test.mName;
        EXPECT_EQ(shown->GetMessageText(), "Error on GUI loading: " + mBuilder->GetLastError()) << test.mName;
        // The popup's dark panel over the dimmed editor.
        const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
        EXPECT_NEAR(image.getPixelAt(230, 375).getRed(), 0x20, 2) << test.mName;
        EXPECT_NEAR(image.getPixelAt(50, 50).getRed(), 0x2A * 127 / 255, 1) << test.mName;

        Get("Q").setVisible(true);
        EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("Q")));
        EXPECT_EQ(Error(), eager) << test.mName;
        mRoot->SetBaseView(nullptr);
    }
}

// A file whose hidden page holds what ends a build (a title taken twice, a
// tag nobody makes, a missing title, a place left out, a place or size
// nobody can compute, a colour nobody can read, an image file that is not
// there, a parameter the instrument lacks) fails with lazy pages exactly as
// it fails built whole, with the same message.
TEST_F(UIBuilderTest, ABrokenHiddenPageFailsTheBuildAsAnEagerBuildDoes)
{
    const auto page = [](const std::string& inInside) {
        return R"(<smartcomponent title="P" x="0" y="0" w="100" h="50" hide="1">)" + inInside + "</smartcomponent>";
    };
    const std::string fine = R"(<probe title="A" x="0" y="0" w="5" h="5"/>)";
    const struct
    {
        const char* mName;
        std::string mComponents;
        const char* mMessage;
        std::string mActions = {};
        int mFlags = 0;
    } cases[] = {
        {"a title twice in the page", page(fine + fine), "Component A already found."},
        {"a page title taken again later", page(fine) + fine, "Component A already found."},
        {"a title taken before the page", fine + page(fine), "Component A already found."},
        {"one title in two pages",
         page(fine) + R"(<smartcomponent title="P2" x="0" y="0" w="9" h="9" hide="1">)" + fine + "</smartcomponent>",
         "Component A already found."},
        {"a tag nobody makes", page(R"(<nosuchwidget title="N" x="0" y="0" w="5" h="5"/>)"),
         "Node not existing nosuchwidget title = N"},
        {"a missing title", page(R"(<probe x="0" y="0" w="5" h="5"/>)"),
         "probe: Attribute (title) required not defined. Parent: P"},
        {"an action named like a page widget", page(fine), "Name already used for component A.",
         R"(<actions><tabbed_group title="A"><controller control="B" component="P"/><default idx="0"/></tabbed_group>
           </actions>)"},
        {"no x", page(R"(<probe title="N" y="0" w="5" h="5"/>)"), "(x) required not defined"},
        {"no y deep in the page", page(R"(<smartcomponent title="S" x="0" y="0" w="9" h="9"><probe title="N" x="0"
            w="5" h="5"/></smartcomponent>)"),
         "(y) required not defined"},
        {"a colour nobody can read", page(R"(<probe title="N" x="0" y="0" w="5" h="5" border-color="#12"/>)"),
         "Attribute color malformed #12"},
        {"a size naming an unknown constant", page(R"(<probe title="N" x="0" y="0" w="NOPE*2" h="5"/>)"),
         "Unknown constant: NOPE"},
        {"a place nobody can read", page(R"(<probe title="N" x="0" y="(3+" w="5" h="5"/>)"), "Unexpected end"},
        {"a background image that is not there",
         page(R"(<probe title="N" x="0" y="0" w="5" h="5" bg-image="nope.png"/>)"),
         "Can't find background image nope.png for component N"},
        {"a parameter the instrument lacks",
         page(R"(<cpumeter title="N" x="0" y="0" w="5" h="5" param="Nope"/>)"),
         "Param id not found Nope",
         {},
         BuildFlag::StrictParameters},
        {"a parameter a slider's list lacks",
         page(R"(<knob title="N" x="0" y="0" w="5" h="5"><multiple_params param="Nope"/></knob>)"),
         "Param id not found Nope",
         {},
         BuildFlag::StrictParameters},
    };
    for (const auto& test : cases)
        ExpectLazyFailsAsEager(R"(<components x="0" y="0"><button title="B" x="0" y="0" w="5" h="5"/>)" +
                                   test.mComponents + "</components>" + test.mActions,
                               test.mMessage, test.mName, test.mFlags);

    // What stands for a place, expressions that read, images that are there
    // and parameters that resolve leave the page waiting.
    juce::Image dot(juce::Image::ARGB, 4, 2, true);
    {
        juce::FileOutputStream out(juce::File(mFolder.string() + "/dot.png"));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(dot, out));
    }
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><button title="B" x="0" y="0" w="5" h="5"/>)" +
                          page(R"(<probe title="C" center-x="5" center-y="5" w="5" h="5"/>
                                  <probe title="D" offset-x="1" w="5" h="5" bg-color="red" text-color="#102030"/>
                                  <cpumeter title="E" x="0" y="0" w="5" h="5" param="Cpu"/>
                                  <probe title="F" x="PXE+1" y="0" w="PW/2" h="scale" bg-image="dot.png"/>)") +
                          "</components>",
                      BuildFlag::StrictParameters | kyvtest::kLazyPages))
        << Error();
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 1u);
}

// The first child of a waiting page reads the geometry constants an eager
// build gives it (0 after its parent's place), not the edges of whatever was
// built last in the file.
TEST_F(UIBuilderTest, AWaitingPageReadsTheConstantsOfItsPlace)
{
    const std::string body =
        R"(<components x="0" y="0"><smartcomponent title="Before" x="10" y="20" w="100" h="50"/>
        <smartcomponent title="P" x="0" y="0" w="200" h="100" hide="1">
          <smartcomponent title="First" x="PXE+4" y="PYE+2" w="PXB+5" h="PYB+6"/></smartcomponent>
        <smartcomponent title="Last" x="300" y="400" w="30" h="40"/></components>)";
    ASSERT_TRUE(Build(body)) << Error();
    const juce::Rectangle<int> eager = Get("First").getBounds();
    EXPECT_EQ(eager, juce::Rectangle<int>(4, 2, 5, 6));
    NewRoot();
    ASSERT_TRUE(Build(body, kyvtest::kLazyPages)) << Error();
    ASSERT_TRUE(mBuilder->IsPageDeferred(&Get("P")));
    EXPECT_EQ(Get("First").getBounds(), eager);
}

// A connection naming an action that waits with its page builds the page
// (and so makes the action) first: the file builds with lazy pages as it
// builds whole. An action
// of a tag nobody makes is refused at its place in both.
TEST_F(UIBuilderTest, AConnectionToAWaitingActionWaitsWithIt)
{
    const std::string components =
        R"(<components x="0" y="0"><probe title="A1" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1"><button title="Q1" x="0" y="0" w="10" h="10"/>
          <button title="Q2" x="10" y="0" w="10" h="10"/><smartcomponent title="R1" x="0" y="10" w="20" h="20"/>
          <smartcomponent title="R2" x="0" y="10" w="20" h="20"/></smartcomponent></components>)";
    const std::string body = components + R"(<actions><tabbed_group title="G"><controller control="Q1" component="R1"/>
        <controller control="Q2" component="R2"/><default idx="0"/></tabbed_group>
        <connect signal="PingInt" src="A1" slot="SelectPage" dest="G"/></actions>)";
    for (const int flags : {0, kyvtest::kLazyPages})
    {
        NewRoot();
        ASSERT_TRUE(Build(body, flags)) << flags << ": " << Error();
        Get("R1"); // the page is built, as its first show builds it
        Get<Probe>("A1").mPingInt(1);
        EXPECT_TRUE(Get("R2").isVisible()) << flags;
        EXPECT_FALSE(Get("R1").isVisible()) << flags;
    }

    ExpectLazyFailsAsEager(components + R"(<actions><nosuchaction title="X" src="Q1"/></actions>)",
                           "Actions - Node not existing nosuchaction title = X", "an unknown action");
}

// A connection naming a widget of a hidden page builds that page with the
// file and is made at its place: a misspelt signal or slot fails the lazy
// build with the eager build's message, and a good one works at once.
TEST_F(UIBuilderTest, AConnectionToAHiddenPageIsCheckedWithTheFile)
{
    const std::string components =
        R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1"><probe title="B" x="0" y="0" w="10" h="10"/>
          <smartcomponent title="P Sub" x="0" y="10" w="20" h="20" hide="1"><probe title="C" x="0" y="0" w="5" h="5"/>
          </smartcomponent></smartcomponent>
        <smartcomponent title="Q" x="0" y="20" w="100" h="50" hide="1"><probe title="D" x="0" y="0" w="10" h="10"/>
        </smartcomponent></components>)";
    const struct
    {
        const char* mName;
        const char* mActions;
        const char* mMessage;
    } refused[] = {
        {"a slot nobody has", R"(<connect signal="Ping" src="A" slot="Nope" dest="B"/>)",
         "Cannot connect signal Ping from component  (A) to slot Nope for component (B)"},
        {"a signal nobody has", R"(<connect signal="Nope" src="B" slot="Pong" dest="A"/>)", "Nope"},
        {"a bad pair of a multiple connection",
         R"(<multi_connect signal="Ping" slot="Nope"><src name="A"/><dest name="B"/></multi_connect>)", "Nope"},
        {"the second connection of a page", R"(<connect signal="Ping" src="A" slot="Pong" dest="B"/>
           <connect signal="Ping" src="A" slot="Nope" dest="C"/>)",
         "slot Nope for component (C)"},
    };
    for (const auto& test : refused)
        ExpectLazyFailsAsEager(components + "<actions>" + test.mActions + "</actions>", test.mMessage, test.mName);

    // Only the pages a connection names are built with the file; each
    // connection works at once, in the order the file lists them.
    NewRoot();
    ASSERT_TRUE(Build(components + R"(<actions><connect signal="Ping" src="A" slot="Pong" dest="B"/>
        <multi_connect signal="Ping" slot="Pong"><src name="A"/><dest name="C"/></multi_connect></actions>)",
                      kyvtest::kLazyPages))
        << Error();
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("P")));
    EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("P Sub")));
    EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("Q")));
    Get<Probe>("A").mPing();
    EXPECT_EQ(Get<Probe>("B").mReceived, 1);
    EXPECT_EQ(Get<Probe>("C").mReceived, 1);
}

// A connection that names a hidden page's widget through a constant builds
// that page with the file too, as a build of the whole file reaches it.
TEST_F(UIBuilderTest, AConnectionNamingAHiddenWidgetThroughAConstantBuildsItsPage)
{
    const std::string body =
        R"(<constants><string name="TARGET_NAME" value="B"/></constants><components x="0" y="0">
        <probe title="A" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1"><probe title="B" x="0" y="0" w="10" h="10"/>
        </smartcomponent></components>
        <actions><connect signal="Ping" src="A" slot="Pong" dest="TARGET_NAME"/></actions>)";
    for (const int flags : {0, kyvtest::kLazyPages})
    {
        NewRoot();
        ASSERT_TRUE(Build(body, flags)) << flags << ": " << Error();
        EXPECT_FALSE(mBuilder->IsPageDeferred(&Get("P"))) << flags;
        Get<Probe>("A").mPing();
        EXPECT_EQ(Get<Probe>("B").mReceived, 1) << flags;
    }
}

// A connection to every component, "*" written directly or through a
// constant, reaches the widgets of hidden pages as a build of the whole file
// does: one ping closes them all.
TEST_F(UIBuilderTest, AConnectionToEveryComponentReachesTheHiddenPages)
{
    for (const char* dest : {"*", "EVERY_COMPONENT"})
        for (const int flags : {0, kyvtest::kLazyPages})
        {
            NewRoot();
            ASSERT_TRUE(Build(std::string(R"(<constants><string name="EVERY_COMPONENT" value="*"/></constants>
                <components x="0" y="0"><probe title="A" x="0" y="0" w="10" h="10"/>
                <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1">
                <probe title="B" x="0" y="0" w="10" h="10"/></smartcomponent></components>
                <actions><connect signal="Ping" src="A" slot="CloseComponentVoid" dest=")") +
                                  dest + R"("/></actions>)",
                              flags))
                << dest << " " << flags << ": " << Error();
            Get<Probe>("A").mPing();
            EXPECT_FALSE(Get("B").isVisible()) << dest << " " << flags;
        }
}

// An action that waits with its page is made with the constants of its own
// place, as a build of the whole file makes it: a constant that a file
// included after the page defines names the same widget in both.
TEST_F(UIBuilderTest, AWaitingActionReadsTheConstantsOfItsPlace)
{
    Write("inc.xml", R"(<rootnode><constants><string name="SECOND_PAGE" value="R2"/></constants>
        <components x="0" y="0"/></rootnode>)");
    const std::string body =
        R"(<components x="0" y="0"><probe title="A1" x="0" y="0" w="10" h="10"/>
        <smartcomponent title="P" x="0" y="20" w="100" h="50" hide="1"><button title="Q1" x="0" y="0" w="10" h="10"/>
          <button title="Q2" x="10" y="0" w="10" h="10"/><smartcomponent title="R1" x="0" y="10" w="20" h="20"/>
          <smartcomponent title="R2" x="0" y="10" w="20" h="20"/></smartcomponent>
        <xmlfile_component title="Inc" filename="inc.xml"/></components>
        <actions><tabbed_group title="G"><controller control="Q1" component="R1"/>
        <controller control="Q2" component="SECOND_PAGE"/><default idx="1"/></tabbed_group></actions>)";
    for (const int flags : {0, kyvtest::kLazyPages})
    {
        NewRoot();
        ASSERT_TRUE(Build(body, flags)) << flags << ": " << Error();
        if (flags != 0)
            EXPECT_TRUE(mBuilder->IsPageDeferred(&Get("P")));
        Get("P").setVisible(true); // its first show builds the page and the group
        EXPECT_TRUE(Get("R2").isVisible()) << flags;
        EXPECT_FALSE(Get("R1").isVisible()) << flags;
    }
}

// Every timed scope of a build hands its label and milliseconds to the
// performance manager, not only the build as a whole.
TEST_F(UIBuilderTest, EveryBuildScopeReportsItsTimeToThePerformanceManager)
{
    struct Recorder : IBuildPerformanceManager
    {
        std::vector<std::string> mLabels;
        void ReportTiming(const std::string& inLabel, std::int64_t inMilliseconds) override
        {
            EXPECT_GE(inMilliseconds, 0) << inLabel;
            mLabels.push_back(inLabel);
        }
    } recorder;
    Write("inc.xml", R"(<rootnode><components x="0" y="0"/></rootnode>)");
    const std::string path =
        Write("gui.xml", R"(<rootnode><components x="0" y="0"><smartcomponent title="S" x="0" y="0" w="10"
        h="10"/><xmlfile_component title="Inc" filename="inc.xml"/></components></rootnode>)");
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    mBuilder->SetPerformanceManager(&recorder);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << Error();
    EXPECT_EQ(recorder.mLabels, (std::vector<std::string>{
                                    "UIBuilder::BuildSharedComponentsNode", "XML File component Inc",
                                    "BuildComponentsNode", "InitAfterAllGUILoaded",
                                    "InitAsynchronouslyAtTheEnd (not asynchronous for now)", "UIBuilder::BuildUI"}));
}

namespace
{
using namespace uibuildertest;

// An instrument's two resource folders, three levels above its GUI file: its
// own "resources" folder, searched first itself inside a "data" folder, else
// after the one of the instrument beside the base's parent folder.
TEST(UIBuilderPathsTest, AnInstrumentsResourceFoldersSitThreeLevelsAboveItsGuiFile)
{
    const struct
    {
        const char* mGui;
        const char* mFirst;
        const char* mSecond;
    } cases[] = {
        {"/opt/x/data/Organ/gui/xml/Organ_gui.xml", "/opt/x/data/Organ/Organ/resources",
         "/opt/x/data/Organ/Organ/resources"},
        {"/opt/x/lib/Organ/gui/xml/Organ_gui.xml", "/opt/x/Organ/resources", "/opt/x/lib/Organ/Organ/resources"},
        {"/opt/x/lib/Organ/gui\\xml\\Organ_gui.xml", "/opt/x/Organ/resources", "/opt/x/lib/Organ/Organ/resources"},
    };
    for (const auto& c : cases)
    {
        const auto [first, second] = UIBuilder::GetInstrumentResourcesPaths(c.mGui, "Organ");
        EXPECT_EQ(first, c.mFirst) << c.mGui;
        EXPECT_EQ(second, c.mSecond) << c.mGui;
    }
}

// Built with resource paths, the GUI file's folder is searched first; a file
// named relative to the current directory adds no folder, as the resources
// take none (a planted file there would replace the module's own).
TEST_F(UIBuilderTest, TheGuiFilesFolderJoinsTheResourceSearch)
{
    const std::string path = Write("gui.xml", "<rootnode><components x=\"0\" y=\"0\"/></rootnode>");
    fs::create_directories(mFolder / "sub");
    std::ofstream(mFolder / "sub" / "gui.xml") << "<rootnode><components x=\"0\" y=\"0\"/></rootnode>";
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    ASSERT_TRUE(mBuilder->BuildUI(path, {}, {}, true, nullptr)) << Error();
    const std::list<std::string> folders = Vorlake::Resources::GetInstance()->GetSearchFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), mFolder.string() + "/");

    const fs::path here = fs::current_path();
    fs::current_path(mFolder);
    NewRoot();
    mBuilder = std::make_unique<TestBuilder>(mRoot.get(), mModel, 0);
    const bool built = mBuilder->BuildUI("sub/gui.xml", {}, {}, true, nullptr);
    fs::current_path(here);
    ASSERT_TRUE(built) << Error();
    EXPECT_EQ(Vorlake::Resources::GetInstance()->GetSearchFolders(), folders);
}

// The flags reach the root and every component registered so far (the debug
// view flag among them); the builder keeps the strict reading of names.
TEST_F(UIBuilderTest, BuildFlagsReachTheRootAndTheRegisteredComponents)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><probe title="A" x="0" y="0" w="5" h="5"/></components>)")) << Error();
    EXPECT_EQ(mRoot->GetBuildFlags(), 0);
    mBuilder->SetBuildFlags(1 | BuildFlag::StrictParameters);
    EXPECT_EQ(mRoot->GetBuildFlags(), 1 | BuildFlag::StrictParameters);
    EXPECT_EQ(Get("A").GetBuildFlags(), 1 | BuildFlag::StrictParameters);
    EXPECT_TRUE(mBuilder->GetShared().mStrictParameters);

    // A bit the builder has no use for is kept and handed on, and builds as a
    // build without it: a page hidden at start is built with the file.
    const std::string hiddenPage =
        R"(<components x="0" y="0"><smartcomponent title="Page" x="0" y="0" w="50" h="50" hide="1">
        <probe title="B" x="0" y="0" w="5" h="5"/></smartcomponent></components>)";
    ASSERT_TRUE(Build(hiddenPage, 8)) << Error();
    EXPECT_EQ(mRoot->GetBuildFlags(), 8);
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 0u);
    // Asked for, the page waits.
    NewRoot();
    ASSERT_TRUE(Build(hiddenPage, kyvtest::kLazyPages)) << Error();
    EXPECT_EQ(mBuilder->GetDeferredPageCount(), 1u);
}
} // namespace
