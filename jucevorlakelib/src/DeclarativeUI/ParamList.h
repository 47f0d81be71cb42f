// A widget's parameter list and the check that a widget bound to a list of
// parameters has each one it requires. The parameter binding layer extends
// these types.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class SmartComponent;

struct ParamList
{
    ParamList() = default;
    // A copy of the base whose names begin with the fixed names, in order.
    ParamList(const ParamList& inBase, const std::vector<std::string>& inFixedNames);

    std::vector<std::string> mNames;
    std::vector<std::string> mSecond;
    std::vector<std::string> mThird;
    std::int64_t mValue = 0;
};

class IViewControlledWithParamList
{
public:
    virtual ~IViewControlledWithParamList() = default;

    // Throws the owner's name + ": Missing required parameter ." when the
    // parameter at the index is not bound (an index past the list counts as
    // not bound).
    void CheckRequiredParameter(std::size_t inIndex) const;
    void CheckRequiredParameterOf(const std::string& inWidgetName, std::size_t inIndex) const;

    // One id per parameter name; -1 marks a name without a bound parameter.
    std::vector<std::int32_t> mParameterIds;
    const SmartComponent* mOwner = nullptr;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
