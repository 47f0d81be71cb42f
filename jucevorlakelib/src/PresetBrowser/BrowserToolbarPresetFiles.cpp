// The preset toolbar's export and import: the current preset or one bank into
// one archive, and preset archives, playlist files and classic FM voice files
// into the database, with the message popup telling the user what happens.
#include "PresetBrowser/BrowserToolbarPreset.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "Preset/InstrumentCatalog.h"
#include "Preset/PresetBank.h"
#include "Preset/PresetLocations.h"
#include "Preset/PresetManagerHelpers.h"
#include "PresetBrowser/BankArchiveImport.h"
#include "PresetBrowser/Database.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "SoundDesignManager/SDExportBundle.h"
#include "widgets/toplevel/ATopLevelComponent.h"

#include "basictools/Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <locale>
#include <optional>
#include <set>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kPresetCategory = "preset";
constexpr const char* kPlaylistCategory = "playlist";
constexpr int kWaitKind = 6;
constexpr int kImportKind = 3;
constexpr int kWarningKind = 5;
// The icon font's "i" in a circle. The generic kinds show the notice of an
// error (an exclamation mark): over "exported" or "imported" it tells the user
// the operation failed, and they would export or import again.
constexpr juce::juce_wchar kInformationGlyph = 0xE90F;
constexpr const char* kImportError = kImportErrorText;

// The catalogue's multi-instrument preset: any single preset may be loaded into it.
constexpr std::int32_t kMultiInstrument = 60;

BrowserToolbarPreset::FileChooserProvider& Provider()
{
    static BrowserToolbarPreset::FileChooserProvider provider;
    return provider;
}

std::string GenericPath(const std::string& inPath)
{
    return PresetPathToGenericUtf8(PresetPathFromUtf8(inPath));
}

// Upper case character by character in the program's global locale.
std::string UpperCase(const std::string& inText)
{
    const std::locale locale;
    std::string upper = inText;
    for (char& c : upper)
        c = std::toupper(c, locale);
    return upper;
}

// "Default" from the factory bank "Factory": how the export names a preset.
std::string NamedPreset(const PresetDataId& inId)
{
    return "\"" + inId.mName + "\" from the " + (inId.mFactory ? "factory" : "user") + " bank \"" + inId.mPack + "\"";
}

// "Factory" or "User", as the export titles place a preset.
std::string LocationOf(const PresetDataId& inId)
{
    return inId.mFactory ? "Factory" : "User";
}

std::string JoinNames(const std::vector<std::string>& inNames)
{
    std::string joined;
    for (const std::string& name : inNames)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

// The located prefix of an import failure, named after the operation the
// user started ("Import") whichever route the file took.
CLogLocation ImportHere(int inLine)
{
    return {__FILE__, inLine, "Import"};
}

bool SameExtension(const std::string& inA, const std::string& inB)
{
    return !inB.empty() && inA.size() == inB.size() && UpperCase(inA) == UpperCase(inB);
}
} // namespace

void BrowserToolbarPreset::SetFileChooserProvider(FileChooserProvider inProvider)
{
    Provider() = std::move(inProvider);
}

// -- The message popup ---------------------------------------------------------------------------

void BrowserToolbarPreset::ShowWaitingPopup(int inKind, const std::string& inTitle, const std::string& inMessage,
                                            bool inLocked)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(inKind);
    if (!inTitle.empty())
        popup->SetTitleText(inTitle);
    if (popup->GetMessagePart() != nullptr)
        popup->GetMessagePart()->setVisible(true);
    popup->SetMessageText(inMessage);
    // Only a label while the files are written or read: it does nothing.
    popup->SetButton(
        0, "Please wait", [] { return false; }, false);
    popup->HideButton(0);
    if (inLocked)
        popup->SetOptions(popup->GetOptions() &
                          ~(ATopLevelComponent::kCloseOnClick | ATopLevelComponent::kCloseOnEscape));
    popup->OpenComponent();
}

void BrowserToolbarPreset::ShowErrorPopup(const std::string& inMessage)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kErrorKind);
    popup->SetMessageText(inMessage);
    popup->OpenComponent();
}

void BrowserToolbarPreset::MarkSuccess(const std::string& inMessage)
{
    if (MessagePopup* popup = GetMessagePopup())
        popup->SetIconText(juce::String::charToString(kInformationGlyph).toStdString());
    // What was imported or exported where, for whoever reads the log later.
    CLog::Write(kPresetCategory, kLogNotice, inMessage);
}

void BrowserToolbarPreset::CloseMessagePopup()
{
    if (MessagePopup* popup = GetMessagePopup())
        popup->CloseComponent();
}

void BrowserToolbarPreset::ShowMessage(const std::string& inTitle, const std::string& inMessage)
{
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr)
        return;
    popup->SetType(kWaitKind);
    popup->SetTitleText(inTitle);
    if (!inMessage.empty() && popup->GetMessagePart() != nullptr)
        popup->GetMessagePart()->setVisible(true);
    popup->SetMessageText(inMessage);
    popup->OpenComponent();
}

// -- File dialogs --------------------------------------------------------------------------------

std::vector<std::string> BrowserToolbarPreset::ChooseFiles(const std::string& inTitle, const juce::File& inStart,
                                                           const std::string& inPatterns, bool inSave, bool inMultiple)
{
    const std::string patterns =
        inPatterns.find_first_not_of(" \t;") == std::string::npos ? std::string("*") : inPatterns;
    const std::string start = inStart.getFullPathName().toStdString();
    std::vector<std::string> chosen;
    if (const FileChooserProvider provider = Provider())
        chosen = provider(inTitle, start, patterns, inSave, inMultiple);
#if JUCE_MODAL_LOOPS_PERMITTED
    else
    {
        juce::FileChooser chooser(juce::String::fromUTF8(inTitle.c_str()), inStart,
                                  juce::String::fromUTF8(patterns.c_str()), true);
        const int flags = inSave ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles |
                                       juce::FileBrowserComponent::warnAboutOverwriting
                                 : juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
                                       (inMultiple ? juce::FileBrowserComponent::canSelectMultipleItems : 0);
        if (chooser.showDialog(flags, nullptr))
            for (const juce::File& file : chooser.getResults())
                chosen.push_back(file.getFullPathName().toStdString());
    }
#endif
    // Every confirmed dialog moves the next one to the chosen file's folder,
    // also when what follows is refused.
    if (!chosen.empty())
        mLastFolder = juce::File(juce::String::fromUTF8(chosen.front().c_str())).getParentDirectory();
    return chosen;
}

// -- Export --------------------------------------------------------------------------------------

juce::File BrowserToolbarPreset::StartingFolder()
{
    // A home without a documents folder (a fresh account, a server) would
    // offer a folder that is not there, and the export would fail on it:
    // the nearest folder that exists takes its place.
    juce::File folder = mLastFolder;
    while (!folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    if (!folder.isDirectory())
        folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    return folder;
}

juce::File BrowserToolbarPreset::DefaultExportFile(const std::string& inStem)
{
    // The offered name carries the archive's extension: this toolkit's
    // dialogs add none to a typed name, and an archive without it is hidden
    // by the import dialog's patterns, so the user could not import it back.
    const std::string extension = SoundDesignManager::BankFileExtensionOf(Controller());
    return StartingFolder().getChildFile(juce::String::fromUTF8((inStem + "." + extension).c_str()));
}

void BrowserToolbarPreset::ExportPreset()
{
    Controller();
    if (mPresetManager == nullptr)
        return;
    const PresetData& current = mPresetManager->GetCurrentPreset();
    const auto [instrument, part] = current.GetPartInstrument();
    (void)part;
    const juce::File start = DefaultExportFile(InstrumentCatalog::GetName(static_cast<std::uint32_t>(instrument)) +
                                               "_Preset_" + current.mId.mName + "_" + GetTimeStamp());
    std::vector<PresetData> presets{current};
    const std::string named = NamedPreset(current.mId);
    ShowWaitingPopup(kWaitKind, "Export Preset", "Exporting , please wait . . .", false);
    const std::string title =
        "Export Preset " + LocationOf(current.mId) + "\\" + current.mId.mPack + "\\" + current.mId.mName;
    const std::vector<std::string> chosen = ChooseFiles(title, start, Controller().mPresetFileWildcard, true, false);
    if (chosen.empty())
    {
        CloseMessagePopup();
        return;
    }
    ExportPresets(chosen.front(), presets, "The preset " + named, "An error occured while exporting the preset(s).");
}

void BrowserToolbarPreset::ExportBank(const std::string& inBank)
{
    PresetBrowserController& controller = Controller();
    if (mPresetManager == nullptr)
        return;
    const juce::File start =
        DefaultExportFile(InstrumentCatalog::GetFullName(static_cast<std::uint32_t>(kInstrumentId), true) + "_Bank_" +
                          inBank + "_" + GetTimeStamp());
    const std::string named = "\"" + inBank + "\"";
    ShowWaitingPopup(kWaitKind, "Export Bank", "Exporting, please wait . . .", false);
    // The location is the current preset's, not the exported bank's.
    const std::string title = "Export Bank " + LocationOf(mPresetManager->GetCurrentPreset().mId) + "\\" + inBank;
    const std::vector<std::string> chosen = ChooseFiles(title, start, controller.mPresetFileWildcard, true, false);
    if (chosen.empty())
    {
        CloseMessagePopup();
        return;
    }
    // A factory bank leaves the program only in the sound-design mode.
    const int origin = mPresetManager->IsSoundDesignMode() ? 2 : 1;
    std::vector<PresetData> presets;
    const std::vector<PresetDataId> ids = controller.GetPresetsByTypesAndPacks(
        PresetBrowserController::kAnyMode, inBank, origin, "", kInstrumentId, "", {}, false);
    // A library that could not be read is no empty bank: nothing is written,
    // where an archive of "0 presets" would be reported as exported.
    if (controller.LastListFailed())
    {
        ShowErrorPopup("The presets of the bank " + named + " could not be read from the preset library (" +
                       controller.GetDatabasePath() + "): nothing was exported.");
        return;
    }
    for (const PresetDataId& id : ids)
        if (IPresetManager::ReadForExportResult read = mPresetManager->ReadPresetForExport(id); read.mValid)
            presets.push_back(std::move(read.mPreset));
    const std::size_t count = presets.size();
    ExportPresets(chosen.front(), presets,
                  "The bank " + named + " (" + std::to_string(count) + (count == 1 ? " preset)" : " presets)"),
                  "An error occured while exporting the bank.");
}

std::string BrowserToolbarPreset::DescribeWhatStaysBehind(const std::vector<PresetData>& inPresets)
{
    // The archive holds the presets (their like with them), their samples
    // and the bank's image; tags and playlists live in this library only.
    std::vector<std::string> tags;
    PresetBrowserController* controller = FindController();
    if (PresetBrowserModel* model = controller != nullptr ? controller->GetUsableModel() : nullptr)
    {
        std::vector<std::string> paths;
        for (const PresetData& preset : inPresets)
            if (std::string path = model->GetPresetFilePath(preset.mId, true); !path.empty())
                paths.push_back(std::move(path));
        const std::set<std::string> carried =
            paths.empty() ? std::set<std::string>() : model->GetTagNamesOfPresets(paths);
        for (const TagRecord& tag : model->GetTags(false))
            if (carried.count(tag.mName) != 0)
                tags.push_back(tag.mDisplayName);
    }
    const std::string stays = "tags and playlists stay in this library; the likes go with the presets";
    if (tags.empty())
        return "T" + stays.substr(1) + ".";
    return std::string("Not in the archive: the tag") + (tags.size() == 1 ? " " : "s ") + JoinNames(tags) + " (" +
           stays + ").";
}

void BrowserToolbarPreset::ExportPresets(const std::string& inPath, std::vector<PresetData>& ioPresets,
                                         const std::string& inNamed, const std::string& inFailure)
{
    // Read before the export, which turns factory presets into user ones.
    const std::string behind = DescribeWhatStaysBehind(ioPresets);
    std::pair<bool, std::string> result{false, {}};
    try
    {
        // The archive replaces a file already there only once it is complete.
        result = mPresetManager->AddPresetFilesToExport(PresetPathFromUtf8(inPath), ioPresets);
    }
    // A writer that throws (a full disk, a name the system refuses) is a
    // failed export the user is told of: out of this menu's callback the
    // exception would end the host, with the popup left at "Please wait".
    catch (const std::exception& error)
    {
        CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, "export to ", inPath, " failed: ", error.what());
    }
    if (result.first)
    {
        // Said, with where the file went, rather than the popup closing
        // without a word: the dialog may have moved to another folder, and
        // the user, who takes the archive to another computer next, would
        // have to search the disk for it, with no sign the export had ended.
        const std::string message = inNamed + " was exported to " + GenericPath(inPath) + ".\n" + behind;
        ShowMessage("Exported", message);
        MarkSuccess(message);
        return;
    }
    ShowErrorPopup(result.second.empty() ? inFailure : result.second);
}

// -- Import --------------------------------------------------------------------------------------

std::string BrowserToolbarPreset::BuildImportPatterns(const std::string& inPatterns)
{
    // Every kind of file the import takes is listed, or the user cannot find
    // by browsing what the export has just written: the playlists, the
    // preset files, the archives the export writes (under their extension,
    // and under the names a user gives an archive by hand) and the voice files.
    std::vector<std::string> patterns;
    const auto add = [&patterns](const std::string& inPattern) {
        const bool blank = inPattern.find_first_not_of("*. \t") == std::string::npos;
        const bool known = std::any_of(patterns.begin(), patterns.end(), [&inPattern](const std::string& inKnown) {
            return SameExtension(inKnown, inPattern);
        });
        if (!blank && !known)
            patterns.push_back(inPattern);
    };
    std::string playlist;
    if (PresetBrowserController* controller = FindController())
    {
        if (PlaylistController* playlists = controller->GetPlaylistController())
            playlist = playlists->GetExportExtension();
        add("*." + SoundDesignManager::BankFileExtensionOf(*controller));
    }
    for (const char* archive : {"*.kyvbank", "*.kyvpreset", "*.zip"})
        add(archive);
    add("*" + playlist);
    std::size_t begin = 0;
    while (begin <= inPatterns.size())
    {
        const std::size_t end = std::min(inPatterns.find(';', begin), inPatterns.size());
        add(inPatterns.substr(begin, end - begin));
        begin = end + 1;
    }
    if (mPresetManager != nullptr && mPresetManager->HasVoiceConvertor())
        add("*.syx");
    std::string joined;
    for (const std::string& pattern : patterns)
        joined += (joined.empty() ? "" : ";") + pattern;
    return joined;
}

BrowserToolbarPreset::ImportRoute BrowserToolbarPreset::RouteOfImport(const std::string& inPath,
                                                                      const std::string& inPlaylistExtension,
                                                                      const std::string& inBackupExtension)
{
    const std::string extension = PresetPathToUtf8(PresetPathFromUtf8(inPath).extension());
    if (SameExtension(extension, ".syx"))
        return ImportRoute::Voices;
    if (SameExtension(extension, inPlaylistExtension))
        return ImportRoute::Playlist;
    if (SameExtension(extension, "." + inBackupExtension))
        return ImportRoute::Backup;
    return ImportRoute::Archive;
}

void BrowserToolbarPreset::OpenImportChooser(const std::string& inPatterns)
{
    PresetBrowserController& controller = Controller();
    const std::string patterns = BuildImportPatterns(inPatterns);
    // The popup cannot be dismissed while files are read (the waiting popup
    // clears both of its closing flags).
    ShowWaitingPopup(kImportKind, "", "Importing, please wait . . .", true);
    const bool several = mPresetManager != nullptr && mPresetManager->IsSoundDesignMode();
    const std::vector<std::string> chosen = ChooseFiles("Import", StartingFolder(), patterns, false, several);
    if (chosen.empty())
    {
        CloseMessagePopup();
        return;
    }
    StartImportSession();
    bool all = true;
    {
        // The files' imports leave the question of a waiting load to the
        // chooser, which asks it once over its success message.
        const juce::ScopedValueSetter<bool> session(mImportSessionOpen, true);
        for (const std::string& path : chosen)
        {
            mLastFolder = juce::File(juce::String::fromUTF8(path.c_str())).getParentDirectory();
            all = Import(path) && all;
        }
    }
    if (!all)
    {
        // No question over an error message: the current sound stays.
        mImportLoadToConfirm.reset();
        return;
    }
    const std::string message = ImportSuccessMessage();
    if (mImportLoadToConfirm)
    {
        AskToLoadImportedPreset(controller, message);
        return;
    }
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->SetType(kImportKind);
        popup->SetMessageText(message);
    }
    MarkSuccess(message);
    ShowImportResult(controller);
}

void BrowserToolbarPreset::AskToLoadImportedPreset(PresetBrowserController& ioController, const std::string& inMessage)
{
    const ImportLoadToConfirm pending = *mImportLoadToConfirm;
    mImportLoadToConfirm.reset();
    MessagePopup* popup = GetMessagePopup();
    if (popup == nullptr || mPresetManager == nullptr)
    {
        // Nobody to ask: the unsaved sound is kept, the preset only imported.
        ioController.RefreshPresetList(true, true);
        return;
    }
    const std::string current = mPresetManager->GetCurrentPreset().mId.mName;
    popup->SetType(kWarningKind);
    popup->SetMessageText(inMessage + "\n\"" + pending.mName + "\" is in the bank \"" + pending.mBank +
                          "\". Load it now? Your changes to \"" + current +
                          "\" are not saved: loading it replaces them.");
    // Keeping the edited sound is the first button, the one a hurried
    // answer takes.
    popup->SetButton(
        1, "Load",
        [this, pending] {
            if (mPresetManager != nullptr)
                mPresetManager->PostLoad(pending.mRequest);
            mImportSuccessful();
            return true;
        },
        true);
    ShowImportResult(ioController, "Keep Current");
}

void BrowserToolbarPreset::ShowImportResult(PresetBrowserController& ioController, const std::string& inOkLabel)
{
    // "Ok" tells the editor that presets came in; the list shows them at once.
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->SetButton(
            0, inOkLabel,
            [this] {
                mImportSuccessful();
                return true;
            },
            true);
        popup->OpenComponent();
    }
    ioController.RefreshPresetList(true, true);
}

void BrowserToolbarPreset::StartImportSession()
{
    mImportNotes.clear();
    mImportedPresets.clear();
    mImportLoadToConfirm.reset();
}

std::string BrowserToolbarPreset::ImportSuccessMessage() const
{
    // Where the presets went (the banks they were put in, renamed when a
    // bank of that name was there) and the notes of the import: without them
    // a user whose bank came in as "Pads_1" would look for it under "Pads".
    std::string message = "Presets imported successfully.";
    if (const std::string where = DescribeImportedPresets(mImportedPresets); !where.empty())
        message += "\n" + where;
    for (const std::string& note : mImportNotes)
        message += "\n" + note;
    return message;
}

bool BrowserToolbarPreset::Import(const std::string& inPath)
{
    if (mImportSessionOpen)
        return ImportFile(inPath);
    // On its own, an import is its own session: the load of a single
    // imported preset over unsaved changes is asked here and now. Left for a
    // chooser that never comes, it would neither load nor be asked, and the
    // import would end with the preset not loaded and no sign of why.
    PresetBrowserController& controller = Controller();
    StartImportSession();
    const bool result = ImportFile(inPath);
    if (result && mImportLoadToConfirm)
        AskToLoadImportedPreset(controller, ImportSuccessMessage());
    mImportLoadToConfirm.reset();
    return result;
}

bool BrowserToolbarPreset::ImportFile(const std::string& inPath)
{
    PresetBrowserController& controller = Controller();
    std::string playlistExtension;
    if (PlaylistController* playlists = controller.GetPlaylistController())
        playlistExtension = playlists->GetExportExtension();
    switch (RouteOfImport(inPath, playlistExtension, controller.mBackupExtension))
    {
        case ImportRoute::Voices:
            return ImportVoiceFile(inPath);
        case ImportRoute::Playlist:
            return ImportPlaylistFile(inPath);
        case ImportRoute::Backup:
            ImportBackup(inPath);
            // The route puts no message up: the waiting popup, which has no
            // button and ignores Escape and clicks, would stay over the
            // editor for good.
            if (MessagePopup* popup = GetMessagePopup())
                if (SmartComponent* wait = popup->GetButtonSlot(0).mButton; wait == nullptr || !wait->isVisible())
                    CloseMessagePopup();
            return false;
        case ImportRoute::Archive:
            break;
    }
    return ImportArchive(inPath);
}

bool BrowserToolbarPreset::ImportVoiceFile(const std::string& inPath)
{
    std::vector<PresetData> presets;
    const std::filesystem::path file = PresetPathFromUtf8(inPath);
    std::error_code error;
    // The refusal names the file and what is wrong with it.
    std::string reason = "no voice could be read from it";
    if (mPresetManager == nullptr)
        reason = "no preset manager";
    else if (!std::filesystem::is_regular_file(file, error))
        reason = "no such file";
    else
    {
        try
        {
            mPresetManager->ImportClassicVoiceFile(file, presets, PresetPathToUtf8(file.parent_path().filename()));
        }
        catch (const std::exception& failure)
        {
            CLog::Write(kPresetCategory, kLogError, KYV_LOG_HERE, kImportError, inPath, " : ", failure.what());
            presets.clear();
            reason = failure.what();
        }
    }
    if (presets.empty())
    {
        // The file and the reason under the message: the user cannot tell a
        // file that is gone from one of another kind or a damaged one.
        ShowMessage("Error", "The Sysex file could not be converted.\n" + GenericPath(inPath) + ": " + reason);
        return false;
    }
    for (const PresetData& preset : presets)
        mImportedPresets.push_back(preset.mId);
    return true;
}

bool BrowserToolbarPreset::ImportPlaylistFile(const std::string& inPath)
{
    PlaylistController* playlists = Controller().GetPlaylistController();
    if (playlists != nullptr && playlists->ImportAndWait(PresetPathToWide(PresetPathFromUtf8(inPath))))
        return true;
    ShowErrorPopup(kImportError + GenericPath(inPath));
    CLog::Write(kPlaylistCategory, kLogError, ImportHere(__LINE__), kImportError, inPath);
    return false;
}

bool BrowserToolbarPreset::ImportArchive(const std::string& inPath)
{
    PresetBrowserController& controller = Controller();
    BankArchiveImport outcome = ImportBankArchive(mPresetManager, inPath);
    const std::vector<PresetData>& presets = outcome.mImported;
    for (const PresetData& preset : presets)
        mImportedPresets.push_back(preset.mId);
    try
    {
        if (outcome.mRead && !presets.empty() && mPresetManager != nullptr)
        {
            if (mUpdateFiltersAfterImport)
            {
                std::vector<std::string> banks;
                for (const PresetData& preset : presets)
                    banks.push_back(preset.mId.mPack);
                SmartFilledController* packs = controller.GetFilterController(SearchFilters::FilterBanks);
                if (packs != nullptr)
                    packs->SetSelectedNames(banks, true);
                // The browser names the bank also without a Banks filter to
                // select it in (no image is known then).
                if (mBrowser != nullptr)
                {
                    mBrowser->mSetBankName(banks.front());
                    mBrowser->mSetBankImage(packs != nullptr ? packs->GetEntryImagePath(banks.front()) : std::string());
                }
            }
            if (presets.size() == 1)
            {
                const PresetData& single = presets.front();
                const std::int32_t currentInstrument = mPresetManager->GetCurrentPreset().mId.mInstrumentId;
                if (currentInstrument == kMultiInstrument || currentInstrument == single.mId.mInstrumentId)
                {
                    // Where the import has just written it.
                    const std::filesystem::path root = mPresetManager->GetPresetFilesFolder() /
                                                       PresetPathFromUtf8(InstrumentCatalog::GetFullName(
                                                           static_cast<std::uint32_t>(single.mId.mInstrumentId), true));
                    PresetLoadRequest request;
                    request.mPath = PresetPathToWide(single.mId.GetFilePath(root, mPresetManager->IsSoundDesignMode()));
                    request.mInstrumentId = currentInstrument;
                    request.mAsync = 0;
                    // Changes not saved are not replaced unasked: the
                    // chooser's message asks first (Ctrl+Z would bring them
                    // back, but nothing tells the user so).
                    if (mPresetManager->IsModified())
                        mImportLoadToConfirm = ImportLoadToConfirm{request, single.mId.mName, single.mId.mPack};
                    else
                        mPresetManager->PostLoad(request);
                }
                else
                {
                    // Kept in the database, only not loaded: the user is told so
                    // rather than shown an import error, which would have them
                    // import it again into a second bank ("<bank>_1").
                    mImportNotes.push_back("\"" + single.mId.mName + "\" was imported into the bank \"" +
                                           single.mId.mPack + "\" but not loaded: it belongs to another instrument.");
                }
            }
        }
    }
    catch (const std::exception& error)
    {
        CLog::Write(kPresetCategory, kLogError, ImportHere(__LINE__), kImportError, inPath, " : ", error.what());
        outcome.mRead = false;
    }
    if (!outcome.mRead)
        ShowMessage("Error", kImportError + GenericPath(inPath));
    if (outcome.mFailed.empty() && outcome.mRefusedFiles.empty())
        return outcome.mRead;

    const std::string details = outcome.Details();
    if (MessagePopup* popup = GetMessagePopup())
    {
        popup->SetType(kErrorKind);
        std::string message = outcome.Headline(GenericPath(inPath));
        if (SmartComponent* field = popup->GetDetails())
        {
            field->SetText(details);
            field->setVisible(!details.empty());
        }
        else
        {
            // A popup without a details field: the list goes into the message,
            // or the user would never learn what was not imported.
            message += "\n" + details;
        }
        popup->SetMessageText(message);
    }
    ShowImportResult(controller);
    return false;
}

} // namespace Vorlake::JuceVorlakeLib
