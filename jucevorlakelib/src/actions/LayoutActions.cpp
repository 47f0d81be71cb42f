// The action factory entries of the layout and animation actions.
#include "actions/AnimatedLayout.h"
#include "actions/Animation.h"
#include "actions/ComponentFlasher.h"
#include "actions/DataDispatcher.h"
#include "actions/FilePathFormatter.h"
#include "actions/FunctionGenerator.h"
#include "actions/KnobMover.h"
#include "actions/Layout.h"
#include "actions/MouseDispatcher.h"
#include "actions/Positionner.h"
#include "actions/SignalDispatcher.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

// Makes each action available under the name used in the UI description. The four calls at the top
// run on every call of this function; only the creators registered here are held to a single run
// by the once flag.
void RegisterLayoutActions()
{
    RegisterAnimationActions();
    RegisterAnimatedLayoutActions();
    RegisterKnobMoverAction();
    RegisterPositionerActions();
    // Being static, the flag is shared by all calls. Threads arriving during the first run wait
    // for it to finish, and if that run throws, the flag stays unset and the next call starts the
    // registrations over.
    static std::once_flag once;
    std::call_once(once, [] {
        // These strings are the lookup keys, and their spelling mixes hyphens and underscores.
        // They must stay exactly as they are, or descriptions that use them no longer match.
        UIBuilder::RegisterActionCreator(
            "layout", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                // Runs when an action is created, not at registration, so mCurrentComponent is the
                // component current at that moment. It serves as container when the element names
                // none. A reading error throws before any Layout exists, so no listener is left
                // behind.
                return std::make_unique<Layout>(inTitle, Layout::ReadConfig(inNode, ioBuilder.GetShared(),
                                                                            ioBuilder.GetShared().mCurrentComponent));
            });
        UIBuilder::RegisterActionCreator("signal_dispatcher",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return SignalDispatcher::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator(
            "data_dispatcher", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                // Besides the shared state this creator receives the builder itself, as do those
                // of file-path-formatter and function-generator.
                return DataDispatcher::Create(inNode, inTitle, ioBuilder.GetShared(), &ioBuilder);
            });
        UIBuilder::RegisterActionCreator("component-flasher",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ComponentFlasher::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator(
            "file-path-formatter", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                return FilePathFormatter::Create(inNode, inTitle, ioBuilder.GetShared(), &ioBuilder);
            });
        UIBuilder::RegisterActionCreator(
            "function-generator", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                return FunctionGenerator::Create(inNode, inTitle, ioBuilder.GetShared(), &ioBuilder);
            });
        UIBuilder::RegisterActionCreator("mouse_dispatcher",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return MouseDispatcher::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator(
            "multicomponentlistener", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                return MultiComponentListener::Create(inNode, inTitle, ioBuilder.GetShared());
            });
    });
}

} // namespace Vorlake::JuceVorlakeLib
