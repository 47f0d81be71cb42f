// What the output MIDI manager asks of the plug-in controller that owns it.
// The controller is the one implementation; tests hand the manager a
// recording owner instead.
#pragma once

#include <cstdint>
#include <string>

namespace Vorlake::WrapperLib
{

class IParamListener;
class ParamInterface;

class IOutputMidiOwner
{
public:
    virtual ~IOutputMidiOwner() = default;

    // The parameter of that id; throws std::out_of_range for an unknown id.
    virtual ParamInterface* GetParamInterface(std::uint32_t inParamId) = 0;
    virtual ParamInterface* RegisterParamListener(std::uint32_t inParamId, IParamListener* inListener) = 0;
    // The shared MIDI port's lock state (message thread); 0 when no device was found.
    virtual void OnMidiControllerLockState(std::int32_t inLockState) = 0;
    virtual void ResetHardwareDisplayBeforeControllerChange() = 0;
    virtual void ShowMissingFilesNotice() = 0;
    virtual std::string GetStoredTextSetting(const std::string& inName) const = 0;
    virtual void SetStoredTextSetting(const std::string& inName, const std::string& inValue) = 0;
    // The parameter whose edit gesture is in progress, -1 when none (any thread).
    virtual std::int32_t GetEditInProgressParamId() const = 0;
    // The hardware side follows a controller whose port just opened, or that
    // was just selected (inSelected: the browser drops its hardware context
    // and the hardware UI is rebuilt first). Throws std::runtime_error when
    // the preset browser controller is missing.
    virtual void OnHardwareControllerChanged(const std::string& inName, bool inSelected) = 0;
};

} // namespace Vorlake::WrapperLib
