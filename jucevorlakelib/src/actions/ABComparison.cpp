/*
 * Holds two sound states of the plugin's parameters, the live one and a stored one, and swaps or
 * copies them on request. Create picks the parameters, the constructor sorts them into float
 * values and data blocks, and OnAllGUILoaded reads the model before copying the live side to the
 * stored one. From then on UpdateViewFromModel keeps the live copy in step, so Switch can trade
 * the sides without reading the parameter values back. Both sides hold the same keys, and a
 * modified flag goes with the stored state. Undo entries reach the object through a weak handle.
 */
#include "actions/ABComparison.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "IUndoSystem.h"
#include "actions/MiniPresetManager.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Ids from here up turn negative when cast to int (0x80000000 becomes -2147483648), so the maps
// use the unsigned form as key and cast back for controller calls.
constexpr std::uint32_t kFirstInternalId = 0x80000000u;

// Every state block holds at least this much, zero-filled at first.
constexpr std::size_t kBlockSize = 5120;

// A parameter's block may grow after the editor opened (a preset brings a
// longer one): the state blocks grow with it, so no copy cuts its end off.
std::uint8_t* Fit(ABComparison::Block& ioBlock, std::size_t inLength)
{
    // Grows but does not shrink: a block of 5120 bytes asked for 6000 gains 880 zeros, asked for
    // 100 it stays as it is. The returned pointer holds until the same block grows again.
    if (ioBlock.size() < inLength)
        ioBlock.resize(inLength, 0);
    return ioBlock.data();
}

// Runs inAction on the action while it still exists; an entry left in the
// history after the editor closed completes without effect.
std::function<bool()> Guarded(const std::shared_ptr<ABComparison*>& inAlive,
                              std::function<void(ABComparison&)> inAction)
{
    // The entry must hold the handle weakly. A shared copy would keep it alive after the
    // comparison is gone, and the pointer inside would then dangle.
    return [weak = std::weak_ptr<ABComparison*>(inAlive), action = std::move(inAction)] {
        if (const auto alive = weak.lock())
            action(**alive);
        return true;
    };
}
} // namespace

std::unique_ptr<ABComparison> ABComparison::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                   const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inTitle, shared);
    int last = -1;
    int lastInternal = -1;
    int view = -1;
    for (std::size_t i = 0; i < record.mParamIds.size(); ++i)
    {
        const int id = record.mParamIds[i];
        if (id == -1)
            continue;
        // The role is the parameter's name (or the entry's title).
        const std::unique_ptr<IParameterController> controller =
            ioBuilder.CreateParameterController(static_cast<std::uint32_t>(id));
        const std::string name = controller != nullptr ? controller->GetName() : std::string();
        const std::string title = i < record.mTitles.size() ? record.mTitles[i] : std::string();
        // Either the controller's name or the entry's title may give the role, so a parameter
        // without a controller can still match by title. If two entries claim one role, the later
        // one wins.
        const auto is = [&](const char* inRole) { return name == inRole || title == inRole; };
        if (is("LastVSTParam"))
            last = id;
        else if (is("LastInternalParam"))
            lastInternal = id;
        else if (is("ABView"))
            view = id;
    }
    if (last == -1 || lastInternal == -1 || view == -1)
        KYV_THROW("[AB Comparison] last VST, last Internal, AB View, and preset loading params must be defined.");
    std::vector<int> ids;
    const auto consider = [&](std::uint32_t inId) {
        // The markers themselves are bookkeeping, not sound.
        const auto id = static_cast<int>(inId);
        if (id == last || id == lastInternal || id == view)
            return;
        // Only what a preset keeps is a sound state: bookkeeping values (the
        // editor's visibility, the learn modes, the keyboard's notes) stay.
        const std::unique_ptr<IParameterController> controller = ioBuilder.CreateParameterController(inId);
        if (controller == nullptr)
            return;
        // A controller that does not offer the flags interface is kept; the test drops just those
        // that say they are not storable.
        if (const auto* flags = dynamic_cast<const IParameterDescriptionFlags*>(controller.get());
            flags != nullptr && !flags->IsStorable())
            return;
        ids.push_back(id);
    };
    const auto lastId = static_cast<std::uint32_t>(last);
    // The range includes the marker itself, which consider then skips: with a last id of 3, ids 0,
    // 1 and 2 are candidates. The second bound keeps this loop out of the internal ids.
    for (std::uint32_t id = 0; id <= lastId && id < kFirstInternalId; ++id)
        consider(id);
    const auto lastInternalId = static_cast<std::uint32_t>(lastInternal);
    if (lastInternalId >= kFirstInternalId)
        for (std::uint32_t id = kFirstInternalId; id <= lastInternalId && id != 0; ++id)
            consider(id);
    // The view id must be the last element: the constructor takes it from the back and keeps no
    // state for it.
    ids.push_back(view);
    return std::make_unique<ABComparison>(inTitle, &ioBuilder, ids, dynamic_cast<IUndoSystemGetter*>(&ioBuilder),
                                          ioBuilder.GetShared().mPresetManager);
}

ABComparison::ABComparison(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                           const std::vector<int>& inParamIds, IUndoSystemGetter* inUndo, IPresetManager* inPresets)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle),
      mABViewId(inParamIds.empty() ? -1 : inParamIds.back()), mUndoGetter(inUndo), mPresets(inPresets),
      mAlive(std::make_shared<ABComparison*>(this))
{
    if (mPresets != nullptr)
        mPresets->AddListener(this);
    RegisterSlot<void()>("SwitchStates", [this] { SwitchStates(); });
    RegisterSlot<void()>("DuplicateState", [this] { DuplicateState(); });
    RegisterSignal<void(int)>("StartSwitchingStates", &mStartSwitchingStates);
    // Stops before the view id. Writing i + 1 < size rather than i < size - 1 also avoids unsigned
    // wrap on an empty list.
    for (std::size_t i = 0; i + 1 < inParamIds.size(); ++i)
    {
        const int id = inParamIds[i];
        IBoundParameterController& controller = GetParameterController(id);
        const auto key = static_cast<std::uint32_t>(id);
        if (IDataParameterController* data = AsDataParameter(controller))
        {
            const Block zeros(std::max(kBlockSize, data->GetDataSize()), 0);
            mScratchData[key] = zeros;
            mStoredData[key] = zeros;
            mLiveData[key] = zeros;
        }
        else
        {
            // The zero is a placeholder until OnAllGUILoaded reads the model, and its
            // DuplicateState call then replaces the stored default too.
            mLiveValues[key] = 0.0f;
            mStoredValues[key] = controller.GetDefaultNormalizedValue();
        }
    }
}

ABComparison::~ABComparison()
{
    if (mPresets != nullptr)
        mPresets->RemoveListener(this);
}

void ABComparison::MarkLiveState(bool inModified)
{
    // Does nothing when the preset already carries the wanted mark, so a switch between two states
    // with equal flags announces nothing.
    if (mPresets == nullptr || mPresets->IsModified() == inModified)
        return;
    if (inModified)
    {
        mPresets->AnnounceModification(mPresets->GetCurrentPreset().mId, 0, -1);
        return;
    }
    mPresets->AnnounceUnmodified();
    // The history's place after the switch holds the preset as it is: an
    // edit of it undone comes back to an unmarked sound. (A switch that an
    // undo or redo runs leaves this to the end of that walk.)
    if (IUndoSystem* undo = GetUndo())
        undo->MarkClean();
}

IUndoSystem* ABComparison::GetUndo() const
{
    return mUndoGetter != nullptr ? mUndoGetter->GetUndoSystem() : nullptr;
}

std::size_t ABComparison::CurrentDataLength(int inParamId)
{
    IDataParameterController* data = AsDataParameter(GetParameterController(inParamId));
    return data != nullptr ? data->GetDataSize() : 0;
}

void ABComparison::UpdateViewFromModel(int inParamId)
{
    // Switch writes parameters itself; taking those changes in here would overwrite the live side
    // while it is still being traded.
    if (mSwitching)
        return;
    const auto key = static_cast<std::uint32_t>(inParamId);
    if (const auto value = mLiveValues.find(key); value != mLiveValues.end())
    {
        value->second = GetParameterController(inParamId).GetNormalizedValue();
        return;
    }
    const auto live = mLiveData.find(key);
    // The view parameter ends here, as it is in neither map.
    if (live == mLiveData.end())
        return;
    IDataParameterController* data = AsDataParameter(GetParameterController(inParamId));
    if (data == nullptr)
        return;
    const Block block = data->GetData();
    std::uint8_t* scratch = Fit(mScratchData[key], block.size());
    std::uint8_t* kept = Fit(live->second, block.size());
    // An empty block has no bytes (and may have no buffer) to copy.
    if (block.empty())
        return;
    std::memcpy(scratch, block.data(), block.size());
    std::memcpy(kept, block.data(), block.size());
}

void ABComparison::OnAllGUILoaded()
{
    for (const auto& entry : std::map<std::uint32_t, float>(mLiveValues))
        UpdateViewFromModel(static_cast<int>(entry.first));
    for (const auto& entry : mLiveData)
        UpdateViewFromModel(static_cast<int>(entry.first));
    // Makes both sides equal, so a switch before any edit leaves the sound as it is. Must follow
    // the two loops, or the placeholders would be copied.
    DuplicateState(false);
    // A fresh comparison hears A: the view value outlives an editor that
    // closed while B was heard, the states do not.
    if (mABViewId != -1)
        SetParamNormalizedValue(mABViewId, 0.0f, false);
}

void ABComparison::SwitchStates()
{
    IUndoSystem* undo = GetUndo();
    const bool record = undo != nullptr && undo->IsEnabled() && !undo->IsBusy();
    if (record)
    {
        // A switch is its own inverse, so one function serves as undo and redo. It also flips the
        // view value (0 becomes 1, 1 becomes 0), which the direct call below does not touch.
        const std::function<bool()> again = Guarded(mAlive, [](ABComparison& ioSelf) {
            ioSelf.Switch();
            IBoundParameterController& view = ioSelf.GetParameterController(ioSelf.mABViewId);
            ioSelf.SetParamNormalizedValue(ioSelf.mABViewId, 1.0f - view.GetNormalizedValue(), false);
        });
        undo->AddUserLambdaChange(again, again, "Switch A / B");
        // The history is off during the switch so that the single parameter writes do not become
        // entries of their own beside the one just added.
        undo->SetEnabled(false);
    }
    Switch();
    if (record)
        undo->SetEnabled(true);
}

void ABComparison::Switch()
{
    // Read before the writes below, which mark the preset modified.
    const bool liveModified = IsLiveStateModified();
    mStartSwitchingStates(1);
    mSwitching = true;
    const std::map<std::uint32_t, float> live = mLiveValues;
    // Parameters equal on both sides are not written. The at() lookup relies on both maps having
    // the same keys, which the constructor sets up.
    for (const auto& [id, value] : mStoredValues)
        if (value != live.at(id))
            SetParamNormalizedValue(static_cast<int>(id), value, false);
    mLiveValues = mStoredValues;
    mStoredValues = live;
    for (auto& [id, stored] : mStoredData)
    {
        const auto paramId = static_cast<int>(id);
        const std::size_t n = CurrentDataLength(paramId);
        std::uint8_t* storedBytes = Fit(stored, n);
        std::uint8_t* scratch = Fit(mScratchData[id], n);
        std::uint8_t* live = Fit(mLiveData[id], n);
        // The model gets the stored bytes before the three copies below trade the blocks; after
        // them storedBytes holds the old live state.
        if (IDataParameterController* data = AsDataParameter(GetParameterController(paramId)))
            data->SetData(storedBytes, n, false);
        std::memcpy(scratch, storedBytes, n);
        std::memcpy(storedBytes, live, n);
        std::memcpy(live, scratch, n);
    }
    mSwitching = false;
    // The flags trade places as the values do: leaving an edited A for an untouched B stores true
    // and marks the preset unmodified.
    MarkLiveState(mStoredModified.exchange(liveModified));
    mStartSwitchingStates(0);
}

void ABComparison::DuplicateState(bool inAskedByUser)
{
    IUndoSystem* undo = GetUndo();
    // No entry is added while the history is busy, so a redo that comes back here at that time
    // does not record itself again.
    if (undo != nullptr && !undo->IsBusy())
    {
        std::map<std::uint32_t, Block> storedCopy;
        for (const auto& [id, stored] : mStoredData)
            storedCopy[id] = stored;
        // Redo copies whatever is live when it runs, whereas the undo below puts back the stored
        // side captured here before it is overwritten.
        const std::function<bool()> redo = Guarded(mAlive, [](ABComparison& ioSelf) { ioSelf.DuplicateState(false); });
        const std::function<bool()> restore = Guarded(
            mAlive, [values = mStoredValues, storedCopy, modified = mStoredModified.load()](ABComparison& ioSelf) {
                ioSelf.mStoredValues = values;
                ioSelf.mStoredModified = modified;
                for (const auto& [id, copy] : storedCopy)
                {
                    const std::size_t n = ioSelf.CurrentDataLength(static_cast<int>(id));
                    std::uint8_t* stored = Fit(ioSelf.mStoredData[id], n);
                    // Past the copy's end the block held nothing yet.
                    const std::size_t kept = std::min(n, copy.size());
                    std::memcpy(stored, copy.data(), kept);
                    std::fill(stored + kept, stored + n, std::uint8_t{0});
                }
            });
        if (inAskedByUser)
            undo->AddUserLambdaChange(redo, restore, "Duplicate A / B");
        else
            undo->AddLambdaChange(redo, restore, "Duplicate A / B");
    }
    mStoredValues = mLiveValues;
    mStoredModified = IsLiveStateModified();
    for (auto& [id, stored] : mStoredData)
    {
        const std::size_t n = CurrentDataLength(static_cast<int>(id));
        // Both blocks are grown to n first, so the copy stays in bounds even if the parameter's
        // data became longer since the last update.
        std::memcpy(Fit(stored, n), Fit(mLiveData[id], n), n);
    }
}

} // namespace Vorlake::JuceVorlakeLib
