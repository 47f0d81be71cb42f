// The view component and the base view without OpenGL: a failed GUI without
// its own popup asks the alert provider and paints the error screen, the
// reinstall answers open only a web page, and rebuild requests are merged.
#include "UIBuilderFixture.h"
#include "tests/support/MessagePopupParts.h"

#include "DeclarativeUI/SignalConnector.h"

namespace
{
// The view's grey as painted: its 0xEE background over the opaque fill of the
// same grey, a level darker after the blend's rounding.
const juce::Colour kViewGrey(0xFF292929u);

using namespace uibuildertest;

const char* const kDuplicate = R"(<components x="0" y="0"><knob title="K" x="0" y="0" w="10" h="10"/>
    <knob title="K" x="0" y="0" w="10" h="10"/></components>)";

TEST_F(UIBuilderTest, AFailedGuiWithoutPopupAsksTheAlertAndPaintsTheErrorScreen)
{
    EXPECT_FALSE(Build(kDuplicate));
    mBuilder->mResourcesUrl = "https://example.invalid/resources";
    std::vector<std::string> opened;
    mRoot->SetUrlOpener([&](const std::string& inUrl) { opened.push_back(inUrl); });
    std::string title;
    std::string message;
    std::function<void(int)> answer;
    mRoot->SetAlertProvider(
        [&](const std::string& inTitle, const std::string& inMessage, std::function<void(int)> inCallback) {
            title = inTitle;
            message = inMessage;
            answer = std::move(inCallback);
        });
    BaseView view(mBuilder.get(), mRoot.get(), true, mFolder, false);
    view.setSize(800, 600);
    mRoot->SetBaseView(&view);
    EXPECT_EQ(title, "Error while loading the plugin interface");
    EXPECT_EQ(message, "Something went wrong, we strongly recommend you to reinstall the product.");
    EXPECT_FALSE(view.IsGuiLoaded());
    ASSERT_TRUE(answer);
    answer(0);
    EXPECT_TRUE(opened.empty());
    answer(1);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/resources"});

    // The error screen over the view: the view dimmed, a black panel framed in white.
    const juce::Image image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(300, 400), juce::Colour(0xFF000000));
    EXPECT_EQ(image.getPixelAt(200, 300), juce::Colour(0xFFFFFFFF));
    EXPECT_EQ(image.getPixelAt(50, 50), kViewGrey.interpolatedWith(juce::Colours::black, 128.0f / 255.0f));
    int bright = 0;
    for (int y = 225; y < 400; ++y)
        for (int x = 250; x < 600; ++x)
            bright += image.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(bright, 30);
}

TEST_F(UIBuilderTest, ReinstallOpensOnlyAWebPage)
{
    EXPECT_FALSE(
        Build(std::string(R"(<components x="0" y="0"><message-popup title="MessagePopup" x="0" y="0" w="400" h="200"
        close-on-click="1">)" +
                          kyvtest::MessagePopupParts("MessagePopup", 400, 200) +
                          R"(</message-popup>
        <knob title="K" x="0" y="0" w="10" h="10"/><knob title="K" x="0" y="0" w="10" h="10"/></components>)")));
    std::vector<std::string> opened;
    mRoot->SetUrlOpener([&](const std::string& inUrl) { opened.push_back(inUrl); });
    BaseView view(mBuilder.get(), mRoot.get(), false, mFolder, false);
    mRoot->SetBaseView(&view);
    EXPECT_TRUE(view.IsGuiLoaded());
    // Only the buttons close the error popup, whatever its node says.
    ASSERT_NE(mRoot->GetErrorPopup(), nullptr);
    EXPECT_EQ(mRoot->GetErrorPopup()->GetOptions() & MessagePopup::kCloseOnClick, 0);
    for (const char* url : {"", "file:///etc/passwd", "x-app://run", "http://example.invalid/a"})
    {
        mBuilder->mResourcesUrl = url;
        mRoot->OpenReinstallPage();
    }
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.invalid/a"});
    mRoot->GetErrorPopup()->ClickButton(1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_FALSE(mRoot->GetErrorPopup()->isVisible());
}

// Moving to another display reaches every widget of the tree, however deep,
// through the base view and the view component.
TEST_F(UIBuilderTest, ADisplayChangeReachesEveryNamedChild)
{
    ASSERT_TRUE(Build(R"(<components x="0" y="0"><smartcomponent title="Box" x="0" y="0" w="100" h="100">
        <smartcomponent title="Inner" x="0" y="0" w="50" h="50"><probe title="Deep" x="0" y="0" w="10" h="10"/>
        </smartcomponent></smartcomponent><probe title="Top" x="200" y="0" w="10" h="10"/></components>)"))
        << Error();
    BaseView view(mBuilder.get(), mRoot.get(), false, mFolder, false);
    mRoot->SetBaseView(&view);
    view.RefreshForDisplay();
    for (const char* name : {"Deep", "Top"})
    {
        auto* probe = dynamic_cast<Probe*>(mBuilder->FindComponent(name));
        ASSERT_NE(probe, nullptr) << name;
        EXPECT_EQ(probe->mDisplayRefreshes, 1) << name;
    }
}

TEST_F(UIBuilderTest, RebuildRequestsWithinTheDelayGiveOneRebuild)
{
    class CountingView : public BaseView
    {
    public:
        using BaseView::BaseView;
        bool Rebuild() override
        {
            ++mRebuilds;
            return true;
        }
        int mRebuilds = 0;
    };
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    CountingView view(mBuilder.get(), mRoot.get(), true, mFolder, false);
    mRoot->SetBaseView(&view);
    int announced = 0;
    Slots slots;
    slots.RegisterSlot<void()>("Count", [&] { ++announced; });
    SignalConnector connector(mRoot.get(), &slots);
    ASSERT_TRUE(connector.Connect("GuiWillRebuild", "Count"));
    view.RequestRebuild();
    view.RequestRebuild();
    // Never inside the request: the rebuild waits for the message loop.
    EXPECT_EQ(view.mRebuilds, 0);
    for (int i = 0; i < 200 && view.mRebuilds == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(2 * BaseView::kRebuildDelayMs);
    EXPECT_EQ(view.mRebuilds, 1);
    EXPECT_EQ(announced, 2);
}

// A rebuild asked for first copies the files "tmp/xml_files.txt" lists, over
// the old copies; a line naming a path outside the resources copies nothing.
TEST_F(UIBuilderTest, ARebuildCopiesTheListedXmlFiles)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    const fs::path resources = mFolder / "resources";
    fs::create_directories(resources / "tmp");
    fs::create_directories(resources / "gui_xml");
    std::ofstream(resources / "work.xml") << "<rootnode>new</rootnode>";
    std::ofstream(resources / "gui_xml" / "page.xml") << "<rootnode>old</rootnode>";
    std::ofstream(mFolder / "decoy.xml") << "decoy";
    std::ofstream(resources / "tmp" / "xml_files.txt")
        << "work.xml;gui_xml/page.xml\nno separator\nwork.xml;gui_xml/second.xml\nwork.xml;../decoy.xml\n";
    BaseView view(mBuilder.get(), mRoot.get(), true, resources, true);
    view.RequestRebuild();
    const auto text = [](const fs::path& inPath) {
        std::ifstream in(inPath);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text(resources / "gui_xml" / "page.xml"), "<rootnode>new</rootnode>");
    EXPECT_EQ(text(resources / "gui_xml" / "second.xml"), "<rootnode>new</rootnode>");
    EXPECT_EQ(text(mFolder / "decoy.xml"), "decoy");
}

TEST_F(UIBuilderTest, TheBaseViewPaintsNothingOnceTheGuiIsLoaded)
{
    BaseView view(nullptr, nullptr, false, mFolder, false);
    view.setSize(1000, 400);
    // Without a builder the detail is the fixed text.
    const juce::Image error = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    int bright = 0;
    for (int y = 150; y < 200; ++y)
        for (int x = 312; x < 687; ++x)
            bright += error.getPixelAt(x, y).getBrightness() > 0.8f ? 1 : 0;
    EXPECT_GT(bright, 10);
    view.SetGuiLoaded(true);
    const juce::Image loaded = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(loaded.getPixelAt(500, 200).getAlpha(), 0);
}

// The view is opaque: painted into a buffer that still holds another picture
// (a window's buffer is reused), its background leaves nothing of it.
TEST_F(UIBuilderTest, TheViewBackgroundCoversWhatTheBufferHeld)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    ASSERT_TRUE(mRoot->isOpaque());
    juce::Image reused(juce::Image::RGB, 800, 600, false);
    {
        juce::Graphics g(reused);
        g.fillAll(juce::Colours::red);
        mRoot->paintEntireComponent(g, true);
    }
    for (const juce::Point<int> at : {juce::Point<int>(10, 10), juce::Point<int>(400, 300)})
        EXPECT_EQ(reused.getPixelAt(at.x, at.y), kViewGrey) << at.toString();
}

// The components node's own looks are the view's: painted over the opaque
// fill, the colour set at construction when the file gives none.
TEST_F(UIBuilderTest, TheViewPaintsTheLooksOfItsComponentsNode)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    EXPECT_EQ(mRoot->GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xEE2A2A2Au));
    ASSERT_TRUE(Build(R"(<components x="0" y="0" w="200" h="100" bg-color="#FF203040"/>)")) << Error();
    juce::Image image(juce::Image::RGB, 200, 100, false);
    {
        juce::Graphics g(image);
        mRoot->paintEntireComponent(g, true);
    }
    EXPECT_EQ(image.getPixelAt(50, 50), juce::Colour(0xFF203040));
}

// The controller owns the view component and may delete it first.
TEST_F(UIBuilderTest, ABaseViewOutlivingItsViewComponentLeavesItAlone)
{
    ASSERT_TRUE(Build("<components x=\"0\" y=\"0\"/>")) << Error();
    auto view = std::make_unique<BaseView>(mBuilder.get(), mRoot.get(), true, mFolder, false);
    mRoot->SetBaseView(view.get());
    mBuilder.reset();
    mRoot.reset();
    EXPECT_EQ(view->GetViewComp(), nullptr);
    EXPECT_TRUE(view->NeedsSoftwarePaint());
    view.reset();
}

} // namespace
