// The edit controller, its parameter information and the host's component handler.
#pragma once

#include "platform/vst3/ivstcomponent.h"

namespace Steinberg
{

// Declared here, outside Vst, because the view belongs to the outer namespace. The same line
// inside Vst would introduce a different, unrelated type.
class IPlugView;

namespace Vst
{

struct ParameterInfo
{
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    // The number of steps, not of values: 0 is continuous, 1 is a switch, and 3 gives four values
    // at 0, 1/3, 2/3 and 1 on the normalized scale.
    int32 stepCount;
    // On the 0 to 1 scale, whatever range the parameter shows to the user.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
    enum ParameterFlags
    {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        // The values jump from bit 4 to bit 15 here, so these flags do not follow on from the
        // group above.
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
};

// Bits that can be reported together in one restartComponent call: a change of latency and of
// parameter titles is 8 | 16 = 24.
enum RestartFlags
{
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
    kMidiCCAssignmentChanged = 1 << 5,
    kNoteExpressionChanged = 1 << 6,
    kIoTitlesChanged = 1 << 7,
    kPrefetchableSupportChanged = 1 << 8,
    kRoutingInfoChanged = 1 << 9,
    kKeyswitchChanged = 1 << 10,
};

enum KnobModes
{
    kCircularMode = 0,
    kRelativCircularMode,
    kLinearMode
};

class IComponentHandler : public FUnknown
{
public:
    // Opens a gesture that performEdit fills with values and endEdit closes, all with the same id.
    // A host recording automation relies on the pair to know when the user holds the control and
    // lets go.
    virtual tresult PLUGIN_API beginEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult PLUGIN_API endEdit(ParamID id) = 0;
    virtual tresult PLUGIN_API restartComponent(int32 flags) = 0;
    static constexpr FUID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};

protected:
    ~IComponentHandler() = default;
};

class IComponentHandler2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setDirty(TBool state) = 0;
    virtual tresult PLUGIN_API requestOpenEditor(FIDString name) = 0;
    // Brackets several edits so that the host can treat them as one; each start needs its
    // finishGroupEdit.
    virtual tresult PLUGIN_API startGroupEdit() = 0;
    virtual tresult PLUGIN_API finishGroupEdit() = 0;
    static constexpr FUID iid{0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC};

protected:
    ~IComponentHandler2() = default;
};

class IEditController : public IPluginBase
{
public:
    // Receives the state written by the component, not the controller's own, so that the
    // controller's parameters can match it. The controller's private data goes through setState
    // and getState below.
    virtual tresult PLUGIN_API setComponentState(IBStream* state) = 0;
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;
    virtual int32 PLUGIN_API getParameterCount() = 0;
    virtual tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    // String128 decays to a pointer in a parameter list, so sizeof(string) gives the pointer's
    // size. The limit of 128 units has to be taken from the type.
    virtual tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // Converts a value without setting the parameter, and plainParamToNormalized goes the other
    // way. On a linear range of 0 to 200, a normalized 0.25 would be the plain value 50.
    virtual ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue PLUGIN_API getParamNormalized(ParamID id) = 0;
    virtual tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) = 0;
    // The returned view carries a reference that passes to the caller, who has to release it. name
    // selects the kind of view, such as ViewType::kEditor.
    virtual IPlugView* PLUGIN_API createView(FIDString name) = 0;
    static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};

protected:
    ~IEditController() = default;
};

class IEditController2 : public FUnknown
{
public:
    virtual tresult PLUGIN_API setKnobMode(KnobMode mode) = 0;
    // With onlyCheck set, the call asks whether help is available and should open nothing;
    // openAboutBox uses its argument the same way.
    virtual tresult PLUGIN_API openHelp(TBool onlyCheck) = 0;
    virtual tresult PLUGIN_API openAboutBox(TBool onlyCheck) = 0;
    static constexpr FUID iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};

protected:
    ~IEditController2() = default;
};

// View names hosts ask for.
namespace ViewType
{
// Compared as text, so its spelling is part of the contract with hosts.
constexpr const char8* kEditor = "editor";
}

} // namespace Vst
} // namespace Steinberg
