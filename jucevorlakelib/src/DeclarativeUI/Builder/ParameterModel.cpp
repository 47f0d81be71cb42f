/*
 * Keeps a plug-in's parameters in memory, as read from its XML description, and lets widgets bind
 * to them. FromDescription reads constants and named lists first, since the parameters refer to
 * them, then walks the blocks and adds each parameter under its full name. A parameter's id is its
 * position in the list, and mappings, data blocks and views are stored by that id. ModelUIBuilder
 * gives a widget a controller that forwards to the model; a change made with notification goes
 * from the model to its listeners and then to the views registered for the id.
 */
#include "DeclarativeUI/Builder/ParameterModel.h"
#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "actions/MiniPresetManager.h"

#include "basictools/DiscreteValues.h"
#include "basictools/Exception.h"
#include "basictools/XmlTools.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
std::string AttributeOr(const XmlNode* inNode, const char* inName, const std::string& inDefault)
{
    // The default stands in for a missing attribute, not for an empty one: name="" gives an empty
    // text.
    const XmlAttribute* attribute = inNode->first_attribute(inName);
    return attribute ? std::string(XmlValue(attribute)) : inDefault;
}

// A decimal number whatever the process locale; inDefault when unreadable.
float ReadFloat(const std::string& inText, float inDefault)
{
    float value = inDefault;
    // Reading stops at the first character that does not belong to the number, so "0.5x" gives
    // 0.5. A leading space or plus sign makes the text unreadable and gives the default.
    const auto result = std::from_chars(inText.data(), inText.data() + inText.size(), value);
    return result.ec == std::errc() ? value : inDefault;
}

// What the parameters of a description refer to: its constants and its named
// value lists.
struct DescriptionContext
{
    ConstantTable mConstants;
    std::map<std::string, std::vector<std::string>> mItemLists;
    std::string mPath; // of the description, for its errors
};

// Where a parameter sits: the names of its enclosing blocks, and whether the
// innermost block joins names with "_".
struct BlockLevel
{
    std::string mPrefix;
    bool mSeparator = true;
};

// With the prefix "Osc1", the name "Gain" becomes "Osc1_Gain", or "Osc1Gain" when the block's
// separator is off. A parameter without a name takes the name of its block.
std::string JoinName(const BlockLevel& inLevel, const std::string& inName)
{
    if (inLevel.mPrefix.empty())
        return inName;
    return inName.empty() ? inLevel.mPrefix : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + inName;
}

// The attribute may be an expression over the constants. A missing one counts as 1, and fractions
// are cut towards zero, so 2.9 gives 2.
long EvaluateCount(const XmlNode* inNode, const char* inName, const DescriptionContext& inContext)
{
    const std::string text = AttributeOr(inNode, inName, "1");
    return static_cast<long>(std::trunc(ArithmeticExpression::Evaluate(text, inContext.mConstants)));
}

// The value names of a parameter or a named list: single items (by "name",
// "value" or "text"), numbered ranges ("from" to "to") and named lists.
void ReadItems(const XmlNode* inNode, const DescriptionContext& inContext, std::vector<std::string>& outItems)
{
    // An item with none of the three attributes still adds an empty name, so that the items after
    // it keep their index.
    for (const XmlNode* item = inNode->first_node(); item != nullptr; item = item->next_sibling())
    {
        const std::string_view element = XmlName(item);
        if (element == "item_list")
        {
            // A list can include one that was read before it; a name not found adds nothing.
            const auto found = inContext.mItemLists.find(AttributeOr(item, "name", {}));
            if (found != inContext.mItemLists.end())
                outItems.insert(outItems.end(), found->second.begin(), found->second.end());
        }
        else if (element == "item" && item->first_attribute("from") != nullptr)
        {
            const long from = std::strtol(AttributeOr(item, "from", "0").c_str(), nullptr, 10);
            const long to = std::strtol(AttributeOr(item, "to", "0").c_str(), nullptr, 10);
            // Both ends belong to the range: from 1 to 4 gives "1", "2", "3" and "4". When "from"
            // is above "to", no item is added.
            for (long value = from; value <= to; ++value)
                outItems.push_back(std::to_string(value));
        }
        else if (element == "item")
            outItems.push_back(AttributeOr(item, "name", AttributeOr(item, "value", AttributeOr(item, "text", {}))));
    }
}

// Declared ahead because ReadBlock and ReadParameters call each other for nested blocks.
void ReadParameters(const XmlNode* inNode, ParameterModel& ioModel, const DescriptionContext& inContext,
                    const BlockLevel& inLevel);

// A block repeats its content "nbblock" times under its name and the repetition's
// number, as the plug-in's description reader names them, so that a GUI file
// finds the parameters under the names the plug-in gives them.
void ReadBlock(const XmlNode* inBlock, ParameterModel& ioModel, const DescriptionContext& inContext,
               const BlockLevel& inLevel)
{
    const std::string name = AttributeOr(inBlock, "name", {});
    const long count = EvaluateCount(inBlock, "nbblock", inContext);
    const long first = EvaluateCount(inBlock, "firstblock", inContext);
    const bool separator = AttributeOr(inBlock, "underscore", "1") != "0";
    // A count of zero or less leaves the block and everything in it out of the model.
    for (long i = 0; i < count; ++i)
    {
        // A block "Op" with a count of 3 gives "Op1", "Op2" and "Op3", because a missing
        // "firstblock" counts as 1; with firstblock="0" they are "Op0" to "Op2". A block that
        // occurs once gets no number.
        const std::string repetition = name + (count == 1 ? std::string() : std::to_string(i + first));
        BlockLevel content;
        // The enclosing block's separator joins this block's name to the prefix. The block's own
        // "underscore" setting applies one level further in, to the names it contains.
        content.mPrefix =
            inLevel.mPrefix.empty() ? repetition : inLevel.mPrefix + (inLevel.mSeparator ? "_" : "") + repetition;
        content.mSeparator = separator;
        ReadParameters(inBlock, ioModel, inContext, content);
    }
}

// "datainitval" of a "bytes" block: exactly inSize comma-separated values,
// each a byte.
std::vector<std::uint8_t> ReadInitialBytes(const XmlNode* inParam, const std::string& inPath, const std::string& inName,
                                           std::size_t inSize)
{
    const std::string text = AttributeOr(inParam, "datainitval", {});
    std::vector<std::uint8_t> bytes;
    std::size_t start = 0;
    // The test lets start equal the size, so that a trailing comma counts as one more, empty
    // value: "1,2," is refused instead of being read as two bytes. An empty text skips the loop
    // and yields no bytes.
    while (!text.empty() && start <= text.size())
    {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        int value = -1;
        const auto result = std::from_chars(text.data() + start, text.data() + comma, value);
        // The number must fill everything between the commas. "12x", " 12" and "300" all throw,
        // the last because it does not fit in a byte.
        if (result.ec != std::errc() || result.ptr != text.data() + comma || value < 0 || value > 255)
            KYV_THROW("Description ", inPath, ": parameter ", inName, ": datainitval holds `",
                      text.substr(start, comma - start), "`, not a byte");
        bytes.push_back(static_cast<std::uint8_t>(value));
        start = comma + 1;
    }
    if (bytes.size() != inSize)
        KYV_THROW("Description ", inPath, ": parameter ", inName, ": datainitval holds ", bytes.size(),
                  " bytes, datasize is ", inSize);
    return bytes;
}

void ReadParameters(const XmlNode* inNode, ParameterModel& ioModel, const DescriptionContext& inContext,
                    const BlockLevel& inLevel)
{
    for (const XmlNode* child = inNode->first_node(); child != nullptr; child = child->next_sibling())
    {
        // Comments and text between the elements are nodes too, and have no parameters.
        if (child->type() != rapidxml::node_element)
            continue;
        const std::string_view element = XmlName(child);
        if (element == "block")
        {
            ReadBlock(child, ioModel, inContext, inLevel);
            continue;
        }
        if (element == "if")
        {
            // The content is kept when the expression truncates to exactly 1, so 0 and 2 both drop
            // it. It is read at the same level: a condition adds nothing to the names.
            if (EvaluateCount(child, "constant", inContext) == 1)
                ReadParameters(child, ioModel, inContext, inLevel);
            continue;
        }
        if (element != "param")
        {
            // Elements of other kinds are looked through, so a parameter inside a grouping element
            // is found and named as if the group were not there.
            ReadParameters(child, ioModel, inContext, inLevel);
            continue;
        }
        ParameterModel::Parameter parameter;
        parameter.mName = JoinName(inLevel, AttributeOr(child, "name", {}));
        parameter.mTitle = AttributeOr(child, "display_name", parameter.mName);
        ReadItems(child, inContext, parameter.mItems);
        // "defaultvalnorm" wins over "default_item". An item index is spread over 0 to 1: index 2
        // of 5 items gives 2 / 4 = 0.5. With fewer than two items the index is ignored, as the
        // division would be by zero or less. Without either attribute, the default that the
        // Parameter type starts with stays.
        const std::string normalised = AttributeOr(child, "defaultvalnorm", {});
        if (!normalised.empty())
            parameter.mDefault = std::clamp(ReadFloat(normalised, 0.0f), 0.0f, 1.0f);
        else if (const XmlAttribute* item = child->first_attribute("default_item"); item && parameter.mItems.size() > 1)
            parameter.mDefault = std::clamp(static_cast<float>(std::atoi(std::string(XmlValue(item)).c_str())) /
                                                static_cast<float>(parameter.mItems.size() - 1),
                                            0.0f, 1.0f);
        // The parameter starts at its default, so this must follow the choice above.
        parameter.mValue = parameter.mDefault;
        // A data parameter names the size of its byte block.
        const std::string dataSize = AttributeOr(child, "datasize", {});
        // The id exists from here on, and what the model stores by id has to be set after this.
        // The local parameter has been moved from, so its name is looked up in the model below.
        const int id = ioModel.Add(std::move(parameter));
        if (const XmlAttribute* mapping = child->first_attribute("mapping"))
        {
            MappingTools::ParamMapping plain;
            MappingTools::ParsePotardMapping(plain.mStorage, XmlValue(mapping));
            plain.RebindCurrent();
            // A range that is missing or unreadable is 0 to 1.
            plain.mMin = ReadFloat(AttributeOr(child, "mapping-min", "0"), 0.0f);
            plain.mMax = ReadFloat(AttributeOr(child, "mapping-max", "1"), 1.0f);
            ioModel.SetMapping(id, plain);
        }
        if (const std::string unit = AttributeOr(child, "unit", {}); !unit.empty())
            ioModel.SetUnit(id, unit);
        if (const std::string description = AttributeOr(child, "description", {}); !description.empty())
            ioModel.SetDescription(id, description);
        // The presence of the attribute is what counts, whatever its value.
        if (child->first_attribute("stream") != nullptr)
            ioModel.SetStream(id);
        if (!dataSize.empty())
        {
            // A size that is negative or not a number becomes 0.
            const auto size = static_cast<std::size_t>(std::max(0L, std::strtol(dataSize.c_str(), nullptr, 10)));
            // This creates the block filled with zeros. SetData further down refuses an id without
            // a block, so the order matters.
            ioModel.SetDataSize(id, size);
            // A block given byte by byte starts as the plug-in starts it (an
            // algorithm's routing, say); other initial forms stay zero.
            if (AttributeOr(child, "datainittype", {}) == "bytes")
            {
                const std::vector<std::uint8_t> bytes =
                    ReadInitialBytes(child, inContext.mPath, ioModel.Find(id)->mName, size);
                // Without notification, as the model is still being read and has no views yet.
                ioModel.SetData(id, bytes.data(), bytes.size(), false);
            }
        }
    }
}

// One widget's handle on one parameter. It keeps the id and no copy of the value, so several
// controllers on the same parameter read the same state. The model must outlive it, since the
// destructor still calls the model.
class ModelController : public IBoundParameterController,
                        public IDataParameterController,
                        public IParameterDescriptionFlags
{
public:
    ModelController(ParameterModel& ioModel, int inId, IViewControlled* inView)
        : mModel(ioModel), mId(inId), mView(inView)
    {
        // A controller may be made without a view; it then reads and writes as usual but is not
        // told of changes.
        if (mView != nullptr)
            mModel.AddView(mId, mView);
    }
    ~ModelController() override
    {
        // A widget can go away in the middle of a drag. Closing the gesture here keeps the
        // listeners from waiting for an end that would not come.
        if (mGestureDepth > 0)
            mModel.NotifyGesture(mId, false);
        if (mView != nullptr)
            mModel.RemoveView(mId, mView);
    }
    std::string GetName() const override { return Parameter().mName; }
    std::string GetTitle() const override { return Parameter().mTitle; }
    bool HasDisplayName() const override { return !Parameter().mTitle.empty(); }
    std::string GetDisplayName() const override { return Parameter().mTitle; }
    int GetDiscreteValueCount() const override { return static_cast<int>(Parameter().mItems.size()); }
    int GetDiscreteIndex() const override
    {
        return NearestItemOfNormalised(GetDiscreteValueCount(), Parameter().mValue);
    }
    std::vector<std::string> GetDiscreteValueNames() const override { return Parameter().mItems; }
    const MappingTools::ParamMapping* GetMapping() const override { return mModel.GetMapping(mId); }
    float GetNormalizedValue() const override { return Parameter().mValue; }
    float GetDefaultNormalizedValue() const override { return Parameter().mDefault; }
    bool AcceptsReset() const override { return Parameter().mAcceptsReset; }
    bool IsPathData() const override { return false; }
    bool IsResetBeforeLoad() const override { return false; }
    std::optional<float> GetResetValue() const override { return Parameter().mReset; }
    bool IsBusy() const override { return mModel.IsBusy(); }
    bool IsForwardedBusy() const override { return mModel.IsForwardedBusy(); }
    bool SetNormalizedValue(float inValue, bool inNotify) override
    {
        mModel.SetValue(mId, inValue, inNotify);
        return true;
    }
    bool SelectForMidiAssignment(bool inUnselect, bool /*inSwitchLearn*/) override
    {
        mModel.SelectForLearn(mId, inUnselect);
        return true;
    }
    // As the plug-in's controller: a press makes the parameter the last
    // selected one, the MIDI learn target while learning (a right press
    // releases it). The press itself is left to the widget.
    bool OnMouseDown(bool inRightButton, bool /*inSwitchLearn*/) override
    {
        mModel.SelectForLearn(mId, inRightButton);
        return false;
    }
    std::size_t GetDataSize() const override { return mModel.GetDataSize(mId); }
    bool IsDataParameter() const override { return mModel.HasData(mId); }
    bool IsStreamData() const override { return mModel.IsStream(mId); }
    std::vector<std::uint8_t> GetData() const override { return mModel.GetData(mId); }
    bool SetData(const void* inData, std::size_t inSize, bool inNotify) override
    {
        return mModel.SetData(mId, inData, inSize, inNotify);
    }
    bool BeginEdit() override
    {
        // Gestures nest, and the outermost pair is the one reported: two BeginEdit and two EndEdit
        // calls give one start and one end.
        if (mGestureDepth++ == 0)
            mModel.NotifyGesture(mId, true);
        return true;
    }
    bool EndEdit() override
    {
        // An EndEdit without a matching begin is ignored, and the depth does not fall below zero.
        if (mGestureDepth > 0 && --mGestureDepth == 0)
            mModel.NotifyGesture(mId, false);
        return true;
    }
    std::string GetValueText() const override
    {
        // A discrete parameter shows the name of its current item, without the unit.
        if (GetDiscreteValueCount() > 0)
            return Parameter().mItems[static_cast<std::size_t>(GetDiscreteIndex())];
        // The text ends in the unit, as the plug-in's does.
        char text[32];
        // The number is the normalised value, not a mapped one: 0.5 with the unit "dB" reads
        // "0.500 dB".
        std::snprintf(text, sizeof(text), "%.3f", static_cast<double>(Parameter().mValue));
        const std::string unit = GetUnit();
        return unit.empty() ? std::string(text) : text + (" " + unit);
    }
    std::string GetUnit() const override { return mModel.GetUnit(mId); }
    std::string GetDescription() const override { return mModel.GetDescription(mId); }

private:
    // Find gives null for an unknown id. The dereference relies on CreateViewController, which
    // makes controllers just for ids that the model has.
    const ParameterModel::Parameter& Parameter() const { return *mModel.Find(mId); }

    ParameterModel& mModel;
    int mId;
    IViewControlled* mView;
    // How many BeginEdit calls are still open; zero means no gesture is in progress.
    int mGestureDepth = 0;
};
} // namespace

ParameterModel ParameterModel::FromDescription(const std::string& inPath)
{
    const std::string text = ReadFileToStringW(std::filesystem::path(inPath));
    // A missing file and an empty one both arrive here as an empty text and are reported alike.
    if (text.empty())
        KYV_THROW("Description ", inPath, " is missing or empty");
    const std::unique_ptr<XmlDocument> document = ParseXmlString(text, false);
    const XmlNode* root = document ? document->GetRoot() : nullptr;
    if (root == nullptr)
        KYV_THROW("Description ", inPath, " has no root node");
    ParameterModel model;
    DescriptionContext context;
    context.mPath = inPath;
    // Constants are evaluated in file order, so the value of one may use those above it.
    if (const XmlNode* table = root->first_node("constants"))
        for (const XmlNode* c = table->first_node("double"); c != nullptr; c = c->next_sibling("double"))
            context.mConstants.Set(AttributeOr(c, "name", {}),
                                   ArithmeticExpression::Evaluate(AttributeOr(c, "value", "0"), context.mConstants));
    // Lists are read in file order as well, and before the parameters that include them.
    for (const XmlNode* list = root->first_node("item_list"); list != nullptr; list = list->next_sibling("item_list"))
        ReadItems(list, context, context.mItemLists[AttributeOr(list, "name", {})]);
    const XmlNode* vst = root->first_node("vst");
    // Without a "vst" element the walk starts at the root and reaches an "internal" element by
    // itself. That is why "internal" is read separately just when "vst" exists; otherwise its
    // parameters would be added twice. The parameters under "vst" get the lower ids.
    ReadParameters(vst ? vst : root, model, context, BlockLevel{});
    // The plug-in's own parameters that the host never sees (view states,
    // the algorithm's routing block) are bound by widgets too.
    if (const XmlNode* internal = vst != nullptr ? root->first_node("internal") : nullptr)
        ReadParameters(internal, model, context, BlockLevel{});
    return model;
}

int ParameterModel::Add(Parameter inParameter)
{
    // The id is the index of the new entry, starting at 0. Appending may move the whole list in
    // memory, so a pointer obtained from Find should not be kept across this call.
    mParameters.push_back(std::move(inParameter));
    return static_cast<int>(mParameters.size()) - 1;
}

int ParameterModel::FindId(std::string_view inName) const
{
    // If two parameters share a name, the first one added is found. An unknown name gives -1,
    // which Find answers with null.
    const auto it =
        std::find_if(mParameters.begin(), mParameters.end(), [&](const Parameter& p) { return p.mName == inName; });
    return it == mParameters.end() ? -1 : static_cast<int>(it - mParameters.begin());
}

ParameterModel::Parameter* ParameterModel::Find(int inId)
{
    if (inId < 0 || static_cast<std::size_t>(inId) >= mParameters.size())
        return nullptr;
    return &mParameters[static_cast<std::size_t>(inId)];
}

void ParameterModel::Notify(int inId, float inValue)
{
    // Listeners hear of the change before the views do, and they are called for every id.
    for (const ChangeListener& listener : mListeners)
        listener(inId, inValue);
    // The views are copied before the calls, because an update may create or destroy controllers.
    // That adds or removes entries in mViews and could invalidate an iterator walking over it.
    const auto [first, last] = mViews.equal_range(inId);
    std::vector<IViewControlled*> views;
    for (auto it = first; it != last; ++it)
        views.push_back(it->second);
    for (IViewControlled* view : views)
        view->UpdateViewFromModel(inId);
}

void ParameterModel::SetValue(int inId, float inValue, bool inNotify)
{
    Parameter* parameter = Find(inId);
    if (parameter == nullptr)
        return;
    const float before = parameter->mValue;
    // Values outside the range are stored at its edge: 1.3 becomes 1.
    const float after = std::clamp(inValue, 0.0f, 1.0f);
    // The value is stored before the recorder runs, so a recorder that reads the model sees the
    // new one.
    parameter->mValue = after;
    // Recording does not depend on inNotify: a silent change is recorded too, while setting the
    // same value again is not.
    if (after != before && mEditRecorder)
        mEditRecorder(Edit{inId, false, before, after, {}, {}});
    // Notification, in turn, does not ask whether the value changed, so setting the same value
    // with inNotify still refreshes the views.
    if (!inNotify)
        return;
    Notify(inId, parameter->mValue);
}

void ParameterModel::SetMapping(int inId, const MappingTools::ParamMapping& inMapping)
{
    // An unknown id is ignored, and a second mapping replaces the first.
    if (Find(inId) != nullptr)
        mMappings.insert_or_assign(inId, inMapping);
}

const MappingTools::ParamMapping* ParameterModel::GetMapping(int inId) const
{
    const auto it = mMappings.find(inId);
    return it == mMappings.end() ? nullptr : &it->second;
}

void ParameterModel::SetDataSize(int inId, std::size_t inSize)
{
    // Setting the size again discards the old content, even when the size stays the same.
    if (Find(inId) != nullptr)
        mData[inId].assign(inSize, 0);
}

void ParameterModel::SetStream(int inId, bool inStream)
{
    if (Find(inId) == nullptr)
        return;
    if (inStream)
        mStreams.insert(inId);
    else
        mStreams.erase(inId);
}

std::size_t ParameterModel::GetDataSize(int inId) const
{
    const auto it = mData.find(inId);
    return it == mData.end() ? 0 : it->second.size();
}

bool ParameterModel::HasData(int inId) const
{
    // A block of size 0 still counts as data here, although GetDataSize gives 0 for it just as for
    // a parameter without a block.
    return mData.count(inId) != 0;
}

std::vector<std::uint8_t> ParameterModel::GetData(int inId) const
{
    const auto it = mData.find(inId);
    // The caller gets a copy, so changing it does not touch the model; changes go through SetData.
    return it == mData.end() ? std::vector<std::uint8_t>{} : it->second;
}

bool ParameterModel::SetData(int inId, const void* inData, std::size_t inSize, bool inNotify)
{
    Parameter* parameter = Find(inId);
    const auto it = mData.find(inId);
    // The block must have been made by SetDataSize; data for a parameter without one is refused.
    if (parameter == nullptr || it == mData.end())
        return false;
    std::vector<std::uint8_t>& block = it->second;
    // The block as it was, kept only for a recorder.
    const std::vector<std::uint8_t> before = mEditRecorder ? block : std::vector<std::uint8_t>();
    // Cleared first, so that a shorter text leaves no rest of the old one: writing "x" and its
    // zero over "abcd" gives "x" and three zeros. Longer data is cut to the block's size, and null
    // data just clears the block.
    std::fill(block.begin(), block.end(), std::uint8_t{0});
    if (inData != nullptr && !block.empty())
        std::memcpy(block.data(), inData, std::min(inSize, block.size()));
    // The true marks an edit of data, which carries both blocks; SetValue records false and the
    // two values instead.
    if (mEditRecorder && block != before)
        mEditRecorder(Edit{inId, true, 0.0f, 0.0f, before, block});
    // Listeners receive the parameter's normalised value, which SetData has not changed. The new
    // bytes have to be fetched with GetData.
    if (inNotify)
        Notify(inId, parameter->mValue);
    return true;
}

void ParameterModel::NotifyGesture(int inId, bool inBegin)
{
    for (const GestureListener& listener : mGestureListeners)
        listener(inId, inBegin);
}

void ParameterModel::RemoveView(int inId, IViewControlled* inView)
{
    // One registration per controller: a view with several controllers on
    // the parameter (its binding and its macro controller) keeps the others.
    const auto [first, last] = mViews.equal_range(inId);
    for (auto it = first; it != last; ++it)
        if (it->second == inView)
        {
            // The erased iterator can't be advanced, so the search must end here.
            mViews.erase(it);
            return;
        }
}

ModelUIBuilder::ModelUIBuilder(SmartComponent* inRoot, ParameterModel& ioModel, int inSlotIndex,
                               IPresetManager* inPresetManager, IMidiAssignmentManager* inMidiAssignmentManager)
    : UIBuilder(inPresetManager, inMidiAssignmentManager, inRoot, inSlotIndex), mModel(ioModel)
{
}

std::unique_ptr<IBoundParameterController>
ModelUIBuilder::CreateViewController(int inParamId, SmartComponent* /*inComponent*/, IViewControlled* inView)
{
    // A null result tells the caller that the model has no such parameter; this includes the id
    // that GetParameterIdFromName gives for an unknown name.
    if (mModel.Find(inParamId) == nullptr)
        return nullptr;
    return std::make_unique<ModelController>(mModel, inParamId, inView);
}

unsigned ModelUIBuilder::GetParameterIdFromName(std::string_view /*inTitle*/, std::string_view inName,
                                                bool& /*ioInternal*/)
{
    // The -1 of an unknown name becomes the largest unsigned value, and turns back into -1 when it
    // is passed on as an int.
    return static_cast<unsigned>(mModel.FindId(inName));
}

void ModelUIBuilder::AddUndoListener(IUndoSystem::Listener* inListener)
{
    // A model without an undo system registers nothing, and the call has no effect.
    if (IUndoSystemGetter* getter = mModel.GetUndoSystemGetter())
        getter->AddUndoListener(inListener);
}

void ModelUIBuilder::RemoveUndoListener(IUndoSystem::Listener* inListener)
{
    if (IUndoSystemGetter* getter = mModel.GetUndoSystemGetter())
        getter->RemoveUndoListener(inListener);
}

IUndoSystem* ModelUIBuilder::GetUndoSystem()
{
    IUndoSystemGetter* getter = mModel.GetUndoSystemGetter();
    // Null when the model has no getter, so callers have to test the result.
    return getter != nullptr ? getter->GetUndoSystem() : nullptr;
}

bool ModelUIBuilder::GetStoredSkin(std::string& outSkin) const
{
    // The flag tells whether a skin was stored, so an empty name can be stored as well. When there
    // is none, outSkin keeps what the caller put in it.
    if (!mHasStoredSkin)
        return false;
    outSkin = mStoredSkin;
    return true;
}

void ModelUIBuilder::StoreSkin(const std::string& inSkin)
{
    // The name is held in the builder's own members and is not written to the model.
    mStoredSkin = inSkin;
    mHasStoredSkin = true;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
