// The creators of the preset browser page's widgets.
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "PresetBrowser/SmartSearchBarPresetBrowser.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <limits>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

using namespace DeclarativeUI;

namespace
{
// Read by both creators below, so the header and the list look up the offset under one name and
// with the same limits. The largest int as maximum leaves the value without a real upper bound.
int FeaturedOffset(const Envelopes::AttributeReader& inReader)
{
    return XMLUtils::GetAttributeWithMax<int>("featured-icon-middle-offset-x", inReader.Node(), inReader.Style(), 40,
                                              inReader.Shared().mDoubleConstants, std::numeric_limits<int>::max());
}

std::unique_ptr<SmartComponent> CreateHeader(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    const Envelopes::AttributeReader reader(inNode, ioBuilder.GetShared());
    ResultListAttributes attributes = ResultList::GetResultListAttribute(inNode, ioBuilder.GetShared());
    // The count text reaches the screen only through "NumSelectedText".
    attributes.mDisplayTitle = false;
    // These attributes are the header's own copy, so neither the changed colour nor the hidden
    // title reaches the list, which reads its attributes anew.
    attributes.mHeaderColour = attributes.mTextGreyColour;
    auto header = std::make_unique<PresetBrowserResultListHeader>(inName, attributes);
    header->SetColumns(reader.Bool("display-only-two-columns", false));
    header->SetFeaturedIconOffset(FeaturedOffset(reader));
    return header;
}

// The manager given at registration wins over the builder's. With neither, the result is null and
// the caller has to cope with it.
IPresetManager* ManagerOf(UIBuilder& ioBuilder, IPresetManager* inManager)
{
    return inManager != nullptr ? inManager : ioBuilder.GetShared().mPresetManager;
}

std::unique_ptr<SmartComponent> CreateList(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName,
                                           IPresetManager* inManager)
{
    const Envelopes::AttributeReader reader(inNode, ioBuilder.GetShared());
    const ResultListAttributes attributes = ResultList::GetResultListAttribute(inNode, ioBuilder.GetShared());
    // The name-only attribute is tested first and wins: with both attributes set the mode is 0,
    // with only the two-column one it is 1, with neither 2.
    const int mode = reader.Bool("display-only-preset-name", false)   ? 0
                     : reader.Bool("display-only-two-columns", false) ? 1
                                                                      : 2;
    IPresetManager* manager = ManagerOf(ioBuilder, inManager);
    PresetBrowserController* controller = manager != nullptr ? manager->FindPresetBrowserController() : nullptr;
    // A missing manager ends here too, as it leaves the controller null. The controller must
    // therefore exist before a page with this list is built.
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto list = std::make_unique<PresetBrowserResultList>(
        inName, std::make_unique<PresetsResultListController>(controller, controller->GetModel()), attributes, mode,
        std::string());
    const double* playlists = ioBuilder.GetShared().mDoubleConstants.Find("IS_USING_PLAYLISTS");
    // An undefined constant counts as playlists in use. A defined one turns the menu on only at
    // exactly 1.0.
    list->SetPlaylistsMenu(playlists == nullptr || *playlists == 1.0);
    list->SetFeaturedIconOffset(FeaturedOffset(reader));
    list->repaint();
    return list;
}
} // namespace

// The creators keep the plain pointer, so a manager given here must outlive their use. With null,
// each widget takes the manager of its own builder when it is created.
void RegisterPresetBrowserPageWidgets(IPresetManager* inManager)
{
    UIBuilder::RegisterWidgetCreator("presetbrowserresultlistheader",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool&) { return CreateHeader(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "presetbrowserresultlist", [inManager](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                               bool&) { return CreateList(ioBuilder, inNode, inTitle, inManager); });
    UIBuilder::RegisterWidgetCreator("presetbrowser", [inManager](UIBuilder& ioBuilder, const XmlNode& /*inNode*/,
                                                                  const std::string& inTitle, bool&) {
        return PresetBrowser::Create(ManagerOf(ioBuilder, inManager), inTitle);
    });
    RegisterSearchBarPresetBrowserWidgets(inManager);
}

} // namespace Vorlake::JuceVorlakeLib
