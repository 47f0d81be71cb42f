/*
 * Takes file paths from connected signals, measures the file if asked to, and hands the path to
 * the samples manager for one slot. LoadSample checks the duration and then calls LoadSampleFile,
 * which in SampleLoader leads to LoadIntoSlot: there the manager is called, the name signals go
 * out and OnLoadError records the outcome. The manager pointer can turn null when the manager is
 * deleted or replaced, so loading and clearing test it first. The popup is looked up only once the
 * whole GUI is loaded, and until then errors are not shown.
 */
#include "widgets/SampleLoader.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The order matters: the Role values index mParameterIds, so "sample-object" must stay first and
// "sample-short-name" second.
const std::vector<std::string> kRoleNames = {"sample-object", "sample-short-name"};

// The last component of a path, either separator counting.
std::string LastComponent(const std::string& inPath)
{
    const std::size_t slash = inPath.find_last_of("/\\");
    return slash == std::string::npos ? inPath : inPath.substr(slash + 1);
}

std::string WithoutExtension(const std::string& inName)
{
    // Only the last point counts, so "Kick.01.wav" becomes "Kick.01". A name whose only point is
    // at position 0, such as ".wav", stays whole, since cutting there would leave nothing.
    const std::size_t dot = inName.rfind('.');
    return dot == std::string::npos || dot == 0 ? inName : inName.substr(0, dot);
}

std::string Generic(std::string inPath)
{
    // With one kind of separator, ClearIfMatch can compare paths as plain text.
    std::replace(inPath.begin(), inPath.end(), '\\', '/');
    return inPath;
}

std::uint64_t ReadMilliseconds(const XmlAttribute* inAttribute, std::uint64_t inDefault)
{
    if (inAttribute == nullptr)
        return inDefault;
    // strtoull stops at the first character that is no digit: "1500ms" reads as 1500, and text
    // without a number reads as 0.
    return std::strtoull(std::string(XmlValue(inAttribute)).c_str(), nullptr, 10);
}
} // namespace

// -- ISampleLoader ----------------------------------------------------------------------------

ISampleLoader::ISampleLoader(const std::string& inName, IEditorSamplesManager* inManager)
    : Button(inName, false), mSamplesManager(inManager)
{
    if (mSamplesManager == nullptr)
        KYV_THROW("[SAMPLE LOADER] Unable to find samples manager");
    // The destructor and SamplesManagerReplaced undo this registration; a listener left behind
    // would be called after its end.
    mSamplesManager->AddListener(this);
    RegisterSignal<void()>("SampleLoaded", &mSampleLoaded);
    // The lambdas run when a signal arrives, not during construction, so their virtual calls reach
    // the derived class. This slot loads unchecked, while the next one measures the file first.
    RegisterSlot<void(const std::string&)>("FileSelected",
                                           [this](const std::string& inPath) { LoadSampleFile(inPath); });
    RegisterSlot<void(const std::string&)>("FileSelectedChecked",
                                           [this](const std::string& inPath) { LoadSample(inPath); });
    RegisterSlot<void()>("FileDeleted", [this] { LoadSampleFile(std::string()); });
}

ISampleLoader::~ISampleLoader()
{
    // The pointer is null once SamplesManagerDeleted has been called, and then there is nothing to
    // unregister from.
    if (mSamplesManager != nullptr)
        mSamplesManager->RemoveListener(this);
}

std::string ISampleLoader::FormatSeconds(std::uint64_t inMilliseconds)
{
    // std::to_string prints six decimals, and the point stops the removal of zeros: 10000 ms gives
    // "10.000000", then "10.", then "10", so the zero before the point survives.
    std::string text = std::to_string(static_cast<float>(inMilliseconds) * 0.001f);
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

void ISampleLoader::ShowError(const std::string& inText)
{
    // Stays null when "show-message-popup" is off, so the text is dropped and the load is still
    // refused.
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetMessageText(inText);
    mMessagePopup->OpenComponent();
}

bool ISampleLoader::LoadSample(const std::string& inPath)
{
    const bool opened = mSoundFile.OpenWide(Utf8ToWString(inPath));
    const SF_INFO& info = mSoundFile.GetInfo();
    // An empty path "opens" nothing and leaves the previous file's format in
    // the info: it is no file of any duration, so it takes the error branch
    // rather than being judged by the last file measured.
    if (opened && mSoundFile.IsOpen() && info.frames > 0 && info.samplerate > 0)
    {
        const auto frames = static_cast<std::uint64_t>(info.frames);
        // frames * 1000 must fit into 64 bits. A count too large for that is treated as longer
        // than the limit, with duration left at 0 and not used.
        const bool countable = frames <= std::numeric_limits<std::uint64_t>::max() / 1000;
        // The division drops the fraction: 66149 frames at 44100 Hz are 1499.98 ms and count as
        // 1499, just below a minimum of 1500.
        const std::uint64_t duration = countable ? frames * 1000 / static_cast<std::uint64_t>(info.samplerate) : 0;
        // Both limits are inclusive, and the defaults of 0 and the largest 64-bit value let
        // through every countable duration.
        if (countable && mMinDuration <= duration && duration <= mMaxDuration)
        {
            LoadSampleFile(inPath);
            // SampleLoader passes the manager's code to OnLoadError before LoadSampleFile returns,
            // so the error text tells whether the load worked.
            return mLastErrorText.empty();
        }
        // The range test has failed already, so a duration that does not exceed the maximum must
        // be below the minimum.
        if (countable && duration <= mMaxDuration)
            ShowError("Sample is shorter than " + FormatSeconds(mMinDuration) + " seconds ");
        else
            ShowError("Sample is longer than " + std::to_string(mMaxDuration / 1000) + " seconds ");
        return false;
    }
    ShowError("An error happened while opening the sample. " + mSoundFile.ErrorText());
    return false;
}

void ISampleLoader::OnLoadError(int inResultCode, const std::string& /*inPath*/)
{
    // An empty sample is no error: emptying a slot is a normal request.
    if (inResultCode == ISamplesManager::kSuccess || inResultCode == ISamplesManager::kEmptySample)
        mLastErrorText.clear();
    else
    {
        mLastErrorText = "Error";
        CLog::Write("internal", kLogError,
                    "[SAMPLE LOADER] Error loading sample: ", ISamplesManager::GetErrorText(inResultCode));
    }
    repaint();
}

void ISampleLoader::InitAfterAllGUILoaded(SShared& ioShared)
{
    Button::InitAfterAllGUILoaded(ioShared);
    // The popup is a component like any other and is found by name, so the lookup has to wait
    // until all of them exist.
    if (mShowMessagePopup)
        mMessagePopup = &ioShared.GetRequiredComponentAs<MessagePopup>("MessagePopup", "", "");
}

void ISampleLoader::SamplesManagerDeleted(ISamplesManager* inManager)
{
    // The pointer is dropped without RemoveListener, because the manager is going away. The
    // destructor then skips its own removal.
    if (inManager == mSamplesManager)
        mSamplesManager = nullptr;
}

void ISampleLoader::SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew)
{
    // Unregisters from the old manager while the pointer still refers to it; the assignment below
    // would lose it.
    if (mSamplesManager != nullptr && mSamplesManager == inOld)
        mSamplesManager->RemoveListener(this);
    // The replaced manager is let go even when no new one comes: a loader that
    // kept it would call a manager that may be gone.
    mSamplesManager = EditorSamplesOf(inNew);
    // The pointer is already null when this throws, so a later load, clear or destruction does not
    // reach the old manager.
    if (mSamplesManager == nullptr)
        KYV_THROW("[SAMPLE LOADER] Unable to find samples manager");
    mSamplesManager->AddListener(this);
}

// -- SampleLoader -----------------------------------------------------------------------------

SampleLoader::SampleLoader(const std::string& inName, IEditorSamplesManager* inManager,
                           IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord)
    : ISampleLoader(inName, inManager), ViewControlledWithParamList(inGenerator, this, kRoleNames, inRecord)
{
    CheckRequiredParameter(kSampleObject);
    RegisterSignal<void(const std::string&)>("SampleNameLoaded", &mSampleNameLoaded);
    RegisterSignal<void(const std::string&)>("SampleNameLoadedNoExt", &mSampleNameLoadedNoExt);
    RegisterSlot<void(const std::string&)>(
        "ClearIfMatchCurrent", [this](const std::string& inPath) { ClearIfMatch(inPath, false, GetSlot()); });
    RegisterSlot<void(const std::string&)>(
        "ClearIfMatchCurrentFolder", [this](const std::string& inPath) { ClearIfMatch(inPath, true, GetSlot()); });
    // Goes through every sample slot the manager knows, not just the loader's own. Both lambdas
    // below hold a copy of clearAny, so it outlives the constructor.
    const auto clearAny = [this](const std::string& inPath, bool inFolder) {
        if (mSamplesManager == nullptr)
            return;
        for (const int slot : mSamplesManager->GetSampleParamIds())
            ClearIfMatch(inPath, inFolder, slot);
    };
    RegisterSlot<void(const std::string&)>("ClearIfMatchAny",
                                           [clearAny](const std::string& inPath) { clearAny(inPath, false); });
    RegisterSlot<void(const std::string&)>("ClearIfMatchAnyFolder",
                                           [clearAny](const std::string& inPath) { clearAny(inPath, true); });
}

std::unique_ptr<SmartComponent> SampleLoader::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                     const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // Makes the main parameter the first entry, since GetSlot reads role 0. With main id 12 and a
    // list {30}, the list becomes {12, 30}; the title goes in at the same place to keep both lists
    // in step.
    if (record.mParamIds.empty() || record.mParamIds.front() != record.mParamId)
    {
        record.mParamIds.insert(record.mParamIds.begin(), record.mParamId);
        record.mTitles.insert(record.mTitles.begin(), kRoleNames[kSampleObject]);
    }
    auto loader = std::make_unique<SampleLoader>(inName, EditorSamplesOf(shared.mSamplesManager), &ioBuilder, record);
    const ToggleAttribute toggle = GetToggleAttribute(inNode, shared);
    loader->mIsToggle = toggle.mIsToggle;
    loader->SetToggleAttributes(toggle);
    const XmlNode* style = UIBuilderUtils::FindStyle(inNode.first_attribute("predefined-style"), shared.mStyles);
    // Read as a button reads it, so "is-icon" may name a constant; the tag
    // itself never makes a loader an icon.
    if (Button::IsIconNode(inNode, shared, {}))
        loader->SetIconAttributes(GetIconAttribute(inNode, shared));
    if (const XmlAttribute* popup = XMLUtils::GetAttribute("show-message-popup", &inNode, style))
        loader->mShowMessagePopup = GetBoolAttribute(popup, inName);
    // The current value serves as the default, so a missing attribute leaves the limit open.
    loader->mMaxDuration =
        ReadMilliseconds(XMLUtils::GetAttribute("max-duration", &inNode, style), loader->mMaxDuration);
    loader->mMinDuration =
        ReadMilliseconds(XMLUtils::GetAttribute("min-duration", &inNode, style), loader->mMinDuration);
    return loader;
}

void SampleLoader::LoadSampleFile(const std::string& inPath)
{
    LoadIntoSlot(inPath, GetSlot());
}

void SampleLoader::LoadIntoSlot(const std::string& inPath, int inSlot)
{
    if (mSamplesManager == nullptr)
        return;
    // The manager is called first because its code decides the steps below. The signals go out
    // whatever the code: "Kits/Kick.wav" sends "Kick.wav" and "Kick", and an empty path sends
    // empty names.
    const int code = mSamplesManager->SetSamplePath(inPath, inSlot, true);
    const std::string name = Generic(LastComponent(inPath));
    mSampleNameLoaded(name);
    mSampleNameLoadedNoExt(WithoutExtension(name));
    mSampleLoaded();
    // -1 marks an unbound parameter. A failed load leaves the stored short name as it was.
    if (mParameterIds[kSampleShortName] != -1 && code == ISamplesManager::kSuccess)
        WriteShortName(inPath);
    OnLoadError(code, inPath);
}

void SampleLoader::WriteShortName(const std::string& inPath)
{
    const int id = mParameterIds[kSampleShortName];
    if (id == -1)
        return;
    std::string path = inPath;
    // Without this, a path ending in a separator, such as "Kits/Kick/", would have an empty last
    // component.
    while (!path.empty() && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    std::string name = RemoveFileExtension(LastComponent(path));
    // The data must have exactly the parameter's size: with 8 bytes, "Kick" gets four zero bytes,
    // and a longer name is cut.
    name.resize(Envelopes::GetParamDataSize(*this, id), '\0');
    Envelopes::SetParamData(*this, id, name.data(), name.size(), false);
}

void SampleLoader::ClearIfMatch(const std::string& inPath, bool inFolder, int inSlot)
{
    if (mSamplesManager == nullptr)
        return;
    std::string sample = Generic(mSamplesManager->GetSamplePath(inSlot));
    if (inFolder)
    {
        // Leaves the folder: "Kits/Drums/Kick.wav" becomes "Kits/Drums". A bare file name has no
        // folder and ends in the test for empty text below.
        const std::size_t slash = sample.find_last_of('/');
        sample = slash == std::string::npos ? std::string() : sample.substr(0, slash);
    }
    const std::string path = Generic(inPath);
    // An empty text is part of every path: it would empty every slot.
    if (sample.empty() || path.empty())
        return;
    // Containment is tested both ways: the removed "D:/Kits" is found in the stored
    // "D:/Kits/Kick.wav", and a stored "Kits/Kick.wav" is found in that full path.
    if (path.find(sample) != std::string::npos || sample.find(path) != std::string::npos)
        LoadIntoSlot(std::string(), inSlot);
}

void SampleLoader::UpdateAfterChildrenLoading()
{
    if (mSamplesManager == nullptr)
        return;
    Button::UpdateAfterChildrenLoading();
    const std::string stored = mSamplesManager->GetSamplePath(GetSlot());
    if (stored.empty())
        return;
    std::string resolved;
    // Only the result code is used, to set the error state of a sample already stored in the slot.
    // Nothing is loaded and no signal goes out.
    OnLoadError(mSamplesManager->FindSample(stored, resolved), stored);
}

void SampleLoader::OnSampleStatus(int inParamId, int inResultCode, const std::string& inPath)
{
    // The manager reports by parameter id, and another slot's result must not change this loader's
    // error state or short name.
    if (inParamId != GetSlot())
        return;
    OnLoadError(inResultCode, inPath);
    if (mParameterIds[kSampleShortName] != -1)
        WriteShortName(inPath);
}

void RegisterSampleLoaderWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "sampleloader", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return SampleLoader::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
