/*
 * Builds the parameter sets of three test instruments and registers them with the process-wide
 * descriptor array. Small helpers assemble descriptors, item lists and versioned entries; one
 * function per instrument adds them to its set, and RegisterTestInstruments runs these once.
 * Registration has to come before a controller puts an instrument in a slot, as the fixture's
 * SetUp does. The tests address parameters by position, so the order of the Add calls is part of
 * the contract with the header's enums.
 */
#include "PresetManagerFixture.h"

#include <mutex>

namespace presetmgrtest
{

namespace
{

ParamDescriptor Float(const std::string& inName, float inDefault, std::uint32_t inFlags)
{
    ParamDescriptor descriptor;
    descriptor.mName = inName;
    descriptor.mDisplayName = inName + " Display";
    descriptor.mDefaultValue = ParamValue(inDefault);
    // The reset value follows the default unless the caller changes it afterwards, as ResetOnLoad
    // does.
    descriptor.mResetValueNorm = inDefault;
    descriptor.mFlags = inFlags;
    return descriptor;
}

// Starts from a float descriptor, then replaces its default with inSize bytes of 'd': a size of 4
// gives "dddd". The reset value stays 0.
ParamDescriptor Data(const std::string& inName, std::size_t inSize, std::uint32_t inFlags)
{
    ParamDescriptor descriptor = Float(inName, 0.f, inFlags);
    const std::string bytes(inSize, 'd');
    descriptor.mDefaultValue.SetData(bytes.data(), bytes.size());
    return descriptor;
}

// Numbers the items by position, so {"Sine", "Saw", "Square"} gets the values 0, 1 and 2.
// Descriptors keep the returned pointer, so the list must stay at its address while further lists
// are added to the set.
ItemList* List(InstrumentParamDesc& ioSet, std::vector<std::string> inNames)
{
    ItemList* list = ioSet.AddItemList();
    list->mNames = std::move(inNames);
    for (std::size_t i = 0; i < list->mNames.size(); ++i)
        list->mValues.push_back(static_cast<std::int32_t>(i));
    return list;
}

// A null inList makes an entry that changes only the range; list entries leave inMax at 1.
VersionedDescriptor Entry(int inMajor, int inMinor, ItemList* inList, float inMax = 1.f)
{
    VersionedDescriptor entry;
    entry.mVersion = {inMajor, inMinor, 0};
    entry.mItemList = inList;
    entry.mMapping.mMax = inMax;
    return entry;
}

// Internal and host-visible descriptors are counted separately, each in step with its enum
// (TestInternal, TestVst). A descriptor inserted in the middle shifts the ids of those after it.
void RegisterTest(InstrumentParamDesc& ioSet)
{
    ioSet.mVersion = {1, 2, 0};
    ioSet.AddInternalDescriptor(Float("PresetLoading", 0.f, 0));
    ioSet.AddInternalDescriptor(Float("PresetMode", 0.f, 0));
    ioSet.AddInternalDescriptor(Float("MapControllerTab", 0.f, 0));
    ioSet.AddInternalDescriptor(Float("UrlAudioStreamerPlay", 1.f, 0));
    ioSet.AddInternalDescriptor(Float("Hardware OrvexMk2 Filter Mode", 0.f, 0));
    ParamDescriptor display = Float("Hardware OrvexMk2 Filter Display", 0.f, 0);
    display.mIsList = true;
    display.mItemList = List(ioSet, {"All", "Bass", "Keys", "Lead"});
    ioSet.AddInternalDescriptor(display);
    ioSet.AddInternalDescriptor(Data("Blob", kBlobSize, kParamSavedInPreset));
    ioSet.AddInternalDescriptor(Data("VarBlob", 4, kParamSavedInPreset | kParamVariableSize));
    ioSet.AddInternalDescriptor(Float("StateOnly", 0.f, kParamSavedInState));
    ParamDescriptor reset = Float("ResetOnLoad", 0.f, kParamResetOnLoad);
    // Differs from the default of 0, so a reset can be told apart from a return to the default.
    reset.mResetValueNorm = 0.25f;
    ioSet.AddInternalDescriptor(reset);
    ioSet.AddInternalDescriptor(Float("MacroValue", 0.f, kParamSavedInPreset | kParamSavedOnlyWhenMacroChanged));
    // What the hardware manager writes for a controller's display.
    ioSet.AddInternalDescriptor(Data("Hardware Display", 256, kParamVariableSize));

    ioSet.AddVstDescriptor(Float("Cutoff", 0.5f, kParamSavedInPreset | kParamMidiAssignable));
    // Wave lost its "Saw" in 1.2; Shape reordered its items in 1.1.
    ParamDescriptor wave = Float("Wave", 0.f, kParamSavedInPreset);
    wave.mIsList = true;
    // Entries run from oldest to newest, because back() below supplies the current list. "Square"
    // moves from value 2 to value 1 between them.
    wave.mVersionedMappings = {Entry(1, 0, List(ioSet, {"Sine", "Saw", "Square"})),
                               Entry(1, 2, List(ioSet, {"Sine", "Square", "Noise"}))};
    wave.mItemList = wave.mVersionedMappings.back().mItemList;
    ioSet.AddVstDescriptor(wave);
    ParamDescriptor shape = Float("Shape", 0.f, kParamSavedInPreset);
    shape.mIsList = true;
    shape.mVersionedMappings = {Entry(1, 0, List(ioSet, {"A", "B", "C"})), Entry(1, 1, List(ioSet, {"C", "A", "B"}))};
    shape.mItemList = shape.mVersionedMappings.back().mItemList;
    ioSet.AddVstDescriptor(shape);
    // Gain ranged 0..10 up to 1.2 and 0..20 since.
    ParamDescriptor gain = Float("Gain", 0.f, kParamSavedInPreset);
    gain.mVersionedMappings = {Entry(1, 0, nullptr, 10.f), Entry(1, 2, nullptr, 20.f)};
    // Repeats the newest entry's maximum; change both together.
    gain.mMapping.mMax = 20.f;
    ioSet.AddVstDescriptor(gain);
    ioSet.AddVstDescriptor(Float("Optim", 0.3f, kParamSavedInPreset | kParamOptimizedLoad));
    ioSet.AddVstDescriptor(Float("Omit", 0.7f, kParamSavedInPreset | kParamOptimizedSave));
    ioSet.AddVstDescriptor(Float("TransferOnly", 0.f, kParamMidiAssignable));
}

void RegisterBare(InstrumentParamDesc& ioSet)
{
    // Same name as in the test instrument, but at index 0 here, so kFilterDisplay does not address
    // it.
    ParamDescriptor display = Float("Hardware OrvexMk2 Filter Display", 0.f, 0);
    display.mIsList = true;
    display.mItemList = List(ioSet, {"Only"});
    ioSet.AddInternalDescriptor(display);
    ioSet.AddVstDescriptor(Float("Level", 0.5f, kParamSavedInPreset));
}

// The container instrument's slot-0 descriptors: one stored only in states
// (a part setting), one also in presets.
void RegisterContainer(InstrumentParamDesc& ioSet)
{
    ioSet.AddVstDescriptor(Float("PartSetting", 0.f, kParamSavedInPreset));
    ioSet.AddVstDescriptor(Float("GlobalSetting", 0.f, kParamSavedInPreset | kParamSavedInState));
    // Also stored in states, but of host kind 4: a part setting all the same.
    ParamDescriptor kindFour = Float("KindFourSetting", 0.f, kParamSavedInPreset | kParamSavedInState);
    // The only setting besides the name that separates this descriptor from GlobalSetting.
    kindFour.mVstFlags = 4;
    ioSet.AddVstDescriptor(kindFour);
}

} // namespace

void RegisterTestInstruments()
{
    // Every fixture's SetUp calls this function; the flag keeps later calls from adding the
    // descriptors again.
    static std::once_flag once;
    std::call_once(once, [] {
        auto* array = InstrumentParamDescArray::GetInstance();
        RegisterTest(array->Add(kTestInstrument));
        RegisterBare(array->Add(kBareInstrument));
        RegisterContainer(array->Add(60));
    });
}

TestController::TestController() = default;

} // namespace presetmgrtest
