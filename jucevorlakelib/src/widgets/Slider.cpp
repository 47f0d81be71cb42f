#include "widgets/Slider.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The whole text is one decimal integer (with an optional sign).
bool ReadWholeInt(const std::string& inText, int& outValue)
{
    if (inText.empty() ||
        !(std::isdigit(static_cast<unsigned char>(inText[0])) || inText[0] == '-' || inText[0] == '+'))
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(inText.c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return false;
    outValue = static_cast<int>(value);
    return true;
}

int FrameFor(int inImageNb, float inValue)
{
    if (inImageNb <= 0)
        return 1;
    return 1 + std::clamp(static_cast<int>(static_cast<float>(inImageNb) * inValue), 0, inImageNb - 1);
}
} // namespace

SSliderAttribute Slider::InitFromXml(const XmlNode& inNode, SShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    SSliderAttribute a;
    if (const XmlAttribute* attribute = XMLUtils::GetAttribute("style", &inNode, style))
    {
        static const std::pair<const char*, int> kStyles[] = {{"kHorizontalBar", kHorizontalBar},
                                                              {"kHorizontalFader", kHorizontalFader},
                                                              {"kHorizontalFaderAndBar", kHorizontalFaderAndBar},
                                                              {"kVerticalBar", kVerticalBar},
                                                              {"kVerticalFader", kVerticalFader},
                                                              {"kVerticalFaderAndBar", kVerticalFaderAndBar},
                                                              {"kDraggableText", kDraggableText},
                                                              {"kDraggableIcon", kDraggableIcon}};
        const std::string text(XmlValue(attribute));
        const auto it = std::find_if(std::begin(kStyles), std::end(kStyles),
                                     [&](const auto& inStyle) { return text == inStyle.first; });
        if (it != std::end(kStyles))
            a.mStyle = it->second;
        else
            CLog::Write("description", kLogWarning, "unknown style :", text, ", set it to default value kRotaryKnob");
    }
    // atof reads the number the same under any LC_NUMERIC only in the C
    // locale: the stream reader below is locale-independent instead.
    const auto real = [&](const char* inName, float inDefault) {
        const std::string text = XMLUtils::GetStringAttribute(inName, &inNode, style, "");
        if (text.empty())
            return inDefault;
        std::istringstream stream(text);
        stream.imbue(std::locale::classic());
        double value = 0.0;
        stream >> value;
        return stream.fail() ? 0.0f : static_cast<float>(value);
    };
    a.mInnerWidth = real("inner-width", 1.0f);
    if (!(a.mInnerWidth >= 0.0f && a.mInnerWidth <= 1.0f))
        a.mInnerWidth = 1.0f;
    a.mStyleReverse = XMLUtils::GetBoolAttribute("style-reverse", &inNode, style, false);
    a.mCircular = XMLUtils::GetBoolAttribute("circular", &inNode, style, false);
    a.mFineTune = XMLUtils::GetBoolAttribute("fine-tune", &inNode, style, true);
    a.mFollowMouse = XMLUtils::GetBoolAttribute("follow-mouse", &inNode, style, false);
    if (XMLUtils::GetAttribute("image", &inNode, style) != nullptr)
    {
        a.mImage = ioShared.ExpandConstants(XMLUtils::GetStringAttribute("image", &inNode, style, ""));
        if (const XmlAttribute* count = XMLUtils::GetAttribute("image-nb", &inNode, style))
        {
            const std::string text(XmlValue(count));
            if (!ReadWholeInt(text, a.mImageNb))
                a.mImageNb = std::stoi(ioShared.ExpandConstants(text));
        }
        else
        {
            const std::string stem = std::filesystem::path(a.mImage).stem().string();
            const auto underscore = stem.rfind('_');
            const std::string tail = underscore == std::string::npos ? std::string() : stem.substr(underscore + 1);
            if (!ReadWholeInt(tail, a.mImageNb) && a.mStyle == kRotaryKnob)
                KYV_THROW("Attribute (", "image-nb", ") required not defined");
        }
    }
    const auto expression = [&](const char* inName, double inDefault) {
        const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, style);
        return attribute ? XMLUtils::Detail::Evaluate(attribute, ioShared.mDoubleConstants) : inDefault;
    };
    a.mFaderCursorSize = static_cast<int>(expression("fader-cursor-size", 0.0));
    a.mOrigin = static_cast<float>(expression("origin", 0.0));
    return a;
}

Slider::Slider(const std::string& inName, const SSliderAttribute& inAttributes, IViewControllerGenerator* inGenerator,
               const std::vector<int>& inParamIds)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this), mImageNb(inAttributes.mImageNb),
      mStyle(inAttributes.mStyle), mStyleReverse(inAttributes.mStyleReverse), mCircular(inAttributes.mCircular),
      mFineTune(inAttributes.mFineTune), mFollowMouse(inAttributes.mFollowMouse),
      mFaderCursorSize(inAttributes.mFaderCursorSize), mOrigin(inAttributes.mOrigin),
      mInnerWidth(inAttributes.mInnerWidth)
{
    RegisterNamedSlots(*this);
    RegisterSignal<void(double)>("ParameterValueChanged", &mValueChanged);
    RegisterSignal<void(int, float)>("ParameterValueChangedWithParamId", &mValueChangedWithId);
    RegisterSlot<void(int)>("Reverse", [this](int inValue) { mStyleReverse = inValue > 0; });
    if (HasController() && GetParameterController(-1).IsDiscrete())
        mNbValues = GetParameterController(-1).GetDiscreteValueCount();
    mGuiOldValueNormalized = GetViewValue();
    UpdateViewFromModel(-1);
}

std::unique_ptr<SmartComponent> Slider::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const SSliderAttribute attributes = InitFromXml(inNode, shared);
    auto slider = std::make_unique<Slider>(inName, attributes, &ioBuilder, std::vector<int>{record.mParamId});
    if (!attributes.mImage.empty())
    {
        if (attributes.mImageNb > 1)
        {
            if (!slider->LoadNamedImageStrip("image", attributes.mImage))
                KYV_THROW("Can't find image strip ", attributes.mImage, " for slider ", inName);
        }
        else if (!slider->LoadNamedImage("image", attributes.mImage, true))
            KYV_THROW("Can't find image ", attributes.mImage, " for slider ", inName);
    }
    return slider;
}

float Slider::GetViewValue()
{
    if (!HasController())
        return 0.0f;
    return QuantizeValue(std::clamp(GetParameterController(-1).GetNormalizedValue(), 0.0f, 1.0f));
}

float Slider::QuantizeValue(float inValue) const
{
    float x = inValue;
    if (mNbValues > 0)
    {
        const int index = std::clamp(static_cast<int>(static_cast<float>(mNbValues) * x), 0, mNbValues - 1);
        x = mNbValues - 1 > 0 ? static_cast<float>(index) / static_cast<float>(mNbValues - 1) : 0.0f;
    }
    return mStyleReverse ? 1.0f - x : x;
}

void Slider::SnapToPrecision(float& ioViewValue)
{
    float v = mStyleReverse ? 1.0f - ioViewValue : ioViewValue;
    if (mNbValues > 0)
    {
        const int index = std::clamp(static_cast<int>(static_cast<float>(mNbValues) * v), 0, mNbValues - 1);
        v = mNbValues - 1 > 0 ? static_cast<float>(index) / static_cast<float>(mNbValues - 1) : 0.0f;
    }
    if (!HasController())
        return;
    SetActiveParamsValue(v, true);
    mValueChanged(static_cast<double>(v));
    mValueChangedWithId(GetParamIdFromIdx(0), v);
}

void Slider::UpdateViewFromModel(int /*inParamId*/)
{
    const int frame = mImageNb == 0 ? 1 : FrameFor(mImageNb, GetViewValue());
    if (frame != mFrameIndex || mImageNb == 0)
    {
        mFrameIndex = frame;
        repaint();
    }
}

float Slider::GetDragRange(const juce::MouseEvent& inEvent)
{
    mFineActive = false;
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
        return static_cast<float>(IsHorizontal() ? getWidth() : getHeight());
    if (mFineTune && (inEvent.mods.isCtrlDown() || inEvent.mods.isRightButtonDown()))
    {
        mFineActive = true;
        return 4000.0f;
    }
    if (mNbValues > 0 && mStyle == kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return 250.0f;
}

void Slider::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    const float view = GetViewValue();
    const auto screen = inEvent.getScreenPosition().toFloat();
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    float t = -1.0f;
    float size = 0.0f;
    if (mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar ||
        mStyle == kDraggableIcon)
    {
        size = static_cast<float>(getHeight());
        t = std::clamp(1.0f - inEvent.position.y / size, 0.0f, 1.0f);
    }
    else if (IsHorizontal())
    {
        size = static_cast<float>(getWidth());
        t = inEvent.position.x / size;
    }
    const float cursor = static_cast<float>(mFaderCursorSize);
    if (size > 0.0f && (!mJumpOnlyOutsideCursor || (cursor > 0.0f && std::abs(t - view) > cursor * 0.5f / size)))
        SnapToPrecision(t);
    mGuiOldValueNormalized = GetViewValue();
    SmartComponent::mouseDown(inEvent);
}

void Slider::mouseDrag(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    if (mDragDisabled)
    {
        SmartComponent::mouseDrag(inEvent);
        return;
    }
    const float range = GetDragRange(inEvent);
    const auto screen = inEvent.getScreenPosition().toFloat();
    const float delta = IsHorizontal() ? screen.x - mLastMouseX : mLastMouseY - screen.y;
    mMoved = mMoved || delta != 0.0f;
    float h = mGuiOldValueNormalized + delta / range;
    if (mCircular)
    {
        if (h > 1.0f)
            h = std::fmod(h, 1.0f);
        if (h < 0.0f)
            h = 1.0f - std::fmod(-h, 1.0f);
    }
    h = std::clamp(h, 0.0f, 1.0f);
    mGuiOldValueNormalized = h;
    mLastMouseX = screen.x;
    mLastMouseY = screen.y;
    SnapToPrecision(h);
    SmartComponent::mouseDrag(inEvent);
}

void Slider::mouseUp(const juce::MouseEvent& inEvent)
{
    if (!PassesDisabledGate())
        return;
    mMoved = false;
    SmartComponent::mouseUp(inEvent);
}

void Slider::PaintStrip(juce::Graphics& ioGraphics, float inValue)
{
    const juce::Image frame = mImageNb > 1 ? GetNamedImageFrame("image", mFrameIndex - 1) : FindNamedImage("image");
    if (frame.isValid())
    {
        ioGraphics.drawImage(frame, getLocalBounds().toFloat());
        return;
    }
    PaintBar(ioGraphics, inValue);
}

void Slider::PaintBar(juce::Graphics& ioGraphics, float inValue)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Colour fg = GetLookColour(kForegroundColour, kNormalLook);
    if (IsHorizontal())
    {
        const int fw = static_cast<int>(static_cast<float>(w) * inValue);
        const int ox = static_cast<int>(static_cast<float>(w) * mOrigin);
        int bh = h;
        int inset = 0;
        if (mInnerWidth < 1.0f)
        {
            bh = static_cast<int>(std::ceil(static_cast<float>(h) * mInnerWidth));
            inset = (h - bh) / 2;
        }
        ioGraphics.setColour(fg);
        ioGraphics.fillRect(std::min(fw, ox), inset, std::abs(fw - ox), bh);
        return;
    }
    const int y1 = static_cast<int>((1.0f - inValue) * static_cast<float>(h));
    const int yo = static_cast<int>(static_cast<float>(h) * (1.0f - mOrigin));
    int bw = w;
    int inset = 0;
    if (mInnerWidth < 1.0f)
    {
        bw = static_cast<int>(std::ceil(static_cast<float>(w) * mInnerWidth));
        inset = (w - bw) / 2;
    }
    ioGraphics.setColour(fg);
    ioGraphics.fillRect(inset, std::min(y1, yo), bw, std::max(std::abs(y1 - yo), 1));
}

void Slider::PaintFaderCursor(juce::Graphics& ioGraphics, float inValue)
{
    if (mImageNb > 0 || !HasNamedImage("image"))
    {
        PaintStrip(ioGraphics, inValue);
        return;
    }
    const juce::Image cursor = FindNamedImage("image");
    const int w = getWidth();
    const int h = getHeight();
    if (IsHorizontal())
    {
        const int cw = cursor.getWidth();
        const int x = static_cast<int>(static_cast<float>(w - cw) * inValue);
        ioGraphics.drawImageAt(cursor, x, (h - cursor.getHeight()) / 2);
        return;
    }
    const int ch = cursor.getHeight();
    const int y = static_cast<int>(static_cast<float>(h - ch) * (1.0f - inValue));
    ioGraphics.drawImageAt(cursor, (w - cursor.getWidth()) / 2, y);
}

void Slider::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const float v = GetViewValue();
    switch (mStyle)
    {
        case kRotaryKnob:
            PaintStrip(ioGraphics, v);
            break;
        case kVerticalFader:
        case kHorizontalFader:
            PaintFaderCursor(ioGraphics, v);
            break;
        case kVerticalFaderAndBar:
        case kHorizontalFaderAndBar:
            PaintBar(ioGraphics, v);
            PaintFaderCursor(ioGraphics, v);
            break;
        default:
            PaintBar(ioGraphics, v);
            break;
    }
}

std::vector<int> BoundIds(const ParametersAttributes& inRecord)
{
    return inRecord.mParamId == -1 ? inRecord.mParamIds : inRecord.IdsWithMainFirst();
}

void RegisterSliderWidgets()
{
    const auto create = [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                           bool& /*ioChildren*/) { return Slider::Create(ioBuilder, inNode, inTitle); };
    UIBuilder::RegisterWidgetCreator("knob", create);
    UIBuilder::RegisterWidgetCreator("fader", create);
    const auto createDouble = [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                 bool& /*ioChildren*/) { return DoubleSlider::Create(ioBuilder, inNode, inTitle); };
    UIBuilder::RegisterWidgetCreator("double_knob", createDouble);
    UIBuilder::RegisterWidgetCreator("double_fader", createDouble);
}

} // namespace Vorlake::JuceVorlakeLib
