// The GUI XML options of the preset browser's filter entry lists: one plain
// record read from a widget's element (and its predefined style), from which
// every filter list is constructed. The list keeps its own copy.
#pragma once

#include "widgets/Button.h"

#include "basictools/XmlTools.h"

#include <cstdint>
#include <string>

namespace Vorlake::JuceVorlakeLib
{
namespace DeclarativeUI
{
class SShared;
}

// How the entries that do not match the current results are shown.
enum class NotMatchingMode
{
    kShow = 0,
    kObscure = 1,
    kHide = 2,
};

struct SmartFilledSettings
{
    int mElemByRow = 0;
    int mMaxRows = 0;
    int mPadding = 0;
    bool mBottomPadding = false;
    int mItemRoundedCornersSize = 0;
    int mItemBorderThickness = 0;
    // Colours are ARGB; kUnsetArgb (transparent white) means not given.
    std::uint32_t mItemActiveColour = kUnsetArgb;
    std::uint32_t mTextColourHover = kUnsetArgb;
    std::uint32_t mTextColourActive = kUnsetArgb;
    std::uint32_t mBorderColourActive = kUnsetArgb;
    std::uint32_t mBorderHoverColour = kUnsetArgb;
    std::uint32_t mItemHoverColour = kUnsetArgb;
    std::uint32_t mHoverActiveColour = kUnsetArgb;
    std::uint32_t mItemBgColour = kUnsetArgb;
    std::uint32_t mItemDisableColour = kUnsetArgb;
    std::uint32_t mItemBgDisableColour = kUnsetArgb;
    std::uint32_t mItemBorderDisableColour = kUnsetArgb;
    std::uint32_t mTitleTextColour = kUnsetArgb;
    std::uint32_t mTitleTextSelectedColour = kUnsetArgb;
    std::string mBgImageOn;
    std::string mBgImageOff;
    std::string mBgImageOnHover;
    std::string mBgImageOffHover;
    std::string mBgImageDisable;
    // One name, even when it holds ",".
    std::string mDefaultSelected;
    bool mLastElement = false;
    std::string mLastElementName;
    NotMatchingMode mNotMatching = NotMatchingMode::kObscure;
    IconAttribute mIcon;
    int mItemHeight = 0;
    bool mMultipleSelection = true;
    bool mMultipleSelectionUsingCommand = true;
    bool mEnableIcon = false;
    int mCharsBeforeEllipsis = 0;
    bool mDynamicWidth = false;
    bool mTitleOutOfElement = false;
    std::string mTitleBounds;
    float mTitleFontSizeRatio = 1.0f;
    int mTitleJustification = juce::Justification::centred;
    bool mElementResize = false;
    std::string mElementBounds;
    std::string mImagePath;
    std::string mImageType = "png";
    bool mSeparator = false;
    bool mCross = false;
    std::uint32_t mSeparatorColour = kUnsetArgb;
    float mHighlightAlpha = 0.6f;
    bool mPreviewPanel = false;
    bool mCloseOnClick = true;
    bool mIsTitleButton = false;
    bool mAdaptToChildrenWidth = false;

    // Reads the attributes of the element, each from the element first and
    // then from its predefined style. Numbers are expressions over the
    // build's constants, strings have their constants expanded. Throws
    // CException: "Attribute (item-h) required not defined" when neither
    // gives item-h; a negative elem-by-row or max-rows names
    // the attribute and its value; the readers' own errors pass through.
    static SmartFilledSettings Read(const XmlNode& inNode, DeclarativeUI::SShared& ioShared);
};

} // namespace Vorlake::JuceVorlakeLib
