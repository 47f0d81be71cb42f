// Units and program lists an edit controller publishes through IUnitInfo.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivstunits.h"

namespace Steinberg
{
namespace Vst
{

class Unit : public FObject
{
public:
    Unit(const TChar* name, UnitID unitId, UnitID parentUnitId = kRootUnitId,
         ProgramListID programListId = kNoProgramListId);
    explicit Unit(const UnitInfo& info);

    const UnitInfo& getInfo() const { return info; }
    UnitID getID() const { return info.id; }
    void setName(const TChar* newName);
    const TChar* getName() const { return info.name; }
    ProgramListID getProgramListID() const { return info.programListId; }
    void setProgramListID(ProgramListID id) { info.programListId = id; }

protected:
    UnitInfo info;
};

// A named list of programs; each program may carry attribute texts.
// Renaming a program tells the dependents (changed ()).
class ProgramList : public FObject
{
public:
    ProgramList(const TChar* name, ProgramListID listId, UnitID unitId);

    tresult getInfo(ProgramListInfo& info) const;
    ProgramListID getID() const { return id; }
    UnitID getUnitID() const { return unitId; }
    const std::u16string& getName() const { return name; }
    int32 getCount() const { return int32(programNames.size()); }

    // Adds a program and returns its index.
    int32 addProgram(const TChar* programName);
    bool setProgramInfo(int32 programIndex, FIDString attributeId, const TChar* value);
    tresult getProgramInfo(int32 programIndex, FIDString attributeId, String128 value) const;
    tresult getProgramName(int32 programIndex, String128 programName) const;
    tresult setProgramName(int32 programIndex, const TChar* programName);
    virtual tresult hasPitchNames(int32 programIndex) const;
    virtual tresult getPitchName(int32 programIndex, int16 midiPitch, String128 pitchName) const;

protected:
    std::u16string name;
    ProgramListID id;
    UnitID unitId;
    std::vector<std::u16string> programNames;
    std::vector<std::map<std::string, std::u16string>> programInfos;
};

} // namespace Vst
} // namespace Steinberg
