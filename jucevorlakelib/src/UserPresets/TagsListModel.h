// The user's colour tags as the tag view, the result list's tag menu and the
// toolbar's menus share them: the rows of Tags_V2 in idx order, the tag that
// filters the browser, and the tag edits (tag, untag, follow a moved preset,
// rename), each saved through the tag's file. Message thread only.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class PresetBrowserController;

struct TagInfo
{
    // The key name (Tags_V2.name and the tag file's name).
    std::string name;
    std::string display_name;
    // In the syntax of AColour::ParseColourText.
    std::string color;
    bool show_in_menu = false;
};

// What the model asks of the one tag view attached to it.
class TagsListView
{
public:
    virtual ~TagsListView() = default;
    virtual void Refresh(bool inRebuild) = 0;
};

class TagsListModel
{
public:
    // The selected "tag" that stands for the liked presets.
    static constexpr const char* kLiked = "Liked";
    static constexpr int kTagBrowseScope = 2;

    explicit TagsListModel(PresetBrowserController* inController) : mController(inController) {}

    void Reload();
    // Reload, then the attached view rebuilt after the current event (a population wrote tags).
    void ReloadAndRefreshView()
    {
        Reload();
        PostRefresh();
    }
    std::optional<std::size_t> IndexOf(const std::string& inName) const;
    std::string GetSelectedDisplayName() const;
    // No tag selected; the attached view shows it after the current event.
    void ClearSelectedTag();
    // The tag (a name, or kLiked) selected; the view shows it likewise.
    void SelectTag(const std::string& inName);
    // Empty once the tag's file took the change; otherwise what to tell the
    // user ("The tag file <path> could not be written: ..."), the tag and its
    // rows then keeping the presets they had.
    std::string AddPresetsToTag(const std::vector<std::string>& inPaths, const TagInfo& inTag);
    std::string RemovePresetsFromTag(const std::vector<std::string>& inPaths, const TagInfo& inTag);
    void ReplacePresetInTag(const std::string& inOldPath, const std::string& inNewPath, const TagInfo& inTag);
    // Several presets moved (old, new path): the tag's file is written once.
    void ReplacePresetsInTag(const std::vector<std::pair<std::string, std::string>>& inMoves, const TagInfo& inTag);
    // False with the reason ("This tag does not exist", "This tag already
    // exists", the name-validity message, a tag file that could not be
    // written); the tag then keeps its name.
    bool RenameTag(const TagInfo& inTag, const std::string& inOldDisplayName, const std::string& inNewDisplayName,
                   std::string& outError);

    bool mEditMode = false;
    PresetBrowserController* mController;
    TagsListView* mView = nullptr;
    std::vector<TagInfo> mTags;
    std::string mSelectedTag;

private:
    // After the current event: the attached view's Refresh, when there still is one.
    void PostRefresh();
    // Re-runs the result query when the browser lists a tag's presets.
    void RefreshTagResults();

    // Posted work holds it weakly and does nothing once the model is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// The tag's icon: a 100 x 100 transparent ARGB image with a disc (filled) or a
// ring of thickness 10 on the ellipse (15, 15, 70, 70). Throws CException
// "Attribute color malformed <text>" for a text that is no colour.
juce::Image MakeTagIcon(const std::string& inColourText, bool inFilled);

} // namespace Vorlake::JuceVorlakeLib
