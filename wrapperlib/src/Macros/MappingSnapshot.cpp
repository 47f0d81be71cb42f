#include "Macros/MappingSnapshot.h"

#include <algorithm>

namespace Vorlake::WrapperLib::Macros
{

namespace
{
template <class Record>
const Record* FindById(const std::vector<Record>& inRecords, std::int32_t inId, std::int32_t Record::*inField)
{
    const auto it =
        std::lower_bound(inRecords.begin(), inRecords.end(), inId,
                         [inField](const Record& inRecord, std::int32_t inKey) { return inRecord.*inField < inKey; });
    return it != inRecords.end() && (*it).*inField == inId ? &*it : nullptr;
}
} // namespace

void MappingSnapshot::Finish()
{
    auto byId = [](auto inField) {
        return [inField](const auto& inA, const auto& inB) { return inA.*inField < inB.*inField; };
    };
    std::sort(mSources.begin(), mSources.end(), byId(&SourceRecord::mSourceId));
    std::sort(mTargets.begin(), mTargets.end(), byId(&TargetRecord::mTargetId));
    std::sort(mBaseValues.begin(), mBaseValues.end(), byId(&BaseValue::mParamId));
    for (TargetRecord& target : mTargets)
        if (const BaseValue* base = FindBase(target.mTargetId))
        {
            target.mHasBase = true;
            target.mBase = base->mValue;
        }
    for (SourceRecord& source : mSources)
        for (std::uint32_t d = 0; d < source.mCount; ++d)
        {
            const TargetRecord* target = FindTarget(source.mDependents[d]);
            const SourceRecord* chain = FindSource(source.mDependents[d]);
            source.mTargetRecords[d] =
                target != nullptr ? static_cast<std::uint32_t>(target - mTargets.data()) : kNoRecord;
            source.mChainRecords[d] =
                chain != nullptr ? static_cast<std::uint32_t>(chain - mSources.data()) : kNoRecord;
        }
}

const SourceRecord* MappingSnapshot::FindSource(std::int32_t inId) const
{
    return FindById(mSources, inId, &SourceRecord::mSourceId);
}

const TargetRecord* MappingSnapshot::FindTarget(std::int32_t inId) const
{
    return FindById(mTargets, inId, &TargetRecord::mTargetId);
}

const BaseValue* MappingSnapshot::FindBase(std::int32_t inId) const
{
    return FindById(mBaseValues, inId, &BaseValue::mParamId);
}

float MappingSnapshot::Curve(const SnapshotEntry& inEntry, float inX) const
{
    float f = inX;
    if (inEntry.mPointCount < 2)
        return f;
    const SnapshotPoint* points = mPoints.data() + inEntry.mPointOffset;
    for (std::size_t i = 0; i + 1 < inEntry.mPointCount; ++i)
    {
        const SnapshotPoint& a = points[i];
        const SnapshotPoint& b = points[i + 1];
        if (a.mX == b.mX)
            continue;
        if (a.mX <= inX && inX < b.mX)
            f = inEntry.mSwitchTarget ? a.mY : a.mY + (b.mY - a.mY) * (inX - a.mX) / (b.mX - a.mX);
        else if (inX == b.mX && (b.mX == 1.0f || i + 2 == inEntry.mPointCount)) // the curve holds its last point
            f = b.mY;
    }
    return f;
}

float MappingSnapshot::ComputeMappedValue(std::int32_t inSourceId, float inSourceValue, std::int32_t inTargetId,
                                          const IMappingValueReader& inReader) const
{
    return ComputeMappedValue(inSourceId, inSourceValue, inTargetId, FindTarget(inTargetId), inReader);
}

float MappingSnapshot::ComputeMappedValue(std::int32_t inSourceId, float inSourceValue, std::int32_t inTargetId,
                                          const TargetRecord* target, const IMappingValueReader& inReader,
                                          float* outBase) const
{
    // The base resolved here is not stored: the snapshot is shared read-only
    // with the message thread, which owns the base values and publishes a
    // new snapshot when they change. A write from the audio thread would race
    // that thread's reads and its swap of the snapshot (a torn or lost base,
    // or a write into a freed table), and a lock to prevent it would stall
    // the audio thread. The message thread gives a target its base when it
    // maps it, loads it or sets its base value.
    const bool hasBase = target != nullptr ? target->mHasBase : FindBase(inTargetId) != nullptr;
    float base = hasBase ? (target != nullptr ? target->mBase : FindBase(inTargetId)->mValue)
                         : inReader.GetMappingValue(inTargetId);
    float sum = 0.0f;
    if (target != nullptr)
    {
        for (std::uint32_t i = 0; i < target->mCount; ++i)
        {
            const SnapshotEntry& entry = target->mEntries[i];
            if (entry.mOwnerId == inSourceId)
            {
                if (!entry.mHasAmount)
                    base = inSourceValue; // a direct link: the source is the value
                else if (!hasBase && entry.mHasMin)
                    base = entry.mMinValue;
            }
            if (entry.mOwnerId == -1 || !entry.mHasAmount)
                continue;
            const float x = entry.mOwnerId == inSourceId ? inSourceValue : inReader.GetMappingValue(entry.mOwnerId);
            sum += Curve(entry, x) * entry.mSignedAmount;
        }
    }
    if (outBase != nullptr)
        *outBase = base;
    return std::clamp(base + sum, 0.0f, 1.0f);
}

void MappingSnapshot::ComputeDependentValues(std::int32_t inSourceId, float inSourceValue,
                                             const IMappingValueReader& inReader, MappedValues& ioOut,
                                             int inDepth) const
{
    const SourceRecord* source = FindSource(inSourceId);
    if (source == nullptr || inDepth >= kMaxChainDepth)
        return;
    for (std::uint32_t d = 0; d < source->mCount; ++d)
    {
        const std::int32_t targetId = source->mDependents[d];
        const std::uint32_t record = source->mTargetRecords[d];
        const TargetRecord* target = record != kNoRecord ? &mTargets[record] : nullptr;
        float base = 0.0f;
        const float value = ComputeMappedValue(inSourceId, inSourceValue, targetId, target, inReader, &base);
        ioOut.Push(targetId, value);
        // What drives the target directly (a knob) stands at the target's base.
        for (std::uint32_t i = 0; target != nullptr && i < target->mCount; ++i)
            if (const SnapshotEntry& entry = target->mEntries[i]; !entry.mHasAmount && entry.mOwnerId != -1)
                ioOut.Push(entry.mOwnerId, base);
        // A macro driving further parameters passes its new value on.
        if (source->mChainRecords[d] != kNoRecord)
            ComputeDependentValues(targetId, value, inReader, ioOut, inDepth + 1);
    }
}

std::int32_t MappingSnapshot::GetFirstDependent(std::int32_t inSourceId) const
{
    const SourceRecord* source = FindSource(inSourceId);
    return source != nullptr && source->mCount > 0 ? source->mDependents[0] : -1;
}

} // namespace Vorlake::WrapperLib::Macros
