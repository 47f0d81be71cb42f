// The macro mapping tables as the audio thread reads them: an immutable copy of
// who drives whom (dependents), the mapping entries of every target with their
// amounts and envelope curves, and the base values. The message thread builds a
// new copy after every change and publishes it by swapping one atomic pointer;
// the audio thread never waits, locks or allocates while it reads one, and the
// old copies are freed on the message thread once no audio thread holds them.
#pragma once

#include "basictools/SnapshotPublisher.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorlake::WrapperLib::Macros
{

// The bounds of the processing-side records.
inline constexpr std::size_t kMaxDependents = 108;
inline constexpr std::size_t kMaxMappingEntries = 36;
inline constexpr std::size_t kMaxEnvelopePoints = 32;
// How far macro chains (a macro driving a macro) are followed on the audio thread.
inline constexpr int kMaxChainDepth = 8;

// One storage slot that drives a target, with its companion values frozen.
struct SnapshotEntry
{
    std::int32_t mOwnerId = -1;
    bool mHasAmount = false;
    float mSignedAmount = 0.0f; // (amount - 0.5) * 2
    float mMinValue = 0.0f;     // value of the minimum parameter (0 without one)
    bool mHasMin = false;
    std::uint16_t mPointOffset = 0; // first point in the snapshot's point pool
    std::uint8_t mPointCount = 0;   // points in use (active segments + 1), 0: identity
    bool mSwitchTarget = false;
};

struct SnapshotPoint
{
    float mX = 0.0f;
    float mY = 0.0f;
};

struct TargetRecord
{
    std::int32_t mTargetId = -1;
    bool mHasBase = false; // the stored base value (else the target's current value)
    float mBase = 0.0f;
    std::uint32_t mCount = 0;
    std::array<SnapshotEntry, kMaxMappingEntries> mEntries{};
};

inline constexpr std::uint32_t kNoRecord = 0xffffffffu;

struct SourceRecord
{
    std::int32_t mSourceId = -1;
    std::uint32_t mCount = 0;
    std::array<std::int32_t, kMaxDependents> mDependents{};
    // Resolved when the snapshot is finished: each dependent's target record
    // and, for a dependent that drives parameters itself, its source record.
    std::array<std::uint32_t, kMaxDependents> mTargetRecords{};
    std::array<std::uint32_t, kMaxDependents> mChainRecords{};
};

struct BaseValue
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
};

// Where the audio thread reads the current values of owners other than the
// source (macros driving the same target) and of targets without a base value.
class IMappingValueReader
{
public:
    virtual ~IMappingValueReader() = default;
    virtual float GetMappingValue(std::int32_t inParamId) const = 0;
};

struct MappedValue
{
    std::int32_t mParamId = -1;
    float mValue = 0.0f;
};

// A fixed-capacity output list: filled without allocation, excess dropped.
template <std::size_t N>
struct MappedValueList
{
    std::array<MappedValue, N> mValues{};
    std::size_t mCount = 0;
    bool mOverflow = false;

    void Clear()
    {
        mCount = 0;
        mOverflow = false;
    }
    void Push(std::int32_t inId, float inValue)
    {
        if (mCount < N)
            mValues[mCount++] = {inId, inValue};
        else
            mOverflow = true;
    }
};
using MappedValues = MappedValueList<kMaxDependents * 4>;

class MappingSnapshot
{
public:
    std::uint64_t mGeneration = 0;
    // Sorted by id.
    std::vector<SourceRecord> mSources;
    std::vector<TargetRecord> mTargets;
    std::vector<BaseValue> mBaseValues;
    std::vector<SnapshotPoint> mPoints;

    // Sorts the records and resolves the links between them (message thread,
    // before publishing).
    void Finish();

    const SourceRecord* FindSource(std::int32_t inId) const;
    const TargetRecord* FindTarget(std::int32_t inId) const;
    const BaseValue* FindBase(std::int32_t inId) const;

    // The curve value of an owner value through an entry's envelope.
    float Curve(const SnapshotEntry& inEntry, float inX) const;

    // The values of every parameter that the source drives (and, through macro
    // chains, what those drive), appended to the list. Audio thread: no
    // allocation, no lock.
    void ComputeDependentValues(std::int32_t inSourceId, float inSourceValue, const IMappingValueReader& inReader,
                                MappedValues& ioOut, int inDepth = 0) const;
    float ComputeMappedValue(std::int32_t inSourceId, float inSourceValue, std::int32_t inTargetId,
                             const IMappingValueReader& inReader) const;
    // outBase (when given) takes the base the value was computed from.
    float ComputeMappedValue(std::int32_t inSourceId, float inSourceValue, std::int32_t inTargetId,
                             const TargetRecord* inTarget, const IMappingValueReader& inReader,
                             float* outBase = nullptr) const;
    // The first dependent of a source (single-slot owners), or -1.
    std::int32_t GetFirstDependent(std::int32_t inSourceId) const;
};

// Publishes snapshots to audio threads (one reader slot per processing slot).
using SnapshotPublisher = SnapshotPublisherOf<MappingSnapshot>;

} // namespace Vorlake::WrapperLib::Macros
