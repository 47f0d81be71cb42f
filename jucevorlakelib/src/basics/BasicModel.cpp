/*
 * Keeps parameter values in one store and connects views, presets and builders to it. Controllers
 * hold just an id and a view, and look their descriptor up on each call, so all controllers of an
 * id see the same value. A write goes through the store, which then tells the listening views if
 * asked to; preset loading writes silently and finds its entries by parameter name. Builders
 * register views as listeners and count themselves under one lock, and that count decides when the
 * shared managers are freed.
 */
#include "basics/BasicModel.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <mutex>
#include <sstream>

namespace Vorlake::JuceVorlakeLib::Basics
{
using namespace DeclarativeUI;

// -- Store ----------------------------------------------------------------------------------------

const BasicParameterDescriptor& BasicParametersDescriptors::Get(std::int32_t inId) const
{
    // The reference points into a std::map node, so adding other entries leaves it valid; erasing
    // the entry does not.
    const auto it = mMap.find(inId);
    return it != mMap.end() ? it->second : mDefault;
}

BasicParameterDescriptor* BasicParametersDescriptors::Find(std::int32_t inId)
{
    const auto it = mMap.find(inId);
    return it != mMap.end() ? &it->second : nullptr;
}

// Callers should touch only mListeners through this reference: for an id the store does not hold
// it is the default descriptor, and changing another field would change what every absent id
// answers.
BasicParameterDescriptor& BasicParametersDescriptors::ListenersOf(std::int32_t inId)
{
    BasicParameterDescriptor* found = Find(inId);
    return found != nullptr ? *found : mDefault;
}

void BasicParametersDescriptors::Notify(std::int32_t inId)
{
    // A view may unbind itself while it is told: walk a copy.
    const std::set<IViewControlled*> listeners = ListenersOf(inId).mListeners;
    for (IViewControlled* view : listeners)
        if (view != nullptr)
            view->UpdateViewFromModel(inId);
}

void BasicParametersDescriptors::SetValue(std::int32_t inId, float inValue, bool inNotify)
{
    BasicParameterDescriptor* descriptor = Find(inId);
    // Returning here also means that views listening on an absent id, kept on the default
    // descriptor, are not notified by writes to it.
    if (descriptor == nullptr)
        return;
    // The value is stored as given, with no clamping, and before the views are told, so a view
    // that reads it back while being notified gets the new one. Writing an equal value still
    // notifies.
    descriptor->mValue = inValue;
    if (inNotify)
        Notify(inId);
}

bool BasicParametersDescriptors::SetData(std::int32_t inId, const void* inBytes, std::uint32_t inSize, bool inNotify)
{
    BasicParameterDescriptor* descriptor = Find(inId);
    if (descriptor == nullptr)
        return false;
    // Set even for an empty block: from here on ReadValue saves the parameter as a string rather
    // than as a number.
    descriptor->mHasData = true;
    // The buffer is zero-filled first, so a null pointer with size 4 stores four zero bytes, and a
    // size of 0 empties it without reaching memcpy. mDataSize is kept equal to the buffer's
    // length.
    descriptor->mData.assign(inSize, 0);
    if (inSize > 0 && inBytes != nullptr)
        std::memcpy(descriptor->mData.data(), inBytes, inSize);
    descriptor->mDataSize = inSize;
    if (inNotify)
        Notify(inId);
    return true;
}

// -- Controller -----------------------------------------------------------------------------------

BasicParameterController::BasicParameterController(std::int32_t inId, IViewControlled* inView)
    : mId(inId), mView(inView)
{
}

// Undoes the registration made by CreateViewController, since the constructor itself registers
// nothing. The instance check lets a controller outlive the store, whose listener lists are then
// already gone. A controller without a view has nothing to remove.
BasicParameterController::~BasicParameterController()
{
    if (mView != nullptr && BasicParametersDescriptors::HasInstance())
        BasicParametersDescriptors::GetInstance()->ListenersOf(mId).mListeners.erase(mView);
}

const BasicParameterDescriptor& BasicParameterController::Descriptor() const
{
    return BasicParametersDescriptors::GetInstance()->Get(mId);
}

// Splits 0..1 into equal steps, one per text. With 4 texts, 0.5 gives index 2, while 1.0 gives 4
// and is clamped to 3. The count is tested first because std::clamp needs its upper bound not to
// be below its lower one, which a count of 0 would break.
int BasicParameterController::GetDiscreteIndex() const
{
    const int count = GetDiscreteValueCount();
    if (count < 1)
        return 0;
    const int index = static_cast<int>(static_cast<float>(count) * GetValue());
    return std::clamp(index, 0, count - 1);
}

float BasicParameterController::GetPlainValue() const
{
    if (IsDiscrete())
        return static_cast<float>(GetDiscreteIndex());
    return Descriptor().mMapping.ToValue(GetValue());
}

std::string BasicParameterController::GetValueText() const
{
    const BasicParameterDescriptor& descriptor = Descriptor();
    std::string text;
    // The choice depends on whether there are texts, not on mIsDiscrete. In the other branch the
    // array has at least one text, so the clamped index is always within it.
    if (descriptor.mTextArray.empty())
    {
        // The stand-alone model has no text of its own for a continuous
        // value: the owning view's text stands for it.
        if (mView == nullptr)
            return {};
        text = mView->GetValueText(mId);
    }
    else
        text = descriptor.mTextArray[static_cast<std::size_t>(GetDiscreteIndex())];
    // The unit follows after a space, so "440" with unit "Hz" becomes "440 Hz". The return for a
    // missing view comes earlier and carries no unit.
    if (!descriptor.mUnit.empty())
        text += " " + descriptor.mUnit;
    return text;
}

void BasicParameterController::SetValue(float inValue, bool inNotify)
{
    BasicParametersDescriptors::GetInstance()->SetValue(mId, inValue, inNotify);
}

std::string BasicParameterController::GetDataAsString() const
{
    const BasicParameterDescriptor& descriptor = Descriptor();
    if (descriptor.mData.empty() || descriptor.mDataSize == 0)
        return {};
    // The length is passed explicitly, so zero bytes inside the data are kept instead of ending
    // the string.
    return std::string(reinterpret_cast<const char*>(descriptor.mData.data()), descriptor.mDataSize);
}

bool BasicParameterController::SetData(const void* inData, std::size_t inSize, bool inNotify)
{
    return BasicParametersDescriptors::GetInstance()->SetData(mId, inData, static_cast<std::uint32_t>(inSize),
                                                              inNotify);
}

// -- Preset side ----------------------------------------------------------------------------------

BasicPresetParamWrapper::BasicPresetParamWrapper(BasicPresetManager* inManager) : IPresetParamWrapper(inManager) {}

void BasicPresetParamWrapper::ApplyValue(const PresetData& inPreset, std::uint32_t inParamId, int /*inFlag*/)
{
    BasicParametersDescriptors& store = *BasicParametersDescriptors::GetInstance();
    const auto id = static_cast<std::int32_t>(inParamId);
    // Without this check an absent id would go on with the default descriptor's name as its key.
    if (store.Find(id) == nullptr)
        return;
    // Presets are keyed by parameter name, so renaming a parameter cuts it off from the values
    // saved under the old name.
    const std::string key = store.Get(id).mName;
    const auto& strings = inPreset.mData.Read();
    // Strings are searched before numbers and end the method: if a preset holds both under one
    // name, only the string is applied. If it holds neither, the parameter keeps its current
    // value. No views are notified in either case.
    if (const auto it = strings.find(key); it != strings.end())
    {
        store.SetData(id, it->second.data(), static_cast<std::uint32_t>(it->second.size()), false);
        return;
    }
    const auto& values = inPreset.mValues.Read();
    if (const auto it = values.find(key); it != values.end())
        store.SetValue(id, it->second, false);
}

void BasicPresetParamWrapper::ReadValue(PresetData& ioPreset, std::uint32_t inParamId, int /*inFlag*/)
{
    // Built with a null view, so its destructor leaves the listener lists alone when this
    // temporary goes.
    const BasicParameterController controller(static_cast<std::int32_t>(inParamId), nullptr);
    const BasicParameterDescriptor& descriptor =
        BasicParametersDescriptors::GetInstance()->Get(static_cast<std::int32_t>(inParamId));
    // Each parameter is written to just one of the two maps, the same two ApplyValue reads, so a
    // data parameter comes back as data.
    if (descriptor.mHasData)
        ioPreset.mData.Write()[descriptor.mName] = controller.GetDataAsString();
    else
        ioPreset.mValues.Write()[descriptor.mName] = descriptor.mValue;
}

std::string BasicPresetParamWrapper::GetParamDisplayNameOfId(std::uint32_t inParamId)
{
    return BasicParametersDescriptors::GetInstance()->Get(static_cast<std::int32_t>(inParamId)).mDisplayName;
}

std::string BasicPresetParamWrapper::GetParamNameOfId(std::uint32_t inParamId)
{
    return BasicParametersDescriptors::GetInstance()->Get(static_cast<std::int32_t>(inParamId)).mName;
}

// The group is the descriptor's mIndexAttribute, which is -1 unless it has been set.
int BasicPresetParamWrapper::GetParamGroup(std::uint32_t inParamId)
{
    return BasicParametersDescriptors::GetInstance()->Get(static_cast<std::int32_t>(inParamId)).mIndexAttribute;
}

// Part and flag are ignored: the whole store is listed, in ascending signed id order as std::map
// keeps it.
IPresetParamWrapper::ParamIds BasicPresetParamWrapper::GetParamIds(std::uint32_t /*inPart*/, int /*inFlag*/)
{
    ParamIds ids;
    for (const auto& entry : BasicParametersDescriptors::GetInstance()->GetMap())
        ids.push_back(static_cast<std::uint32_t>(entry.first));
    return ids;
}

std::string BasicPresetParamWrapper::GetPresetVersion(std::int32_t inPresetType)
{
    switch (inPresetType)
    {
        case 3:
            return "2.2";
        case 6:
            return "3.3";
        case 60:
            return "1.1.1.1";
        default:
            return {};
    }
}

BasicPresetManager::BasicPresetManager() : IPresetManager(std::make_unique<PresetLoader>(this))
{
    // The wrapper is handed over in the body because the call needs the IPresetManager base to be
    // constructed already.
    SetPresetParamWrapper(std::make_unique<BasicPresetParamWrapper>(this));
}

// -- Builder --------------------------------------------------------------------------------------

namespace
{
// Guards the builder count together with the making and freeing of the managers. As a local static
// it is created on first use, whatever the initialisation order of other files. The mutex is not
// recursive and is held while managers are made and destroyed, so their constructors and
// destructors must not create a builder or call GetLiveCount.
std::mutex& LiveLock()
{
    static std::mutex lock;
    return lock;
}
// Read and changed only with LiveLock held.
int sLiveBuilders = 0;

// Whatever is still alive when the module unloads (a builder the host never
// let go, the store with its buffers) goes then: the managers first, as a
// builder's destructor frees them, and the store they read last.
const CDestroyedAtUnload<BasicPresetManager, BasicMidiAssignmentManager, BasicParametersDescriptors> sAtUnload;
} // namespace

BasicUIBuilder::Managers BasicUIBuilder::AcquireManagers()
{
    // Counting and fetching happen under one lock, so the last builder's destructor on another
    // thread cannot free the managers between the two steps. After the count has dropped to 0, the
    // next builder starts again here with 1.
    const std::lock_guard guard(LiveLock());
    ++sLiveBuilders;
    Managers managers;
    managers.mMidi = BasicMidiAssignmentManager::GetInstance();
    managers.mPresets = BasicPresetManager::GetInstance();
    return managers;
}

BasicUIBuilder::BasicUIBuilder(SmartComponent* inRoot) : BasicUIBuilder(inRoot, AcquireManagers()) {}

BasicUIBuilder::BasicUIBuilder(SmartComponent* inRoot, const Managers& inManagers)
    : UIBuilder(inManagers.mPresets, inManagers.mMidi, inRoot, 0)
{
}

BasicUIBuilder::~BasicUIBuilder()
{
    const std::lock_guard guard(LiveLock());
    // With two builders alive, the first destructor brings the count to 1 and frees nothing; the
    // second brings it to 0 and frees both managers. The parameter store is left alone, so its
    // values are still there for a later builder.
    if (--sLiveBuilders == 0)
    {
        // The UIBuilder base is destroyed after this body, so the shared context must stop
        // pointing at the managers before they are freed.
        GetShared().mPresetManager = nullptr;
        GetShared().mMidiAssignmentManager = nullptr;
        BasicPresetManager::DestroyInstance();
        BasicMidiAssignmentManager::DestroyInstance();
    }
}

// The number is a snapshot: another thread may create or destroy a builder as soon as the lock is
// released.
int BasicUIBuilder::GetLiveCount()
{
    const std::lock_guard guard(LiveLock());
    return sLiveBuilders;
}

std::unique_ptr<IBoundParameterController>
BasicUIBuilder::CreateViewController(int inParamId, SmartComponent* /*inComponent*/, IViewControlled* inView)
{
    // The listener set holds raw pointers and does not own the views; the controller returned
    // below removes its view again when destroyed. An id the store does not hold still gets a
    // controller, which then reads the default descriptor.
    if (inView != nullptr)
        BasicParametersDescriptors::GetInstance()->ListenersOf(inParamId).mListeners.insert(inView);
    return std::make_unique<BasicParameterController>(inParamId, inView);
}

void BasicUIBuilder::ChangeParameterControllerId(BasicParameterController* ioController, std::int32_t inId)
{
    if (ioController == nullptr)
        return;
    BasicParametersDescriptors& store = *BasicParametersDescriptors::GetInstance();
    // The view leaves the old id's list while the controller still names that id, so SetId has to
    // come last. Moving from 3 to 7 erases from list 3, inserts into list 7, then changes the id.
    // The view is not notified, so it does not learn of the new value here.
    if (IViewControlled* view = ioController->GetView())
    {
        store.ListenersOf(ioController->GetId()).mListeners.erase(view);
        store.ListenersOf(inId).mListeners.insert(view);
    }
    ioController->SetId(inId);
}

bool BasicUIBuilder::ChangeParameterController(IBoundParameterController* ioController, int inParamId)
{
    // A null pointer fails the cast as well and gives false.
    auto* controller = dynamic_cast<BasicParameterController*>(ioController);
    if (controller == nullptr)
        return false;
    ChangeParameterControllerId(controller, inParamId);
    return true;
}

void BasicUIBuilder::DumpParametersInfos(bool /*inUnused*/)
{
    BasicParametersDescriptors& store = *BasicParametersDescriptors::GetInstance();
    const auto count = static_cast<std::int32_t>(store.GetMap().size());
    for (std::int32_t i = 0; i < count; ++i)
    {
        const BasicParameterDescriptor& descriptor = store.Get(i);
        std::ostringstream line;
        // std::left stays in force for the whole stream, but setw covers only the next output, so
        // each column sets its own width.
        line << "Param: " << std::left << std::setw(20) << descriptor.mName << " - Id:" << std::setw(6) << i
             << " - Val: " << std::setw(6) << descriptor.mValue;
        CLog::Write("gui", kLogNotice, line.str());
    }
}

std::int32_t BasicUIBuilder::GetParamIdFromName(const std::string& inName)
{
    BasicParametersDescriptors& store = *BasicParametersDescriptors::GetInstance();
    // Starting from the default descriptor lets the single test after the loop serve both
    // outcomes: a match from the store passes it, and otherwise it passes only if the default's
    // own name was asked for.
    const BasicParameterDescriptor* found = &store.GetDefault();
    // A linear search in id order, so with duplicate names the lowest id wins.
    for (const auto& entry : store.GetMap())
        if (entry.second.mName == inName)
        {
            found = &entry.second;
            break;
        }
    if (found->mName == inName)
        return found->mId;
    CLog::Write("gui", kLogError, "Param not found: ", inName);
    KYV_THROW("Param not found: ", inName);
}

// An unknown name leaves by exception, not through a special return value. The title plays no
// part, and ioInternal keeps whatever the caller put in it.
unsigned BasicUIBuilder::GetParameterIdFromName(std::string_view /*inTitle*/, std::string_view inName,
                                                bool& /*ioInternal*/)
{
    return static_cast<unsigned>(GetParamIdFromName(std::string(inName)));
}

} // namespace Vorlake::JuceVorlakeLib::Basics
