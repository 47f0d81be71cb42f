// The controller behind one filter of the preset browser (types, subtypes,
// characteristics, packs): the names the user has selected in it. Only the
// selection is kept here; the database side fills it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

class SmartFilledController
{
public:
    virtual ~SmartFilledController() = default;

    // The names selected in the filter, in selection order.
    const std::vector<std::string>& GetSelectedNames() const { return mSelectedNames; }
    void SetSelectedNames(std::vector<std::string> inNames) { mSelectedNames = std::move(inNames); }

private:
    std::vector<std::string> mSelectedNames;
};

// The filters the preset popup menu reads.
class FilterTypesController : public SmartFilledController
{
};
class FilterSubtypesController : public SmartFilledController
{
};

} // namespace Vorlake::JuceVorlakeLib
