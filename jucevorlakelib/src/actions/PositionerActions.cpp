// The action factory entries of the positioners and of the group actions.
#include "actions/GroupActions.h"
#include "actions/Positionner.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

// Maps each action name to the function that builds the action. The once flag makes repeated
// calls, also from several threads, register the creators a single time, and a caller that arrives
// during the first run waits for it to finish.
void RegisterPositionerActions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator(
            "positionner", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                // The builder goes along as the controller generator, which a positionner bound to
                // a parameter needs.
                return Positionner::Create(inNode, inTitle, ioBuilder.GetShared(), &ioBuilder);
            });
        UIBuilder::RegisterActionCreator("relative-positionner",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return RelativePositionner::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator(
            "click_and_drag_selector", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                return ClickAndDragSelector::Create(inNode, inTitle, ioBuilder.GetShared());
            });
        UIBuilder::RegisterActionCreator(
            "groupvoicemanager", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                // The cast gives null for a builder that does not implement IGroupSettingsCopier.
                return GroupVoiceManager::Create(inNode, inTitle, ioBuilder.GetShared(), &ioBuilder,
                                                 dynamic_cast<IGroupSettingsCopier*>(&ioBuilder));
            });
    });
}

} // namespace Vorlake::JuceVorlakeLib
