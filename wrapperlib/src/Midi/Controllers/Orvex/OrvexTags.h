// The full-screen keyboard's tags in the hardware UI builder's table.
#pragma once

#include <memory>

namespace Vorlake::WrapperLib
{

class IOrvexParamHost;
class SysexShared;

// Adds the tags once per process (later calls do nothing).
void RegisterOrvexComponentTags();
// The parameters a controlled button of this build reaches: the plug-in
// controller's, or (a build without one) the hardware owner's.
std::shared_ptr<IOrvexParamHost> MakeOrvexParamHost(SysexShared& ioShared);

} // namespace Vorlake::WrapperLib
