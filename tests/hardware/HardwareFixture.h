// A controller side for the hardware display manager: the internal
// parameters it writes (named, sized and itemised as the plug-in's
// description declares them), a loaded preset, an undo history and a preset
// browser whose answers a test sets. Every write of "Hardware Display" is
// kept in order.
#pragma once

#include "Midi/IOutputHWOwner.h"
#include "Midi/OutputHWManager.h"
#include "Params/BaseParameter.h"
#include "Params/ParameterDescriptors.h"
#include "basictools/Log.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace hwtest
{

using namespace Vorlake::WrapperLib;
using Vorlake::JuceVorlakeLib::HardwareBrowserEntry;
using Vorlake::JuceVorlakeLib::PresetData;
using Vorlake::JuceVorlakeLib::PresetDataId;

// Every log line, for the messages the manager must write.
class LogLines : public CLog::Output
{
public:
    // Raises both categories to debug level before listening, so messages the manager writes at
    // that level reach mAll.
    LogLines()
    {
        CLog* log = CLog::GetInstance();
        log->SetLogInRelease(true, false);
        for (const char* category : {"midi", "controllers"})
            log->SetCategoryLevel(category, kLogDebug);
        // Registered last. The mutex and the buffer already exist when the body runs, so a line
        // logged straight after this call finds them ready.
        log->SetOutputListener(this);
    }
    ~LogLines() override
    {
        // The log was given a plain pointer to this object, so it is detached before mMutex and
        // mAll are destroyed.
        CLog::GetInstance()->SetOutputListener(nullptr);
        CLog::GetInstance()->SetLogInRelease(false);
    }
    void Write(const std::string& inLine) override
    {
        // The lock lets a line arrive from another thread while the test reads or clears the text.
        std::lock_guard<std::mutex> lock(mMutex);
        // Lines are joined exactly as received with nothing put between them, so Has searches one
        // continuous text.
        mAll += inLine;
    }
    bool Has(const std::string& inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mAll.find(inText) != std::string::npos;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mAll.clear();
    }

private:
    std::mutex mMutex;
    std::string mAll;
};

// Plays the owner and the preset browser in one object: GetHardwareBrowser returns this same
// instance, so calls through either interface land in the one mCalls list in the order they were
// made. The public fields are the answers of the getters, and a test changes them between calls to
// the manager.
class FixtureOwner : public IOutputHWOwner, public IHardwareBrowser
{
public:
    // The toolkit runs while the fixture lives and shuts down after what the
    // test made: its timer thread never outlives its statics at exit.
    const juce::ScopedJuceInitialiser_GUI mToolkit;

    FixtureOwner()
    {
        AddData("Hardware Display", 1024);
        // The item counts matter, because the manager refuses an LED parameter whose count differs
        // from the number of its states. With 4 items here, screen button state 3 is written as
        // 3/4 = 0.75.
        for (int i = 1; i <= 4; ++i)
            AddList("HardwareDisplayLEDControl" + std::to_string(i), Names(4, ""));
        // Seven states: state 4 is written as 4/7.
        AddList("HardwarePartLEDControl", Names(7, ""));
        // Three states, written as 0, 0.5 and 1.
        for (const char* name : {"HardwareUndoLEDControl", "HardwareRedoLEDControl", "HardwareSaveLEDControl"})
            AddList(name, Names(3, ""));
        AddList("HardwareSendSoftConnect", {"Off", "On"});
        AddFloat("MapControllerTab");
        for (const char* name : {"Slot1_LowNote", "Slot1_HighNote", "Slot2_LowNote", "Slot2_HighNote"})
            AddFloat(name);
        for (const char* name : {"Slot1_TransposeOctave", "Slot2_TransposeOctave"})
            AddList(name, {"-4", "-3", "-2", "-1", "0", "1", "2", "3", "4"});
        for (const char* name : {"Slot1_MidiChannel", "Slot2_MidiChannel"})
            AddList(name, Names(16, "Ch "));
        mLoaded.mId = PresetDataId("Factory Bank", "Warm Pad", "Pad", "Designer");
        mLoaded.mId.mInstrumentId = 1;
        mLoaded.mId.mFactory = true;
        // Selection and loaded preset start out equal. A test that wants a browsed preset changes
        // mSelected alone.
        mSelected = mLoaded;
    }

    // Without a prefix the names count from 0, with one they count from 1: Names(4, "") gives "0"
    // to "3", Names(16, "Ch ") gives "Ch 1" to "Ch 16".
    static std::vector<std::string> Names(int inCount, const std::string& inPrefix)
    {
        std::vector<std::string> names;
        for (int i = 0; i < inCount; ++i)
            names.push_back(inPrefix.empty() ? std::to_string(i) : inPrefix + std::to_string(i + 1));
        return names;
    }
    BaseParameter& AddList(const std::string& inName, std::vector<std::string> inItems)
    {
        mLists.emplace_back();
        mLists.back().mNames = std::move(inItems);
        return Add(inName, true, &mLists.back(), ParamValue(0.0f));
    }
    BaseParameter& AddFloat(const std::string& inName) { return Add(inName, false, &ItemList::EmptyList(), 0.0f); }
    BaseParameter& AddData(const std::string& inName, std::size_t inSize)
    {
        ParamValue value;
        // No source bytes, only a size: the parameter starts with a block of the declared length.
        value.SetData(nullptr, inSize);
        // Kept apart from the parameter because GetHardwareParamDataSize answers from this map.
        // Adding the same name again overwrites the size, which is how a test shrinks the display.
        mDataSizes[inName] = inSize;
        return Add(inName, false, &ItemList::EmptyList(), value);
    }
    // Creates a parameter under a new id, replacing one of the same name. The old id stays in
    // mNames and still leads to the name, so a write through it reaches the replacement.
    BaseParameter& Add(const std::string& inName, bool inIsList, const ItemList* inItems, const ParamValue& inDefault)
    {
        // Destroys the old parameter, so a reference taken from an earlier Add or Param for this
        // name must not be used afterwards.
        mParams.erase(inName);
        const std::uint32_t id = mNextId++;
        auto param = std::make_unique<InternalParam>(id, inName, inIsList, inItems, "", inDefault, nullptr);
        // Taken before the move, after which param is null. The object itself stays where it is,
        // so the reference holds until the name is added again or removed.
        BaseParameter& ref = *param;
        mParams[inName] = std::move(param);
        mNames[id] = inName;
        return ref;
    }
    // Only the parameter goes; its id and data size stay recorded. FindHardwareParam then answers
    // null, which is how tests simulate a plug-in that lacks the parameter.
    void Remove(const std::string& inName) { mParams.erase(inName); }
    // Throws std::out_of_range for an unknown name, unlike FindHardwareParam, so a misspelt name
    // in a test shows up at once.
    BaseParameter& Param(const std::string& inName) { return *mParams.at(inName); }
    float Value(const std::string& inName) { return Param(inName).GetValue()->GetFloat(); }
    void SetValue(const std::string& inName, float inValue)
    {
        // Goes straight to the parameter and not through SetHardwareParam, so values a test sets
        // never appear in TakeWrites.
        Param(inName).SetValue(ParamValue(inValue), kSourceInternal, kNotifyNever);
    }

    // The "Hardware Display" writes since the last call.
    std::vector<std::string> TakeDisplays()
    {
        std::vector<std::string> taken;
        taken.swap(mDisplays);
        return taken;
    }
    // Values written into a parameter since the last call.
    std::vector<float> TakeWrites(const std::string& inName)
    {
        std::vector<float> taken;
        // A name that was never written gets an empty entry here, so the answer is an empty vector
        // and not an error.
        taken.swap(mWrites[inName]);
        return taken;
    }

    // -- IOutputHWOwner ---------------------------------------------------------------------------
    BaseParameter* FindHardwareParam(const std::string& inName) override
    {
        const auto it = mParams.find(inName);
        return it != mParams.end() ? it->second.get() : nullptr;
    }
    // Another slot's parameters are the ones named "Slot<n> " + name.
    BaseParameter* FindSlotHardwareParam(std::uint32_t inSlot, const std::string& inName) override
    {
        // Slot 0 uses the plain name. Slot 1 turns "TOOLTIP_TEXT" into "Slot1 TOOLTIP_TEXT" with a
        // space, unlike the underscore in "Slot1_LowNote".
        return FindHardwareParam(inSlot == 0 ? inName : "Slot" + std::to_string(inSlot) + " " + inName);
    }
    void SetHardwareParam(std::uint32_t inParamId, const ParamValue& inValue) override
    {
        // An id that Add never gave out throws here.
        const std::string& name = mNames.at(inParamId);
        if (name == "Hardware Display")
        {
            std::size_t size = 0;
            const std::uint8_t* bytes = inValue.GetData(size);
            // Built from pointer and size, because the records contain NUL bytes between their
            // fields and a C string would end at the first one.
            mDisplays.emplace_back(reinterpret_cast<const char*>(bytes), size);
        }
        else if (inValue.IsFloat())
            mWrites[name].push_back(inValue.GetFloat());
        // The value is stored as well as recorded, so Value returns the latest write even after
        // TakeWrites has emptied the list.
        Param(name).SetValue(ParamValue(inValue), kSourceInternal, kNotifyNever);
    }
    std::size_t GetHardwareParamDataSize(std::uint32_t inParamId) const override
    {
        const auto it = mDataSizes.find(mNames.at(inParamId));
        // Parameters that were not added through AddData have no size and report 0.
        return it != mDataSizes.end() ? it->second : 0;
    }
    // The same value for whatever id is asked.
    float GetParamNormalized(std::uint32_t) const override { return mTooltipValue; }
    std::string GetControllerName() const override { return mControllerName; }
    std::uint32_t GetControllerFlags() const override { return mFlags; }
    IMidiOutputPort* GetControllerPort() override { return nullptr; }
    bool HasConnectedPort() const override { return true; }
    bool IsStandaloneWrapper() const override { return false; }
    bool CanUndo() const override { return mCanUndo; }
    bool CanRedo() const override { return mCanRedo; }
    const PresetData* GetLoadedPreset() const override { return &mLoaded; }
    bool IsPresetModified() const override { return false; }
    bool CanSavePresetInPlace() const override { return true; }
    bool IsSaveMode() const override { return false; }
    IHardwareBrowser& GetHardwareBrowser() override
    {
        // Imitates a browser that does not exist yet. Tests look for this exact message in the
        // log.
        if (!mHasBrowser)
            throw std::runtime_error("The preset Browser Controller hasn't been created yet");
        return *this;
    }
    void SetParamHintText(const std::string& inText) override { mHint = inText; }
    void ToggleFavoriteOfHighlightedPreset(bool) override { mCalls.push_back("favorite"); }
    void HwBrowseFilter(int inSteps, float, bool) override
    {
        mCalls.push_back("browse-filter " + std::to_string(inSteps));
    }
    void HwValidateFilter(bool inPressed) override
    {
        mCalls.push_back(std::string("validate-filter ") + (inPressed ? "1" : "0"));
    }
    void HwValidatePreset(bool) override { mCalls.push_back("validate-preset"); }
    void StepPartOctave(int inPart, int inSteps) override
    {
        mCalls.push_back("octave " + std::to_string(inPart) + " " + std::to_string(inSteps));
    }
    void StepPartMidiChannel(int inPart, int inSteps) override
    {
        mCalls.push_back("channel " + std::to_string(inPart) + " " + std::to_string(inSteps));
    }
    void StepPartRange(int inRow, int inSteps) override
    {
        mCalls.push_back("range " + std::to_string(inRow) + " " + std::to_string(inSteps));
    }
    bool SelectHardwareSlot(int inPart) override
    {
        mCalls.push_back("hardware-slot " + std::to_string(inPart));
        return true;
    }
    // Names a parameter "Param <id>" unless mTooltipNames has an entry for it. A set mTooltipIndex
    // makes the manager ask the engine for the text through TOOLTIP_UPDATE; otherwise it shows
    // mTooltipText.
    HardwareTooltipParam DescribeTooltipParam(std::uint32_t inParamId, float) override
    {
        HardwareTooltipParam out;
        out.mName = "Param " + std::to_string(inParamId);
        if (const auto it = mTooltipNames.find(inParamId); it != mTooltipNames.end())
            out.mName = it->second;
        out.mValueText = mTooltipText;
        out.mTooltipIndex = mTooltipIndex;
        out.mSlot = mTooltipSlot;
        return out;
    }
    bool IsAccessibilityActive() const override { return false; }
    void Announce(const std::string&) override {}

    // -- IHardwareBrowser -------------------------------------------------------------------------
    bool IsPlaylistMode() override { return false; }
    int GetTargetPart() override { return mTargetPart; }
    int GetPartBeingChosen() override { return mPartBeingChosen; }
    void SetEditedPart(int inPart) override { mCalls.push_back("edited-part " + std::to_string(inPart)); }
    PresetData MoveSelection(int inStep) override
    {
        // Only the step is recorded. The selection does not move, so a test that expects another
        // preset sets mSelected first.
        mCalls.push_back("move " + std::to_string(inStep));
        return mSelected;
    }
    PresetData GetSelectedPreset() override { return mSelected; }
    bool HasSelection() override { return true; }
    void LoadSelection() override { mCalls.push_back("load-selection"); }
    void SelectFirstResult() override {}
    HardwareBrowserEntry BrowseFilterBy(int inOffset, bool) override
    {
        mCalls.push_back("filter-by " + std::to_string(inOffset));
        return mFilterEntry;
    }
    HardwareBrowserEntry GetCurrentFilterEntry() override { return mFilterEntry; }
    void ConfirmFilterChoice() override { mCalls.push_back("confirm-filter"); }
    bool IsBrowsingFilters() override { return false; }
    bool HasCategoryFilterActive() override { return false; }
    void MakeFilterPanelConsistent() override {}
    bool SetControlledPart(int inPart) override
    {
        mCalls.push_back("controlled-part " + std::to_string(inPart));
        return true;
    }
    void LoadPresetIntoPart(const std::string& inPath, int inPart) override
    {
        mCalls.push_back("load-into-part " + std::to_string(inPart) + " \"" + inPath + "\"");
    }
    std::string GetCurrentCategory() override { return mCategory; }
    // One of the few browser calls that changes an answer: GetCurrentCategory returns the new name
    // from here on.
    void SetCurrentCategory(const std::string& inCategory) override { mCategory = inCategory; }
    void SetCategoryOneChosen(bool) override {}
    void OpenFilterCategory(int) override {}
    void SetCategoryName(const std::string&) override {}
    void ShowBankList() override {}
    std::string GetCurrentSongName() override { return {}; }
    std::string GetCurrentEntryTitle() override { return {}; }
    std::string GetCurrentEntryName() override { return {}; }
    std::string GetHighlightedEntryName() override { return {}; }
    void SelectFirstPlaylistEntry() override {}

    // This name leads the manager to the compact screens. Tests of the plain two-line display set
    // "Generic Keyboard" before their first call.
    std::string mControllerName = "Pelto";
    // With bit 6 also set, ShowLiked returns false and writes nothing.
    std::uint32_t mFlags = 1;
    bool mCanUndo = false;
    bool mCanRedo = false;
    bool mHasBrowser = true;
    int mTargetPart = 0;
    int mPartBeingChosen = 0;
    // GetLoadedPreset hands out a pointer to this field, so an edit is seen at the manager's next
    // read.
    PresetData mLoaded;
    PresetData mSelected;
    HardwareBrowserEntry mFilterEntry;
    std::string mCategory = "Root";
    std::string mHint;
    std::string mTooltipText = "0.50";
    std::optional<std::int32_t> mTooltipIndex;
    std::uint32_t mTooltipSlot = 0;
    std::map<std::uint32_t, std::string> mTooltipNames;
    float mTooltipValue = 0.5f;
    std::vector<std::string> mCalls;

private:
    std::map<std::string, std::unique_ptr<BaseParameter>> mParams;
    std::map<std::uint32_t, std::string> mNames;
    std::map<std::string, std::size_t> mDataSizes;
    std::map<std::string, std::vector<float>> mWrites;
    // Parameters are created with pointers to these lists. A deque leaves its elements in place
    // when it grows at the end, where a vector could move them. Lists of replaced parameters stay
    // here too.
    std::deque<ItemList> mLists;
    std::vector<std::string> mDisplays;
    // Counts up and never reuses an id. The small ids the tooltip tests pass, such as 7, belong to
    // no parameter in this fixture.
    std::uint32_t mNextId = 1000;
};

// Runs the message loop for a while (the timers fire in it).
inline void RunMessageLoop(int inMilliseconds)
{
    // Blocks for the given time and must be called on the message thread, while a FixtureOwner
    // keeps the toolkit running.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(inMilliseconds);
}

// Appends value by value, so zeros are kept: Bytes({0, 2}) is two bytes long, while a string built
// from the literal "\0\x02" would be empty.
inline std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string bytes;
    for (const int byte : inBytes)
        bytes += static_cast<char>(byte);
    return bytes;
}

} // namespace hwtest
