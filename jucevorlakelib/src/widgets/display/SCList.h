// A keyboard-navigable list over components the GUI XML already defines:
// items are the children named NAME_Item_1, NAME_Item_2 ... (each with an
// optional clear button ITEM_Clean); single, Shift-range and Ctrl-toggled
// selection by mouse, Up / Down / Page Up / Page Down from the keyboard,
// highlighting with an active colour, and an optional stacking of the
// visible items that fits the list's height to them.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    struct Item
    {
        bool mIsItem = true;
        DeclarativeUI::SmartComponent* mComponent = nullptr;
        bool mOwned = false;
        DeclarativeUI::SmartComponent* mCleanButton = nullptr;
    };

    explicit SCList(const std::string& inName);
    ~SCList() override;
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    void UpdateAfterChildrenLoading() override;
    void LayoutChildren() override;
    bool keyPressed(const juce::KeyPress& inKey) override;
    // Highlights the item, makes it current and appends it to the selection;
    // with inEmit "SCList_LastActive" announces it.
    virtual void SelectItem(int inIndex, bool inEmit);
    virtual void ClearSelection();
    // Ctrl-click behaviour: adds or removes the item.
    void ToggleItem(int inIndex);
    void ReorganizeToFit(int inStart);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;
    void OnResized(DeclarativeUI::SmartComponent* inComponent) override;
    bool CanChangeVisibility(DeclarativeUI::SmartComponent* inComponent, bool inVisible) override;
    void OnSmartComponentDeleted(DeclarativeUI::SmartComponent* inComponent) override;

    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    DeclarativeUI::SmartComponent* GetItem(int inIndex) const;
    int IndexOf(const DeclarativeUI::SmartComponent* inItem) const;
    const std::vector<int>& GetSelectedIndices() const { return mSelection; }
    bool IsSelected(int inIndex) const;
    int GetKeyboardItem() const { return mCurrentIndex; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    int GetVisibleCount() const { return mVisibleCount; }

    bool mFitOnChildResize = false;
    bool mAllowEmptySelection = true;
    bool mAllowMultipleSelection = true;
    bool mMultiSelectOrder = false;
    juce::Colour mActiveColour{0x00000000u};
    bool mHighlight = false;

protected:
    // Called after every change of the selection.
    virtual void OnSelectionChanged() {}
    // Lists that take every named child as an item (the partial selector)
    // set this before the children are loaded.
    bool mCollectAllChildren = false;

private:
    void Highlight(int inIndex, bool inOn);
    void Emit(int inIndex);
    void Forget();

    std::vector<Item> mItems;
    std::vector<int> mSelection;
    int mCurrentIndex = -1;
    bool mReorganizing = false;
    juce::Colour mNormalColour{0x00000000u};
    bool mNormalColourTaken = false;
    int mVisibleCount = 0;
    DeclarativeUI::SignalOf<void(const std::string&, int)> mLastActive;
    DeclarativeUI::SignalOf<void(const std::string&, int)> mCleanItem;
};

} // namespace Vorlake::JuceVorlakeLib
