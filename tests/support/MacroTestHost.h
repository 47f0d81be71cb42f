// A small instrument with macros, their storage and companion parameters,
// hardware knobs and a few targets, and a host that keeps the values in maps:
// the macro mapping manager's world in the tests and benchmarks.
#pragma once

#include "Macros/ParamMappingMgr.h"
#include "Params/ParameterDescriptors.h"
#include "Preset/PresetData.h"
#include "Undo/UndoSystem.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace macrotest
{

using namespace Vorlake::WrapperLib;

// Builds the parameter descriptors of a small instrument for three slots and answers the
// IParamMappingHost calls from plain maps. A write lands in mFloats, mInts or mTexts and is then
// passed to the listener of that parameter; Store and Set fill the same maps without telling a
// listener. Gestures, undo entries and notices are only logged in mCalls, and public fields steer
// what the queries answer. At the start slot 0 alone holds an instrument. WriteMappingFile puts a
// mapping description such as kMappingXml on disk, for a test to name in mMappingFile.
inline constexpr std::uint32_t kFlag = kInternalParamFlag;

// The instrument: "Level", "Cutoff", "Switch" and "Switch2" (two items), Macro1..MacroM
// (each with N storage slots and their companions), "Knob1".."Knob4"
// (single-slot owners of "__HW_Mapped__0..3"), "__Macro1".."__Macro4",
// "Macro Edited", "MapControllerTab", the macro name parameters and the
// hardware controller model ("MIDI Controller": "None", "Pad") and the part
// buttons ("ControllerTabSelect1".."3"), "CurrentMapAssignTargetParamId" and
// "MapAssignModeOn".
struct InstrumentShape
{
    // With the default 2, Macro1 and Macro2 take the host indexes 3 and 4 and the knobs 5 to 8.
    // Another count moves every host parameter behind the macros.
    std::size_t mMacros = 2;
    // Each slot costs eleven internal parameters, its storage and ten companions: 2 macros with 5
    // slots make 110.
    std::size_t mSlotsPerMacro = 5;
    // The macros are internal parameters (hidden from the host).
    bool mInternalMacros = false;
    // The macros show a display name of their own ("Macro 1" for "Macro1"), as
    // the product's description gives them.
    bool mMacroDisplayNames = false;
    // Knob1 to Knob3 all map in the main slot (several free assignable knobs).
    bool mKnobsInMainSlot = false;
    // "Mod" owns one "__Mapped__" storage slot ("__Mapped__0") with an
    // amount ("Mod_Amount0").
    bool mMappedFamily = false;
    // Without "Macro Edited": no macro is chosen for editing.
    bool mWithoutEditedMacro = false;
};

// Keeps values by raw parameter id, which includes the slot, so the same name in two slots has two
// separate values. The maps hold only what was written; anything else is answered from the
// descriptors or a fixed fallback.
class FakeHost : public IParamMappingHost
{
public:
    explicit FakeHost(InstrumentShape inShape = {}) : mShape(inShape)
    {
        // All three sets are built, also those of empty slots, so a test can bring slot 1 or 2
        // into use later just by setting its entry in mInstrument.
        for (std::uint32_t s = 0; s < 3; ++s)
            Build(s);
    }

    const InstrumentParamDesc* GetSlotDescriptors(std::int32_t inSlot) const override
    {
        // An instrument id of 0 means an empty slot: it has no descriptors for the caller although
        // its set is built.
        return inSlot >= 0 && inSlot < 3 && mInstrument[inSlot] != 0 ? &mSets[inSlot] : nullptr;
    }
    std::uint32_t GetSlotInstrumentId(std::int32_t inSlot) const override
    {
        return inSlot >= 0 && inSlot < 3 ? mInstrument[inSlot] : 0;
    }
    bool HasParam(std::int32_t inId) const override { return Descriptor(inId) != nullptr; }
    float GetFloatValue(std::int32_t inId) const override
    {
        // A written value wins, then the descriptor's float default: "Level" reads 0.5 until it is
        // set. An unknown parameter, or one whose default is not a float, reads 0.
        const auto it = mFloats.find(inId);
        if (it != mFloats.end())
            return it->second;
        const ParamDescriptor* d = Descriptor(inId);
        return d != nullptr && d->mDefaultValue.IsFloat() ? d->mDefaultValue.GetFloat() : 0.0f;
    }
    std::int32_t GetIntData(std::int32_t inId) const override
    {
        // The descriptor is not asked here. The fallback -1 equals the default Build gives the
        // storage slots, so a slot never written reads as unmapped.
        const auto it = mInts.find(inId);
        return it != mInts.end() ? it->second : -1;
    }
    std::string GetDataBytes(std::int32_t inId) const override
    {
        const auto it = mTexts.find(inId);
        return it != mTexts.end() ? it->second : std::string();
    }
    void SetFloatValue(std::uint32_t inOrigin, std::int32_t inId, float inValue) override
    {
        // Stored before Notify, so a listener that reads the parameter back sees the new value.
        mFloats[inId] = inValue;
        ++mWrites;
        // Only origin 9 goes into the log, while mWrites counts the writes of every origin.
        if (inOrigin == 9)
            mCalls.push_back("write back " + std::to_string(inId));
        Notify(inId, ParamValue(inValue), inOrigin);
    }
    void SetDataValue(std::uint32_t inOrigin, std::int32_t inId, const void* inData, std::size_t inSize) override
    {
        // The size alone picks the map: exactly 4 bytes are taken as an integer, any other size as
        // text. A 32-byte macro name thus goes to mTexts with its zero bytes kept, since the
        // length is given explicitly.
        if (inSize == 4)
        {
            std::int32_t value = 0;
            std::memcpy(&value, inData, 4);
            mInts[inId] = value;
        }
        else
            mTexts[inId] = std::string(static_cast<const char*>(inData), inSize);
        ParamValue data;
        data.SetData(inData, inSize);
        Notify(inId, data, inOrigin);
    }
    // There is one listener for a parameter: a later registration replaces the earlier one, and
    // UnregisterListener removes the entry without comparing the listener.
    void RegisterListener(std::int32_t inId, IParamListener* inListener) override { mListeners[inId] = inListener; }
    void UnregisterListener(std::int32_t inId, IParamListener*) override { mListeners.erase(inId); }
    std::optional<std::int32_t> FindReservedParam(std::string_view inName) const override
    {
        // Looks in the main slot only and accepts internal parameters alone: "MapAssignModeOn" is
        // found, while the host parameter "Level" gives nullopt. The result keeps the kFlag bit.
        const auto [index, found] = mSets[0].FindDescriptorByName(inName);
        if (!found || (index & kFlag) == 0)
            return std::nullopt;
        return static_cast<std::int32_t>(index);
    }
    UndoSystem* GetUndoSystem() override { return mUndo.get(); }
    bool IsMultiPreset() const override { return mMulti; }
    std::string GetPresetVersion() const override { return mVersion; }
    bool IsPresetFromState() const override { return mFromState; }
    std::string GetMappingFilePath() const override { return mMappingFile; }
    void UpdateParamDisplayText(std::int32_t inId, const std::string& inText) override
    {
        mDisplayTexts.emplace_back(inId, inText);
    }
    bool IsEditInProgress() const override { return mEditInProgress; }
    void BeginEdit(std::int32_t inId) override { mCalls.push_back("begin " + std::to_string(inId)); }
    void EndEdit(std::int32_t inId) override { mCalls.push_back("end " + std::to_string(inId)); }
    void AddUndoableChange(std::uint32_t inOrigin, std::int32_t inId, float, bool inForced) override
    {
        // Gives entries such as "undo 3 origin 1" or "forced undo 3 origin 1". The float is not
        // logged, so a test comparing mCalls checks the order and the origin, not the value.
        mCalls.push_back(std::string(inForced ? "forced undo " : "undo ") + std::to_string(inId) + " origin " +
                         std::to_string(inOrigin));
    }
    void SetPresetEdited(std::int32_t inId) override { mCalls.push_back("edited " + std::to_string(inId)); }
    void SwitchMidiLearnOff() override { mCalls.push_back("learn off"); }
    bool HasMidiAssignment(std::int32_t inId) const override { return mMidiAssigned.count(inId) != 0; }
    void RecordMirrorValue(std::int32_t inId, float inValue) override { mMirror[inId] = inValue; }
    const Vorlake::JuceVorlakeLib::PresetData* GetCurrentPresetData() const override
    {
        return mHasPreset ? &mPreset : nullptr;
    }
    bool IsLoadingPreset() const override { return mLoadingPreset; }
    // Without a browser the product's host throws; mBrowser false plays that.
    void SelectBrowserPart(std::int32_t inSlot) override
    {
        if (!mBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        mCalls.push_back("browser part " + std::to_string(inSlot));
    }
    bool BrowserAllowsPartSwitch(std::int32_t, std::int32_t) override
    {
        if (!mBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return mBrowserAllowsSwitch;
    }
    void RefreshHardwarePart() override { mCalls.push_back("hardware part"); }

    // Test helpers --------------------------------------------------------------------------
    std::int32_t Id(const std::string& inName, std::uint32_t inSlot = 0) const
    {
        // The lookup gives an index with the internal flag in it, and FromFlaggedIndex adds the
        // slot. An unknown name throws, so a misspelt one stops the test instead of addressing
        // another parameter.
        const auto [index, found] = mSets[inSlot].FindDescriptorByName(inName);
        if (!found)
            throw std::invalid_argument("no parameter " + inName);
        return static_cast<std::int32_t>(ParamId::FromFlaggedIndex(inSlot, index).Raw());
    }
    // Writes a storage value directly (as a preset would).
    void Store(const std::string& inName, std::int32_t inValue, std::uint32_t inSlot = 0)
    {
        // Unlike SetDataValue this tells no listener, so a manager that is already running has to
        // be made to read the value again.
        mInts[Id(inName, inSlot)] = inValue;
    }
    void Set(const std::string& inName, float inValue, std::uint32_t inSlot = 0)
    {
        mFloats[Id(inName, inSlot)] = inValue;
    }
    float Get(const std::string& inName, std::uint32_t inSlot = 0) const { return GetFloatValue(Id(inName, inSlot)); }

    // Read by Build during construction only; changing it later does not rebuild the sets.
    InstrumentShape mShape;
    InstrumentParamDesc mSets[3];
    // A zero marks an empty slot. Descriptor and GetSlotDescriptors both go by this, so clearing
    // an entry hides all parameters of the slot but leaves their values in the maps.
    std::uint32_t mInstrument[3] = {25, 0, 0};
    std::map<std::int32_t, float> mFloats;
    std::map<std::int32_t, std::int32_t> mInts;
    std::map<std::int32_t, std::string> mTexts;
    // Not owned: a listener must unregister before it is destroyed, or the next write would call a
    // dead object.
    std::map<std::int32_t, IParamListener*> mListeners;
    // Null until a test sets one, and GetUndoSystem then returns null.
    std::unique_ptr<UndoSystem> mUndo;
    bool mMulti = false;
    std::string mVersion = "5.9.0";
    bool mFromState = false;
    std::string mMappingFile;
    // Counts SetFloatValue calls only; Set, Store and SetDataValue leave it alone.
    long mWrites = 0;
    // Every display-text update, in order.
    std::vector<std::pair<std::int32_t, std::string>> mDisplayTexts;
    // The gestures, undo entries, preset-edited notices and write-backs (origin 9), in order.
    std::vector<std::string> mCalls;
    bool mEditInProgress = false;
    // The current preset record (when mHasPreset), a load under way, the browser.
    Vorlake::JuceVorlakeLib::PresetData mPreset;
    bool mHasPreset = false;
    bool mLoadingPreset = false;
    bool mBrowser = true;
    bool mBrowserAllowsSwitch = true;
    // The parameters a MIDI controller is assigned to.
    std::set<std::int32_t> mMidiAssigned;
    // What the processing side's value copy was told, by parameter.
    std::map<std::int32_t, float> mMirror;

private:
    const ParamDescriptor* Descriptor(std::int32_t inId) const
    {
        const ParamId id(static_cast<std::uint32_t>(inId));
        // Tested before mSets is indexed, so an id of a fourth slot or of an empty one gives null.
        if (id.Slot() > 2 || mInstrument[id.Slot()] == 0)
            return nullptr;
        const InstrumentParamDesc& set = mSets[id.Slot()];
        // Host and internal parameters are counted separately, each from 0, so the same index can
        // name one of either kind and the flag decides between them.
        const auto& list = id.IsInternal() ? set.mInternalParamDescriptors : set.mVstParamDescriptors;
        return id.Index() < list.size() ? &list[id.Index()] : nullptr;
    }
    void Notify(std::int32_t inId, const ParamValue& inValue, std::uint32_t inOrigin)
    {
        // The listener runs inside the write and gets the address of a value that lives only for
        // this call. A parameter without a listener is passed over.
        if (const auto it = mListeners.find(inId); it != mListeners.end())
            it->second->ParamChangedNotification(static_cast<std::uint32_t>(inId), &inValue, inOrigin);
    }

    // The order of the additions fixes the indexes, and with them the ids. A parameter put in the
    // middle moves all later ones of its kind, so new ones belong at the end of their list.
    void Build(std::uint32_t inSlot)
    {
        InstrumentParamDesc& set = mSets[inSlot];
        const std::size_t companions = 5 + 5; // amount, base, total, min, max + envelope (count, 2 x, 2 y)
        // The default shape reserves 18 host and 8 + 2 * 5 * 11 + 16 = 134 internal descriptors,
        // of which 15 and 125 are used. Count again when adding parameters.
        set.Reserve(16 + mShape.mMacros, 8 + mShape.mMacros * mShape.mSlotsPerMacro * (1 + companions) + 16);
        // The lists come first because the descriptors below keep bare pointers to them.
        ItemList* two = set.AddItemList();
        two->mNames = {"Off", "On"};
        ItemList* models = set.AddItemList();
        models->mNames = {"None", "Pad"};
        ItemList* macros = set.AddItemList();
        for (std::size_t m = 0; m < mShape.mMacros; ++m)
            macros->mNames.push_back("Macro " + std::to_string(m + 1));
        auto plain = [](const std::string& inName, float inDefault = 0.5f) {
            ParamDescriptor d;
            d.mName = inName;
            d.mDefaultValue = ParamValue(inDefault);
            return d;
        };
        set.AddVstDescriptor(plain("Level"));
        set.AddVstDescriptor(plain("Cutoff"));
        ParamDescriptor switchParam = plain("Switch", 0.0f);
        switchParam.mItemList = two;
        set.AddVstDescriptor(switchParam);
        for (std::size_t m = 1; m <= mShape.mMacros; ++m)
        {
            ParamDescriptor macro = plain("Macro" + std::to_string(m), 0.0f);
            macro.mMappingFlags = kMappable | kMapAssignable;
            // Names the first storage slot only; the count in mNbMapping gives the rest. With five
            // slots Macro1 owns "Macro1_Mapped0" to "Macro1_Mapped4", and the storage loop below
            // must use the same names.
            macro.mMappingParam = "Macro" + std::to_string(m) + "_Mapped0";
            macro.mNbMapping = mShape.mSlotsPerMacro;
            if (mShape.mMacroDisplayNames)
                macro.mDisplayName = "Macro " + std::to_string(m);
            // Internal macros leave the host list, so with two of them Knob1 moves from index 5 to
            // 3.
            if (mShape.mInternalMacros)
                set.AddInternalDescriptor(macro);
            else
                set.AddVstDescriptor(macro);
        }
        for (int k = 0; k < 4; ++k)
        {
            ParamDescriptor knob = plain("Knob" + std::to_string(k + 1), 0.0f);
            // Knob3 maps in the main slot only; Knob4 is not offered in mapping mode.
            knob.mMappingFlags = k == 3 ? kMappable : kMappable | kMapAssignable;
            // The whole or-expression is the condition. By default Knob3 gets 0 and the others -1;
            // with mKnobsInMainSlot Knob1 to Knob3 get 0, and Knob4 keeps -1.
            knob.mMappedSlot = k == 2 || (mShape.mKnobsInMainSlot && k < 3) ? 0 : -1;
            knob.mMappingParam = "__HW_Mapped__" + std::to_string(k);
            set.AddVstDescriptor(knob);
        }
        set.AddVstDescriptor(plain("Spare")); // index 9 with two macros
        for (int k = 1; k <= 4; ++k)          // where old multi presets' part macros went
            set.AddVstDescriptor(plain("__Macro" + std::to_string(k), 0.0f));
        // Stands behind "Spare" and the part macros so that their indexes hold; with two macros it
        // gets 14.
        ParamDescriptor secondSwitch = plain("Switch2", 0.0f);
        secondSwitch.mItemList = two;
        set.AddVstDescriptor(secondSwitch);
        // The last host parameter, so switching the family on moves no other host index.
        if (mShape.mMappedFamily)
        {
            ParamDescriptor mod = plain("Mod", 0.0f);
            mod.mMappingFlags = kMappable | kMapAssignable;
            mod.mMappingParam = "__Mapped__0";
            mod.mNbMapping = 1;
            set.AddVstDescriptor(mod);
        }
        // Leaving it out moves every internal parameter added after it down by one, so tests
        // should look ids up by name.
        if (!mShape.mWithoutEditedMacro)
        {
            ParamDescriptor edited = plain("Macro Edited", 0.0f);
            edited.mItemList = macros;
            set.AddInternalDescriptor(edited);
        }
        set.AddInternalDescriptor(plain("MapControllerTab", 0.0f));
        set.AddInternalDescriptor(plain("Internal Target", 0.5f));
        for (int k = 0; k < 4; ++k)
        {
            // Numbers from 0 while the knobs count from 1: "__HW_Mapped__0" belongs to "Knob1".
            // The two descriptors name each other, so both sides have to change together.
            ParamDescriptor storage = plain("__HW_Mapped__" + std::to_string(k));
            storage.mMappingFlags = kMappingParameter;
            storage.mMappableParam = "Knob" + std::to_string(k + 1);
            const std::int32_t none = -1;
            // Replaces the float default from plain with the four bytes of -1, since a storage
            // slot holds an integer.
            storage.mDefaultValue.SetData(&none, 4);
            set.AddInternalDescriptor(storage);
        }
        // The companions of a mapping slot: its amount and amount envelope,
        // and for a macro's own slots also its base, total and range values.
        const auto addCompanions = [&](const std::string& inMacro, std::int32_t inIndex, bool inValues) {
            const auto companion = [&](const std::string& inRole, std::uint32_t inFlag, float inDefault,
                                       ItemList* inList = nullptr) {
                // The slot index ends the name: "Macro1_Amount3", or "Macro1_EnvX0_3", where the
                // underscore in the role keeps the point number apart from the slot.
                ParamDescriptor d = plain(inMacro + "_" + inRole + std::to_string(inIndex), inDefault);
                d.mMappingFlags = inFlag;
                d.mMappableParam = inMacro;
                d.mMappingIndex = inIndex;
                d.mItemList = inList;
                set.AddInternalDescriptor(d);
            };
            companion("Amount", kMappingAmountParameter, 0.5f);
            companion("EnvCount", kMappingAmountEnvelopeParameter, 0.5f, two);
            // By default the two envelope points lie at (0, 0) and (1, 1).
            companion("EnvX0_", kMappingAmountEnvelopeParameter, 0.0f, two);
            companion("EnvX1_", kMappingAmountEnvelopeParameter, 1.0f, two);
            companion("EnvY0_", kMappingAmountEnvelopeParameter, 0.0f, two);
            companion("EnvY1_", kMappingAmountEnvelopeParameter, 1.0f, two);
            // "Mod" stops here with six companions; a macro's slot goes on to all ten.
            if (!inValues)
                return;
            companion("Base", kMappingBaseValueParameter, 0.0f);
            companion("Total", kMappingTotalValueParameter, 0.0f);
            companion("Min", kMappingMinValueParameter, 0.0f);
            companion("Max", kMappingMaxValueParameter, 1.0f);
        };
        for (std::size_t m = 1; m <= mShape.mMacros; ++m)
        {
            const std::string macro = "Macro" + std::to_string(m);
            for (std::size_t i = 0; i < mShape.mSlotsPerMacro; ++i)
            {
                const std::string n = std::to_string(i);
                ParamDescriptor storage = plain(macro + "_Mapped" + n);
                storage.mMappingFlags = kMappingParameter;
                storage.mMappableParam = macro;
                const std::int32_t none = -1;
                storage.mDefaultValue.SetData(&none, 4);
                set.AddInternalDescriptor(storage);
                // The companions follow their storage directly, so "Macro1_Mapped1" lies eleven
                // indexes after "Macro1_Mapped0".
                addCompanions(macro, static_cast<std::int32_t>(i), true);
            }
        }
        for (std::size_t m = 1; m <= mShape.mMacros; ++m)
        {
            ParamDescriptor name;
            name.mName = "Macro" + std::to_string(m) + " Name";
            name.mMappingFlags = kMacroNameParameter;
            const std::string empty(32, '\0');
            // The size is passed because the 32 bytes are all zero and would count as an empty C
            // string.
            name.mDefaultValue.SetData(empty.data(), empty.size());
            set.AddInternalDescriptor(name);
        }
        ParamDescriptor model = plain("MIDI Controller", 0.0f);
        model.mItemList = models;
        set.AddInternalDescriptor(model);
        // The -1 is a float here, unlike the integer bytes in the storage slots.
        set.AddInternalDescriptor(plain("CurrentMapAssignTargetParamId", -1.0f));
        for (int k = 1; k <= 3; ++k) // the hardware part buttons, one per slot
            set.AddInternalDescriptor(plain("ControllerTabSelect" + std::to_string(k), 0.0f));
        set.AddInternalDescriptor(plain("MapAssignModeOn", 0.0f));
        // Added last, so the internal indexes before it are the same with and without the family.
        if (mShape.mMappedFamily)
        {
            ParamDescriptor storage = plain("__Mapped__0");
            storage.mMappingFlags = kMappingParameter;
            storage.mMappableParam = "Mod";
            const std::int32_t none = -1;
            storage.mDefaultValue.SetData(&none, 4);
            set.AddInternalDescriptor(storage);
            addCompanions("Mod", 0, false);
        }
    }
};

inline std::filesystem::path WriteMappingFile(const std::string& inName, const std::string& inXml)
{
    // Without the variable the files go below /tmp. The folder is shared, so tests that may run at
    // the same time need different names.
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(base != nullptr ? base : "/tmp") / "macros";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / (inName + ".mapping.pref.xml");
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // its path is returned. An older file of that name is replaced.
    std::ofstream(path) << inXml;
    return path;
}

// The knobs and the general mapping direct into the current slot; Macro1 has
// a default mapping of its first storage slot onto "Cutoff".
inline const char* kMappingXml = R"(<?xml version="1.0" encoding="utf-8"?>
<rootnode>
  <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
  <param name="__Mapped__" dest_slot="any" default_mapping="1"><dest name="Level"/></param>
  <defaultmappingmacro name="Defaults">
    <macro name="Brightness"><dest name="Cutoff" min="0.2" max="0.6"/></macro>
  </defaultmappingmacro>
</rootnode>
)";

} // namespace macrotest
