// Parameter ids as the host, the presets and the engines see them. An id
// carries the engine slot it belongs to and the index of the parameter in the
// slot instrument's description: id = slot * 1000000 + index, with bit 31 set
// for an internal parameter (one the host never automates). Everything that
// builds an id or takes one apart goes through ParamId, so the layout is
// written down once.
#pragma once

#include <cstdint>

namespace Vorlake::WrapperLib
{

// Engine slots of the plug-in.
inline constexpr std::uint32_t kMaxSlotCount = 3;
inline constexpr std::uint32_t kSlotIdStride = 1000000;
inline constexpr std::uint32_t kInternalParamFlag = 0x80000000u;

class ParamId
{
public:
    constexpr ParamId() = default;
    constexpr explicit ParamId(std::uint32_t inRaw) : mRaw(inRaw) {}

    static constexpr ParamId Compose(std::uint32_t inSlot, std::uint32_t inIndex, bool inInternal)
    {
        return ParamId((inSlot * kSlotIdStride + inIndex) | (inInternal ? kInternalParamFlag : 0u));
    }
    // From a descriptor index that carries the internal flag itself (as the
    // instrument descriptions and the engine read-back lists keep them).
    static constexpr ParamId FromFlaggedIndex(std::uint32_t inSlot, std::uint32_t inFlaggedIndex)
    {
        return Compose(inSlot, inFlaggedIndex & ~kInternalParamFlag, (inFlaggedIndex & kInternalParamFlag) != 0);
    }

    constexpr std::uint32_t Raw() const { return mRaw; }
    constexpr bool IsInternal() const { return (mRaw & kInternalParamFlag) != 0; }
    constexpr std::uint32_t Slot() const { return (mRaw & ~kInternalParamFlag) / kSlotIdStride; }
    // The index of the parameter in its slot's description (without the flag).
    constexpr std::uint32_t Index() const { return (mRaw & ~kInternalParamFlag) % kSlotIdStride; }
    // The index with the internal flag kept: the descriptor lookup key.
    constexpr std::uint32_t FlaggedIndex() const { return Index() | (mRaw & kInternalParamFlag); }
    // The same parameter in another slot.
    constexpr ParamId InSlot(std::uint32_t inSlot) const { return Compose(inSlot, Index(), IsInternal()); }

    friend constexpr bool operator==(ParamId inLeft, ParamId inRight) { return inLeft.mRaw == inRight.mRaw; }

private:
    std::uint32_t mRaw = 0;
};

// The slot of a parameter id.
constexpr std::uint32_t GetSlotOfParamId(std::uint32_t inId)
{
    return ParamId(inId).Slot();
}

} // namespace Vorlake::WrapperLib
