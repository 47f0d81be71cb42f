#include "VST3/ControllerStandIns.h"

#include "basictools/Log.h"
#include "basictools/XmlTools.h"
#include "platform/nks/nks.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace Vorlake::WrapperLib
{

// -- Editor view services -----------------------------------------------------------------------

namespace
{
std::atomic<int> sTooltipHides{0};
std::atomic<int> sMessageUpdates{0};
} // namespace

void TooltipManager::HideTooltip(bool)
{
    ++sTooltipHides;
}

int TooltipManager::GetHideCount()
{
    return sTooltipHides.load();
}

void MessageManagerControlled::UpdateFromParam(const void*)
{
    ++sMessageUpdates;
}

int MessageManagerControlled::GetUpdateCount()
{
    return sMessageUpdates.load();
}

} // namespace Vorlake::WrapperLib
