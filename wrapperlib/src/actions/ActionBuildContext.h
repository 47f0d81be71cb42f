// What every behaviour created from an actions file receives: the slot it
// belongs to, the file's constants, the name-to-id resolver of the slot's
// instrument and the controller that owns it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Vorlake::WrapperLib
{

class BaseController;

struct ActionBuildContext
{
    BaseController* mController = nullptr;
    std::uint32_t mSlot = 0;
    std::uint32_t mInstrumentId = 0;
    std::string mResourceFolder;
    // Prefixes error messages when not empty (the file being read).
    std::string mDescription;
    bool mSyntaxAboveOne = false;
    std::map<std::string, std::string> mConstants;
    // A parameter name of the slot's instrument to its id; -1 when unknown.
    std::function<std::int64_t(const std::string&)> mResolveParamId;
};

} // namespace Vorlake::WrapperLib
