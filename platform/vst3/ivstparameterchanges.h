// Sample-accurate parameter changes of one processing block.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{
namespace Vst
{

// Describes a block's automation in two levels: a list of queues, one for each changed parameter,
// and in each queue the points that pair a sample offset with a value. A reader walks both levels
// by index.
class IParamValueQueue : public FUnknown
{
public:
    virtual ParamID PLUGIN_API getParameterId() = 0;
    virtual int32 PLUGIN_API getPointCount() = 0;
    virtual tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult PLUGIN_API addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4604FCC8};

protected:
    ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown
{
public:
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual IParamValueQueue* PLUGIN_API getParameterData(int32 index) = 0;
    // Returns the queue to which points are then added; its position in the list comes back
    // through index.
    virtual IParamValueQueue* PLUGIN_API addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};

protected:
    ~IParameterChanges() = default;
};

} // namespace Vst
} // namespace Steinberg
