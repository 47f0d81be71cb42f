// The two-line screens of the full-screen keyboard: two texts with optional
// colours and up to two icons; the preset browsing screen, the pages that
// edit a preset and the keyboard settings, and the popups.
#pragma once

#include "Midi/Controllers/Orvex/OrvexFormat.h"
#include "Midi/Controllers/SysexScreen.h"
#include "basictools/XmlTools.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

namespace Vorlake::WrapperLib
{

class OrvexScreen2L : public SysexScreen
{
public:
    static constexpr int kTimerSplitShortcut = 1;
    static constexpr int kSplitShortcutHoldMs = 250;
    static constexpr const char* kSplitPrompt = "PRESS A KEY TO SET SPLIT POINT";

    OrvexScreen2L(std::string inName, OutputHWManager& inManager);
    ~OrvexScreen2L() override;

    void timerCallback(int inTimerId) override;
    void DisplayImpl() override;
    void UpdateScreenContent(bool /*inAndDisplay*/) override {}

    // The text is cut before its first line feed.
    void SetLineText(int inIndex, const std::string& inText);
    void SetLineColour(int inIndex, std::optional<std::uint32_t> inColour);
    OrvexFormat::Line GetLine(int inIndex) const;
    // "text-l1", "text-l2", "color-l1", "color-l2", "icon-left", "icon-right".
    virtual void ReadAttributes(const XmlNode& inNode, SysexShared& ioShared);
    void DisplaySplitShortcut(int inOn);

    // "edit" 77, "delete" 70, "settings" 66; nothing for any other name.
    static std::optional<std::uint16_t> ScreenIconCode(const std::string& inName);

    const std::optional<std::uint16_t>& GetLeftIcon() const { return mLeftIcon; }
    const std::optional<std::uint16_t>& GetRightIcon() const { return mRightIcon; }
    void SetIcons(std::optional<std::uint16_t> inLeft, std::optional<std::uint16_t> inRight)
    {
        mLeftIcon = inLeft;
        mRightIcon = inRight;
    }
    std::uint16_t GetSelectedIcon() const { return mSelectedIcon; }
    bool IsParameterPage() const { return mParameterPage; }
    bool IsSplitShortcutShown() const { return mSplitShortcutShown; }

protected:
    bool mSplitShortcutShown = false;
    std::array<OrvexFormat::Line, 2> mLines;
    std::optional<std::uint16_t> mLeftIcon;
    std::optional<std::uint16_t> mRightIcon;
    std::uint16_t mSelectedIcon = 0;
    bool mParameterPage = false;
    std::vector<boost::signals2::scoped_connection> mConnections;
};

class OrvexBrowsePresetsScreen final : public OrvexScreen2L
{
public:
    OrvexBrowsePresetsScreen(std::string inName, OutputHWManager& inManager);
    void ReadAttributes(const XmlNode& inNode, SysexShared& ioShared) override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    void UpdateScreenContent(bool inAndDisplay) override;
    void RefreshName();
    void RefreshContent();
    bool IsHotswapSlot() const { return mIsHotswapSlot; }
    void SetHotswapSlot(bool inOn) { mIsHotswapSlot = inOn; }

private:
    bool mIsHotswapSlot = false;
};

// A page of controls, each with a set of parameters: the top page of a
// control (parameter 0) names it; a parameter page shows one value.
class OrvexParamControlScreen : public OrvexScreen2L
{
public:
    static constexpr int kParamCount = 5;

    OrvexParamControlScreen(std::string inName, OutputHWManager& inManager, int inControlCount);

    void OnBuilt(SysexShared& ioShared) override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;

    int GetActiveControl() const { return mActiveControl; }
    int GetControlCount() const { return static_cast<int>(mActiveParams.size()); }
    void SetActiveControlIndex(int inIndex);
    // 1-based, 0 for the top page; kParamCount for an index past the last.
    int GetActiveParam(int inControl) const;
    int GetParamCount() const { return kParamCount; }
    void SetActiveParam(int inControl, int inParam);
    bool IsControlAtTop(int inControl) const;
    std::string GetValueText(int inControl) const;
    void SetValueText(int inControl, const std::string& inText);
    virtual std::string_view GetParamName(int inControl, int inParam) const = 0;

protected:
    bool IsValidControl(int inControl) const { return inControl >= 0 && inControl < GetControlCount(); }
    // The parameter page of the active control (shared by both pages).
    void ShowParameterPage(int inControl, int inParam);
    // The top page's colours: line 1 by default, line 2 none.
    void ShowTopColours();

    OrvexFormat::Line mLine1Default;
    OrvexFormat::Line mLine2Default;
    bool mBackShowsPresets = true;
    int mActiveControl = 0;
    std::vector<int> mActiveParams;
    std::vector<std::string> mValueTexts;
};

class OrvexEditPresetScreen final : public OrvexParamControlScreen
{
public:
    OrvexEditPresetScreen(std::string inName, OutputHWManager& inManager);
    void UpdateScreenContent(bool inAndDisplay) override;
    std::string_view GetParamName(int inControl, int inParam) const override;
};

class OrvexKeyboardSettingsScreen final : public OrvexParamControlScreen
{
public:
    OrvexKeyboardSettingsScreen(std::string inName, OutputHWManager& inManager);
    void UpdateScreenContent(bool inAndDisplay) override;
    std::string_view GetParamName(int inControl, int inParam) const override;
};

class OrvexPopup final : public OrvexScreen2L
{
public:
    enum Kind : std::int32_t
    {
        kTwoLines = 0,
        kParamValue = 1,
        kSplitPoint = 2,
        kTranspose = 3,
    };

    OrvexPopup(std::string inName, OutputHWManager& inManager);
    void ReadAttributes(const XmlNode& inNode, SysexShared& ioShared) override;
    bool HandleOwnEvent(const HardwareEvent& inEvent) override;
    void DisplayImpl() override;

    static Kind KindFromText(const std::string& inText);
    // "00FFFFFF" when the text is no hexadecimal number.
    static std::uint32_t ParseValueColour(const std::string& inText);
    Kind GetKind() const { return mKind; }
    void SetKind(Kind inKind) { mKind = inKind; }
    std::uint32_t GetValueColour() const { return mValueColour; }

private:
    Kind mKind = kTwoLines;
    // Copies of the last events' texts: the events' own are views.
    struct ParamEvent
    {
        std::uint8_t mFlag = 0;
        std::string mName;
        std::string mValueText;
        std::uint8_t mValue = 0;
    } mParamEvent;
    std::uint32_t mValueColour = 0;
    std::uint8_t mSplitNote = 0;
    struct TransposeEvent
    {
        std::int32_t mPart = 0;
        std::string mText;
        bool mIsTranspose = false;
        std::int32_t mValue = 0;
    } mTransposeEvent;
};

} // namespace Vorlake::WrapperLib
