// What the build context needs of parameters: a controller per parameter id,
// created by the UI builder, with the parameter's discrete values.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IParameterController
{
public:
    virtual ~IParameterController() = default;
    virtual std::string GetName() const = 0;
    // 0 for a continuous parameter.
    virtual int GetDiscreteValueCount() const = 0;
    // The normalised value times the count, truncated and clamped; 0 without values.
    virtual int GetDiscreteIndex() const = 0;
    // Empty for a continuous parameter.
    virtual std::vector<std::string> GetDiscreteValueNames() const = 0;
};

class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;
    // The caller owns the controller.
    virtual std::unique_ptr<IParameterController> CreateParameterController(unsigned inParameterId) = 0;
    // Lists the parameters the generator binds to, for the GUI author who
    // looks for a name or an id; inListAll also lists the helpers a GUI
    // file never names. A generator without a parameter list has nothing
    // to write.
    virtual void DumpParameters(bool /*inListAll*/) {}
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
