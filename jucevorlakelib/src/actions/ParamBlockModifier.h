// The "param_block_modifier" action: treats runs of consecutive parameter ids
// as numbered copies of one block and resets, copies, moves or swaps copies
// through its own parameter binding.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/ISmartComponentListener.h"
#include "DeclarativeUI/Signals.h"
#include "DeclarativeUI/Slots.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class UIBuilder;
}

struct ParamBlock
{
    std::uint32_t start = 0;
    std::uint32_t size = 0;
    std::vector<std::uint32_t> copyIgnore;
    std::vector<std::uint32_t> swapIgnore;
};

// Reads the block declarations of the block actions: the index characters of
// the first two copies, the name templates ("Env ${BLOCK_IDX} Attack") that
// each give a block's first id and the id distance of its copies, and the
// lookups the builder offers. inTag names the action in its messages.
class ParamBlockReader
{
public:
    ParamBlockReader(DeclarativeUI::UIBuilder& ioBuilder, const std::string& inTitle, std::string inTag);

    void ReadIndexCharacters(const XmlNode& inNode, bool inAllowAlphabetical);
    std::uint32_t IdOf(const std::string& inName);
    std::string NameOf(std::uint32_t inId);
    std::string ExpandWithMacro(const std::string& inText, const std::string& inIndex);
    // Without a block size of its own the template must name the first
    // parameter of its copy.
    void DeclareBlock(const std::string& inTemplate, bool inHasBlockSize);
    // Comma-separated templates (a trailing comma adds nothing).
    void DeclareTemplates(std::string_view inValue, bool inHasBlockSize);
    // The one template of a "block" child.
    void DeclareBlockChild(const XmlNode& inChild, bool inHasBlockSize);
    void ReadIgnoreList(const XmlNode& inChild, bool inCopy);
    std::vector<ParamBlock> ReadGroup(const XmlNode& inGroup, const XmlNode* inStyle);

    std::vector<ParamBlock> mBlocks;

private:
    DeclarativeUI::UIBuilder& mBuilder;
    DeclarativeUI::SShared& mShared;
    const std::string& mTitle;
    std::string mTag;
    std::vector<std::string> mTemplates;
    std::string mFirst;
    std::string mSecond;
};

class ParamBlockModifier : public DeclarativeUI::ISmartComponentListener,
                           public DeclarativeUI::IViewControlled,
                           public DeclarativeUI::Slots,
                           public DeclarativeUI::Signals
{
public:
    using Groups = std::vector<std::vector<ParamBlock>>;

    static std::unique_ptr<ParamBlockModifier> Create(DeclarativeUI::UIBuilder& ioBuilder, const XmlNode& inNode,
                                                      const std::string& inTitle);
    ParamBlockModifier(const std::string& inTitle, DeclarativeUI::IViewControllerGenerator* inGenerator,
                       const std::vector<int>& inIds, Groups inGroups, std::int32_t inMaxBlock,
                       std::int32_t inBlockSize);
    ~ParamBlockModifier() override;

    void UpdateViewFromModel(int /*inParamId*/) override {}

    void ResetBlock(int inIndex);
    void CopyPasteBlock(int inSource, int inDestination, bool inCut);
    void SwapBlock(int inLeft, int inRight);

    const Groups& GetGroups() const { return mBlockGroups; }
    std::int32_t GetMaxIndex() const { return mMaxIndex; }

protected:
    bool RegisterSignalImpl(const std::string& inName) override;

private:
    bool CheckIndex(int inIndex) const;
    int CountOf(const ParamBlock& inBlock) const;
    const std::vector<ParamBlock>* GroupOf(int inIndex) const;
    void Reset(int inId);
    static void Emit(const std::unique_ptr<DeclarativeUI::SignalOf<void()>>& inSignal);

    Groups mBlockGroups;
    bool mGroupMode = false;
    std::int32_t mMaxIndex = -1;
    std::int32_t mBlockSize = -1;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mBeforePaste;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mAfterPaste;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mBeforeSwap;
    std::unique_ptr<DeclarativeUI::SignalOf<void()>> mAfterSwap;
};

} // namespace Vorlake::JuceVorlakeLib
