// MIDI controller to parameter mapping asked by the host.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{
namespace Vst
{

// Numbers the MIDI sources that a host can ask about, and lets it look up the parameter tied to
// one of them by bus, channel and controller number. The answer arrives in id, while the return
// value carries the status.
enum ControllerNumbers : int16
{
    kCtrlBankSelectMSB = 0,
    kCtrlModWheel = 1,
    kCtrlBreath = 2,
    kCtrlFoot = 4,
    kCtrlPortaTime = 5,
    kCtrlDataEntryMSB = 6,
    kCtrlVolume = 7,
    kCtrlBalance = 8,
    kCtrlPan = 10,
    kCtrlExpression = 11,
    kCtrlBankSelectLSB = 32,
    kCtrlDataEntryLSB = 38,
    kCtrlSustainOnOff = 64,
    kCtrlNRPNSelectLSB = 98,
    kCtrlNRPNSelectMSB = 99,
    kCtrlRPNSelectLSB = 100,
    kCtrlRPNSelectMSB = 101,
    kCtrlAllSoundsOff = 120,
    kCtrlResetAllCtrlers = 121,
    kCtrlAllNotesOff = 123,
    // MIDI controller numbers end at 127, so sources that aren't control changes are numbered from
    // 128.
    kAfterTouch = 128,
    kPitchBend = 129,
    kCountCtrlNumber = 130,
    // Equals kCountCtrlNumber, so a table of that size covers 0 to 129 and has no slot for this
    // value.
    kCtrlProgramChange = 130,
};

class IMidiMapping : public FUnknown
{
public:
    virtual tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel,
                                                           CtrlNumber midiControllerNumber, ParamID& id) = 0;
    static constexpr FUID iid{0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5};

protected:
    ~IMidiMapping() = default;
};

} // namespace Vst
} // namespace Steinberg
