/*
 * Binds XML action tags to the code that builds each action, handing UIBuilder one small lambda
 * per tag. A lambda receives the builder, the node and the title, and forwards them to the static
 * creation function of one action class in the argument order and form that function takes. No
 * action is built while the tags are registered, and the lambdas hold no builder or node, so what
 * is registered here depends on no particular description. The whole set goes in together behind a
 * once-only guard.
 */
#include "actions/ParamBehaviourActions.h"

#include "actions/CopySelector.h"
#include "actions/DiscreteParamConverter.h"
#include "actions/EnvelopePanelManager.h"
#include "actions/EnvelopeTabbedGroup.h"
#include "actions/ExclusiveComboboxValue.h"
#include "actions/GroupDispatcher.h"
#include "actions/LinkedComponentParamDispatcher.h"
#include "actions/MouseBoundsScroll.h"
#include "actions/MultiEnvAutoZoom.h"
#include "actions/ParamBlockModifier.h"
#include "actions/ParamBlockSelector.h"
#include "actions/ParamCopier.h"
#include "actions/views/ViewLinked.h"
#include "actions/views/ViewLinkedGroup.h"
#include "widgets/modulation/ModulationManager.h"

#include "DeclarativeUI/Builder/UIBuilder.h"

#include <mutex>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::UIBuilder;

// Takes effect on the first completed call; later calls return without touching the registry, so
// several start-up paths may call it.
void RegisterParamBehaviourActions()
{
    // One flag serves the whole process. A thread that arrives during the first call waits until
    // the full list is in. If a registration throws, the flag stays unset and the next call starts
    // again from the top of the list.
    static std::once_flag once;
    std::call_once(once, [] {
        // Create returns a unique_ptr to the concrete class, which passes through the lambda
        // unchanged; the conversion to the type the registry expects happens where the lambda is
        // stored. A new action therefore needs only a creation function whose result converts the
        // same way.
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
                                             // This action gets only the builder's shared state,
                                             // with the node and title ahead of it, instead of the
                                             // builder itself. Parameter lookup by name is a
                                             // builder method, so it is not reachable from these
                                             // arguments alone.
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
                                             // The node goes by address here, and it cannot be
                                             // null because it comes from a reference. It stays
                                             // the caller's, so the lambda passes it on without
                                             // extending its life.
                                             return ViewLinked::CreateVL(&inNode, inTitle, ioBuilder);
                                         });
        UIBuilder::RegisterActionCreator("view_linked_controlled",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             // The controlled form is a class of its own under a
                                             // tag of its own: the tag makes the choice, not an
                                             // attribute of the node.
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
        UIBuilder::RegisterActionCreator("param_copier",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ParamCopier::Create(ioBuilder, inNode, inTitle);
                                         });
        // Three tags share one class. The tag itself travels along as an extra argument, because
        // the other arguments are the same in form for all three.
        for (const char* tag : {"discrete_signal_converter", "discrete_param_converter", "discrete_constant_converter"})
            UIBuilder::RegisterActionCreator(
                tag, [tag](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                    // The pointer is captured by value and refers to a string literal, which lives
                    // as long as the program. Capturing the loop variable by reference would leave
                    // the stored lambda with a dangling reference once the loop ends.
                    return DiscreteSignalConverter::Create(ioBuilder, inNode, inTitle, tag);
                });
        UIBuilder::RegisterActionCreator("param_block_selector",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ParamBlockSelector::Create(ioBuilder, inNode, inTitle);
                                         });
        UIBuilder::RegisterActionCreator("exclusive_combobox",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return ExclusiveComboboxValue::Create(ioBuilder, inNode, inTitle);
                                         });
        // The tag shortens the class name, so this entry is the place that links the text in a
        // description to the class behind it.
        UIBuilder::RegisterActionCreator("linkedcompparamdispatcher",
                                         [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle) {
                                             return LinkedComponentParamDispatcher::Create(ioBuilder, inNode, inTitle);
                                         });
    });
}

} // namespace Vorlake::JuceVorlakeLib
