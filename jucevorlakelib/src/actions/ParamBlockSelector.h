// The "param_block_selector" action: one set of widgets declared with the
// parameters of a block's first copy shows the copy a discrete selector
// parameter chooses; the targets' parameter ids are shifted by whole copies.
#pragma once

#include "actions/ParamBlockModifier.h"

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

// The ids of a block's first copy run from start up to, but not including, start + size. Copy n of
// the parameter with id p has id p + n * size.
struct SelectorBlock
{
    std::int32_t start = 0;
    std::int32_t size = 0;
};

struct SelectorTarget
{
    // Not owned: the view must outlive the selector's use of it, since the pointer is followed
    // again at each switch.
    DeclarativeUI::IViewControlled* mView = nullptr;
    // Per binding: the block whose first copy holds its id (-1: none).
    std::vector<int> mBlocks;
    std::vector<bool> mInBlock;
};

class ParamBlockSelector : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Signals
{
public:
    static std::unique_ptr<ParamBlockSelector> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inTitle);
    ParamBlockSelector(const std::string& inTitle, DeclarativeUI::UIBuilder& ioBuilder, int inSelectorId,
                       std::vector<SelectorBlock> inBlocks, bool inFirstItemNone, bool inIgnoreOutsideBlocks);
    ~ParamBlockSelector() override;

    void UpdateViewFromModel(int inParamId) override;
    void OnAllGUILoaded() override;

    // Takes a zero-based index and checks neither the limit nor whether that copy is already
    // shown; UpdateViewFromModel does both.
    void SelectBlock(int inBlock);
    // Call this only while copy 0 is shown, since ids are matched against the first copy.
    void AddTarget(const std::string& inName, DeclarativeUI::IViewControlled& ioView);

    int GetCurrentBlock() const { return mCurrentBlock; }
    const std::vector<SelectorBlock>& GetBlocks() const { return mSelectorBlocks; }
    void SetMaxBlockIndex(std::int32_t inIndex) { mMaxBlockIndex = inIndex; }

private:
    void ReadTarget(const XmlNode& inChild, DeclarativeUI::SShared& ioShared);
    void AddChildTargets(juce::Component& ioComponent, const std::vector<std::string>& inExcluded);
    std::string NameOf(int inId);

    // Sent with 1 before a switch and with 0 after it, then followed by mBlockUpdated.
    DeclarativeUI::SignalOf<void(int)> mBlockUpdating;
    DeclarativeUI::SignalOf<void()> mBlockUpdated;
    DeclarativeUI::UIBuilder& mBuilder;
    int mSelectorId;
    std::vector<SelectorBlock> mSelectorBlocks;
    // Zero matches the ids the widgets are declared with, so the first shift is measured from the
    // first copy.
    std::int32_t mCurrentBlock = 0;
    // Highest index the selector parameter may choose; negative means no limit.
    std::int32_t mMaxBlockIndex = -1;
    bool mFirstItemNone = false;
    bool mIgnoreOutsideBlocks = false;
    std::vector<SelectorTarget> mTargets;
};

} // namespace Vorlake::JuceVorlakeLib
