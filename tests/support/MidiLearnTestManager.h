// A MIDI configuration manager for the MIDI-learn widget tests: a current and
// a fallback table of control-change entries with the notifications the
// plug-in's manager raises, a journal of the edits, and a list of named
// configurations for the toolbar. Behind it, the builder's assignment manager.
#pragma once

#include "DeclarativeUI/Builder/BuilderServices.h"
#include "widgets/midilearn/MidiLearnManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace midilearntest
{
using namespace Vorlake::JuceVorlakeLib;
using namespace Vorlake::JuceVorlakeLib::MidiLearn;

// One assignment of a controller to a parameter. The channel and controller are not stored here;
// they form the key of Config::mEntries.
struct Entry
{
    // -1 stands for no parameter, which is also the id SetMIDICCAssigned reports to listeners when
    // an assignment is removed.
    int mParamId = -1;
    // Range ends are held as whole steps from 0 to 127, while callers and listeners deal in
    // fractions from 0 to 1; GetEntry and SetAssignmentRange convert between the two.
    int mMin = 0;
    int mMax = 127;
    bool mRelative = false;
    bool mEditable = false;
    // A non-exclusive entry survives when its parameter is given another controller or has its
    // assignments cleared; SetMIDICCAssigned skips it in both cases.
    bool mNonExclusive = false;
};

// A configuration is looked up by name and mFactory together, so a factory and a user
// configuration may share a name.
struct Config
{
    std::string mName;
    bool mFactory = false;
    std::map<std::pair<int, int>, Entry> mEntries; // (channel, controller), in index order
};

// One object plays both roles: the builder asks it for a manager and gets the same object back.
// The data is public so that a test can set up state and read results directly, without going
// through the calls that journal and notify.
class TestMidiManager : public IMidiLearnManager, public DeclarativeUI::IMidiAssignmentManager
{
public:
    TestMidiManager() { Reset(); }
    ~TestMidiManager() override
    {
        // Runs over a copy of the list, so a listener may call RemoveListener from this callback.
        // The members still exist at this point, as they are destroyed only after the destructor
        // body.
        for (IMidiLearnListener* listener : Listeners())
            listener->OnMidiLearnManagerDeleted();
    }
    // Back to a fresh manager; the listeners stay.
    void Reset()
    {
        mConfigs = {{"Empty", true, {}}};
        mCurrent = {"Empty", true, {}};
        mFallback = {"", true, {}};
        mModified = false;
        mSaves = true;
        mAssignMode = false;
        mLearnTarget = -1;
        mChangedParamId = -1;
        mFamily = "Generic";
        mImportName.clear();
        mDefaults.clear();
        mJournal.clear();
    }
    TestMidiManager(const TestMidiManager&) = delete;
    TestMidiManager& operator=(const TestMidiManager&) = delete;

    // -- Set-up -----------------------------------------------------------------------------
    void Assign(int inParamId, int inController, int inChannel, bool inFallback = false, Entry inEntry = {})
    {
        // Overrides whatever id inEntry carries. Set-up is silent: no journal line, no listener
        // call, and mModified stays as it was. An entry already at that channel and controller is
        // replaced.
        inEntry.mParamId = inParamId;
        Table(inFallback).mEntries[{inChannel, inController}] = inEntry;
    }
    Config& Table(bool inFallback) { return inFallback ? mFallback : mCurrent; }
    const Config& Table(bool inFallback) const { return inFallback ? mFallback : mCurrent; }
    const Entry* Find(int inController, int inChannel, bool inFallback) const
    {
        // The key is (channel, controller), the reverse of the argument order. The returned
        // pointer leads into the map, so it holds only until that entry is erased or the whole
        // table is replaced, as selecting a configuration does to mCurrent.
        const auto found = Table(inFallback).mEntries.find({inChannel, inController});
        return found == Table(inFallback).mEntries.end() ? nullptr : &found->second;
    }

    // -- DeclarativeUI::IMidiAssignmentManager --------------------------------------------------
    bool CheckAssignmentTableSize(int inChannels, int inControllers) const override
    {
        // Both sizes must match exactly; a larger table is refused as well as a smaller one.
        return inChannels == kNbChannels && inControllers == kNbControllersPerChannel;
    }
    IMidiLearnManager* GetMidiLearnManager() override { return this; }

    // -- Assignments --------------------------------------------------------------------------
    AssignmentView GetAssignment(int inController, int inChannel, bool inUseFallback) const override
    {
        // An entry in the current table hides the fallback entry for the same channel and
        // controller entirely; the two are not merged.
        if (Find(inController, inChannel, false) != nullptr)
            return GetEntry(inController, inChannel, false);
        return inUseFallback ? GetEntry(inController, inChannel, true) : AssignmentView{};
    }
    AssignmentView GetEntry(int inController, int inChannel, bool inFallback) const override
    {
        const Entry* entry = Find(inController, inChannel, inFallback);
        if (entry == nullptr)
            return {};
        // Steps become fractions of 127, so a stored maximum of 64 reads back as about 0.504 and
        // 127 as exactly 1.
        return {true,
                entry->mParamId,
                static_cast<float>(entry->mMin) / 127.0f,
                static_cast<float>(entry->mMax) / 127.0f,
                entry->mRelative,
                entry->mEditable};
    }
    std::vector<std::pair<int, int>> GetParamAssignments(int inParamId, bool inFallback,
                                                         bool inOnlyNonExclusive) const override
    {
        std::vector<std::pair<int, int>> pairs;
        for (const auto& [key, entry] : Table(inFallback).mEntries)
            if (entry.mParamId == inParamId && (!inOnlyNonExclusive || entry.mNonExclusive))
                pairs.emplace_back(key.second, key.first);
        return pairs;
    }
    bool SetMIDICCAssigned(int inParamId, int inController, int inChannel, bool inFallback, bool inNotifyHost) override
    {
        // Journaled before any check, so refused calls show up too. Parameter 5 on controller 7,
        // channel 0, with the host notified, gives "assign 5 7 0 host".
        mJournal.push_back("assign " + std::to_string(inParamId) + " " + std::to_string(inController) + " " +
                           std::to_string(inChannel) + (inNotifyHost ? " host" : ""));
        auto& entries = Table(inFallback).mEntries;
        // Controller -1 clears the parameter: all its exclusive entries in the chosen table go,
        // whatever their channel, and inChannel plays no part. The result is false when there was
        // nothing to remove.
        if (inController == -1)
        {
            // Keys are gathered first because erasing inside a range-based loop over the map would
            // invalidate its iterator, and because listeners called below may change the table
            // themselves.
            std::vector<std::pair<int, int>> removed;
            for (const auto& [key, entry] : entries)
                if (entry.mParamId == inParamId && !entry.mNonExclusive)
                    removed.push_back(key);
            if (removed.empty())
                return false;
            for (const auto& key : removed)
            {
                // The entry is gone and the modified flag set before listeners hear of it, so one
                // that queries the manager from its callback sees the new state.
                entries.erase(key);
                Modified();
                for (IMidiLearnListener* listener : Listeners())
                    listener->OnMidiAssignmentChanged(-1, key.second, key.first, 0.0f, 0.0f, inFallback);
            }
            return true;
        }
        // Accepted controllers run from 0 to 129 inclusive; anything else leaves the table
        // untouched.
        if (inController < 0 || inController > 129)
            return false;
        // A controller drives one parameter, a parameter one exclusive controller.
        std::erase_if(entries, [&](const auto& inItem) {
            // Moving parameter 3 from controller 7 to 10 drops the entry at 7 here; the write
            // below then replaces whatever parameter held 10 on that channel.
            return inItem.second.mParamId == inParamId && !inItem.second.mNonExclusive;
        });
        // A new assignment starts exclusive, absolute and with the full range of 0 to 127, which
        // is why listeners are told 0 and 1 below.
        Entry entry;
        entry.mParamId = inParamId;
        entry.mEditable = true;
        entries[{inChannel, inController}] = entry;
        Modified();
        for (IMidiLearnListener* listener : Listeners())
            listener->OnMidiAssignmentChanged(inParamId, inController, inChannel, 0.0f, 1.0f, inFallback);
        return true;
    }
    void SetAssignmentRange(float inMin, float inMax, int inController, int inChannel, bool inFallback) override
    {
        auto& entries = Table(inFallback).mEntries;
        const auto found = entries.find({inChannel, inController});
        if (found == entries.end())
            return;
        // Rounds to the nearest step without clamping. A minimum of 0.25 gives 31.75 and is stored
        // as 32, so GetEntry later returns about 0.252, while listeners receive the 0.25 that was
        // passed in.
        found->second.mMin = static_cast<int>(std::round(static_cast<double>(inMin) * 127.0));
        found->second.mMax = static_cast<int>(std::round(static_cast<double>(inMax) * 127.0));
        Modified();
        for (IMidiLearnListener* listener : Listeners())
            listener->OnMidiAssignmentRangeChanged(inController, inChannel, inMin, inMax, inFallback);
    }
    void SetAssignmentRelative(bool inRelative, int inController, int inChannel, bool inFallback) override
    {
        auto& entries = Table(inFallback).mEntries;
        const auto found = entries.find({inChannel, inController});
        if (found == entries.end())
            return;
        found->second.mRelative = inRelative;
        for (IMidiLearnListener* listener : Listeners())
            listener->OnMidiAssignmentRelativeChanged(inController, inFallback);
    }
    std::string GetParamName(int inParamId) const override { return "P" + std::to_string(inParamId); }

    // -- MIDI learn ---------------------------------------------------------------------------
    void SetMidiAssignMode(bool inOn) override { mAssignMode = inOn; }
    bool IsMidiAssignModeOn() const override { return mAssignMode; }
    int GetMidiLearnTarget() const override { return mLearnTarget; }
    void SetParamIdSelectedForMidiCCAssignment(int inParamId, bool inFallback) override
    {
        // Stored before the listeners are called, so GetMidiLearnTarget already answers with the
        // new parameter inside their callbacks.
        mLearnTarget = inParamId;
        for (IMidiLearnListener* listener : Listeners())
            listener->OnParamSelectedForMidiCCAssignment(inParamId, inFallback);
    }
    int GetMidiAssignmentChangedParamId() const override { return mChangedParamId; }

    // -- Configurations -----------------------------------------------------------------------
    std::string GetCurrentMidiConfigName() const override { return mCurrent.mName; }
    bool IsCurrentMidiConfigFactory() const override { return mCurrent.mFactory; }
    bool IsCurrentMidiConfigModified() const override { return mModified; }
    void SetCurrentMidiConfigName(const ConfigKey& inKey) override
    {
        mJournal.push_back("select " + inKey.mName + (inKey.mFactory ? " factory" : " user"));
        const auto found = std::find_if(mConfigs.begin(), mConfigs.end(), [&](const Config& inConfig) {
            return inConfig.mName == inKey.mName && inConfig.mFactory == inKey.mFactory;
        });
        // A copy: later edits to mCurrent do not reach the listed configuration until
        // StoreCurrentMidiConfigAs puts them there. A key that is not listed leaves the current
        // entries in place.
        if (found != mConfigs.end())
            mCurrent = *found;
        mCurrent.mName = inKey.mName;
        mModified = false;
    }
    bool MidiConfigExists(const ConfigKey& inKey) const override
    {
        // Searches only the stored list, not mCurrent.
        return std::any_of(mConfigs.begin(), mConfigs.end(), [&](const Config& inConfig) {
            return inConfig.mName == inKey.mName && inConfig.mFactory == inKey.mFactory;
        });
    }
    std::vector<std::string> GetMidiConfigNames(bool inFactory) const override
    {
        std::vector<std::string> names;
        for (const Config& config : mConfigs)
            if (config.mFactory == inFactory)
                names.push_back(config.mName);
        return names;
    }
    int GetNbMidiConfigs() const override { return static_cast<int>(mConfigs.size()); }
    void StoreCurrentMidiConfigAs(const std::string& inName) override
    {
        Config stored = mCurrent;
        // Names are cut to 127 characters, and the cut name is the one compared, stored and
        // journaled from here on.
        stored.mName = inName.substr(0, 127);
        stored.mFactory = false;
        // Replaces a user configuration of the same name rather than adding a second one; a
        // factory configuration of that name stays. The stored copy goes to the end of the list
        // and becomes the current configuration.
        std::erase_if(mConfigs,
                      [&](const Config& inConfig) { return inConfig.mName == stored.mName && !inConfig.mFactory; });
        mConfigs.push_back(stored);
        mCurrent = stored;
        mModified = false;
        mJournal.push_back("store " + stored.mName);
    }
    bool SaveCurrentMidiConfig() override
    {
        mJournal.push_back("save " + mCurrent.mName);
        mModified = false;
        return mSaves;
    }
    bool SaveAllMIDIConfigs() override
    {
        mJournal.push_back("save all");
        return mSaves;
    }
    bool LoadUserMIDIConfigs() override { return true; }
    void DeleteMidiConfig(const ConfigKey& inKey) override
    {
        mJournal.push_back("delete " + inKey.mName);
        std::erase_if(mConfigs, [&](const Config& inConfig) {
            return inConfig.mName == inKey.mName && inConfig.mFactory == inKey.mFactory;
        });
    }
    // Writes a stand-in of the configuration, or fails as a full disk would.
    bool ExportCurrentMIDIConfigOnFile(const std::string& inPath, const std::string& inName) override
    {
        mJournal.push_back("export " + inPath + " " + inName);
        if (mExportFails)
            return false;
        // The temporary stream is closed at the end of this statement, so a test can read the file
        // as soon as the call returns.
        std::ofstream(inPath) << "exported " << inName;
        return true;
    }
    // When set, an export is still journaled but returns false before any file is opened.
    bool mExportFails = false;
    std::string ImportMIDIConfigFromFile(const std::string& inPath) override
    {
        mJournal.push_back("import " + inPath);
        // The file is not read; the test chooses the result through mImportName.
        return mImportName;
    }
    void NotifyMidiConfigChanged() override
    {
        for (IMidiLearnListener* listener : Listeners())
            listener->OnMidiConfigChanged();
    }

    // -- Hardware controller ---------------------------------------------------------------------
    std::string GetCurrentFallbackMidiConfigName() const override { return mFallback.mName; }
    void SetCurrentFallbackMidiConfigName(const std::string& inName) override { mFallback.mName = inName; }
    void SelectMidiConfigForController(const std::string& inName) override
    {
        mJournal.push_back("controller " + inName);
        // A user configuration set as this controller's default wins; otherwise the factory
        // configuration named after its family is selected. With no default and the family
        // "Generic", the journal gains "controller" with the name, then "select Generic factory".
        const std::string user = GetDefaultConfigForController(inName);
        if (!user.empty())
            SetCurrentMidiConfigName({user, false});
        else
            SetCurrentMidiConfigName({GetControllerFamilyName(inName), true});
        // Comes last, since SetCurrentMidiConfigName does not notify and listeners should find the
        // new configuration already in place.
        NotifyMidiConfigChanged();
    }
    std::string GetDefaultConfigForController(const std::string& inController) const override
    {
        const auto found = mDefaults.find(inController);
        return found == mDefaults.end() ? std::string() : found->second;
    }
    void SetDefaultConfigForController(const std::string& inController, const std::string& inName) override
    {
        mDefaults[inController] = inName;
    }
    std::string GetControllerFamilyName(const std::string& /*inController*/) const override { return mFamily; }

    // -- Listeners ------------------------------------------------------------------------------
    void AddListener(IMidiLearnListener* inListener) override { mListeners.push_back(inListener); }
    void RemoveListener(IMidiLearnListener* inListener) override { std::erase(mListeners, inListener); }
    std::size_t ListenerCount() const { return mListeners.size(); }

    std::vector<Config> mConfigs;
    // The working copy that edits with inFallback false act on, separate from the entries in
    // mConfigs.
    Config mCurrent{"Empty", true, {}};
    Config mFallback{"", true, {}};
    bool mModified = false;
    // The result both save calls report, for a test to choose.
    bool mSaves = true;
    bool mAssignMode = false;
    int mLearnTarget = -1;
    // Nothing here but Reset writes this, so a test sets it to decide what
    // GetMidiAssignmentChangedParamId returns.
    int mChangedParamId = -1;
    std::string mFamily = "Generic";
    std::string mImportName;
    std::map<std::string, std::string> mDefaults;
    // One line per journaled call, in call order, so a test can check both what was asked and in
    // which sequence.
    std::vector<std::string> mJournal;

private:
    // A copy: a listener may leave while it is told.
    std::vector<IMidiLearnListener*> Listeners() const { return mListeners; }
    void Modified() { mModified = true; }
    std::vector<IMidiLearnListener*> mListeners;
};

} // namespace midilearntest
