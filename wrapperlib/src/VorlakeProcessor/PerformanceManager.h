// The measurement sink of the authoring tools, as the engine host sees it: one
// data point per call (label, unit, value).
#pragma once

#include <string>

namespace Vorlake::Performance
{

class IPerformanceManager
{
public:
    virtual void AddMeasure(const std::string& inLabel, const std::string& inUnit, float inValue) = 0;
    virtual ~IPerformanceManager() = default;
};

} // namespace Vorlake::Performance
