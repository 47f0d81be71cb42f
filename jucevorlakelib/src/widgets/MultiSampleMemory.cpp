/*
 * Decodes audio files into numbered slots and tells viewers and a signal when a slot's content
 * changes. Create reads an XML node, builds the memory and then refreshes it, which sends each
 * bound parameter id through UpdateViewFromModel. That method turns the id into a slot, reads the
 * path from the parameter's bytes and loads or unloads through virtual calls, so the swappable
 * variant can refuse slots that are not selected. Slot i is shared by mSlotIds, mPaths, mSamples
 * and mListeners, which must keep the same length. Listeners and memory hold raw pointers to each
 * other, and both destructors undo the link.
 */
#include "widgets/MultiSampleMemory.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/TextEncoding.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <limits>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The sample path parameters declared as prefix + 1, prefix + 2, ... in order;
// the walk stops matching at the first gap. With inSelectionName, that
// parameter's id lands in outSelection.
std::vector<int> WalkSlotParameters(const ParametersAttributes& inRecord, const char* inSelectionName,
                                    int* outSelection)
{
    // Titles must come in rising order for a full match. With "sample-path-1", "sample-path-3",
    // "sample-path-2" the result holds the ids of 1 and 2: the 3 is passed over while 2 is
    // expected and is not looked at again.
    std::vector<int> ids;
    int expected = 1;
    // Both lengths bound the loop, so a title without an id, or an id without a title, is ignored.
    for (std::size_t i = 0; i < inRecord.mTitles.size() && i < inRecord.mParamIds.size(); ++i)
    {
        const std::string& title = inRecord.mTitles[i];
        if (title == MultiSampleMemory::kSlotParamPrefix + std::to_string(expected))
        {
            ids.push_back(inRecord.mParamIds[i]);
            ++expected;
        }
        else if (inSelectionName != nullptr && outSelection != nullptr && title == inSelectionName)
            *outSelection = inRecord.mParamIds[i];
    }
    return ids;
}

// What both Create functions need from the XML node, read in one place so the two kinds of memory
// accept the same attributes.
struct MemoryNode
{
    std::string mName;
    std::int64_t mMemoryIndex;
    std::uint64_t mMaxDuration;
    ParametersAttributes mRecord;
};

MemoryNode ReadMemoryNode(const XmlNode& inNode, UIBuilder& ioBuilder)
{
    SShared& shared = ioBuilder.GetShared();
    MemoryNode node;
    node.mName = XMLUtils::GetRequiredAttribute(shared, "title", &inNode, nullptr);
    // The name has to be read first, because the parameter record and the memory-index lookup
    // below are given it.
    node.mRecord = ReadParametersAttributes(&inNode, node.mName, shared);
    node.mMemoryIndex = XMLUtils::GetRequiredAttributeWithMax<int>("memory-index", &inNode, nullptr,
                                                                   shared.mDoubleConstants, node.mName);
    node.mMaxDuration = XMLUtils::GetAttributeWithMax<std::uint64_t>(
        "max-duration", &inNode, nullptr, MultiSampleMemory::kDefaultMaxDurationMs, shared.mDoubleConstants);
    return node;
}

std::string DataText(IViewControlled& inView, int inParamId)
{
    // The block is text up to its first zero byte. Without a zero the whole block is the text, and
    // an empty block gives an empty path, which UpdateViewFromModel takes as "no sample".
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(inView, inParamId);
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    return std::string(block.begin(), end);
}
} // namespace

// -- Listener ---------------------------------------------------------------------------------

MultiSampleMemory::Listener::~Listener()
{
    // Every slot, not only the last one listened to: a listener that moved
    // between slots or was added for all of them leaves no dangling entry.
    if (mMemory != nullptr)
        mMemory->RemoveListener(this, kAllSlots);
}

// -- Creation ---------------------------------------------------------------------------------

MultiSampleMemory::MultiSampleMemory(const std::string& inName, std::int64_t inMemoryIndex,
                                     std::uint64_t inMaxDurationMs, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds, std::vector<int> inSlotIds,
                                     SmartComponent* inRoot)
    : IViewControlled(inGenerator, inParamIds, nullptr), mName(inName), mMemoryIndex(inMemoryIndex),
      mMaxDuration(inMaxDurationMs), mSlotCount(inSlotIds.size()), mSlotIds(std::move(inSlotIds)), mRoot(inRoot)
{
    // mSlotCount is taken from inSlotIds before the vector is moved only because the class
    // declares mSlotCount ahead of mSlotIds. Swapping those two declarations would make the count
    // 0.
    for (const int id : mSlotIds)
        if (Envelopes::GetParamDataSize(*this, id) == 0)
            KYV_THROW("MultiSampleMemory : sample path parameters should all be data.");
    mListeners.resize(mSlotCount);
    // A virtual call made during construction reaches this class's own MakeEmptySample, so an
    // override in a derived class has no effect on these first values.
    mSamples.resize(mSlotCount, MakeEmptySample());
    mPaths.resize(mSlotCount);
    RegisterSignal<void(int, int)>("HasSampleInSlot", &mHasSampleInSlot);
}

MultiSampleMemory::~MultiSampleMemory()
{
    for (std::set<Listener*>& listeners : mListeners)
    {
        // The set is copied and emptied before anyone is told, so a listener that calls
        // RemoveListener from OnMemoryDeleted does not disturb the loop. A listener added to
        // several slots is told once for each of them and must bear the repeated call.
        const std::set<Listener*> told = listeners;
        listeners.clear();
        for (Listener* listener : told)
        {
            // mMemory still points here during the callback and is cleared after it, so the
            // listener object must outlive its own OnMemoryDeleted.
            listener->OnMemoryDeleted();
            listener->mMemory = nullptr;
        }
    }
    mSoundFile.Close();
}

std::vector<int> MultiSampleMemory::FindSlotIds(const ParametersAttributes& inRecord)
{
    return WalkSlotParameters(inRecord, nullptr, nullptr);
}

std::unique_ptr<MultiSampleMemory> MultiSampleMemory::Create(const XmlNode& inNode, UIBuilder& ioBuilder)
{
    const MemoryNode node = ReadMemoryNode(inNode, ioBuilder);
    std::vector<int> slots = FindSlotIds(node.mRecord);
    if (slots.empty())
        KYV_THROW("MultiSampleMemory : multi_sample_memory must declare at least one sample with a multiple_params "
                  "titled ",
                  kSlotParamPrefix, "N.");
    auto memory =
        std::make_unique<MultiSampleMemory>(node.mName, node.mMemoryIndex, node.mMaxDuration, &ioBuilder,
                                            node.mRecord.mParamIds, std::move(slots), ioBuilder.GetRootComponent());
    // The refresh waits until the object is complete. Run from the constructor, its virtual calls
    // would miss the overrides of a derived class.
    memory->RefreshAll();
    return memory;
}

void MultiSampleMemory::RefreshAll()
{
    // This covers bound parameters that are no sample path too. UpdateViewFromModel ignores ids it
    // does not know, and -1 marks an entry without a parameter.
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mParamId != -1)
            UpdateViewFromModel(entry.mParamId);
}

// -- Slots ------------------------------------------------------------------------------------

const SampleData* MultiSampleMemory::GetSample(std::uint64_t inSlot) const
{
    // An empty slot gives a valid pointer to a sample with 0 channels; null means out of range.
    // The pointer refers to the slot itself, so a later load or unload changes what it shows.
    return inSlot < mSlotCount ? &mSamples[inSlot] : nullptr;
}

bool MultiSampleMemory::IsSlotEmpty(std::uint64_t inSlot) const
{
    // Out of range gives false, so false alone does not prove that GetSample returns something.
    return inSlot < mSlotCount && mSamples[inSlot].mChannelCount == 0;
}

std::string_view MultiSampleMemory::GetSamplePath(std::uint64_t inSlot) const
{
    // The view points into mPaths and is valid only until that slot's path is next changed; copy
    // it to keep it.
    return inSlot < mSlotCount ? std::string_view(mPaths[inSlot]) : std::string_view();
}

SampleData MultiSampleMemory::MakeEmptySample() const
{
    return SampleData{};
}

bool MultiSampleMemory::UnloadSample(std::uint64_t inSlot)
{
    if (inSlot >= mSlotCount)
        return false;
    // Only the audio goes, the path stays in mPaths. SwappableSampleMemory depends on this to
    // reload a slot when it is selected again.
    mSamples[inSlot] = MakeEmptySample();
    return true;
}

bool MultiSampleMemory::LoadSample(std::uint64_t inSlot, const std::string& inPath)
{
    if (inSlot >= mSlotCount)
        return false;
    std::string error;
    // A file refused for its format or its length leaves the slot's earlier sample in place,
    // because the target is written only after those checks.
    const bool loaded = LoadSampleFile(inPath, mSamples[inSlot], error);
    if (!loaded && !error.empty())
        ShowError(error);
    return loaded;
}

bool MultiSampleMemory::LoadSampleFile(const std::string& inPath, SampleData& outTarget, std::string& outError)
{
    bool result = false;
    try
    {
        // One file object serves every slot, so it has to be closed again before the next load;
        // the block at the end does that on success and on error alike.
        const bool opened = mSoundFile.OpenWide(Utf8ToWString(inPath));
        const SF_INFO& info = mSoundFile.GetInfo();
        SampleData data;
        // A header without a sample rate (damaged) is no valid audio file:
        // measured, its length would be 1000 / 0 ms, and with no maximum
        // duration the file would load as a sample with a rate of 0, which
        // every later use divides by.
        if (!opened || !mSoundFile.IsOpen() || info.frames <= 0 || info.samplerate <= 0)
            outError = "An error occured when trying to load the sample " + inPath +
                       ". The file may be missing or is not a valid audio file.";
        else if (info.channels != 1 && info.channels != 2)
            // Said as it is: read as empty, the file would be refused for a
            // length it does not have, and the user could not tell why.
            outError = "The sample " + inPath + " has " + std::to_string(info.channels) +
                       " channels: only mono and stereo samples can be loaded.";
        else
        {
            // A file cut short (an interrupted recording) holds fewer frames
            // than its header announces: the frames it holds are the sample,
            // and its length decides below.
            mSoundFile.ReadFrames(data.mChannel1, data.mChannel2, mMaxDuration);
            // Buffers are cut to the frames really read, otherwise the tail would count as audio
            // in the length check below.
            data.mChannel1.resize(mSoundFile.GetFramesRead());
            if (info.channels == 2)
                data.mChannel2.resize(mSoundFile.GetFramesRead());
            data.mChannelCount = info.channels;
            data.mSampleRate = static_cast<float>(info.samplerate);
            data.mFrameCount = data.mChannel1.size();
            // Length in milliseconds. At 44100 Hz, 44 frames last about 0.998 ms and are refused
            // with a minimum of 1 ms, while 45 frames last about 1.02 ms and are accepted.
            const float duration = 1000.0f / data.mSampleRate * static_cast<float>(data.mFrameCount);
            if (duration >= static_cast<float>(mMinDuration))
            {
                outTarget = std::move(data);
                result = true;
            }
            else
                outError = inPath + " length is less than " + std::to_string(mMinDuration) + "ms.";
        }
    }
    catch (const std::exception& error)
    {
        outError = "The following error occured when trying to load the sample " + inPath + ": " + error.what();
    }
    catch (...)
    {
        outError = "An unknown error occured when trying to load the sample " + inPath +
                   ". It is possible that you are trying to load a file too heavy for your system.";
    }
    try
    {
        mSoundFile.Close();
    }
    catch (const std::exception& error)
    {
        // An error from opening or reading is kept, since it tells the user more than a close that
        // failed afterwards.
        if (outError.empty())
            outError = "The following error occured when trying to load the sample " + inPath + ": " + error.what();
        result = false;
    }
    return result;
}

void MultiSampleMemory::ShowError(const std::string& inText)
{
    // The popup is searched for at the first error and then remembered, so it must live as long as
    // this memory is used. Until one is found each error searches again, and without one the
    // message is dropped.
    if (mErrorPopup == nullptr && mRoot != nullptr)
        mErrorPopup = dynamic_cast<MessagePopup*>(mRoot->FindChild("MessagePopup", true));
    if (mErrorPopup == nullptr)
        return;
    mErrorPopup->SetType(MessagePopup::kErrorType);
    mErrorPopup->SetMessageText(inText);
    mErrorPopup->Open();
}

std::uint64_t MultiSampleMemory::SlotOf(int inParamId) const
{
    const auto it = std::find(mSlotIds.begin(), mSlotIds.end(), inParamId);
    // An id that is not found leaves the iterator at the end, which gives mSlotCount. With ids
    // {12, 15, 19}, 15 gives 1 and 40 gives 3. Callers must compare with mSlotCount before
    // indexing.
    return static_cast<std::uint64_t>(it - mSlotIds.begin());
}

void MultiSampleMemory::NotifySampleChanged(std::uint64_t inSlot)
{
    if (inSlot >= mSlotCount)
        return;
    // A listener may leave while it is told.
    const std::set<Listener*> listeners = mListeners[inSlot];
    // The loop runs over a copy but looks in the live set before touching each pointer: a listener
    // destroyed by an earlier callback has erased itself there. mSlotIndex is a second filter that
    // AddListener does not set, so it must agree with the slot the listener was added to.
    for (Listener* listener : listeners)
        if (mListeners[inSlot].count(listener) != 0 &&
            (listener->mSlotIndex == inSlot || listener->mSlotIndex == kAllSlots))
            listener->OnSampleChanged(inSlot);
}

void MultiSampleMemory::UpdateViewFromModel(int inParamId)
{
    const std::uint64_t slot = SlotOf(inParamId);
    if (slot >= mSlotCount)
        return;
    const std::string path = DataText(*this, inParamId);
    bool changed = false;
    if (!path.empty())
    {
        // The path is stored whether or not the load works. SwappableSampleMemory refuses to load
        // a slot that is not selected, and reads this stored path once it is.
        mPaths[slot] = path;
        changed = LoadSample(slot, path);
    }
    else if (!mPaths[slot].empty())
    {
        // Reached only when the slot had a path before, so an empty parameter at start-up unloads
        // nothing and tells no listener.
        mPaths[slot].clear();
        changed = UnloadSample(slot);
    }
    if (changed)
        NotifySampleChanged(slot);
    // Sent even when nothing changed, after the listeners were told. IsSlotEmpty is virtual, so a
    // swappable memory reports 0 for a slot that is not selected.
    mHasSampleInSlot(static_cast<int>(slot), IsSlotEmpty(slot) ? 0 : 1);
}

void MultiSampleMemory::AddListener(Listener* inListener, std::uint64_t inSlot)
{
    if (inListener == nullptr)
        return;
    if (inSlot == kAllSlots)
        for (std::set<Listener*>& listeners : mListeners)
            listeners.insert(inListener);
    else if (inSlot < mSlotCount)
        mListeners[inSlot].insert(inListener);
    else
        return;
    // Set only once the listener is in a set, and needed by its destructor to leave. There is room
    // for one memory, so a listener must leave its old memory before it joins another.
    inListener->mMemory = this;
}

void MultiSampleMemory::RemoveListener(Listener* inListener, std::uint64_t inSlot)
{
    // mMemory is left alone here, since the listener may still be in other slots; its destructor
    // relies on the pointer to remove what remains.
    if (inSlot == kAllSlots)
        for (std::set<Listener*>& listeners : mListeners)
            listeners.erase(inListener);
    else if (inSlot < mSlotCount)
        mListeners[inSlot].erase(inListener);
}

// -- Swappable memory -------------------------------------------------------------------------

SwappableSampleMemory::SwappableSampleMemory(const std::string& inName, std::int64_t inMemoryIndex,
                                             std::uint64_t inMaxDurationMs, IViewControllerGenerator* inGenerator,
                                             const std::vector<int>& inParamIds, std::vector<int> inSlotIds,
                                             int inSelectionId, SmartComponent* inRoot)
    : MultiSampleMemory(inName, inMemoryIndex, inMaxDurationMs, inGenerator, inParamIds, std::move(inSlotIds), inRoot),
      mSelectionId(inSelectionId)
{
}

std::unique_ptr<MultiSampleMemory> SwappableSampleMemory::Create(const XmlNode& inNode, UIBuilder& ioBuilder)
{
    const MemoryNode node = ReadMemoryNode(inNode, ioBuilder);
    // The value -1 doubles as "not declared", which the check below turns into an error.
    int selection = -1;
    std::vector<int> slots = WalkSlotParameters(node.mRecord, kSelectedSlotParam, &selection);
    if (slots.empty())
        KYV_THROW("SwappableSampleMemory : swappable_sample_memory must declare at least one sample with a "
                  "multiple_params titled ",
                  kSlotParamPrefix, "N.");
    if (selection == -1)
        KYV_THROW("SwappableSampleMemory : swappable_sample_memory must declare one selected slot param titled ",
                  kSelectedSlotParam, ".");
    auto memory = std::make_unique<SwappableSampleMemory>(node.mName, node.mMemoryIndex, node.mMaxDuration, &ioBuilder,
                                                          node.mRecord.mParamIds, std::move(slots), selection,
                                                          ioBuilder.GetRootComponent());
    memory->RefreshAll();
    return memory;
}

const SampleData* SwappableSampleMemory::GetSample(std::uint64_t inSlot) const
{
    // Other slots hold no audio, so they give null here even when a path is stored for them.
    return inSlot == mSelectedSlot ? MultiSampleMemory::GetSample(inSlot) : nullptr;
}

bool SwappableSampleMemory::IsSlotEmpty(std::uint64_t inSlot) const
{
    return inSlot != mSelectedSlot || MultiSampleMemory::IsSlotEmpty(inSlot);
}

bool SwappableSampleMemory::LoadSample(std::uint64_t inSlot, const std::string& inPath)
{
    // The base UpdateViewFromModel calls this for any slot whose path changes; refusing here is
    // what keeps audio in the selected slot only.
    return inSlot == mSelectedSlot && MultiSampleMemory::LoadSample(inSlot, inPath);
}

bool SwappableSampleMemory::UnloadSample(std::uint64_t inSlot)
{
    return inSlot == mSelectedSlot && MultiSampleMemory::UnloadSample(inSlot);
}

void SwappableSampleMemory::UpdateViewFromModel(int inParamId)
{
    if (inParamId != mSelectionId)
    {
        MultiSampleMemory::UpdateViewFromModel(inParamId);
        return;
    }
    IBoundParameterController& controller = GetParameterController(inParamId);
    const float value =
        controller.IsDiscrete() ? static_cast<float>(controller.GetDiscreteIndex()) : controller.GetNormalizedValue();
    // Written as a negated test so that a not-a-number value is refused too. With 3 slots, 2
    // passes while -1 and 3 are ignored, which keeps the index into mPaths in range.
    if (!(value >= 0.0f) || value >= static_cast<float>(mSlotCount))
        return;
    const auto slot = static_cast<std::uint64_t>(value);
    if (slot == mSelectedSlot)
        return;
    // The order matters: UnloadSample accepts only the selected slot, so it must run before
    // mSelectedSlot changes, and LoadSample for the new slot must run after.
    UnloadSample(mSelectedSlot);
    mSelectedSlot = slot;
    if (LoadSample(slot, mPaths[slot]))
        NotifySampleChanged(slot);
}

// -- Viewers ----------------------------------------------------------------------------------

std::uint64_t ReadListenSlot(const XmlNode& inNode, SShared& ioShared)
{
    const std::string text = XMLUtils::GetRequiredAttribute(ioShared, "listen-slot", &inNode, nullptr);
    if (text == "all")
        return MultiSampleMemory::kAllSlots;
    // A fraction is cut off, so 2.7 gives slot 2. The limit below rounds up to 2 to the power 64
    // as a double, so no accepted number can overflow or equal kAllSlots.
    const double value = ArithmeticExpression::Evaluate(text, ioShared.mDoubleConstants);
    // A negative or non-numeric result has no unsigned slot: converting it
    // would be undefined, so the GUI file gets a clear error instead.
    if (!(value >= 0.0) || value >= static_cast<double>(std::numeric_limits<std::uint64_t>::max()))
        KYV_THROW("listen-slot: ", text, " is no slot index.");
    return static_cast<std::uint64_t>(value);
}

} // namespace Vorlake::JuceVorlakeLib
