/*
 * Offers the other blocks of an editor in a popup menu and signals which block to copy where. A
 * click builds the menu, waits for the choice and hands it to CopyBlock, which turns the 1-based
 * numbers of the interface into 0-based ones and emits both signals inside one undo transaction.
 * If a data parameter is bound, its bytes hold the block order, and the target is looked up there.
 * Create checks the names and the parameter size against the block count before it returns the
 * button.
 */
#include "widgets/display/CopyBlockComponent.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "IUndoSystem.h"
#include "widgets/PopupMenuProvider.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"
#include "basictools/StringUtils.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Serves both name lists: commas part the index names, semicolons the menu item names.
std::vector<std::string> SplitAt(const std::string& inText, std::string_view inDelimiter)
{
    std::vector<std::string> pieces;
    SplitString(inText, pieces, inDelimiter, false);
    return pieces;
}
} // namespace

CopyBlockComponent::CopyBlockComponent(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId,
                                       const std::string& inBlockName, int inIndex, int inBlockCount)
    : Button(inName, false), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId),
      mBlockName(inBlockName), mCurrentIndex(inIndex), mBlockCount(inBlockCount)
{
    // Starts with the identity order, 0 to count - 1; a negative count gives an empty one.
    for (int i = 0; i < std::max(0, inBlockCount); ++i)
        mBlockOrder.push_back(static_cast<std::uint8_t>(i));
    RegisterSignal<void(int, int)>("PerformCopyPaste", &mPerformCopyPaste);
    RegisterSignal<void()>("CopyItemClickedVoid", &mCopyItemClicked);
    // The slot takes the same 1-based index as the constructor, and the next menu leaves out the
    // new block.
    RegisterSlot<void(int)>("SetIndex", [this](int inValue) { mCurrentIndex = inValue; });
}

// Registers the menu name slot only when it is asked for by name, and returns true to report it as
// handled. Other names go on to the base class.
bool CopyBlockComponent::RegisterSlotImpl(const std::string& inName)
{
    if (inName == "SetMenuItemNames")
    {
        RegisterSlot<void(const std::string&)>(inName,
                                               [this](const std::string& inNames) { SetMenuItemNames(inNames); });
        return true;
    }
    return Button::RegisterSlotImpl(inName);
}

std::unique_ptr<SmartComponent> CopyBlockComponent::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                           const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const XmlNode* style = shared.GetStyleNode(inNode);
    // Stays -1 without a bound parameter; the other methods test for a negative id to tell the two
    // cases apart.
    int paramId = -1;
    ParametersAttributes record;
    const bool bound = HasParameterAttributes(&inNode, shared);
    if (bound)
    {
        record = ReadParametersAttributes(&inNode, inName, shared);
        paramId = record.mParamId;
    }
    const int index = XMLUtils::GetRequiredAttributeWithMax<int>("index", &inNode, style, shared.mDoubleConstants);
    const int count = XMLUtils::GetRequiredAttributeWithMax<int>("nb-blocks", &inNode, style, shared.mDoubleConstants);
    const std::string blockName =
        shared.ExpandConstants(XMLUtils::GetRequiredStringAttribute("block-name", &inNode, style));
    auto button = std::make_unique<CopyBlockComponent>(inName, &ioBuilder, paramId, blockName, index, count);
    button->mUseLetters = XMLUtils::GetBoolAttribute("use-letters", &inNode, style, false);
    if (const XmlNode* names = inNode.first_node("index-names"))
    {
        // Built from pointer and length, so the text needs no terminating null.
        button->mIndexNames = SplitAt(std::string(names->value(), names->value_size()), ",");
        // One name per block is required, since GetIndexName picks them by position.
        if (static_cast<int>(button->mIndexNames.size()) != count)
            KYV_THROW("CopyBlockComponent: index names must contain as many indexes as the number of blocks");
    }
    if (const XmlAttribute* items = XMLUtils::GetAttribute("menu-item-names", &inNode, style))
    {
        button->SetMenuItemNames(shared.ExpandConstants(std::string(XmlValue(items))));
        if (static_cast<int>(button->mMenuItemNames.size()) != count)
            KYV_THROW("The number of item names (", button->mMenuItemNames.size(),
                      ") must be the same than the number of block (", count, ")");
    }
    button->SetToggleAttributes(GetToggleAttribute(inNode, shared));
    if (bound && paramId >= 0)
    {
        const std::size_t size = Envelopes::GetParamDataSize(*button, paramId);
        if (size == 0)
            KYV_THROW("CopyBlockComponent: parameter should be a data.");
        // The order takes one byte per block, and fewer are accepted: with 4 blocks, 1 to 4 bytes
        // pass and 5 throw. The max keeps a negative count from turning into a huge unsigned
        // limit.
        if (size > static_cast<std::size_t>(std::max(count, 0)))
            KYV_THROW("CopyBlockComponent: parameter data size > number of slot. Should be ", count, " bytes.");
        FinishParameterWidget(inNode, inName, ioBuilder.GetShared(), record, *button, *button, false);
    }
    return button;
}

void CopyBlockComponent::SetMenuItemNames(const std::string& inNames)
{
    mMenuItemNames = SplitAt(inNames, ";");
}

// Explicit names win over letters, and letters over plain numbers. Index 3 gives the third name,
// "C" or "3". Outside the range, names give an empty string and letters give "0".
std::string CopyBlockComponent::GetIndexName(int inIndex) const
{
    if (!mIndexNames.empty())
        return inIndex >= 1 && static_cast<std::size_t>(inIndex) <= mIndexNames.size()
                   ? mIndexNames[static_cast<std::size_t>(inIndex - 1)]
                   : std::string();
    if (mUseLetters)
        return inIndex >= 1 && inIndex <= 26 ? std::string(1, static_cast<char>('A' + inIndex - 1)) : "0";
    return std::to_string(inIndex);
}

juce::PopupMenu CopyBlockComponent::BuildMenu() const
{
    juce::PopupMenu menu;
    // Numbering from 1 makes each item id equal to its block index, so mouseDown can pass the
    // result to CopyBlock as it is.
    ShowCopyMenu(menu, 1, "Copy to ");
    return menu;
}

void CopyBlockComponent::ShowCopyMenu(juce::PopupMenu& ioMenu, int inFirstItem, const std::string& inPrefix) const
{
    for (int i = 1; i <= mBlockCount; ++i)
    {
        // Skips the current block but keeps its number free. With 4 blocks, current 2 and first
        // item 10, the ids are 10, 12 and 13, and the two-argument CopyBlock turns 12 back into
        // block 3.
        if (i == mCurrentIndex)
            continue;
        const std::string text = !mMenuItemNames.empty() && static_cast<std::size_t>(i) <= mMenuItemNames.size()
                                     ? mMenuItemNames[static_cast<std::size_t>(i - 1)]
                                     : inPrefix + mBlockName + " " + GetIndexName(i);
        ioMenu.addItem(inFirstItem + i - 1, juce::String::fromUTF8(text.c_str()));
    }
}

void CopyBlockComponent::CopyBlock(int inChosen)
{
    // Also covers a menu closed without a choice, which JUCE reports as 0: no transaction is
    // opened and no signal sent.
    if (inChosen < 1 || inChosen > mBlockCount)
        return;
    const std::string name =
        "Copy " + mBlockName + " " + GetIndexName(mCurrentIndex) + " into " + mBlockName + " " + GetIndexName(inChosen);
    // Lives to the end of the method, so whatever the connected slots do during both signals falls
    // within it.
    const ScopedUndoTransaction transaction(Envelopes::FindUndoSystem(mGenerator), name);
    const int source = mCurrentIndex - 1;
    int target = inChosen - 1;
    if (mParamId >= 0)
    {
        // The list built below lacks the source, so choices after the current block move down one
        // place.
        if (source >= 0 && source < mBlockCount && inChosen > mCurrentIndex)
            --target;
        std::vector<std::uint8_t> others;
        for (const std::uint8_t block : mBlockOrder)
            if (static_cast<int>(block) != source)
                others.push_back(block);
        // Reads the choice as a position among the remaining blocks in stored order. With order 2,
        // 0, 1, 3, current 2 and choice 3, the source is 1, the target drops from 2 to 1, the
        // others are 2, 0, 3, and the target becomes block 0.
        if (source >= 0 && static_cast<std::size_t>(source) < mBlockOrder.size() && target >= 0 &&
            static_cast<std::size_t>(target) < others.size())
            target = others[static_cast<std::size_t>(target)];
    }
    mPerformCopyPaste(source, target);
    mCopyItemClicked();
}

void CopyBlockComponent::mouseDown(const juce::MouseEvent& inEvent)
{
    Button::mouseDown(inEvent);
    // A disabled button still passes the press to the base class but opens no menu.
    if (!isEnabled())
        return;
    juce::PopupMenu::Options options;
    options = options.withTargetComponent(this);
    // The menu is drawn in the look of the button (its own, else its
    // nearest ancestor's, else the editor's).
    juce::PopupMenu menu = BuildMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    // The choice comes back as the return value, so the copy is complete before the button gets
    // its release.
    const int chosen = ShowPopupMenu(menu, options);
    CopyBlock(chosen);
    // Gives the base class the release and exit that end the press begun above, since the popup
    // has had the mouse meanwhile.
    Button::mouseUp(inEvent);
    Button::mouseExit(inEvent);
}

void CopyBlockComponent::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    if (mParamId < 0)
        return;
    // A bound button goes back to the identity order here, replacing any earlier one, until the
    // next UpdateViewFromModel.
    mBlockOrder.clear();
    for (int i = 0; i < std::max(0, mBlockCount); ++i)
        mBlockOrder.push_back(static_cast<std::uint8_t>(i));
}

void CopyBlockComponent::UpdateViewFromModel(int inParamId)
{
    // The test for a negative id is needed because an unbound button holds -1, which would
    // otherwise match an incoming -1.
    if (inParamId < 0 || inParamId != mParamId)
        return;
    // Takes the bytes as they come, so the order may be shorter than the block count; CopyBlock
    // therefore checks its positions against the list sizes.
    mBlockOrder = Envelopes::GetParamData(*this, inParamId);
}

void RegisterCopyBlockWidget()
{
    UIBuilder::RegisterWidgetCreator(
        "copyblockcomp", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle, bool& ioChildren) {
            // Its child elements are its index names and parameters, no widgets:
            // built as widgets, its "index-names" child would end every build
            // of a file that has the widget with "Node not existing index-names".
            ioChildren = false;
            return CopyBlockComponent::Create(ioBuilder, inNode, inTitle);
        });
}

} // namespace Vorlake::JuceVorlakeLib
