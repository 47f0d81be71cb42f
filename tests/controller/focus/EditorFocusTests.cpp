// The editor's keyboard focus across a rebuild, on an X server of its own: the
// focus is the server's, and another program's window on a shared server
// would take it.

#include "ControllerTestSupport.h"
#include "GUI/JucedView.h"
#include "KeyboardMap.h"
#include "basictools/Resources.h"
#include "controller/gui/KYVController.h"
#include "platform/vst3/hostclasses.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace Steinberg;
using Vorlake::WrapperLib::JucedBaseView;

namespace
{

class FocusController : public Vorlake::KYV::KYVController
{
public:
    FocusController()
    {
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_BUNDLE_RESOURCES);
        InitResourceFiles("KYV V");
        // A rebuild's record of used components lands beside the copy.
        mGUIXML = controllertest::ScratchGuiFile(KYV_BUNDLE_RESOURCES);
    }
};

void Pump()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

// Opens the controller's editor as a window of its own; null when the
// controller gives no editor.
JucedBaseView* ShowEditor(FocusController& inController, IPtr<IPlugView>& outView)
{
    outView = owned(inController.createView(Vst::ViewType::kEditor));
    auto* base = dynamic_cast<JucedBaseView*>(outView.get());
    if (base == nullptr)
        return nullptr;
    base->addToDesktop(0);
    base->setVisible(true);
    return base;
}

} // namespace

// The keys keep working after a zoom or a reload: an editor that held the
// keyboard focus still has it once the new root is in, and one that did not
// leaves it with the host's own window.
TEST(EditorFocusTest, ARebuildLeavesTheFocusWhereItWas)
{
    controllertest::IsolatedHome();
    IPtr<FocusController> controller = owned(new FocusController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Test Host"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    {
        IPtr<IPlugView> view;
        JucedBaseView* base = ShowEditor(*controller, view);
        ASSERT_NE(base, nullptr);
        juce::Component hostWindow;
        hostWindow.setWantsKeyboardFocus(true);
        hostWindow.setBounds(900, 0, 100, 100);
        hostWindow.addToDesktop(0);
        hostWindow.setVisible(true);
        Pump();

        base->grabKeyboardFocus();
        Pump();
        ASSERT_TRUE(base->hasKeyboardFocus(true));
        ASSERT_TRUE(base->Rebuild());
        Pump();
        ASSERT_NE(controller->GetViewComp(), nullptr);
        EXPECT_EQ(controller->GetViewComp()->getParentComponent(), base);
        EXPECT_TRUE(base->hasKeyboardFocus(true)) << "the rebuilt editor holds the focus it had";
        // Its keys work: Ctrl++ as the window delivers it zooms the new root.
        const int width = controller->GetViewComp()->getWidth();
        ASSERT_NE(base->getPeer(), nullptr);
        base->getPeer()->handleKeyPress(juce::KeyPress('+', juce::ModifierKeys::ctrlModifier, '+'));
        Pump();
        EXPECT_GT(controller->GetViewComp()->getWidth(), width);

        hostWindow.grabKeyboardFocus();
        Pump();
        ASSERT_TRUE(hostWindow.hasKeyboardFocus(false));
        ASSERT_TRUE(base->Rebuild());
        Pump();
        EXPECT_TRUE(hostWindow.hasKeyboardFocus(false)) << "the host's window keeps its focus";
        EXPECT_FALSE(base->hasKeyboardFocus(true));
        hostWindow.removeFromDesktop();
        base->removeFromDesktop();
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}

// The note keys are the keys' places, whatever the layout prints on them: with
// the keys of A and Q swapped, as a French layout has them, the key typing "q"
// (where a US layout prints A) plays the lowest note and the one typing "a"
// plays none. The map is this test's own server's.
TEST(EditorFocusTest, NoteKeysFollowTheKeysPlacesNotTheirLetters)
{
    // X key codes are the PC scan codes plus 8: 38 is A's place, 24 Q's.
    ASSERT_TRUE(focustest::MapKeyToLetter(38, 'q'));
    ASSERT_TRUE(focustest::MapKeyToLetter(24, 'a'));
    // D's and F's places type Cyrillic letters (ve, a), whose keysyms are not
    // their characters.
    ASSERT_TRUE(focustest::MapKeyToKeysyms(40, 0x6d7, 0x6f7));
    ASSERT_TRUE(focustest::MapKeyToKeysyms(41, 0x6c1, 0x6e1));
    controllertest::IsolatedHome();
    IPtr<FocusController> controller = owned(new FocusController());
    IPtr<Vst::HostApplication> host = owned(new Vst::HostApplication("Standalone Vorlake"));
    ASSERT_EQ(controller->initialize(host->unknownCast()), kResultOk);
    ASSERT_TRUE(controller->IsStandaloneWrapper());
    const std::optional<std::uint32_t> first = controller->GetReservedGlobalParamId(0, 0);
    ASSERT_TRUE(first);
    const auto note = [&](int inNote) {
        return controller->GetParamValueById(*first + static_cast<std::uint32_t>(inNote));
    };
    {
        IPtr<IPlugView> view;
        JucedBaseView* base = ShowEditor(*controller, view);
        ASSERT_NE(base, nullptr);
        Pump();
        base->grabKeyboardFocus();
        Pump();
        ASSERT_NE(base->getPeer(), nullptr);

        base->getPeer()->handleKeyPress(juce::KeyPress('a', {}, 'a'));
        EXPECT_FLOAT_EQ(note(48), 0.0f) << "the key at Q's place plays nothing";
        base->getPeer()->handleKeyPress(juce::KeyPress('q', {}, 'q'));
        EXPECT_FLOAT_EQ(note(48), 100.0f / 127.0f) << "the key at A's place plays 48";
        // The host forwards that key too: the window used it already. A key
        // the host kept for itself goes by place too.
        EXPECT_EQ(base->onKeyDown('q', 0, 0), kResultTrue);
        EXPECT_EQ(base->onKeyDown('s', 0, 0), kResultTrue);
        EXPECT_FLOAT_EQ(note(50), 100.0f / 127.0f);
        // A letter past Latin-1 reaches the toolkit as its character in a
        // locale that can write it, as its keysym in one that cannot: the
        // key's place plays either way.
        const struct
        {
            const char* mLocale;
            int mKeyCode;
            int mNote;
        } cyrillic[] = {{"C.UTF-8", 0x432, 52}, {"C", 0x6c1, 53}};
        for (const auto& row : cyrillic)
        {
            ::setenv("LC_ALL", row.mLocale, 1);
            base->getPeer()->handleKeyPress(juce::KeyPress(row.mKeyCode, {}, 0));
            EXPECT_FLOAT_EQ(note(row.mNote), 100.0f / 127.0f) << row.mLocale;
        }
        ::unsetenv("LC_ALL");
        base->removeFromDesktop();
    }
    EXPECT_EQ(controller->terminate(), kResultOk);
}
