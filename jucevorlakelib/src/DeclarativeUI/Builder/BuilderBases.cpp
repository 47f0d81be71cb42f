#include "DeclarativeUI/Builder/BuilderBases.h"

#include "DeclarativeUI/UIBuilderUtils.h"
#include "DeclarativeUI/XMLUtils.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

// -- Placeholders -----------------------------------------------------------------

PlaceholderComponent::PlaceholderComponent(const std::string& inTitle, std::string_view inTag)
    : SmartComponent(inTitle), mTag(inTag)
{
}

void PlaceholderComponent::LogOnce(std::string_view inKind, std::string_view inTag, std::string_view inClass)
{
    static std::mutex lock;
    static std::set<std::string, std::less<>> logged;
    {
        const std::lock_guard guard(lock);
        if (!logged.insert(std::string(inTag)).second)
            return;
    }
    CLog::Write("gui", kLogWarning, "[UIBuilder] ", inKind, " ", inTag, " (", inClass,
                ") is not available here; an empty placeholder keeps its place");
}

// -- Top-level components ----------------------------------------------------------

MessagePopup::MessagePopup(const std::string& inTitle) : ATopLevelComponent(inTitle, 24), IMessagePopup("MessagePopup")
{
    if (inTitle.find("MessagePopup") == std::string::npos)
        KYV_THROW("Popup title must have the format \"<some optional string> MessagePopup\"");
}

void MessagePopup::UpdateAfterChildrenLoading()
{
    ATopLevelComponent::UpdateAfterChildrenLoading();
    mDetails = FindChild(getName().toStdString() + "_Message_Details", true);
    FindParts();
}

void MessagePopup::LayoutChildren()
{
    if (IsLayoutInProgress())
        return;
    ATopLevelComponent::LayoutChildren();
    MeasureExtraHeight();
}

std::string MessagePopup::GetTitleText() const
{
    return mTitle != nullptr ? mTitle->GetText() : mTitleText;
}

void MessagePopup::SetTitleText(const std::string& inText)
{
    mTitleText = inText;
    if (mTitle != nullptr)
        mTitle->SetText(inText);
    repaint();
}

namespace
{
// Messages often pad their line breaks with a space on each side (" \n "):
// shown as written, every line after the first would start one space in.
std::string WithoutSpacesAroundLineBreaks(const std::string& inText)
{
    std::string shown;
    shown.reserve(inText.size());
    bool lineStart = false;
    for (char c : inText)
    {
        if (c == '\n')
        {
            while (!shown.empty() && shown.back() == ' ')
                shown.pop_back();
            shown += c;
            lineStart = true;
            continue;
        }
        if (lineStart && c == ' ')
            continue;
        lineStart = false;
        shown += c;
    }
    return shown;
}

// A piece wider than the line even alone (a file name of hundreds of bytes)
// would push what follows it (the reason of an error) out of the message: its
// middle gives way to an ellipsis, its start and its end stay.
template <typename Wide>
std::string ElideMiddle(const std::string& inWord, const Wide& inWide)
{
    // Where each character begins: a UTF-8 sequence is never split.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < inWord.size(); ++i)
        if ((static_cast<unsigned char>(inWord[i]) & 0xC0u) != 0x80u)
            starts.push_back(i);
    const auto shortened = [&](std::size_t inKept) {
        const std::size_t head = inKept < starts.size() ? starts[inKept] : inWord.size();
        const std::size_t tail = inKept == 0 ? inWord.size() : starts[starts.size() - inKept];
        return inWord.substr(0, head) + "\xE2\x80\xA6" + inWord.substr(tail);
    };
    // The most characters kept from each end that still fit.
    std::size_t fits = 0;
    std::size_t tooMany = starts.size() / 2;
    while (fits + 1 < tooMany)
    {
        const std::size_t middle = (fits + tooMany) / 2;
        (inWide(shortened(middle)) ? tooMany : fits) = middle;
    }
    return shortened(fits);
}

// A word wider than the line (a file path, mostly) would be cut wherever the
// line ends, in the middle of a folder's name: it is broken after the last
// "/" that still fits instead; what is still wider than the line is
// shortened in its middle.
std::string BreakLongPathsAtSeparators(const std::string& inText, const juce::Font& inFont, float inWidth)
{
    if (inWidth <= 1.0f)
        return inText;
    // A little room is left: the layout's own measure of a line may differ.
    const auto wide = [&](const std::string& inPiece) {
        return inFont.getStringWidthFloat(juce::String::fromUTF8(inPiece.c_str())) > inWidth * 0.95f;
    };
    std::string shown;
    std::size_t start = 0;
    while (start < inText.size())
    {
        const std::size_t end = std::min(inText.find_first_of(" \n", start), inText.size());
        std::string word = inText.substr(start, end - start);
        while (wide(word))
        {
            std::size_t cut = std::string::npos;
            for (std::size_t slash = word.find('/'); slash != std::string::npos && slash + 1 < word.size();
                 slash = word.find('/', slash + 1))
            {
                if (wide(word.substr(0, slash + 1)))
                    break;
                cut = slash + 1;
            }
            if (cut == std::string::npos)
            {
                word = ElideMiddle(word, wide);
                break;
            }
            shown += word.substr(0, cut) + "\n";
            word.erase(0, cut);
        }
        shown += word;
        if (end < inText.size())
            shown += inText[end];
        start = end + 1;
    }
    return shown;
}
} // namespace

void MessagePopup::SetMessageText(const std::string& inText)
{
    mMessageText = inText;
    mShownMessageText = WithoutSpacesAroundLineBreaks(inText);
    if (mMessage != nullptr)
        mShownMessageText = BreakLongPathsAtSeparators(mShownMessageText, mMessage->GetTextFont(),
                                                       static_cast<float>(mMessage->getWidth()));
    if (mMessage != nullptr)
    {
        mMessage->SetText(mShownMessageText);
        mMessage->setVisible(!mShownMessageText.empty());
    }
    IMessagePopup::SetMessageText(mShownMessageText);
    repaint();
}

void MessagePopup::SetButton(int inIndex, const std::string& inLabel, std::function<bool()> inAction,
                             bool inCloseOnClick)
{
    SetButtonSlot(
        inIndex, inLabel, [action = std::move(inAction)](SmartComponent*) { return action && action(); },
        inCloseOnClick);
}

bool MessagePopup::IsButtonShown(int inIndex) const
{
    if (inIndex < 0 || inIndex >= kButtonCount)
        return false;
    const SmartComponent* part = mButtons[static_cast<std::size_t>(inIndex)].mButton;
    return part != nullptr && part->isVisible();
}

std::string MessagePopup::GetButtonText(int inIndex) const
{
    if (inIndex < 0 || inIndex >= kButtonCount)
        return {};
    const SmartComponent* part = mButtons[static_cast<std::size_t>(inIndex)].mButton;
    return part != nullptr ? part->GetText() : std::string();
}

void MessagePopup::ClickButton(int inIndex)
{
    if (inIndex >= 0 && inIndex < kButtonCount)
        RunButton(inIndex, mButtons[static_cast<std::size_t>(inIndex)].mButton);
}

void MessagePopup::SetType(int inType)
{
    mType = inType;
    mIconText = TypeGlyph(inType);
    mTitleText = TypeTitle(inType);
    mMessageText.clear();
    mShownMessageText.clear();
    IMessagePopup::SetType(inType);
    if (mDetails != nullptr)
    {
        mDetails->setVisible(false);
        mDetails->SetText({});
    }
    resized();
    repaint();
}

void MessagePopup::SetKind(int inKind)
{
    mType = inKind;
    if (inKind != kInformationKind)
        return;
    SetMessageText({});
    for (int i = 1; i < kButtonCount; ++i)
        HideButton(i);
    resized();
    repaint();
}

void MessagePopup::Open()
{
    setVisible(true);
    toFront(false);
}

void MessagePopup::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    OnButtonClicked(inComponent);
}

// -- CPU meter and notifier --------------------------------------------------------

CpuMeter::CpuMeter(const std::string& inTitle, IViewControllerGenerator* inGenerator, int inParamId)
    : SmartComponent(inTitle), IViewControlled(inGenerator, {inParamId}, this)
{
    RegisterNamedSlots(*this);
    RegisterNamedSignals(*this);
}

std::string CpuMeter::Text(float inLoad)
{
    return std::to_string(static_cast<int>(inLoad * 100.0f)) + "%";
}

void CpuMeter::UpdateViewFromModel(int /*inParamId*/)
{
    const std::string text = Text(GetParameterController(-1).GetNormalizedValue());
    if (text == mShown)
        return;
    mShown = text;
    SetText(text);
    repaint();
}

void CpuMeter::PaintContent(juce::Graphics& ioGraphics)
{
    // A plain fill of the whole meter, then its border and its text: no
    // shape, image or foreground layer of the generic painting.
    const ADrawable& look = GetCurrentDrawable();
    ioGraphics.setColour(look.GetBackground().GetColour());
    ioGraphics.fillRect(getLocalBounds());
    look.PaintBorder(ioGraphics);
    look.PaintText(ioGraphics);
}

void CpuMeter::ReadExtraAttributes(const XmlNode* /*inNode*/, const XmlNode* /*inStyleNode*/, SShared& /*ioShared*/)
{
    mShown.clear();
    if (HasController())
        UpdateViewFromModel(-1);
}

ParamChangedNotifier::ParamChangedNotifier(const std::string& inTitle, IViewControllerGenerator* inGenerator,
                                           const std::vector<int>& inParamIds, int inIntervalMs)
    : IViewControlled(inGenerator, inParamIds, nullptr), ISmartComponentListener(inTitle), mIntervalMs(inIntervalMs)
{
    RegisterSignal<void()>("oneParamChanged", &mOneParamChanged);
}

ParamChangedNotifier::~ParamChangedNotifier()
{
    stopTimer();
}

void ParamChangedNotifier::UpdateViewFromModel(int /*inParamId*/)
{
    if (!mPending)
        mOneParamChanged();
    mPending = true;
    stopTimer();
    startTimer(mIntervalMs);
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
