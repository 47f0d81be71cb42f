/*
 * Shows the current file's name in a box and opens a menu of files and file actions when clicked.
 * Create turns the XML child elements into mEntries, an ordered list that scanning, menu building
 * and the choice of a save folder all walk later. A choice goes to SelectFile: the plain browser
 * applies it at once through ApplySelectedFile, while the controlled variant writes it to a data
 * parameter and applies it when UpdateViewFromModel reports that parameter. Scans refill
 * mKnownFiles, the ordered paths that "prev" and "next" step through. Saving only raises the
 * SaveFile signal with a path; writing the file is left to whoever listens.
 */
#include "widgets/display/MiniFileBrowser.h"

#include "DeclarativeUI/Builder/BuilderBases.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "NameValidator.h"
#include "Preset/PresetValidation.h"
#include "Samples/ISamplesManager.h"
#include "dialogs/XmlPopups.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"
#include "basictools/TextEncoding.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace fs = std::filesystem;

namespace
{
// Shared by all browsers and built on first use. While it is empty, OpenFile falls back to the
// toolkit's chooser.
MiniFileBrowser::FileChooserProvider& ChooserProvider()
{
    static MiniFileBrowser::FileChooserProvider provider;
    return provider;
}

std::string Generic(const fs::path& inPath)
{
    return PathToGenericUtf8(inPath);
}

// The overload with an error code does not throw on a path that cannot be examined; such a path
// counts as missing.
bool Exists(const fs::path& inPath)
{
    std::error_code error;
    return fs::exists(inPath, error);
}

std::string Lower(std::string inText)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which the bytes of non-ASCII characters would be where char is signed.
    std::transform(inText.begin(), inText.end(), inText.begin(),
                   [](unsigned char inChar) { return static_cast<char>(std::tolower(inChar)); });
    return inText;
}

// Drops the folder and the last extension only: "a/Pad.v2.vel" gives "Pad.v2".
std::string StemOf(const std::string& inPath)
{
    return fs::u8path(inPath).stem().string();
}
} // namespace

void MiniFileBrowser::SetFileChooserProvider(FileChooserProvider inProvider)
{
    ChooserProvider() = std::move(inProvider);
}

MiniFileBrowser::MiniFileBrowser(const std::string& inName) : ComboboxView(inName) {}

// Brings a filter piece to the form ScanFolder compares with, a lower-case extension with its dot:
// "*.VEL" and ".vel" both give ".vel".
std::string MiniFileBrowser::ReduceExtension(const std::string& inPiece)
{
    // ".vel" is the extension itself, as "*.vel" gives it: the path library
    // reads a lone ".vel" as a hidden file's name with no extension, and the
    // browser would then list none of the ".vel" files.
    const fs::path piece = fs::u8path(inPiece);
    const std::string name = piece.filename().string();
    // The size test keeps out "." and the search for a second dot keeps out "..", which the path
    // library also reports as having no extension.
    if (piece.extension().empty() && name.size() > 1 && name[0] == '.' && name.find('.', 1) == std::string::npos)
        return Lower(name);
    return Lower(piece.extension().string());
}

std::string MiniFileBrowser::SaveAsRefusal(const std::string& inName)
{
    // Code 6 gets this class's own text, the other codes the general message. ConfirmSaveAs takes
    // an empty result as consent.
    const std::int32_t code = CheckNameValidity(inName);
    if (code == 6)
        return kRefusedPathText;
    return GetNameValidityMessage("file", code);
}

// -- Creation -----------------------------------------------------------------------------------

std::unique_ptr<SmartComponent> MiniFileBrowser::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                        const std::string& inName)
{
    BuilderShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    // Base for the folder entries marked is-sample-path; the others start from the resources
    // folder.
    const std::string samplesFolder =
        shared.mSamplesManager != nullptr ? shared.mSamplesManager->GetSamplesFolder() : std::string();
    // Has to be filled before the entries are read, since save_as may take its extension from
    // here. "*.vel;*.WAV" gives ".vel" and ".wav". An empty list means that ScanFolder lets every
    // extension through.
    std::vector<std::string> extensions;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("extension", &inNode, style))
    {
        std::vector<std::string> pieces;
        SplitString(shared.ExpandConstants(std::string(XmlValue(attribute))), pieces, ";", false);
        for (const std::string& piece : pieces)
            extensions.push_back(ReduceExtension(piece));
    }
    std::vector<Entry> entries;
    // These two helpers read the child element alone, with no style node behind it.
    auto text = [&](const XmlNode& inSub, const char* inName, const std::string& inDefault) {
        const XmlAttribute* attribute = inSub.first_attribute(inName);
        return attribute != nullptr ? shared.ExpandConstants(std::string(XmlValue(attribute))) : inDefault;
    };
    auto flag = [&](const XmlNode& inSub, const char* inName) {
        return XMLUtils::GetBoolAttribute(inName, &inSub, nullptr, false);
    };
    for (const XmlNode* sub = inNode.first_node(); sub != nullptr; sub = sub->next_sibling())
    {
        const std::string tag(XmlName(sub));
        // Not a menu entry. Without this skip it would reach the default case below and throw.
        if (tag == "multiple_params")
            continue;
        Entry entry;
        // The hash is also used in the case labels, so it has to be computable at compile time.
        // Two known tags with the same hash would not compile, as duplicate labels are refused.
        switch (TagHash(tag))
        {
            case TagHash("folder"):
            {
                const XmlAttribute* path = sub->first_attribute("path");
                if (path == nullptr)
                    XMLUtils::ThrowRequiredAttribute("path", {});
                const fs::path base =
                    fs::u8path(flag(*sub, "is-sample-path") ? samplesFolder : shared.mResourcesFolder);
                // The path library's "/" drops the base when the right side is absolute, so an
                // absolute path attribute is used as it stands.
                const fs::path folder = base / fs::u8path(shared.ExpandConstants(std::string(XmlValue(path))));
                entry.mKind = kFolder;
                entry.mText = Generic(folder);
                entry.mFlags = (flag(*sub, "is-read-only") ? kReadOnly : 0) |
                               (flag(*sub, "create-if-doesnt-exist") ? kCreateIfMissing : 0) |
                               (flag(*sub, "dont-show-in-list") ? kHidden : 0);
                std::error_code error;
                const fs::file_status status = fs::status(folder, error);
                // A folder that may be created is neither checked nor made here; AddFolderToMenu
                // makes it when the menu is built. Any other folder must already be there, so that
                // a wrong path stops the loading instead of giving an empty menu.
                if ((entry.mFlags & kCreateIfMissing) == 0)
                {
                    // The type "none" is what the status call returns when it fails for a reason
                    // other than a missing path.
                    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::none)
                        KYV_THROW("MiniFileBrowser : folder path ", entry.mText,
                                  " doesn't exist. Add create-if-doesnt-exist=\"1\" to this node to force creating the "
                                  "folder at runtime.");
                    if (status.type() != fs::file_type::directory)
                        KYV_THROW("MiniFileBrowser : folder path ", entry.mText, " is not a directory.");
                }
                break;
            }
            case TagHash("separator"):
                entry.mKind = kSeparator;
                break;
            case TagHash("save"):
                entry.mKind = kSave;
                entry.mText = text(*sub, "text", "Save");
                break;
            case TagHash("save_as"):
                entry.mKind = kSaveAs;
                entry.mText = text(*sub, "text", "Save as...");
                // With exactly one extension the new file can only get that one, and the element's
                // own attribute is not looked at. With none or several the choice would be open,
                // so the attribute is required.
                if (extensions.size() == 1)
                    entry.mExtension = extensions.front();
                else
                {
                    if (sub->first_attribute("extension") == nullptr)
                        XMLUtils::ThrowRequiredAttribute("extension", {});
                    entry.mExtension = ReduceExtension(text(*sub, "extension", ""));
                }
                break;
            case TagHash("delete"):
                entry.mKind = kDelete;
                entry.mText = text(*sub, "text", "Delete");
                break;
            case TagHash("open"):
                entry.mKind = kOpen;
                entry.mText = text(*sub, "text", "Open...");
                break;
            default:
                // An unknown element stops the creation instead of silently leaving a gap in the
                // menu.
                KYV_THROW("MiniFileBrowser : invalid sub-node ", tag);
        }
        entries.push_back(entry);
    }
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    std::unique_ptr<MiniFileBrowser> browser;
    // Picks the variant. A list of ids with titles is passed on as it is. A single id is rewritten
    // as a list of one titled "file-path", so that the controlled class needs to know only the
    // list form. With neither, the browser is unbound and keeps its choice to itself.
    if (!record.mParamIds.empty() && !record.mTitles.empty())
        browser = std::make_unique<MiniFileBrowserControlled>(inName, &ioBuilder, record);
    else if (record.mParamId >= 0)
    {
        ParametersAttributes single = record;
        single.mParamIds = {record.mParamId};
        single.mTitles = {"file-path"};
        browser = std::make_unique<MiniFileBrowserControlled>(inName, &ioBuilder, single);
    }
    else
        browser = std::make_unique<MiniFileBrowser>(inName);
    browser->mEntries = std::move(entries);
    browser->mExtensions = std::move(extensions);
    if (const XmlAttribute* empty = XMLUtils::GetAttribute("empty-selection-text", &inNode, style))
        browser->mEmptySelectionText = shared.ExpandConstants(std::string(XmlValue(empty)));
    browser->SetComboboxViewAttributes(inNode, shared);
    return browser;
}

// -- Signals and slots ----------------------------------------------------------------------------

bool MiniFileBrowser::RegisterSignalImpl(const std::string& inName)
{
    // Signals are made on demand: a holder stays null until its name is asked for, and Emit skips
    // it until then. The null test keeps the same signal object when a name is registered again,
    // so earlier connections are not lost.
    auto make = [&](std::unique_ptr<SignalOf<void(const std::string&)>>& ioHolder) {
        if (ioHolder == nullptr)
            ioHolder = std::make_unique<SignalOf<void(const std::string&)>>();
        RegisterSignal<void(const std::string&)>(inName, ioHolder.get());
        return true;
    };
    if (inName == "FileNameChanged")
        return make(mFileNameChanged);
    if (inName == "FileNameWithExtensionChanged")
        return make(mFileNameWithExtensionChanged);
    if (inName == "FilePathChanged")
        return make(mFilePathChanged);
    if (inName == "SaveFile")
        return make(mSaveFile);
    return ComboboxView::RegisterSignalImpl(inName);
}

bool MiniFileBrowser::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetFile")
    {
        // "prev" and "next" are commands here; other text is taken as a file name to look for in
        // the folders.
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inText) { StepOrFindFile(inText); });
        return true;
    }
    if (inName == "SetFilePath")
    {
        RegisterSlot<void(const std::string&)>(inName, [this](const std::string& inPath) {
            // Calls ApplySelectedFile and not the virtual SelectFile, so the controlled variant
            // follows the path without writing its path parameter. A path that does not exist is
            // ignored.
            if (Exists(fs::u8path(inPath)))
                ApplySelectedFile(inPath);
        });
        return true;
    }
    if (inName == "ResetFileName")
    {
        // Clears the name only: mCurrentFile stays and FilePathChanged is not raised. ShowFileName
        // is virtual, so a bound name parameter is emptied too.
        RegisterSlot<void()>(inName, [this] {
            Emit(mFileNameWithExtensionChanged, "");
            Emit(mFileNameChanged, "");
            ShowFileName("");
        });
        return true;
    }
    return ComboboxView::RegisterSlotImpl(inName);
}

void MiniFileBrowser::Emit(std::unique_ptr<SignalOf<void(const std::string&)>>& ioSignal, const std::string& inText)
{
    if (ioSignal != nullptr)
        (*ioSignal)(inText);
}

// -- Set-up and scanning ----------------------------------------------------------------------------

void MiniFileBrowser::InitAfterAllGUILoaded(SShared& ioShared)
{
    ComboboxView::InitAfterAllGUILoaded(ioShared);
    auto has = [this](int inKind) {
        return std::any_of(mEntries.begin(), mEntries.end(), [inKind](const Entry& e) { return e.mKind == inKind; });
    };
    // Looks components up by title, which works only once the whole interface is built; hence this
    // step is not part of Create.
    auto component = [&](const char* inTitle) -> SmartComponent* {
        const auto found = ioShared.mComponents.find(inTitle);
        return found != ioShared.mComponents.end() ? found->second : nullptr;
    };
    if (has(kSaveAs))
    {
        // The cast gives null both for a missing component and for one of another type, so the
        // test below covers the two.
        mTextInputPopup = dynamic_cast<TextInputPopup*>(component("TextInputPopup"));
        if (mTextInputPopup == nullptr)
            KYV_THROW("Mandatory component TextInputPopup not found");
        // SaveAs needs a folder that is not read-only to build its path from, so a set-up without
        // one is refused at loading.
        if (std::none_of(mEntries.begin(), mEntries.end(),
                         [](const Entry& e) { return e.mKind == kFolder && (e.mFlags & kReadOnly) == 0; }))
            KYV_THROW("[MiniFileBrowser] You're adding a SaveAs option but all folders are read only.");
    }
    mMessagePopup = dynamic_cast<MessagePopup*>(component("MessagePopup"));
    // Only the delete entry makes this popup mandatory. With save_as alone it may be absent, and
    // ConfirmSaveAs then replaces a file without asking.
    if (mMessagePopup == nullptr && has(kDelete))
        KYV_THROW("Mandatory component MessagePopup not found");
    RescanFiles();
    // The empty-selection text until a file is chosen: a closed box showing
    // nothing gives the user no sign that nothing is chosen, nor where to
    // click. Shown, never written (the controlled variant's name parameter
    // keeps what a preset stored).
    if (mCurrentFile.empty())
        MiniFileBrowser::ShowFileName("");
}

// Takes in hidden folders too, unlike BuildMenu, so stepping can reach files that the menu does
// not list. The null arguments ask ScanFolder for a scan without menu items.
void MiniFileBrowser::RescanFiles()
{
    mKnownFiles.clear();
    for (const Entry& entry : mEntries)
        if (entry.mKind == kFolder)
            ScanFolder(entry.mText, nullptr, nullptr);
}

void MiniFileBrowser::ScanFolder(const std::string& inFolder, juce::PopupMenu* ioMenu,
                                 std::vector<std::function<void()>>* ioActions)
{
    // A missing folder is no error here: it may be one that is created later, or one removed since
    // loading.
    const fs::path folder = fs::u8path(inFolder);
    if (!Exists(folder))
        return;
    std::vector<std::string> files;
    std::error_code error;
    // The forms with an error code end the loop at the first failure instead of throwing, and the
    // files found so far are kept.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        std::error_code statusError;
        if (!fs::is_regular_file(it->path(), statusError))
            continue;
        if (!mExtensions.empty() && std::find(mExtensions.begin(), mExtensions.end(),
                                              Lower(it->path().extension().string())) == mExtensions.end())
            continue;
        files.push_back(Generic(it->path()));
    }
    // Files whose stem is "Default" come first, the rest follow by full path: Arp, Bass and
    // Default are listed as Default, Arp, Bass. The comparison goes by character code, so "Zed"
    // stands before "arp". This order is for the menu; mKnownFiles keeps its own.
    std::sort(files.begin(), files.end(), [](const std::string& inA, const std::string& inB) {
        const bool a = StemOf(inA) == "Default";
        const bool b = StemOf(inB) == "Default";
        if (a != b)
            return a;
        return inA < inB;
    });
    for (const std::string& file : files)
    {
        mKnownFiles.insert(file);
        if (ioMenu != nullptr && ioActions != nullptr)
        {
            // The action is stored before the item is added, so the item's number is the new size
            // of the list: 1 for the first. The path is captured by value because the local list
            // is gone when the action runs.
            ioActions->push_back([this, file] { SelectFile(file); });
            ioMenu->addItem(static_cast<int>(ioActions->size()), juce::String::fromUTF8(StemOf(file).c_str()));
        }
    }
}

bool MiniFileBrowser::AddFolderToMenu(const Entry& inEntry, juce::PopupMenu& ioMenu,
                                      std::vector<std::function<void()>>& ioActions)
{
    const fs::path folder = fs::u8path(inEntry.mText);
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    const bool exists = status.type() != fs::file_type::not_found && status.type() != fs::file_type::none;
    // Refuses two cases: something other than a folder stands at the path, or nothing does and the
    // entry may not create it. The second can arise after loading, when a folder is removed while
    // the program runs.
    if ((exists && status.type() != fs::file_type::directory) || (!exists && (inEntry.mFlags & kCreateIfMissing) == 0))
    {
        CLog::Write("gui", kLogError, "[MiniFileBroswer] Trying to read in an invalid path ", inEntry.mText);
        return false;
    }
    // Should the creation fail, ScanFolder finds no folder and adds no items.
    if (!exists)
        fs::create_directories(folder, error);
    ScanFolder(inEntry.mText, &ioMenu, &ioActions);
    return true;
}

// Item numbers and outActions run in step: item n belongs to outActions[n - 1], and separators
// take no number. An entry added without its action would shift all the later ones. Afterwards
// mKnownFiles holds only the listed folders, which is why StepOrFindFile scans again before it
// steps.
juce::PopupMenu MiniFileBrowser::BuildMenu(std::vector<std::function<void()>>& outActions)
{
    mKnownFiles.clear();
    juce::PopupMenu menu;
    bool deleteAdded = false;
    auto add = [&](const std::string& inText, std::function<void()> inAction) {
        outActions.push_back(std::move(inAction));
        menu.addItem(static_cast<int>(outActions.size()), juce::String::fromUTF8(inText.c_str()));
    };
    for (const Entry& entry : mEntries)
    {
        switch (entry.mKind)
        {
            case kFolder:
                if ((entry.mFlags & kHidden) == 0)
                    AddFolderToMenu(entry, menu, outActions);
                break;
            case kSeparator:
                menu.addSeparator();
                break;
            case kSave:
                // Without a current file there is no path to save to, so the entry is left out.
                if (!mCurrentFile.empty())
                    add(entry.mText, [this] { Save(); });
                break;
            case kSaveAs:
                // The extension is copied into the action, so it does not refer back to the loop's
                // entry.
                add(entry.mText, [this, extension = entry.mExtension] { SaveAs(extension); });
                break;
            case kDelete:
            {
                if (mCurrentFile.empty() || deleteAdded)
                    break;
                const fs::path parent = fs::u8path(mCurrentFile).parent_path();
                // Deleting is offered only when the file lies directly in a folder not marked
                // read-only; one in a subfolder does not qualify. fs::equivalent asks the file
                // system whether both paths are the same folder, so a different spelling still
                // matches, and a failed query counts as no match.
                const bool writable = std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) {
                    std::error_code error;
                    return e.mKind == kFolder && (e.mFlags & kReadOnly) == 0 &&
                           fs::equivalent(parent, fs::u8path(e.mText), error);
                });
                if (writable)
                {
                    add(entry.mText, [this] { DeleteCurrentFile(); });
                    // Several delete elements still give one menu item at most.
                    deleteAdded = true;
                }
                break;
            }
            case kOpen:
                add(entry.mText, [this] { OpenFile(); });
                break;
            default:
                break;
        }
    }
    return menu;
}

void MiniFileBrowser::mouseDown(const juce::MouseEvent& inEvent)
{
    std::vector<std::function<void()>> actions;
    juce::PopupMenu menu = BuildMenu(actions);
    // The menu window has no parent: it takes the look of the nearest
    // ancestor that has one, not the toolkit's default.
    menu.setLookAndFeel(&getLookAndFeel());
    juce::PopupMenu::Options options;
    options = options.withTargetComponent(this);
    // Returns the number of the chosen item after the menu has closed, so the local actions are
    // still alive when one is run.
    const int chosen = ShowPopupMenu(menu, options);
    // Zero or less means that nothing was chosen. Items count from 1 and the list from 0: choosing
    // item 3 runs actions[2].
    if (chosen >= 1 && static_cast<std::size_t>(chosen) <= actions.size())
        actions[static_cast<std::size_t>(chosen - 1)]();
    ComboboxView::mouseExit(inEvent);
}

// -- Selection ------------------------------------------------------------------------------------

void MiniFileBrowser::ApplySelectedFile(const std::string& inPath)
{
    // Stored before the signals go out, so that a listener that calls back finds the new file.
    // "C:\Presets\Pad.vel" becomes "C:/Presets/Pad.vel", with the name "Pad.vel" and the stem
    // "Pad". An empty path means no selection: the signals then carry empty strings.
    mCurrentFile = inPath;
    // mKnownFiles holds paths with forward slashes; with backslashes the current file would not be
    // found there when stepping.
    std::replace(mCurrentFile.begin(), mCurrentFile.end(), '\\', '/');
    const fs::path path = fs::u8path(mCurrentFile);
    const std::string name = mCurrentFile.empty() ? std::string() : path.filename().string();
    const std::string stem = mCurrentFile.empty() ? std::string() : path.stem().string();
    Emit(mFilePathChanged, mCurrentFile);
    Emit(mFileNameWithExtensionChanged, name);
    Emit(mFileNameChanged, stem);
    ShowFileName(stem);
}

// The point the controlled variant overrides. Choices from the menu, stepping and saving pass
// through here, so that they reach the parameter where there is one.
void MiniFileBrowser::SelectFile(const std::string& inPath)
{
    ApplySelectedFile(inPath);
}

void MiniFileBrowser::ShowFileName(const std::string& inText)
{
    // The placeholder replaces an empty name on display only; the signals still carry the empty
    // string.
    std::string text = inText.empty() ? mEmptySelectionText : inText;
    SetDisplayedText(text);
}

void MiniFileBrowser::StepOrFindFile(const std::string& inText)
{
    if (inText == "prev" || inText == "next")
    {
        // Files may have come or gone since the last scan, and an opened menu leaves out the
        // hidden folders.
        RescanFiles();
        // With fewer than two files there is nowhere to step to, and the selection stays as it is.
        if (mKnownFiles.size() < 2)
            return;
        const auto current = mKnownFiles.find(mCurrentFile);
        if (inText == "prev")
        {
            // Stepping wraps round: with a, b and c, "prev" at a gives c and "next" at c gives a.
            // If the current file is unknown or there is none, "prev" starts at the last file and
            // "next" at the first.
            if (current == mKnownFiles.end() || current == mKnownFiles.begin())
                SelectFile(*mKnownFiles.rbegin());
            else
                SelectFile(*std::prev(current));
        }
        else
        {
            const auto next = current == mKnownFiles.end() ? mKnownFiles.end() : std::next(current);
            SelectFile(next == mKnownFiles.end() ? *mKnownFiles.begin() : *next);
        }
        return;
    }
    // The first folder in entry order that holds the name wins, hidden and read-only ones
    // included. The text must contain the extension, as it is joined to the folder unchanged. If
    // no folder has it, nothing happens.
    for (const Entry& entry : mEntries)
    {
        if (entry.mKind != kFolder)
            continue;
        const fs::path candidate = fs::u8path(entry.mText) / fs::u8path(inText);
        if (Exists(candidate))
        {
            SelectFile(Generic(candidate));
            return;
        }
    }
}

// -- Menu actions -----------------------------------------------------------------------------------

void MiniFileBrowser::Save()
{
    Emit(mSaveFile, mCurrentFile);
}

void MiniFileBrowser::SaveAs(const std::string& inExtension)
{
    std::string folder;
    // The loop does not stop at a match, so the last folder not marked read-only becomes the
    // target: with A writable, B read-only and C writable, the file goes to C.
    for (const Entry& entry : mEntries)
        if (entry.mKind == kFolder && (entry.mFlags & kReadOnly) == 0)
            folder = entry.mText;
    if (mTextInputPopup == nullptr)
        return;
    if (SmartComponent* title = mTextInputPopup->GetTitlePart())
        title->SetText("Save As");
    // The popup is kept between uses and may still show the refusal of an earlier attempt.
    if (SmartComponent* message = mTextInputPopup->GetMessagePart())
        message->SetText("");
    if (TextBox* entry = mTextInputPopup->GetTextEntry())
    {
        // Offers the current name as a start. The filter limits what can be typed, and
        // ConfirmSaveAs still checks the finished name.
        entry->SetText(mCurrentFile.empty() ? std::string() : StemOf(mCurrentFile));
        entry->SetInputFilter(kNameLengthLimit, kAllowedNameCharacters);
    }
    // Runs after this function has returned, so the extension and the folder are captured by
    // value. Returning false keeps the popup open.
    mTextInputPopup->mOnValidate = [this, inExtension, folder](const std::string& inName) {
        return ConfirmSaveAs(inName, inExtension, folder);
    };
    // Drops a cancel action that an earlier use of the popup may have left.
    mTextInputPopup->SetCancelCallback(nullptr);
    mTextInputPopup->OpenComponent();
}

bool MiniFileBrowser::ConfirmSaveAs(const std::string& inName, const std::string& inExtension,
                                    const std::string& inFolder)
{
    // An empty name is turned down without a message.
    if (inName.empty())
        return false;
    // The popup stays open and says why: with no message the user would be
    // left pressing a button that does nothing.
    if (const std::string refusal = SaveAsRefusal(inName); !refusal.empty())
    {
        if (mTextInputPopup != nullptr)
        {
            if (SmartComponent* message = mTextInputPopup->GetMessagePart())
                message->SetText(refusal);
            mTextInputPopup->SetMessageText(refusal);
        }
        return false;
    }
    // The extension already has its dot: "Pad" and ".vel" in "C:/Presets" give
    // "C:/Presets/Pad.vel".
    const std::string path = Generic(fs::u8path(inFolder) / fs::u8path(inName + inExtension));
    // Returns true at once, which ends the name popup while the question is still open. The save
    // itself waits in the "Ok" action, which holds its own copy of the path.
    if (Exists(fs::u8path(path)) && mMessagePopup != nullptr)
    {
        mMessagePopup->SetType(0);
        mMessagePopup->SetTitleText("Save As");
        mMessagePopup->SetMessageText("File '" + inName + "' already exists. Do you want to replace it?");
        mMessagePopup->SetButton(
            0, "Ok",
            [this, path] {
                Emit(mSaveFile, path);
                SelectFile(path);
                return true;
            },
            true);
        mMessagePopup->SetButton(
            1, "Cancel", [] { return true; }, true);
        mMessagePopup->Open();
        return true;
    }
    // The signal comes before the selection, so a listener that writes the file at once has done
    // so when the path is announced as the current one.
    Emit(mSaveFile, path);
    SelectFile(path);
    return true;
}

void MiniFileBrowser::DeleteCurrentFile()
{
    if (mMessagePopup == nullptr)
        return;
    mMessagePopup->SetType(1);
    mMessagePopup->SetMessageText("Are you sure you want to remove this file?");
    mMessagePopup->SetButton(
        0, "Ok",
        [this] {
            std::error_code error;
            // fs::remove also returns false, without an error, when the file was already gone, so
            // that case is logged too.
            if (!fs::remove(fs::u8path(mCurrentFile), error) || error)
                CLog::Write("MiniFileBrowser", kLogError, "Failed to remove file", mCurrentFile,
                            "Error code:", error.message());
            ApplySelectedFile("");
            return true;
        },
        true);
    mMessagePopup->SetButton(
        1, "Cancel", [] { return true; }, true);
    mMessagePopup->Open();
}

void MiniFileBrowser::OpenFile()
{
    std::string filter;
    // The first extension gets "*" and the later ones ";*" in front: ".vel" and ".wav" give
    // "*.vel;*.wav". No extensions give "*".
    for (const std::string& extension : mExtensions)
        filter += (filter.empty() ? "*" : ";*") + extension;
    if (filter.empty())
        filter = "*";
    // Stays empty when the dialog is cancelled, and the current selection is then kept.
    std::optional<std::string> chosen;
    if (const FileChooserProvider& provider = ChooserProvider())
        chosen = provider("Find a file", filter);
    else
    {
        juce::FileChooser chooser("Find a file", juce::File(), juce::String(filter), true);
        if (chooser.browseForFileToOpen())
            chosen = chooser.getResult().getFullPathName().toStdString();
    }
    if (chosen)
        SelectFile(Generic(fs::u8path(*chosen)));
}

// -- Controlled variant ---------------------------------------------------------------------------

MiniFileBrowserControlled::MiniFileBrowserControlled(const std::string& inName, IViewControllerGenerator* inGenerator,
                                                     const ParametersAttributes& inRecord)
    : MiniFileBrowser(inName), ViewControlledWithParamList(inGenerator, this, {"file-path", "file-name"}, inRecord),
      mPathParam(GetParamIdFromIdx(0)), mNameParam(GetParamIdFromIdx(1))
{
    // A size of zero marks a parameter that holds no data block, so a text could not be stored in
    // it. A negative id means unbound and is not checked.
    if (mPathParam >= 0 && Envelopes::GetParamDataSize(*this, mPathParam) == 0)
        KYV_THROW("MiniFileBrowser : file path param must be a data.");
    if (mNameParam >= 0 && Envelopes::GetParamDataSize(*this, mNameParam) == 0)
        KYV_THROW("MiniFileBrowser : file name param must be a data.");
}

std::string MiniFileBrowserControlled::ReadText(int inParamId)
{
    const std::vector<std::uint8_t> block = Envelopes::GetParamData(*this, inParamId);
    // The text ends at the first zero byte, or at the end of the block when it is completely
    // filled.
    const auto end = std::find(block.begin(), block.end(), std::uint8_t{0});
    return std::string(block.begin(), end);
}

void MiniFileBrowserControlled::WriteText(int inParamId, const std::string& inText)
{
    // The block has the parameter's own size and starts as zeros, so no tail of a longer old text
    // remains: in 8 bytes, "Pad" is followed by five zeros. Longer text is cut to the block.
    std::vector<std::uint8_t> block(Envelopes::GetParamDataSize(*this, inParamId), 0);
    std::memcpy(block.data(), inText.data(), std::min(block.size(), inText.size()));
    Envelopes::SetParamData(*this, inParamId, block.data(), block.size(), true);
}

void MiniFileBrowserControlled::SelectFile(const std::string& inPath)
{
    if (mPathParam < 0)
    {
        MiniFileBrowser::SelectFile(inPath);
        return;
    }
    // Only writes. The box and the signals follow when UpdateViewFromModel is called for this
    // parameter, so a user's choice and a change from outside take the same way.
    WriteText(mPathParam, inPath);
}

void MiniFileBrowserControlled::ShowFileName(const std::string& inText)
{
    if (mNameParam < 0)
    {
        MiniFileBrowser::ShowFileName(inText);
        return;
    }
    // An empty name is stored as empty; the placeholder is added only when the name is displayed,
    // so it does not end up in the parameter.
    WriteText(mNameParam, inText);
}

void MiniFileBrowserControlled::InitAfterAllGUILoaded(SShared& ioShared)
{
    // Runs first because it may put the placeholder in the box, which the stored name then
    // replaces.
    MiniFileBrowser::InitAfterAllGUILoaded(ioShared);
    // The box shows the stored name, not the empty-selection text over it:
    // otherwise the editor would claim no file is chosen while the preset
    // uses one.
    if (mNameParam >= 0)
        UpdateViewFromModel(mNameParam);
}

void MiniFileBrowserControlled::UpdateViewFromModel(int inParamId)
{
    if (inParamId < 0)
        return;
    // Applying the path also ends in ShowFileName, which writes the name parameter if one is
    // bound.
    if (inParamId == mPathParam)
        ApplySelectedFile(ReadText(inParamId));
    else if (inParamId == mNameParam)
    {
        std::string text = ReadText(inParamId);
        if (text.empty())
            text = mEmptySelectionText;
        // Displays without writing back, so a change of the name parameter does not set off
        // another write.
        SetDisplayedText(text);
    }
}

void RegisterMiniFileBrowserWidget()
{
    UIBuilder::RegisterWidgetCreator("mini_file_browser", [](UIBuilder& ioBuilder, const XmlNode& inNode,
                                                             const std::string& inTitle, bool& ioChildren) {
        // Its child elements are its menu entries, no widgets.
        ioChildren = false;
        return MiniFileBrowser::Create(ioBuilder, inNode, inTitle);
    });
}

} // namespace Vorlake::JuceVorlakeLib
