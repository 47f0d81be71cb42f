// NKS host integration: the metadata (performance section, parameter pages,
// value names) that NKS hosts ask for, their vendor queries and the key
// colours sent to their keyboards.
#include "VST3/BaseController.h"

#include "Params/ItemIndex.h"
#include "Preset/InstrumentCatalog.h"
#include "VST3/NksMetadataRules.h"
#include "basictools/AtomicFileQuiet.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/XmlTools.h"
#include "widgets/PopupMenuProvider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>
#include <sstream>

namespace Vorlake::WrapperLib
{
namespace
{

namespace Meta = nks::metadata::v1;

// Performance controllers looked up in the factory configuration "Tavrin 3".
constexpr int kPerformanceControllers[] = {74, 71, 76, 77, 93, 18, 19, 16};
constexpr const char* kPerformanceConfig = "Tavrin 3";

} // namespace

Steinberg::int64 PLUGIN_API BaseController::vendorSpecific(Steinberg::int32 inOpcode, Steinberg::int64 inSize,
                                                           void* inData)
{
    return mNksNotifier.HandleHostQuery(inOpcode, inSize, inData);
}

Steinberg::int32 PLUGIN_API BaseController::getMetadata(Steinberg::IBStream* inStream)
{
    if (inStream == nullptr)
        return 1;
    try
    {
        Meta::Metadata metadata;
        metadata.performance = GetNksPerformanceSection();
        for (const Meta::Parameter& entry : metadata.performance.parameters)
            CLog::Write("parameters", kLogInfo, "[NKS] Performance: ", entry.name);
        metadata.pages = GetNksPages();
        for (const Meta::Group& group : metadata.pages)
            for (const Meta::Section& section : group.sections)
                for (const Meta::Parameter& entry : section.parameters)
                    CLog::Write("parameters", kLogInfo, "[NKS] Group: ", group.name, " Section:", section.name,
                                " Parameter:", entry.name);
        metadata.values = GetNksValueInfo();
        std::string bytes;
        std::string error;
        if (!Meta::write(metadata, bytes, &error) || bytes.size() > 0x7FFFFFFFu)
        {
            CLog::Write("parameters", kLogError, "[NKS] Failed to write");
            return 1;
        }
        // A stream that refuses the bytes (or takes only part of them) is a
        // failure too: the host must not read a cut document as the metadata.
        Steinberg::int32 written = 0;
        if (inStream->write(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), &written) !=
                Steinberg::kResultOk ||
            written != static_cast<Steinberg::int32>(bytes.size()))
        {
            CLog::Write("parameters", kLogError, "[NKS] Failed to write");
            return 1;
        }
        return 0;
    }
    catch (const std::exception& error)
    {
        CLog::Write("parameters", kLogError, "[NKS] Failed to write: ", error.what());
        return 1;
    }
}

nks::metadata::v1::Section BaseController::GetNksPerformanceSection()
{
    Meta::Section section;
    section.name = "Main";
    const MidiConfig config = GetMidiConfig(kPerformanceConfig, true);
    for (int controller : kPerformanceControllers)
    {
        if (section.parameters.size() >= Meta::kMaxPerformanceParameters)
            break;
        const MidiAssignmentEntry* entry = config.FindCCEntry(controller, 0);
        if (entry == nullptr || entry->mParamId < 0)
            continue;
        const auto id = static_cast<std::uint32_t>(entry->mParamId);
        const ParamDescriptor& descriptor = GetDescriptorOfId(id);
        section.parameters.push_back(
            {id, descriptor.mShortDisplayName.empty() ? NksDisplayNameOf(descriptor) : descriptor.mShortDisplayName});
    }
    return section;
}

std::vector<nks::metadata::v1::Group> BaseController::GetNksPages()
{
    std::vector<Meta::Group> groups;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mSlots[0][0].mInstrumentId);
    if (descriptors == nullptr)
        return groups;
    std::uint32_t index = 0;
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
    {
        const std::uint32_t id = index++;
        if (IsSkippedForNks(descriptor))
            continue;
        const std::string group = NksGroupOf(descriptor);
        const std::string section = NksSectionOf(descriptor);
        const std::string name = ShortenNksParamName(NksDisplayNameOf(descriptor), group,
                                                     descriptor.mGroupName.empty() ? "Main" : descriptor.mGroupName);

        auto groupIt = std::find_if(groups.begin(), groups.end(),
                                    [&](const Meta::Group& inGroup) { return inGroup.name == group; });
        if (groupIt == groups.end())
            groupIt = groups.insert(groups.end(), Meta::Group{group, {}});
        auto sectionIt = std::find_if(groupIt->sections.begin(), groupIt->sections.end(),
                                      [&](const Meta::Section& inSection) { return inSection.name == section; });
        if (sectionIt == groupIt->sections.end())
            sectionIt = groupIt->sections.insert(groupIt->sections.end(), Meta::Section{section, {}});
        sectionIt->parameters.push_back({id, name});
    }
    return groups;
}

void BaseController::WriteNksPages(std::ostream& ioOut, juce::PopupMenu& ioMenu, const Meta::Section& inPerformance,
                                   const std::vector<Meta::Group>& inPages)
{
    int itemId = 0;
    const auto entry = [&](const char* inMark, const Meta::Parameter& inParam, juce::PopupMenu& ioInto) {
        ioOut << inMark << inParam.id << ' ' << inParam.name << '\n';
        ioInto.addItem(++itemId, juce::String::fromUTF8(inParam.name.c_str()));
    };
    ioOut << "# PERFORMANCE\n";
    juce::PopupMenu performance;
    for (const Meta::Parameter& param : inPerformance.parameters)
        entry("--- ", param, performance);
    ioMenu.addSubMenu("Performance", performance);

    ioOut << "# GROUPS\n";
    for (const Meta::Group& group : inPages)
    {
        ioOut << "# " << group.name << '\n';
        juce::PopupMenu groupMenu;
        // A group of one section lists its parameters itself.
        const bool flat = group.sections.size() < 2;
        for (const Meta::Section& section : group.sections)
        {
            ioOut << "=== " << section.name << '\n';
            juce::PopupMenu sectionMenu;
            for (const Meta::Parameter& param : section.parameters)
                entry("----- ", param, flat ? groupMenu : sectionMenu);
            if (!flat)
                groupMenu.addSubMenu(juce::String::fromUTF8(section.name.c_str()), sectionMenu);
        }
        ioMenu.addSubMenu(juce::String::fromUTF8(group.name.c_str()), groupMenu);
    }
}

void BaseController::ShowNksPages()
{
    namespace Catalog = JuceVorlakeLib::InstrumentCatalog;
    const std::uint32_t instrument = mSlots[0][0].mInstrumentId;
    const std::string name =
        instrument < JuceVorlakeLib::kInstrumentCount ? Catalog::GetName(instrument) : std::string();
    const std::string path = GetKnownFolderPath(FOLDERID_Desktop) + "/" + name + "_NKS2.txt";
    juce::PopupMenu pages;
    std::ostringstream file;
    WriteNksPages(file, pages, GetNksPerformanceSection(), GetNksPages());
    // A file that cannot be written shows the menu empty, without a message.
    juce::PopupMenu menu;
    if (WriteTextFileAtomicallyQuietly(path, file.str()))
        menu = std::move(pages);
    const juce::Point<int> mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    // The menu only shows the pages: whatever is chosen does nothing.
    (void)JuceVorlakeLib::ShowPopupMenu(menu,
                                        juce::PopupMenu::Options().withTargetScreenArea({mouse.x, mouse.y, 1, 1}));
}

std::map<int, nks::metadata::v1::ValueInfo> BaseController::GetNksValueInfo()
{
    std::map<int, Meta::ValueInfo> values;
    const InstrumentParamDesc* descriptors = FindInstrumentParamDesc(mSlots[0][0].mInstrumentId);
    if (descriptors == nullptr)
        return values;
    int index = 0;
    for (const ParamDescriptor& descriptor : descriptors->mVstParamDescriptors)
    {
        const int id = index++;
        if (IsSkippedForNks(descriptor))
            continue;
        if (auto info = NksValueInfoOf(descriptor))
            values[id] = std::move(*info);
    }
    return values;
}

void BaseController::UpdateNksKeyColors(std::int64_t inParamId)
{
    NksKeyZoneParams zones;
    zones.mFirstPlayableNote = GetReservedGlobalParamId(17, 0);
    zones.mFirstNoteColor = GetReservedGlobalParamId(1, 0);
    zones.mSplitMode = GetReservedGlobalParamId(21, 0);
    zones.mSplitPoint = GetReservedGlobalParamId(22, 0);
    zones.mBassOnOff = GetReservedGlobalParamId(23, 0);
    zones.mGreyKeys = GetReservedGlobalParamId(24, 0);
    zones.mLowerSplit = GetReservedGlobalParamId(25, 0);
    zones.mUpperSplit = GetReservedGlobalParamId(26, 0);
    zones.mMidiMode = GetReservedGlobalParamId(27, 0);
    const auto value = [this](std::uint32_t inId) { return GetFloatValue(inId); };
    const auto itemIndex = [this](std::uint32_t inId) {
        const BaseParameter* param = FindParamInSlot(inId);
        return param != nullptr ? static_cast<int>(ItemIndexOfValue(*param)) : 0;
    };
    for (const auto& [key, color] : ComputeNksKeyColors(inParamId, zones, value, itemIndex))
        mNksNotifier.SendKeyColor(key, color);
}

} // namespace Vorlake::WrapperLib
