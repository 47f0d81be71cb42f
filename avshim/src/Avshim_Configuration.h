// The part of an effect instance's construction that finds the wrapped plug-in:
// the shell's log.conf, the bundle banner, the module file in its candidate
// places, the fake host of the configured kind and the check that the loaded
// plug-in is the one this build wraps.
#pragma once

#include "IFakeHost.h"

#include <memory>
#include <string>
#include <vector>

class Avshim_Parameters;

// The file name of the module: the product title and the kind's extension
// ("vst3", or "dll" for the kind "vst").
std::string Avshim_ModuleFileName();
// The places the module file may be, in search order.
std::vector<std::string> Avshim_ModuleCandidates();
// Runs the whole sequence for one instance: its fake host, or null.
std::unique_ptr<IFakeHost> Avshim_MakeFakeHost(Avshim_Parameters& inOwner);
