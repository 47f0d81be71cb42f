// The tag side view of the preset browser: the colour tags (only those shown
// in menus, or all of them with a visibility switch in edit mode), the tag
// that filters the browser, renaming, and tagging the presets dropped on a
// row. Tags are never created, deleted, recoloured or reordered here.
#pragma once

#include "UserPresets/TagsListModel.h"
#include "UserPresets/UserPresetsViewBase.h"
#include "widgets/Button.h"

#include <optional>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
class IPresetDragSource;
class IPresetManager;
class PresetBrowserController;

// One row: the tag's dot and name, and in edit mode its visibility switch.
class TagDetailComponent : public Button
{
public:
    static constexpr std::uint32_t kHiddenSwitchColour = 0xFFC4C4C4u;

    TagDetailComponent(const std::string& inName, const TagInfo& inTag);
    void PaintContent(juce::Graphics& ioGraphics) override;
    // Where the switch's knob is drawn, in row coordinates (edit mode).
    juce::Rectangle<float> GetKnobBounds() const;
    juce::Rectangle<float> GetSwitchBounds() const;

    std::string name;
    std::string display_name;
    std::string color;
    bool show_in_menu = false;
    bool selected = false;
    int iconX = 0;
    float knobMargin = 0.f;
    bool editMode = false;
    std::uint32_t switchColour = 0;
};

class TagsListComponent : public UserPresetsViewBase, public TagsListView
{
public:
    TagsListComponent(const std::string& inName, PresetBrowserController& inController);
    ~TagsListComponent() override;
    // The widget factory's view; std::runtime_error "The preset Browser
    // Controller hasn't been created yet" without a browser controller.
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(const XmlNode& inNode, const std::string& inName,
                                                                 IPresetManager* inManager,
                                                                 DeclarativeUI::SShared& ioShared);

    void Refresh(bool inRebuild) override;
    bool FocusItem(int inIndex);
    void SelectLiked();
    // No row stays marked: neither by keyboard or hardware navigation nor by a
    // drag that hovered it. The tag that filters the browser stays chosen.
    void ClearSelection();
    void OpenRenamePopup(int inRow);
    void ToggleEditMode();

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;
    void LayoutChildren() override;
    bool IsItemActive(int inIndex) override;
    void SelectItem(int inIndex) override;
    void ShowItemMenu(Button* inRow) override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnFocusGained(DeclarativeUI::SmartComponent* inComponent) override;
    bool OnUpDownKey(DeclarativeUI::SmartComponent* inComponent, bool inUp) override;

    bool isInterestedInDragSource(const SourceDetails& inDetails) override;
    void itemDragEnter(const SourceDetails& inDetails) override;
    void itemDragMove(const SourceDetails& inDetails) override;
    void itemDragExit(const SourceDetails& inDetails) override;
    void itemDropped(const SourceDetails& inDetails) override;

    TagsListModel& GetModel() { return *mModel; }
    DeclarativeUI::SmartComponent* GetLikedButton() const { return mLikedButton.getComponent(); }
    std::optional<int> mNavigationIndex;
    int mTagIconX = 0;
    std::uint32_t mSwitchColour = 0;
    int GetHoverIndex() const { return mHoverIndex; }
    bool IsHovering() const { return mHovering; }

private:
    // A deferred refresh that does nothing once the view is gone.
    void PostRefresh(bool inRebuild, bool inFocusResults);
    TagDetailComponent* RowAt(juce::Point<int> inPosition) const;

    PresetBrowserController& mController;
    TagsListModel* mModel;
    // The browser page's button, found by name: the page may be destroyed
    // first, so the link must notice.
    juce::Component::SafePointer<DeclarativeUI::SmartComponent> mLikedButton;
    IPresetDragSource* mDragSource = nullptr;
    int mHoverIndex = 0;
    bool mHovering = false;
    DeclarativeUI::SignalOf<void(const std::string&)> mSelectTag;
    DeclarativeUI::SignalOf<void()> mOpenTagsView;
    DeclarativeUI::SignalOf<void()> mOpenFavoritesView;
    DeclarativeUI::SignalOf<void()> mOpenAllSoundsView;
    // The tag the panel's title was last given (empty: its own title).
    std::string mTitledTag;
    DeclarativeUI::SignalOf<void(const std::string&)> mSetEditButtonText;
    DeclarativeUI::SignalOf<void()> mHideEditButton;
};

} // namespace Vorlake::JuceVorlakeLib
