// The plug-in controller as the macro mapping manager sees it.
#pragma once

#include "Macros/ParamMappingMgr.h"

#include <memory>

namespace Vorlake::WrapperLib
{

class BaseController;

std::unique_ptr<IParamMappingHost> MakeControllerMappingHost(BaseController& ioController);

} // namespace Vorlake::WrapperLib
