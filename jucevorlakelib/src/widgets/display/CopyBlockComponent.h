// A button for editors made of like blocks of parameters (operators, slots):
// a click lists the other blocks ("Copy to " + block name + index name), and
// the choice emits "PerformCopyPaste" (source, target, 0-based) inside one
// named undo transaction; the action connected to it does the copying. A
// bound data parameter holds the display order of the blocks.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "widgets/Button.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IUndoSystem;

class CopyBlockComponent : public Button, public DeclarativeUI::IViewControlled
{
public:
    CopyBlockComponent(const std::string& inName, DeclarativeUI::IViewControllerGenerator* inGenerator, int inParamId,
                       const std::string& inBlockName, int inIndex, int inBlockCount);
    static std::unique_ptr<DeclarativeUI::SmartComponent> Create(DeclarativeUI::UIBuilder& ioBuilder,
                                                                 const XmlNode& inNode, const std::string& inName);

    std::string GetIndexName(int inIndex) const;
    // The menu: item ids 1 .. block count without the current index.
    juce::PopupMenu BuildMenu() const;
    // One item per other block into ioMenu, block i numbered inFirstItem + i - 1,
    // its text inPrefix + block name and index (or the item's own name).
    void ShowCopyMenu(juce::PopupMenu& ioMenu, int inFirstItem, const std::string& inPrefix) const;
    void CopyBlock(int inChosen);
    // A result of a menu filled by ShowCopyMenu from inFirstItem.
    void CopyBlock(int inChosenItem, int inFirstItem) { CopyBlock(inChosenItem - inFirstItem + 1); }
    int GetBlockCount() const { return mBlockCount; }
    void SetMenuItemNames(const std::string& inNames);

    void mouseDown(const juce::MouseEvent& inEvent) override;
    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(int inParamId) override;

    int GetCurrentIndex() const { return mCurrentIndex; }
    const std::vector<std::uint8_t>& GetBlockOrder() const { return mBlockOrder; }

    bool mUseLetters = false;
    std::vector<std::string> mIndexNames;
    std::vector<std::string> mMenuItemNames;

protected:
    bool RegisterSlotImpl(const std::string& inName) override;

private:
    int mParamId;
    std::string mBlockName;
    int mCurrentIndex;
    int mBlockCount;
    std::vector<std::uint8_t> mBlockOrder;
    DeclarativeUI::SignalOf<void(int, int)> mPerformCopyPaste;
    DeclarativeUI::SignalOf<void()> mCopyItemClicked;
};

void RegisterCopyBlockWidget();

} // namespace Vorlake::JuceVorlakeLib
