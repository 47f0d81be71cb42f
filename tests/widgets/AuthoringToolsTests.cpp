// The designer's tools that a build opens: the colour selector window with its
// colour file on the desktop, the debug tool window with its selection
// listener (and its place kept across a rebuild), the tutorial editor's
// listener, and the lower-case extension of paths.
#include "WidgetTestSupport.h"
#include "tests/support/MessageLoopWaits.h"

#include "DeclarativeUI/ColorSelector.h"
#include "DeclarativeUI/LowerCaseExtension.h"
#include "debug/DebugWindow.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
using namespace widgettest;

class AuthoringToolsTest : public WidgetBuildTest
{
protected:
    AuthoringToolsTest()
    {
        fs::create_directories(mFolder / "desktop");
        ::setenv("KYV_DESKTOP_DIR", (mFolder / "desktop").c_str(), 1);
    }
    ~AuthoringToolsTest() override { ::unsetenv("KYV_DESKTOP_DIR"); }
    static void Settle() { testsupport::PumpPosted(); }
    std::string ColorFile() const
    {
        std::ifstream file(mFolder / "desktop" / "color.txt");
        std::stringstream text;
        text << file.rdbuf();
        return file ? text.str() : "(none)";
    }
    bool BuildWithColorSelector()
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(200, 100);
        const fs::path path = mFolder / "gui.xml";
        std::ofstream(path) << R"(<rootnode><sharedcomponents><color_selector/></sharedcomponents>
            <components x="0" y="0"><smartcomponent title="A" x="0" y="0" w="10" h="10"/></components></rootnode>)";
        mBuilder = std::make_unique<ModelUIBuilder>(mRoot.get(), mModel);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
};

TEST_F(AuthoringToolsTest, ColorSelectorWritesEachPickedColour)
{
    ASSERT_TRUE(BuildWithColorSelector()) << Error();
    ColorSelector* selector = mBuilder->GetColorSelector();
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    EXPECT_EQ(selector->getWidth(), 400);
    EXPECT_EQ(selector->getHeight(), 200);
    // The picker keeps the content width and reaches twice the content
    // height below the title bar: the window shows its upper half.
    const juce::Rectangle<int> content =
        selector->getContentComponentBorder().subtractedFrom(selector->getLocalBounds());
    const juce::ColourSelector& picker = selector->GetPicker();
    EXPECT_EQ(picker.getWidth(), content.getWidth());
    EXPECT_EQ(picker.getHeight(), 2 * content.getHeight());
    EXPECT_EQ(selector->getName(), "Color Selector : MyColor");
    Settle();
    EXPECT_EQ(ColorFile(), "MyColor : ffff0000\n") << "the entry's red reached the picker";
    sctest::Paint(*selector, "color_selector");
    // The colour swatch at the top of the picker shows the entry's red, and
    // the picker's sliders lie in its lower half, beyond the window.
    const juce::Image whole = sctest::Paint(selector->GetPicker(), "color_selector_picker");
    EXPECT_EQ(whole.getPixelAt(content.getWidth() / 2, 5), juce::Colour(0xFFFF0000u));

    int changes = 0;
    RegistryEntry entry;
    ASSERT_TRUE(selector->GetSignal("ColorChanged", entry));
    boost::signals2::scoped_connection connection =
        boost::any_cast<SignalOf<void()>*>(entry.mValue)->connect([&] { ++changes; });
    selector->GetPicker().setCurrentColour(juce::Colour(0xFF0000FFu));
    Settle();
    EXPECT_EQ(ColorFile(), "MyColor : ff0000ff\n");
    EXPECT_EQ(changes, 1);

    // Showing an entry the picker already shows changes nothing.
    fs::remove(mFolder / "desktop" / "color.txt");
    selector->ShowCurrentEntry();
    Settle();
    EXPECT_EQ(ColorFile(), "(none)");
    EXPECT_EQ(changes, 1);

    // Stepping wraps round the entries both ways.
    selector->mEntries = {{0xFF000001u, "One"}, {0xFF000002u, "Two"}, {0xFF000003u, "Three"}};
    selector->mIndex = 0;
    selector->SelectPreviousEntry();
    EXPECT_EQ(selector->mIndex, 2);
    EXPECT_EQ(selector->getName(), "Color Selector : Three");
    selector->SelectNextEntry();
    EXPECT_EQ(selector->mIndex, 0);
    Settle();
    EXPECT_EQ(ColorFile(), "One : ff000001\nTwo : ff000002\nThree : ff000003\n");

    // A desktop that cannot be written to is skipped; the signal still goes.
    ::setenv("KYV_DESKTOP_DIR", (mFolder / "no such folder").c_str(), 1);
    selector->GetPicker().setCurrentColour(juce::Colour(0xFF00FF00u));
    Settle();
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(selector->mEntries[0].mColour, 0xFF00FF00u);

    // A new build replaces the window.
    ASSERT_TRUE(BuildWithColorSelector()) << Error();
    EXPECT_NE(mBuilder->GetColorSelector(), nullptr);
}

TEST_F(AuthoringToolsTest, DebugWindowOpensOnceBesideTheEditor)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                         <smartcomponent title="B" x="10" y="0" w="10" h="10"/>)"))
        << Error();
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow());
    auto* window = dynamic_cast<Debug::DebugWindow*>(mBuilder->GetDebugToolWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow());
    EXPECT_EQ(mBuilder->GetDebugToolWindow(), window) << "one window";
    EXPECT_EQ(window->getName(), "Debug Tool Window");
    EXPECT_EQ(window->getBounds(), juce::Rectangle<int>(100, 100, 500, 680));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isAlwaysOnTop());
    // The window holds the builder's preset manager for its tool; a plain
    // open leaves the widget editor closed.
    EXPECT_EQ(window->GetPresetManager(), mBuilder->GetShared().mPresetManager);
    EXPECT_EQ(window->GetController().GetPresetManager(), window->GetPresetManager());
    EXPECT_EQ(window->GetController().GetWidgetEditorWindow(), nullptr);

    // A plain click selects nothing; an Alt+click selects the widget.
    Debug::DebugController& controller = window->GetController();
    auto& a = *mBuilder->FindComponent("A");
    EXPECT_EQ(a.GetListeners().count(&controller), 1u);
    a.mouseDown(MouseAt(a, 5, 5, juce::ModifierKeys::leftButtonModifier));
    a.mouseUp(MouseAt(a, 5, 5));
    EXPECT_EQ(controller.GetSelection(), nullptr);
    const juce::ModifierKeys alt(juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
    a.mouseDown(MouseAt(a, 5, 5, alt));
    a.mouseUp(MouseAt(a, 5, 5, juce::ModifierKeys::altModifier));
    EXPECT_EQ(controller.GetSelection(), &a);
    // The selection frame shows on the widget.
    const auto frameRed = [&a] {
        return a.createComponentSnapshot({0, 0, 10, 10}, true, 1.0f).getPixelAt(0, 0).getRed();
    };
    EXPECT_GT(frameRed(), 0x80);
    const juce::Image content = sctest::Paint(controller, "debug_window");
    EXPECT_EQ(content.getPixelAt(490, 670), juce::Colour(Debug::DebugWindow::kBackground));

    // The close button takes the tool off every widget and deletes the window.
    window->closeButtonPressed();
    EXPECT_EQ(mBuilder->GetDebugToolWindow(), nullptr);
    EXPECT_LT(frameRed(), 0x80);
    EXPECT_TRUE(a.GetListeners().empty());

    // The opener's flag opens the widget editor with the tool.
    ASSERT_TRUE(mBuilder->OpenDebugToolWindow(true));
    auto* extended = dynamic_cast<Debug::DebugWindow*>(mBuilder->GetDebugToolWindow());
    ASSERT_NE(extended, nullptr);
    EXPECT_NE(extended->GetController().GetWidgetEditorWindow(), nullptr);
    EXPECT_EQ(a.GetListeners().count(&extended->GetController()), 1u);
    mBuilder->CloseDebugToolWindow();
}

// A view that rebuilds its GUI with a new builder, as the plug-in's does.
class RebuildingView : public BaseView
{
public:
    RebuildingView(std::function<std::unique_ptr<ModelUIBuilder>()> inBuild)
        : BaseView(nullptr, nullptr, false, {}, false), mBuild(std::move(inBuild))
    {
        mBuilder = mBuild();
        ReplaceViewComp(mBuilder.get(), nullptr, true);
    }
    bool Rebuild() override
    {
        mBuilder.reset();
        mBuilder = mBuild();
        ReplaceViewComp(mBuilder.get(), nullptr, true);
        ++mRebuilds;
        return true;
    }
    std::function<std::unique_ptr<ModelUIBuilder>()> mBuild;
    std::unique_ptr<ModelUIBuilder> mBuilder;
    int mRebuilds = 0;
};

TEST_F(AuthoringToolsTest, RebuildKeepsTheDebugWindowWhereItWas)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="A" x="0" y="0" w="10" h="10"/>)")) << Error();
    const fs::path gui = mFolder / "gui.xml";
    std::vector<std::unique_ptr<ViewComp>> roots;
    RebuildingView view([&] {
        roots.push_back(std::make_unique<ViewComp>("JUCED_VIEW_COMP"));
        roots.back()->setSize(100, 100);
        auto builder = std::make_unique<ModelUIBuilder>(roots.back().get(), mModel);
        EXPECT_TRUE(builder->BuildUI(gui.string(), {}, {}, true, nullptr));
        return builder;
    });
    ASSERT_TRUE(view.mBuilder->OpenDebugToolWindow());
    view.mBuilder->GetDebugToolWindow()->SetWindowBounds({140, 120, 420, 500});
    view.RequestRebuild();
    testsupport::PumpUntil([&view] { return view.mRebuilds >= 1; });
    testsupport::PumpPosted(); // what the rebuild posts behind it
    ASSERT_EQ(view.mRebuilds, 1);
    ASSERT_NE(view.mBuilder->GetDebugToolWindow(), nullptr) << "reopened over the new UI";
    EXPECT_EQ(view.mBuilder->GetDebugToolWindow()->GetWindowBounds(), juce::Rectangle<int>(140, 120, 420, 500));
    auto* window = dynamic_cast<Debug::DebugWindow*>(view.mBuilder->GetDebugToolWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(view.mBuilder->FindComponent("A")->GetListeners().count(&window->GetController()), 1u);

    // Without an open window the rebuild opens none.
    view.mBuilder->CloseDebugToolWindow();
    view.RequestRebuild();
    testsupport::PumpUntil([&view] { return view.mRebuilds >= 2; });
    testsupport::PumpPosted(); // what the rebuild posts behind it
    ASSERT_EQ(view.mRebuilds, 2);
    EXPECT_EQ(view.mBuilder->GetDebugToolWindow(), nullptr);
    view.mBuilder.reset();
}

TEST_F(AuthoringToolsTest, TutorialEditorListenerCoversTheBuiltComponents)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="A" x="0" y="0" w="10" h="10"/>
                         <smartcomponent title="B" x="10" y="0" w="10" h="10"/>)"))
        << Error();
    struct Listener : UIBuilder::ITutorialEditorListener
    {
        void InitAfterAllGUILoaded(SShared& ioShared) override { mComponents = ioShared.mComponents.size(); }
        std::size_t mComponents = 0;
    };
    Listener first;
    Listener second;
    mBuilder->SetTutorialEditorListener(&first);
    EXPECT_GE(first.mComponents, 2u);
    EXPECT_EQ(mBuilder->FindComponent("B")->GetListeners().count(&first), 1u);
    mBuilder->SetTutorialEditorListener(&second);
    EXPECT_EQ(mBuilder->FindComponent("B")->GetListeners().count(&first), 0u);
    EXPECT_EQ(mBuilder->FindComponent("B")->GetListeners().count(&second), 1u);
    mBuilder->SetTutorialEditorListener(nullptr);
    EXPECT_EQ(mBuilder->FindComponent("A")->GetListeners().count(&second), 0u);
}

TEST(LowerCaseExtension, OfWindowsAndPosixPaths)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"(C:\Skins\Dark.XML)", ".xml"},
        {R"(C:\Skins\README)", ""},
        {"/skins/.Hidden", ".hidden"},
        {"/skins/archive.tar.GZ", ".gz"},
        {R"(C:\Skins.d\README)", ""},
        {"..", ""},
        {"/skins/.", ""},
        {"plain.Png", ".png"},
        {"", ""},
    };
    for (const auto& [path, extension] : cases)
        EXPECT_EQ(GetLowerCaseExtension(path), extension) << path;
}

} // namespace
