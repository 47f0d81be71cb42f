// A request to load a preset and the base of the objects that carry preset
// loads out (the plug-in's asynchronous loader derives from it).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class IPresetManager;
class IPresetParamWrapper;
class PresetData;

struct PresetToLoad
{
    // Preset file to load.
    std::wstring mPath;
    // 0 loads a whole preset (single or multi); 1 and 2 load one part of a multi preset.
    std::int32_t mSlot = 0;
    // The instrument the caller expects the file to hold.
    std::int32_t mInstrumentId = 0;
    // Options of the preset-file reader. None by default: the check of the
    // identity against the file's folder (bit 0) would rename a preset read
    // from a private folder (undo's temporary files, a dropped file) after
    // that folder; the browser asks for it for its own files.
    std::int32_t mReadOption = 0;
    // After loading, the current preset is marked as modified.
    bool mMarkModified = false;
    // 1: queued and loaded on the loader's thread; 0: loaded on the calling
    // thread. Queued by default: every request builder of the loader thread
    // relies on it, and a synchronous load is asked for explicitly.
    std::int32_t mAsync = 1;
    // The host restores a state it saved: applied exactly as saved (no repair of
    // its macros), so that it saves back identically.
    bool mFromHostState = false;
};
// The name the loading code used before the checked load path existed.
using PresetLoadRequest = PresetToLoad;

// Holds the request being loaded, the manager, the pending flag and the last
// loaded path. The file reading and value application steps come with the
// preset browser views; the load queue with the plug-in's loader.
class PresetLoader
{
public:
    explicit PresetLoader(IPresetManager* inManager) : mManager(inManager) {}
    PresetLoader(const PresetLoader&) = delete;
    PresetLoader& operator=(const PresetLoader&) = delete;
    virtual ~PresetLoader() = default;

    // Queues or runs a request. Here it runs at once on the calling thread:
    // the checks and conversions with an undo record, then the manager's load.
    // True when a queued request was taken, or a synchronous one applied;
    // false when it was refused or not applied (a caller that reports the
    // load, an undo step, must not call it done).
    virtual bool Post(const PresetLoadRequest& inRequest);
    // Applies a read preset's values: 0 applied (go on), 1 failed, 2 not applied
    // or superseded (stop here). Here: the manager's load of the preset.
    virtual int LoadStep1(PresetData& ioPreset, const PresetLoadRequest& inRequest, IPresetParamWrapper& ioWrapper);
    // Stops the loader's thread, if it has one (this one has none).
    virtual void Stop() {}
    // A queued request is being loaded (this loader queues nothing).
    virtual bool IsBusy() const { return false; }

    // The checked load path every loader goes through. InitPresetToLoad reads
    // and checks the file and converts between whole and multi-part presets:
    // 0 ready to load, 1 the file of a whole-preset request does not exist, 2
    // refused (unreadable, newer version, other instrument). LoadPreparedPreset
    // hands the prepared preset to the manager; LoadPreset writes its values
    // through the wrapper. Every refusal clears the pending flag.
    static constexpr int kPrepared = 0;
    static constexpr int kFileMissing = 1;
    static constexpr int kRefused = 2;
    int InitPresetToLoad(const PresetToLoad& inRequest, PresetData& ioPreset, bool inRecordUndo);
    bool LoadPreparedPreset(const PresetToLoad& inRequest, PresetData& ioPreset);
    static bool LoadPreset(PresetData& ioPreset, int inSlot, IPresetParamWrapper& ioWrapper, bool inFlagged,
                           int inLoadMode);

    // A request was accepted and its preset not yet applied.
    bool IsPending() const { return mPending.load(); }
    void SetPending(bool inPending) { mPending.store(inPending); }

    // Instruments this loader must never load (none unless a product sets them):
    // a preset uses one when its own instrument or a part's is in the set.
    void SetForbiddenInstruments(std::vector<std::int32_t> inInstruments)
    {
        mForbiddenInstruments = std::move(inInstruments);
    }
    template <typename Preset>
    bool UsesForbiddenInstrument(const Preset& inPreset) const
    {
        const auto forbidden = [this](std::int32_t inId) {
            return std::find(mForbiddenInstruments.begin(), mForbiddenInstruments.end(), inId) !=
                   mForbiddenInstruments.end();
        };
        if (forbidden(inPreset.mId.mInstrumentId))
            return true;
        return std::any_of(inPreset.mSlotIds.begin(), inPreset.mSlotIds.end(), [&](const auto& inSlot) {
            return inSlot.mInstrumentId != 0 && forbidden(inSlot.mInstrumentId);
        });
    }

    const PresetLoadRequest& GetCurrentRequest() const { return mCurrentRequest; }
    IPresetManager* GetManager() const { return mManager; }
    const std::wstring& GetLastLoadedPath() const { return mLastLoadedPath; }

protected:
    // Makes a request the current one (a loader with a thread guards it).
    virtual void StoreCurrentRequest(const PresetToLoad& inRequest) { mCurrentRequest = inRequest; }

    PresetLoadRequest mCurrentRequest;
    IPresetManager* mManager;
    std::atomic<bool> mPending{false};
    std::wstring mLastLoadedPath;
    std::vector<std::int32_t> mForbiddenInstruments;

private:
    int PrepareRequest(const PresetToLoad& inRequest, PresetData& ioPreset, bool inRecordUndo);
    int PrepareMissingFile(const PresetToLoad& inRequest, PresetData& ioPreset);
    void AnnounceSlotChange(std::int32_t inSlot);
    // Gives the undo history back when a load that opened its capture ends
    // without being applied.
    void ReleaseUndoCapture();

    // A synchronous request of this loader opened the manager's undo capture
    // and the load has not reached the manager's loading switch yet.
    std::atomic<bool> mUndoCaptureOpen{false};
};

} // namespace Vorlake::JuceVorlakeLib
