/*
 * Keeps a source parameter and its targets in step, in one of two modes that Create picks from the
 * XML. UpdateViewFromModel is the entry: a change of the source cuts its bytes into blocks or
 * forwards its value, and a change of a target may rebuild the source's bytes. These paths write
 * parameters this object also listens to, so they run under one busy flag. Blocks carry no
 * offsets: each starts where the sizes before it add up, so their order in the XML matters.
 */
#include "actions/DataDispatcher.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StringUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
constexpr const char* kTooFewBytes = "Data Dispatcher : there is more target blocks than available data !";

// Gives null when the controller does not also implement the data interface. Each caller tests for
// that, because the ids come from XML and may name a plain value parameter.
IDataParameterController* DataOf(IBoundParameterController& inController)
{
    return dynamic_cast<IDataParameterController*>(&inController);
}

std::string FormatNumber(float inValue)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(inValue));
    return text;
}

std::string BlockName(std::size_t inIndex)
{
    return "block(" + std::to_string(inIndex) + ")";
}

// The standard string-to-float conversion, with its own error texts ("invalid
// stof argument", "stof argument out of range") whatever the library and the
// locale: the build's error names what is wrong with the number.
float ReadFloatAttribute(const XmlNode& inNode, const char* inName, float inDefault)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? ParseFloatLikeStof(XmlValue(attribute)) : inDefault;
}
} // namespace

std::unique_ptr<DataDispatcher> DataDispatcher::Create(const XmlNode& inNode, const std::string& inName,
                                                       SShared& ioShared, IViewControllerGenerator* inGenerator)
{
    const ParametersAttributes source = ReadParametersAttributes(&inNode, inName, ioShared);
    // Any child node switches the mode; the node's own forward_to is then not read.
    const bool dataBlockMode = inNode.first_node() != nullptr;
    std::vector<Block> blocks;
    std::vector<std::uint8_t> checkFlags;
    if (dataBlockMode)
        UIBuilderUtils::ForEachChildNode(
            &inNode, ioShared,
            [&](const XmlNode& inChild) {
                if (XmlName(&inChild) != "data_block")
                    KYV_THROW("[DATA DISPATCHER] Unknown node ", XmlName(&inChild));
                const int skip =
                    XMLUtils::GetAttributeWithMax<int>("skip", &inChild, nullptr, 0, ioShared.mDoubleConstants);
                if (skip != 0)
                {
                    // A skip wins over the node's other attributes: a skip of 8 gives Block{-1,
                    // 8}. The flag is a filler that keeps checkFlags aligned with blocks, as
                    // DispatchBlocks uses one index for both.
                    blocks.push_back(Block{-1, skip});
                    checkFlags.push_back(1);
                    return;
                }
                const ParamAttribute target =
                    ReadParamAttribute(&inChild, "data_block", inChild.first_attribute("forward_to"), ioShared);
                const int size =
                    XMLUtils::GetAttributeWithMax<int>("block_size", &inChild, nullptr, 4, ioShared.mDoubleConstants);
                const int check = XMLUtils::GetAttributeWithMax<int>("check_value", &inChild, nullptr, 1,
                                                                     ioShared.mDoubleConstants, 255);
                blocks.push_back(Block{target.mParamId, size});
                checkFlags.push_back(static_cast<std::uint8_t>(check));
            },
            0);
    else
    {
        const ParamAttribute target =
            ReadParamAttribute(&inNode, "data_dispatcher", inNode.first_attribute("forward_to"), ioShared);
        // Forward reads the id of this block and ignores its size. No check flag is added, since
        // that list is read in block mode alone.
        blocks.push_back(Block{target.mParamId, 4});
    }
    // Source and targets are both listed, so that changes on either side arrive here. The list
    // must be built before the constructor call below moves blocks away.
    std::vector<int> ids{source.mParamId};
    for (const Block& block : blocks)
        if (block.mParamId != -1)
            ids.push_back(block.mParamId);
    const float ifDestEquals = ReadFloatAttribute(inNode, "if_dest_equals", -1.0f);
    const float destOffset = ReadFloatAttribute(inNode, "dest_offset", 0.0f);
    auto dispatcher = std::make_unique<DataDispatcher>(inName, inGenerator, ids, source.mParamId, dataBlockMode,
                                                       std::move(blocks), std::move(checkFlags));
    dispatcher->mIfDestEquals = ifDestEquals;
    dispatcher->mDestOffset = destOffset;
    dispatcher->mRebuildWhenChildrenChange =
        XMLUtils::GetBoolAttribute("build_data_when_children_changed", &inNode, nullptr, false);
    return dispatcher;
}

DataDispatcher::DataDispatcher(const std::string& inName, IViewControllerGenerator* inGenerator,
                               const std::vector<int>& inParamIds, int inSourceId, bool inDataBlockMode,
                               std::vector<Block> inBlocks, std::vector<std::uint8_t> inCheckFlags)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inName), mSourceId(inSourceId),
      mDataBlockMode(inDataBlockMode), mBlocks(std::move(inBlocks)), mCheckFlags(std::move(inCheckFlags))
{
}

void DataDispatcher::UpdateViewFromModel(int inParamId)
{
    // Writing a target may bring this method back, since the targets are among the listened ids.
    // Without the flag a dispatch could start a rebuild, which writes the source and starts a
    // dispatch again.
    if (mBusy)
        return;
    mBusy = true;
    try
    {
        if (inParamId != mSourceId)
            UpdateViewWhenChildrenChange(inParamId);
        else if (mDataBlockMode)
            DispatchBlocks();
        else
            Forward();
    }
    catch (...)
    {
        // Left set, the flag would make this object ignore every later change.
        mBusy = false;
        throw;
    }
    mBusy = false;
}

// Called just before the write it describes, so a write that sets off others is listed ahead of
// them.
void DataDispatcher::ReportWrite(const std::string& inWhat, int inParamId, const std::string& inValue) const
{
    if (mWriteReport)
        mWriteReport(GetListenerName(), inWhat, inParamId, inValue);
}

void DataDispatcher::DispatchBlocks()
{
    IDataParameterController* source = DataOf(GetParameterController(mSourceId));
    const std::vector<std::uint8_t> data = source != nullptr ? source->GetData() : std::vector<std::uint8_t>();
    std::size_t offset = 0;
    for (std::size_t i = 0; i < mBlocks.size(); ++i)
    {
        const Block& block = mBlocks[i];
        const auto size = static_cast<std::size_t>(block.mSize);
        // Tested block by block: with 10 bytes and three blocks of 4, two are written and the
        // third, needing bytes 8 to 11, logs and stops. A negative size has its own test, as its
        // unsigned form could wrap the sum back into range.
        if (block.mSize < 0 || offset + size > data.size())
        {
            CLog::Write("parameters", kLogError, KYV_LOG_HERE, kTooFewBytes);
            return;
        }
        if (block.mParamId != -1)
        {
            IBoundParameterController& target = GetParameterController(block.mParamId);
            if (size == 1)
            {
                // The factor is about 1/255, so byte 255 gives 1 and byte 128 about 0.502.
                const float value = static_cast<float>(data[offset]) * 0.003921569f;
                ReportWrite(BlockName(i), block.mParamId, FormatNumber(value));
                SetParamNormalizedValue(block.mParamId, value, true);
            }
            else if (size == 4)
            {
                // Copied rather than cast, because after a 1-byte block the offset is no multiple
                // of 4 and a direct float read could be misaligned.
                float value = 0.0f;
                std::memcpy(&value, data.data() + offset, sizeof value);
                // With the flag set, an equal value is not written again; a check_value of 0
                // forces the write.
                if (!(mCheckFlags[i] != 0 && target.GetNormalizedValue() == value))
                {
                    ReportWrite(BlockName(i), block.mParamId, FormatNumber(value));
                    target.SetNormalizedValue(value, false);
                }
            }
            else if (IDataParameterController* blockTarget = DataOf(target))
            {
                ReportWrite(BlockName(i), block.mParamId, std::to_string(size) + " bytes");
                blockTarget->SetData(data.data() + offset, size, false);
            }
        }
        // Advances for gaps and for targets without a data interface too, or later blocks would
        // read the wrong bytes.
        offset += size;
    }
}

void DataDispatcher::Forward()
{
    const Block& block = mBlocks.front();
    IBoundParameterController& source = GetParameterController(mSourceId);
    IBoundParameterController& target = GetParameterController(block.mParamId);
    if (target.IsDiscrete())
    {
        const int current = target.GetDiscreteIndex();
        // -1 stands for no condition. Discrete targets compare the number with their index, the
        // others with their normalized value.
        if (mIfDestEquals != -1.0f && static_cast<float>(current) != mIfDestEquals)
            return;
        // The fraction is cut towards zero: 1.9 adds 1 and -1.9 takes 1 away. Targets that are not
        // discrete get no offset.
        const int wanted = source.GetDiscreteIndex() + static_cast<int>(std::trunc(mDestOffset));
        if (wanted == current)
            return;
        // Index 2 of 5 values gives 2 / 4 = 0.5. A target with one value or none gets 0 instead of
        // a division by zero.
        const int last = target.GetDiscreteValueCount() - 1;
        const float value = last <= 0 ? 0.0f : static_cast<float>(wanted) / static_cast<float>(last);
        ReportWrite("forward", block.mParamId, FormatNumber(value));
        SetParamNormalizedValue(block.mParamId, value, false);
        return;
    }
    if (mIfDestEquals != -1.0f && target.GetNormalizedValue() != mIfDestEquals)
        return;
    if (source.GetNormalizedValue() == target.GetNormalizedValue())
        return;
    ReportWrite("forward", block.mParamId, FormatNumber(source.GetNormalizedValue()));
    SetParamNormalizedValue(block.mParamId, source.GetNormalizedValue(), false);
}

// The reverse of DispatchBlocks: gathers the targets' current values in one buffer and hands it to
// the source in a single SetData.
void DataDispatcher::UpdateViewWhenChildrenChange(int /*inParamId*/)
{
    if (!mDataBlockMode || !mRebuildWhenChildrenChange)
        return;
    IDataParameterController* source = DataOf(GetParameterController(mSourceId));
    if (source == nullptr)
        return;
    const std::size_t bytes = source->GetDataSize();
    // The rebuild works in floats; positions no block covers stay zero.
    std::vector<float> buffer(bytes / 4, 0.0f);
    // Counts floats, not bytes: after a 16-byte and a 4-byte block it is 5.
    std::size_t position = 0;
    for (const Block& block : mBlocks)
    {
        const std::size_t floats = static_cast<std::size_t>(std::max(block.mSize, 0)) / 4;
        std::vector<std::uint8_t> blockData;
        if (block.mParamId != -1 && block.mSize != 4)
            if (IDataParameterController* target = DataOf(GetParameterController(block.mParamId)))
                blockData = target->GetData();
        // Two limits, because a target's data is copied at its own length, which may differ from
        // the block's size.
        if (position + floats > buffer.size() || position * 4 + blockData.size() > buffer.size() * 4)
        {
            CLog::Write("parameters", kLogError, KYV_LOG_HERE, kTooFewBytes);
            // Leaves the loop, not the method: what was gathered so far is still written to the
            // source.
            break;
        }
        if (block.mParamId != -1)
        {
            if (block.mSize == 4)
                buffer[position] = GetParameterController(block.mParamId).GetNormalizedValue();
            else if (!blockData.empty())
                std::memcpy(buffer.data() + position, blockData.data(), blockData.size());
        }
        position += floats;
    }
    // Whole floats only: a size that is not a multiple of 4 leaves its last
    // bytes zero (SetData fills them) instead of reading past the buffer.
    ReportWrite("rebuild", mSourceId, std::to_string(buffer.size() * sizeof(float)) + " bytes");
    source->SetData(buffer.data(), buffer.size() * sizeof(float), false);
}

} // namespace Vorlake::JuceVorlakeLib
