// The preset manager interface: listeners and their notification, the owned
// objects and the base bodies of the interface's simple operations.
#include "Preset/IPresetManager.h"

#include "Preset/InstrumentCatalog.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{

// GetEditedPresetId relies on this: for an id outside this list it returns the preset's own id,
// whatever part is being edited and even if slot ids are present.
bool IsMultiCapableInstrument(std::int32_t inInstrumentId)
{
    return inInstrumentId == 1 || inInstrumentId == 50 || inInstrumentId == 60;
}

// -- Message listener ------------------------------------------------------------------------

void IPresetManagerMessageListener::handleMessage(const juce::Message& inMessage)
{
    if (const auto* message = dynamic_cast<const Message*>(&inMessage))
        mManager->DispatchNotification(message->mCode);
}

// -- Construction --------------------------------------------------------------------------------

IPresetManager::IPresetManager(std::unique_ptr<PresetLoader> inLoader) : mAsyncPresetLoader(std::move(inLoader)) {}

IPresetManager::~IPresetManager()
{
    // The wrapper and the loader may call back into the manager while they go,
    // so they are released before the rest of the members.
    mPresetParamWrapper.reset();
    mAsyncPresetLoader.reset();
    // The queries pointer may point into the browser controller, so it is cleared first: while the
    // controller is being destroyed, FindPresetBrowserQueries already answers null.
    mPresetQueries = nullptr;
    mPresetBrowserController.reset();
}

// -- Listeners ------------------------------------------------------------------------------------

void IPresetManager::AddListener(IListener* inListener)
{
    // The set keeps one entry per pointer, so a listener added twice is called once per
    // notification and one RemoveListener ends it.
    if (inListener != nullptr)
        mListeners.insert(inListener);
}

void IPresetManager::RemoveListener(IListener* inListener)
{
    mListeners.erase(inListener);
}

void IPresetManager::NotifyOnMessageThread(int inCode)
{
    // Asks for the message manager without creating one as a side effect. When there is none, the
    // notification takes the posting path below.
    juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    if (manager != nullptr && manager->isThisTheMessageThread())
    {
        // On the message thread the listeners have all run by the time this returns, so a caller
        // there sees their effects at once.
        mMessageListener.handleMessage(IPresetManagerMessageListener::Message(inCode));
        return;
    }
    // The posted message carries the code alone; JUCE takes ownership of it and deletes it after
    // delivery.
    mMessageListener.postMessage(new IPresetManagerMessageListener::Message(inCode));
}

// Runs the listener calls for one code, reached directly or through a posted message. The details
// of a modification come from the mNotified members as they stand at delivery, not from the
// message.
void IPresetManager::DispatchNotification(int inCode)
{
    switch (inCode)
    {
        case IPresetManagerMessageListener::kPresetModified:
            for (IListener* listener : mListeners)
                listener->OnPresetModified(mNotifiedId, mNotifiedPart, mNotifiedEntry);
            break;
        case IPresetManagerMessageListener::kCurrentPresetChanged:
            NotifyCurrentPresetChanged();
            break;
        case IPresetManagerMessageListener::kPresetManagerChanged:
            NotifyPresetManagerChanged();
            break;
        default:
            break;
    }
}

void IPresetManager::NotifyPresetManagerChanged()
{
    for (IListener* listener : mListeners)
        listener->OnPresetManagerChanged();
}

void IPresetManager::NotifyCurrentPresetChanged()
{
    for (IListener* listener : mListeners)
        listener->OnCurrentPresetChanged();
}

// There is no notification code for this event, so the listeners run on the calling thread, before
// the call returns.
void IPresetManager::NotifyPresetLoadingFinished()
{
    for (IListener* listener : mListeners)
        listener->OnPresetLoadingFinished();
}

void IPresetManager::AnnounceModification(const PresetDataId& inId, int inPart, int inEntry)
{
    // Set before the check for listeners, so that IsModified is right even when nobody is
    // registered.
    mModified = true;
    if (mListeners.empty())
        return;
    // The three details must be stored before the notification, because DispatchNotification reads
    // them, possibly within the call below.
    mNotifiedId = inId;
    mNotifiedPart = inPart;
    mNotifiedEntry = inEntry;
    NotifyOnMessageThread(IPresetManagerMessageListener::kPresetModified);
}

void IPresetManager::AnnounceUnmodified()
{
    mModified = false;
    if (mListeners.empty())
        return;
    // Reported as a change of the whole preset: part 0 and no entry (-1). The code is the same as
    // for an edit, so a listener tells the two apart by IsModified, which was cleared above.
    mNotifiedId = mCurrentPreset.mId;
    mNotifiedPart = 0;
    mNotifiedEntry = -1;
    NotifyOnMessageThread(IPresetManagerMessageListener::kPresetModified);
}

// -- Owned objects ----------------------------------------------------------------------------

PresetBrowserController& IPresetManager::GetPresetBrowserController()
{
    if (!mPresetBrowserController)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    return *mPresetBrowserController;
}

IPresetParamWrapper& IPresetManager::GetPresetParamWrapper()
{
    if (!mPresetParamWrapper)
        throw CException("You need to define a mPresetParamWrapper to use this function ", __FILE__, __LINE__);
    return *mPresetParamWrapper;
}

void IPresetManager::SetPresetParamWrapper(std::unique_ptr<IPresetParamWrapper> inWrapper)
{
    // The previous wrapper is destroyed here, so a reference obtained earlier from
    // GetPresetParamWrapper must not be used afterwards.
    mPresetParamWrapper = std::move(inWrapper);
}

const PresetDataId& IPresetManager::GetEditedPresetId() const
{
    // Parts count from 1 and slots from 0. With instrument 50, edited part 2 and two slots, the
    // result is mSlotIds[1]; with a single slot, or with part 0, it falls through to the preset's
    // own id.
    if (IsMultiCapableInstrument(mCurrentPreset.mId.mInstrumentId) && mEditedPart >= 1 &&
        static_cast<std::size_t>(mEditedPart - 1) < mCurrentPreset.mSlotIds.size())
        return mCurrentPreset.mSlotIds[static_cast<std::size_t>(mEditedPart - 1)];
    return mCurrentPreset.mId;
}

// -- Base bodies --------------------------------------------------------------------------------

bool IPresetManager::CanOverwritePreset(const PresetDataId& inId)
{
    return IsSoundDesignMode() || !inId.mFactory;
}

bool IPresetManager::PostLoad(const PresetLoadRequest& inRequest)
{
    if (mAsyncPresetLoader)
        return mAsyncPresetLoader->Post(inRequest);
    CLog::Write("preset", kLogError, KYV_LOG_HERE, "No preset loader for ",
                juce::String(inRequest.mPath.c_str()).toStdString());
    return false;
}

void IPresetManager::SetCurrentPresetFavorite(bool inFavorite)
{
    // Changes just the id held in memory; the modified flag stays as it is and no listener is
    // told.
    mCurrentPreset.mId.mFavorite = inFavorite;
}

void IPresetManager::ClearCurrentPresetComment()
{
    mCurrentPreset.mId.mComment.clear();
}

void IPresetManager::GetInstrumentName(std::string& outName, std::uint32_t /*inPart*/)
{
    outName = InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(kProductInstrumentId), true);
}

void IPresetManager::CapturePreset(PresetData& outPreset, int inFlag)
{
    // Part 0 stands for the whole preset.
    CapturePresetPart(outPreset, 0, inFlag);
}

void IPresetManager::CapturePresetPart(PresetData& outPreset, std::uint32_t inPart, int inFlag)
{
    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    // The wrapper is given the context before its data is read. The incoming contents of outPreset
    // serve this selection and are then replaced by the result.
    wrapper.SelectCaptureContext(outPreset, inPart, inFlag);
    outPreset = wrapper.GetPresetData(inPart);
}

void IPresetManager::GetParamDisplayNameOfId(std::string& outName, std::uint32_t inParamId, int /*inFlag*/)
{
    // Without a wrapper the name comes back empty, whereas GetPartParamIds and the capture methods
    // throw in that case.
    outName = mPresetParamWrapper ? mPresetParamWrapper->GetParamDisplayNameOfId(inParamId) : std::string();
}

void IPresetManager::GetParamNameOfId(std::string& outName, std::uint32_t inParamId, int /*inFlag*/)
{
    outName = mPresetParamWrapper ? mPresetParamWrapper->GetParamNameOfId(inParamId) : std::string();
}

void IPresetManager::GetPartParamIds(std::vector<std::uint32_t>& outIds, std::uint32_t inPart)
{
    outIds = GetPresetParamWrapper().GetParamIds(inPart, 0);
}

void IPresetManager::FormatPresetParamValue(std::pair<std::string, std::string>& outNameAndValue,
                                            std::int32_t /*inInstrumentId*/, const std::string& inName, float inValue,
                                            const Version& /*inPresetVersion*/)
{
    // A value no descriptor explains is shown as stored, with six decimals,
    // so that values equal to that precision read the same.
    std::ostringstream text;
    // Keeps the decimal separator a point whatever the global locale is: 0.5 always reads
    // "0.500000".
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(6) << inValue;
    outNameAndValue = {inName, text.str()};
}

void IPresetManager::GetTransferableParamIds(std::vector<std::uint32_t>& outIds, std::uint32_t inPart, int inFlag)
{
    IPresetParamWrapper& wrapper = GetPresetParamWrapper();
    // The selection comes first and uses the same part and flag as the id query after it, with the
    // current preset as its context.
    wrapper.SelectTransferContext(mCurrentPreset, inPart, inFlag);
    outIds = wrapper.GetParamIds(inPart, inFlag);
}

} // namespace Vorlake::JuceVorlakeLib
