/*
 * Expands an XML node into a flat list of parameter ids, then moves parameter blocks through one
 * packed buffer. Copying appends entries and counts them; pasting divides that count by the block
 * size to learn how many blocks there are to write. Slots lead to the copy and paste methods, and
 * signals report each finished block and the end of an operation. A paste spread over several
 * steps opens an undo transaction with its first step and closes it with its last.
 */
#include "actions/ParamCopier.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "IUndoSystem.h"
#include "actions/MiniPresetManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// A missing attribute and text without a leading number both read as 0, while trailing text is
// dropped, so 12px gives 12.
int LeadingInt(const XmlNode& inNode, const char* inName)
{
    const XmlAttribute* attribute = inNode.first_attribute(inName);
    return attribute != nullptr ? std::atoi(std::string(XmlValue(attribute)).c_str()) : 0;
}

bool IsOne(const XmlNode& inNode, const char* inName)
{
    return LeadingInt(inNode, inName) == 1;
}
} // namespace

// Expects the ids as one selector for each block, the first and last id of block 0, then the
// target; the other blocks are computed. With selectors 10 and 11, first 20, last 22, target 50
// and jump 1, the block size is 3 and the stride 4, so the list handed on is 10, 11, 20, 21, 22,
// 24, 25, 26, 50.
std::unique_ptr<ParamCopier> ParamCopier::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                 const std::string& inTitle)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes params = ReadParametersAttributes(&inNode, inTitle, shared);
    Settings settings;
    settings.mBlockCount = LeadingInt(inNode, "selectors_count");
    const std::int32_t jump = LeadingInt(inNode, "jump");
    settings.mIsData = IsOne(inNode, "is_data");
    settings.mCopyAsReset = IsOne(inNode, "reset");
    settings.mPasteInSelected = IsOne(inNode, "paste-in-selected");
    settings.mNotEmpty = IsOne(inNode, "not-empty");
    if (const XmlAttribute* name = inNode.first_attribute("transaction_name"))
        settings.mTransactionName = std::string(XmlValue(name));

    const std::vector<int>& given = params.mParamIds;
    const std::int32_t count = settings.mBlockCount;
    if (count < 0 || given.size() != static_cast<std::size_t>(count) + 3)
        KYV_THROW("[ParamCopier] invalid number of parameters :", given.size());
    const std::int32_t first = given[static_cast<std::size_t>(count)];
    const std::int32_t last = given[static_cast<std::size_t>(count) + 1];
    // A last id before the first would give a block of no or negative size.
    if (last < first)
        KYV_THROW("[ParamCopier] ", inTitle, " : the last parameter of the first block comes before its first one.");
    settings.mBlockSize = last - first + 1;

    std::vector<int> ids(given.begin(), given.begin() + count);
    // The jump is the number of ids skipped between two blocks. Unsigned arithmetic wraps where
    // signed overflow would be undefined, and a negative jump still subtracts.
    const auto stride = static_cast<std::uint32_t>(settings.mBlockSize) + static_cast<std::uint32_t>(jump);
    for (std::int32_t j = 0; j < count; ++j)
        for (std::int32_t k = 0; k < settings.mBlockSize; ++k)
            ids.push_back(static_cast<std::int32_t>(static_cast<std::uint32_t>(first) +
                                                    static_cast<std::uint32_t>(j) * stride +
                                                    static_cast<std::uint32_t>(k)));
    ids.push_back(given.back());
    // The cast gives null for a builder that offers no undo system; pastes then run without a
    // transaction.
    return std::make_unique<ParamCopier>(inTitle, &ioBuilder, ids, std::move(settings),
                                         dynamic_cast<IUndoSystemGetter*>(&ioBuilder));
}

ParamCopier::ParamCopier(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                         const std::vector<int>& inIds, Settings inSettings, IUndoSystemGetter* inUndo)
    : IViewControlled(inGenerator, inIds, nullptr), ISmartComponentListener(inTitle), mSettings(std::move(inSettings)),
      mUndo(inUndo), mParamIds(inIds)
{
    const auto entries =
        static_cast<std::size_t>(mSettings.mBlockCount) * static_cast<std::size_t>(mSettings.mBlockSize);
    if (mSettings.mIsData)
        mCopiedData.resize(entries);
    else
        mCopiedValues.assign(entries, 0.0f);

    RegisterSignal<void(int)>("CopySignal", &mCopySignal);
    RegisterSignal<void(int)>("PasteSignal", &mPasteSignal);
    RegisterSignal<void()>("CopySignalVoid", &mCopySignalVoid);
    RegisterSignal<void()>("PasteSignalVoid", &mPasteSignalVoid);
    RegisterSlot<void()>("Copy", [this] { Copy(mSettings.mCopyAsReset); });
    RegisterSlot<void()>("CopyAsReset", [this] { Copy(true); });
    RegisterSlot<void(int)>("CopyAtIndex", [this](int inBlock) {
        mCopiedCount = 0;
        CopyAtIndex(inBlock, mSettings.mCopyAsReset, true);
    });
    RegisterSlot<void(int)>("CopyAtIndexAsReset", [this](int inBlock) {
        mCopiedCount = 0;
        CopyAtIndex(inBlock, true, true);
    });
    RegisterSlot<void()>("Paste", [this] { Paste(); });
    RegisterSlot<void(int)>("PasteAtIndex", [this](int inBlock) { PasteAtIndex(inBlock, true); });
    RegisterSlot<void()>("PasteFirst", [this] { BeginPasteTransaction(); });
    RegisterSlot<void()>("PasteLast", [this] { EndPasteTransaction(); });
}

ParamCopier::~ParamCopier()
{
    // The slot lambdas hold this, so incoming connections are cut while the members they use still
    // exist.
    DisconnectIncomingConnections();
}

// Skips the selectors, then whole blocks: with 2 selectors and blocks of 3, offset 2 of block 1 is
// at index 2 + 3 + 2 = 7. The caller keeps both arguments in range.
int ParamCopier::BlockParamId(int inBlock, int inOffset) const
{
    return mParamIds[static_cast<std::size_t>(mSettings.mBlockCount + inBlock * mSettings.mBlockSize + inOffset)];
}

// Appends one block at mCopiedCount without resetting it, which lets Copy pack several blocks one
// after another; a caller wanting a fresh copy sets it to 0 first. No signal is sent when it
// returns false.
bool ParamCopier::CopyAtIndex(int inBlock, bool inAsReset, bool inEmitVoid)
{
    // A block outside the list would read parameters that are not its own.
    if (inBlock < 0 || inBlock >= mSettings.mBlockCount)
        return false;
    for (int k = 0; k < mSettings.mBlockSize; ++k)
    {
        const int id = BlockParamId(inBlock, k);
        IBoundParameterController& controller = GetParameterController(id);
        IDataParameterController* data = AsDataParameter(controller);
        const auto entry = static_cast<std::size_t>(mCopiedCount);
        if (mSettings.mIsData)
        {
            if (data == nullptr)
                return false;
            const std::vector<std::uint8_t> bytes = data->GetData();
            if (bytes.size() > kMaxDataSize)
            {
                CLog::Write("parameters", kLogError, KYV_LOG_HERE,
                            "[Param Copier] : param data is bigger than max allowed : ", bytes.size());
                return false;
            }
            DataEntry& area = mCopiedData[entry];
            // Clears what a longer earlier copy may have left behind the new bytes.
            area.mBytes.fill(0);
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!bytes.empty())
                std::memcpy(area.mBytes.data(), bytes.data(), bytes.size());
            area.mSize = static_cast<std::int32_t>(bytes.size());
        }
        else
        {
            if (data != nullptr)
                return false;
            // A reset copy takes the reset value the description gives, which
            // may differ from the default.
            mCopiedValues[entry] = inAsReset && controller.AcceptsReset() ? ResetNormalizedValue(controller)
                                                                          : controller.GetNormalizedValue();
        }
        ++mCopiedCount;
        mHasCopied = true;
    }
    mCopySignal(inBlock);
    if (inEmitVoid)
        mCopySignalVoid();
    return true;
}

// Packs the selected blocks without gaps: if blocks 0 and 2 are selected, they become copied
// blocks 0 and 1. The void signal is sent once at the end, even when no selector was on, which is
// why CopyAtIndex is told not to send it.
void ParamCopier::Copy(bool inAsReset)
{
    mCopiedCount = 0;
    for (int i = 0; i < mSettings.mBlockCount; ++i)
        if (GetParameterController(SelectorId(i)).GetNormalizedValue() == 1.0f)
            CopyAtIndex(i, inAsReset, false);
    mCopySignalVoid();
}

// With mNotEmpty the parameter's index is the block itself. Otherwise index 3 gives block 2, and
// index 0 gives -1, which lies before the first block.
int ParamCopier::TargetBlock()
{
    const int index = GetParameterController(mParamIds.back()).GetDiscreteIndex();
    return mSettings.mNotEmpty ? index : index - 1;
}

void ParamCopier::Paste()
{
    // Less than one whole block in the buffer means no write and no signal.
    if (mCopiedCount < mSettings.mBlockSize || mSettings.mBlockSize < 1)
        return;
    PasteAtIndex(TargetBlock(), false);
    mPasteSignalVoid();
}

void ParamCopier::WriteBlock(int inBlock, int inCopied)
{
    for (int k = 0; k < mSettings.mBlockSize; ++k)
    {
        const int id = BlockParamId(inBlock, k);
        const auto entry = static_cast<std::size_t>(inCopied * mSettings.mBlockSize + k);
        if (mSettings.mIsData)
        {
            if (auto* data = AsDataParameter(GetParameterController(id)))
                data->SetData(mCopiedData[entry].mBytes.data(), static_cast<std::size_t>(mCopiedData[entry].mSize),
                              true);
        }
        else
            SetParamNormalizedValue(id, mCopiedValues[entry], true);
    }
    mPasteSignal(inBlock);
}

void ParamCopier::PasteAtIndex(int inTarget, bool inEmitVoid)
{
    if (mHasCopied && mSettings.mBlockSize > 0)
    {
        if (mSettings.mPasteInSelected)
        {
            // The target index is ignored here: the first copied block goes onto each selected
            // block.
            for (int i = 0; i < mSettings.mBlockCount; ++i)
                if (GetParameterController(SelectorId(i)).GetNormalizedValue() != 0.0f)
                    WriteBlock(i, 0);
        }
        else
        {
            // Copied blocks go to consecutive blocks from the target, and those falling outside
            // the list are dropped: two copied blocks pasted at block 1 of 2 write only the first.
            const int copied = mCopiedCount / mSettings.mBlockSize;
            for (int c = 0; c < copied; ++c)
                if (inTarget + c >= 0 && inTarget + c < mSettings.mBlockCount)
                    WriteBlock(inTarget + c, c);
        }
    }
    if (inEmitVoid)
        mPasteSignalVoid();
}

// The transaction has to be open before Paste writes, so that the writes fall inside it. Without
// an undo system only the paste takes place.
void ParamCopier::BeginPasteTransaction()
{
    if (IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr)
    {
        std::string name = mSettings.mTransactionName;
        if (name.empty())
            name = GetListenerName();
        else if (const auto at = name.find('@'); at != std::string::npos)
        {
            // The first @ becomes the target's number counted from 1: index 2 gives 3 with
            // mNotEmpty, where index 0 is the first block, and 2 without it, where index 1 is.
            const int index = GetParameterController(mParamIds.back()).GetDiscreteIndex();
            name.replace(at, 1, std::to_string(mSettings.mNotEmpty ? index + 1 : index));
        }
        undo->BeginTransaction(name, true);
    }
    Paste();
}

// Pastes before closing, so that the last values still belong to the open transaction.
void ParamCopier::EndPasteTransaction()
{
    Paste();
    if (IUndoSystem* undo = mUndo != nullptr ? mUndo->GetUndoSystem() : nullptr)
        undo->EndTransaction(false);
}

} // namespace Vorlake::JuceVorlakeLib
