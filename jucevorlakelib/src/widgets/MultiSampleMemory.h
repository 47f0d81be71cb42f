// The decoded samples of the editor: one slot per sample-path data parameter,
// loaded when the path changes, kept for the sample viewers (which find a
// memory by its index and listen to one slot or to all). Not a component: it
// is built by the UI builder from "multi_sample_memory" nodes and lives as
// long as the builder.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/Signals.h"

#include "basictools/XmlTools.h"
#include "sndfile_wrapper.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
class MessagePopup;
} // namespace DeclarativeUI

struct SampleData
{
    // 0: empty slot, 1: mono, 2: stereo.
    std::int32_t mChannelCount = 0;
    float mSampleRate = 44100.0f;
    std::uint64_t mFrameCount = 0;
    std::vector<float> mChannel1;
    // Empty for mono.
    std::vector<float> mChannel2;
};

class MultiSampleMemory : public DeclarativeUI::IViewControlled,
                          public DeclarativeUI::Signals,
                          public DeclarativeUI::ISharedSampleMemory
{
public:
    static constexpr std::uint64_t kAllSlots = ~std::uint64_t{0};
    static constexpr std::uint64_t kDefaultMaxDurationMs = 60000;
    static constexpr std::uint64_t kMinDurationMs = 1;
    static constexpr const char* kSlotParamPrefix = "sample-path-";

    // A sample viewer: told when its slot (or any, with kAllSlots) changes and
    // when the memory goes. It leaves its memory when destroyed.
    class Listener
    {
    public:
        virtual ~Listener();
        virtual void OnSampleChanged(std::uint64_t inSlot) = 0;
        virtual void OnMemoryDeleted() = 0;

        std::uint64_t mSlotIndex = kAllSlots;
        MultiSampleMemory* mMemory = nullptr;
    };

    // Throws "MultiSampleMemory : sample path parameters should all be data."
    // when a slot parameter holds no byte block.
    MultiSampleMemory(const std::string& inName, std::int64_t inMemoryIndex, std::uint64_t inMaxDurationMs,
                      DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                      std::vector<int> inSlotIds, DeclarativeUI::SmartComponent* inRoot);
    ~MultiSampleMemory() override;

    static std::unique_ptr<MultiSampleMemory> Create(const XmlNode& inNode, DeclarativeUI::UIBuilder& ioBuilder);
    // The ids of the parameters named "sample-path-1", "sample-path-2", ...
    // in declaration order; the walk stops matching at the first gap.
    static std::vector<int> FindSlotIds(const DeclarativeUI::ParametersAttributes& inRecord);

    virtual const SampleData* GetSample(std::uint64_t inSlot) const;
    virtual bool IsSlotEmpty(std::uint64_t inSlot) const;
    virtual std::string_view GetSamplePath(std::uint64_t inSlot) const;
    virtual bool LoadSample(std::uint64_t inSlot, const std::string& inPath);
    virtual bool UnloadSample(std::uint64_t inSlot);
    // Reads the file's first max-duration milliseconds; false with outError
    // set when it cannot be read or is shorter than the minimum.
    virtual bool LoadSampleFile(const std::string& inPath, SampleData& outTarget, std::string& outError);
    virtual SampleData MakeEmptySample() const;

    void UpdateViewFromModel(int inParamId) override;

    // kAllSlots adds the listener to every slot; other slots out of range are ignored.
    void AddListener(Listener* inListener, std::uint64_t inSlot);
    void RemoveListener(Listener* inListener, std::uint64_t inSlot);

    const std::string& GetName() const override { return mName; }
    DeclarativeUI::Signals& GetSignals() override { return *this; }
    std::int64_t GetMemoryIndex() const { return mMemoryIndex; }
    std::uint64_t GetSlotCount() const { return mSlotCount; }
    std::uint64_t GetMaxDuration() const { return mMaxDuration; }
    const std::vector<int>& GetSlotIds() const { return mSlotIds; }

protected:
    // Slot of a sample path parameter id; mSlotCount when it is none.
    std::uint64_t SlotOf(int inParamId) const;
    void NotifySampleChanged(std::uint64_t inSlot);
    void ShowError(const std::string& inText);
    // Reads every bound parameter once (the paths the editor opens with).
    void RefreshAll();

    std::string mName;
    std::int64_t mMemoryIndex;
    std::uint64_t mMaxDuration;
    std::uint64_t mMinDuration = kMinDurationMs;
    std::uint64_t mSlotCount;
    std::vector<std::set<Listener*>> mListeners;
    std::vector<SampleData> mSamples;
    std::vector<std::string> mPaths;
    std::vector<int> mSlotIds;
    Vorlake::SndfileWrapper mSoundFile;
    DeclarativeUI::SmartComponent* mRoot;
    DeclarativeUI::MessagePopup* mErrorPopup = nullptr;
    DeclarativeUI::SignalOf<void(int, int)> mHasSampleInSlot;
};

// Only the selected slot holds audio; selecting another slot unloads the
// previous one and loads the new one from its stored path.
class SwappableSampleMemory : public MultiSampleMemory
{
public:
    static constexpr const char* kSelectedSlotParam = "selected-slot";

    SwappableSampleMemory(const std::string& inName, std::int64_t inMemoryIndex, std::uint64_t inMaxDurationMs,
                          DeclarativeUI::IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                          std::vector<int> inSlotIds, int inSelectionId, DeclarativeUI::SmartComponent* inRoot);

    static std::unique_ptr<MultiSampleMemory> Create(const XmlNode& inNode, DeclarativeUI::UIBuilder& ioBuilder);

    const SampleData* GetSample(std::uint64_t inSlot) const override;
    bool IsSlotEmpty(std::uint64_t inSlot) const override;
    bool LoadSample(std::uint64_t inSlot, const std::string& inPath) override;
    bool UnloadSample(std::uint64_t inSlot) override;
    void UpdateViewFromModel(int inParamId) override;

    std::uint64_t GetSelectedSlot() const { return mSelectedSlot; }

private:
    std::uint64_t mSelectedSlot = 0;
    int mSelectionId;
};

// The "listen-slot" of a sample viewer node: "all" gives kAllSlots, anything
// else is an expression over the build's constants.
std::uint64_t ReadListenSlot(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);

} // namespace Vorlake::JuceVorlakeLib
