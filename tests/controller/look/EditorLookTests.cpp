// A popup menu opened in the editor, drawn on a real display: the toolkit's
// default look is the editor's, with the colours of the GUI file's
// lookandfeel section; the last instance gives the toolkit its own look back.
#include "../BundleResourcesController.h"
#include "ALookAndFeel.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "GUI/JucedUIBuilder.h"
#include "GUI/JucedView.h"
#include "VST3/BaseController.h"
#include "platform/vst3/hostclasses.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

using namespace Steinberg;
using namespace Vorlake::WrapperLib;

namespace
{
using LookController = controllertest::BundleResourcesController;

namespace fs = std::filesystem;

fs::path TestFolder(const std::string& inName)
{
    const char* tmp = std::getenv("KYV_TEST_TMP");
    const fs::path folder =
        fs::path(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") / (inName + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

void WritePng(const juce::Image& inPicture, const fs::path& inFolder, const std::string& inName)
{
    const char* pngDir = std::getenv("KYV_PNG_DIR");
    const fs::path png = fs::path(pngDir != nullptr && *pngDir != 0 ? pngDir : inFolder.string()) / inName;
    juce::File file(png.string());
    file.deleteFile();
    juce::FileOutputStream out(file);
    ASSERT_TRUE(out.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(inPicture, out));
    std::cout << "popup menu picture: " << png.string() << "\n";
}

// A GUI file with the given resolutions (and attributes of their element), a
// lookandfeel section of the menu colours (and the extra lines) and a menu
// anchor inside a panel of the given size.
fs::path WriteGui(const fs::path& inFolder, const std::string& inResolutions, const std::string& inLookExtra,
                  const std::string& inResolutionsAttributes = "",
                  const std::string& inPanelSize = R"(w="400" h="300")")
{
    const fs::path path = inFolder / "Look_gui.xml";
    std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><resolutions )"
                        << inResolutionsAttributes << ">" << inResolutions << R"(</resolutions>
<lookandfeel>
  <colour name="popupmenu-bg" value="#ff203040"/>
  <colour name="popupmenu-text" value="#ffffc000"/>)"
                        << inLookExtra << R"(
</lookandfeel>
<components x="0" y="0"><smartcomponent title="Main Panel" x="0" y="0" )"
                        << inPanelSize << R"(>
  <smartcomponent title="Menu Anchor" x="20" y="20" w="100" h="20"/>
</smartcomponent></components></rootnode>
)";
    return path;
}
} // namespace

namespace
{
// The toolkit's menus drawn in the editor take the look of the GUI file's
// lookandfeel section: its background and text colours, the look's font.
TEST(EditorLookTest, APopupMenuOpenedInTheEditorHasTheGuiFilesLook)
{
    const fs::path folder = TestFolder("menulook");
    IPtr<LookController> controller = owned(
        new LookController(WriteGui(folder, R"(<resolution name="100%" path="100%" w="400" h="300"/>)", "").string()));
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(),
              static_cast<juce::LookAndFeel*>(Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance()));
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        JucedViewComp& root = *controller->GetViewComp();
        auto* anchor = controller->GetUIBuilder()->FindComponent("Menu Anchor");
        ASSERT_NE(anchor, nullptr);
        const int before = root.getNumChildComponents();
        juce::PopupMenu menu;
        menu.addItem(1, "Assign To Macro 1");
        menu.addItem(2, "Assign To Macro 2");
        menu.addSeparator();
        menu.addItem(3, "Remove All Assignments");
        menu.showMenuAsync(juce::PopupMenu::Options().withParentComponent(&root).withTargetComponent(anchor));
        // The menu opens on a later message: wait for it, not for a time.
        for (int turn = 0; turn < 2000 && root.getNumChildComponents() == before; ++turn)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        ASSERT_EQ(root.getNumChildComponents(), before + 1) << "the menu opens inside the editor";
        juce::Component* window = root.getChildComponent(root.getNumChildComponents() - 1);
        ASSERT_GT(window->getWidth(), 40);
        ASSERT_GT(window->getHeight(), 40);
        const juce::Image picture = window->createComponentSnapshot(window->getLocalBounds(), false, 1.0f);
        WritePng(picture, folder, "editor-popup-menu.png");
        // The right edge, beside the items: the section's background.
        EXPECT_EQ(picture.getPixelAt(picture.getWidth() - 3, picture.getHeight() / 2).getARGB(), 0xff203040u);
        // Item texts in the section's text colour: pixels near it in the first item's row.
        int textPixels = 0;
        for (int y = 0; y < picture.getHeight() / 3; ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const juce::Colour c = picture.getPixelAt(x, y);
                textPixels += c.getRed() > 0xe0 && c.getGreen() > 0xa0 && c.getGreen() < 0xd8 && c.getBlue() < 0x40;
            }
        EXPECT_GT(textPixels, 10) << "no text in the section's colour";
        // The look's font, not the toolkit's.
        EXPECT_EQ(Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance()->getPopupMenuFont().getTypefaceName(),
                  window->getLookAndFeel().getPopupMenuFont().getTypefaceName());
        juce::PopupMenu::dismissAllActiveMenus();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
    controller = nullptr;
    EXPECT_NE(&juce::LookAndFeel::getDefaultLookAndFeel(),
              static_cast<juce::LookAndFeel*>(Vorlake::JuceVorlakeLib::ALookAndFeel::GetInstance()))
        << "the last instance gives the toolkit its own look back";
}

// A file laid out at its last size is built at that size, then shown at its
// starting one. A build that fails on the way shows its error at the starting
// size too: left at the last size (twice the starting one), the editor grew
// past the screen, and its message with it. (No screen takes either size
// here: the first one is the starting size.)
TEST(EditorLookTest, AFailedBuildOfAFileLaidOutAtItsLastSizeKeepsTheStartingSize)
{
    const fs::path folder = TestFolder("failedbuild-size");
    const fs::path path = folder / "Look_gui.xml";
    std::ofstream(path) << R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode><resolutions>
  <resolution name="100%" path="100%" w="3000" h="2000"/>
  <resolution name="200%" path="200%" w="6000" h="4000"/>
</resolutions>
<components x="0" y="0"><smartcomponent title="Main Panel" x="0" y="0" w="6000" h="4000">
  <smartcomponent title="No Place" y="20" w="100" h="20"/>
</smartcomponent></components></rootnode>
)";
    IPtr<LookController> controller = owned(new LookController(path.string()));
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    {
        IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
        ASSERT_TRUE(view);
        auto* builder = controller->GetUIBuilder();
        ASSERT_NE(builder, nullptr);
        EXPECT_NE(builder->GetLastError().find("Attribute (x)"), std::string::npos) << builder->GetLastError();
        EXPECT_EQ(builder->GetShared().mCurrentResolution, "100%");
        EXPECT_EQ(controller->GetViewComp()->getWidth(), 3000);
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_EQ(size.getWidth(), 3000) << "the host is asked for the starting size";
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The shared look's menus at every editor size: the GUI file's
// "popupmenu-item-height" is the menu font's height at the last resolution,
// scaled with the editor. A file laid out at its last size gives the look the
// UI scale; one laid out at 100 % (zoom="content") is zoomed, and a menu
// opened for a widget is zoomed with it. The toolkit's rows are 1.3 times the
// font's height.
TEST(EditorLookTest, MenuItemsTakeTheGuiFilesItemHeightAtEveryEditorSize)
{
    struct Model
    {
        const char* mName;
        const char* mAttributes;
        const char* mPanel;
    };
    for (const Model model : {Model{"laid out at 200 %", "", R"(w="800" h="600")"},
                              Model{"zoomed from 100 %", R"(zoom="content")", R"(w="400" h="300")"}})
    {
        SCOPED_TRACE(model.mName);
        const bool zooms = model.mAttributes[0] != 0;
        const fs::path folder = TestFolder(zooms ? "menuheight-zoom" : "menuheight-scale");
        IPtr<LookController> controller = owned(new LookController(WriteGui(folder,
                                                                            R"(
  <resolution name="100%" path="100%" w="400" h="300"/>
  <resolution name="200%" path="200%" w="800" h="600"/>)",
                                                                            R"(
  <constants name="popupmenu-item-height" value="40"/>)",
                                                                            model.mAttributes, model.mPanel)
                                                                       .string()));
        IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
        ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
        {
            IPtr<IPlugView> view = owned(controller->createView(Vst::ViewType::kEditor));
            ASSERT_TRUE(view);
            // On a display of its own, as in a host's window: a menu opens only
            // for a component that shows.
            JucedViewComp& root = *controller->GetViewComp();
            root.addToDesktop(0);
            root.setVisible(true);
            auto* builder = controller->GetUIBuilder();
            auto* anchor = builder->FindComponent("Menu Anchor");
            ASSERT_NE(anchor, nullptr) << builder->GetLastError();
            struct Size
            {
                const char* mResolution;
                int mRowPixels; // round(40 x zoom / 200 x 1.3)
            };
            for (const Size size : {Size{"100%", 26}, Size{"200%", 52}})
            {
                SCOPED_TRACE(size.mResolution);
                builder->SetResolution(size.mResolution);
                // Laid out at the UI scale, or zoomed with the render scale at 1.
                const float scale = zooms || size.mResolution[0] == '2' ? 1.0f : 0.5f;
                EXPECT_FLOAT_EQ(anchor->GetRenderScale(), scale);
                EXPECT_EQ(anchor->getBounds(), juce::Rectangle<int>(20, 20, 100, 20) * scale);
                auto& desktop = juce::Desktop::getInstance();
                const int before = desktop.getNumComponents();
                juce::PopupMenu menu;
                menu.addItem(1, "Assign To Macro 1");
                menu.addItem(2, "Assign To Macro 2");
                menu.addItem(3, "Remove All Assignments");
                // Measured as it opens: the toolkit closes a menu soon after when
                // no window of the process has the keyboard focus.
                menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(anchor));
                ASSERT_EQ(desktop.getNumComponents(), before + 1) << "the menu opens in a window of its own";
                juce::Component* window = desktop.getComponent(desktop.getNumComponents() - 1);
                ASSERT_EQ(window->getNumChildComponents(), 3);
                const float zoom = window->getDesktopScaleFactor() / desktop.getGlobalScaleFactor();
                const juce::Image picture = window->createComponentSnapshot(window->getLocalBounds(), false, zoom);
                WritePng(picture, folder,
                         std::string("editor-popup-menu-") + (zooms ? "zoom-" : "scale-") +
                             (size.mResolution[0] == '1' ? "100" : "200") + ".png");
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(juce::roundToInt(static_cast<float>(window->getChildComponent(i)->getHeight()) * zoom),
                              size.mRowPixels)
                        << "row " << i;
                // The rows fill the picture: three of them and the window's border.
                EXPECT_GE(picture.getHeight(), 3 * size.mRowPixels);
                EXPECT_LT(picture.getHeight(), 3 * size.mRowPixels + size.mRowPixels);
                juce::PopupMenu::dismissAllActiveMenus();
                juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            }
            root.removeFromDesktop();
        }
        EXPECT_EQ(controller->terminate(), kResultOk);
    }
}
} // namespace
