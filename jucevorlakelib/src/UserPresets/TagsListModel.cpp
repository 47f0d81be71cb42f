/*
 * Keeps the tag rows in memory, remembers which tag is selected, and turns tag edits into changes
 * of the tag's file. An edit opens a TagFile for the tag's key name, changes it and saves it once;
 * adding, removing and renaming then ask whether the file was written before anything on screen is
 * refreshed. Reload replaces the rows from the database, while the view is refreshed through a
 * posted message, so a click handler that triggers an edit finishes before its rows are rebuilt.
 * Selection and lookup go by key name, not by display name.
 */
#include "UserPresets/TagsListModel.h"

#include "NameValidator.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "graphics/AColour.h"
#include "Json/TagFile.h"

#include <juce_events/juce_events.h>

namespace Vorlake::JuceVorlakeLib
{

// Without a usable model the old rows stay. The new rows are gathered in a local vector and moved
// in once the query is over. Edit mode drops the show_in_menu filter, so hidden tags are listed
// too.
void TagsListModel::Reload()
{
    PresetBrowserModel* model = mController != nullptr ? mController->GetUsableModel() : nullptr;
    if (model == nullptr)
        return;
    std::vector<TagInfo> tags;
    model->GetDatabase().query(std::string("SELECT DISTINCT t.name, t.display_name, t.color, t.show_in_menu FROM "
                                           "Tags_V2 t ") +
                                   (mEditMode ? "" : "WHERE t.show_in_menu = 1 ") + "ORDER BY t.idx",
                               {}, [&tags](int inCount, char** inRow, char**) {
                                   // The indexes below follow the column order of the SELECT, so
                                   // both must change together.
                                   if (inCount < 4)
                                       return;
                                   // A NULL column arrives as a null pointer, from which
                                   // std::string must not be built; it becomes empty text.
                                   const auto text = [](const char* inValue) {
                                       return std::string(inValue != nullptr ? inValue : "");
                                   };
                                   tags.push_back({text(inRow[0]), text(inRow[1]), text(inRow[2]),
                                                   inRow[3] != nullptr && std::atoi(inRow[3]) != 0});
                               });
    mTags = std::move(tags);
}

std::optional<std::size_t> TagsListModel::IndexOf(const std::string& inName) const
{
    for (std::size_t i = 0; i < mTags.size(); ++i)
        if (mTags[i].name == inName)
            return i;
    return std::nullopt;
}

std::string TagsListModel::GetSelectedDisplayName() const
{
    if (mSelectedTag == kLiked)
        return kLiked;
    // An empty selection skips the lookup, and a selected name without a row gives an empty
    // display name. kLiked was answered above because it is no row of the table.
    const std::optional<std::size_t> index = mSelectedTag.empty() ? std::nullopt : IndexOf(mSelectedTag);
    return index ? mTags[*index].display_name : std::string();
}

void TagsListModel::ClearSelectedTag()
{
    SelectTag({});
}

void TagsListModel::SelectTag(const std::string& inName)
{
    mSelectedTag = inName;
    PostRefresh();
}

void TagsListModel::PostRefresh()
{
    std::weak_ptr<bool> alive = mAlive;
    // The raw this is used only if the token can still be locked. mView is read when the message
    // runs, so a view detached in the meantime gets no call.
    juce::MessageManager::callAsync([this, alive]() {
        if (alive.lock() && mView != nullptr)
            mView->Refresh(true);
    });
}

// Needs a non-null mController, which the callers have checked before they get here.
void TagsListModel::RefreshTagResults()
{
    PresetBrowserModel* model = mController->GetUsableModel();
    if (model != nullptr && model->GetQuerySettings().mBrowseScope == kTagBrowseScope)
        mController->RefreshPresetList(true, true);
}

namespace
{
constexpr const char* kTagKeepsItsPresets = "the tag keeps the presets it had";
} // namespace

std::string TagsListModel::AddPresetsToTag(const std::vector<std::string>& inPaths, const TagInfo& inTag)
{
    if (mController == nullptr)
        return {};
    TagFile file(inTag.name, *mController);
    // Taken before the presets go in, since the comparison after saving needs the old value to
    // notice a tag that has just become visible.
    const bool wasShown = file.GetData().show_in_menu;
    for (const std::string& path : inPaths)
        file.AddPreset(path);
    file.Save(true);
    if (!file.WasWritten())
        return file.DescribeUnwritten(kTagKeepsItsPresets);
    if (!wasShown && file.GetData().show_in_menu)
    {
        // A tag receiving its first preset is offered in the menus from now on.
        Reload();
        PostRefresh();
        mController->RebuildFavoritesCategory();
    }
    RefreshTagResults();
    return {};
}

std::string TagsListModel::RemovePresetsFromTag(const std::vector<std::string>& inPaths, const TagInfo& inTag)
{
    if (mController == nullptr)
        return {};
    // The tag rows are not reloaded after a removal; only the result list is queried again.
    TagFile file(inTag.name, *mController);
    for (const std::string& path : inPaths)
        file.RemovePreset(path);
    file.Save(true);
    if (!file.WasWritten())
        return file.DescribeUnwritten(kTagKeepsItsPresets);
    RefreshTagResults();
    return {};
}

void TagsListModel::ReplacePresetInTag(const std::string& inOldPath, const std::string& inNewPath, const TagInfo& inTag)
{
    ReplacePresetsInTag({{inOldPath, inNewPath}}, inTag);
}

void TagsListModel::ReplacePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves,
                                        const TagInfo& inTag)
{
    if (mController == nullptr || inMoves.empty())
        return;
    TagFile file(inTag.name, *mController);
    // The moves are applied in the given order to one open file, so a later pair sees the outcome
    // of the earlier ones.
    for (const auto& [from, to] : inMoves)
        file.MovePreset(from, to);
    file.Save(true);
}

bool TagsListModel::RenameTag(const TagInfo& inTag, const std::string& inOldDisplayName,
                              const std::string& inNewDisplayName, std::string& outError)
{
    // Comes before the duplicate check, which would otherwise find the tag itself and refuse an
    // unchanged name.
    if (inNewDisplayName == inOldDisplayName)
        return true;
    PresetBrowserModel* model = mController != nullptr ? mController->GetUsableModel() : nullptr;
    if (model == nullptr || model->GetTagNameFromDisplayName(inOldDisplayName).empty())
    {
        outError = "This tag does not exist";
        return false;
    }
    // A non-empty key name means some tag already shows this display name.
    if (!model->GetTagNameFromDisplayName(inNewDisplayName).empty())
    {
        outError = "This tag already exists";
        return false;
    }
    if (const std::int32_t code = CheckNameValidity(inNewDisplayName); code != 0)
    {
        outError = GetNameValidityMessage("Tag", code);
        return false;
    }
    TagFile file(inTag.name, *mController);
    if (!file.SetDisplayName(inNewDisplayName))
    {
        outError = "This tag already exists";
        return false;
    }
    file.Save(false);
    // The row has its old name back: the file would give it back at its next
    // opening anyway, and a rename that only lasted until then would be a
    // failure shown as success.
    if (!file.WasWritten())
    {
        outError = file.DescribeUnwritten("the tag keeps its name");
        return false;
    }
    Reload();
    PostRefresh();
    mController->RebuildFavoritesCategory();
    return true;
}

// The ring's stroke is centred on its ellipse: with thickness 10 around 15 to 85 it covers 10 to
// 20 and 80 to 90 along the axis. The filled disc spans the whole 100 pixels instead. The colour
// text is parsed first, so malformed text throws before an image is made.
juce::Image MakeTagIcon(const std::string& inColourText, bool inFilled)
{
    const juce::Colour colour = AColour::ColourFromText(inColourText);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    juce::Graphics graphics(image);
    graphics.setColour(colour);
    if (inFilled)
        graphics.fillEllipse(0.f, 0.f, 100.f, 100.f);
    else
        graphics.drawEllipse(15.f, 15.f, 70.f, 70.f, 10.f);
    return image;
}

} // namespace Vorlake::JuceVorlakeLib
