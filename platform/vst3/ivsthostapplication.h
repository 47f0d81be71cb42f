// The host context handed to initialize.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{
namespace Vst
{

class IHostApplication : public FUnknown
{
public:
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID _iid, void** obj) = 0;
    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};

protected:
    ~IHostApplication() = default;
};

} // namespace Vst
} // namespace Steinberg
