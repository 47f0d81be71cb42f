#include "platform/vst3/unit.h"

#include "platform/vst3/stringconvert.h"

namespace Steinberg
{
namespace Vst
{

Unit::Unit(const TChar* unitName, UnitID unitId, UnitID parentUnitId, ProgramListID programListId)
{
    std::memset(&info, 0, sizeof info);
    info.id = unitId;
    info.parentUnitId = parentUnitId;
    info.programListId = programListId;
    setName(unitName);
}

Unit::Unit(const UnitInfo& unitInfo) : info(unitInfo) {}

void Unit::setName(const TChar* newName)
{
    strncpy16(info.name, newName, 128);
}

ProgramList::ProgramList(const TChar* listName, ProgramListID listId, UnitID unit)
    : name(listName ? listName : u""), id(listId), unitId(unit)
{
}

tresult ProgramList::getInfo(ProgramListInfo& info) const
{
    info.id = id;
    strncpy16(info.name, name.c_str(), 128);
    info.programCount = getCount();
    return kResultTrue;
}

int32 ProgramList::addProgram(const TChar* programName)
{
    programNames.emplace_back(programName ? programName : u"");
    programInfos.emplace_back();
    return getCount() - 1;
}

bool ProgramList::setProgramInfo(int32 programIndex, FIDString attributeId, const TChar* value)
{
    if (programIndex < 0 || programIndex >= getCount() || !attributeId)
        return false;
    programInfos[size_t(programIndex)][attributeId] = value ? value : u"";
    return true;
}

tresult ProgramList::getProgramInfo(int32 programIndex, FIDString attributeId, String128 value) const
{
    if (programIndex < 0 || programIndex >= getCount() || !attributeId || !value)
        return kResultFalse;
    const auto& attributes = programInfos[size_t(programIndex)];
    const auto it = attributes.find(attributeId);
    if (it == attributes.end())
        return kResultFalse;
    strncpy16(value, it->second.c_str(), 128);
    return kResultTrue;
}

tresult ProgramList::getProgramName(int32 programIndex, String128 programName) const
{
    if (programIndex < 0 || programIndex >= getCount() || !programName)
        return kResultFalse;
    strncpy16(programName, programNames[size_t(programIndex)].c_str(), 128);
    return kResultTrue;
}

tresult ProgramList::setProgramName(int32 programIndex, const TChar* programName)
{
    if (programIndex < 0 || programIndex >= getCount())
        return kResultFalse;
    programNames[size_t(programIndex)] = programName ? programName : u"";
    changed();
    return kResultTrue;
}

tresult ProgramList::hasPitchNames(int32) const
{
    return kResultFalse;
}
tresult ProgramList::getPitchName(int32, int16, String128) const
{
    return kResultFalse;
}

} // namespace Vst
} // namespace Steinberg
