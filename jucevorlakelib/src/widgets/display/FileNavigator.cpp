/*
 * Asks for a path through a dialog and spreads the answer to a parameter, a stored path and
 * signals. A slot call or a click on the selector child leads to OpenFile, OpenFiles or
 * OpenFolder, which get their results from ShowDialog. In the other direction UpdateViewFromModel
 * reads the parameter back into mLastPath, where the next dialog starts. Create has to run first,
 * then UpdateAfterChildrenLoading, because the selector can only be looked up among children that
 * exist.
 */
#include "widgets/display/FileNavigator.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Resources.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// One provider for the whole program, built on the first call, so it can be set before a navigator
// exists.
FileNavigator::DialogProvider& Provider()
{
    static FileNavigator::DialogProvider provider;
    return provider;
}

// The toolkit's file-browser flags of the three dialogs.
constexpr int kOpenFile = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;
constexpr int kOpenFiles = kOpenFile | juce::FileBrowserComponent::canSelectMultipleItems;
constexpr int kOpenFolder = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;

std::string GenericUtf8(const juce::File& inFile)
{
    return PathToGenericUtf8(std::filesystem::path(inFile.getFullPathName().toStdString()));
}

// Looks at the element alone, with no style node as fallback. Constants are expanded in a found
// value, while the default comes back as it is.
std::string RawAttribute(const XmlNode& inNode, std::string_view inName, const SShared& inShared,
                         const std::string& inDefault)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, nullptr);
    return attribute != nullptr ? inShared.ExpandConstants(attribute->value()) : inDefault;
}
} // namespace

void FileNavigator::SetDialogProvider(DialogProvider inProvider)
{
    Provider() = std::move(inProvider);
}

FileNavigator::FileNavigator(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                             const std::string& inWildcard)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this),
      ISmartComponentListener(inName + "_Listener"), mWildcard(inWildcard)
{
    // The slots pass true and so raise the signals; a direct call with false updates the parameter
    // and stays silent. "UseDefaultPath" takes a number: 1 switches it on, 0 and negative values
    // switch it off.
    RegisterSignal<void(const std::string&)>("FileChanged", &mFileChanged);
    RegisterSignal<void(const std::string&)>("MultiFileChanged", &mMultiFileChanged);
    RegisterSignal<void(const std::string&)>("FolderChanged", &mFolderChanged);
    RegisterSignal<void()>("FileChangedVoid", &mFileChangedVoid);
    RegisterSlot<void()>("OpenFileBrowser", [this] { OpenFile(true); });
    RegisterSlot<void()>("OpenMultiFileBrowser", [this] { OpenFiles(true); });
    RegisterSlot<void()>("OpenFolderBrowser", [this] { OpenFolder(true); });
    RegisterSlot<void(int)>("UseDefaultPath", [this](int inValue) { SetUseDefaultPath(inValue > 0); });
}

FileNavigator::~FileNavigator()
{
    // Undoes the AddListener of UpdateAfterChildrenLoading. The pointer is still null when no
    // selector was named or found.
    if (mSelector != nullptr)
        mSelector->RemoveListener(this);
}

std::unique_ptr<SmartComponent> FileNavigator::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    // Without "param" the navigator is unbound and writes no parameter.
    int paramId = -1;
    if (XMLUtils::GetAttribute("param", &inNode, nullptr) != nullptr)
        paramId = ReadParametersAttributes(&inNode, inName, shared).mParamId;
    // The patterns are taken as written: only paths and titles name constants.
    const XmlAttribute* patterns = XMLUtils::GetAttribute("wildcard", &inNode, nullptr);
    const std::string wildcard = patterns != nullptr ? std::string(XmlValue(patterns)) : std::string("*");
    auto navigator = std::make_unique<FileNavigator>(inName, &ioBuilder, paramId, wildcard);
    std::string programData;
    // Must come before the loop below, so that a default path can start with this constant when it
    // is expanded.
    if (GetKnownFolderPath(FOLDERID_ProgramData, programData))
        shared.AddStringConstant("__PROGRAM_DATA__", programData, false);
    // The attribute may be repeated: the first path that exists wins, and one whose status cannot
    // be read is passed over. If none exists, mDefaultPath stays empty.
    for (const XmlAttribute* attribute : XMLUtils::GetAttributes(&inNode, "default-path"))
    {
        const std::filesystem::path path = std::filesystem::u8path(shared.ExpandConstants(attribute->value()));
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::status(path, error);
        if (!error && status.type() != std::filesystem::file_type::not_found)
        {
            navigator->mDefaultPath = juce::File(juce::String::fromUTF8(PathToGenericUtf8(path).c_str()));
            break;
        }
    }
    // The member's own value is passed as the default, so a missing attribute keeps the title set
    // in the class.
    navigator->mFileTitle = RawAttribute(inNode, "file-navigator-title", shared, navigator->mFileTitle);
    navigator->mFilesTitle = RawAttribute(inNode, "multifile-navigator-title", shared, navigator->mFilesTitle);
    navigator->mFolderTitle = RawAttribute(inNode, "folder-navigator-title", shared, navigator->mFolderTitle);
    navigator->mSelectorName = RawAttribute(inNode, "selector-name", shared, "");
    return navigator;
}

void FileNavigator::UpdateAfterChildrenLoading()
{
    if (mSelectorName.empty())
        return;
    mSelector = FindChild(mSelectorName, false);
    if (mSelector != nullptr)
        mSelector->AddListener(this);
}

void FileNavigator::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The null test matters when there is no selector: a null component would otherwise equal the
    // null mSelector and open the dialog.
    if (inComponent != nullptr && inComponent == mSelector)
        OpenFile(true);
}

void FileNavigator::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0)
        return;
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
    // The text ends at the first zero byte. A path that fills the whole block has none, and then
    // the full block is taken. Empty text leaves the last path as it was.
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    const std::string text(block.begin(), end);
    if (!text.empty())
        mLastPath = juce::File(juce::String::fromUTF8(text.c_str()));
}

juce::Array<juce::File> FileNavigator::ShowDialog(const std::string& inTitle, int inFlags) const
{
    DialogRequest request{inTitle, mUseDefaultPath ? mDefaultPath : mLastPath, mWildcard, inFlags};
    // An empty provider tests false here, and the modal dialog below is used instead.
    if (const DialogProvider& provider = Provider())
        return provider(request);
    juce::FileChooser chooser(juce::String::fromUTF8(request.mTitle.c_str()), request.mStart,
                              juce::String::fromUTF8(request.mPatterns.c_str()), true);
    if (!chooser.showDialog(inFlags, nullptr))
        return {};
    return chooser.getResults();
}

void FileNavigator::WritePathToParameter(int inParamId, const std::string& inUtf8Path)
{
    // The zeroed block pads short paths and wipes what a longer one left behind. A path of 300
    // bytes is cut to its first 256 and then carries no closing zero, which UpdateViewFromModel
    // allows for.
    std::uint8_t block[kPathBlockSize] = {};
    std::memcpy(block, inUtf8Path.data(), std::min(inUtf8Path.size(), kPathBlockSize));
    Envelopes::SetParamData(*this, inParamId, block, kPathBlockSize, true);
}

bool FileNavigator::OpenSingle(const std::string& inTitle, int inFlags, bool inFolder,
                               DeclarativeUI::SignalOf<void(const std::string&)>& ioSignal, bool inNotify)
{
    // A cancelled dialog gives no results and changes nothing. Otherwise the parameter is written
    // first; mChosenPath and the signals follow only if the result is of the asked kind, a folder
    // or an existing file.
    const juce::Array<juce::File> results = ShowDialog(inTitle, inFlags);
    if (results.isEmpty())
        return false;
    const juce::File& chosen = results.getReference(0);
    const std::string path = GenericUtf8(chosen);
    if (const int id = GetParamIdFromIdx(0); id != -1)
        WritePathToParameter(id, path);
    if (path.empty())
        mChosenPath.clear();
    if (inFolder ? !chosen.isDirectory() : !chosen.existsAsFile())
        return false;
    mChosenPath = path;
    // Listeners of the typed signal hear of the path before those of the plain one.
    if (inNotify)
    {
        ioSignal(path);
        mFileChangedVoid();
    }
    return true;
}

bool FileNavigator::OpenFile(bool inNotify)
{
    return OpenSingle(mFileTitle, kOpenFile, false, mFileChanged, inNotify);
}

bool FileNavigator::OpenFolder(bool inNotify)
{
    return OpenSingle(mFolderTitle, kOpenFolder, true, mFolderChanged, inNotify);
}

bool FileNavigator::OpenFiles(bool inNotify)
{
    const juce::Array<juce::File> results = ShowDialog(mFilesTitle, kOpenFiles);
    if (results.isEmpty())
        return false;
    // The parameter has room for one path, so it takes the first; the full list travels only in
    // the signal.
    if (const int id = GetParamIdFromIdx(0); id != -1)
        WritePathToParameter(id, GenericUtf8(results.getReference(0)));
    std::string joined;
    for (const juce::File& file : results)
    {
        // A single folder among the results turns down the whole choice before a signal is raised.
        if (file.isDirectory())
            return false;
        std::string path = file.getFullPathName().toStdString();
        std::replace(path.begin(), path.end(), '\\', '/');
        // Each path is closed by a semicolon, the last one too: two files give
        // "C:/a.wav;C:/b.wav;". A receiver that splits the text meets an empty piece at the end.
        joined += path + ";";
    }
    if (inNotify)
    {
        mMultiFileChanged(joined);
        mFileChangedVoid();
    }
    return true;
}

void RegisterFileNavigatorWidget()
{
    // The children flag is left untouched, unlike in the mini file browser, whose child elements
    // are menu entries.
    UIBuilder::RegisterWidgetCreator(
        "file_navigator", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                             bool& /*ioChildren*/) { return FileNavigator::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
