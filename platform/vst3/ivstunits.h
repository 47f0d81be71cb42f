// Units (parameter groups) and program lists.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{
namespace Vst
{

// Describes a tree of units and the program lists attached to them. A host reads the counts, then
// fetches each UnitInfo or ProgramListInfo by index, and from there on uses the IDs found in them
// to ask about programs. IUnitHandler carries notices of selection and program list changes.
struct UnitInfo
{
    UnitID id;
    // Links units into a tree by ID, not by position in the getUnitInfo enumeration.
    UnitID parentUnitId;
    String128 name;
    // Matches ProgramListInfo::id, which is how a unit's programs are found.
    ProgramListID programListId;
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    int32 programCount;
};

class IUnitHandler : public FUnknown
{
public:
    virtual tresult PLUGIN_API notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult PLUGIN_API notifyProgramListChange(ProgramListID listId, int32 programIndex) = 0;
    static constexpr FUID iid{0x4B5147F8, 0x4654486B, 0x8DAB30BA, 0x163A3C56};

protected:
    ~IUnitHandler() = default;
};

class IUnitInfo : public FUnknown
{
public:
    virtual int32 PLUGIN_API getUnitCount() = 0;
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 PLUGIN_API getProgramListCount() = 0;
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    // Takes the list's ID, unlike getProgramListInfo, which takes its index. programIndex counts
    // within that list, below its programCount.
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, FIDString attributeId,
                                              String128 attributeValue) = 0;
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                                   String128 name) = 0;
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                            UnitID& unitId) = 0;
    // The first argument can be either a program list ID or a unit ID, so the number alone doesn't
    // tell which is meant.
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
    static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};

protected:
    ~IUnitInfo() = default;
};

} // namespace Vst
} // namespace Steinberg
