// The parameters every instrument gets besides those its description declares,
// and the check of the parameters a description must or may declare.
#include "VorlakeProcessor/ContentLoader.h"

#include "Params/HostDetector.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

namespace Vorlake::WrapperLib
{
namespace
{

ParamDescriptor MakeReserved(const std::string& inName, std::uint32_t inFlags, ParamValue inDefault)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mFlags = inFlags;
    descriptor.mTransmission = kNotSentToEngine;
    // The reset value follows the default: left at the descriptor's 0.5, a
    // reset (double click on a widget) would move "MIDI Channel" to channel 8
    // and "CPU" or the browse buttons off their resting value.
    if (inDefault.IsFloat())
        descriptor.mResetValueNorm = inDefault.GetFloat();
    descriptor.mDefaultValue = std::move(inDefault);
    return descriptor;
}

ParamValue Bytes(std::size_t inSize, std::uint8_t inFill = 0)
{
    std::vector<std::uint8_t> bytes(inSize, inFill);
    ParamValue value;
    value.SetData(bytes.data(), bytes.size());
    return value;
}

void MakeList(ParamDescriptor& ioDescriptor, InstrumentParamDesc& ioSet, const std::vector<std::string>& inNames)
{
    ioDescriptor.mIsList = true;
    ItemList* list = ioSet.AddItemList();
    list->mNames = inNames;
    list->mValues.resize(inNames.size());
    for (std::size_t i = 0; i < inNames.size(); ++i)
        list->mValues[i] = static_cast<std::int32_t>(i);
    ioDescriptor.mItemList = list;
}

std::vector<std::string> Numbered(std::string_view inFirst, int inFrom, int inTo, std::string_view inPrefix = "")
{
    std::vector<std::string> names;
    if (!inFirst.empty())
        names.emplace_back(inFirst);
    for (int i = inFrom; i <= inTo; ++i)
        names.push_back(std::string(inPrefix) + std::to_string(i));
    return names;
}

const ProcessorDescriptor& MainProcessor(const std::string& inName)
{
    const ProcessorDescriptor& main = ProcessorDescriptors::GetInstance()->FindByInstanceName(inName);
    if (main.mProcessorInstanceName.empty())
        throw CException("No main processor !", __FILE__, __LINE__);
    return main;
}

void SendToEngine(ParamDescriptor& ioDescriptor, const ProcessorDescriptor& inMain)
{
    ioDescriptor.mTransmission = kSentToProcessor;
    ioDescriptor.mProcessorIdx = inMain.mProcessorId;
    ioDescriptor.mProcessorParamName = ioDescriptor.mName;
}

std::string DescriptionBaseName(const std::string& inPath)
{
    const auto slash = inPath.find_last_of("/\\");
    std::string name = slash == std::string::npos ? inPath : inPath.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

void ContentLoader::AddReservedVstParameters(ParametersParsingHelper& ioHelper, bool inWithHelpers)
{
    InstrumentParamDesc& set = *ioHelper.mDescriptors;

    for (int n = 0; n < 16; ++n)
    {
        ParamDescriptor descriptor = MakeReserved("VST_ProgramChange_" + std::to_string(n), kParamIgnoredOnLoad, 0.f);
        MakeList(descriptor, set, Numbered("", 0, 127));
        descriptor.mVstFlags = kVstProgramChange;
        ioHelper.InsertParsedDescriptor(std::move(descriptor));
    }

    struct Navigation
    {
        const char* mName;
        const char* mDisplay;
        bool mAssignable;
    };
    const bool velmora = DescriptionBaseName(mFile) == "Velmora";
    const Navigation navigation[] = {
        {"Select Preset Timeout", nullptr, false},
        {"Browse Preset", "Navigate through presets", true},
        {"Validate Preset", "Select Preset", true},
        {"Browse Filter", "Navigate through filters", true},
        {"Validate Filter", "Add/Remove selected filter", true},
        {"Select Multi Filter", nullptr, false},
        {"Clear Filters", nullptr, false},
        {"Active Filter Preset", nullptr, false},
        {"Active Filter Category", nullptr, false},
        {"Browse Back", nullptr, false},
        {"SendValuesToMIDIController", nullptr, false},
        {velmora ? "Unused" : "Previous Preset", nullptr, !velmora},
        {velmora ? "Unused2" : "Next Preset", nullptr, !velmora},
        {"HW Controller Shift", nullptr, false},
        {"Select OrvexMk2 Filter", nullptr, false},
        {"Oct Minus", nullptr, false},
        {"Oct Plus", nullptr, false},
        {"HardwareSaveControl", "Saves the current preset", true},
        {"HardwareUndoControl", "Undo the last action", true},
        {"HardwareRedoControl", "Redo the last action", true},
        {"HardwareDisplayControl1", nullptr, false},
        {"HardwareDisplayControl2", nullptr, false},
        {"HardwareDisplayControl3", nullptr, false},
        {"HardwareDisplayControl4", nullptr, false},
        {"HardwareDisplayControl5", nullptr, false},
        {"HardwareDisplayControl6", nullptr, false},
        {"HardwareDisplayControl7", nullptr, false},
        {"HardwareDisplayControl8", nullptr, false},
        {"HardwareBackControl", nullptr, false},
    };
    for (std::size_t i = 0; i < std::size(navigation); ++i)
    {
        const Navigation& row = navigation[i];
        ParamDescriptor descriptor = MakeReserved(
            row.mName, kParamIgnoredOnLoad | (row.mAssignable ? kParamMidiAssignable : 0u), i < 11 ? 0.5f : 0.f);
        if (row.mDisplay != nullptr)
            descriptor.mDisplayName = row.mDisplay;
        descriptor.mVstFlags = kVstReadOnly;
        ioHelper.InsertParsedDescriptor(std::move(descriptor));
    }

    const ProcessorDescriptor& main = MainProcessor(ioHelper.mMainProcessorName);
    auto addMpe = [&](const std::string& inName, float inMin, std::int32_t inChannelKey, std::int32_t inController) {
        ParamDescriptor descriptor = MakeReserved(inName, kParamIgnoredOnLoad, 0.5f);
        SendToEngine(descriptor, main);
        descriptor.mVstFlags = kVstMidiCCHelper;
        descriptor.mMapping = ParamMapping(inMin, 1.f, MappingTools::kMappingLinear, 1.f);
        ioHelper.InsertParsedDescriptor(std::move(descriptor));
        set.AddChannelControllerParam(inName, inChannelKey, inController);
    };
    for (int j = 0; j < 16; ++j)
        addMpe("MPE_PitchBend_" + std::to_string(j), -1.f, j, 129);
    for (int j = 0; j < 16; ++j)
        addMpe("MPE_Aftertouch_" + std::to_string(j), 0.f, j, 128);
    for (int j = 0; j < 16; ++j)
        addMpe("MPE_Brightness_" + std::to_string(j), 0.f, j, 74);
    addMpe("MPE_GlobalBrightness", 0.f, -1, 74);
    set.AddChannelControllerParam("VST3_PitchBend", -1, 129);
    set.AddChannelControllerParam("VST3_AfterTouch", -1, 128);

    if (!inWithHelpers)
        return;
    set.mFirstMIDIHelper = static_cast<std::uint32_t>(set.mVstParamDescriptors.size());
    for (int channel = 1; channel <= 16; ++channel)
        for (std::uint32_t controller = 0; controller < kMidiHelperControllers; ++controller)
        {
            ParamDescriptor descriptor = MakeReserved(
                "MIDI CC helper " + std::to_string(controller) + " [" + std::to_string(channel) + "]", 0, -1.f);
            descriptor.mVstFlags = kVstMidiCCHelper;
            ioHelper.InsertParsedDescriptor(std::move(descriptor));
        }
}

void ContentLoader::AddReservedInternalParameters(ParametersParsingHelper& ioHelper)
{
    InstrumentParamDesc& set = *ioHelper.mDescriptors;
    const ProcessorDescriptor& main = MainProcessor(ioHelper.mMainProcessorName);
    const std::vector<std::string> offOn = {"Off", "On"};
    const std::vector<std::string> channels = Numbered("All", 1, 16);

    auto declared = [&](const std::string& inName) {
        if (!set.FindDescriptorByName(inName).second)
            return false;
        CLog::Write("description", kLogWarning, "Internal parameter ", inName,
                    " is automatically added on the ContentLoader - please remove it from the param xml file");
        return true;
    };
    auto add = [&](ParamDescriptor&& ioDescriptor) { ioHelper.InsertParsedDescriptor(std::move(ioDescriptor)); };

    if (!declared("CPU"))
        add(MakeReserved("CPU", 0x8, 0.f));
    if (!declared("MIDI Channel"))
    {
        ParamDescriptor d = MakeReserved("MIDI Channel", 0xD, 0.f);
        d.mTextDesc = "Defines the instrument input MIDI channel";
        MakeList(d, set, channels);
        add(std::move(d));
    }
    if (!declared("MIDI Assign"))
    {
        ParamDescriptor d = MakeReserved("MIDI Assign", 0x18, 0.f);
        d.mTextDesc = "Enables the MIDI learn mode";
        MakeList(d, set, offOn);
        add(std::move(d));
    }
    if (!declared("ParamIdMidiAssignmentChanged"))
        add(MakeReserved("ParamIdMidiAssignmentChanged", 0x18, Bytes(24)));
    if (!declared("CurrentParamIdSelectedForMidiCCAssignment"))
        add(MakeReserved("CurrentParamIdSelectedForMidiCCAssignment", 0x18, -1.f));

    if (mMeridoxParams)
        for (const char* prefix : {"__Mapped__", "__HW_Mapped__"})
            for (int i = 0; i < 20; ++i)
            {
                ParamDescriptor d = MakeReserved(prefix + std::to_string(i), 0x3, Bytes(4, 0xFF));
                d.mMappingFlags = kMappingParameter;
                add(std::move(d));
            }

    {
        ParamDescriptor d = MakeReserved("MIDI Controller", 0x10, 0.5f);
        d.mTextDesc = "Sets the MIDI Controller type for the MIDI mapping";
        MakeList(d, set, mMidiControllerNames.empty() ? std::vector<std::string>{"None"} : mMidiControllerNames);
        d.mVstFlags = kVstReadOnly;
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("MidiControllerName", 0x9, Bytes(32));
        d.mVstFlags = kVstReadOnly;
        add(std::move(d));
    }
    add(MakeReserved("Hardware Display", 0x8, Bytes(1024)));
    add(MakeReserved("Preview Mode", 0x8, 0.f));
    {
        ParamDescriptor d = MakeReserved("Hardware OrvexMk2 Filter Display", 0x8, 0.f);
        MakeList(d, set, Numbered("Off", 1, 9, "Btn"));
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("Hardware OrvexMk2 Filter Mode", 0x8, 0.f);
        MakeList(d, set, {"Category", "Preset"});
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("MIDITakeOverMode", 0xC, 1.f);
        d.mDisplayName = "Fader Pick-Up Mode";
        MakeList(d, set, {"None", "Hook", "Scale"});
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("GUI Visible", 0x8, 0.f);
        MakeList(d, set, offOn);
        SendToEngine(d, main);
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("PluginHostType", 0x8, 0.f);
        std::vector<std::string> hosts;
        for (std::int32_t kind = 0; kind < HostDetector::kHostKindCount; ++kind)
            hosts.emplace_back(HostDetector::GetHostTableName(kind));
        MakeList(d, set, hosts);
        d.mProcessorParamName = d.mName;
        add(std::move(d));
    }
    for (const auto& [name, top] : {std::pair<const char*, int>{"PolyLimiter", 512}, {"PolyBudget", 1000}})
    {
        ParamDescriptor d = MakeReserved(name, 0x8, 0.f);
        MakeList(d, set, Numbered("None", 1, top));
        d.mItemList->mIsIdentity = false;
        SendToEngine(d, main);
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("PolyMaxAllowedCPU", 0x8, 0.f);
        SendToEngine(d, main);
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("HardwareMappingChanged", 0x2, 0.f);
        MakeList(d, set, offOn);
        add(std::move(d));
    }
    {
        ParamDescriptor d = MakeReserved("EnableAccessibility", 0x18, 0.f);
        MakeList(d, set, offOn);
        d.mProcessorParamName = d.mName;
        add(std::move(d));
    }
    for (const auto& [name, display] :
         {std::pair<const char*, const char*>{"HardwareReceiveSoftConnect", "Hardware Receive Soft Connect"},
          {"HardwareSendSoftConnect", "Hardware Send Soft Connect"}})
    {
        ParamDescriptor d = MakeReserved(name, 0x18, 1.f);
        d.mDisplayName = display;
        MakeList(d, set, offOn);
        d.mVstFlags = kVstReadOnly;
        add(std::move(d));
    }
    add(MakeReserved("WarnSafetyClip", 0x8, 0.f));
    {
        ParamDescriptor d = MakeReserved("GlobalInputMidiChannel", 0xD, 0.f);
        d.mTextDesc = "Defines the global input MIDI channel";
        MakeList(d, set, channels);
        add(std::move(d));
    }
}

bool ContentLoader::CheckVorlakeMandatoryParameterDescriptors()
{
    InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Get(mInstrumentId);
    auto notInPresets = [&](std::uint32_t inId) {
        ParamDescriptor& descriptor = set.GetDescriptorForVorlakeMandatoryParameter(inId);
        descriptor.mFlags = (descriptor.mFlags & ~(kParamSavedInState | kParamSavedInPreset)) | kParamIgnoredOnLoad;
    };
    if (const auto [id, found] = set.FindDescriptorByName("PresetLoading"); found)
        notInPresets(id);

    // A run of 128 parameters named base + 1 to base + 128 in index order.
    auto checkRun = [&](const std::string& inBase) -> bool {
        const auto [first, found] = set.FindDescriptorByName(inBase + "1");
        if (!found)
            return true;
        const bool internal = (first & kInternalParamFlag) != 0;
        const std::vector<ParamDescriptor>& list = internal ? set.mInternalParamDescriptors : set.mVstParamDescriptors;
        const std::size_t index = first & ~kInternalParamFlag;
        for (std::size_t i = 0; i < 128; ++i)
            if (index + i >= list.size() || list[index + i].mName != inBase + std::to_string(i + 1))
            {
                CLog::Write("description", kLogError, "[XML] One parameter ", inBase, " is defined - 128 need to be ",
                            "defined to handle the keyboard gui automatically");
                return false;
            }
        return true;
    };
    if (!checkRun("KeyboardNote") || !checkRun("NoteColor"))
        return false;
    if (!mReadProcessors)
        return true;
    for (const char* name : {"VST3_CtrlAllSoundsOff", "VST3_CtrlAllNotesOff"})
    {
        const auto [id, found] = set.FindDescriptorByName(name);
        if (!found)
        {
            CLog::Write("description", kLogError, "[XML] Cannot find mandatory parameter ", name);
            return false;
        }
        notInPresets(id);
    }
    return true;
}

} // namespace Vorlake::WrapperLib
