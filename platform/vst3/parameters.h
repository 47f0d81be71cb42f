// Plug-in-side parameter objects and the container an edit controller keeps them in.
#pragma once

#include <unordered_map>
#include <vector>

#include "platform/vst3/fobject.h"
#include "platform/vst3/ivsteditcontroller.h"

namespace Steinberg
{
namespace Vst
{

// One host-visible parameter: its information and its normalised value.
class Parameter : public FObject
{
public:
    Parameter();
    explicit Parameter(const ParameterInfo& info);
    Parameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue defaultValueNormalized = 0.,
              int32 stepCount = 0, int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
              const TChar* shortTitle = nullptr);
    ~Parameter() override;

    virtual const ParameterInfo& getInfo() const { return info; }
    virtual ParameterInfo& getInfo() { return info; }

    virtual void setUnitID(UnitID id) { info.unitId = id; }
    virtual UnitID getUnitID() { return info.unitId; }

    virtual ParamValue getNormalized() const { return valueNormalized; }
    // Clamps to 0..1; when the value changes it is stored, dependents are told
    // (changed ()) and true is returned.
    virtual bool setNormalized(ParamValue v);

    // Plain value with the display precision; a single-step parameter reads "On"/"Off".
    virtual void toString(ParamValue valueNormalized, String128 string) const;
    virtual bool fromString(const TChar* string, ParamValue& valueNormalized) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(ParamValue plainValue) const;

    virtual int32 getPrecision() const { return precision; }
    virtual void setPrecision(int32 val) { precision = val; }

protected:
    ParameterInfo info;
    ParamValue valueNormalized = 0.;
    int32 precision = 4;
};

// A parameter with a plain range; a step count makes it discrete.
class RangeParameter : public Parameter
{
public:
    RangeParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, ParamValue minPlain = 0.,
                   ParamValue maxPlain = 1., ParamValue defaultValuePlain = 0., int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitID = kRootUnitId,
                   const TChar* shortTitle = nullptr);

    ParamValue getMin() const { return minPlain; }
    ParamValue getMax() const { return maxPlain; }
    void toString(ParamValue valueNormalized, String128 string) const override;
    bool fromString(const TChar* string, ParamValue& valueNormalized) const override;
    ParamValue toPlain(ParamValue valueNormalized) const override;
    ParamValue toNormalized(ParamValue plainValue) const override;

protected:
    ParamValue minPlain;
    ParamValue maxPlain;
};

// Owns the parameters of an edit controller (one reference each), found by index
// or by id. The storage can be exchanged with another container in constant time,
// so a complete parameter set can be prepared aside and swapped in.
class ParameterContainer
{
public:
    ParameterContainer() = default;
    ~ParameterContainer() = default;
    ParameterContainer(const ParameterContainer&) = delete;
    ParameterContainer& operator=(const ParameterContainer&) = delete;

    void init(int32 initialSize = 10, int32 resizeDelta = 100);

    // Takes over the caller's reference. A parameter whose id is already present
    // is refused: it is released and null is returned.
    Parameter* addParameter(Parameter* p);
    Parameter* addParameter(const ParameterInfo& info);
    Parameter* addParameter(const TChar* title, ParamID tag, const TChar* units = nullptr, int32 stepCount = 0,
                            ParamValue defaultValueNormalized = 0., int32 flags = ParameterInfo::kCanAutomate,
                            UnitID unitID = kRootUnitId, const TChar* shortTitle = nullptr);

    Parameter* getParameter(ParamID tag) const;
    Parameter* getParameterByIndex(int32 index) const;
    int32 getParameterCount() const { return int32(params.size()); }
    bool removeParameter(ParamID tag);
    void removeAll();

    void swap(ParameterContainer& other) noexcept;

private:
    std::vector<IPtr<Parameter>> params;
    std::unordered_map<ParamID, size_t> indexById;
};

} // namespace Vst
} // namespace Steinberg
