#include "PresetScriptVerbs.h"

#include "Preset/PresetLoaderComponent.h"
#include "PresetBrowser/DropPresetComponent.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetSavePopup.h"

#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace Vorlake::JuceVorlakeLib;

namespace kyvui
{
namespace
{
// Prints what the popup reports; lives as long as the process.
class PrintingListener : public SavePopupListener
{
public:
    explicit PrintingListener(std::ostream& ioOut) : mOut(ioOut) {}
    void PopupSaveOk(const PresetDataId& inPreset, bool inFlag) override
    {
        mOut << "save ok \"" << inPreset.mName << "\" bank \"" << inPreset.mPack << "\" type \"" << inPreset.mType
             << "\" subtype \"" << inPreset.mSubtype << "\" from popup " << (inFlag ? 1 : 0) << "\n";
    }
    void PopupClosed() override { mOut << "save popup closed\n"; }

private:
    std::ostream& mOut;
};

// A preset list as a drop zone sees it.
class StandInPresetList : public juce::Component, public IPresetDragSource
{
public:
    explicit StandInPresetList(std::vector<std::string> inPaths) : mPaths(std::move(inPaths)) {}
    std::string GetDraggedPresetPath() override { return mPaths.empty() ? std::string() : mPaths.front(); }
    DraggedPresets GetDraggedPresets() override { return {}; }
    int GetDraggedPresetCount() override { return static_cast<int>(mPaths.size()); }

private:
    std::vector<std::string> mPaths;
};
} // namespace

bool PresetScriptVerb(const std::string& inVerb, juce::Component& ioComponent, std::istream& ioIn, std::ostream& ioOut)
{
    if (inVerb == "saveas")
    {
        auto* popup = dynamic_cast<PresetSavePopup*>(&ioComponent);
        if (popup == nullptr)
            throw std::runtime_error("saveas needs a preset save popup");
        PresetDataId id;
        ioIn >> std::quoted(id.mName) >> std::quoted(id.mPack) >> std::quoted(id.mSubtype);
        id.mInstrumentId = 25;
        id.mSoundDesigner = "Kyvui";
        static PrintingListener listener(ioOut);
        popup->Show(id, &listener, 0);
        popup->OpenComponent();
        ioOut << "saveas " << popup->getName() << "\n";
        return true;
    }
    if (inVerb == "dragpresets")
    {
        auto* zone = dynamic_cast<DropPresetComponent*>(&ioComponent);
        if (zone == nullptr)
            throw std::runtime_error("dragpresets needs a preset drop zone");
        std::string all;
        std::getline(ioIn >> std::ws, all);
        std::vector<std::string> paths;
        std::stringstream pieces(all);
        for (std::string path; std::getline(pieces, path, ';');)
            paths.push_back(path);
        StandInPresetList source(paths);
        const juce::DragAndDropTarget::SourceDetails details(juce::var("ROW_PRESET_DRAG"), &source,
                                                             zone->getLocalBounds().getCentre());
        ioOut << "dragpresets " << paths.size() << " interested " << (zone->isInterestedInDragSource(details) ? 1 : 0)
              << "\n";
        zone->itemDragEnter(details);
        zone->itemDropped(details);
        return true;
    }
    return false;
}
} // namespace kyvui
