/*
 * Puts fixed names in front of a copied parameter list, and throws when a widget's required
 * parameter has no bound id.
 */
#include "DeclarativeUI/ParamList.h"

#include "DeclarativeUI/SmartComponent.h"

#include "basictools/Exception.h"

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

ParamList::ParamList(const ParamList& inBase, const std::vector<std::string>& inFixedNames) : ParamList(inBase)
{
    // With base names {"c"} and fixed names {"a", "b"} the result is {"a", "b", "c"}.
    mNames.insert(mNames.begin(), inFixedNames.begin(), inFixedNames.end());
}

void IViewControlledWithParamList::CheckRequiredParameter(std::size_t inIndex) const
{
    CheckRequiredParameterOf(mOwner ? mOwner->getName().toStdString() : std::string(), inIndex);
}

void IViewControlledWithParamList::CheckRequiredParameterOf(const std::string& inWidgetName, std::size_t inIndex) const
{
    // The size test must come first, as it keeps the index in range for the read.
    if (inIndex >= mParameterIds.size() || mParameterIds[inIndex] == -1)
        KYV_THROW(inWidgetName, ": Missing required parameter ", ".");
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
