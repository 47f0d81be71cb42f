#include "widgets/ResultList.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/envelopes/EnvelopeSupport.h"
#include "widgets/sliders/SliderReading.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

ResultList::ResultList(const std::string& inName, const ResultListStyle& inStyle, IResultRows& inRows)
    : SmartComponent(inName), mRows(inRows), mStyle(inStyle)
{
    RegisterSignal<void()>("ListChanged", &mListChanged);
}

ResultListStyle ResultList::GetResultListAttribute(const XmlNode& inNode, const std::string& /*inName*/,
                                                   SShared& ioShared)
{
    const Envelopes::AttributeReader reader(inNode, ioShared);
    ResultListStyle style;
    style.mRowHeight = std::max(1, reader.Int("row-height", style.mRowHeight));
    style.mFontSize = reader.Float("row-font-size", style.mFontSize);
    style.mTextMargin = reader.Int("row-text-margin", style.mTextMargin);
    style.mTextColour = reader.Colour("row-text-color", style.mTextColour);
    style.mSecondColour = reader.Colour("row-second-color", style.mSecondColour);
    style.mSelectedRowColour = reader.Colour("selected-row-color", style.mSelectedRowColour);
    style.mSelectedTextColour = reader.Colour("selected-row-text-color", style.mSelectedTextColour);
    style.mHoverRowColour = reader.Colour("hover-row-color", style.mHoverRowColour);
    return style;
}

void ResultList::SetColumn(float /*inFirst*/, float /*inSecond*/, juce::Justification inJustification)
{
    mJustification = inJustification;
}

void ResultList::SetSelectedRows(const std::vector<int>& inRows, bool inNotify)
{
    std::vector<int> rows;
    const auto count = static_cast<int>(mRows.GetRowCount());
    for (const int row : inRows)
        if (row >= 0 && row < count && std::find(rows.begin(), rows.end(), row) == rows.end())
            rows.push_back(row);
    mSelected = rows;
    repaint();
    if (inNotify)
        SelectionChanged(mSelected);
}

void ResultList::SelectionChanged(const std::vector<int>& inRows)
{
    for (IListener* listener : std::vector<IListener*>(mListeners))
        listener->ResultListSelectionChanged(*this, inRows);
}

void ResultList::UpdateContent()
{
    ScrollToY(mScrollY);
    repaint();
    mListChanged();
}

int ResultList::GetRowY(int inRow) const
{
    if (inRow < 0 || static_cast<std::size_t>(inRow) >= mRows.GetRowCount())
        return 0;
    return inRow * mStyle.mRowHeight;
}

int ResultList::MaxScroll() const
{
    return std::max(0, static_cast<int>(mRows.GetRowCount()) * mStyle.mRowHeight - getHeight());
}

void ResultList::ScrollToY(int inY)
{
    mScrollY = std::clamp(inY, 0, MaxScroll());
    repaint();
}

int ResultList::GetRowAt(int inY) const
{
    const int row = (inY + mScrollY) / mStyle.mRowHeight;
    return inY >= 0 && row < static_cast<int>(mRows.GetRowCount()) ? row : -1;
}

void ResultList::GetRowColours(int inRow, juce::Colour& outText, juce::Colour& outSecond, juce::Colour& outBackground)
{
    outText = mStyle.mTextColour;
    outSecond = mStyle.mSecondColour;
    outBackground = juce::Colours::transparentBlack;
    ColourRow(outText, outSecond, inRow);
    if (std::find(mSelected.begin(), mSelected.end(), inRow) != mSelected.end())
    {
        outBackground = mStyle.mSelectedRowColour;
        outText = mStyle.mSelectedTextColour;
    }
    else if (inRow == mHovered)
        outBackground = mStyle.mHoverRowColour;
}

void ResultList::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    const int height = mStyle.mRowHeight;
    const auto count = static_cast<int>(mRows.GetRowCount());
    ioGraphics.setFont(mStyle.mFontSize);
    for (int row = std::max(0, mScrollY / height); row < count; ++row)
    {
        const int y = row * height - mScrollY;
        if (y >= getHeight())
            break;
        juce::Colour text, second, background;
        GetRowColours(row, text, second, background);
        if (!background.isTransparent())
        {
            ioGraphics.setColour(background);
            ioGraphics.fillRect(0, y, getWidth(), height);
        }
        ioGraphics.setColour(text);
        ioGraphics.drawText(juce::String::fromUTF8(mRows.GetRowText(static_cast<std::size_t>(row)).c_str()),
                            mStyle.mTextMargin, y, getWidth() - 2 * mStyle.mTextMargin, height, mJustification, true);
    }
}

void ResultList::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    const int row = GetRowAt(inEvent.getPosition().y);
    if (row >= 0)
        SetSelectedRows({row}, true);
}

void ResultList::mouseMove(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseMove(inEvent);
    const int row = GetRowAt(inEvent.getPosition().y);
    if (row != mHovered)
    {
        mHovered = row;
        repaint();
    }
}

void ResultList::mouseExit(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseExit(inEvent);
    mHovered = -1;
    repaint();
}

void ResultList::mouseWheelMove(const juce::MouseEvent& /*inEvent*/, const juce::MouseWheelDetails& inWheel)
{
    ScrollToY(mScrollY - static_cast<int>(inWheel.deltaY * 3.0f * static_cast<float>(mStyle.mRowHeight)));
}

// -- Led ------------------------------------------------------------------------------------------

Led::Led(const std::string& inName, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inName), IViewControlled(inGenerator, {inParamId}, this), mParamId(inParamId)
{
    RegisterNamedSignals(*this);
}

std::unique_ptr<SmartComponent> Led::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    const SliderReading::Reader r(inNode, shared);
    const std::string image = r.Text("image", std::string());
    auto led = std::make_unique<Led>(inName, &ioBuilder, record.mParamId);
    if (!image.empty())
    {
        if (!led->LoadNamedImage("image", image))
            KYV_THROW("Can't find image ", image, " for Led ", inName);
        led->mHasImage = true;
    }
    FinishParameterWidget(inNode, inName, shared, record, *led, *led, false);
    return led;
}

void Led::SetColours(juce::Colour inOff, juce::Colour inOn)
{
    SetLookColour(kBackgroundColour, kNormalLook, inOff);
    SetLookColour(kForegroundColour, kNormalLook, inOn);
    repaint();
}

float Led::Value()
{
    if (mParamId < 0 || !HasController())
        return 0.0f;
    return GetParameterController(mParamId).GetNormalizedValue();
}

void Led::UpdateViewFromModel(int /*inParamId*/)
{
    mValueReceived = true;
    repaint();
    if (mParamId >= 0 && HasController())
        EmitValueSignals(mParamId, Value());
}

void Led::PaintContent(juce::Graphics& ioGraphics)
{
    if (!mValueReceived)
        return;
    const float v = Value();
    if (mHasImage)
    {
        SmartComponent::PaintContent(ioGraphics);
        const juce::Image image = FindNamedImage("image");
        ioGraphics.setOpacity(std::min(v, 1.0f));
        ioGraphics.drawImage(image, getLocalBounds().toFloat());
        return;
    }
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    ioGraphics.setColour(GetLookColour(kBackgroundColour, kNormalLook));
    ioGraphics.fillEllipse(0.0f, 0.0f, w, h);
    const float m = 0.15f * w;
    const juce::uint8 alpha =
        v <= 0.0f ? 0 : (v >= 1.0f ? 255 : static_cast<juce::uint8>(std::lround(static_cast<double>(v) * 255.0)));
    ioGraphics.setColour(GetLookColour(kForegroundColour, kNormalLook).withAlpha(alpha));
    ioGraphics.fillEllipse(m, m, w - 2.0f * m, h - 2.0f * m);
}

} // namespace Vorlake::JuceVorlakeLib
