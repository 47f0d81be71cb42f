// The parameter list the product's widgets and actions are built with.
#pragma once

#include "DeclarativeUI/Builder/ViewControlled.h"

#include <vector>

namespace Vorlake::KYV
{

// The node's ordered list ("multiple_params" and "params" children), or its
// single "param" when it gives no list; empty when it names none.
inline std::vector<int> ParamListOf(const JuceVorlakeLib::DeclarativeUI::ParametersAttributes& inRecord)
{
    if (!inRecord.mParamIds.empty())
        return inRecord.mParamIds;
    if (inRecord.mParamId != -1)
        return {inRecord.mParamId};
    return {};
}

} // namespace Vorlake::KYV
