// What the controller keeps of host states and the default preset between the
// host's calls and their application on the message thread.
#pragma once

#include "Preset/PresetData.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace Vorlake::WrapperLib
{

struct ControllerStateData
{
    // Guards the presets below: setState and getState run on whatever thread
    // the host uses, the application on the message thread.
    mutable std::mutex mMutex;
    // The last state read by setState, applied later on the message thread (a
    // newer setState before that replaces it).
    JuceVorlakeLib::PresetData mStateData;
    // A component state kept for the next successful setState (one wrapper only).
    JuceVorlakeLib::PresetData mComponentStateData;
    // The default preset read by InitDefaultPreset.
    JuceVorlakeLib::PresetData mDefaultPresetData;
    // The preset the controller's values come from when no preset manager keeps
    // one: identity, slot ids and part ids written with every state.
    JuceVorlakeLib::PresetData mCurrentPreset;
    // The last state built or applied on the message thread (null before the
    // first): a save on another thread falls back on it when the message thread
    // does not answer. Shared with the save that built it, never changed.
    std::shared_ptr<const JuceVorlakeLib::PresetData> mLastBuiltState;
    // Set by the first state read successfully; never cleared.
    std::atomic<bool> mStateReceived{false};
    // Numbers the debug dump files of received states.
    std::atomic<int> mReceivedCount{0};
    // A state is waiting for its application on the message thread.
    std::atomic<bool> mApplyPending{false};
    // Expires with the controller: calls queued for the message thread test it.
    std::shared_ptr<std::atomic<bool>> mAlive = std::make_shared<std::atomic<bool>>(true);

    ControllerStateData() = default;
    ControllerStateData(const ControllerStateData&) = delete;
    ControllerStateData& operator=(const ControllerStateData&) = delete;
    ~ControllerStateData() { mAlive->store(false); }
};

} // namespace Vorlake::WrapperLib
