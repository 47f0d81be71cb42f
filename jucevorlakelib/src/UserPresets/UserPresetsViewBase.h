// The common base of the browser's side views that list the user's own
// collections (the tag list, the playlists menu, the playlist editor): a
// vertical list of owned button rows styled from the view's XML node,
// separator lines, a keyboard focus set, an insertion line shown while rows
// are reordered, and the shared popups. Derived views decide what a click, a
// right click and a drop do. UI thread only.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"
#include "dialogs/PopupsHelper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class Button;
class IPresetDragSource;

// Whether a drag carries presets the side views take: a preset drag source
// with one of the known descriptions.
IPresetDragSource* FindPresetDragSource(const juce::DragAndDropTarget::SourceDetails& inDetails);

class UserPresetsViewBase : public DeclarativeUI::SmartComponent,
                            public PopupsHelper,
                            public DeclarativeUI::ISmartComponentListener,
                            public juce::DragAndDropTarget
{
public:
    static constexpr int kDefaultItemHeight = 85;
    static constexpr std::uint32_t kNoHoverColour = 0x00FFFFFFu;

    explicit UserPresetsViewBase(const std::string& inName);
    ~UserPresetsViewBase() override;

    // The attributes every side view reads from its node (or its style).
    static void ReadViewAttributes(UserPresetsViewBase& ioView, const XmlNode& inNode,
                                   DeclarativeUI::SShared& ioShared);

    void InitAfterAllGUILoaded(DeclarativeUI::SShared& ioShared) override;

    // Takes the row over, styles it, shows it and listens to it.
    void AddItem(std::unique_ptr<Button> inRow);
    // Deletes the rows; a row under a held mouse button (the one whose click
    // rebuilds the list) is kept alive, hidden, until the next clear.
    virtual void ClearItems();
    virtual void UpdateItemStates();
    virtual bool IsItemActive(int inIndex);
    virtual void SelectItem(int /*inIndex*/) {}
    virtual void ShowItemMenu(Button* /*inRow*/) {}

    void ShowDraggingLine(int inY);
    void HideDraggingLine();

    // -- juce::DragAndDropTarget ---------------------------------------------------------------
    void itemDragEnter(const SourceDetails& /*inDetails*/) override {}
    void itemDragMove(const SourceDetails& /*inDetails*/) override {}
    void itemDragExit(const SourceDetails& /*inDetails*/) override {}
    bool shouldDrawDragImageWhenOver() override { return true; }

    void PaintDebugFrame(juce::Graphics& ioGraphics) override;

    // -- Read access -----------------------------------------------------------------------------
    const std::vector<std::unique_ptr<Button>>& GetItems() const { return mItems; }
    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    Button* GetItem(int inIndex) const;
    int IndexOf(const juce::Component* inRow) const;
    Button* GetRetainedRow() const { return mRetainedRow.get(); }
    DeclarativeUI::SmartComponent& GetDraggingLine() { return mDraggingLine; }
    int GetItemHeight() const { return mItemHeight; }
    float GetItemSpacing() const { return mItemSpacing; }
    bool AreSeparatorsOn() const { return mSeparatorsOn; }
    void SetSeparatorsOn(bool inOn) { mSeparatorsOn = inOn; }
    std::uint32_t GetItemHoverColour() const { return mItemHoverColour; }
    std::uint32_t GetSeparatorColour() const { return mSeparatorColour; }
    DeclarativeUI::SmartComponent* GetMinimumHeightComponent() const { return mMinimumHeightComponent; }
    std::set<int>& GetFocusSet() { return mFocusSet; }
    int GetFocusedIndex() const { return mFocusedIndex; }
    void SetFocusedIndex(int inIndex) { mFocusedIndex = inIndex; }
    // The display scale the rows are laid out with.
    float GetDisplayScale() const;

protected:
    // Marks the row whose click is being handled: a ClearItems during the
    // handling keeps that row alive (hidden) until the next clear.
    class RowEventScope
    {
    public:
        RowEventScope(UserPresetsViewBase& ioView, juce::Component* inRow)
            : mView(ioView), mPrevious(std::exchange(ioView.mRowInEvent, inRow))
        {
        }
        ~RowEventScope() { mView.mRowInEvent = mPrevious; }
        RowEventScope(const RowEventScope&) = delete;
        RowEventScope& operator=(const RowEventScope&) = delete;

    private:
        UserPresetsViewBase& mView;
        juce::Component* mPrevious;
    };

    // The row's look from the view's attributes.
    void ApplyItemStyle(Button& ioRow);
    std::string NextItemName() const;

    std::vector<std::unique_ptr<Button>> mItems;
    bool mSeparatorsOn = true;
    std::set<int> mFocusSet;
    int mFocusedIndex = -1;
    DeclarativeUI::SmartComponent mDraggingLine;
    std::uint32_t mItemHoverColour = 0;
    std::uint32_t mItemActiveColour = 0;
    std::uint32_t mTextColourHover = 0;
    std::uint32_t mTextColourActive = 0;
    std::uint32_t mTextColourGrey = 0;
    std::uint32_t mSeparatorColour = 0;
    int mItemHeight = kDefaultItemHeight;
    float mItemCornerSize = 0.f;
    float mItemSpacing = 0.f;
    std::string mMinimumHeightComponentName;
    DeclarativeUI::SmartComponent* mMinimumHeightComponent = nullptr;
    std::unique_ptr<Button> mRetainedRow;
    juce::Component* mRowInEvent = nullptr;
    DeclarativeUI::SignalOf<void(int)> mIsEmpty;
    // Used by the playlist editor only.
    int mEditorIndex = -1;
    bool mEditorFlagA = false;
    bool mEditorFlagB = false;
    void* mEditorPointer = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib
