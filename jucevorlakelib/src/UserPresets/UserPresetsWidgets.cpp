/*
 * Ties the node names of the preset browser's side views to the functions that create them.
 * Registering builds no widget: each lambda is stored and runs when the builder creates a node of
 * that name. Except for the stage list, each creator also passes on a preset manager, either the
 * one given at registration or the one belonging to the builder at work.
 */
#include "UserPresets/UserPresetsWidgets.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/PresetLoaderComponent.h"
#include "PresetBrowser/PresetInfoViewer.h"
#include "UserPresets/PlaylistComponent.h"
#include "UserPresets/PlaylistLive.h"
#include "UserPresets/PlaylistsMenu.h"
#include "UserPresets/TagsListComponent.h"

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

// The pointer is captured as it is and used at each later creation, so a manager passed here must
// live as long as widgets can still be built.
void RegisterUserPresetsWidgets(IPresetManager* inManager)
{
    // The choice is made per creation, not at registration: with a null inManager, two builders
    // each supply their own manager to their widgets.
    const auto manager = [inManager](UIBuilder& ioBuilder) {
        return inManager != nullptr ? inManager : &GetBuilderPresetManager(ioBuilder);
    };
    UIBuilder::RegisterWidgetCreator("preset-viewer", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        // This creator takes the whole builder, where the ones below take only its shared state.
        return PresetInfoViewer::Create(ioBuilder, inNode, inTitle, manager(ioBuilder));
    });
    UIBuilder::RegisterWidgetCreator("tagslistcomponent", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
        return TagsListComponent::Create(inNode, inTitle, manager(ioBuilder), ioBuilder.GetShared());
    });
    UIBuilder::RegisterWidgetCreator("playlistsmenu", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                const std::string& inTitle, bool& /*ioChildren*/) {
        return PlaylistsMenu::Create(inNode, inTitle, manager(ioBuilder), ioBuilder.GetShared());
    });
    UIBuilder::RegisterWidgetCreator("newplaylistbutton", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
        return NewPlaylistButton::Create(inNode, inTitle, manager(ioBuilder), ioBuilder.GetShared());
    });
    UIBuilder::RegisterWidgetCreator("playlistcomponent", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
        return PlaylistComponent::Create(inNode, inTitle, manager(ioBuilder), ioBuilder.GetShared());
    });
    UIBuilder::RegisterWidgetCreator("liveplaylistpanel", [manager](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                    const std::string& inTitle, bool& /*ioChildren*/) {
        return PlaylistLivePanel::Create(inNode, inTitle, manager(ioBuilder), ioBuilder.GetShared());
    });
    // Needs no preset manager, so nothing is captured.
    UIBuilder::RegisterWidgetCreator("liveplaylistcomponent", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                                 const std::string& inTitle, bool& /*ioChildren*/) {
        return PlaylistLiveComponent::Create(inNode, inTitle, ioBuilder.GetShared());
    });
}

} // namespace Vorlake::JuceVorlakeLib
