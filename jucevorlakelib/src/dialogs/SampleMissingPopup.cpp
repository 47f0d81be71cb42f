/*
 * Lists missing samples, one row per parameter with its path and a button, and lets the user pick
 * a replacement. Managers report through OnSampleStatus, which adds, updates or removes rows and
 * opens or closes the popup. A row's button posts a message; LocateSample then asks for a file,
 * copies it beside the missing one if so configured, and hands the path to the manager of each
 * parameter that waits for that file. Sizes are kept as ratios to the popup's width, so the XML
 * parts must be measured before rows can be laid out.
 */
#include "dialogs/SampleMissingPopup.h"

#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/AFont.h"
#include "widgets/Button.h"
#include "widgets/TextBox.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Vorlake::JuceVorlakeLib
{
using DeclarativeUI::SmartComponent;
namespace fs = std::filesystem;

namespace
{
// The GUI XML has to use exactly these names: UpdateAfterChildrenLoading throws when a part is not
// found.
constexpr const char* kTopName = "SampleMissingPopup Top";
constexpr const char* kBottomName = "SampleMissingPopup Bottom";
constexpr const char* kOkName = "SampleMissingPopup Ok Button";
// Rows are this far apart at the width the popup was designed for.
constexpr float kDesignedRowPitch = 100.0f;

// A function-local static exists from its first use on, whatever the order in which other statics
// are initialised. All popups share it.
SampleMissingPopup::FileChooser& Chooser()
{
    static SampleMissingPopup::FileChooser chooser;
    return chooser;
}

// Holds its own id and path, since the row may be gone by the time the message is handled.
struct LocateMessage : juce::Message
{
    LocateMessage(int inParamId, std::string inPath) : mParamId(inParamId), mPath(std::move(inPath)) {}
    int mParamId;
    std::string mPath;
};

std::string SystemChooser(const std::string& inTitle, const std::string& inStart, const std::string& inPatterns)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    juce::FileChooser chooser(juce::String::fromUTF8(inTitle.c_str()),
                              juce::File(juce::String::fromUTF8(inStart.c_str())),
                              juce::String::fromUTF8(inPatterns.c_str()));
    if (chooser.browseForFileToOpen())
        return chooser.getResult().getFullPathName().toStdString();
#endif
    // Reached when the user cancels, and in builds without modal loops, where JUCE has no
    // browseForFileToOpen.
    return {};
}

// Presets written elsewhere separate folders with backslashes.
std::string Portable(std::string inPath)
{
    std::replace(inPath.begin(), inPath.end(), '\\', '/');
    return inPath;
}

// The folder part of a path: up to its last separator; the whole path
// without one; the root when the only separator starts it. Backslashes are
// made "/" first (Portable): this platform's paths use "/", and cut at
// backslashes only, a copied sample would go into a folder named after the
// missing file itself, where the preset still does not find it.
std::string FolderOf(const std::string& inPath)
{
    // "/a/b/kick.wav" gives "/a/b", "/kick.wav" gives "/", and "kick.wav" gives itself.
    const std::size_t last = inPath.find_last_of('/');
    if (last == std::string::npos)
        return inPath;
    if (last == 0)
        return "/";
    return inPath.substr(0, last);
}

// Compares whole path elements, so "/a/bc" is not inside "/a/b". A path equal to the folder counts
// as inside, which callers have to rule out themselves.
bool IsInside(const fs::path& inPath, const fs::path& inFolder)
{
    const auto [folderEnd, pathAt] = std::mismatch(inFolder.begin(), inFolder.end(), inPath.begin(), inPath.end());
    // The second case is a folder written with a trailing separator, whose last element is empty.
    return folderEnd == inFolder.end() || (std::next(folderEnd) == inFolder.end() && folderEnd->empty());
}

// Points per unit of font height.
float HeightToPoints(const juce::Font& inFont)
{
    // A font without height counts as 1, which avoids a division by 0.
    return inFont.getHeight() > 0.0f ? inFont.getHeightInPoints() / inFont.getHeight() : 1.0f;
}

int Truncated(float inValue)
{
    return static_cast<int>(inValue);
}
} // namespace

// Works out the place beside the missing file for a file of the given name, without writing
// anything. With no links involved, a missing "/u/Samples/Kit/a.wav", the name "b.wav" and the
// allowed folder "/u/Samples" give "/u/Samples/Kit/b.wav". The result is empty when the place is
// not inside an allowed folder.
std::string SampleCopyTarget(const std::string& inMissingPath, const std::string& inFileName,
                             const std::vector<std::string>& inAllowedFolders)
{
    const fs::path folder(FolderOf(Portable(inMissingPath)));
    const fs::path name(inFileName);
    // Only a bare file name passes, as one with a folder in it could lead away from the missing
    // file's folder.
    if (name.empty() || name.has_parent_path() || name == "." || name == "..")
        return {};
    // Checked before the path is resolved, because resolving folds ".." away.
    for (const fs::path& part : folder)
        if (part == "..")
            return {};
    // A relative folder would depend on the current directory. A missing path without any folder
    // also ends here, since FolderOf returns it whole.
    if (!folder.is_absolute())
        return {};
    std::error_code error;
    // Follows links in the part of the path that exists and normalises the rest, so a linked
    // folder is judged by where it leads.
    const fs::path target = fs::weakly_canonical(folder / name, error);
    if (error)
        return {};
    for (const std::string& allowed : inAllowedFolders)
    {
        // An empty folder has no path elements, so IsInside could take any target as lying in it.
        if (allowed.empty())
            continue;
        // Resolved the same way as the target, or a link in either path would spoil the
        // comparison. A folder that cannot be resolved is passed over.
        const fs::path root = fs::weakly_canonical(fs::path(allowed), error);
        if (!error && target != root && IsInside(target, root))
            return target.string();
    }
    return {};
}

// -- Construction ------------------------------------------------------------------------

SampleMissingPopup::SampleMissingPopup(const std::string& inTitle, const SampleMissingPopupStyle& inStyle,
                                       bool inCopyNoRelocate)
    : ATopLevelComponent(inTitle, kDarkeningParent | kCenterOnOpening), ISmartComponentListener("SampleMissingPopup"),
      mCopyNoRelocate(inCopyNoRelocate), mStyle(inStyle)
{
}

SampleMissingPopup::~SampleMissingPopup()
{
    // A manager that kept this listener would call a deleted popup. Managers deleted earlier have
    // already left the list through SamplesManagerDeleted.
    for (auto& [manager, ids] : mManagers)
        manager->RemoveListener(this);
    for (Row& row : mRows)
        if (row.mButton != nullptr)
            row.mButton->RemoveListener(this);
    mRows.clear();
}

void SampleMissingPopup::SetFileChooser(FileChooser inChooser)
{
    // Applies to every popup; an empty function brings the system dialog back.
    Chooser() = std::move(inChooser);
}

SampleMissingPopupStyle SampleMissingPopup::ReadStyle(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    SampleMissingPopupStyle style;
    const XmlNode* styleNode = ioShared.GetStyleNode(inNode);
    const juce::Colour unset(0x00000000u);
    const juce::Colour background =
        AColour::GetOptionalColourAttribute("sample-bg-color", &inNode, styleNode, unset, ioShared);
    style.mTextBoxBackground = background;
    style.mButtonBackground = background;
    const std::string fontName =
        ioShared.ExpandConstants(DeclarativeUI::XMLUtils::GetStringAttribute("sample-font", &inNode, styleNode, ""));
    // Naming a font makes both sizes required; without one the style keeps its default fonts.
    if (!fontName.empty())
    {
        const auto size = [&](const char* inName) {
            return DeclarativeUI::XMLUtils::GetRequiredAttributeWithMax<double>(inName, &inNode, styleNode,
                                                                                ioShared.mDoubleConstants);
        };
        const double textBoxSize = size("sample-textbox-fontsize");
        const double buttonSize = size("sample-button-fontsize");
        const juce::Font font = AFont::GetInstance()->GetFont(fontName);
        // The sizes are in points while withHeight takes JUCE's height units: at 0.75 points per
        // unit, 12 points become a height of 16.
        style.mTextBoxFont = font.withHeight(static_cast<float>(textBoxSize) / HeightToPoints(font));
        style.mButtonFont = font.withHeight(static_cast<float>(buttonSize) / HeightToPoints(font));
    }
    const juce::Colour text =
        AColour::GetOptionalColourAttribute("sample-text-color", &inNode, styleNode, unset, ioShared);
    style.mTextBoxTextColour = text;
    style.mButtonTextColour = text;
    style.mButtonHover =
        AColour::GetOptionalColourAttribute("sample-button-hover", &inNode, styleNode, unset, ioShared);
    return style;
}

std::unique_ptr<SampleMissingPopup> SampleMissingPopup::Create(const XmlNode& inNode, DeclarativeUI::SShared& ioShared)
{
    const std::string title =
        ioShared.ExpandConstants(DeclarativeUI::XMLUtils::GetStringAttribute("title", &inNode, nullptr, ""));
    if (title != kTitle)
        KYV_THROW("sample-missing-popup must have title=\"SampleMissingPopup\".");
    const SampleMissingPopupStyle style = ReadStyle(inNode, ioShared);
    // Read from the node alone, unlike the look attributes, which are also given the style node.
    const bool copy = DeclarativeUI::XMLUtils::GetBoolAttributeOrConstant("copy-no-relocate", &inNode, nullptr, false,
                                                                          ioShared.mDoubleConstants);
    return std::make_unique<SampleMissingPopup>(title, style, copy);
}

void SampleMissingPopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    // Closed until a sample is reported missing.
    setVisible(false);
    mTop = FindChild(kTopName, true);
    mBottom = FindChild(kBottomName, true);
    if (mTop == nullptr || mBottom == nullptr)
        KYV_THROW("Missing mandatory Top and/or Bottom part in SampleMissingPopup");
    SmartComponent* ok = FindChild(kOkName, true);
    // The cast gives null for an absent part as well as for one that is no button, so one check
    // covers both.
    if (dynamic_cast<ButtonBase*>(ok) == nullptr)
        KYV_THROW("Missing mandatory Ok Button in SampleMissingPopup");
    mOkButton = ok;
    // A popup built without a width divides by 1: by 0 every ratio would be
    // infinite and the first layout would place the rows nowhere.
    const float width = static_cast<float>(std::max(1, getWidth()));
    // The declared sizes serve as the model for all later widths: a top 240 high at width 2400
    // gives 0.1, hence 120 at width 1200.
    mTopRatio = static_cast<float>(mTop->getHeight()) / width;
    mBottomRatio = static_cast<float>(mBottom->getHeight()) / width;
    // Rows have no part in the XML to measure, so their pitch is set against the declared width.
    mRowRatio = kDesignedRowPitch / width;
    // Kept in points; LayoutChildren divides by the points per unit to get a font height back.
    mTextBoxFontRatio = mStyle.mTextBoxFont.getHeight() * HeightToPoints(mStyle.mTextBoxFont) / width;
    mButtonFontRatio = mStyle.mButtonFont.getHeight() * HeightToPoints(mStyle.mButtonFont) / width;
    mOkButton->AddListener(this);
    // Laid out again now that the ratios are known, as LayoutChildren returns early while mTop or
    // mBottom is null.
    LayoutChildren();
}

// -- Managers and statuses -----------------------------------------------------------------

void SampleMissingPopup::AddSamplesManager(IEditorSamplesManager* inManager)
{
    if (inManager == nullptr)
        return;
    // A manager is listed once, so that DropManager, which erases a single entry, leaves nothing
    // of it behind.
    for (const auto& entry : mManagers)
        if (entry.first == inManager)
            return;
    // The ids are asked for here only; removing rows and finding a parameter's manager both rely
    // on this list.
    mManagers.emplace_back(inManager, inManager->GetSampleParamIds());
    inManager->AddListener(this);
}

// Takes the manager and its rows out of the popup. inDetach is false when the manager is being
// deleted and must not be called any more.
void SampleMissingPopup::DropManager(ISamplesManager* inManager, bool inDetach)
{
    const auto it = std::find_if(mManagers.begin(), mManagers.end(),
                                 [&](const auto& inEntry) { return inEntry.first == inManager; });
    if (it == mManagers.end())
        return;
    // The rows go first, while the entry still holds the ids they are found by.
    for (const int id : it->second)
        RemoveRow(id);
    mManagers.erase(it);
    if (inDetach)
        inManager->RemoveListener(this);
}

// The popup also leaves the manager's listeners: left there, the manager
// would call a popup that no longer shows it, and after the popup's deletion
// a freed object (a crash).
void SampleMissingPopup::RemoveSamplesManager(ISamplesManager* inManager)
{
    DropManager(inManager, true);
}

void SampleMissingPopup::SamplesManagerDeleted(ISamplesManager* inManager)
{
    // The manager is going: it no longer takes calls.
    DropManager(inManager, false);
}

void SampleMissingPopup::SamplesManagerReplaced(ISamplesManager* inOld, ISamplesManager* inNew)
{
    RemoveSamplesManager(inOld);
    // AddSamplesManager ignores null, so when the new manager has no editor side the popup simply
    // keeps no entry for it.
    AddSamplesManager(EditorSamplesOf(inNew));
}

IEditorSamplesManager* SampleMissingPopup::FindManager(int inParamId) const
{
    for (const auto& [manager, ids] : mManagers)
        if (std::find(ids.begin(), ids.end(), inParamId) != ids.end())
            return manager;
    return nullptr;
}

void SampleMissingPopup::OnSampleStatus(int inParamId, int inResultCode, const std::string& inPath)
{
    // Tells LocateSample that a report arrived while it was setting a path, so it does not handle
    // the returned code again.
    mStatusReported = true;
    // With these codes there is no file to look for, so the row goes; every other code is treated
    // as a missing sample.
    if (inResultCode == ISamplesManager::kSuccess || inResultCode == ISamplesManager::kInvalidFilenameFormat ||
        inResultCode == ISamplesManager::kEmptySample)
    {
        RemoveRow(inParamId);
        if (mRows.empty() && isVisible())
            CloseComponent();
        return;
    }
    // The row is added before the popup opens, so it opens at a height that already includes the
    // row.
    AddOrUpdateRow(inParamId, inPath);
    if (!isVisible())
        OpenComponent();
}

// -- Rows ----------------------------------------------------------------------------------

int SampleMissingPopup::WantedHeight() const
{
    const float width = static_cast<float>(getWidth());
    // The rows are cut to whole pixels as a sum, the layout cuts each one: at 42.5 per row, three
    // rows take 127 here and 3 * 42 = 126 there, which leaves a spare pixel above the bottom part.
    return Truncated(static_cast<float>(mRows.size()) * mRowRatio * width) + Truncated(width * mBottomRatio) +
           Truncated(width * mTopRatio);
}

void SampleMissingPopup::AddOrUpdateRow(int inParamId, const std::string& inPath)
{
    // One row per parameter: another report for the same id only changes the path, and the height
    // stays.
    for (Row& row : mRows)
        if (row.mParamId == inParamId)
        {
            row.mPath = inPath;
            row.mTextBox->SetText(inPath);
            return;
        }
    Row row{inParamId, inPath, std::make_unique<Button>("", false), std::make_unique<TextBox>("", TextBoxAttribute{})};
    // The label follows what LocateSample will do: copy the file beside the missing one, or point
    // the parameter at the file where it is.
    row.mButton->SetText(mCopyNoRelocate ? "Reimport" : "Locate");
    row.mButton->SetLookColour(kTextColour, kNormalLook, mStyle.mButtonTextColour);
    row.mButton->SetLookColour(kBackgroundColour, kNormalLook, mStyle.mButtonBackground);
    // Transparent white means: no hover colour.
    if (mStyle.mButtonHover != juce::Colour(0x00FFFFFFu))
        row.mButton->SetLookColour(kBackgroundColour, kHoverLook, mStyle.mButtonHover);
    row.mButton->SetFont(mStyle.mButtonFont, true);
    row.mTextBox->SetLookColour(kTextColour, kNormalLook, mStyle.mTextBoxTextColour);
    row.mTextBox->SetLookColour(kBackgroundColour, kNormalLook, mStyle.mTextBoxBackground);
    // The path is shown, never typed: the row keeps the style's background
    // instead of the dimmed look of a box nothing can be typed into.
    row.mTextBox->mDisableColour = mStyle.mTextBoxBackground;
    row.mTextBox->SetFont(mStyle.mTextBoxFont, true);
    row.mTextBox->SetText(inPath);
    // The editor shows the text, in the row's colour and font.
    row.mTextBox->UpdateAfterChildrenLoading();
    row.mButton->AddListener(this);
    addAndMakeVisible(*row.mTextBox);
    addAndMakeVisible(*row.mButton);
    // Their looks' lengths follow the popup's render scale like the rest of it.
    row.mTextBox->InheritRenderContext();
    row.mButton->InheritRenderContext();
    // Moves only the owning pointers, so the components added to the popup above stay valid.
    mRows.push_back(std::move(row));
    // WantedHeight counts mRows, so the new row has to be in the list by now.
    SetComponentHeight(WantedHeight());
    LayoutChildren();
}

void SampleMissingPopup::RemoveRow(int inParamId)
{
    const auto it =
        std::find_if(mRows.begin(), mRows.end(), [&](const Row& inRow) { return inRow.mParamId == inParamId; });
    if (it == mRows.end())
        return;
    it->mButton->RemoveListener(this);
    // Deletes the row's components, which leave their parent in the JUCE destructor; the listener
    // therefore had to be removed before.
    mRows.erase(it);
    SetComponentHeight(WantedHeight());
    LayoutChildren();
}

void SampleMissingPopup::LayoutChildren()
{
    ATopLevelComponent::LayoutChildren();
    if (mLayoutInProgress || mTop == nullptr || mBottom == nullptr)
        return;
    const int width = getWidth();
    const float w = static_cast<float>(width);
    if (const int wanted = WantedHeight(); wanted != getHeight())
    {
        // SetComponentHeight can lead back into this method; the flag ends such an inner call
        // right after the base layout.
        mLayoutInProgress = true;
        SetComponentHeight(wanted);
        mLayoutInProgress = false;
    }
    // Horizontal place and width stay as the base layout set them; the height follows the popup's
    // width.
    mTop->setBounds(mTop->getX(), 0, mTop->getWidth(), Truncated(w * mTopRatio));
    const int bottom = Truncated(w * mBottomRatio);
    mBottom->setBounds(mBottom->getX(), getHeight() - bottom, mBottom->getWidth(), bottom);
    const int pitch = Truncated(w * mRowRatio);
    // A tenth of the pitch stays free above and below: a pitch of 100 gives a pad of 10 and
    // elements 80 high.
    const int pad = pitch / 10;
    const int elementHeight = pitch - 2 * pad;
    // Multiplied before dividing, since 70 / 2400 alone is 0 in integers. Width 2400 gives 70,
    // width 1200 gives 35.
    const int margin = width * 70 / 2400;
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        const int y = mTop->getY() + mTop->getHeight() + static_cast<int>(i) * pitch + pad;
        TextBox& text = *mRows[i].mTextBox;
        text.setBounds(margin, y, (4 * width) / 5, elementHeight);
        // At width 2400 the text box spans 70 to 1990 and the button 2060 to 2330, which leaves
        // the same margin of 70 at the right edge.
        mRows[i].mButton->setBounds(text.getRight() + margin, y, width - margin - (text.getRight() + margin),
                                    elementHeight);
    }
    const float factor = HeightToPoints(mStyle.mTextBoxFont);
    // Sizes in points become font heights again. The lower bound matters at width 0, where the
    // height would otherwise be 0.
    mStyle.mTextBoxFont.setHeight(std::clamp(w * mTextBoxFontRatio / factor, 0.1f, 10000.0f));
    mStyle.mButtonFont.setHeight(std::clamp(w * mButtonFontRatio / HeightToPoints(mStyle.mButtonFont), 0.1f, 10000.0f));
}

// -- Locating ------------------------------------------------------------------------------

void SampleMissingPopup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    // The null check keeps a null component from matching an Ok button that has not been found
    // yet.
    if (inComponent != nullptr && inComponent == mOkButton)
    {
        CloseComponent();
        return;
    }
    for (const Row& row : mRows)
        if (row.mButton.get() == inComponent)
        {
            // The chooser runs from the message loop, not inside the click.
            postMessage(new LocateMessage(row.mParamId, row.mPath));
            return;
        }
}

// Handled some time after the click, when rows and managers may have changed, so LocateSample
// looks the manager up again by id.
void SampleMissingPopup::handleMessage(const juce::Message& inMessage)
{
    if (const auto* locate = dynamic_cast<const LocateMessage*>(&inMessage))
        LocateSample(locate->mParamId, locate->mPath);
}

// Returns the path the parameter should use: the target when the file was copied or already lies
// there, else the chosen file itself. A copy that cannot be made therefore does not stop the
// sample from being located.
std::string SampleMissingPopup::CopyBesideMissing(const std::string& inChosen, const std::string& inMissing,
                                                  const IEditorSamplesManager& inManager) const
{
    const std::string target =
        SampleCopyTarget(inMissing, fs::path(inChosen).filename().string(), inManager.GetUserSampleFolders());
    if (target.empty())
    {
        CLog::Write("gui", kLogError, "[SampleMissingPopup] ", inMissing,
                    " is not inside a user sample folder: nothing copied, the chosen file is used where it is");
        return inChosen;
    }
    const fs::path targetPath(target);
    // The folder comes first, whatever is then copied into it.
    std::error_code error;
    // The result is not checked here: without the folder the copy below fails, and that failure is
    // logged.
    fs::create_directories(targetPath.parent_path(), error);
    // The user picked the file that already sits at the target, so there is nothing to copy.
    if (fs::weakly_canonical(fs::path(inChosen), error) == targetPath)
        return target;
    if (!fs::exists(fs::path(inChosen), error))
        return inChosen;
    // An empty folder in the way is replaced; one holding files is kept, as
    // removing it would lose them.
    const bool folder = fs::is_directory(targetPath, error);
    if (folder && !fs::is_empty(targetPath, error))
    {
        CLog::Write("gui", kLogError, "[SampleMissingPopup] ", target, " is a folder: nothing copied");
        return inChosen;
    }
    // The queries above may have left an error behind, and the steps below go on only while there
    // is none.
    error.clear();
    // Written beside the target, then renamed over it: an old file is only
    // replaced by a complete copy.
    const fs::path temporary = targetPath.parent_path() / ("." + targetPath.filename().string() + ".kyv-part");
    // Overwrites, because a copy that was cut short may have left its temporary file.
    fs::copy_file(inChosen, temporary, fs::copy_options::overwrite_existing, error);
    // Only once the copy is complete: a failed copy leaves the folder as it was.
    if (!error && folder)
        fs::remove(targetPath, error);
    // Both names are in the same folder, so this renames within one file system and moves no data.
    if (!error)
        fs::rename(temporary, targetPath, error);
    if (error)
    {
        // A code of its own for the clean-up, so that the log still shows why the copy failed.
        std::error_code ignored;
        fs::remove(temporary, ignored);
        CLog::Write("gui", kLogError, "[SampleMissingPopup] copying ", inChosen, " to ", target,
                    " failed: ", error.message());
        return inChosen;
    }
    return target;
}

void SampleMissingPopup::LocateSample(int inParamId, const std::string& inMissingPath)
{
    // The manager may have been removed between the click and this call.
    IEditorSamplesManager* manager = FindManager(inParamId);
    if (manager == nullptr)
        return;
    std::string patterns;
    // Joined the way JUCE's file chooser reads them: "*.wav" and "*.aif" become "*.wav;*.aif".
    for (const std::string& pattern : manager->GetSampleFilePatterns())
        patterns += (patterns.empty() ? "" : ";") + pattern;
    // Cut at either separator: this platform's paths use "/", and cut only at
    // backslashes a "/" path would title the chooser with the whole path
    // where the file's name belongs (a plainly wrong title).
    const std::size_t separator = inMissingPath.find_last_of("\\/");
    const std::string fileName = separator == std::string::npos ? inMissingPath : inMissingPath.substr(separator + 1);
    // A copy, so that replacing the shared chooser while this one is open does not pull it away.
    const FileChooser chooser = Chooser() ? Chooser() : FileChooser(SystemChooser);
    const std::string chosen = chooser("Locate Sample " + fileName, inMissingPath, patterns);
    if (chosen.empty())
        return;
    const std::string newPath = mCopyNoRelocate ? CopyBesideMissing(chosen, inMissingPath, *manager) : chosen;
    // Every parameter that pointed at the missing file follows it.
    std::vector<int> ids;
    // The ids are collected first, because SetSamplePath can report back through OnSampleStatus
    // and remove rows while the parameters are being set.
    for (const Row& row : mRows)
        if (row.mPath == inMissingPath)
            ids.push_back(row.mParamId);
    for (const int id : ids)
    {
        // Looked up for each id, as the parameters sharing a missing file can belong to different
        // managers.
        IEditorSamplesManager* owner = FindManager(id);
        if (owner == nullptr)
            continue;
        mStatusReported = false;
        const int code = owner->SetSamplePath(newPath, id, true);
        // A manager that reported during the call has already updated the row. For one that did
        // not, the returned code is passed on here, so the row follows the result either way.
        if (!mStatusReported)
            OnSampleStatus(id, code, newPath);
    }
}

} // namespace Vorlake::JuceVorlakeLib
