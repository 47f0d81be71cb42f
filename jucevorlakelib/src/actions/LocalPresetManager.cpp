/*
 * Loads, saves, lists and deletes preset files that hold the values of chosen parameters, grouped
 * in blocks that callers address by a target number. Create reads the blocks from XML, gathers the
 * parameter ids they touch, builds the manager with them and only then sets the folders and scans
 * them. Presets are addressed by one index over the factory list followed by the user list, and a
 * scan rebuilds both. Load and save each fill mParamList for the target first, because a value's
 * id in the file is a position in that list. The outcome of an operation is left in mLastError,
 * and preset names go to the block's name parameter, whose changes come back through
 * UpdateViewFromModel to the registered handlers.
 */
#include "actions/LocalPresetManager.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SmartComponent.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"
#include "Preset/IPresetManager.h"
#include "Preset/PresetLoaderComponent.h"
#include "Samples/ISamplesManager.h"
#include "actions/MiniPresetManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/Resources.h"
#include "basictools/StringUtils.h"
#include "basictools/XmlPrinter.h"
#include "basictools/XmlTools.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <set>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
constexpr const char* kLogCategory = "Local Preset Manager";
// Longest sample path, in bytes, that ApplyValue hands to a path parameter; anything beyond it is
// cut off.
constexpr std::size_t kMaxSamplePathBytes = 256;

// Six decimals with '.' as the point whatever the host's locale: the file
// reads back the same on any machine.
std::string PrintF(double inValue)
{
    return FormatFixed(inValue);
}

// Keeps '/' as the only separator in list entries and stored sample paths, so later searches for
// '/' find every folder boundary.
std::string WithSlashes(std::string inText)
{
    std::replace(inText.begin(), inText.end(), '\\', '/');
    return inText;
}

std::string ExpandText(SShared& ioShared, const std::string& inText)
{
    return ioShared.ExpandConstants(inText);
}

// A missing attribute and an empty one both come back as an empty string, so callers cannot tell
// the two apart.
std::string OptionalAttribute(SShared& ioShared, const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? ExpandText(ioShared, std::string(XmlValue(attribute))) : std::string();
}

// A missing attribute counts as false and is not an error.
bool BoolAttribute(SShared& ioShared, const XmlNode& inNode, const char* inName, const std::string& inTitle)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr && XMLUtils::ParseBoolAttributeWithConstants(
                                       attribute, inTitle, ioShared.mDoubleConstants, ioShared.mStringConstants, false);
}

// The internal flag that ResolveParamId reports is dropped, since callers here need only the id.
int ResolveName(const std::string& inTitle, SShared& ioShared, const std::string& inName)
{
    bool internal = false;
    return ResolveParamId(inTitle, ioShared, inName, internal);
}

// Entries with id -1 have no parameter behind them and are left out of the ids the manager binds.
void AppendBound(const IViewControlled& inView, std::vector<int>& ioBound)
{
    for (const ParamControllerEntry& entry : inView.GetEntries())
        if (entry.mParamId != -1)
            ioBound.push_back(entry.mParamId);
}

// The component and every descendant that is bound to parameters.
void CollectViewTree(juce::Component& inComponent, LocalPresetManager::ControlledBlock& ioBlock,
                     std::vector<int>& ioBound)
{
    // The cast goes sideways from the component to an interface it may also implement. A component
    // without that interface adds nothing itself, but its children are still visited below.
    if (auto* view = dynamic_cast<IViewControlled*>(&inComponent))
    {
        ioBlock.push_back({view, -1});
        AppendBound(*view, ioBound);
    }
    for (juce::Component* child : inComponent.getChildren())
        CollectViewTree(*child, ioBlock, ioBound);
}

// Takes the bytes up to the first zero. A block completely filled with text has no zero byte, and
// then the whole block is the text.
std::string TextOfBlock(const std::vector<std::uint8_t>& inBlock)
{
    return std::string(inBlock.begin(), std::find(inBlock.begin(), inBlock.end(), std::uint8_t{0}));
}
} // namespace

// -- GuiHandler -----------------------------------------------------------------------------

LocalPresetManager::GuiHandler::~GuiHandler()
{
    // Leaving the manager's list here keeps it from calling a destroyed handler. The manager's
    // destructor does the reverse by clearing this pointer, so either side may be destroyed first.
    if (mLocalPresetManager != nullptr)
        mLocalPresetManager->RemoveGuiHandler(this);
    mLocalPresetManager = nullptr;
}

// -- Creation -------------------------------------------------------------------------------

std::unique_ptr<LocalPresetManager> LocalPresetManager::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle)
{
    BuilderShared& shared = ioBuilder.GetShared();
    // blocks and nameIds grow together, one element per controlled-block, so a target number
    // indexes both. bound collects every parameter id that the manager's base class must hold a
    // controller for.
    std::vector<ControlledBlock> blocks;
    std::vector<std::int32_t> nameIds;
    std::vector<int> bound;
    UIBuilderUtils::ExpandTemplateNodes(
        &inNode, shared, "controlled-block",
        [&](const XmlNode& inBlock) {
            // This reference stays valid only until blocks grows again, so the entries of this
            // block are added before the callback returns.
            ControlledBlock& block = blocks.emplace_back();
            const std::string nameParam = OptionalAttribute(shared, inBlock, "preset-name-param");
            if (!nameParam.empty())
            {
                // The name parameter is bound like the others because SetTargetPresetName and
                // UpdateViewFromModel reach its controller through this manager.
                const int id = ResolveName(inTitle, shared, nameParam);
                nameIds.push_back(id);
                bound.push_back(id);
            }
            else
                nameIds.push_back(-1);
            // Each entry names either one parameter or a view whose parameters are used; giving
            // both or neither throws and stops the creation.
            UIBuilderUtils::ExpandTemplateNodes(
                &inBlock, shared, "controlled",
                [&](const XmlNode& inEntry) {
                    const XmlAttribute* name = inEntry.first_attribute("name");
                    const XmlAttribute* param = inEntry.first_attribute("param");
                    if (name != nullptr && param != nullptr)
                        KYV_THROW(inTitle, ": ", "controlled", " can't have both 'name' and 'param' attribute.");
                    if (name == nullptr && param == nullptr)
                        KYV_THROW(inTitle, ": ", "controlled", " requires either 'name' or 'param' attribute.");
                    if (param != nullptr)
                    {
                        const int id = ResolveName(inTitle, shared, ExpandText(shared, std::string(XmlValue(param))));
                        bound.push_back(id);
                        // A null view marks a direct parameter. AppendEntry tests the pointer, not
                        // the id, to tell the two kinds of entry apart.
                        block.push_back({nullptr, id});
                        return;
                    }
                    const std::string title = ExpandText(shared, std::string(XmlValue(name)));
                    SmartComponent* component = ioBuilder.FindComponent(title);
                    // A recursive entry takes the component together with its whole tree, so the
                    // component does not have to be bound to parameters itself.
                    if (component != nullptr && BoolAttribute(shared, inEntry, "recursive", inTitle))
                    {
                        CollectViewTree(*component, block, bound);
                        return;
                    }
                    // Casting a null component gives null, so view is null both when the title is
                    // unknown and when the component has no parameters. The listeners are searched
                    // only in the first case; a component that exists but is not a view is not
                    // replaced by a listener of the same title.
                    IViewControlled* view = dynamic_cast<IViewControlled*>(component);
                    if (view == nullptr && component == nullptr)
                        view = dynamic_cast<IViewControlled*>(ioBuilder.FindComponentListener(title));
                    // A title that leads to no view adds no entry and raises no error.
                    if (view != nullptr)
                    {
                        block.push_back({view, -1});
                        AppendBound(*view, bound);
                    }
                },
                0);
        },
        0);

    IPresetManager& presetManager = GetBuilderPresetManager(ioBuilder);
    // The base class takes the bound ids in its constructor, which is why the XML blocks are
    // walked before the manager exists. The views in the blocks are plain pointers that the
    // manager does not own, so they have to outlive its use of them.
    auto manager = std::make_unique<LocalPresetManager>(inTitle, &ioBuilder, bound,
                                                        dynamic_cast<IUndoSystemGetter*>(&ioBuilder), &presetManager);
    manager->mBlocks = std::move(blocks);
    manager->mNameParamIds = std::move(nameIds);
    // One name per block, so a valid target number is also a valid index here and in
    // mNameParamIds.
    manager->mPresetNames.resize(manager->mBlocks.size());

    // The extension has to be set before SetPresetsPath, whose scan keeps only files that end with
    // it.
    manager->mExtension = XMLUtils::GetRequiredAttribute(shared, "extension", &inNode, nullptr, inTitle);
    const bool sharedPath = XMLUtils::GetBoolAttribute("path_shared", &inNode, nullptr, false);
    const std::string path = XMLUtils::GetRequiredAttribute(shared, "path", &inNode, nullptr, inTitle);
    // The instrument's name becomes a folder level only when path_shared is true; otherwise
    // LocatePresetsFolder ignores it.
    std::string instrumentFolder;
    presetManager.GetInstrumentName(instrumentFolder, static_cast<std::uint32_t>(shared.mSlotIndex));
    manager->SetPresetsPath(GetParentDirectory(shared.mResourcesFolder), path, sharedPath, instrumentFolder);

    manager->mShowSubfolders = BoolAttribute(shared, inNode, "show-subfolders", inTitle);
    manager->mSaveOnlyShownTargets = BoolAttribute(shared, inNode, "save-only-shown-targets", inTitle);
    manager->mSaveAllTargets = BoolAttribute(shared, inNode, "save-all-targets", inTitle);
    manager->mHistoryDescription = OptionalAttribute(shared, inNode, "history-description");
    manager->mReverseUndo = BoolAttribute(shared, inNode, "reverse-undo", inTitle);
    manager->mVerboseSave = BoolAttribute(shared, inNode, "verbose-save", inTitle);

    // The handler attribute may be repeated, and each one may hold a comma-separated list.
    for (const XmlAttribute* attribute = inNode.first_attribute("handler"); attribute != nullptr;
         attribute = attribute->next_attribute("handler"))
    {
        const std::string list = ExpandText(shared, std::string(XmlValue(attribute)));
        std::size_t start = 0;
        while (start < list.size())
        {
            // When no comma is left, find returns the largest value and min turns it into the end
            // of the list, so the last piece needs no special case. For "A,B" the pieces run from
            // 0 to 1 and from 2 to 3, then start becomes 4 and the loop ends.
            const std::size_t comma = std::min(list.find(',', start), list.size());
            // Pieces as written: only a trailing comma adds nothing, an empty
            // piece before it names no component and is refused.
            const std::string title = list.substr(start, comma - start);
            start = comma + 1;
            auto& handler =
                shared.GetRequiredComponentAs<GuiHandler>(title, "Local Preset Manager", "Must be a GuiHandler.");
            manager->AddGuiHandler(&handler);
        }
    }
    // The number is a position among a view's entries, not a parameter id. Text that is not a
    // number reads as 0, which is the first entry.
    if (const XmlAttribute* prioritary = inNode.first_attribute("prioritary-param"))
        manager->mPrioritaryParam = std::atoi(std::string(XmlValue(prioritary)).c_str());
    // Without an editor samples manager the root is not filled in here. With an empty root,
    // ValueText writes sample paths as empty text.
    if (const IEditorSamplesManager* samples = EditorSamplesOf(shared.mSamplesManager))
        manager->mSamplesRoot = samples->GetSamplesRootFolder();
    return manager;
}

LocalPresetManager::LocalPresetManager(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inBoundIds, IUndoSystemGetter* inUndo,
                                       IPresetManager* inPresetManager)
    : IViewControlled(inGenerator, inBoundIds, nullptr), ISmartComponentListener(inTitle), mUndoGetter(inUndo),
      mPresetManager(inPresetManager)
{
    // The signal carries 1 when a load starts and 0 when it ends, whether or not it succeeded.
    RegisterSignal<void(int)>("LocalPresetLoading", &mLoadingSignal);
    // Steps back with wrap-around: with 5 presets, index 0 leads to 4. With no presets it asks for
    // index 0, and LoadPreset then fails on the bounds check.
    RegisterSlot<void()>("LoadPrevious", [this] {
        const std::size_t count = mFactoryPresets.size() + mUserPresets.size();
        LoadPreset(mCurrentPresetIdx == 0 ? (count == 0 ? 0 : count - 1) : mCurrentPresetIdx - 1, mCurrentTarget);
    });
    // Steps forward with wrap-around: with 5 presets, index 4 leads to (4 + 1) % 5 = 0. The test
    // for zero also keeps the remainder from dividing by zero.
    RegisterSlot<void()>("LoadNext", [this] {
        const std::size_t count = mFactoryPresets.size() + mUserPresets.size();
        if (count != 0)
            LoadPreset((mCurrentPresetIdx + 1) % count, mCurrentTarget);
    });
    // The negative test must come before the cast, since -1 would turn into a huge unsigned index.
    // An index out of range is ignored and mLastError stays as it was.
    RegisterSlot<void(int)>("LoadIdx", [this](int inIndex) {
        if (inIndex >= 0 && static_cast<std::size_t>(inIndex) < mFactoryPresets.size() + mUserPresets.size())
            LoadPreset(static_cast<std::uint64_t>(inIndex), mCurrentTarget);
    });
}

LocalPresetManager::~LocalPresetManager()
{
    // Handlers are not owned and may live longer than the manager. Clearing their pointer stops
    // their destructor from calling into a destroyed object.
    for (GuiHandler* handler : mGuiHandlers)
        handler->mLocalPresetManager = nullptr;
}

void LocalPresetManager::AddGuiHandler(GuiHandler* inHandler)
{
    // A handler belongs to one manager at a time, so it is first taken off the list of the
    // previous one. Adding it twice to the same manager leaves a single entry.
    if (inHandler->mLocalPresetManager != nullptr && inHandler->mLocalPresetManager != this)
        inHandler->mLocalPresetManager->RemoveGuiHandler(inHandler);
    if (std::find(mGuiHandlers.begin(), mGuiHandlers.end(), inHandler) == mGuiHandlers.end())
        mGuiHandlers.push_back(inHandler);
    inHandler->mLocalPresetManager = this;
}

void LocalPresetManager::RemoveGuiHandler(GuiHandler* inHandler)
{
    // Removing a handler that is not in the list is harmless, and its pointer is cleared only if
    // it still points here, so a handler now held by another manager keeps that link.
    std::erase(mGuiHandlers, inHandler);
    if (inHandler->mLocalPresetManager == this)
        inHandler->mLocalPresetManager = nullptr;
}

// -- Folders and lists -----------------------------------------------------------------------

void LocalPresetManager::SetPresetsPath(const std::string& inBaseDirectory, const std::string& inRelativePath,
                                        bool inShared, const std::string& inFolderName)
{
    // An empty path would make the preset folders land directly in the base or instrument folder.
    if (inRelativePath.empty())
        KYV_THROW("Local Preset Manager : The preset path is empty.");
    mPresetPath = LocatePresetsFolder(inBaseDirectory, inRelativePath, inShared, inFolderName);
    // Failures to create the folders are not reported. A folder that is still missing leaves its
    // list empty, and a save checks for its folder again before writing.
    std::error_code error;
    fs::create_directories(mPresetPath / "Factory", error);
    fs::create_directories(mPresetPath / "User", error);
    ScanPresets();
}

void LocalPresetManager::ScanFolder(const fs::path& inFolder, std::vector<std::string>& ioList,
                                    const std::string& inPrefix)
{
    // The error code overloads do not throw: a folder that cannot be opened gives no entries, and
    // a failure midway ends the loop with what was found so far.
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
    {
        // The extension is held without its dot and compared exactly, case included. A directory
        // whose name ends the same way is skipped.
        if (!it->is_regular_file(error) || it->path().extension().string() != "." + mExtension)
            continue;
        // Only the last extension is dropped, so a name may contain dots. A file Deep in the
        // sub-folder Bass becomes "Bass/Deep", while a top-level file has no prefix.
        const std::string stem = it->path().stem().string();
        ioList.push_back(WithSlashes(inPrefix.empty() ? stem : inPrefix + "/" + stem));
    }
}

// Builds one list with the top-level presets first, then those of the sub-folders. Only one level
// of sub-folders is read.
void LocalPresetManager::ScanList(const fs::path& inFolder, std::vector<std::string>& ioList, bool inDefaultFirst)
{
    ScanFolder(inFolder, ioList, {});
    std::sort(ioList.begin(), ioList.end());
    // The rotation moves "Default" to the front and keeps the others in order: Alpha, Default, Zed
    // becomes Default, Alpha, Zed.
    if (inDefaultFirst)
        if (const auto it = std::find(ioList.begin(), ioList.end(), "Default"); it != ioList.end())
            std::rotate(ioList.begin(), it, std::next(it));
    if (!mShowSubfolders)
        return;
    // The sub-folders' entries are sorted among themselves, all together: the
    // order of the listing (and the indices that step through it) must not
    // follow the order the file system hands the folders out in.
    const std::size_t first = ioList.size();
    std::error_code error;
    for (fs::directory_iterator it(inFolder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            ScanFolder(it->path(), ioList, it->path().filename().string());
    // Sorting starts at first so that the top-level entries, and "Default" at their head, keep
    // their places.
    std::sort(ioList.begin() + static_cast<std::ptrdiff_t>(first), ioList.end());
}

void LocalPresetManager::ScanPresets()
{
    // Both lists are rebuilt from the disk, so an index taken before a scan may name another
    // preset after it.
    mFactoryPresets.clear();
    mUserPresets.clear();
    std::error_code error;
    // Without the Factory folder both lists stay empty, and the User folder is not read either.
    if (!fs::exists(mPresetPath / "Factory", error))
        return;
    ScanList(mPresetPath / "Factory", mFactoryPresets, true);
    if (fs::exists(mPresetPath / "User", error))
        ScanList(mPresetPath / "User", mUserPresets, false);
}

std::string LocalPresetManager::GetPresetNameFromIdx(std::uint64_t inIndex)
{
    if (inIndex >= mFactoryPresets.size() + mUserPresets.size())
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    // The index runs through the factory list and on into the user list. With 3 factory presets,
    // index 2 is the last of them and index 3 is the first user preset.
    const std::string& entry =
        inIndex < mFactoryPresets.size() ? mFactoryPresets[inIndex] : mUserPresets[inIndex - mFactoryPresets.size()];
    // The folder part is removed for display, so "Bass/Deep" gives "Deep". GetPresetPathFromIdx
    // needs the full entry and keeps it.
    const std::size_t slash = entry.find('/');
    return mShowSubfolders && slash != std::string::npos ? entry.substr(slash + 1) : entry;
}

std::string LocalPresetManager::GetPresetPathFromIdx(std::uint64_t inIndex)
{
    if (inIndex >= mFactoryPresets.size() + mUserPresets.size())
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Preset idx out of bounds.");
        mLastError = kFileNotFound;
        return {};
    }
    const bool factory = inIndex < mFactoryPresets.size();
    const std::string& entry = factory ? mFactoryPresets[inIndex] : mUserPresets[inIndex - mFactoryPresets.size()];
    // The extension is added as text instead of through the path's own replacement function, which
    // would cut a name such as "A.B" at its dot.
    const fs::path file = mPresetPath / (factory ? "Factory" : "User") / (entry + "." + mExtension);
    std::error_code error;
    // The lists can be older than the disk. An entry whose file has gone, or is not a regular
    // file, gives kCorrupted and an empty path.
    if (!fs::is_regular_file(file, error))
    {
        mLastError = kCorrupted;
        return {};
    }
    return file.string();
}

std::string LocalPresetManager::GetCurrentPresetName(std::uint64_t inTarget) const
{
    return inTarget < mPresetNames.size() ? mPresetNames[inTarget] : std::string();
}

// -- Files ---------------------------------------------------------------------------------

fs::path LocalPresetManager::LocatePresetsFolder(const std::string& inBaseDirectory, const std::string& inRelativePath,
                                                 bool inShared, const std::string& inFolderName)
{
    // Shared presets sit under the common folder in a level named after the instrument; the others
    // sit in "resources" below the base directory.
    return inShared ? fs::path(GetSharedFolder()) / inFolderName / inRelativePath
                    : fs::path(inBaseDirectory) / "resources" / inRelativePath;
}

LocalPresetManager::ValuesRead LocalPresetManager::ReadParamValues(const std::string& inPath,
                                                                   std::vector<float>& outValues)
{
    XmlRapidDocument document;
    std::string text;
    const XmlNode* root = LoadXmlRootNode(fs::path(inPath), document, text);
    if (root == nullptr)
        return ValuesRead::kCouldNotOpen;
    // Values are added in file order to what outValues already holds, and the id attributes are
    // not looked at. When a value is missing, those read before it stay in outValues.
    for (const XmlNode* param = root->first_node("param"); param != nullptr; param = param->next_sibling("param"))
    {
        const XmlAttribute* value = FindXmlAttribute(param, "value");
        if (value == nullptr)
            return ValuesRead::kMissingValue;
        // '.' is the point whatever the host's locale.
        outValues.push_back(ParseFloatLikeStrtof(XmlValue(value)));
    }
    return ValuesRead::kRead;
}

// The returned node belongs to ioDocument and its text may refer to ioText, so the caller has to
// keep both alive for as long as it uses the node.
XmlNode* LocalPresetManager::OpenPreset(const std::string& inPath, XmlRapidDocument& ioDocument, std::string& ioText)
{
    // mLastError is not touched for an empty path: GetPresetPathFromIdx returns one after setting
    // its own, more exact code, which must survive.
    if (inPath.empty())
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " OpenPreset : specified path is empty.");
        return nullptr;
    }
    XmlNode* root = nullptr;
    try
    {
        // A parser exception is turned into a null root, so callers have a single failure to
        // handle.
        root = LoadXmlRootNode(fs::path(inPath), ioDocument, ioText);
    }
    catch (const std::exception&)
    {
        root = nullptr;
    }
    if (root == nullptr)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Error on opening XML file (", inPath, ")");
        mLastError = kCouldNotOpen;
    }
    return root;
}

// Compares the count announced in the size node with the param nodes present, which catches a file
// that lost or gained some. outCount is written only on success.
bool LocalPresetManager::IsPresetValid(const XmlNode* inRoot, int& outCount)
{
    const char* failure = nullptr;
    const XmlNode* size = inRoot->first_node("size");
    const XmlAttribute* count = size != nullptr ? size->first_attribute("nb-params") : nullptr;
    int params = 0;
    for (const XmlNode* param = inRoot->first_node("param"); param != nullptr; param = param->next_sibling("param"))
        ++params;
    // The order of the tests matters for the message: count is also null when there is no size
    // node. A count that is not a number reads as 0 and so matches only a file without param
    // nodes.
    if (size == nullptr)
        failure = " Invalid preset : no size node found.";
    else if (count == nullptr)
        failure = " Invalid preset : invalid size node format.";
    else if (std::atoi(std::string(XmlValue(count)).c_str()) != params)
        failure = " Invalid preset : inconsistent nb of param between size node and param nodes.";
    if (failure != nullptr)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, failure);
        mLastError = kCorrupted;
        return false;
    }
    outCount = params;
    return true;
}

// Only the exact flag "Factory" protects a preset; a missing or unknown flag makes it a user
// preset.
bool LocalPresetManager::IsFactory(const XmlNode* inRoot)
{
    const XmlNode* protection = inRoot->first_node("protection");
    const XmlAttribute* flag = protection != nullptr ? protection->first_attribute("flag") : nullptr;
    if (flag == nullptr)
        return false;
    const std::string_view value = XmlValue(flag);
    if (value == "Factory")
        return true;
    if (value != "User")
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Unkonwn protection flag. Set to User by default");
    return false;
}

// -- Parameters ----------------------------------------------------------------------------

void LocalPresetManager::AppendEntry(const ControlledEntry& inEntry)
{
    if (inEntry.mView == nullptr)
    {
        mParamList.push_back({inEntry.mParamId, true});
        return;
    }
    // Hidden parameters are still added to the list, only marked as not included. They must hold
    // their places, since the positions become the ids written in the file.
    bool included = true;
    if (mSaveOnlyShownTargets)
        if (SmartComponent* component = inEntry.mView->GetViewComponent())
            included = component->isShowing();
    // Unbound entries are counted too, so the priority position refers to the view's own entries
    // and not to the bound ones alone.
    int position = 0;
    for (const ParamControllerEntry& entry : inEntry.mView->GetEntries())
    {
        if (entry.mParamId != -1)
        {
            // The parameter goes to the front of the whole list, not of its view. With priority 1
            // and two views holding 10, 11 and 20, 21, the list grows as 10, then 11, 10, then 11,
            // 10, 20, and ends as 21, 11, 10, 20. Changing this order changes the meaning of ids
            // in files already saved.
            if (position == mPrioritaryParam)
                mParamList.insert(mParamList.begin(), {entry.mParamId, included});
            else
                mParamList.push_back({entry.mParamId, included});
        }
        ++position;
    }
}

// Fills mParamList, the working list that load and save share. Its order must come out the same
// for both, as a file identifies values by position.
bool LocalPresetManager::InitParamIdsFromTarget(std::uint64_t inTarget)
{
    if (inTarget >= mBlocks.size())
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Trying to set param ids from an out of bounds target");
        mLastError = kLoadSaveParameters;
        return false;
    }
    mParamList.clear();
    // When all targets are saved, the blocks follow each other in their XML order and inTarget
    // serves only for the bounds check above. A parameter present in two blocks appears twice.
    for (std::size_t block = 0; block < mBlocks.size(); ++block)
        if (mSaveAllTargets || block == inTarget)
            for (const ControlledEntry& entry : mBlocks[block])
                AppendEntry(entry);
    // Only parameters this action's binding holds, and that presets may keep
    // (or that hold a sample path), are stored.
    std::erase_if(mParamList, [this](const TargetParam& inParam) {
        const auto& entries = GetEntries();
        const auto bound =
            std::find_if(entries.begin(), entries.end(), [&inParam](const ParamControllerEntry& inEntry) {
                return inEntry.mParamId == inParam.mParamId && inEntry.mController != nullptr;
            });
        // Erasing closes the gaps, so the ids count only the parameters that remain. Making a
        // parameter storable or not therefore shifts the ids of those after it.
        if (bound == entries.end())
            return true;
        const auto* flags = dynamic_cast<const IParameterDescriptionFlags*>(bound->mController.get());
        return flags != nullptr && !flags->IsStorable() && !flags->IsPathData();
    });
    return true;
}

std::string LocalPresetManager::ValueText(std::int32_t inParamId)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    // Ordinary parameters are written as their normalized value, the form that ApplyValue expects
    // back.
    auto* data = AsDataParameter(controller);
    if (data == nullptr)
        return PrintF(controller.GetNormalizedValue());
    const std::vector<std::uint8_t> block = data->GetData();
    const auto* flags = dynamic_cast<const IParameterDescriptionFlags*>(&controller);
    if (flags != nullptr && flags->IsPathData())
    {
        const std::string text = TextOfBlock(block);
        // Paths are stored relative to the samples root so that they still work where the root is
        // elsewhere. With the root "/S/", "/S/kick.wav" becomes "kick.wav"; a path outside the
        // root is stored as empty text.
        return !mSamplesRoot.empty() && text.rfind(mSamplesRoot, 0) == 0 ? text.substr(mSamplesRoot.size())
                                                                         : std::string();
    }
    return juce::Base64::toBase64(block.data(), block.size()).toStdString();
}

// Does the reverse of ValueText and must accept the same three forms: number, relative path and
// Base64. inIndex serves only for the log message.
void LocalPresetManager::ApplyValue(std::size_t inIndex, std::int32_t inParamId, const std::string& inValue)
{
    IBoundParameterController& controller = GetParameterController(inParamId);
    auto* data = AsDataParameter(controller);
    if (data == nullptr)
    {
        // '.' is the point whatever the host's locale (strtod would read
        // "0.500000" as 0 under a comma locale).
        SetParamNormalizedValue(inParamId, static_cast<float>(ParseDoubleLikeStrtod(inValue)), true);
        return;
    }
    const auto* flags = dynamic_cast<const IParameterDescriptionFlags*>(&controller);
    if (flags != nullptr && flags->IsPathData())
    {
        std::string path = WithSlashes(inValue);
        // An empty path stays empty; with the root in front it would name the samples folder
        // instead of no sample.
        if (!path.empty())
            path = mSamplesRoot + path;
        path.resize(std::min(path.size(), kMaxSamplePathBytes));
        data->SetData(path.data(), path.size(), true);
        return;
    }
    // A failed decoding is logged but does not stop the load: the bytes obtained so far are used.
    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, juce::String::fromUTF8(inValue.c_str())))
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Error while reading preset (bad data for param index ",
                    inIndex, " - name ", controller.GetName(), ")");
    // The parameter receives a block of exactly its own size. If 5 bytes were decoded for a block
    // of 8, the last 3 are zero; bytes beyond the size are dropped.
    std::vector<std::uint8_t> bytes(data->GetDataSize(), 0);
    std::memcpy(bytes.data(), decoded.getData(), std::min(bytes.size(), decoded.getDataSize()));
    data->SetData(bytes.data(), bytes.size(), true);
}

void LocalPresetManager::SetLoading(int inValue)
{
    mLoadingSignal(inValue);
}

// -- Operations ----------------------------------------------------------------------------

bool LocalPresetManager::LoadValues(std::uint64_t inPresetIndex, std::uint64_t inTarget)
{
    // The list comes first because the ids in the file mean nothing without it, and an unknown
    // target fails before a file is opened.
    if (!InitParamIdsFromTarget(inTarget))
        return false;
    XmlRapidDocument document;
    std::string text;
    XmlNode* root = OpenPreset(GetPresetPathFromIdx(inPresetIndex), document, text);
    int count = 0;
    if (root == nullptr || !IsPresetValid(root, count))
        return false;
    // All values are read before one is applied, so a param without a value makes the load fail
    // with no parameter changed.
    std::vector<std::pair<std::size_t, std::string>> values;
    int position = 0;
    for (const XmlNode* param = root->first_node("param"); param != nullptr;
         param = param->next_sibling("param"), ++position)
    {
        const XmlAttribute* id = param->first_attribute("id");
        const XmlAttribute* value = param->first_attribute("value");
        if (value == nullptr)
            return false;
        // A param without an id takes its position in the file. Text that is not a number reads as
        // 0.
        const long long index = id != nullptr ? std::strtoll(std::string(XmlValue(id)).c_str(), nullptr, 10) : position;
        // A negative index names no parameter, like one beyond the list.
        values.emplace_back(index < 0 ? std::numeric_limits<std::size_t>::max() : static_cast<std::size_t>(index),
                            std::string(XmlValue(value)));
    }
    // The transaction starts only once the file has been read in full, so the failed reads above
    // return without leaving one open.
    const std::string presetName = GetPresetNameFromIdx(inPresetIndex);
    IUndoSystem* undo = mUndoGetter != nullptr ? mUndoGetter->GetUndoSystem() : nullptr;
    if (undo != nullptr)
        undo->BeginTransaction((mHistoryDescription.empty() ? "Load" : mHistoryDescription) + " " + presetName,
                               mReverseUndo);
    // Marks the parameters set from the file. For a list of 4 whose second was hidden when saved,
    // the file holds ids 0, 2 and 3. The reset loop below starts at 3, finds it marked and leaves
    // it alone; position 1 keeps its current value.
    std::vector<bool> written(mParamList.size(), false);
    for (std::size_t j = 0; j < values.size(); ++j)
        if (values[j].first < mParamList.size())
        {
            ApplyValue(j, mParamList[values[j].first].mParamId, values[j].second);
            written[values[j].first] = true;
        }
    // Parameters past the values read go back to their reset values, except
    // those a value of the file just set (a file saved without the hidden
    // targets places its values past its count).
    for (std::size_t k = values.size(); k < mParamList.size(); ++k)
    {
        if (written[k])
            continue;
        IBoundParameterController& controller = GetParameterController(mParamList[k].mParamId);
        // Data parameters have no normalized value to go back to here and keep their content.
        if (AsDataParameter(controller) != nullptr)
            continue;
        SetParamNormalizedValue(mParamList[k].mParamId, ResetNormalizedValue(controller), true);
    }
    mParamList.clear();
    SetTargetPresetName(inTarget, presetName);
    // The current target and index change only after a load that worked, so stepping to the next
    // or previous preset after a failure starts from the last one loaded.
    mCurrentTarget = inTarget;
    mCurrentPresetIdx = inPresetIndex;
    if (undo != nullptr)
        undo->EndTransaction(false);
    return true;
}

bool LocalPresetManager::LoadPreset(std::uint64_t inPresetIndex, std::uint64_t inTarget)
{
    // Setting parameters or sending the loading signal can lead back here. Such a nested call is
    // refused before mLastError is reset, so it does not disturb the running load.
    if (mIsLoading)
        return false;
    // Every way out of the load, an exception included, ends it.
    struct LoadScope
    {
        LocalPresetManager& mOwner;
        explicit LoadScope(LocalPresetManager& ioOwner) : mOwner(ioOwner)
        {
            // The preset manager is told before the signal goes out and, at the end, after it, so
            // whoever receives the signal finds the manager still marked as loading.
            if (mOwner.mPresetManager != nullptr)
                mOwner.mPresetManager->SetLocalPresetLoading(true);
            mOwner.mIsLoading = true;
            mOwner.SetLoading(1);
        }
        ~LoadScope()
        {
            // LoadValues returns early in several places without emptying the working list, so it
            // is emptied here for all of them.
            mOwner.mParamList.clear();
            // A load that succeeded still refuses another one while its end
            // is announced; a failed one is over before that.
            if (!mSucceeded)
                mOwner.mIsLoading = false;
            mOwner.SetLoading(0);
            mOwner.mIsLoading = false;
            if (mOwner.mPresetManager != nullptr)
                mOwner.mPresetManager->SetLocalPresetLoading(false);
        }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;
        // Stays false when LoadValues throws, so an exception is treated as a failed load.
        bool mSucceeded = false;
    } scope(*this);
    mLastError = kNoError;
    scope.mSucceeded = LoadValues(inPresetIndex, inTarget);
    return scope.mSucceeded;
}

bool LocalPresetManager::IsValidPresetName(const std::string& inName)
{
    // The name becomes a file name inside "User", a "/" in it naming one of
    // its sub-folders: no piece of it may lead out of that folder ("..", an
    // empty piece that would make the path absolute, the other separator).
    if (inName.empty() || inName.find('\\') != std::string::npos)
        return false;
    std::size_t start = 0;
    while (true)
    {
        // Walks the pieces between slashes. For "a/" the first piece is "a" and start becomes 2;
        // no slash is found from there, the second piece is empty and the name is refused.
        // "Bass/Deep" passes with two pieces.
        const std::size_t slash = std::min(inName.find('/', start), inName.size());
        const std::string_view piece = std::string_view(inName).substr(start, slash - start);
        if (piece.empty() || piece == "." || piece == "..")
            return false;
        if (slash == inName.size())
            return true;
        start = slash + 1;
    }
}

bool LocalPresetManager::SavePreset(const std::string& inName, std::uint64_t inTarget, bool inFailIfExists)
{
    mLastError = kNoError;
    if (!IsValidPresetName(inName))
    {
        mLastError = kInvalidFileName;
        return false;
    }
    // The error left by the list is replaced, so a save to an unknown target reports
    // kCouldNotCreate.
    if (!InitParamIdsFromTarget(inTarget))
    {
        mLastError = kCouldNotCreate;
        return false;
    }
    std::error_code error;
    fs::create_directories(mPresetPath / "User", error);
    const fs::path file = mPresetPath / "User" / (inName + "." + mExtension);
    // The state of the link itself is tested, so a symbolic link whose target is gone also counts
    // as existing. Without inFailIfExists an existing preset is replaced.
    if (inFailIfExists && fs::exists(fs::symlink_status(file, error)))
    {
        mLastError = kAlreadyExisting;
        mParamList.clear();
        return false;
    }
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    if (root == nullptr)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Error on creating XML document.");
        mLastError = kCouldNotCreate;
        mParamList.clear();
        return false;
    }
    AddXmlAttribute(document, AddXmlChildNode(document, "protection", root), "flag", "User");
    // Only included parameters are counted, because only they get a param node and IsPresetValid
    // refuses a file where the two numbers differ.
    const auto included = std::count_if(mParamList.begin(), mParamList.end(),
                                        [](const TargetParam& inParam) { return inParam.mIncluded; });
    AddXmlAttribute(document, AddXmlChildNode(document, "size", root), "nb-params", std::to_string(included));
    // The index runs over the full list and skips numbers for hidden parameters: with the second
    // of 4 hidden, nb-params is 3 and the ids are 0, 2 and 3.
    for (std::size_t i = 0; i < mParamList.size(); ++i)
        if (mParamList[i].mIncluded)
            AddParamElement(document, *root, i, mParamList[i].mParamId);
    mParamList.clear();
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    PrintXmlNode(text, root);
    // A sub-folder the name points into is not made: the file cannot be
    // created there.
    if (!fs::is_directory(file.parent_path(), error))
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Failed to save preset ", file.string());
        mLastError = kCouldNotCreate;
        return false;
    }
    // The text put in reason selects the error code below by its first words, so the wording used
    // by WriteFileAtomically and the two prefixes tested here must stay in step.
    std::string reason;
    if (!WriteFileAtomically(file, text, &reason))
    {
        // A file that cannot be made (a folder refusing it, a folder standing
        // at its path) is one that could not be created. Bytes that do not all
        // reach the disk (a full disk, a lost device) get their own code: the
        // save would otherwise be reported as done while the file is cut
        // short, and the old file, if any, is kept whole instead.
        const bool notMade = reason.rfind("cannot create", 0) == 0 || reason.rfind("rename failed", 0) == 0;
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE,
                    notMade ? " Failed to save preset " : " Failed to write preset ", file.string());
        mLastError = notMade ? kCouldNotCreate : kCouldNotWrite;
        ScanPresets();
        return false;
    }
    // The scan makes the new file appear in the user list, which may move the indices of the
    // presets sorted after it.
    ScanPresets();
    SetTargetPresetName(inTarget, inName);
    return true;
}

void LocalPresetManager::AddParamElement(XmlRapidDocument& ioDocument, XmlNode& ioRoot, std::size_t inIndex,
                                         std::int32_t inParamId)
{
    XmlNode* element = AddXmlChildNode(ioDocument, "param", &ioRoot);
    // The verbose attributes are there for people reading the file; loading uses only id and
    // value.
    if (mVerboseSave)
    {
        IBoundParameterController& controller = GetParameterController(inParamId);
        AddXmlAttribute(ioDocument, element, "param-name", controller.GetName());
        if (AsDataParameter(controller) == nullptr)
        {
            const std::vector<std::string> names = controller.GetDiscreteValueNames();
            const int index = controller.GetDiscreteIndex();
            // A discrete parameter is shown by the name of its current step. If the index has no
            // name, or the parameter is continuous, the displayed number is written instead.
            const std::string mapped =
                controller.IsDiscrete() && index >= 0 && static_cast<std::size_t>(index) < names.size()
                    ? names[static_cast<std::size_t>(index)]
                    : PrintF(controller.GetDisplayValue());
            AddXmlAttribute(ioDocument, element, "mapped-value", mapped);
        }
    }
    AddXmlAttribute(ioDocument, element, "id", std::to_string(inIndex));
    AddXmlAttribute(ioDocument, element, "value", ValueText(inParamId));
}

bool LocalPresetManager::RemovePreset(std::uint64_t inPresetIndex)
{
    mLastError = kNoError;
    const std::string path = GetPresetPathFromIdx(inPresetIndex);
    if (path.empty())
        return false;
    XmlRapidDocument document;
    std::string text;
    XmlNode* root = OpenPreset(path, document, text);
    // A file that cannot be read is left alone: nothing says it is the user's.
    if (root == nullptr)
        return false;
    // The flag inside the file decides, not the folder it is in, so a file marked "Factory" is
    // refused even from the User folder.
    if (IsFactory(root))
    {
        mLastError = kFactoryRemoval;
        return false;
    }
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return false;
    if (std::remove(path.c_str()) != 0)
    {
        CLog::Write(kLogCategory, kLogError, KYV_LOG_HERE, " Failed to remove preset ", path);
        return false;
    }
    // The presets after the removed one move down by one index.
    ScanPresets();
    return true;
}

bool LocalPresetManager::RemoveUserPreset(const std::string& inName)
{
    mLastError = kNoError;
    // Scanning first makes the search match the disk, and the index computed below is used before
    // the lists change again. inName must be the full list entry, sub-folder included.
    ScanPresets();
    const auto it = std::find(mUserPresets.begin(), mUserPresets.end(), inName);
    if (it == mUserPresets.end())
    {
        mLastError = kFileNotFound;
        return false;
    }
    // Turns the place in the user list into an overall index: with 3 factory presets, the second
    // user preset gives 3 + 1 = 4.
    return RemovePreset(mFactoryPresets.size() + static_cast<std::size_t>(it - mUserPresets.begin()));
}

std::string LocalPresetManager::GetErrorText(int inCode)
{
    // The error code is the index into this table, so the texts must keep the order of the codes,
    // and a new code needs a text at the same place.
    static const char* const kTexts[] = {"No error.",
                                         "Could not load/save parameters.",
                                         "File not found.",
                                         "Could not open file.",
                                         "Corrupted file.",
                                         "Could not read file.",
                                         "Preset already existing. Please choose another name.",
                                         "Could not create file.",
                                         "Invalid file name.",
                                         "Could not write in file.",
                                         "Removing factory presets is not allowed."};
    return inCode >= 0 && inCode < static_cast<int>(std::size(kTexts)) ? kTexts[inCode] : std::string();
}

std::string LocalPresetManager::GetErrorText() const
{
    return GetErrorText(mLastError);
}

void LocalPresetManager::SetTargetPresetName(std::uint64_t inTarget, const std::string& inName)
{
    if (inTarget >= mPresetNames.size())
        return;
    // The name is kept even for a block without a name parameter, so GetCurrentPresetName still
    // works for it.
    mPresetNames[inTarget] = inName;
    const std::int32_t id = inTarget < mNameParamIds.size() ? mNameParamIds[inTarget] : -1;
    if (id == -1)
        return;
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(id));
    if (data == nullptr || data->GetDataSize() == 0)
        return;
    // The zeros after a short name mark its end for TextOfBlock. A name longer than the block is
    // cut to its size: a block of 4 keeps "Bass" of "Bassline", with no zero byte.
    std::vector<std::uint8_t> bytes(data->GetDataSize(), 0);
    std::memcpy(bytes.data(), inName.data(), std::min(bytes.size(), inName.size()));
    data->SetData(bytes.data(), bytes.size(), false);
}

void LocalPresetManager::UpdateViewFromModel(int inParamId)
{
    // The test for -1 is needed because blocks without a name parameter hold -1 in mNameParamIds,
    // and the search below would match the first of them.
    if (mGuiHandlers.empty() || inParamId == -1)
        return;
    const auto it = std::find(mNameParamIds.begin(), mNameParamIds.end(), inParamId);
    if (it == mNameParamIds.end())
        return;
    const auto target = static_cast<std::size_t>(it - mNameParamIds.begin());
    auto* data = dynamic_cast<IDataParameterController*>(&GetParameterController(inParamId));
    // A name parameter that is not a data parameter gives an empty name.
    const std::string name = data != nullptr ? TextOfBlock(data->GetData()) : std::string();
    mPresetNames[target] = name;
    // The loop runs over a copy because a handler may add or remove handlers while it is called,
    // which would invalidate iteration over the member itself.
    for (GuiHandler* handler : std::vector(mGuiHandlers))
        handler->OnPresetNameChanged(target, name);
}

} // namespace Vorlake::JuceVorlakeLib
