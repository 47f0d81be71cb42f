#include "UserPresets/TagsListComponent.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "Preset/IPresetManager.h"
#include "PresetBrowser/IPresetDragSource.h"
#include "PresetBrowser/PresetBrowser.h"
#include "PresetBrowser/PresetBrowserController.h"
#include "dialogs/XmlPopups.h"
#include "graphics/AColour.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/TextBox.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "Json/TagFile.h"

#include "basictools/Log.h"

#include <algorithm>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kNameCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
constexpr int kNameMaxLength = 32;
} // namespace

// -- Row ------------------------------------------------------------------------------------------

TagDetailComponent::TagDetailComponent(const std::string& inName, const TagInfo& inTag)
    : Button(inName, true), name(inTag.name), display_name(inTag.display_name), color(inTag.color),
      show_in_menu(inTag.show_in_menu)
{
    setTitle(juce::String::fromUTF8(display_name.c_str()));
}

juce::Rectangle<float> TagDetailComponent::GetSwitchBounds() const
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    return {0.8f * w, 0.3f * h, 0.12f * w, 0.47f * h};
}

juce::Rectangle<float> TagDetailComponent::GetKnobBounds() const
{
    const juce::Rectangle<float> track = GetSwitchBounds();
    const float k = track.getHeight() - 2.f * knobMargin;
    const float x = show_in_menu ? track.getRight() - k - knobMargin : track.getX() + knobMargin;
    return {x, track.getY() + knobMargin, k, k};
}

void TagDetailComponent::PaintContent(juce::Graphics& ioGraphics)
{
    Button::PaintContent(ioGraphics);
    const int d = getHeight() / 3;
    if (!color.empty())
        ioGraphics.setColour(AColour::ColourFromText(color));
    const juce::Rectangle<float> dot(static_cast<float>(iconX), static_cast<float>(d), static_cast<float>(d),
                                     static_cast<float>(d));
    if (selected)
        ioGraphics.fillEllipse(dot);
    else
        ioGraphics.drawEllipse(dot, 1.f);
    if (!editMode)
        return;
    const juce::Rectangle<float> track = GetSwitchBounds();
    ioGraphics.setColour(juce::Colour(show_in_menu ? switchColour : kHiddenSwitchColour));
    ioGraphics.fillRoundedRectangle(track, 0.25f * static_cast<float>(getHeight()));
    ioGraphics.setColour(juce::Colours::white);
    ioGraphics.fillEllipse(GetKnobBounds());
}

// -- View -------------------------------------------------------------------------------------------

TagsListComponent::TagsListComponent(const std::string& inName, PresetBrowserController& inController)
    : UserPresetsViewBase(inName), mController(inController), mModel(&inController.GetTagsList())
{
    mModel->mView = this;
    if (!mModel->mSelectedTag.empty())
        PostRefresh(false, false);
    mModel->Reload();
    RegisterSignal<void(const std::string&)>("SelectTag", &mSelectTag);
    RegisterSignal<void()>("OpenTagsView", &mOpenTagsView);
    RegisterSignal<void()>("OpenFavoritesView", &mOpenFavoritesView);
    RegisterSignal<void()>("OpenAllSoundsView", &mOpenAllSoundsView);
    RegisterSignal<void(const std::string&)>("SetEditButtonText", &mSetEditButtonText);
    RegisterSignal<void()>("HideEditButton", &mHideEditButton);
    RegisterSlot<void()>("ToggleEditMode", [this] { ToggleEditMode(); });
    RegisterSlot<void()>("ShouldHideEditButton", [this] {
        if (!mModel->mEditMode)
            mHideEditButton();
    });
    RegisterSlot<void()>("ExitTagsMode", [this] {
        mModel->mSelectedTag.clear();
        if (mModel->mView != nullptr)
            PostRefresh(false, false);
    });
    SetSeparatorsOn(false);
}

TagsListComponent::~TagsListComponent()
{
    DisconnectIncomingConnections();
    if (mModel->mView == this)
        mModel->mView = nullptr;
    if (mLikedButton != nullptr)
        mLikedButton->RemoveListener(this);
}

std::unique_ptr<SmartComponent> TagsListComponent::Create(const XmlNode& inNode, const std::string& inName,
                                                          IPresetManager* inManager, SShared& ioShared)
{
    PresetBrowserController* controller = inManager != nullptr ? inManager->FindPresetBrowserController() : nullptr;
    if (controller == nullptr)
        throw std::runtime_error("The preset Browser Controller hasn't been created yet");
    auto view = std::make_unique<TagsListComponent>(inName, *controller);
    ReadViewAttributes(*view, inNode, ioShared);
    const Envelopes::AttributeReader reader(inNode, ioShared);
    view->mTagIconX = reader.Int("tag-icon-x", 0);
    if (reader.Has("switch-color"))
        view->mSwitchColour = reader.Colour("switch-color", juce::Colours::white).getARGB();
    return view;
}

void TagsListComponent::PostRefresh(bool inRebuild, bool inFocusResults)
{
    juce::Component::SafePointer<TagsListComponent> self(this);
    juce::MessageManager::callAsync([self, inRebuild, inFocusResults] {
        if (self == nullptr || self->mModel->mView != self.getComponent())
            return;
        self->Refresh(inRebuild);
        if (inFocusResults)
            self->mController.FocusResultList();
    });
}

void TagsListComponent::InitAfterAllGUILoaded(SShared& ioShared)
{
    UserPresetsViewBase::InitAfterAllGUILoaded(ioShared);
    if (PresetBrowser* browser = mController.GetBrowser())
        mLikedButton = browser->FindChild("Liked Sounds Button", true);
    if (mLikedButton != nullptr)
    {
        mLikedButton->AddListener(this);
        mLikedButton->setWantsKeyboardFocus(true);
    }
    setVisible(true);
    Refresh(true);
}

void TagsListComponent::ToggleEditMode()
{
    mModel->mEditMode = !mModel->mEditMode;
    mSetEditButtonText(mModel->mEditMode ? "Done" : "Edit");
    mModel->Reload();
    PostRefresh(true, false);
    mController.RebuildFavoritesCategory();
}

void TagsListComponent::Refresh(bool inRebuild)
{
    if (inRebuild)
    {
        ClearItems();
        for (const TagInfo& tag : mModel->mTags)
        {
            auto row = std::make_unique<TagDetailComponent>(NextItemName(), tag);
            row->setDescription(juce::String::fromUTF8(("Opens the " + tag.display_name + " preset tag").c_str()));
            AddItem(std::move(row));
        }
    }
    const std::string shown = mModel->GetSelectedDisplayName();
    if (!shown.empty())
    {
        if (mModel->mSelectedTag == TagsListModel::kLiked)
            mOpenFavoritesView();
        else
            mOpenTagsView();
        mSelectTag(shown);
        mTitledTag = shown;
    }
    else if (!mTitledTag.empty() && mModel->mSelectedTag.empty())
    {
        // The tag's filter was cleared (its chip, "Clear all"): the browser's
        // title is told, once, that no tag is chosen. Without it the title
        // would go on naming the tag over a list that is no longer that tag's:
        // every preset of the library shown as carrying a tag it does not
        // carry, a plainly wrong result with no sign of the change.
        mTitledTag.clear();
        mSelectTag({});
    }
    else if (!mModel->mSelectedTag.empty())
    {
        // The selected tag is gone (hidden after edit mode): nothing is selected now.
        mModel->mSelectedTag.clear();
        if (mModel->mView != nullptr)
            PostRefresh(false, false);
        mOpenAllSoundsView();
    }
    LayoutChildren();
}

void TagsListComponent::LayoutChildren()
{
    UserPresetsViewBase::LayoutChildren();
    const float scale = GetDisplayScale();
    const int h = static_cast<int>(scale * static_cast<float>(mItemHeight));
    // The view's own text position ("text-x") is the rows': names start clear
    // of the tag dot the GUI file makes room for.
    const float textX = GetLook(kNormalLook).GetTextDrawable().GetDrawBounds().getX();
    int y = 0;
    int shown = 0;
    for (const auto& item : mItems)
        if (item->isVisible())
            ++shown;
    int placed = 0;
    for (const auto& item : mItems)
    {
        auto* row = dynamic_cast<TagDetailComponent*>(item.get());
        if (row == nullptr || !row->isVisible())
            continue;
        row->setBounds(0, y, getWidth(), h);
        auto& text = row->GetLook(kNormalLook).GetTextDrawable();
        text.SetBounds(text.GetDrawBounds().withX(textX));
        row->selected = row->name == mModel->mSelectedTag;
        row->iconX = static_cast<int>(scale * static_cast<float>(mTagIconX));
        row->switchColour = mSwitchColour;
        row->knobMargin = scale * 5.f;
        row->editMode = mModel->mEditMode;
        row->GetLook(kNormalLook).SetFont(GetTextFont(), true);
        row->SetText(row->display_name);
        row->repaint();
        y += h;
        if (++placed < shown)
            y += static_cast<int>(scale * mItemSpacing);
    }
    if (mItems.empty())
        setSize(getWidth(), 1);
    else if (y > 0 && y != getHeight())
        setSize(getWidth(), y);
    UpdateItemStates();
    repaint();
}

bool TagsListComponent::IsItemActive(int inIndex)
{
    const auto* row = dynamic_cast<TagDetailComponent*>(GetItem(inIndex));
    if (row != nullptr && row->name == mModel->mSelectedTag)
        return true;
    if (mHovering)
        return inIndex == mHoverIndex;
    return mNavigationIndex && *mNavigationIndex == inIndex;
}

void TagsListComponent::SelectItem(int inIndex)
{
    if (inIndex < -1 || inIndex >= GetItemCount())
        return;
    if (inIndex == -1)
        return SelectLiked();
    auto* row = dynamic_cast<TagDetailComponent*>(GetItem(inIndex));
    if (row == nullptr)
        return;
    if (mModel->mEditMode)
    {
        try
        {
            TagFile file(row->name, mController);
            const bool wasShown = file.GetData().show_in_menu;
            file.SetShowInMenu(!wasShown);
            file.Save(false);
            // A file that could not be written (a full or read-only disk, a
            // folder at its place) keeps the old value, and so do its row in
            // Tags_V2 (the save puts it back) and the switch: shown as
            // switched, the change would be a failure reported as success,
            // undone without a sign at the next opening of the file. The user
            // is told which file refused it.
            const bool shown = file.WasWritten() ? !wasShown : wasShown;
            for (TagInfo& tag : mModel->mTags)
                if (tag.name == row->name)
                    tag.show_in_menu = shown;
            row->show_in_menu = shown;
            row->repaint();
            if (!file.WasWritten())
                ShowTextInPopup("Error",
                                file.DescribeUnwritten(std::string("the tag stays ") + (shown ? "shown" : "hidden")));
        }
        // The tag file throws for a tag this version does not define or a
        // library that went unusable: out of this click it would end the
        // host. The row keeps its mark as the file has it.
        catch (const std::exception& error)
        {
            CLog::Write("gui", kLogError, "[TagsListComponent] ", error.what());
        }
        return;
    }
    // The tag filters the browser from now on. It is set before the browsing
    // mode changes: the mode's query runs at once, and with the tag set after
    // it the list would show the presets of the tag chosen before.
    mModel->mSelectedTag = row->name;
    // Entering the tag's scope takes the browse tabs' light and shows its chip;
    // another tag of the same scope lists its own presets.
    if (mController.GetListMode() == TagsListModel::kTagBrowseScope)
    {
        mController.RefreshPresetList(true, true);
        mController.NotifyTagChanged();
    }
    else
        mController.SetBrowsingMode(TagsListModel::kTagBrowseScope, true);
    row->grabKeyboardFocus();
    if (mModel->mView != nullptr)
        PostRefresh(false, true);
}

void TagsListComponent::SelectLiked()
{
    mModel->mSelectedTag = TagsListModel::kLiked;
    if (mModel->mView != nullptr)
        PostRefresh(false, true);
    mFocusedIndex = -1;
}

void TagsListComponent::ClearSelection()
{
    mNavigationIndex.reset();
    mHovering = false;
    mHoverIndex = 0;
    mFocusSet.clear();
    mFocusedIndex = -1;
    UpdateItemStates();
}

void TagsListComponent::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    const int index = inComponent == mLikedButton ? -1 : IndexOf(inComponent);
    const RowEventScope scope(*this, inComponent);
    if (index == -1 && inComponent != mLikedButton)
        return;
    auto* row = dynamic_cast<Button*>(inComponent);
    if (inEvent.mods.isRightButtonDown() && row != nullptr && index >= 0)
        ShowItemMenu(row);
    else if (!inEvent.mouseWasDraggedSinceMouseDown())
        SelectItem(index);
    mNavigationIndex.reset();
    UpdateItemStates();
}

void TagsListComponent::ShowItemMenu(Button* inRow)
{
    if (mModel->mEditMode)
        return;
    const int index = IndexOf(inRow);
    juce::PopupMenu menu;
    menu.addItem(1, "Rename");
    if (ShowPopupMenu(menu, juce::PopupMenu::Options()) == 1 && index >= 0)
        OpenRenamePopup(index);
    else
        UpdateItemStates();
}

void TagsListComponent::OpenRenamePopup(int inRow)
{
    auto* row = dynamic_cast<TagDetailComponent*>(GetItem(inRow));
    TextInputPopup* popup = GetTextInputPopup();
    if (row == nullptr || popup == nullptr)
        return;
    if (SmartComponent* title = popup->GetTitlePart())
        title->SetText("Rename Tag");
    if (SmartComponent* subtitle = popup->GetMessagePart())
        subtitle->SetText({});
    if (TextBox* entry = popup->GetTextEntry())
    {
        entry->SetInputFilter(kNameMaxLength, kNameCharacters);
        entry->SetText(row->display_name);
    }
    popup->SetCancelCallback({});
    const TagInfo tag{row->name, row->display_name, row->color, row->show_in_menu};
    juce::Component::SafePointer<TagsListComponent> self(this);
    popup->mOnValidate = [self, tag](const std::string& inText) {
        if (self == nullptr)
            return true;
        std::string error;
        if (self->mModel->RenameTag(tag, tag.display_name, inText, error))
        {
            self->mSelectTag(inText);
            return true;
        }
        // Refused or not, the rename popup closes: the error popup says why.
        self->ShowTextInPopup("Error", error);
        return true;
    };
    popup->OpenComponent();
}

bool TagsListComponent::FocusItem(int inIndex)
{
    if (inIndex < -1 || inIndex >= GetItemCount())
        return false;
    mFocusSet = {inIndex};
    mFocusedIndex = inIndex;
    if (inIndex == -1)
    {
        if (mLikedButton != nullptr)
            mLikedButton->grabKeyboardFocus();
    }
    else
        GetItem(inIndex)->grabKeyboardFocus();
    return true;
}

bool TagsListComponent::keyPressed(const juce::KeyPress& inKey)
{
    const bool own = hasKeyboardFocus(false);
    if (inKey == juce::KeyPress::tabKey && !own)
    {
        grabKeyboardFocus();
        return true;
    }
    const bool down = inKey == juce::KeyPress::downKey;
    const bool up = inKey == juce::KeyPress::upKey;
    if ((down || up) && own)
        return FocusItem(-1), true;
    if (down)
    {
        if (!FocusItem(mFocusedIndex + 1))
            FocusItem(-1);
        return true;
    }
    if (up)
    {
        if (!FocusItem(mFocusedIndex - 1))
            FocusItem(GetItemCount() - 1);
        return true;
    }
    return SmartComponent::keyPressed(inKey);
}

bool TagsListComponent::OnUpDownKey(SmartComponent* inComponent, bool inUp)
{
    if (inComponent != mLikedButton || mItems.empty())
        return false;
    FocusItem(inUp ? GetItemCount() - 1 : 0);
    return true;
}

void TagsListComponent::OnFocusGained(SmartComponent* inComponent)
{
    if (inComponent != nullptr && inComponent == mLikedButton)
        mFocusedIndex = -1;
}

std::unique_ptr<juce::AccessibilityHandler> TagsListComponent::createAccessibilityHandler()
{
    // A group that a screen reader can press, as it presses every component
    // (SmartComponent's own handler has the press action, with no role).
    auto press = [this] { Press(); };
    return std::make_unique<juce::AccessibilityHandler>(
        *this, juce::AccessibilityRole::group,
        juce::AccessibilityActions().addAction(juce::AccessibilityActionType::press, std::move(press)));
}

// -- Drops ------------------------------------------------------------------------------------------

TagDetailComponent* TagsListComponent::RowAt(juce::Point<int> inPosition) const
{
    for (const auto& item : mItems)
        if (item->isVisible() && item->getBounds().contains(inPosition))
            return dynamic_cast<TagDetailComponent*>(item.get());
    return nullptr;
}

namespace
{
// Any component that hands over presets may tag them, whatever it calls its drag.
IPresetDragSource* PresetSourceOf(const juce::DragAndDropTarget::SourceDetails& inDetails)
{
    return dynamic_cast<IPresetDragSource*>(inDetails.sourceComponent.get());
}
} // namespace

bool TagsListComponent::isInterestedInDragSource(const SourceDetails& inDetails)
{
    return PresetSourceOf(inDetails) != nullptr;
}

void TagsListComponent::itemDragEnter(const SourceDetails& /*inDetails*/)
{
    mHovering = false;
    mHoverIndex = 0;
}

void TagsListComponent::itemDragMove(const SourceDetails& inDetails)
{
    TagDetailComponent* row = RowAt(inDetails.localPosition);
    if (row == nullptr)
    {
        mHovering = false;
        UpdateItemStates();
        return;
    }
    const int index = IndexOf(row);
    if (mHovering && index == mHoverIndex)
        return;
    mHoverIndex = index;
    mHovering = true;
    UpdateItemStates();
    mDragSource = PresetSourceOf(inDetails);
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::CopyingCursor);
}

void TagsListComponent::itemDragExit(const SourceDetails& inDetails)
{
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    mHovering = false;
    mHoverIndex = 0;
    UpdateItemStates();
}

void TagsListComponent::itemDropped(const SourceDetails& inDetails)
{
    if (juce::Component* source = inDetails.sourceComponent.get())
        source->setMouseCursor(juce::MouseCursor::NormalCursor);
    // Only presets from a known preset source, dropped on a row, are tagged.
    IPresetDragSource* dragSource = PresetSourceOf(inDetails);
    if (!mHovering || mDragSource == nullptr || dragSource != mDragSource)
        return;
    if (auto* row = dynamic_cast<TagDetailComponent*>(GetItem(mHoverIndex)))
    {
        std::vector<std::string> paths;
        for (const auto& [preset, path] : dragSource->TakeDraggedPresets())
        {
            std::string generic = path;
            std::replace(generic.begin(), generic.end(), '\\', '/');
            paths.push_back(generic);
        }
        // Tagged through the model, which reloads when the tag's first preset
        // makes it shown: left as it was, the row would keep its grey switch
        // over a tag its file now shows, the user's click to show it would
        // hide it with nothing changing on screen, and the menus would not
        // offer the tag until the next reload.
        // The SQL does not throw, but the tag file does: a row of a tag this
        // version does not define, a library that went unusable. Out of this
        // drop callback it would end the host; the presets stay untagged, as
        // the file says. A file that cannot be written is said to the user:
        // the drop would otherwise look taken while the tag kept nothing of it.
        if (!paths.empty())
            try
            {
                const std::string refused =
                    mModel->AddPresetsToTag(paths, {row->name, row->display_name, row->color, row->show_in_menu});
                if (!refused.empty())
                    ShowTextInPopup("Error", refused);
            }
            catch (const std::exception& error)
            {
                CLog::Write("gui", kLogError, "[TagsListComponent] ", error.what());
            }
    }
    mHovering = false;
    UpdateItemStates();
}

} // namespace Vorlake::JuceVorlakeLib
