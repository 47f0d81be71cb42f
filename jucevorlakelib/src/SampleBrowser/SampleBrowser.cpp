/*
 * Drives the sample browser panel, in which a bank list and a sample list follow paths stored in
 * bound parameters. Two positions are kept side by side: the current one (type folder, bank and
 * name of the stored sample) and the shown one (what the lists display), so the user can look
 * through banks without loading anything. A choice goes through SampleChosen into a data
 * parameter; a parameter change comes in through UpdateViewFromModel, and ShowPath turns the
 * stored path into the current position, refreshes the lists and announces the name. Imports and
 * removals work on folders below the samples root and then have the lists read again.
 * UpdateAfterChildrenLoading has to find the lists before InitAfterAllGUILoaded shows the first
 * path.
 */
#include "SampleBrowser/SampleBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "SampleBrowser/SampleFiles.h"
#include "SampleBrowser/SamplePathParts.h"
#include "Samples/ISamplesManager.h"
#include "graphics/DrawableReading.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace bfs = boost::filesystem;

namespace
{
// The longest sample path a slot takes, in bytes.
constexpr std::size_t kMaxPathBytes = 256;

// Cuts the text at each separator and drops empty pieces: "a;;b" gives "a" and "b", and an empty
// text gives no piece.
std::vector<std::string> SplitDroppingEmpty(const std::string& inText, char inSeparator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= inText.size())
    {
        // For the last piece find returns npos, which min turns into the text size; start then
        // becomes size + 1 and ends the loop.
        const std::size_t end = std::min(inText.find(inSeparator, start), inText.size());
        if (end > start)
            pieces.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// Works on its own copy of the text. Where the file system knows "/" alone as separator, a path
// written with backslashes would otherwise count as one long file name.
std::string GenericOf(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\\', '/');
    return inText;
}

// Both "Kits/Kick.wav" and "Kits\Kick.wav" give "Kick".
std::string StemOf(const std::string& inPath)
{
    return bfs::path(GenericOf(inPath)).stem().generic_string();
}

std::string FileNameOf(const bfs::path& inPath)
{
    return inPath.filename().generic_string();
}

// A signal object exists once CreateSignal was asked for its name. Emitting one that was never
// requested does nothing, so callers need no check of their own.
template <class Signal, class... Args>
void EmitIfMade(const std::unique_ptr<Signal>& inSignal, Args&&... inArgs)
{
    if (inSignal)
        (*inSignal)(std::forward<Args>(inArgs)...);
}
} // namespace

// Derives the number of samples N from the number of parameters. Several samples take one slot
// parameter and N paths, plus N additional parameters if these are on. Five parameters so mean 4
// samples without additional ones (5 - 1) and 2 with them (5 / 2 rounded down).
int SampleBrowser::SlotCount(int inCount, bool inAdditionalParameters)
{
    // One parameter is a lone path without a slot parameter; an empty list is counted as one
    // sample too, and the path check in the constructor then refuses it.
    if (inCount <= 1)
        return 1;
    return inAdditionalParameters ? inCount / 2 : inCount - 1;
}

SampleBrowser::SampleBrowser(const std::string& inName, IViewControllerGenerator* inGenerator,
                             const std::vector<int>& inParamIds, const Settings& inSettings)
    : ATopLevelComponent(inName, kCenterOnOpening), IViewControlled(inGenerator, inParamIds, this),
      ISmartComponentListener(inName), mSampleRootFolder(inSettings.mRootFolder), mDefaultBank(inSettings.mDefaultBank),
      mDefaultSample(inSettings.mDefaultSample), mDefaultUserBank(inSettings.mDefaultUserBank),
      mBankSubfolder(inSettings.mBankSubfolder), mAdditionalParameters(inSettings.mAdditionalParameters)
{
    // Bank folders are joined with "/": the one separator of this platform's
    // file system (a backslash would become part of a folder's name).
    mSuffix = mBankSubfolder.empty() ? std::string() : "/" + mBankSubfolder;
    // The index helpers rely on this parameter order. One sample: path at 0, additional at 1. N
    // samples: slot at 0, paths at 1 to N, additional ones at N + 1 to 2N.
    mNbSamples = SlotCount(static_cast<int>(inParamIds.size()), mAdditionalParameters);
    mSingleSample = mNbSamples == 1;
    if (!mSingleSample)
    {
        // GetCurrentSlot scales the normalized value by the discrete count. With a count other
        // than the number of samples, some slots could not be reached or several values would end
        // on the last one.
        IBoundParameterController* slot = ControllerAt(0);
        if (slot == nullptr || slot->GetDiscreteValueCount() != mNbSamples)
            KYV_THROW("SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    }
    const int firstPath = mSingleSample ? 0 : 1;
    const int lastPath = mSingleSample ? 0 : mNbSamples;
    for (int i = firstPath; i <= lastPath; ++i)
    {
        IDataParameterController* data = DataAt(i);
        // A data parameter of no size holds no path: every sample chosen
        // would be dropped while the list showed it chosen.
        if (data == nullptr || data->GetDataSize() == 0)
            KYV_THROW("SampleBrowser : Sample path param must be a data.");
    }
    if (mSampleRootFolder.empty())
        KYV_THROW("SampleBrowser : sample root folder not defined.");
}

SampleBrowser::~SampleBrowser()
{
    // Takes back what Listen registered. A button deleted earlier was set to null by
    // OnSmartComponentDeleted, so no dead component is called here.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

std::unique_ptr<SmartComponent> SampleBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // An element may name one parameter or a list of them; the single id becomes a list of one, so
    // the constructor deals with one form.
    const std::vector<int> ids = record.mParamIds.empty() ? std::vector<int>{record.mParamId} : record.mParamIds;
    Settings settings;
    // Without a samples manager the root folder stays empty, and the constructor throws for an
    // empty root.
    if (shared.mSamplesManager != nullptr)
        settings.mRootFolder = shared.mSamplesManager->GetSamplesFolder();
    settings.mDefaultBank = XMLUtils::GetRequiredAttribute(shared, "default-bank", &inNode, nullptr);
    settings.mDefaultSample = XMLUtils::GetRequiredAttribute(shared, "default-sample", &inNode, nullptr);
    settings.mDefaultUserBank = XMLUtils::GetRequiredAttribute(shared, "default-user-bank", &inNode, nullptr);
    settings.mBankSubfolder =
        DrawableReading::ReadText("bank-subfolder", "", &inNode, nullptr, shared).value_or(std::string());
    settings.mAdditionalParameters =
        XMLUtils::GetBoolAttributeOrConstant("additional-parameters", &inNode, nullptr, false, shared.mDoubleConstants);
    auto browser = std::make_unique<SampleBrowser>(inName, &ioBuilder, ids, settings);
    browser->InitFromXml(inNode, inName, shared);
    // Neither a click beside the panel nor Escape closes it.
    browser->SetOptions(kCenterOnOpening);
    browser->SetStartsClosed(true);
    return browser;
}

// -- Parameters -------------------------------------------------------------------------

IBoundParameterController* SampleBrowser::ControllerAt(int inIndex) const
{
    // An index outside the entries gives null, and callers count on that: with one sample and no
    // additional parameter, CurrentAdditionalIndex still answers 1. The entry keeps ownership of
    // the controller.
    const auto& entries = GetEntries();
    if (inIndex < 0 || inIndex >= static_cast<int>(entries.size()))
        return nullptr;
    return entries[static_cast<std::size_t>(inIndex)].mController.get();
}

IDataParameterController* SampleBrowser::DataAt(int inIndex) const
{
    // A cast of null is null, so a missing parameter and one that holds no data look the same to
    // callers.
    return dynamic_cast<IDataParameterController*>(ControllerAt(inIndex));
}

int SampleBrowser::IdAt(int inIndex) const
{
    // Returns -1 for an index without a controller; UpdateViewFromModel drops negative ids.
    const auto& entries = GetEntries();
    if (inIndex < 0 || inIndex >= static_cast<int>(entries.size()) || !entries[inIndex].mController)
        return -1;
    return entries[static_cast<std::size_t>(inIndex)].mParamId;
}

std::string SampleBrowser::PathAt(int inIndex) const
{
    const IDataParameterController* data = DataAt(inIndex);
    if (data == nullptr)
        return {};
    // The path ends at the first zero byte: "a.wav" followed by zeros gives "a.wav". Data without
    // a zero byte is taken whole.
    const std::vector<std::uint8_t> bytes = data->GetData();
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    return std::string(bytes.begin(), end);
}

int SampleBrowser::GetCurrentSlot()
{
    if (mSingleSample)
        return 0;
    IBoundParameterController* slot = ControllerAt(0);
    if (slot == nullptr)
        return 0;
    const int count = slot->GetDiscreteValueCount();
    // With 4 slots, 0.5 gives 0.5 * 4 = 2. The full value 1.0 gives 4, one past the last slot,
    // which the clamp below brings back to 3.
    const int index = static_cast<int>(std::floor(slot->GetNormalizedValue() * static_cast<float>(count)));
    return std::clamp(index, 0, mNbSamples - 1);
}

int SampleBrowser::CurrentPathIndex()
{
    // The slot parameter takes index 0, which moves each path up by one: slot 2 has its path at
    // index 3.
    return mSingleSample ? 0 : GetCurrentSlot() + 1;
}

int SampleBrowser::CurrentAdditionalIndex()
{
    // The additional parameters follow the slot and the paths: with 4 samples, slot 2 gives 4 + 1
    // + 2 = 7, within the range 5 to 8.
    return mSingleSample ? 1 : mNbSamples + 1 + GetCurrentSlot();
}

bool SampleBrowser::CurrentAdditionalOn(float inThreshold)
{
    IBoundParameterController* additional = ControllerAt(CurrentAdditionalIndex());
    if (additional == nullptr)
        return false;
    const float value = additional->GetNormalizedValue();
    // A zero threshold means "anything but zero is on". A value of 0.3 is therefore on for
    // Refresh, which passes 0, and off for UpdateViewFromModel, which passes 0.5.
    return inThreshold > 0.0f ? value >= inThreshold : value != 0.0f;
}

void SampleBrowser::SetCurrentAdditional(float inValue)
{
    // Set without announcing it: the browser's slots drive this parameter
    // from its own display, which reads it back at its next refresh.
    if (IBoundParameterController* additional = ControllerAt(CurrentAdditionalIndex()))
        additional->SetNormalizedValue(inValue, false);
}

// -- Building -----------------------------------------------------------------------------

void SampleBrowser::Listen(SmartComponent* inComponent)
{
    // The import buttons are optional, so null is accepted and ignored.
    if (inComponent != nullptr)
        inComponent->AddListener(this);
}

void SampleBrowser::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    // Children are found by the browser's own name plus a suffix: a browser named "Main" needs
    // "Main_SampleList". Renaming the browser means renaming these children with it.
    auto find = [&](const char* inSuffix) { return FindChild(name + inSuffix, true); };
    mFactoryBankList = dynamic_cast<SampleBankList*>(find("_FactoryBankList"));
    if (mFactoryBankList == nullptr)
        KYV_THROW("SampleBrowser : couldn't find sample factory bank list component.");
    // May stay null, for a browser with factory banks alone. A child of that name but of another
    // type also gives null, and the check further down then counts it as missing.
    mUserBankList = dynamic_cast<SampleBankList*>(find("_UserBankList"));
    mSampleList = dynamic_cast<SampleList*>(find("_SampleList"));
    if (mSampleList == nullptr)
        KYV_THROW("SampleBrowser : couldn't find sample list component.");
    mCloseButton = find("_Close");
    if (mCloseButton == nullptr)
        KYV_THROW("SampleBrowser : couldn't find close button.");
    mImportFolderButton = find("_ImportFolder");
    mImportSampleButton = find("_ImportSample");
    const bool any = mUserBankList != nullptr || mImportFolderButton != nullptr || mImportSampleButton != nullptr;
    const bool all = mUserBankList != nullptr && mImportFolderButton != nullptr && mImportSampleButton != nullptr;
    if (any && !all)
        KYV_THROW("SampleBrowser : To support user sample, define all children ", name, "_UserBankList, ", name,
                  "_ImportFolder, ", name, "_ImportSample", ". Define none of them to support only Factory samples");
    for (SampleBankList* list : {mFactoryBankList, mUserBankList})
    {
        if (list == nullptr)
            continue;
        list->SetOwner(this);
        list->SetDefaultUserBank(mDefaultUserBank);
        list->SetBankSubfolder(mBankSubfolder);
        // The pointer comparison tells each list which side it stands for: the factory list gets
        // (true, false), the user list (false, true).
        list->SetListed(list == mFactoryBankList, list == mUserBankList);
    }
    mSampleList->SetOwner(this);
    mSampleList->SetDefaultSampleName(mDefaultSample);
    Listen(mCloseButton);
    Listen(mImportFolderButton);
    Listen(mImportSampleButton);
    // The browser starts on the factory side. From here on the bank list pointer is set, which the
    // first Refresh needs in order to fill it.
    mCurrentBankList = mFactoryBankList;
}

void SampleBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    ATopLevelComponent::InitAfterAllGUILoaded(ioShared);
    // Treats the stored path as if it had just changed, so the lists and the name signals start
    // from the sample the parameter holds.
    UpdateViewFromModel(IdAt(CurrentPathIndex()));
    const auto found = ioShared.mComponents.find("MessagePopup");
    mMessagePopup = found != ioShared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

bool SampleBrowser::CreateSignal(const std::string& inName)
{
    // Makes the signal on the first request and reuses it on later ones: replacing the object
    // would lose the connections already made to it. The type to make is taken from the holder
    // passed in.
    auto make = [&](auto& ioHolder) {
        if (!ioHolder)
            ioHolder = std::make_unique<typename std::decay_t<decltype(ioHolder)>::element_type>();
        RegisterSignal(inName, ioHolder.get());
        return true;
    };
    if (inName == "FileNameChanged")
        return make(mFileNameChanged);
    if (inName == "FileNameChangedOnIdx")
        return make(mFileNameChangedOnIdx);
    if (inName == "OpenFolderNavigator")
        return make(mOpenFolderNavigator);
    if (inName == "OpenFileNavigator")
        return make(mOpenFileNavigator);
    if (inName == "RemovedSample")
        return make(mRemovedSample);
    if (inName == "RemovedFolder")
        return make(mRemovedFolder);
    if (inName == "SwitchedToFactoryBankList")
        return make(mSwitchedToFactoryBankList);
    if (inName == "AdditionalDisplaySelected")
        return make(mAdditionalDisplaySelected);
    return ATopLevelComponent::CreateSignal(inName);
}

bool SampleBrowser::CreateSlot(const std::string& inName)
{
    using Text = void(const std::string&);
    // The lambdas hold a bare this, so no slot may be called once the browser is gone. The two
    // flags of ImportSample stand for refreshing the lists and choosing the copied file.
    if (inName == "AddFolder")
        RegisterSlot<Text>(inName, [this](const std::string& inPath) { ImportFolder(inPath, true); });
    else if (inName == "AddSample")
        RegisterSlot<Text>(inName, [this](const std::string& inPath) { ImportSample(inPath, true, true); });
    else if (inName == "AddSamples")
        RegisterSlot<Text>(inName, [this](const std::string& inText) { ImportSamples(inText); });
    else if (inName == "AddMultipleSamples")
        RegisterSlot<Text>(inName, [this](const std::string& inText) { ImportMultiple(inText); });
    else if (inName == "LoadPrevious")
        RegisterSlot<void()>(inName, [this] { Navigate(-1); });
    else if (inName == "LoadNext")
        RegisterSlot<void()>(inName, [this] { Navigate(1); });
    else if (inName == "LoadingFailed")
        RegisterSlot<void()>(inName, [this] { ShowLoadError({}); });
    else if (inName == "LoadInSampleRoot")
        RegisterSlot<Text>(inName, [this](const std::string& inText) { LoadInSampleRoot(inText); });
    else if (inName == "ViewFactoryBankList")
        RegisterSlot<void(int)>(inName, [this](int inValue) { ShowBankList(inValue > 0); });
    else if (inName == "AdditionalParamTrigger")
        RegisterSlot<void(int)>(inName, [this](int inValue) {
            // Writes 0 when the trigger is on and the last Refresh showed the factory list; each
            // other combination writes 1.
            if (mAdditionalParameters)
                SetCurrentAdditional(inValue != 0 && mFactoryListShown ? 0.0f : 1.0f);
        });
    else if (inName == "FactoryButtonClicked")
        RegisterSlot<void()>(inName, [this] {
            // Here 0 goes with the default bank being selected in the factory list.
            // UpdateViewFromModel reads it the same way: a value below 0.5 shows the default bank.
            if (mAdditionalParameters && mFactoryBankList != nullptr)
                SetCurrentAdditional(mFactoryBankList->GetSelectedName() == mDefaultBank ? 0.0f : 1.0f);
        });
    else
        return ATopLevelComponent::CreateSlot(inName);
    return true;
}

// -- Opening and closing ----------------------------------------------------------------

bool SampleBrowser::keyPressed(const juce::KeyPress& inKey)
{
    // The arrow keys step through the samples even while the focus is on the panel itself.
    // Returning false for other keys lets JUCE offer them to the parent component.
    const int code = inKey.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        Navigate(code == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }
    return false;
}

void SampleBrowser::OpenComponent()
{
    // The first opening starts at the bank of the current sample; later ones keep the bank that
    // was last shown.
    if (mShownTypeFolder.empty() || mShownBank.empty())
        SelectBank(mCurrentTypeFolder, mCurrentBank);
    Refresh(true, true);
    ATopLevelComponent::OpenComponent();
    // The focus comes last because JUCE gives the keyboard focus only to a component that is
    // showing.
    FocusBankList();
}

void SampleBrowser::CloseComponent()
{
    // SampleChosen turned this on for the arrow keys. A closed panel must not go on asking for the
    // keyboard.
    setWantsKeyboardFocus(false);
    ATopLevelComponent::CloseComponent();
    setVisible(false);
}

void SampleBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // An absent import button is a null pointer, so a null component would compare equal to it and
    // emit its signal.
    if (inComponent == nullptr)
        return;
    // The import buttons just emit. The paths to import come in separately, through the slots made
    // in CreateSlot.
    if (inComponent == mCloseButton)
        CloseComponent();
    else if (inComponent == mImportFolderButton)
        EmitIfMade(mOpenFolderNavigator);
    else if (inComponent == mImportSampleButton)
        EmitIfMade(mOpenFileNavigator);
}

void SampleBrowser::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    // Forgets a button that is going away; otherwise a later click test or the destructor would
    // use a dead pointer.
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == inComponent)
            *button = nullptr;
}

void SampleBrowser::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const SampleBrowserMessage*>(&inMessage);
    if (message == nullptr)
        return;
    // These messages are posted by RemoveBank and RemoveSample. The lists are thus read again
    // after the removal call has returned, not in the middle of it. A removed bank reloads the
    // user side with its banks; a removed sample reloads just the sample rows.
    if (message->mKind == SampleBrowserMessage::kBankRemoved)
        ShowBankList(false);
    else if (message->mKind == SampleBrowserMessage::kSampleRemoved)
        Refresh(false, true);
}

void SampleBrowser::AttachSamplesManager(const ISamplesManager& inManager)
{
    // A browser always has a root (it is refused at build without one): a
    // manager without a samples folder leaves it on the folder it shows. A new
    // manager (the actions file read again) brings its folder: kept on the
    // first one's, the browser would import into and load from a folder the
    // instrument no longer reads, the user's samples unseen by it.
    std::string folder = inManager.GetSamplesFolder();
    if (folder.empty() || folder == mSampleRootFolder)
        return;
    mSampleRootFolder = std::move(folder);
    Refresh(true, true);
}

// -- Banks and lists ---------------------------------------------------------------------

std::string SampleBrowser::BankFolder(const std::string& inTypeFolder, const std::string& inBank) const
{
    // Joins the parts without looking at them. A bank name that comes from outside has to be
    // checked before it gets here, as LoadInSampleRoot does.
    return mSampleRootFolder + "/" + inTypeFolder + "/" + inBank;
}

void SampleBrowser::SetBankList(bool inFactory, const std::string& inBank)
{
    // Changes the shown position and the active list but fills nothing: a Refresh has to follow
    // before the rows match.
    mShownTypeFolder = inFactory ? FactoryType() : UserType();
    // Without a user bank list the factory list also serves the user side, so the pointer stays
    // usable.
    mCurrentBankList = inFactory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    mShownBank = inBank;
    // A listener may answer the signal through the ViewFactoryBankList slot. The flag makes
    // ShowBankList return at once in that case; otherwise it would replace the bank set just above
    // with the one selected in the list.
    mSwitchingBankList = true;
    EmitIfMade(mSwitchedToFactoryBankList, inFactory ? 1 : 0);
    mSwitchingBankList = false;
}

void SampleBrowser::ShowBankList(bool inFactory)
{
    if (mSwitchingBankList)
        return;
    mShownTypeFolder = inFactory ? FactoryType() : UserType();
    mCurrentBankList = inFactory || mUserBankList == nullptr ? mFactoryBankList : mUserBankList;
    // Goes back to the bank last selected in that list; a list without a selection falls back to
    // the default bank of its side.
    mShownBank = mCurrentBankList != nullptr ? mCurrentBankList->GetSelectedName() : std::string();
    if (mShownBank.empty())
        mShownBank = inFactory ? mDefaultBank : mDefaultUserBank;
    Refresh(true, true);
}

void SampleBrowser::SelectBank(const std::string& inTypeFolder, const std::string& inBank)
{
    // With additional parameters on and neither folder nor bank known, the default factory bank is
    // shown. In other cases the arguments are taken as they are, and a type folder other than
    // FactoryType() means the user side.
    if (!mAdditionalParameters || !inTypeFolder.empty() || !inBank.empty())
        SetBankList(inTypeFolder == FactoryType(), inBank);
    else
        SetBankList(true, mDefaultBank);
}

void SampleBrowser::Refresh(bool inReloadBanks, bool inReloadSamples)
{
    if (mAdditionalParameters)
        EmitIfMade(mAdditionalDisplaySelected, CurrentAdditionalOn(0.0f) ? 1 : 0);
    if (mCurrentBankList != nullptr)
    {
        // The bank list comes first, and the next lines use its result: whether the factory list
        // is shown decides how the sample rows are filled, and the AdditionalParamTrigger slot
        // reads it later.
        mCurrentBankList->Refill(mSampleRootFolder, inReloadBanks, false, false);
        mCurrentBankList->SelectItemByName(mShownBank);
    }
    mFactoryListShown = mCurrentBankList == mFactoryBankList;
    if (mSampleList == nullptr)
        return;
    // The extra row for the default sample belongs to the default factory bank, and is left out if
    // no default sample is configured.
    const bool showDefault = mFactoryListShown && mShownBank == mDefaultBank && !mDefaultSample.empty();
    mSampleList->Refill(BankFolder(mShownTypeFolder, mShownBank), inReloadSamples, mFactoryListShown, showDefault);
    // The current sample is marked only if its own bank is shown. Elsewhere a file of the same
    // name would look like the loaded one, so the selection is cleared instead.
    if (mCurrentTypeFolder != mShownTypeFolder || mCurrentBank != mShownBank)
        mSampleList->ClearSelection();
    else
        mSampleList->SelectItemByName(mCurrentSampleName);
}

void SampleBrowser::BankChosen(const std::string& inName, bool /*inFactory*/)
{
    // Moves the shown position and leaves the current one alone: looking into a bank does not
    // change the loaded sample.
    mShownBank = inName;
    Refresh(false, false);
}

void SampleBrowser::EnterSampleList()
{
    if (mSampleList == nullptr)
        return;
    // Without a selection the first row is taken. An index that has no row gives null below and
    // nothing is clicked.
    if (mSampleList->GetSelectedIndex() < 0)
        mSampleList->SetSelectedIndex(0);
    if (SampleBrowserItem* row = mSampleList->GetItem(mSampleList->GetSelectedIndex()))
        mSampleList->ItemClicked(row);
}

void SampleBrowser::FocusBankList()
{
    if (mCurrentBankList != nullptr)
        mCurrentBankList->GrabFocusSaving();
}

void SampleBrowser::SampleConfirmed()
{
    CloseComponent();
}

// -- The current sample -------------------------------------------------------------------

void SampleBrowser::UpdateViewFromModel(int inParamId)
{
    // For a single sample slotId below is -1 as well. A missing parameter, whose id is also -1,
    // would pass for a slot change if it did not leave here.
    if (inParamId < 0)
        return;
    const int slotId = mSingleSample ? -1 : IdAt(0);
    if (inParamId == slotId)
    {
        // While this is set, ShowPath does not move a browser with several samples to the bank of
        // the new sample, so a slot change keeps the bank in view. Each way out of this branch has
        // to reset it.
        mUpdatingFromModel = true;
        if (mAdditionalParameters)
        {
            // Below 0.5 the slot shows the default factory bank. Its stored path is not read and
            // no file name is announced.
            if (!CurrentAdditionalOn(0.5f))
            {
                mCurrentTypeFolder = FactoryType();
                mCurrentBank = mDefaultBank;
                SetBankList(true, mDefaultBank);
                Refresh(true, true);
                mUpdatingFromModel = false;
                return;
            }
            // The additional parameter is on, so the default bank must not stay in view. ShowPath
            // then derives the current bank again from the stored path, while the shown bank stays
            // on the one set here.
            if (mCurrentBank == mDefaultBank && mCurrentTypeFolder == FactoryType())
            {
                mCurrentBank = "Factory";
                SetBankList(true, "Factory");
            }
        }
        ShowPath();
        mUpdatingFromModel = false;
        return;
    }
    if (inParamId == IdAt(CurrentPathIndex()))
    {
        ShowPath();
        return;
    }
    if (mSingleSample)
        return;
    // The path of a slot that is not the current one: its name is announced and the lists stay as
    // they are. Index 0 is the slot parameter, so path index 3 is reported as slot 2.
    for (int k = 1; k <= mNbSamples; ++k)
        if (IdAt(k) == inParamId)
        {
            const std::string path = PathAt(k);
            if (mFileNameChangedOnIdx)
                (*mFileNameChangedOnIdx)(path.empty() ? std::string("Empty") : StemOf(path), k - 1);
            return;
        }
}

void SampleBrowser::ShowPath()
{
    // Turns the stored path into the current position, then brings the lists and the listeners in
    // line with it. An empty path stands for the default sample, which is how SampleChosen stores
    // it.
    const std::string path = PathAt(CurrentPathIndex());
    if (!path.empty())
    {
        // Outside the banks of the root: the sample is shown in the default bank.
        const SamplePathParts parts = SplitSamplePath(path, mSampleRootFolder, mSuffix);
        mCurrentSampleName = parts.mName;
        mCurrentTypeFolder = parts.mInBank ? parts.mTypeFolder : FactoryType();
        mCurrentBank = parts.mInBank ? parts.mBank : mDefaultBank;
    }
    else
    {
        // Without a default sample the bank stays where it was and the name becomes empty, which
        // is announced as "Empty".
        if (!mDefaultSample.empty())
        {
            mCurrentTypeFolder = FactoryType();
            mCurrentBank = mDefaultBank;
        }
        mCurrentSampleName = mDefaultSample;
    }
    // After a slot change on several samples the shown bank was already settled by
    // UpdateViewFromModel and is kept. If it is not the bank of the new sample, Refresh clears the
    // selection.
    if (!mUpdatingFromModel || mSingleSample)
        SelectBank(mCurrentTypeFolder, mCurrentBank);
    Refresh(false, false);
    const std::string name = mCurrentSampleName.empty() ? std::string("Empty") : mCurrentSampleName;
    EmitIfMade(mFileNameChanged, name);
    EmitIfMade(mFileNameChangedOnIdx, name, GetCurrentSlot());
}

void SampleBrowser::SampleChosen(const std::string& inPath, bool inIsDefault)
{
    // The default sample is stored as an empty path, so the parameter does not depend on where its
    // file lies.
    const std::string text = inIsDefault ? std::string() : inPath;
    // A path of 256 bytes is still taken, one of 257 is refused. The parameter has not been
    // touched by then, so the previous sample stays.
    if (text.size() > kMaxPathBytes)
    {
        CLog::Write("sample", kLogError, "The selected sample path is too long to be loaded. (", text, ").");
        ShowLoadError("Sample path is too long.");
        return;
    }
    if (IDataParameterController* data = DataAt(CurrentPathIndex()))
        data->SetData(text.data(), text.size(), true);
    // Gives the panel the keyboard, so the arrow keys reach keyPressed after a choice. JUCE
    // expects the component to be showing before it grabs the focus, hence the test.
    setWantsKeyboardFocus(true);
    if (isShowing())
        grabKeyboardFocus();
}

void SampleBrowser::ShowLoadError(const std::string& inReason)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetTitleText("Loading failed");
    // Without a reason the text reads "Failed to load sample."; otherwise the reason follows after
    // a colon.
    mMessagePopup->SetMessageText("Failed to load sample" + (inReason.empty() ? std::string(".") : ": " + inReason));
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true);
    mMessagePopup->Open();
}

// -- Navigation -----------------------------------------------------------------------------

bool SampleBrowser::StepToNonEmptyBank(int inStep)
{
    // Moves to the nearest bank in the step's direction that has samples, wrapping at both ends.
    // Each click is expected to refill the sample list through BankChosen before it returns,
    // because the rows are tested right after it.
    const auto banks = static_cast<std::int64_t>(mCurrentBankList->GetItems().size());
    if (banks == 0)
        return false;
    // The count of tries bounds the search if every bank is empty. One more than the number of
    // banks lets it come round to the starting bank again.
    for (std::int64_t tries = 0; tries <= banks; ++tries)
    {
        const std::int64_t selected = mCurrentBankList->GetSelectedIndex();
        // The remainder of a negative number is negative in C++, so the count is added before the
        // second one: with 4 banks, going back from bank 0 gives (-1 + 4) % 4 = 3.
        const std::int64_t next = selected < 0 ? 0 : ((selected + inStep) % banks + banks) % banks;
        mCurrentBankList->ItemClicked(mCurrentBankList->GetItem(next));
        if (!mSampleList->GetItems().empty())
            return true;
    }
    return false;
}

void SampleBrowser::Navigate(int inStep)
{
    // The user may be looking at another bank. Stepping starts from the current sample, so its
    // bank is shown first.
    if (mShownTypeFolder != mCurrentTypeFolder || mShownBank != mCurrentBank)
    {
        SelectBank(mCurrentTypeFolder, mCurrentBank);
        Refresh(false, false);
    }
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    // With nothing selected the index is -1: a step forward reaches row 0, a step back gives -2
    // and goes to an earlier bank.
    const std::int64_t target = mSampleList->GetSelectedIndex() + inStep;
    const auto count = static_cast<std::int64_t>(mSampleList->GetItems().size());
    // With 5 rows and row 4 selected, a step forward gives 5 and moves on to the first row of the
    // next bank with samples. A step back from row 0 gives -1 and ends on the last row of an
    // earlier one.
    if (target < 0 || target >= count)
    {
        if (!StepToNonEmptyBank(target < 0 ? -1 : 1))
            return;
        // Counted again, because the list now holds the rows of another bank.
        const std::int64_t rows = static_cast<std::int64_t>(mSampleList->GetItems().size());
        mSampleList->ItemClicked(mSampleList->GetItem(target < 0 ? rows - 1 : 0));
        return;
    }
    mSampleList->ItemClicked(mSampleList->GetItem(target));
}

// -- Imports ------------------------------------------------------------------------------

void SampleBrowser::ImportSample(const std::string& inPath, bool inRefresh, bool inSelect)
{
    const bfs::path source(inPath);
    const std::string fileName = FileNameOf(source);
    // Samples are copied into the shown bank, but the factory side takes them only in sound
    // designer mode. Otherwise the import goes to the default user bank.
    if (!SampleBrowserItem::IsSoundDesignerModeOn() && mShownTypeFolder == FactoryType())
        SetBankList(false, mDefaultUserBank);
    const std::string folder = BankFolder(mShownTypeFolder, mShownBank);
    boost::system::error_code error;
    if (!bfs::exists(folder, error))
    {
        // A failure here is logged and the import goes on; the copy below then fails as well and
        // logs its own reason, and nothing is chosen.
        bfs::create_directories(folder, error);
        if (error)
            CLog::Write("sample", kLogError, "Cannot create directory ", folder, ": ", error.message());
    }
    // The copy may get another name than the source. Should a file of that name appear before the
    // copy, fail_if_exists refuses to overwrite it.
    const bfs::path target = SampleFiles::UniqueFilePath(folder, fileName);
    error.clear();
    bfs::copy_file(source, target, bfs::copy_option::fail_if_exists, error);
    if (error)
        CLog::Write("sample", kLogError, "Cannot copy file ", inPath, " to ", target.string(), ": ", error.message());
    else if (inSelect)
        SampleChosen(target.generic_string(), false);
    if (inRefresh)
        Refresh(false, true);
}

void SampleBrowser::ImportFolder(const std::string& inPath, bool inRefresh)
{
    boost::system::error_code error;
    // "Drums/" names the folder Drums: untrimmed, its name would be "." and
    // the samples would be copied loose into the user folder itself, where
    // no bank row ever shows them.
    std::string trimmed = inPath;
    // Stops at one character, so the root "/" does not turn into an empty path.
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\'))
        trimmed.pop_back();
    const bfs::path source(trimmed);
    if (inPath.empty() || !bfs::is_directory(source, error))
    {
        CLog::Write("sample", kLogError, inPath, " is not a valid folder path.");
        return;
    }
    // Importing a folder whose name is already taken makes a new bank instead of mixing the files
    // into the existing one.
    const bfs::path target =
        SampleFiles::UniqueFolderPath(bfs::path(mSampleRootFolder) / UserType(), FileNameOf(source));
    // Read back from the target, since that name can differ from the source folder's; SetBankList
    // needs the real one.
    const std::string name = FileNameOf(target);
    bfs::create_directories(target, error);
    if (error)
    {
        // Nothing can be copied into a folder that is not there.
        CLog::Write("sample", kLogError, "Cannot create directory ", target.string(), ": ", error.message());
        if (inRefresh)
            Refresh(true, true);
        return;
    }
    // Goes through the direct entries alone, without entering subfolders. A listing error ends the
    // loop and is logged after it; files copied up to then stay.
    for (bfs::directory_iterator it(source, error), end; !error && it != end; it.increment(error))
    {
        boost::system::error_code typeError;
        const bfs::path& file = it->path();
        if (!bfs::is_regular_file(it->status(typeError)) || mSampleList == nullptr ||
            !mSampleList->AcceptsExtension(file.extension().string()))
            continue;
        const bfs::path copy = target / file.filename();
        // Each copy has an error code of its own. Sharing the loop's one would end the import at
        // the first file that cannot be copied.
        boost::system::error_code copyError;
        bfs::copy_file(file, copy, bfs::copy_option::fail_if_exists, copyError);
        if (copyError)
            CLog::Write("sample", kLogError, "Cannot copy ", file.string(), " to ", copy.string(), ": ",
                        copyError.message());
    }
    if (error)
        CLog::Write("sample", kLogError, "Cannot list ", inPath, ": ", error.message());
    // The new bank becomes the shown one even without a refresh here, so files imported next land
    // in it.
    SetBankList(false, name);
    if (inRefresh)
        Refresh(true, true);
}

void SampleBrowser::ImportSamples(const std::string& inText)
{
    const std::vector<std::string> paths = SplitDroppingEmpty(inText, ';');
    // A lone path is chosen after the copy. Several are only copied, so the loaded sample does not
    // change once per file.
    const bool single = paths.size() == 1;
    for (const std::string& path : paths)
        ImportSample(path, single, single);
    Refresh(false, true);
}

void SampleBrowser::ImportMultiple(const std::string& inText)
{
    const std::vector<std::string> pieces = SplitDroppingEmpty(inText, ';');
    // The imports inside the loop do not refresh; one reload at the end covers them. The last
    // piece is chosen if it is a file: "a.wav;b.wav" copies both and chooses b.wav. A piece that
    // is neither a folder nor an accepted file is skipped.
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        boost::system::error_code error;
        const bfs::path piece(pieces[i]);
        // The order of the pieces matters: after a folder the shown bank is the new one, so loose
        // files further on are copied into that bank.
        if (bfs::is_directory(piece, error))
            ImportFolder(pieces[i], false);
        else if (bfs::is_regular_file(piece, error) && mSampleList != nullptr &&
                 mSampleList->AcceptsExtension(piece.extension().string()))
            ImportSample(pieces[i], false, i + 1 == pieces.size());
    }
    Refresh(true, true);
}

void SampleBrowser::LoadInSampleRoot(const std::string& inText)
{
    const std::vector<std::string> pieces = SplitDroppingEmpty(inText, '/');
    // Takes exactly a bank and a sample, as in "Kits/Kick.wav". One piece or three are ignored
    // without a log entry.
    if (pieces.size() != 2)
        return;
    // The bank becomes part of a folder path: plain names only. A bank text
    // with ".." or a separator would list, and offer for removal, a folder
    // outside the samples root (unsafe input from a preset or a GUI file).
    if (!SampleFiles::IsPlainName(pieces[0]) || !SampleFiles::IsPlainName(pieces[1]))
    {
        CLog::Write("sample", kLogError, "[SampleBrowser::LoadInSampleRoot] Refused sample name ", inText);
        return;
    }
    // Changes the bank within the side that is shown now; the text does not say whether factory or
    // user is meant.
    BankChosen(pieces[0], false);
    SampleChosen(pieces[1], pieces[1] == mDefaultSample);
}

// -- Removals --------------------------------------------------------------------------------

void SampleBrowser::RemoveBank(const std::string& inName)
{
    // Works only while the user list is the active one, so a factory bank is never removed from
    // here.
    if (mCurrentBankList == nullptr || mCurrentBankList != mUserBankList)
        return;
    const bfs::path userRoot = bfs::path(mSampleRootFolder) / UserType();
    const std::string folder = BankFolder(UserType(), inName);
    std::string error;
    // Only a real folder directly under the user folder, its links removed as
    // links: a bank name with separators or "..", or a linked bank, would
    // otherwise delete what lies outside the user banks.
    // The refusal is logged: the user asked for the removal and the bank
    // stays, and nothing else would say why.
    if (!SampleFiles::RemoveUserBankFolder(userRoot, inName, error))
    {
        CLog::Write("sample", kLogError, "[SampleBrowser::RemoveBank] ", folder, " not removed: ", error);
        return;
    }
    // The shown bank is gone, so the default user bank takes its place. It is also selected in the
    // list, because ShowBankList, run later by the posted message, takes the bank from the list's
    // selection.
    if (inName == mShownBank)
    {
        SetBankList(false, mDefaultUserBank);
        mCurrentBankList->SelectItemByName(mDefaultUserBank);
    }
    // The current position goes back to the default factory bank without a sample name. The path
    // parameter itself is not written here.
    if (inName == mCurrentBank)
    {
        mCurrentTypeFolder = FactoryType();
        mCurrentBank = mDefaultBank;
        mCurrentSampleName.clear();
    }
    // The message waits for the message loop, so the RemovedFolder listeners run before the lists
    // are read again.
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kBankRemoved));
    EmitIfMade(mRemovedFolder, folder);
}

void SampleBrowser::RemoveSample(const std::string& inPath)
{
    if (inPath.empty())
        return;
    std::string error;
    // Only a sample file inside the samples root goes, never a folder nor a
    // link's target: a recursive delete of whatever path a row carries could
    // take a user's files outside the root with it.
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"};
    // A refusal is logged, as for a bank: the sample stays without a sign why.
    if (!SampleFiles::RemoveConfinedFile(bfs::path(inPath), {bfs::path(mSampleRootFolder)}, extensions, error))
    {
        CLog::Write("sample", kLogError, "[SampleBrowser::RemoveSample] ", inPath, " not removed: ", error);
        return;
    }
    // Posted for the same reason as in RemoveBank: the row that asked for the removal may still be
    // in use until this call has returned.
    postMessage(new SampleBrowserMessage(SampleBrowserMessage::kSampleRemoved));
    EmitIfMade(mRemovedSample, inPath);
}

// -- Factory ------------------------------------------------------------------------------------

void RegisterFirstGenerationSampleBrowserWidgets()
{
    // Ties the element names to the Create functions. This has to run before a GUI description
    // that uses these elements is built.
    UIBuilder::RegisterWidgetCreator(
        "samplebrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                            bool& /*ioChildren*/) { return SampleBrowser::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "samplebanklist", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return SampleBankList::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "samplelist", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                         bool& /*ioChildren*/) { return SampleList::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
