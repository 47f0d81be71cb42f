// The records that the controller definition files are read into: one
// hardware controller model with its port names, flags and actions.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Vorlake::WrapperLib
{

// The twelve action types; the number is the row of the SysEx handler table.
enum ControllerActionType : std::int64_t
{
    kActionSetValue = 0,
    kActionSetLed = 1,
    kActionSetLedColor = 2,
    kActionLcd = 3,
    kActionSendCurrentValues = 4,
    kActionRpn = 5,
    kActionNrpn = 6,
    kActionSetValueWide = 7,
    kActionSetLedColorString = 8,
    kActionConnect = 9,
    kActionSetProperty = 10,
    kActionSoftConnect = 11,
    kActionTypeCount = 12,
};

inline constexpr int kProtocolVersionCount = 3;

// The "type" texts of the files, in type-number order.
inline constexpr std::array<std::string_view, kActionTypeCount> kControllerActionTypeNames = {
    "set_value", "set_led",        "set_led_color",        "lcd",     "send_current_values", "rpn",
    "nrpn",      "set_value_wide", "set_led_color_string", "connect", "set_property",        "soft_connect"};

// The name of a type number; "unknown" outside the table.
inline std::string_view ControllerActionTypeName(std::int64_t inType)
{
    return inType >= 0 && inType < kActionTypeCount ? kControllerActionTypeNames[static_cast<std::size_t>(inType)]
                                                    : std::string_view("unknown");
}

struct ControllerAction
{
    std::int64_t mType = 0;
    std::int32_t mVersion = 0;
    std::int32_t mParamId = -1;
    std::int32_t mControl = -1;
    std::int32_t mSubCommandId = -1;
    std::int32_t mItemId = -1;
    std::vector<std::int32_t> mItems; // 0: the entry that switches every other item off
    std::vector<std::string> mValues; // colour strings (set_led_color_string)
    std::int32_t mOnValue = -1;
    std::int32_t mDiscreteValueCount = 0;
    bool mTransmitFromCC = false;
    bool mTransmitFromRPN = false;
    bool mTransmitFromOther = true;
    std::int64_t mLastControlChangeTime = 0; // nanoseconds of the monotonic clock
    bool mOnlyIfChanged = false;
    bool mAsync = false;
    std::uint8_t mIndex = 0;
    bool mUseMultipleItems = false;
};

// Bits of ControllerDefinition::mFlags, in the order of the "flags" attributes.
inline constexpr std::array<std::string_view, 10> kControllerFlagNames = {"display_values",
                                                                          "can_select_filtering_mode",
                                                                          "fix_browsing_params",
                                                                          "lock_in_category",
                                                                          "add_back_button_in_category",
                                                                          "select_first_preset_on_category_change",
                                                                          "dont_display_like_animation",
                                                                          "include_all_type_subtype",
                                                                          "include_all_type_subtype_only_on_controller",
                                                                          "singleinstance_link"};

struct ControllerDefinition
{
    ControllerDefinition()
    {
        mParamActions.max_load_factor(1.0f);
        mParamActions.rehash(8);
        mControlActions.max_load_factor(1.0f);
        mControlActions.rehash(8);
    }

    std::string mName;
    std::vector<std::string> mOutputNames;
    std::vector<std::string> mInputNames; // element i pairs with output name i
    std::unordered_map<std::int32_t, ControllerAction> mParamActions;
    std::unordered_map<std::int32_t, ControllerAction> mControlActions;
    std::vector<ControllerAction> mInitActions;
    std::vector<ControllerAction> mOnCloseActions;
    bool mOpenOutput = true;
    bool mSynth = false;
    std::int32_t mMidiForward = 0; // 0 none, 1 all, 2 parts
    bool mSubstr = false;
    std::int32_t mPatchIdSetValues = 0;
    std::int32_t mPatchIdGlobal = 0;
    std::uint32_t mFlags = 0;
    bool mSleepBetweenMessages = true;
};

struct StandaloneSettings
{
    bool mOpenAllInputs = false;
    bool mOpenAllOutputs = false;
    bool mEnableMidiOutput = false;
    std::vector<std::string> mMidiInputs;
    std::vector<std::string> mMidiOutputs;
    std::vector<std::string> mExcludedMidiInputs;
    std::vector<std::string> mExcludedMidiOutputs;
};

// Parameter name -> parameter id; -1 (all bits set) for a name no parameter has.
using ParamNameResolver = std::function<std::uint32_t(const std::string&)>;

// What the reader needs to know of a parameter named by a definition.
struct ControllerParamInfo
{
    bool mDiscrete = false;
    std::size_t mValueNameCount = 0;
};
// The parameter of an id; throws (the parameter manager's own error) for an
// id without parameter. An empty lookup knows no parameter as discrete.
using ControllerParamLookup = std::function<ControllerParamInfo(std::int32_t)>;

} // namespace Vorlake::WrapperLib
