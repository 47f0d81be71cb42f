// The error every host operation throws: a message a user can act on.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/vst3/funknown.h"

namespace kyvhost
{

class HostError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "kResultFalse (1)" and the like, for messages about plug-in results.
std::string resultName(Steinberg::tresult result);

} // namespace kyvhost
