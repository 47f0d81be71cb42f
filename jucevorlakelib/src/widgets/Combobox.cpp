/*
 * Runs a drop-down list over the items of a discrete parameter. An item has two numbers, its index
 * in the parameter and its position in the list; mParamToDisplay and mDisplayToParam translate
 * between them, with -1 for none. Creation reads the XML and sets order, exclusions and then
 * submenus, which append to the mapping. A choice goes from mDisplayValue through the mapping to
 * the parameter inside an edit gesture. A parameter change comes back through UpdateViewFromModel,
 * which sets mDisplayValue, the closed box's text and the signals.
 */
#include "widgets/Combobox.h"

#include "widgets/Button.h"
#include "widgets/sliders/SliderReading.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "graphics/IDrawable.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Empty pieces are dropped: "a,,b" gives "a" and "b", and an empty text gives nothing. A pair with
// one side missing, such as "a,", therefore yields one piece, which callers detect by the size.
std::vector<std::string> Split(const std::string& inText, char inDelimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= inText.size())
    {
        // Without another delimiter, find gives npos, which min turns into the text's length, so
        // the last piece ends there. For "a,b" the starts are 0 and 2, and the next start of 4 is
        // past the length of 3 and ends the loop.
        const std::size_t end = std::min(inText.find(inDelimiter, start), inText.size());
        if (end > start)
            pieces.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

// A whole decimal integer (sign allowed); nothing for any other text. A
// number with text after it ("1x") is no number: read as its leading digits,
// a typing slip in a GUI file would put another item in the list than the
// author wrote, with no sign of it.
std::optional<long long> ParseInteger(const std::string& inText)
{
    if (inText.empty())
        return std::nullopt;
    std::size_t used = 0;
    try
    {
        const long long value = std::stoll(inText, &used, 10);
        // stoll stops at the first character it can't use and reports how many it took. Anything
        // short of the full length means there was text after the number.
        if (used != inText.size())
            return std::nullopt;
        return value;
    }
    catch (const std::logic_error&)
    {
        // stoll throws invalid_argument for text without digits and out_of_range for a number too
        // large; both derive from logic_error, so both end as "no number".
        return std::nullopt;
    }
}

bool Contains(const std::vector<std::string>& inList, const std::string& inText)
{
    return std::find(inList.begin(), inList.end(), inText) != inList.end();
}
} // namespace

// -- Construction --------------------------------------------------------------------------------

Combobox::Combobox(const std::string& inName, IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds)
    : ComboboxView(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // Positions, texts and values are all worked out from the item list, so a box without one is
    // refused here before anything is registered. The null test comes first because the message
    // also has to cope with a missing controller.
    IBoundParameterController* main = MainController();
    if (main == nullptr || main->GetDiscreteValueCount() == 0)
        KYV_THROW("IViewControlled - The parameter ", main ? main->GetName() : std::string(), "(attached to ", inName,
                  ") should be discrete but isn't, maybe you forgot to assign an item list for this parameter.");
    RegisterNamedSlots(*this);
    RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
    RegisterSignal<void(int)>("DiscreteParameterValueChanged", &mDiscreteValueChanged);
    // Listeners hear the click at the press: the popup runs before the release.
    SetClickOnMouseDown(true);
    // The flags are indexed by parameter index, not by list position, so a new display order
    // leaves them on the right items.
    mItemDisabled.assign(static_cast<std::size_t>(ItemCount()), false);
    ResetDisplayMapping();
    mDisplayValue = 0;
    // The parameter id is ignored by the method, so -1 serves wherever the view is simply to be
    // read afresh.
    UpdateViewFromModel(-1);
    // UpdateViewFromModel writes the text only when mUpdateSelectedText is set; this call gives
    // the closed box its first text in either case.
    UpdateTextValue();
    mTooltipPopup = false;
}

Combobox::Combobox(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : Combobox(inName, inGenerator, std::vector<int>{inParamId})
{
}

Combobox::~Combobox() = default;

std::unique_ptr<SmartComponent> Combobox::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const XmlNode* style = shared.GetStyleNode(inNode);
    // The binding falls back to the node's ordinary parameter. "main-param" replaces that list,
    // and "additional-param" is looked at only when "main-param" is there, so the additional id is
    // always at index 1.
    std::vector<int> ids{record.mParamId};
    bool additional = false;
    const XmlAttribute* main = XMLUtils::GetAttribute("main-param", &inNode, style);
    if (main != nullptr)
    {
        ids = {ReadParamAttribute(&inNode, inName, main, shared).mParamId};
        if (const XmlAttribute* second = XMLUtils::GetAttribute("additional-param", &inNode, style))
        {
            ids.push_back(ReadParamAttribute(&inNode, inName, second, shared).mParamId);
            additional = true;
        }
    }
    auto box = std::make_unique<Combobox>(inName, &ioBuilder, ids);
    // A box made from "main-param" keeps its main and additional bindings.
    box->SetComboboxAttributes(inNode, shared, record, main == nullptr);
    if (additional)
    {
        // ids[1] exists here because the flag is raised only after the second id was added.
        box->CheckDiscreteValueCount(ids[1], 2);
        box->mHasAdditionalParam = true;
    }
    return box;
}

void Combobox::SetComboboxAttributes(const XmlNode& inNode, SShared& ioShared, const ParametersAttributes& inRecord,
                                     bool inReplaceList)
{
    // The order of the steps below is part of the result: a new display order clears the submenus,
    // so those are added after it, and the text is refreshed last, once the replacements are
    // known.
    const std::string name = getName().toStdString();
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ConstantTable& doubles = ioShared.mDoubleConstants;
    InitViewControlledFromNode(&inNode, name, ioShared, inRecord, *this, inReplaceList);
    InitMidiAssignables(BuildMidiAssignmentManager(ioShared), this);
    SetComboboxViewAttributes(inNode, ioShared);
    // Without the attribute the item height keeps its earlier value. The cast drops any fraction,
    // so an evaluated 24.8 becomes 24.
    if (const XmlAttribute* height = XMLUtils::GetAttribute("item-height", &inNode, style))
        mItemHeight = static_cast<std::int32_t>(XMLUtils::Detail::Evaluate(height, doubles));
    mShowHeader = XMLUtils::GetBoolAttribute("header", &inNode, style, true);
    mUsesIcon = XMLUtils::GetBoolAttribute("uses-icon", &inNode, style, false);
    if (mUsesIcon)
        if (const XmlAttribute* colour = XMLUtils::GetAttribute("bg-active-color", &inNode, style))
            mActiveItemColour = AColour::ColourFromAttribute(colour, ioShared);
    mHeaderName = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("header-name", &inNode, style, ""));

    const XmlAttribute* order = XMLUtils::GetAttribute("display-order", &inNode, style);
    const XmlAttribute* exclude = XMLUtils::GetAttribute("exclude-elements", &inNode, style);
    // Both attributes end in SetDisplayOrder, which rebuilds the mapping from nothing, so the
    // second one applied would wipe out the first.
    if (order != nullptr && exclude != nullptr)
        KYV_THROW(name, ": display-order and exclude-elements are not compatible");
    if (order != nullptr)
        SetDisplayOrder(ioShared.ExpandConstants(std::string(XmlValue(order))));
    if (exclude != nullptr)
        ExcludeElements(Split(ioShared.ExpandConstants(std::string(XmlValue(exclude))), ','));
    const std::string disabled =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("disable-elements", &inNode, style, ""));
    // A disabled item keeps its place in the list and is only flagged, whereas an excluded one
    // loses its position.
    if (!disabled.empty())
        DisableElements(Split(disabled, ','));

    const std::string renamed =
        ioShared.ExpandConstants(XMLUtils::GetStringAttribute("renamed-elements", &inNode, style, ""));
    if (!renamed.empty())
    {
        // Pairs are gathered and checked in a local map first. A badly formed pair or an unknown
        // name throws before mReplacementTexts has been touched.
        std::unordered_map<std::string, std::string> replacements;
        const std::vector<std::string> names = ItemNames();
        for (const std::string& part : Split(renamed, ';'))
        {
            const std::vector<std::string> pair = Split(part, ',');
            if (pair.size() != 2)
                KYV_THROW(name, ": renamed-elements badly formatted");
            // When a name is given twice, the later replacement wins.
            replacements[pair[0]] = pair[1];
        }
        // The names checked are the parameter's own item names, not texts set later by
        // "SetItemText".
        for (const auto& [old, replacement] : replacements)
            if (!Contains(names, old))
                KYV_THROW(name, ": renamed-elements: '", old, "' not found in text array.");
        mReplacementTexts = std::move(replacements);
    }
    // Submenu items take the positions after the main list, so the main order must leave room.
    // With 5 items and display-order "0_1_2", positions 3 and 4 are free and a submenu of "3-4"
    // fills them. The style node is not consulted for the children.
    for (const XmlNode* child = inNode.first_node("submenu"); child; child = child->next_sibling("submenu"))
    {
        const std::string title = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("title", child, nullptr, ""));
        const std::string text =
            ioShared.ExpandConstants(XMLUtils::GetStringAttribute("display-order", child, nullptr, ""));
        // A submenu lacking either its title or its items is passed over without an error.
        if (!title.empty() && !text.empty())
            AddSubMenu(title, text);
    }
    mShowPopup = XMLUtils::GetBoolAttribute("show-popup", &inNode, style, true);
    mUpdateSelectedText = XMLUtils::GetBoolAttribute("update-selected-text", &inNode, style, true);
    mForceNotifyParam = XMLUtils::GetBoolAttribute("force-notify-param", &inNode, style, false);
    mAlignPopupRight = XMLUtils::GetBoolAttribute("align-popup-right", &inNode, style, false);
    ApplyParamDisplayOptions(this, *this, BuildParamTooltipManager(ioShared), inRecord);
    // The replacement map was filled without touching the box, so the closed text is worked out
    // once more here.
    UpdateTextValue();
}

// -- Parameter access ----------------------------------------------------------------------------

IBoundParameterController* Combobox::MainController()
{
    // The first entry that has a controller counts as the main one; entries without are skipped.
    // The entry keeps ownership, so callers use the pointer briefly and test it for null.
    for (const ParamControllerEntry& entry : GetEntries())
        if (entry.mController)
            return entry.mController.get();
    return nullptr;
}

int Combobox::ItemCount()
{
    IBoundParameterController* main = MainController();
    // A missing controller or a negative count reads as 0, so the casts to unsigned sizes
    // elsewhere never receive a negative number.
    return main ? std::max(0, main->GetDiscreteValueCount()) : 0;
}

std::vector<std::string> Combobox::ItemNames()
{
    IBoundParameterController* main = MainController();
    return main ? main->GetDiscreteValueNames() : std::vector<std::string>();
}

void Combobox::ResetDisplayMapping()
{
    // Back to the identity: item i sits at position i, all items are displayed, and all of them
    // belong to the main list.
    const int n = ItemCount();
    mParamToDisplay.resize(static_cast<std::size_t>(n));
    mDisplayToParam.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        mParamToDisplay[static_cast<std::size_t>(i)] = mDisplayToParam[static_cast<std::size_t>(i)] = i;
    mNbDisplayed = static_cast<std::uint32_t>(n);
    mNbMainItems = static_cast<std::size_t>(n);
    // Submenu positions refer to the dropped mapping.
    mSubMenus.clear();
}

// -- Display order -------------------------------------------------------------------------------

std::vector<std::string> Combobox::ExpandOrderTokens(const std::string& inText, bool inNegativeBoundIsError)
{
    // Turns "0_2-4_1" into the tokens 0, 2, 3, 4 and 1, keeping the written order. The lambdas
    // throw, so nothing after a call to them runs.
    const std::string name = getName().toStdString();
    const auto notWellFormed = [&] {
        KYV_THROW("display-order ", inText, " attribute on component ", name, " not well formed");
    };
    const auto tooMany = [&] {
        KYV_THROW("display-order ", inText, " attribute on component ", name, " not well formed (idxVstX_idxVstY_...)");
    };
    const long long n = ItemCount();
    std::vector<std::string> tokens = Split(inText, '_');
    // The tokens are rewritten as ranges are expanded, so the original pieces are kept for the
    // spelling test below.
    const std::vector<std::string> written = tokens;
    std::size_t i = 0;
    while (i < tokens.size())
    {
        // Every token with a dash is a range: "-1" has no lower bound and is
        // refused as not well formed.
        const std::size_t dash = tokens[i].find('-');
        if (dash == std::string::npos)
        {
            ++i;
            continue;
        }
        // The split is at the first dash, so a second one stays with the upper bound: "2--1" reads
        // as 2 and -1.
        const std::optional<long long> first = ParseInteger(tokens[i].substr(0, dash));
        const std::optional<long long> last = ParseInteger(tokens[i].substr(dash + 1));
        if (!first || !last)
            notWellFormed();
        // Written back as plain numbers it must be what the author wrote: "03-5" is refused.
        if (!Contains(written, std::to_string(*first) + "-" + std::to_string(*last)))
            notWellFormed();
        // Submenus ask for this refusal, while the main display order does not.
        if (inNegativeBoundIsError && (*first < 0 || *last < 0))
            notWellFormed();
        // A range longer than the item list can never fit: refused before it is expanded.
        if (*last - *first + 1 > n)
            tooMany();
        std::vector<std::string> expanded;
        for (long long v = *first; v <= *last; ++v)
            expanded.push_back(std::to_string(v));
        // The range token gives way to its numbers at the same place, which keeps the order. The
        // index then moves past exactly what was inserted, so the next written token is neither
        // skipped nor read twice.
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i));
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i), expanded.begin(), expanded.end());
        i += expanded.size();
    }
    // Counts after expansion, and repeated indices count each time: with 2 items, "0_0_1" is too
    // many.
    if (static_cast<long long>(tokens.size()) > n)
        tooMany();
    // A token that is not a whole number, or one too large for an index, is
    // reported with the attribute and the component named: a bare conversion
    // error ("stoi") names neither, and leaves the GUI file's author no sign
    // of where the file is wrong.
    for (const std::string& token : tokens)
        if (const std::optional<long long> value = ParseInteger(token);
            !value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
            notWellFormed();
    // From here on each token is known to parse and to fit an int. Callers rely on that when they
    // dereference the result of ParseInteger without testing it.
    return tokens;
}

void Combobox::SetDisplayOrder(const std::string& inText)
{
    std::vector<int> order;
    for (const std::string& token : ExpandOrderTokens(inText, false))
        order.push_back(static_cast<int>(*ParseInteger(token)));
    // The cast to int above picks the overload for a list of indices, which does the actual
    // mapping.
    SetDisplayOrder(order);
}

void Combobox::SetDisplayOrder(const std::vector<int>& inOrder)
{
    const std::string name = getName().toStdString();
    const std::size_t n = static_cast<std::size_t>(ItemCount());
    // All entries start at -1, so an item the order leaves out stays hidden. With 4 items and the
    // order {2, 0}, mDisplayToParam becomes {2, 0, -1, -1}, mParamToDisplay becomes {1, -1, 0,
    // -1}, and two items are displayed.
    mParamToDisplay.assign(n, -1);
    mDisplayToParam.assign(n, -1);
    mNbDisplayed = 0;
    // Submenus hold display positions of the old mapping: kept, they would list
    // positions that now name other items or none.
    mSubMenus.clear();
    for (std::size_t j = 0; j < inOrder.size(); ++j)
    {
        // Compared unsigned: a negative index fails too.
        if (static_cast<std::uint32_t>(inOrder[j]) >= n)
            KYV_THROW("display-order attribute on component ", name, " out of order for indexParam ", inOrder[j]);
        // A list passed in directly has not been through the token count, so its length is checked
        // here before the position is used as an index.
        if (j >= n)
            KYV_THROW("display-order attribute on component ", name, " out of order for indexDisplay ", j);
        // If an index occurs twice, both positions name the item, but the way back from the
        // parameter leads to the later position.
        mParamToDisplay[static_cast<std::size_t>(inOrder[j])] = static_cast<std::int32_t>(j);
        mDisplayToParam[j] = inOrder[j];
        ++mNbDisplayed;
    }
    // Marks where the main list ends; positions from here up to mNbDisplayed belong to submenus
    // added afterwards.
    mNbMainItems = mNbDisplayed;
    // mDisplayValue still held a position of the old mapping, so it is looked up again from the
    // parameter's value.
    UpdateViewFromModel(-1);
}

void Combobox::ExcludeElements(const std::vector<std::string>& inTexts)
{
    // All texts are checked before the order is built, so an unknown name leaves the current
    // mapping as it was.
    const std::vector<std::string> names = ItemNames();
    for (const std::string& text : inTexts)
        if (!Contains(names, text))
            KYV_THROW(getName().toStdString(), ": exclude-elements: '", text, "' not found in text array.");
    // The remaining items keep the parameter's order: excluding B from A, B, C, D gives {0, 2, 3}.
    // Excluding everything gives an empty order with nothing displayed, which the stepping methods
    // test for.
    std::vector<int> order;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (!Contains(inTexts, names[i]))
            order.push_back(static_cast<int>(i));
    SetDisplayOrder(order);
}

void Combobox::DisableElements(const std::vector<std::string>& inTexts)
{
    const std::vector<std::string> names = ItemNames();
    for (const std::string& text : inTexts)
        if (!Contains(names, text))
            KYV_THROW(getName().toStdString(), ": disable-elements: '", text, "' not found in text array.");
    // Flags are only raised here, so earlier disabled items stay disabled. The second bound keeps
    // the index inside the flags should their number differ from that of the names.
    for (std::size_t i = 0; i < names.size() && i < mItemDisabled.size(); ++i)
        if (Contains(inTexts, names[i]))
            mItemDisabled[i] = true;
}

void Combobox::AddSubMenu(const std::string& inTitle, const std::string& inText)
{
    const std::string name = getName().toStdString();
    const std::uint32_t n = static_cast<std::uint32_t>(ItemCount());
    SubMenu menu{inTitle, {}, true};
    for (const std::string& token : ExpandOrderTokens(inText, true))
    {
        const long long p = *ParseInteger(token);
        // The index is checked against the item count before it is used to write into the mapping.
        if (p < 0 || p >= static_cast<long long>(n))
            KYV_THROW("display-order ", inText, " attribute on component ", name, " out of order for indexParam ", p);
        // Each submenu item uses the next free position, and there are only as many positions as
        // items. With the identity mapping none is free, so the first item already fails; a
        // shorter main order has to come first.
        if (mNbDisplayed >= n)
            KYV_THROW("display-order ", inText, " attribute on component ", name, " out of order for indexDisplay ",
                      mNbDisplayed);
        menu.mPositions.push_back(mNbDisplayed);
        mParamToDisplay[static_cast<std::size_t>(p)] = static_cast<std::int32_t>(mNbDisplayed);
        mDisplayToParam[mNbDisplayed] = static_cast<std::int32_t>(p);
        ++mNbDisplayed;
    }
    // The menu joins the list only after all its items found a place. mNbMainItems is left alone,
    // so it still marks the end of the main list.
    mSubMenus.push_back(std::move(menu));
}

// -- Closed-box texts ----------------------------------------------------------------------------

void Combobox::AddRenamedElements(const std::string& inText)
{
    // An empty text changes nothing; it does not remove earlier replacements.
    if (inText.empty())
        return;
    std::unordered_map<std::string, std::string> replacements;
    for (const std::string& part : Split(inText, ';'))
    {
        // The format is "old,new;old,new". Unlike the XML attribute, a bad pair here is logged and
        // skipped, and the remaining pairs still apply.
        const std::vector<std::string> pair = Split(part, ',');
        if (pair.size() != 2)
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "Combobox \n[LOG] ## getName() = ", getName().toStdString(),
                        " received a badly formatted replacement text: ", part);
            continue;
        }
        replacements[pair[0]] = pair[1];
    }
    AddMainViewReplacementText(replacements);
}

void Combobox::AddMainViewReplacementText(const std::unordered_map<std::string, std::string>& inReplacements)
{
    // Adds to the replacements already present and overwrites those with the same name, whereas
    // reading the XML attribute replaces the whole map.
    const std::vector<std::string> names = ItemNames();
    for (const auto& [old, replacement] : inReplacements)
    {
        if (!Contains(names, old))
        {
            CLog::Write("gui", kLogError, KYV_LOG_HERE, "Combobox \n[LOG] ## getName() = ", getName().toStdString(),
                        " received a non valid replacement text: ", old);
            continue;
        }
        mReplacementTexts[old] = replacement;
        // Refreshed after each accepted pair, so the box shows the replacement at once if it
        // concerns the current item. This also sends "SwitchIdx" again.
        UpdateTextValue();
    }
}

std::string Combobox::GetItemText(std::uint32_t inDisplayIndex)
{
    // Fetches the names for a single lookup; the overload below lets a caller that goes through
    // many positions fetch them once.
    return GetItemText(inDisplayIndex, ItemNames());
}

std::string Combobox::GetItemText(std::uint32_t inDisplayIndex, const std::vector<std::string>& inNames) const
{
    // A position past the mapping, or one that no item occupies, gives an empty text.
    if (inDisplayIndex >= mDisplayToParam.size() || mDisplayToParam[inDisplayIndex] < 0)
        return {};
    const auto p = static_cast<std::uint32_t>(mDisplayToParam[inDisplayIndex]);
    // A text set through "SetItemText" goes before the parameter's name. Replacement texts are not
    // looked at, since they concern only the closed box.
    if (const auto it = mItemTexts.find(p); it != mItemTexts.end())
        return it->second;
    return p < inNames.size() ? inNames[p] : std::string();
}

// -- Model and view ------------------------------------------------------------------------------

void Combobox::UpdateViewFromModel(int /*inParamId*/)
{
    IBoundParameterController* main = MainController();
    if (main == nullptr)
        return;
    const int n = ItemCount();
    if (mParamToDisplay.size() != static_cast<std::size_t>(n))
    {
        // The item list changed size: any order, exclusion and submenu is dropped.
        ResetDisplayMapping();
        mItemDisabled.assign(static_cast<std::size_t>(n), false);
    }
    float v = main->GetNormalizedValue();
    // Written as a negated comparison so that a NaN is caught too: it fails "v >= 0" and ends as 0
    // below.
    if (!(v >= 0.0f) || v > 1.0f)
    {
        CLog::Write("gui", kLogError, KYV_LOG_HERE,
                    v > 1.0f ? "Combobox updated to a > 1 value" : "Combobox updated to a negative value",
                    "\n[LOG] ## getName() = ", getName().toStdString(), "\n[LOG] ## param_value = ", v);
        v = v > 1.0f ? 1.0f : 0.0f;
    }
    const int i = ItemOfNormalised(n, v);
    // A hidden item has -1 here, which the cast turns into the largest 32-bit number.
    // GetParamIdxDisplayed and UpdateModelFromDisplayValue both recognise this as "no position".
    mDisplayValue =
        mParamToDisplay.empty() ? 0u : static_cast<std::uint32_t>(mParamToDisplay[static_cast<std::size_t>(i)]);
    if (mUpdateSelectedText)
        UpdateTextValue();
    // Sends the parameter index, not the list position, and does so even when the item is hidden
    // or unchanged.
    mDiscreteValueChanged(i);
}

void Combobox::UpdateTextValue()
{
    IBoundParameterController* main = MainController();
    if (main == nullptr)
        return;
    const std::vector<std::string> names = ItemNames();
    const int n = static_cast<int>(names.size());
    const float v = main->GetNormalizedValue();
    // With no names there is no item to show; -1 leads to the log entry and the old text stays.
    const int i = n < 1 ? -1 : ItemOfNormalised(n, v);
    if (i < 0)
    {
        CLog::Write("parameters", kLogError, KYV_LOG_HERE,
                    "Combobox::UpdateTextValue failed\n[LOG] ## item_index = ", i,
                    "\n[LOG] ## getName() = ", getName().toStdString(),
                    "\n[LOG] ## GetParameterController().GetTextArray().size() = ", n);
        return;
    }
    const std::string& item = names[static_cast<std::size_t>(i)];
    std::string text = item;
    // A replacement for the item's name comes first, then a text set for its index, then the name
    // itself. The two maps have different keys: the replacements use the original name, the set
    // texts the parameter index.
    if (const auto replaced = mReplacementTexts.find(item); replaced != mReplacementTexts.end())
        text = replaced->second;
    else if (const auto own = mItemTexts.find(static_cast<std::uint32_t>(i)); own != mItemTexts.end())
        text = own->second;
    SetDisplayedText(text);
    // The signal exists only once something has asked for it by name, hence the test. It goes out
    // on each refresh, also when the index is the same as before.
    if (mSwitchIdx)
        (*mSwitchIdx)(i);
}

int Combobox::GetParamIdxDisplayed()
{
    // Gives the parameter index of the shown item: -1 when it has no position in the list, and 0
    // when there is no mapping at all.
    if (mDisplayValue == kNotDisplayed)
        return -1;
    if (mDisplayToParam.empty())
        return 0;
    if (mDisplayValue < mDisplayToParam.size())
        return mDisplayToParam[mDisplayValue];
    CLog::Write("parameters", kLogError, KYV_LOG_HERE,
                "Combobox::UpdateTextValue failed - invalid mDisplayValue\n[LOG] ## mDisplayValue = ", mDisplayValue,
                "\n[LOG] ## mDisplayToParam.size() = ", mDisplayToParam.size());
    return -1;
}

void Combobox::EmitParamIdSignal(float inValue)
{
    // The id is that of the first entry, whichever controller the main value comes from.
    mValueChangedWithId(GetParamIdFromIdx(0), inValue);
}

void Combobox::SwitchToIdx(int inParamIndex)
{
    // Takes a parameter index, not a list position, so it also reaches an item the display order
    // hides. With no items the clamp yields 0.
    const int n = ItemCount();
    // A stale index from a slot never sends a value outside 0..1.
    const int k = std::clamp(inParamIndex, 0, std::max(n - 1, 0));
    const float x = NormalisedOfItem(k, n);
    {
        // A choice is one edit for the host: a write outside a begin/end gesture
        // is not recorded by hosts in touch or latch automation.
        ScopedEditGesture gesture(*this);
        // Sent without comparing to the current value, unlike a choice made through the list. The
        // inner block ends the gesture before the signal goes out.
        SetActiveParamsValue(x, true);
    }
    EmitParamIdSignal(x);
}

void Combobox::UpdateModelFromDisplayValue()
{
    IBoundParameterController* main = MainController();
    if (main == nullptr)
        return;
    // With an empty mapping the item falls back to index 0.
    std::int32_t p = 0;
    if (!mDisplayToParam.empty())
    {
        // Not displayed (-1) or stale: never read past the mapping.
        if (mDisplayValue >= mDisplayToParam.size())
            return;
        p = mDisplayToParam[mDisplayValue];
    }
    if (p < 0)
        return;
    const int n = ItemCount();
    const float x = NormalisedOfItem(p, n);
    // An exact comparison of floats: any difference at all counts as a change. mForceNotifyParam
    // skips it, so that choosing the same item again is still written to the parameter.
    if (mForceNotifyParam || x != main->GetNormalizedValue())
    {
        // A choice is one edit for the host. Choosing the item already shown opens
        // no gesture: an empty gesture in touch automation punches in and writes
        // the lane over with a value nobody changed.
        ScopedEditGesture gesture(*this);
        SetActiveParamsValue(x, true);
    }
    // Outside the condition on purpose of the flow: listeners hear the choice even when the
    // parameter already had this value.
    EmitParamIdSignal(x);
}

void Combobox::SetNextItem()
{
    // Nothing is displayed (everything excluded, or no item): nothing to step to.
    if (mNbDisplayed == 0)
        return;
    // Wraps at the end: with 3 displayed items, position 2 leads to 0. From "no position", the
    // largest 32-bit number, adding 1 overflows to 0 and the step lands on the first item. Submenu
    // items are part of the round.
    mDisplayValue = (mDisplayValue + 1u) % mNbDisplayed;
    UpdateModelFromDisplayValue();
}

void Combobox::SetPreviousItem()
{
    if (mNbDisplayed == 0)
        return;
    // Done in signed numbers because unsigned ones would go wrong at 0: with 5 items, 4294967295 %
    // 5 is 0 and the box would not move. Signed, -1 % 5 stays -1, and adding 5 gives position 4,
    // the last one.
    long long previous =
        (static_cast<long long>(static_cast<std::int32_t>(mDisplayValue)) - 1) % static_cast<long long>(mNbDisplayed);
    if (previous < 0)
        previous += mNbDisplayed;
    mDisplayValue = static_cast<std::uint32_t>(previous);
    UpdateModelFromDisplayValue();
}

void Combobox::SetItemDisabled(int inParamIndex, bool inDisabled)
{
    // An index outside the list is ignored, so a slot may send one without harm to the flags.
    if (inParamIndex >= 0 && static_cast<std::size_t>(inParamIndex) < mItemDisabled.size())
        mItemDisabled[static_cast<std::size_t>(inParamIndex)] = inDisabled;
}

const AttributesTable& Combobox::GetAttributes() const
{
    static const AttributesTable table = [&base = SmartComponent::GetAttributes()] {
        using K = AttributeKind;
        // Each row ties a name, kind and default to one member. The defaults of "header",
        // "show-popup" and "uses-icon" equal the fallbacks used when reading the XML and should
        // change together with them. An item height of -1 counts as not given, since
        // UpdateAfterChildrenLoading acts only on heights above 0.
        AttributesTable t = SliderReading::CopyTable(base, "combobox");
        KYV_SLIDER_ROW(Combobox, t, "header", K::Bool, bool, true, mShowHeader);
        KYV_SLIDER_ROW(Combobox, t, "header-name", K::String, std::string, std::string(), mHeaderName);
        KYV_SLIDER_ROW(Combobox, t, "show-popup", K::Bool, bool, true, mShowPopup);
        KYV_SLIDER_ROW(Combobox, t, "uses-icon", K::Bool, bool, false, mUsesIcon);
        KYV_SLIDER_ROW(Combobox, t, "bg-active-color", K::Colour, juce::Colour, juce::Colour(kUnsetColour),
                       mActiveItemColour);
        KYV_SLIDER_ROW(Combobox, t, "default-text", K::String, std::string, std::string(), mDefaultText);
        KYV_SLIDER_ROW(Combobox, t, "item-height", K::Int, int, -1, mItemHeight);
        return t;
    }();
    return table;
}

bool Combobox::IsItemDisabled(int inParamIndex) const
{
    // An index outside the list reads as not disabled.
    return inParamIndex >= 0 && static_cast<std::size_t>(inParamIndex) < mItemDisabled.size() &&
           mItemDisabled[static_cast<std::size_t>(inParamIndex)];
}

// -- Mouse, layout and paint ---------------------------------------------------------------------

void Combobox::mouseDown(const juce::MouseEvent& inEvent)
{
    // The controller is offered the press before the box acts on it, along with whether the right
    // button is down.
    const bool taken = OfferPressToController(inEvent.mods.isRightButtonDown());
    const IBoundParameterController* controller = MainController();
    // A press the controller took still opens the box if that controller does not block handled
    // clicks. If it was taken and there is no main controller, the box stays shut.
    const bool reacts = IsEnabledForMouse() && !(taken && (controller == nullptr || controller->BlocksHandledClick()));
    if (reacts && HasController() && !ItemNames().empty())
    {
        // The base handler goes first so that click listeners are served before the popup opens.
        SmartComponent::mouseDown(inEvent);
        if (mShowPopup)
            BuildPopupMenu();
    }
    else if (!HasController())
        CLog::Write("parameters", kLogError, "invalid controller for param " + std::to_string(GetParamIdFromIdx(0)));
}

void Combobox::UpdateAfterChildrenLoading()
{
    // The popup's item height then follows later resizes of the box. A box
    // without a height yet keeps the ratio 1: divided by zero, the ratio would
    // be infinite and the popup's items would have no height it can draw.
    if (mItemHeight > 0 && getHeight() > 0)
        mItemHeightRatio = static_cast<float>(mItemHeight) / static_cast<float>(getHeight());
    // Comes after the ratio is worked out, and the view is then read afresh from the parameter. An
    // item height of 20 in a box 25 high gives a ratio of 0.8.
    LayoutDropDown();
    UpdateViewFromModel(-1);
}

void Combobox::PaintOverlay(juce::Graphics& ioGraphics)
{
    // The learn overlay: violet over an assigned parameter, red over one
    // without controller, framed when it is the learn target.
    const MidiAssignable* assignable = HasController() ? GetMidiAssignable() : nullptr;
    // The overlay is drawn only for a box that has a controller, takes the mouse and whose
    // assignable returns true; otherwise nothing is filled.
    if (assignable == nullptr || !IsEnabledForMouse() || !assignable->PaintAssignOverlay(ioGraphics))
        return;
    // With the last argument true, JUCE uses the image's alpha as a mask and fills it with the
    // current colour, so the overlay follows the outline of the background. Without an image the
    // whole rectangle is filled.
    const juce::Image image = FindNamedImage("bg-image");
    if (image.isValid())
        ioGraphics.drawImage(image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, true);
    else
        ioGraphics.fillRect(getLocalBounds());
}

std::unique_ptr<juce::AccessibilityHandler> Combobox::createAccessibilityHandler()
{
    // A screen reader opens the box as a click does. The base handler's press
    // is a Return key, which opens nothing unless the box clicks on Return:
    // a user of a screen reader could never reach the list.
    juce::AccessibilityActions actions;
    // Repeats the conditions of mouseDown except for the offer to the controller. They are tested
    // when the action is used, not when the handler is made, because the box may change in
    // between.
    actions.addAction(juce::AccessibilityActionType::press, [this] {
        if (IsEnabledForMouse() && HasController() && !ItemNames().empty() && mShowPopup)
            BuildPopupMenu();
    });
    return std::make_unique<juce::AccessibilityHandler>(*this, juce::AccessibilityRole::comboBox, std::move(actions));
}

// -- Signals and slots ---------------------------------------------------------------------------

bool Combobox::RegisterSignalImpl(const std::string& inName)
{
    // The chain stops at the first name that matches, so a signal object is provided only when its
    // name is asked for. Names unknown here go on to the base class.
    return ProvideNamedSignal(*this, inName, "SwitchIdx", mSwitchIdx) ||
           ProvideNamedSignal(*this, inName, "ClickOnItem", mClickOnItem) ||
           ProvideNamedSignal(*this, inName, "ClickOnItemString", mClickOnItemString) ||
           ComboboxView::RegisterSignalImpl(inName);
}

bool Combobox::RegisterSlotImpl(const std::string& inName)
{
    using StringSlot = void(const std::string&);
    // Slots are made on request by name, and a true result tells the caller that the name was
    // found. A new slot needs its branch before the final else, which hands the name to the base
    // class.
    if (inName == "SetNextItem")
        RegisterSlot<void()>(inName, [this] { SetNextItem(); });
    else if (inName == "SetPreviousItem")
        RegisterSlot<void()>(inName, [this] { SetPreviousItem(); });
    else if (inName == "SwitchToIdx")
        RegisterSlot<void(int)>(inName, [this](int inIndex) { SwitchToIdx(inIndex); });
    else if (inName == "SetItemDisabled")
        RegisterSlot<void(int, int)>(
            inName, [this](int inIndex, int inDisabled) { SetItemDisabled(inIndex, inDisabled != 0); });
    else if (inName == "SetAllItemDisabled")
        RegisterSlot<void(int)>(
            inName, [this](int inDisabled) { mItemDisabled.assign(mItemDisabled.size(), inDisabled != 0); });
    else if (inName == "SetItemText")
        RegisterSlot<void(const std::string&, int)>(inName, [this](const std::string& inText, int inIndex) {
            // Keyed by parameter index, so the text stays with its item when the display order
            // changes. The refresh shows it at once if the item is the current one.
            mItemTexts[static_cast<std::uint32_t>(inIndex)] = inText;
            UpdateTextValue();
        });
    else if (inName == "OpenDropDown")
        RegisterSlot<void()>(inName, [this] { BuildPopupMenu(); });
    else if (inName == "SetTextColorHover")
        RegisterSlot<StringSlot>(inName, [this](const std::string& inText) {
            GetLook(kHoverLook).SetTextColour(ColourFromHexText(inText));
        });
    else if (inName == "SetDropDownColor")
        RegisterSlot<StringSlot>(inName,
                                 [this](const std::string& inText) { mDropDownColour = ColourFromHexText(inText); });
    else if (inName == "SetDropDownColorHover")
        RegisterSlot<StringSlot>(inName, [this](const std::string& inText) {
            mDropDownHoverColour = ColourFromHexText(inText);
            repaint();
        });
    else if (inName == "AddRenamedElements")
        RegisterSlot<StringSlot>(inName, [this](const std::string& inText) { AddRenamedElements(inText); });
    else
        return ComboboxView::RegisterSlotImpl(inName);
    return true;
}

// -- Factory -------------------------------------------------------------------------------------

void RegisterComboboxWidgets()
{
    // Ties the two XML tags to their creators, so this has to run before a builder meets either
    // tag.
    UIBuilder::RegisterWidgetCreator("combobox",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return Combobox::Create(ioBuilder, inNode, inTitle); });
    UIBuilder::RegisterWidgetCreator(
        "combobox-custom", [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                              bool& /*ioChildren*/) { return ComboboxCustom::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
