/*
 * Resets, copies, cuts and swaps blocks, which are runs of consecutive parameter ids repeated at a
 * fixed distance. During creation a reader expands each template name with two successive indices
 * and takes the distance between the two ids as the block size; ignore lists and groups then refer
 * to blocks declared before them. At run time the slots compute an id as start + index * size +
 * offset, or pick a separate group for each index when there are several. Ignore lists hold the
 * ids of the first index, so a lookup first removes the index shift.
 */
#include "actions/ParamBlockModifier.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/XMLUtils.h"
#include "actions/MiniPresetManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Exists as a string constant only while a name is being expanded; a description that defines it
// elsewhere is refused.
constexpr const char* kMacro = "BLOCK_IDX";
constexpr const char* kStartAttribute = "block-start-param";

} // namespace

ParamBlockReader::ParamBlockReader(UIBuilder& ioBuilder, const std::string& inTitle, std::string inTag)
    : mBuilder(ioBuilder), mShared(ioBuilder.GetShared()), mTitle(inTitle), mTag(std::move(inTag))
{
}

// Chooses the two successive index characters put into the templates. A start of 1 gives "1" and
// "2", a start of 0 gives "0" and "1", and the alphabetical form gives "A" and "B".
void ParamBlockReader::ReadIndexCharacters(const XmlNode& inNode, bool inAllowAlphabetical)
{
    const int start = XMLUtils::GetAttributeWithMax<int>("start-value", &inNode, nullptr, 1, mShared.mDoubleConstants);
    const bool alphabetical =
        inAllowAlphabetical && XMLUtils::GetBoolAttributeOrConstant("use-alphabetical-index", &inNode, nullptr, false,
                                                                    mShared.mDoubleConstants);
    // Checked before the alphabetical branch, so a negative start is refused even where letters
    // are used and the number is not.
    if (start < 0)
        KYV_THROW(mTitle, ": invalid start value.");
    if (alphabetical)
    {
        mFirst = "A";
        mSecond = "B";
        return;
    }
    // Both indices must be one character. A start of 8 gives '8' and '9', while 9 would make the
    // second one ':', the character after '9'.
    if (start > 8)
        KYV_THROW(mTitle, ": can't have a start value greater than 8 (the code needs to be changed).");
    mFirst = std::string(1, static_cast<char>('0' + start));
    mSecond = std::string(1, static_cast<char>('0' + start + 1));
}

// Throws for an unknown name, so callers can do arithmetic on the result without testing it.
std::uint32_t ParamBlockReader::IdOf(const std::string& inName)
{
    bool internal = false;
    const unsigned id = mBuilder.GetParameterIdFromName(mTitle, inName, internal);
    // The lookup reports failure as -1 in an unsigned type, hence the cast. The flag it filled in
    // only selects the wording of the error.
    if (id == static_cast<unsigned>(-1))
        KYV_THROW(internal ? "Internal" : "Vst", " Parameter (name:", inName, ",idx:-1) not defined for component ",
                  mTitle);
    return id;
}

// An id without a controller gives an empty name, which makes the first-parameter test in
// DeclareBlock fail instead of reading past the end.
std::string ParamBlockReader::NameOf(std::uint32_t inId)
{
    const auto controller = mBuilder.CreateParameterController(inId);
    return controller ? controller->GetName() : std::string();
}

// Defines the macro for a single expansion and removes it on both the normal and the throwing
// path. Left behind, it would make the next DeclareBlock report a clash.
std::string ParamBlockReader::ExpandWithMacro(const std::string& inText, const std::string& inIndex)
{
    mShared.AddStringConstant(kMacro, inIndex, false);
    std::string expanded;
    try
    {
        expanded = mShared.ExpandConstants(inText);
    }
    catch (...)
    {
        mShared.mStringConstants.erase(kMacro);
        throw;
    }
    mShared.mStringConstants.erase(kMacro);
    return expanded;
}

// Derives a block from one template. If the names for the two indices have ids 10 and 17, the
// block starts at 10 and has size 7, which is also the distance from one index to the next.
void ParamBlockReader::DeclareBlock(const std::string& inTemplate, bool inHasBlockSize)
{
    const auto first = inTemplate.find(kMacro);
    if (first == std::string::npos)
        KYV_THROW(mTitle, ": ", kStartAttribute, " attribute MUST contain the ", kMacro,
                  " macro. It's required to compute the block size.");
    if (inTemplate.find(kMacro, first + 1) != std::string::npos)
        KYV_THROW(mTitle, ": ", kStartAttribute, " attribute must contain the ", kMacro, " macro ONLY ONCE.");
    // Must come before the expansions, since ExpandWithMacro erases the macro afterwards and would
    // take an existing constant of that name with it.
    if (mShared.mStringConstants.find(kMacro) != mShared.mStringConstants.end())
        KYV_THROW(mTitle, ": macro ", kMacro, " is already defined. Can't use ", mTag, " :(");
    const std::string name0 = ExpandWithMacro(inTemplate, mFirst);
    const std::string name1 = ExpandWithMacro(inTemplate, mSecond);
    // The lenient expansion replaces the other constants but leaves the macro in place, so its
    // position can be compared with a full parameter name.
    const std::string skeleton = mShared.ExpandLenient(inTemplate);
    const std::uint32_t id0 = IdOf(name0);
    const std::uint32_t id1 = IdOf(name1);
    // Equal ids would give a size of zero, and a smaller second id would wrap round in the
    // unsigned subtraction below.
    if (id1 <= id0)
        KYV_THROW(mTitle, ": bad parameter. '", name0, "' is greater than '", name1, "'");
    // The parameter just before the second block must still carry the first index. With E1_A,
    // E1_B, E2_A, E2_B at ids 10 to 13, a template for the B names gives 11 and 13; id 12 is E2_A,
    // which shows '2' where '1' is expected, so it is refused. An explicit block size skips this
    // test.
    if (!inHasBlockSize)
    {
        // The text before the token is the same in every expanded name, so where the token starts
        // is where the index character stands. Syntax version 1 writes the macro bare, other
        // versions wrap it.
        const std::string token = mShared.GetSyntaxVersion() == 1 ? kMacro : std::string("${") + kMacro + "}";
        const std::string last = NameOf(id1 - 1);
        const auto position = skeleton.find(token);
        if (position == std::string::npos || position >= last.size() || last[position] != mFirst[0])
            KYV_THROW(mTitle, ": block-start-param '", inTemplate,
                      "' is not the first param of the block. There's at least one parameter before: '",
                      id0 > 0 ? NameOf(id0 - 1) : std::string(), "'");
    }
    // The two lists grow in step: ReadIgnoreList finds a template's position in one and uses it in
    // the other.
    mBlocks.push_back(ParamBlock{id0, id1 - id0, {}, {}});
    mTemplates.push_back(inTemplate);
}

// Attaches ignored ids to the block whose template text matches, so that block must already be
// declared. Several lists for one block add up.
void ParamBlockReader::ReadIgnoreList(const XmlNode& inChild, bool inCopy)
{
    const std::string value = XMLUtils::GetRequiredAttributeLenient(mShared, kStartAttribute, &inChild, nullptr);
    const auto match = std::find(mTemplates.begin(), mTemplates.end(), value);
    if (match == mTemplates.end())
        KYV_THROW(value, " is not a valid param name");
    ParamBlock& block = mBlocks[static_cast<std::size_t>(match - mTemplates.begin())];
    std::vector<std::uint32_t>& list = inCopy ? block.copyIgnore : block.swapIgnore;
    // The macro stays defined for the whole loop, so the listed names may use it and resolve to
    // the ids of the first index, the form the later lookups expect.
    mShared.AddStringConstant(kMacro, mFirst, false);
    try
    {
        for (const XmlNode* param = inChild.first_node("multiple_params"); param != nullptr;
             param = param->next_sibling("multiple_params"))
            list.push_back(IdOf(XMLUtils::GetRequiredAttribute(mShared, "param", param, nullptr)));
    }
    catch (...)
    {
        mShared.mStringConstants.erase(kMacro);
        throw;
    }
    mShared.mStringConstants.erase(kMacro);
    if (list.empty())
        KYV_THROW("No parameters found to add to the list of parameters to ignore");
    // Contains searches by bisection and needs ascending order.
    std::sort(list.begin(), list.end());
}

// Makes one group by copying the declared blocks and moving each to the start named by its
// numbered attribute. Numbering begins at 1 and stops at the first missing or empty attribute, so
// entries after a gap are not read.
std::vector<ParamBlock> ParamBlockReader::ReadGroup(const XmlNode& inGroup, const XmlNode* inStyle)
{
    std::vector<ParamBlock> group;
    for (std::size_t i = 1;; ++i)
    {
        const std::string name = "first-param-block-" + std::to_string(i);
        const XmlAttribute* attribute = XMLUtils::GetAttribute(name, &inGroup, inStyle);
        if (attribute == nullptr || XmlValue(attribute).empty())
            break;
        if (i > mBlocks.size())
            KYV_THROW(mTitle, ": group attribute ", name, " names no declared block.");
        ParamBlock block = mBlocks[i - 1];
        const std::uint32_t start = IdOf(mShared.ExpandConstants(std::string(XmlValue(attribute))));
        // Keeps each ignored id at the same offset in the moved block: with a declared start of 10
        // and a group start of 40, id 12 becomes 42.
        const auto shift = [&](std::vector<std::uint32_t>& ioList) {
            for (auto& id : ioList)
                id = id - block.start + start;
        };
        shift(block.copyIgnore);
        shift(block.swapIgnore);
        // Assigned only after both shifts, because the lambda reads the old start through its
        // reference to the block.
        block.start = start;
        group.push_back(std::move(block));
    }
    return group;
}

// Splits at commas without trimming, so a space beside a comma becomes part of the template. A
// trailing comma adds nothing, but an empty entry between two commas reaches DeclareBlock and
// throws for lack of the macro.
void ParamBlockReader::DeclareTemplates(std::string_view inValue, bool inHasBlockSize)
{
    std::size_t begin = 0;
    while (begin < inValue.size())
    {
        const auto comma = inValue.find(',', begin);
        const auto end = comma == std::string_view::npos ? inValue.size() : comma;
        DeclareBlock(std::string(inValue.substr(begin, end - begin)), inHasBlockSize);
        if (comma == std::string_view::npos)
            break;
        begin = comma + 1;
    }
}

void ParamBlockReader::DeclareBlockChild(const XmlNode& inChild, bool inHasBlockSize)
{
    // The template as written, like those of the action's own attribute: its
    // macro is not a constant yet (a strict expansion would refuse
    // "${BLOCK_IDX}"), and an ignore list names the template as written.
    const XmlAttribute* attribute = inChild.first_attribute(kStartAttribute);
    if (attribute == nullptr)
        KYV_THROW(mTitle, ": ", "Attribute (", kStartAttribute, ") required not defined");
    DeclareBlock(std::string(XmlValue(attribute)), inHasBlockSize);
}

// Reads in dependency order: index characters, templates, ignore lists, then groups, which copy
// blocks with their ignore lists already filled.
std::unique_ptr<ParamBlockModifier> ParamBlockModifier::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                               const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    ParamBlockReader reader(ioBuilder, inTitle, "param_block_modifier");
    reader.ReadIndexCharacters(inNode, true);
    const XmlNode* style = shared.GetStyleNode(inNode);
    const XmlAttribute* blockSizeAttribute = XMLUtils::GetAttribute("block-size", &inNode, style);
    const bool hasBlockSize = blockSizeAttribute != nullptr;

    // The attribute may occur more than once on the node, and each occurrence may hold several
    // templates.
    for (const XmlAttribute* attribute = inNode.first_attribute(kStartAttribute); attribute != nullptr;
         attribute = attribute->next_attribute(kStartAttribute))
        reader.DeclareTemplates(XmlValue(attribute), hasBlockSize);
    // Children are taken in document order, so an ignore list must follow the block child it
    // refers to; blocks from the action's own attribute are already known here.
    for (const XmlNode* child = inNode.first_node(); child != nullptr; child = child->next_sibling())
    {
        const std::string name(XmlName(child));
        if (name == "block")
            reader.DeclareBlockChild(*child, hasBlockSize);
        else if (name == "copy_ignore" || name == "swap_ignore")
            reader.ReadIgnoreList(*child, name == "copy_ignore");
    }
    if (reader.mBlocks.empty())
        KYV_THROW(inTitle, ": param_block_modifier needs at least one ", kStartAttribute, " attribute.");

    const int maxBlock =
        XMLUtils::GetRequiredAttributeWithMax<int>("max-block", &inNode, nullptr, shared.mDoubleConstants);
    const std::int32_t blockSize =
        hasBlockSize
            ? static_cast<std::int32_t>(XMLUtils::Detail::Evaluate(blockSizeAttribute, shared.mDoubleConstants))
            : -1;

    Groups groups;
    for (const XmlNode* group = inNode.first_node("group"); group != nullptr; group = group->next_sibling("group"))
        groups.push_back(reader.ReadGroup(*group, style));
    // Without groups the declared blocks form the single group, and an index is reached by
    // arithmetic. The same holds when exactly one group is given.
    if (groups.empty())
        groups.push_back(reader.mBlocks);

    // A larger count would run into the parameters of the next index; a smaller one leaves the
    // tail of each block untouched. Groups copy their sizes from these blocks, so testing the
    // declared ones is enough.
    for (const auto& block : reader.mBlocks)
        if (hasBlockSize && static_cast<std::int64_t>(block.size) < blockSize)
            KYV_THROW(inTitle, ": param_block_modifier block-size is greater than the size of the block");

    std::vector<int> ids;
    for (const auto& group : groups)
        for (const auto& block : group)
        {
            const std::uint32_t count = blockSize >= 0 ? static_cast<std::uint32_t>(blockSize) : block.size;
            // With several groups each one stands for a single index and is listed once. Otherwise
            // start 10, size 7, block-size 5 and max-block 2 list ids 10 to 14 and 17 to 21.
            const int copies = groups.size() > 1 ? 1 : std::max(maxBlock, 0);
            for (int k = 0; k < copies; ++k)
                for (std::uint32_t t = 0; t < count; ++t)
                    ids.push_back(static_cast<int>(block.start + static_cast<std::uint32_t>(k) * block.size + t));
        }
    return std::make_unique<ParamBlockModifier>(inTitle, &ioBuilder, ids, std::move(groups), maxBlock, blockSize);
}

// Group mode is read from the member because the argument has been moved from by then, so
// mBlockGroups must be declared before mGroupMode. A max-block of 4 allows indices 0 to 3; zero or
// less gives -1, and CheckIndex then refuses every index.
ParamBlockModifier::ParamBlockModifier(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                       const std::vector<int>& inIds, Groups inGroups, std::int32_t inMaxBlock,
                                       std::int32_t inBlockSize)
    : ISmartComponentListener(inTitle), IViewControlled(inGenerator, inIds, nullptr), mBlockGroups(std::move(inGroups)),
      mGroupMode(mBlockGroups.size() > 1), mMaxIndex(inMaxBlock > 0 ? inMaxBlock - 1 : -1), mBlockSize(inBlockSize)
{
    RegisterSlot<void(int)>("ResetBlock", [this](int inIndex) { ResetBlock(inIndex); });
    RegisterSlot<void(int, int)>("CutPasteBlock",
                                 [this](int inSource, int inDest) { CopyPasteBlock(inSource, inDest, true); });
    RegisterSlot<void(int, int)>("CopyPasteBlock",
                                 [this](int inSource, int inDest) { CopyPasteBlock(inSource, inDest, false); });
    RegisterSlot<void(int, int)>("SwapBlock", [this](int inLeft, int inRight) { SwapBlock(inLeft, inRight); });
}

ParamBlockModifier::~ParamBlockModifier()
{
    // Done while the members still exist, since the slot lambdas use them through this.
    DisconnectIncomingConnections();
}

// Creates a signal only when its name is asked for; one that was not requested stays null and Emit
// passes over it. An unknown name returns false.
bool ParamBlockModifier::RegisterSignalImpl(const std::string& inName)
{
    std::unique_ptr<SignalOf<void()>>* holder = nullptr;
    if (inName == "BeforePaste")
        holder = &mBeforePaste;
    else if (inName == "AfterPaste")
        holder = &mAfterPaste;
    else if (inName == "BeforeSwap")
        holder = &mBeforeSwap;
    else if (inName == "AfterSwap")
        holder = &mAfterSwap;
    if (holder == nullptr)
        return false;
    // A repeated request keeps the existing object, because the registration holds a raw pointer
    // to it while the member keeps ownership.
    if (*holder == nullptr)
    {
        *holder = std::make_unique<SignalOf<void()>>();
        RegisterSignal<void()>(inName, holder->get());
    }
    return true;
}

void ParamBlockModifier::Emit(const std::unique_ptr<SignalOf<void()>>& inSignal)
{
    if (inSignal != nullptr)
        (*inSignal)();
}

// Indices count from 0. A bad one is logged and the operation dropped without an exception;
// copying and swapping use this test as well as resetting.
bool ParamBlockModifier::CheckIndex(int inIndex) const
{
    if (inIndex >= 0 && inIndex <= mMaxIndex)
        return true;
    CLog::Write("gui", kLogError, "Trying to reset slot: ", inIndex, " whereas mMaxIndex=", mMaxIndex);
    return false;
}

// The number of parameters to touch, not the distance between indices, which remains the block's
// size even when a smaller count is set.
int ParamBlockModifier::CountOf(const ParamBlock& inBlock) const
{
    return mBlockSize != -1 ? mBlockSize : static_cast<int>(inBlock.size);
}

// Returns the shared group outside group mode, where the caller adds the index shift, and the
// index's own group in group mode, where the shift is zero. Callers must have passed the index
// through CheckIndex first.
const std::vector<ParamBlock>* ParamBlockModifier::GroupOf(int inIndex) const
{
    if (!mGroupMode)
        return &mBlockGroups.front();
    // An index within "max-block" may still lack a group of its own.
    if (static_cast<std::size_t>(inIndex) >= mBlockGroups.size())
    {
        CLog::Write("gui", kLogError, "No group declared for slot: ", inIndex);
        return nullptr;
    }
    return &mBlockGroups[static_cast<std::size_t>(inIndex)];
}

// A parameter that does not accept a reset keeps its value, which also holds for the source of a
// cut. Data parameters are emptied instead of being given a value.
void ParamBlockModifier::Reset(int inId)
{
    IBoundParameterController& controller = GetParameterController(inId);
    if (!controller.AcceptsReset())
        return;
    if (auto* data = AsDataParameter(controller))
        data->SetData(nullptr, 0, true);
    else
        // A description may give a reset value apart from the default: a
        // reset (and the source of a cut) takes that one.
        SetParamNormalizedValue(inId, ResetNormalizedValue(controller), true);
}

void ParamBlockModifier::ResetBlock(int inIndex)
{
    if (!CheckIndex(inIndex))
        return;
    const auto* group = GroupOf(inIndex);
    if (group == nullptr)
        return;
    // Outside group mode, index 2 of a block with start 10 and size 7 begins at id 24. A group
    // already has its own start, so nothing is added.
    const std::uint32_t k = mGroupMode ? 0u : static_cast<std::uint32_t>(inIndex);
    for (const auto& block : *group)
        for (int t = 0; t < CountOf(block); ++t)
            Reset(static_cast<int>(block.start + k * block.size + static_cast<std::uint32_t>(t)));
}

namespace
{
bool Contains(const std::vector<std::uint32_t>& inSorted, std::uint32_t inId)
{
    return std::binary_search(inSorted.begin(), inSorted.end(), inId);
}
} // namespace

// Copies parameter by parameter, and a cut resets each source right after its value has been
// taken. The paste signals are sent for a copy but not for a cut.
void ParamBlockModifier::CopyPasteBlock(int inSource, int inDestination, bool inCut)
{
    if (!CheckIndex(inSource) || !CheckIndex(inDestination))
        return;
    if (inSource == inDestination)
    {
        CLog::Write("gui", kLogError, "inSrcIdx: ", inSource, "must be different than inDestIdx:", inDestination);
        return;
    }
    const auto* sources = GroupOf(inSource);
    const auto* destinations = GroupOf(inDestination);
    if (sources == nullptr || destinations == nullptr)
        return;
    if (!inCut)
        Emit(mBeforePaste);
    const std::uint32_t src = mGroupMode ? 0u : static_cast<std::uint32_t>(inSource);
    const std::uint32_t dst = mGroupMode ? 0u : static_cast<std::uint32_t>(inDestination);
    // Blocks are paired by position, and those beyond the shorter group are left alone.
    for (std::size_t b = 0; b < sources->size() && b < destinations->size(); ++b)
    {
        const ParamBlock& s = (*sources)[b];
        const ParamBlock& d = (*destinations)[b];
        for (int t = 0; t < CountOf(s); ++t)
        {
            const auto offset = static_cast<std::uint32_t>(t);
            const int sourceId = static_cast<int>(s.start + src * s.size + offset);
            const int destId = static_cast<int>(d.start + dst * d.size + offset);
            IBoundParameterController& source = GetParameterController(sourceId);
            // Brings the id back to the first index before the lookup: with size 7, source id 26
            // at index 2 is looked up as 12. Group lists were shifted when read, so there the
            // subtraction is zero.
            if (!Contains(s.copyIgnore, static_cast<std::uint32_t>(sourceId) - src * s.size))
            {
                if (auto* data = AsDataParameter(source))
                {
                    const auto bytes = data->GetData();
                    if (auto* target = AsDataParameter(GetParameterController(destId)))
                        target->SetData(bytes.data(), bytes.size(), true);
                }
                else
                    SetParamNormalizedValue(destId, source.GetNormalizedValue(), true);
            }
            // Outside the ignore test, so a cut also resets the parameters it did not copy.
            if (inCut)
                Reset(sourceId);
        }
    }
    if (!inCut)
        Emit(mAfterPaste);
}

void ParamBlockModifier::SwapBlock(int inLeft, int inRight)
{
    if (!CheckIndex(inLeft) || !CheckIndex(inRight))
        return;
    if (inLeft == inRight)
    {
        CLog::Write("gui", kLogError, "inLIdx: ", inLeft, "must be different than inRIdx:", inRight);
        return;
    }
    const auto* lefts = GroupOf(inLeft);
    const auto* rights = GroupOf(inRight);
    if (lefts == nullptr || rights == nullptr)
        return;
    // Sent only after all checks have passed, so a refused swap sends neither signal.
    Emit(mBeforeSwap);
    const std::uint32_t li = mGroupMode ? 0u : static_cast<std::uint32_t>(inLeft);
    const std::uint32_t ri = mGroupMode ? 0u : static_cast<std::uint32_t>(inRight);
    for (std::size_t b = 0; b < lefts->size() && b < rights->size(); ++b)
    {
        const ParamBlock& l = (*lefts)[b];
        const ParamBlock& r = (*rights)[b];
        // Both sides of a block are read in full before anything is written. Values 0.2 on the
        // left and 0.7 on the right are stored as 0.2 for the right id and 0.7 for the left;
        // writing at once would lose one of them.
        std::vector<std::pair<int, float>> values;
        std::vector<std::pair<int, std::vector<std::uint8_t>>> blocks;
        for (int t = 0; t < CountOf(l); ++t)
        {
            const auto offset = static_cast<std::uint32_t>(t);
            const int leftId = static_cast<int>(l.start + li * l.size + offset);
            const int rightId = static_cast<int>(r.start + ri * r.size + offset);
            // Only the left block's list is consulted, and a match leaves both sides as they are.
            if (Contains(l.swapIgnore, static_cast<std::uint32_t>(leftId) - li * l.size))
                continue;
            IBoundParameterController& left = GetParameterController(leftId);
            IBoundParameterController& right = GetParameterController(rightId);
            auto* leftData = AsDataParameter(left);
            auto* rightData = AsDataParameter(right);
            if (leftData != nullptr && rightData != nullptr)
            {
                // An empty block cannot take the other's bytes: swapping would
                // only clear the other side.
                if ((leftData->GetDataSize() == 0) != (rightData->GetDataSize() == 0))
                    continue;
                // The pair owns its bytes, so writing one side later cannot alter what is waiting
                // for the other.
                blocks.emplace_back(rightId, leftData->GetData());
                blocks.emplace_back(leftId, rightData->GetData());
            }
            // A data parameter facing a value parameter (blocks that differ
            // at this position) is left alone: neither could take the other's
            // value.
            else if (leftData == nullptr && rightData == nullptr)
            {
                values.emplace_back(rightId, left.GetNormalizedValue());
                values.emplace_back(leftId, right.GetNormalizedValue());
            }
        }
        for (const auto& [id, value] : values)
            SetParamNormalizedValue(id, value, false);
        // Only ids were stored, so the controller is looked up again for each write.
        for (const auto& [id, bytes] : blocks)
            if (auto* data = AsDataParameter(GetParameterController(id)))
                data->SetData(bytes.data(), bytes.size(), false);
    }
    Emit(mAfterSwap);
}

} // namespace Vorlake::JuceVorlakeLib
