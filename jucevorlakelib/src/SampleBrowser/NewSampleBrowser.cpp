/*
 * Lets the user browse, preview, choose, import and remove sample files through a bank list and a
 * list of the shown bank's samples. The chosen path lives in a data parameter: WriteSampleText
 * stores it, and UpdateViewFromModel turns it back into the current sample, bank and type folder.
 * The lists follow a second state, the shown bank and type folder, so other banks can be looked
 * through while the current sample stays; Refresh compares the two. With mUserListShown a bank is
 * the full path of a referenced folder, else a folder name below the sample root.
 * UpdateAfterChildrenLoading must precede InitAfterAllGUILoaded, which makes the first view
 * update.
 */
#include "SampleBrowser/NewSampleBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "Preset/IPresetManager.h"
#include "SampleBrowser/SampleBankIndex.h"
#include "SampleBrowser/SampleFiles.h"
#include "Samples/ISamplesManager.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlTools.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = boost::filesystem;

namespace
{
constexpr const char* kIndexFileName = NewSampleBankList::kIndexFileName;

// Replaces the backslashes itself, since boost treats them as separators on Windows only: a stored
// "C:\Kit\Snare.wav" becomes "C:/Kit/Snare.wav" on every platform and can then be split into
// folders.
std::string Generic(std::string inPath)
{
    std::replace(inPath.begin(), inPath.end(), '\\', '/');
    return inPath;
}

std::string GenericOf(const fs::path& inPath)
{
    return Generic(inPath.generic_string());
}

// The non-empty pieces of a text between separators.
std::vector<std::string> Pieces(const std::string& inText, char inSeparator)
{
    std::vector<std::string> pieces;
    SplitString(inText, pieces, std::string(1, inSeparator));
    return pieces;
}

// The file name of a "/" path without its extension.
std::string StemOf(const std::string& inPath)
{
    return fs::path(Generic(inPath)).stem().string();
}

// A text shorter than the prefix is simply no match, as compare() stops at the end of the text; an
// empty prefix matches any text.
bool StartsWith(const std::string& inText, const std::string& inPrefix)
{
    return inText.compare(0, inPrefix.size(), inPrefix) == 0;
}

// The entries of the index document: the "folderpath" children of "rootnode"
// that have a "path" attribute. Another element is no entry, even with a
// "path": a removal must not take it out of the user's file.
template <class F>
void ForEachIndexEntry(XmlNode* inRoot, F&& inVisit)
{
    // The visitor returns true to end the walk. The next sibling is read from the node after the
    // visit, so a visitor must not take the node out and let the walk go on; RemoveFolderFromIndex
    // therefore only notes the node and removes it once the walk is over.
    for (XmlNode* node = inRoot->first_node("folderpath"); node != nullptr; node = node->next_sibling("folderpath"))
        if (const XmlAttribute* path = FindXmlAttribute(node, "path"))
            if (inVisit(node, XmlValue(path)))
                return;
}
} // namespace

// -- Construction -----------------------------------------------------------------

NewSampleBrowser::NewSampleBrowser(const std::string& inName, IViewControllerGenerator* inGenerator,
                                   const ParametersAttributes& inRecord, Settings inSettings)
    : SmartComponent(juce::String::fromUTF8(inName.c_str())),
      IViewControlled(inGenerator,
                      inRecord.mParamIds.empty() ? std::vector<int>{inRecord.mParamId} : inRecord.mParamIds, this),
      mSampleRootFolder(std::move(inSettings.mSampleRootFolder)), mDefaultBank(std::move(inSettings.mDefaultBank)),
      mDefaultSample(std::move(inSettings.mDefaultSample)), mDefaultUserBank(std::move(inSettings.mDefaultUserBank)),
      mBankSubfolder(std::move(inSettings.mBankSubfolder))
{
    // A node naming one parameter instead of a list has no named entries:
    // nothing is classified then.
    for (std::size_t i = 0; i < inRecord.mTitles.size() && i < inRecord.mParamIds.size(); ++i)
    {
        // Titles and ids are parallel lists and the loop stops at the shorter one. The title alone
        // decides the role of a parameter, and an entry with another title is still bound through
        // IViewControlled but has no role here.
        const std::string& title = inRecord.mTitles[i];
        const int id = inRecord.mParamIds[i];
        if (title == "cue-sample-path")
        {
            mHasCueParam = true;
            mCueSampleParam = id;
        }
        else if (title == "current-sample")
        {
            // From here on the current slot is read from this parameter; without such an entry
            // GetCurrentSlot stays at slot 0.
            mNoSlotSelector = false;
            mCurrentSampleParam = id;
        }
        else if (StartsWith(title, "sample-path"))
            mSamplePathParams.push_back(id);
    }
    // The order of the ids, not that of the entries in the GUI file, ties a slot to its parameter:
    // with ids 12, 10 and 11, slot 0 is parameter 10 and slot 2 is parameter 12. They are compared
    // as unsigned, so a negative id sorts after the positive ones.
    std::sort(mSamplePathParams.begin(), mSamplePathParams.end(),
              [](int inA, int inB) { return static_cast<std::uint32_t>(inA) < static_cast<std::uint32_t>(inB); });
    mNbSamples = static_cast<std::uint32_t>(mSamplePathParams.size());

    if (!mNoSlotSelector)
    {
        // The selector's index is used directly as an index into mSamplePathParams, so it needs
        // exactly one value per path parameter. A selector that cannot be found counts as having 0
        // values and is refused as well whenever there are path parameters.
        const IBoundParameterController* selector = Envelopes::FindController(*this, mCurrentSampleParam);
        const int count = selector != nullptr ? selector->GetDiscreteValueCount() : 0;
        if (count < 0 || static_cast<std::uint32_t>(count) != mNbSamples)
            KYV_THROW("SampleBrowser : Invalid correspondance between current slot discrete values and nb of samples.");
    }
    for (const int id : mSamplePathParams)
    {
        const auto* data = dynamic_cast<const IDataParameterController*>(Envelopes::FindController(*this, id));
        // A data parameter of no size holds no path: every sample chosen
        // would be dropped while the list showed it chosen.
        if (data == nullptr || data->GetDataSize() == 0)
            KYV_THROW("SampleBrowser : Sample path param must be a data.");
    }
    if (mSampleRootFolder.empty())
        KYV_THROW("SampleBrowser : sample root folder not defined.");
    // Every view update reads the current slot's parameter: without one the
    // browser has nothing to show or write.
    if (mSamplePathParams.empty())
        KYV_THROW("SampleBrowser ", inName, " : no sample path parameter (entries named sample-path...).");
}

// Only buttons still alive are asked to drop the listener: OnSmartComponentDeleted has nulled the
// others, and all three are null if the children were never looked up.
NewSampleBrowser::~NewSampleBrowser()
{
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        if (button != nullptr)
            button->RemoveListener(this);
}

// The three default attributes are required, while "bank-subfolder" may be left out. Without a
// samples manager the root folder stays empty, and the constructor then refuses the browser.
std::unique_ptr<SmartComponent> NewSampleBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                         const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    Settings settings;
    if (shared.mSamplesManager != nullptr)
        settings.mSampleRootFolder = shared.mSamplesManager->GetSamplesFolder();
    settings.mDefaultBank = XMLUtils::GetRequiredAttribute(shared, "default-bank", &inNode, nullptr);
    settings.mDefaultSample = XMLUtils::GetRequiredAttribute(shared, "default-sample", &inNode, nullptr);
    settings.mDefaultUserBank = XMLUtils::GetRequiredAttribute(shared, "default-user-bank", &inNode, nullptr);
    settings.mBankSubfolder =
        shared.ExpandConstants(XMLUtils::GetStringAttribute("bank-subfolder", &inNode, nullptr, ""));
    return std::make_unique<NewSampleBrowser>(inName, &ioBuilder, record, std::move(settings));
}

// The parts are found by the browser's own name plus a suffix: a browser named "Samples" needs
// children "Samples_FactoryBankList", "Samples_SampleList" and so on. A child of the wrong type
// fails the cast and is reported like a missing one.
void NewSampleBrowser::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    const std::string name = getName().toStdString();
    auto find = [&](const char* inSuffix) { return FindChild(name + inSuffix, true); };
    mFactoryBankList = dynamic_cast<NewSampleBankList*>(find("_FactoryBankList"));
    if (mFactoryBankList == nullptr)
        KYV_THROW("SampleBrowser : couldn't find sample factory bank list component.");
    mUserBankList = dynamic_cast<NewSampleBankList*>(find("_UserBankList"));
    if (mUserBankList == nullptr)
        KYV_THROW("SampleBrowser : couldn't find sample user bank list component.");
    mSampleList = dynamic_cast<NewSampleList*>(find("_SampleList"));
    if (mSampleList == nullptr)
        KYV_THROW("SampleBrowser : couldn't find sample list component.");
    mCloseButton = find("_Close");
    if (mCloseButton == nullptr)
        KYV_THROW("SampleBrowser : couldn't find close button.");
    mImportFolderButton = find("_ImportFolder");
    if (mImportFolderButton == nullptr)
        KYV_THROW("SampleBrowser : couldn't find import folder button.");
    mImportSampleButton = find("_ImportSample");
    if (mImportSampleButton == nullptr)
        KYV_THROW("SampleBrowser : couldn't find import sample button.");

    // Both lists get the same owner and settings; they differ only in the layout flag set below.
    for (NewSampleBankList* list : {mFactoryBankList, mUserBankList})
    {
        list->SetOwner(this);
        list->SetDefaultUserBank(mDefaultUserBank);
        list->SetBankSubfolder(mBankSubfolder);
    }
    mFactoryBankList->SetFactoryLayout(true);
    mUserBankList->SetFactoryLayout(false);
    mSampleList->SetOwner(this);
    mSampleList->SetDefaultSample(mDefaultSample);
    // Listeners are added only once all the parts were found, so a browser refused above has
    // registered itself nowhere.
    for (SmartComponent* button : {mCloseButton, mImportFolderButton, mImportSampleButton})
        button->AddListener(this);
    // The two values belong together: mUserListShown false goes with the factory list as current
    // list. Code that changes the flag has to bring mCurrentBankList in line, as SetBankList and
    // ShowBankList do.
    mCurrentBankList = mFactoryBankList;
    mUserListShown = false;
}

void NewSampleBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    SmartComponent::InitAfterAllGUILoaded(ioShared);
    // Fills the view from the stored path before the popup is looked up. ShowLoadError does
    // nothing while mMessagePopup is null, so no error can pop up during this first update.
    UpdateViewFromModel(GetCurrentPathParam());
    const auto found = ioShared.mComponents.find("MessagePopup");
    mMessagePopup = found != ioShared.mComponents.end() ? dynamic_cast<MessagePopup*>(found->second) : nullptr;
    if (mMessagePopup == nullptr)
        throw std::runtime_error(std::string("Mandatory component ") + "MessagePopup" + " not found");
}

// -- Slots and signals ---------------------------------------------------------------

// A slot runs inside the toolkit's mouse and key callbacks and the host's
// parameter calls: an exception left to pass (a folder that cannot be
// listed or written) would end the host, so it is logged and shown.
template <class F>
void NewSampleBrowser::Guarded(const char* inWhat, F&& inWork)
{
    try
    {
        inWork();
    }
    catch (const std::exception& error)
    {
        CLog::Write("sample", kLogError, "[SampleBrowser] ", inWhat, " failed: ", error.what());
        ShowLoadError(error.what());
    }
}

// Slots are registered when the GUI asks for them by name; a name not known here goes to the base
// class. The actions that touch files, lists or parameters run inside Guarded, while closing and
// showing the error popup do without it.
bool NewSampleBrowser::CreateSlot(const std::string& inName)
{
    using TextSlot = void(const std::string&);
    if (inName == "AddFolder")
        RegisterSlot<TextSlot>(
            inName, [this](const std::string& inPath) { Guarded("AddFolder", [&] { ImportFolder(inPath, true); }); });
    else if (inName == "AddSample")
        RegisterSlot<TextSlot>(inName, [this](const std::string& inPath) {
            Guarded("AddSample", [&] { ImportSample(inPath, true, true); });
        });
    else if (inName == "AddSamples")
        RegisterSlot<TextSlot>(inName, [this](const std::string& inText) {
            Guarded("AddSamples", [&] {
                const std::vector<std::string> pieces = Pieces(inText, ';');
                // A single sample is copied and chosen at once. Several are only copied, with one
                // list update at the end: "a.wav;b.wav" adds both files and leaves the current
                // sample alone. AddMultipleSamples differs in that it also takes folders and
                // chooses the last piece if that is a sample.
                const bool one = pieces.size() == 1;
                for (const std::string& piece : pieces)
                    ImportSample(piece, one, one);
                Refresh(false, true, true, false);
            });
        });
    else if (inName == "AddMultipleSamples")
        RegisterSlot<TextSlot>(inName, [this](const std::string& inText) {
            Guarded("AddMultipleSamples", [&] { ImportMultiple(inText); });
        });
    else if (inName == "LoadPrevious")
        RegisterSlot<void()>(inName, [this] { Guarded("LoadPrevious", [&] { Navigate(-1, true); }); });
    else if (inName == "LoadNext")
        RegisterSlot<void()>(inName, [this] { Guarded("LoadNext", [&] { Navigate(1, true); }); });
    else if (inName == "LoadingFailed")
        RegisterSlot<void()>(inName, [this] { ShowLoadError({}); });
    else if (inName == "LoadInSampleRoot")
        RegisterSlot<TextSlot>(inName, [this](const std::string& inText) {
            Guarded("LoadInSampleRoot", [&] { LoadInSampleRoot(inText); });
        });
    else if (inName == "ViewFactoryBankList")
        RegisterSlot<void(int)>(inName, [this](int inValue) {
            Guarded("ViewFactoryBankList", [&] {
                // Zero selects the list of referenced folders. Any other value keeps the factory
                // list widget, where a positive value shows the Factory type folder and a negative
                // one the User type folder. The flag has to be set first, because ShowBankList
                // picks the list by it.
                mUserListShown = inValue == 0;
                ShowBankList(inValue > 0);
            });
        });
    else if (inName == "CloseBrowser")
        RegisterSlot<void()>(inName, [this] { CloseComponent(); });
    else if (inName == "ClearSelection")
        RegisterSlot<void()>(inName, [this] {
            Guarded("ClearSelection", [&] {
                // Only the browser's own copy of the path is cleared, so that no row is marked.
                // The parameter is not written, and the next view update takes the path from it
                // again.
                mCurrentSamplePath.clear();
                Refresh(true, true, true, false);
            });
        });
    else
        return SmartComponent::CreateSlot(inName);
    return true;
}

// Each signal object is made the first time its name is asked for, and a later request finds the
// same object. A signal nobody asked for stays null, which is why the places that emit test the
// pointer first.
bool NewSampleBrowser::CreateSignal(const std::string& inName)
{
    using Text = SignalOf<void(const std::string&)>;
    auto text = [&](std::unique_ptr<Text>& ioSignal) {
        if (ioSignal == nullptr)
        {
            ioSignal = std::make_unique<Text>();
            RegisterSignal<void(const std::string&)>(inName, ioSignal.get());
        }
        return true;
    };
    auto none = [&](std::unique_ptr<SignalOf<void()>>& ioSignal) {
        if (ioSignal == nullptr)
        {
            ioSignal = std::make_unique<SignalOf<void()>>();
            RegisterSignal<void()>(inName, ioSignal.get());
        }
        return true;
    };
    if (inName == "FileNameChanged")
        return text(mFileNameChanged);
    if (inName == "SamplePathChanged")
        return text(mSamplePathChanged);
    if (inName == "OpenFolderNavigator")
        return none(mOpenFolderNavigator);
    if (inName == "OpenFileNavigator")
        return none(mOpenFileNavigator);
    if (inName == "RemovedSample")
        return text(mRemovedSample);
    if (inName == "RemovedFolder")
        return text(mRemovedFolder);
    if (inName == "SwitchedToFactoryBankList")
    {
        if (mSwitchedToFactoryBankList == nullptr)
        {
            mSwitchedToFactoryBankList = std::make_unique<SignalOf<void(int)>>();
            RegisterSignal<void(int)>(inName, mSwitchedToFactoryBankList.get());
        }
        return true;
    }
    if (inName == "SampleDoubleClicked")
        return none(mSampleDoubleClicked);
    return SmartComponent::CreateSignal(inName);
}

void NewSampleBrowser::Emit(std::unique_ptr<SignalOf<void(const std::string&)>>& ioSignal, const std::string& inText)
{
    if (ioSignal != nullptr)
        (*ioSignal)(inText);
}

// -- Keys, opening and closing ----------------------------------------------------------

bool NewSampleBrowser::keyPressed(const juce::KeyPress& inKey)
{
    const int code = inKey.getKeyCode();
    // Escape does not return here: after closing, the key still goes to the sample list when the
    // user list is shown, or else ends as not handled.
    if (code == juce::KeyPress::escapeKey)
        CloseComponent();
    // With the referenced folders shown, the sample list handles the keys itself; the bank and row
    // stepping below is for the factory list only.
    if (mUserListShown)
        return mSampleList != nullptr && mSampleList->keyPressed(inKey);
    if (code == juce::KeyPress::upKey)
    {
        // The arrow keys pass inLoad as false, so they move the cued row and leave the loaded one;
        // Return then loads the cued row. The LoadPrevious and LoadNext slots pass true and load
        // at once.
        Navigate(-1, false);
        return true;
    }
    if (code == juce::KeyPress::downKey)
    {
        Navigate(1, false);
        return true;
    }
    if (code == juce::KeyPress::rightKey)
    {
        Navigate(0, false);
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        if (mSampleList != nullptr && mCurrentBankList != nullptr)
        {
            // With nothing cued the index is negative and Return takes the first row. An empty
            // list gives no item, and the key then does nothing but still counts as handled.
            const std::int64_t cued = mSampleList->GetSelectedIndex(false);
            const std::int64_t row = cued >= 0 ? cued : 0;
            if (NewSampleBrowserItem* item = mSampleList->GetItem(row))
            {
                mSampleList->ItemClicked(item, true);
                mSampleList->SetSelectedIndex(row, true);
            }
        }
        return true;
    }
    return false;
}

// The shown bank is set back to the current sample's bank before the refresh, so the browser opens
// where that sample lies and not where the user last looked. The window is made visible before the
// focus is asked for, because JUCE lets only a component that is showing grab it.
void NewSampleBrowser::OpenComponent()
{
    mShownTypeFolder = mCurrentTypeFolder;
    mShownBank = mCurrentBank;
    Refresh(true, true, true, false);
    FocusBankList();
    setVisible(true);
    // The argument false asks about the browser itself: a focused child, such as the bank list,
    // does not count, and the browser then takes the focus for its own keyPressed.
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

// Takes back the wish for the keyboard focus that OpenComponent and SampleCued set, before hiding.
// No parameter is touched, so the chosen sample and the cue stay as they are.
void NewSampleBrowser::CloseComponent()
{
    setWantsKeyboardFocus(false);
    setVisible(false);
}

// The import buttons open no file dialog themselves, they only emit a signal. The picked path has
// to come back through an import slot such as AddFolder or AddSamples; if the signal was never
// created, the click does nothing.
void NewSampleBrowser::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    if (inComponent == nullptr)
        return;
    if (inComponent == mCloseButton)
        CloseComponent();
    else if (inComponent == mImportFolderButton)
    {
        if (mOpenFolderNavigator != nullptr)
            (*mOpenFolderNavigator)();
    }
    else if (inComponent == mImportSampleButton)
    {
        if (mOpenFileNavigator != nullptr)
            (*mOpenFileNavigator)();
    }
}

void NewSampleBrowser::OnSmartComponentDeleted(SmartComponent* inComponent)
{
    for (SmartComponent** button : {&mCloseButton, &mImportFolderButton, &mImportSampleButton})
        if (*button == inComponent)
            *button = nullptr;
}

// -- Parameters ------------------------------------------------------------------------------

int NewSampleBrowser::GetCurrentSlot() const
{
    // Leaving early without path parameters also protects the clamp below, whose upper bound would
    // be -1 and so lie under its lower bound.
    if (mNoSlotSelector || mNbSamples == 0)
        return 0;
    const IBoundParameterController* selector =
        Envelopes::FindController(const_cast<NewSampleBrowser&>(*this), mCurrentSampleParam);
    const int index = selector != nullptr ? selector->GetDiscreteIndex() : 0;
    // A selector index out of range is pulled to the nearest slot: with 4 slots, an index of 7
    // gives slot 3. The result can therefore index mSamplePathParams directly.
    return std::clamp(index, 0, static_cast<int>(mNbSamples) - 1);
}

// -1 stands for no path parameter, and UpdateViewFromModel ignores that id.
int NewSampleBrowser::GetCurrentPathParam() const
{
    return mSamplePathParams.empty() ? -1 : mSamplePathParams[static_cast<std::size_t>(GetCurrentSlot())];
}

// Folders are joined with "/", which every platform takes: a backslash would
// be part of a folder's name here, and no bank would ever be found.
std::string NewSampleBrowser::TypeFolder(bool inFactory) const
{
    // With the subfolder "Drums" this gives "Factory/Drums" and "User/Drums", without one plain
    // "Factory" and "User". Type folders are compared as text all over the browser, so code that
    // derives one from a path, as UpdateViewFromModel does, has to build exactly this form.
    return std::string(inFactory ? "Factory" : "User") + (mBankSubfolder.empty() ? "" : "/" + mBankSubfolder);
}

// For the root "/s", the type folder "User/Drums" and the bank "Kit" the result is
// "/s/User/Drums/Kit".
std::string NewSampleBrowser::BankFolder(const std::string& inTypeFolder, const std::string& inBank) const
{
    return (fs::path(mSampleRootFolder) / inTypeFolder / inBank).string();
}

std::string NewSampleBrowser::GetIndexFilePath() const
{
    return (fs::path(mSampleRootFolder) / kIndexFileName).string();
}

// Reads one parameter into the browser's state. A change of the slot selector is turned into an
// update for the new slot's path parameter; a change of another slot's path is ignored, as only
// the current slot is on view.
void NewSampleBrowser::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    if (!mNoSlotSelector && inParamId == mCurrentSampleParam)
    {
        UpdateViewFromModel(GetCurrentPathParam());
        return;
    }
    const int current = GetCurrentPathParam();
    // A parameter that is both the cue and the current path counts as the current path, so that
    // its change updates the current sample and emits the signals.
    const bool isCue = mHasCueParam && inParamId == mCueSampleParam && inParamId != current;
    if (inParamId != current && !isCue)
        return;

    const std::vector<std::uint8_t> bytes = Envelopes::GetParamData(*this, inParamId);
    // The path ends at the first zero byte, or at the end of the data if there is none. Data that
    // starts with a zero is an empty path.
    const auto end = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
    const std::string path(bytes.begin(), end);

    if (path.empty())
    {
        // An empty path stands for the default sample, which is how SampleChosen stores it, and
        // its place is the default factory bank. Without a default sample the current bank stays
        // as it was and the current path becomes empty.
        if (!mDefaultSample.empty())
        {
            mCurrentTypeFolder = TypeFolder(true);
            mCurrentBank = mDefaultBank;
        }
        if (!isCue)
            mCurrentSamplePath = mDefaultSample;
    }
    else
    {
        // Whether the path starts with the root folder: its first bytes name
        // the same existing folder. A missing folder is simply not the root.
        // The cut must fall on a separator: "/x/samples2" does not lie in
        // "/x/samples". Else a sample of that sibling folder would be taken
        // as the root's, and the rest of its path read as a bank that holds
        // no such file.
        const std::size_t n = std::min(path.size(), mSampleRootFolder.size());
        const bool onSeparator = n == path.size() || path[n] == '/' || path[n] == '\\';
        boost::system::error_code error;
        const bool inRoot =
            onSeparator && fs::equivalent(fs::path(path.substr(0, n)), fs::path(mSampleRootFolder), error) && !error;

        const std::string generic = Generic(path);
        if (isCue)
            mCueSamplePath = generic;
        else
            mCurrentSamplePath = generic;

        // The bank is the folder that holds the file. With the subfolder "Drums",
        // "/s/Factory/Drums/Kit/Snare.wav" gives the bank "Kit"; the folder above it is "Drums"
        // and the one above that "Factory", which makes the type folder "Factory/Drums". Without a
        // subfolder, "/s/User/Kit/Snare.wav" gives "Kit" and "User".
        fs::path bankFolder = fs::path(generic).parent_path();
        // In a referenced folder the sample may lie in nested folders, and mSampleDepth says how
        // many. For "/loops/a/b/x.wav" at depth 2 the walk goes from "/loops/a/b" up to "/loops",
        // the referenced folder, which is then kept by its full path. The depth must thus be that
        // of the row last chosen or cued.
        if (mUserListShown)
            for (std::int64_t i = 0; i < mSampleDepth && !bankFolder.empty(); ++i)
                bankFolder = bankFolder.parent_path();
        mCurrentBank = mUserListShown ? GenericOf(bankFolder) : bankFolder.filename().string();
        const fs::path up = bankFolder.parent_path();
        if (mBankSubfolder.empty())
        {
            // The cue names a sample being previewed: it leaves the current
            // sample's type folder alone.
            if (!isCue)
                mCurrentTypeFolder = up.filename().string();
        }
        else if (!mUserListShown)
            mCurrentTypeFolder = up.parent_path().filename().string() + "/" + mBankSubfolder;
        else
            mCurrentTypeFolder = GenericOf(up);

        // A file inside the root but outside both type folders belongs to no bank the lists can
        // show: "/s/Misc/Kit/x.wav" gives the type folder "Misc", and the view falls back to the
        // default factory bank. The sample path itself is kept. A file outside the root keeps the
        // folders read from its path.
        if (inRoot && mCurrentTypeFolder != TypeFolder(true) && mCurrentTypeFolder != TypeFolder(false))
        {
            mCurrentBank = mDefaultBank;
            mCurrentTypeFolder = TypeFolder(true);
        }
    }

    // A cue only marks its row. The signals below are left out, since a preview does not change
    // which sample is loaded.
    if (isCue)
    {
        Refresh(false, false, false, true);
        return;
    }
    // Nothing is reloaded, and the sample list stays on the bank the user is looking at; only the
    // marked row follows the new path.
    Refresh(false, false, false, false);
    // The name goes out without folder and extension, "Snare" for "/s/User/Kit/Snare.wav", with
    // the word "Empty" standing in for an empty path. The full path is sent only when there is
    // one.
    Emit(mFileNameChanged, mCurrentSamplePath.empty() ? std::string("Empty") : StemOf(mCurrentSamplePath));
    if (!mCurrentSamplePath.empty())
        Emit(mSamplePathChanged, mCurrentSamplePath);
}

// Returns false when the path was too long, in which case nothing was written and the earlier
// sample stays. The limit counts bytes, not characters, and a path of exactly that length still
// passes. An empty text is valid.
bool NewSampleBrowser::WriteSampleText(int inParamId, const std::string& inText)
{
    if (inText.size() > kMaxSamplePathBytes)
    {
        CLog::Write("sample", kLogError, "The selected sample path is too long to be loaded. (", inText, ").");
        ShowLoadError("Sample path is too long.");
        return false;
    }
    // Inside the parameter's gesture: a host takes a change as the user's edit
    // only there, and outside one it may record no undo step and leave the
    // project unmarked, the chosen sample then lost when the project closes
    // without asking to save.
    Envelopes::FrameParamEdit(*this, inParamId, true);
    Envelopes::SetParamData(*this, inParamId, inText.data(), inText.size(), true);
    Envelopes::FrameParamEdit(*this, inParamId, false);
    return true;
}

// -- The lists' owner ----------------------------------------------------------------------

void NewSampleBrowser::BankChosen(const std::string& inBank, bool inFactory)
{
    // Changes only what is shown: the sample list is refilled for the bank, while the current
    // sample and its parameter stay until a row is chosen.
    mShownBank = inBank;
    mShownTypeFolder = TypeFolder(inFactory);
    Refresh(false, false, true, false);
}

// Moves from the banks into the samples: a loaded row is clicked again, and if there is none the
// first row is taken. In an empty list there is no item and nothing happens.
void NewSampleBrowser::EnterSampleList()
{
    if (mSampleList == nullptr)
        return;
    if (mSampleList->GetSelectedIndex(true) < 0)
        mSampleList->SetSelectedIndex(0, true);
    if (NewSampleBrowserItem* item = mSampleList->GetItem(mSampleList->GetSelectedIndex(true)))
        mSampleList->ItemClicked(item, true);
}

void NewSampleBrowser::FocusBankList()
{
    // The list itself keeps whether it wanted the focus, and gives that
    // setting back when it loses the focus again.
    if (mCurrentBankList != nullptr)
        mCurrentBankList->GrabFocusSaving();
}

void NewSampleBrowser::SampleChosen(const std::string& inPath, bool inIsDefaultSample, std::int64_t inDepth)
{
    // Stored before the path is written, because the view update that follows the write walks up
    // from the file by this depth.
    mSampleDepth = inDepth;
    // The default sample is stored as an empty text and not by its path, so it does not depend on
    // where the sample folder lies.
    WriteSampleText(GetCurrentPathParam(), inIsDefaultSample ? std::string() : inPath);
}

void NewSampleBrowser::SampleCued(const std::string& inPath, std::int64_t inDepth)
{
    // The depth is the row's even without a cue parameter (nothing to preview
    // into): the next view update walks up from it.
    mSampleDepth = inDepth;
    if (!mHasCueParam)
        return;
    // A path that was refused as too long leaves the focus where it is.
    if (!WriteSampleText(mCueSampleParam, inPath))
        return;
    // The browser takes the focus so that the arrow keys reach its keyPressed and the user can go
    // on stepping from the cued row.
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        if (isShowing())
            grabKeyboardFocus();
    }
}

// The sample is not written here: confirming closes the browser and then tells whoever listens to
// the double click.
void NewSampleBrowser::SampleConfirmed(const std::string& /*inName*/)
{
    CloseComponent();
    if (mSampleDoubleClicked != nullptr)
        (*mSampleDoubleClicked)();
}

// Runs the list reload that a removal has put off: kind 0, posted by RemoveBank, reads the banks
// again, and kind 1, posted by RemoveSample, the samples of the shown bank.
void NewSampleBrowser::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const NewSampleBrowserMessage*>(&inMessage);
    if (message == nullptr)
        return;
    if (message->kind == 0)
        Refresh(true, false, true, false);
    else if (message->kind == 1)
        Refresh(false, true, true, false);
}

void NewSampleBrowser::AttachSamplesManager(const ISamplesManager& inManager)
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
    Refresh(true, true, true, false);
}

// -- Showing ------------------------------------------------------------------------------------

void NewSampleBrowser::Refresh(bool inReloadBanks, bool inReloadSamples, bool inUpdateSampleList, bool inMarkCue)
{
    // An empty shown bank stands for the default bank. It is replaced here in a local copy only,
    // so mShownBank itself stays empty.
    const std::string bank = mShownBank.empty() ? mDefaultBank : mShownBank;
    if (mCurrentBankList != nullptr)
    {
        // The bank list comes first: its selected item tells whether the shown bank is a factory
        // one, and the sample list's refill below needs that answer. If no bank is selected, the
        // flag keeps its last value.
        mCurrentBankList->Refill(mSampleRootFolder, inReloadBanks, false, false);
        mCurrentBankList->SelectItemByPath(bank, false);
        if (const NewSampleBrowserItem* selected = mCurrentBankList->GetCurrentItem())
            mShownBankIsFactory = selected->mIsFactory;
    }
    if (mSampleList == nullptr)
        return;
    if (inUpdateSampleList)
    {
        if (!mUserListShown)
        {
            // The row of the default sample appears only in the default factory bank, and only if
            // a default sample is set.
            const bool showDefault = mShownBankIsFactory && bank == mDefaultBank && !mDefaultSample.empty();
            mSampleList->Refill(BankFolder(mShownTypeFolder, bank), inReloadSamples, mShownBankIsFactory, showDefault);
        }
        else
            mSampleList->Refill(bank, inReloadSamples, false, false);
    }
    // A row may be marked only if the shown bank is the one that holds the current sample: with
    // the sample in "Kit" and "Bells" on view, the selection is cleared. Referenced folders are
    // compared by their full path, so the type folder does not matter for them.
    const bool sameBank = (mUserListShown || mCurrentTypeFolder == mShownTypeFolder) && mCurrentBank == bank;
    if (!inMarkCue)
    {
        if (sameBank)
            mSampleList->SelectItemByPath(mCurrentSamplePath, false);
        else
            mSampleList->ClearSelection();
    }
    else if (sameBank)
        mSampleList->SelectItemByPath(mCueSamplePath, true);
}

// Points the shown state at another bank without refilling the lists: the caller refreshes, at
// once or by a posted message.
void NewSampleBrowser::SetBankList(bool inFactory, const std::string& inBank)
{
    mShownTypeFolder = TypeFolder(inFactory);
    mCurrentBankList = mUserListShown ? mUserBankList : mFactoryBankList;
    mShownBank = inBank;
    // The signal can lead back into ShowBankList through the ViewFactoryBankList slot. The flag
    // makes that call stop early; otherwise it would put the bank list's old selection in place of
    // the bank just set. The state is complete before the signal goes out.
    mSwitchingBankList = true;
    if (mSwitchedToFactoryBankList != nullptr)
        (*mSwitchedToFactoryBankList)(inFactory ? 1 : 0);
    mSwitchingBankList = false;
}

void NewSampleBrowser::ShowBankList(bool inFactory)
{
    // Done before the checks below, so the icons follow the list kind even when the rest is
    // skipped.
    if (mSampleList != nullptr)
        mSampleList->SetExplorerIcons(mUserListShown);
    if (mSwitchingBankList)
        return;
    const std::string folder = TypeFolder(inFactory);
    NewSampleBankList* list = mUserListShown ? mUserBankList : mFactoryBankList;
    // The list returns to the bank that was selected in it. If it has none, the default bank of
    // the wanted kind is taken.
    std::string bank = list != nullptr ? list->GetSelectedName() : std::string();
    if (bank.empty())
        bank = inFactory ? mDefaultBank : mDefaultUserBank;
    // Folder, list and bank are all as before, so the folders need not be read from disk again.
    if (folder == mShownTypeFolder && list == mCurrentBankList && bank == mShownBank)
        return;
    mShownTypeFolder = folder;
    mCurrentBankList = list;
    mShownBank = bank;
    Refresh(true, true, true, false);
}

// An empty reason gives "Failed to load sample.", while the reason "disk full" gives "Failed to
// load sample: disk full". Until InitAfterAllGUILoaded has found the popup, the call shows
// nothing.
void NewSampleBrowser::ShowLoadError(const std::string& inReason)
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(MessagePopup::kErrorType);
    mMessagePopup->SetTitleText("Loading failed");
    mMessagePopup->SetMessageText(std::string("Failed to load sample") +
                                  (inReason.empty() ? std::string(".") : ": " + inReason));
    mMessagePopup->SetButton(
        0, "Ok", [] { return true; }, true);
    mMessagePopup->Open();
}

void NewSampleBrowser::LoadInSampleRoot(const std::string& inText)
{
    // Expects a bank and a sample, as in "Kit/Snare.wav"; a text with fewer or more pieces is
    // ignored without a message. The bank is looked for in the Factory type folder.
    const std::vector<std::string> pieces = Pieces(inText, '/');
    if (pieces.size() != 2)
        return;
    const std::string& bank = pieces[0];
    const std::string& sample = pieces[1];
    // Plain names only: ".." would leave the type folder.
    if (!SampleFiles::IsPlainName(bank) || !SampleFiles::IsPlainName(sample))
    {
        CLog::Write("sample", kLogError, "[SampleBrowser] Refused sample name ", inText, ".");
        return;
    }
    BankChosen(bank, true);
    SampleChosen(sample, sample == mDefaultSample, 0);
}

// -- Navigation ------------------------------------------------------------------------------

void NewSampleBrowser::SelectSampleRow(std::int64_t inRow, bool inLoad)
{
    if (mSampleList == nullptr)
        return;
    NewSampleBrowserItem* item = mSampleList->GetItem(inRow);
    // A row outside the list has no item, and the selection then stays as it is.
    if (item == nullptr)
        return;
    mSampleList->ItemClicked(item, inLoad);
    mSampleList->SetSelectedIndex(inRow, inLoad);
}

bool NewSampleBrowser::MoveBank(int inDirection)
{
    const auto count = static_cast<std::int64_t>(mCurrentBankList->GetItems().size());
    if (count == 0)
        return false;
    // Empty banks are skipped by moving on until the clicked bank has samples. The moves wrap
    // around: with 3 banks, going on from index 2 leads to (2 + 1) % 3 = 0, and going back from 0
    // leads to 2. The number of attempts is limited, so the loop also ends when all the banks are
    // empty.
    for (std::int64_t attempt = 0; attempt <= count; ++attempt)
    {
        // Read anew on each pass: the click below has to move the selection, or the loop would try
        // the same bank again. With no bank selected, either direction starts at the first one.
        const std::int64_t selected = mCurrentBankList->GetSelectedIndex(true);
        std::int64_t next = 0;
        if (selected >= 0 && inDirection < 0)
            next = selected == 0 ? count - 1 : selected - 1;
        else if (selected >= 0)
            next = (selected + 1) % count;
        NewSampleBrowserItem* item = mCurrentBankList->GetItem(next);
        if (item == nullptr)
            return false;
        // The click must have refilled the sample list by the time it returns, since the next line
        // tests that list.
        mCurrentBankList->ItemClicked(item, true);
        if (!mSampleList->GetItems().empty())
            return true;
    }
    return false;
}

void NewSampleBrowser::Navigate(int inOffset, bool inLoad)
{
    if (mSampleList == nullptr || mCurrentBankList == nullptr)
        return;
    // Steps from the loaded row when loading, from the cued row otherwise.
    std::int64_t index = mSampleList->GetSelectedIndex(inLoad);
    if (index < 0)
    {
        // No such row in the list on view, for example because the user looked into another bank:
        // the lists go back to the current sample's bank and the row is looked up again. If it is
        // still -1, an offset of 1 leads to row 0.
        mShownTypeFolder = mCurrentTypeFolder;
        mShownBank = mCurrentBank;
        Refresh(true, true, true, false);
        index = mSampleList->GetSelectedIndex(inLoad);
    }
    const auto rows = static_cast<std::int64_t>(mSampleList->GetItems().size());
    if (index + inOffset < 0)
    {
        if (!MoveBank(-1))
            return;
        // Going back past the first row continues at the end of the bank before it, so stepping up
        // runs through the banks without a jump.
        SelectSampleRow(static_cast<std::int64_t>(mSampleList->GetItems().size()) - 1, inLoad);
    }
    else if (index + inOffset >= rows)
    {
        if (!MoveBank(1))
            return;
        const auto count = static_cast<std::int64_t>(mSampleList->GetItems().size());
        const std::int64_t selected = mSampleList->GetSelectedIndex(inLoad);
        // MoveBank returned true, so count is above 0 and the remainder is defined. A newly shown
        // bank with no marked row starts at row 0. If the search came round to the same bank, the
        // step wraps inside it: with row 4 of 5 marked, (4 + 1) % 5 gives row 0.
        SelectSampleRow(selected < 0 ? 0 : (selected + 1) % count, inLoad);
    }
    else
        SelectSampleRow(index + inOffset, inLoad);
}

// -- Imports ----------------------------------------------------------------------------------

void NewSampleBrowser::ImportFolder(const std::string& inPath, bool inRefresh)
{
    if (mUserListShown && mSampleList != nullptr)
    {
        // A referenced folder is listed where it is: nothing is copied.
        mSampleList->Refill(inPath, inRefresh, false, false);
        // The index is written before the refresh, so that the reload of the banks can already
        // find the new folder in it.
        AddFolderToIndex(inPath);
        mShownBank = inPath;
        Refresh(true, true, false, false);
        return;
    }
    boost::system::error_code error;
    const fs::path source(inPath);
    // Refused with a log line only, and before anything is created below the user banks.
    if (!fs::is_directory(source, error))
    {
        CLog::Write("sample", kLogError, inPath, " is not a valid folder path.");
        return;
    }
    // The folder's own name, also for a path ending in a separator or "..".
    // It becomes the copy's folder under the user banks: a name that is not
    // plain would put the copy outside them.
    const fs::path resolved = fs::canonical(source, error);
    // For "/packs/Kit/" this gives "Kit", and for "/packs/Kit/.." it gives "packs". If the path
    // cannot be resolved on disk, its "." and ".." parts are worked out from the text alone.
    const fs::path name = (error ? source.lexically_normal() : resolved).filename();
    if (name.empty() || !SampleFiles::IsPlainName(name.string()))
    {
        CLog::Write("sample", kLogError, inPath, " is not a valid folder path.");
        return;
    }
    const fs::path userFolder = fs::path(mSampleRootFolder) / TypeFolder(false);
    const fs::path target = SampleFiles::UniqueFolderPath(userFolder, name.string());
    fs::create_directories(target, error);
    if (error)
        throw std::runtime_error("Cannot create folder " + GenericOf(target) + ": " + error.message());
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"};
    fs::directory_iterator it(source, error);
    if (error)
        throw std::runtime_error("Cannot list folder " + inPath + ": " + error.message());
    for (const fs::directory_iterator end; it != end; it.increment(error))
    {
        if (error)
            throw std::runtime_error("Cannot list folder " + inPath + ": " + error.message());
        // A separate error code, so that an entry whose type cannot be read is skipped like a
        // subfolder or a link, instead of ending the import through the check of the iterator's
        // error.
        boost::system::error_code typeError;
        // Links are not followed: only the folder's own files are copied. A
        // link in a folder from elsewhere (a downloaded pack) can lead to any
        // file of the user's, which would be copied into the bank and go with
        // it wherever the bank is shared (unsafe input).
        if (fs::symlink_status(it->path(), typeError).type() != fs::regular_file ||
            !SampleFiles::HasExtension(it->path(), extensions))
            continue;
        // An existing file is never overwritten. If a copy fails the import stops there, and the
        // files copied before it stay in the new folder.
        fs::copy_file(it->path(), target / it->path().filename(), fs::copy_option::fail_if_exists, error);
        if (error)
            throw std::runtime_error("Cannot copy " + GenericOf(it->path()) + ": " + error.message());
    }
    // Takes the name of the folder that was created and not that of the source, as the two may
    // differ when a bank of that name was already there.
    SetBankList(false, target.filename().string());
    // ImportMultiple passes false and refreshes once after its last piece.
    if (inRefresh)
        Refresh(true, true, true, false);
}

void NewSampleBrowser::ImportSample(const std::string& inPath, bool inRefresh, bool inChoose)
{
    const fs::path source(inPath);
    // Outside the sound design mode nothing is imported into a factory bank: the view first
    // switches to the default user bank, and the folder worked out below is then that one. This
    // has to come before the folder is chosen.
    if (!LoadModeMarkerFiles().mSoundDesignMode && mShownTypeFolder == TypeFolder(true))
        SetBankList(false, mDefaultUserBank);
    fs::path folder;
    if (mUserListShown)
    {
        // A referenced folder is shown by its full path: the sample goes into it.
        if (mShownBank.empty())
            throw std::runtime_error("No folder is shown to import " + inPath + " into.");
        folder = fs::path(mShownBank);
    }
    else
        // No bank shown yet: the list shows the default bank (Refresh), so the
        // sample goes there rather than loose into the type folder, where no
        // bank list would show it and no removal could reach it.
        folder = fs::path(BankFolder(mShownTypeFolder, mShownBank.empty() ? mDefaultBank : mShownBank));
    boost::system::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw std::runtime_error("Cannot create folder " + GenericOf(folder) + ": " + error.message());
    // The copy gets a free name, so importing a second "Snare.wav" leaves the first one in place.
    const fs::path target = SampleFiles::UniqueFilePath(folder, source.filename().string());
    fs::copy_file(source, target, fs::copy_option::fail_if_exists, error);
    if (error)
        throw std::runtime_error("Cannot copy " + inPath + ": " + error.message());
    // The sample is chosen by the path of the copy, so the source may be moved or deleted later.
    // The depth is 0 because the copy lies directly in the bank's folder.
    if (inChoose)
        SampleChosen(GenericOf(target), false, 0);
    if (inRefresh)
        Refresh(false, true, true, false);
}

void NewSampleBrowser::ImportMultiple(const std::string& inText)
{
    const std::vector<std::string> pieces = Pieces(inText, ';');
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"};
    // The pieces are taken in order, and a folder changes the bank that later samples go to. In
    // the factory list widget, "/a/Kit;/a/x.wav" first makes the user bank "Kit" and then copies
    // x.wav into it.
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const fs::path piece(pieces[i]);
        boost::system::error_code error;
        // A path that does not exist has neither of the two types below and is passed over, as is
        // a file with another extension.
        const fs::file_status status = fs::status(piece, error);
        if (status.type() == fs::directory_file)
            ImportFolder(pieces[i], false);
        else if (status.type() == fs::regular_file && SampleFiles::HasExtension(piece, extensions))
            ImportSample(pieces[i], false, i + 1 == pieces.size());
    }
    Refresh(true, true, true, false);
}

// -- Removals ----------------------------------------------------------------------------------

std::vector<std::string> NewSampleBrowser::ReadIndexFolders() const
{
    // An index that is missing, unreadable or damaged counts as naming no folders. RemoveSample
    // then accepts files below the sample root only, so a broken index narrows what can be
    // deleted.
    const std::optional<std::string> text = ReadSmallTextFile(GetIndexFilePath(), "sample");
    if (!text)
        return {};
    try
    {
        return ReadBankIndexPaths(*text);
    }
    catch (const std::exception&)
    {
        return {};
    }
}

void NewSampleBrowser::RemoveSample(const std::string& inPath)
{
    // Only a sample file of the root or of a referenced folder goes, never a
    // folder nor anything a link leads to: a recursive delete of whatever path
    // a row carries could take a user's files outside those folders with it.
    // A refusal is logged: the sample stays, and nothing else would say why.
    std::vector<fs::path> roots = {fs::path(mSampleRootFolder)};
    for (const std::string& folder : ReadIndexFolders())
        roots.emplace_back(folder);
    const std::vector<std::string> extensions =
        mSampleList != nullptr ? mSampleList->GetExtensions() : std::vector<std::string>{".wav"};
    std::string error;
    if (!SampleFiles::RemoveConfinedFile(fs::path(inPath), roots, extensions, error))
    {
        CLog::Write("sample", kLogError, "[SampleBrowser] Sample not removed: ", error);
        return;
    }
    // The reload is posted and not called: it runs from the message loop after the code that asked
    // for the removal has returned. JUCE takes over the message object, so it must not be deleted
    // here.
    postMessage(new NewSampleBrowserMessage(1));
    Emit(mRemovedSample, inPath);
}

void NewSampleBrowser::RemoveBank(const std::string& inBank)
{
    if (!mUserListShown)
    {
        // Only a user bank folder directly under the User type folder goes: a
        // name with separators or "..", or a linked bank, would otherwise
        // delete what lies outside the user banks. A refusal is logged, as the
        // bank stays without a sign why.
        const fs::path userFolder = fs::path(mSampleRootFolder) / TypeFolder(false);
        std::string error;
        if (!SampleFiles::RemoveUserBankFolder(userFolder, inBank, error))
        {
            CLog::Write("sample", kLogError, "[SampleBrowser] Bank not removed: ", error);
            return;
        }
        // The lists leave the removed bank for the default factory bank; the posted message then
        // fills them.
        if (inBank == mShownBank)
            SetBankList(true, mDefaultBank);
        // The current sample lay in the removed bank, so the browser forgets its path and takes
        // the default bank as current. The parameter is not written here.
        if (inBank == mCurrentBank)
        {
            mCurrentTypeFolder = TypeFolder(true);
            mCurrentBank = mDefaultBank;
            mCurrentSamplePath.clear();
        }
        postMessage(new NewSampleBrowserMessage(0));
        Emit(mRemovedFolder, GenericOf(userFolder / inBank));
        return;
    }
    // A referenced folder loses only its entry in the index; the folder and its samples stay on
    // the disk.
    RemoveFolderFromIndex(inBank);
    if (mShownBank.find(inBank) != std::string::npos)
        mShownBank.clear();
    Refresh(true, true, true, false);
    if (inBank == mCurrentBank || (mCurrentBankList != nullptr && mCurrentBankList->GetItems().empty()))
        mCurrentBank.clear();
}

// -- The folder index file -----------------------------------------------------------------

void NewSampleBrowser::AddFolderToIndex(const std::string& inPath)
{
    const fs::path file(GetIndexFilePath());
    XmlRapidDocument document;
    // RapidXML parses in place, and the document's nodes can point into this text, so it has to
    // live until the document is saved.
    std::string text;
    XmlNode* root = nullptr;
    boost::system::error_code error;
    try
    {
        // A first referenced folder creates the index. A file that exists but cannot be parsed is
        // left untouched: starting a new document instead would overwrite the user's other
        // entries.
        if (fs::exists(file, error))
        {
            root = LoadXmlRootNode(file.string(), document, text);
            if (root == nullptr)
                return;
        }
        else
        {
            root = NewXmlDocument(&document);
            if (root == nullptr)
            {
                CLog::Write("internal", kLogError, "Error on creating ", kIndexFileName, " file.");
                return;
            }
        }
    }
    catch (const std::exception&)
    {
        CLog::Write("internal", kLogError, "Cannot parse ", kIndexFileName, " file. File is corupted.");
        return;
    }
    bool present = false;
    // The paths are compared as plain text, so "/packs/Kit" and "/packs/Kit/" count as two
    // different folders. Returning the result ends the walk at the first match.
    ForEachIndexEntry(root, [&](XmlNode*, std::string_view inValue) {
        present = inValue == inPath;
        return present;
    });
    if (present)
        return;
    AddXmlAttribute(document, AddXmlChildNode(document, "folderpath", root), "path", inPath);
    // Written through a temporary file renamed over the old one: a crash
    // leaves either the old index or the new one.
    if (!SaveXmlDocument(file.string(), &document))
        CLog::Write("internal", kLogError, "Cannot write ", kIndexFileName, " file.");
}

void NewSampleBrowser::RemoveFolderFromIndex(const std::string& inPath)
{
    const fs::path file(GetIndexFilePath());
    boost::system::error_code error;
    // Without an index there is nothing to remove, and no signal is emitted.
    if (!fs::exists(file, error))
        return;
    XmlRapidDocument document;
    std::string text;
    XmlNode* root = nullptr;
    try
    {
        root = LoadXmlRootNode(file.string(), document, text);
    }
    catch (const std::exception&)
    {
        CLog::Write("internal", kLogError, "Cannot parse ", kIndexFileName, " file. File is corupted.");
        return;
    }
    if (root == nullptr)
        return;
    // Only the first entry with exactly this path is taken; without one the file is not written
    // again.
    XmlNode* entry = nullptr;
    ForEachIndexEntry(root, [&](XmlNode* inNode, std::string_view inValue) {
        if (inValue != inPath)
            return false;
        entry = inNode;
        return true;
    });
    if (entry == nullptr)
        return;
    root->remove_node(entry);
    Emit(mRemovedFolder, inPath);
    if (!SaveXmlDocument(file.string(), &document))
        CLog::Write("internal", kLogError, "Cannot write ", kIndexFileName, " file.");
}

// Makes the builder create this browser for a "newsamplebrowser" node. It has to be called before
// a GUI file with such a node is built.
void RegisterNewSampleBrowserWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "newsamplebrowser", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                               bool& /*ioChildren*/) { return NewSampleBrowser::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
