#include "actions/ParamBehaviourActions.h"

#include "actions/CopySelector.h"
#include "actions/GroupDispatcher.h"
#include "actions/MouseBoundsScroll.h"
#include "actions/MultiEnvAutoZoom.h"
#include "actions/ParamBlockModifier.h"
#include "actions/views/EnvelopePanels.h"
#include "actions/views/ViewLinked.h"
#include "actions/views/ViewLinkedGroup.h"
#include "widgets/modulation/ModulationManager.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

void RegisterParamBehaviourActions()
{
    static std::once_flag once;
    std::call_once(once, [] {
        UIBuilder::RegisterActionCreator("param_block_modifier",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ParamBlockModifier::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("copyselector",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return CopySelector::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("group_dispatcher",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return GroupDispatcher::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("mouseboundsscroll",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return MouseBoundsScroll::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator("multienvautozoom",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return MultiEnvAutoZoom::Create(inNode, inTitle, ioBuilder.GetShared());
                                         });
        UIBuilder::RegisterActionCreator("modulationmanager",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ModulationManager::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("view_linked",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ViewLinked::CreateVL(&inNode, inTitle, ioBuilder);
                                         });
        UIBuilder::RegisterActionCreator("view_linked_controlled",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ViewLinkedControlled::CreateFromXml(&inNode, inTitle, ioBuilder);
                                         });
        UIBuilder::RegisterActionCreator("view_linked_group",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ViewLinkedGroup::CreateFromXml(inNode, inTitle, ioBuilder);
                                         });
        UIBuilder::RegisterActionCreator("envelopepanelmanager",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return EnvelopePanelManager::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("env_tabbed_group",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return EnvelopeTabbedGroup::Create(ioBuilder, inNode, inTitle);
                                         });
    });
}

} // namespace Vorlake::JuceVorlakeLib
