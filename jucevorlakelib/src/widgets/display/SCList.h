// A keyboard-navigable list whose items are its XML-built children: after
// loading it collects them, keeps the current keyboard item and the selected
// indices, and moves the selection with the arrow and page keys and with the
// mouse (a modifier click toggles an item when several may be selected).
//
// Only what the partial selector needs of the container widgets' list.
#pragma once

#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/SmartComponent.h"

#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class SCList : public DeclarativeUI::SmartComponent, public DeclarativeUI::ISmartComponentListener
{
public:
    explicit SCList(const std::string& inName);
    ~SCList() override;

    void UpdateAfterChildrenLoading() override;
    // Selects the item alone (an index outside the items clears the selection
    // when an empty one is allowed); with inNotify "ItemSelected" is emitted.
    virtual void SelectItem(int inIndex, bool inNotify);
    // Adds or removes the item (several selectable only).
    void ToggleItem(int inIndex, bool inNotify);
    bool keyPressed(const juce::KeyPress& inKey) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* inComponent, const juce::MouseEvent& inEvent) override;

    int GetItemCount() const { return static_cast<int>(mItems.size()); }
    DeclarativeUI::SmartComponent* GetItem(int inIndex) const;
    int IndexOf(const DeclarativeUI::SmartComponent* inItem) const;
    const std::vector<int>& GetSelectedIndices() const { return mSelected; }
    bool IsSelected(int inIndex) const;
    int GetKeyboardItem() const { return mKeyboardItem; }

    bool mAllowEmptySelection = false;
    bool mAllowMultipleSelection = false;
    // Keep the selection in the order items were picked (else ascending).
    bool mMultiSelectOrder = false;

protected:
    virtual void OnSelectionChanged() {}

private:
    void Notify(int inIndex, bool inNotify);

    std::vector<DeclarativeUI::SmartComponent*> mItems;
    std::vector<int> mSelected;
    int mKeyboardItem = -1;
    DeclarativeUI::SignalOf<void(const std::string&, int)> mItemSelected;
};

} // namespace Vorlake::JuceVorlakeLib
