/*
 * Turns a set of toggle buttons into an on/off pattern held in one 65-byte block, and keeps block,
 * buttons and the two bound parameters in step. After loading, the buttons found below the editor
 * are numbered in tree order; button i belongs to block byte i + 1, and byte 0 is the length. A
 * click changes its byte and may store the block. A parameter change arrives in
 * UpdateViewFromModel, which refreshes the buttons or stores a new length. The two parameters
 * update one another, and comparing the new length with byte 0 ends that exchange.
 */
#include "widgets/sequencer/RhythmicPatternEditor.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/Button.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include "basictools/Exception.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// Where the editor's declaration errors are reported from.
constexpr const char* kConstructor = "Vorlake::JuceVorlakeLib::RhythmicPatternEditor::RhythmicPatternEditor";

enum : int
{
    // Positions in the name list that the constructor gives to ViewControlledWithParamList, so the
    // two orders must agree.
    kPattern = 0,
    kLength = 1
};

// A whole base-10 integer text; nothing otherwise.
std::optional<long long> ParseInteger(const std::string& inText)
{
    long long value = 0;
    const char* end = inText.data() + inText.size();
    const auto [ptr, error] = std::from_chars(inText.data(), end, value);
    // from_chars stops at the first character it cannot use, so the end pointer is compared as
    // well: "16" gives 16, while "16 steps", " 16" and "+16" are refused.
    if (error != std::errc() || ptr != end || inText.empty())
        return std::nullopt;
    return value;
}
} // namespace

// Throws CException unless "pattern" resolves to a data parameter and "length" to a discrete one
// whose value names are integers.
RhythmicPatternEditor::RhythmicPatternEditor(const std::string& inName, IViewControllerGenerator* inGenerator,
                                             const ParametersAttributes& inRecord)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, {"pattern", "length"}, inRecord),
      ISmartComponentListener(inName + "_Listener")
{
    CheckRequiredParameter(kPattern);
    IBoundParameterController* pattern = Envelopes::FindController(*this, GetParamIdFromIdx(kPattern));
    if (pattern == nullptr || AsDataParameter(*pattern) == nullptr)
        throw CException(MakeMessage("[RhythmicPatternEditor] ", inName, ": needs to have a data parameter"),
                         kConstructor, __LINE__);
    const int lengthId = GetParamIdFromIdx(kLength);
    IBoundParameterController* length = lengthId == -1 ? nullptr : Envelopes::FindController(*this, lengthId);
    if (length == nullptr || !length->IsDiscrete())
        throw CException(MakeMessage("[RhythmicPatternEditor] ", inName,
                                     ": needs to have a discrete parameter for the pattern length"),
                         kConstructor, __LINE__);
    // The choices keep the order of the value names, so an entry's place here is also the
    // parameter's discrete index; UpdateViewFromModel converts in both directions.
    for (const std::string& name : length->GetDiscreteValueNames())
    {
        const std::optional<long long> value = ParseInteger(name);
        if (!value)
            throw CException(MakeMessage("[RhythmicPatternEditor] ", inName,
                                         ": the length parameter must have integer discrete values"),
                             kConstructor, __LINE__);
        mLengthChoices.push_back(static_cast<std::uint8_t>(*value));
    }
}

RhythmicPatternEditor::~RhythmicPatternEditor() = default;

std::unique_ptr<SmartComponent> RhythmicPatternEditor::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                              const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    return std::make_unique<RhythmicPatternEditor>(inName, &ioBuilder, record);
}

void RhythmicPatternEditor::UpdateAfterChildrenLoading()
{
    // Emptied first, so that a repeated call does not list a button twice.
    mButtons.clear();
    // Depth first: a button comes before its own descendants.
    const std::function<void(juce::Component&)> collect = [&](juce::Component& inParent) {
        for (juce::Component* child : inParent.getChildren())
        {
            if (auto* button = dynamic_cast<Button*>(child))
                mButtons.push_back(button);
            // A button may sit inside plain containers or inside another button, so the search
            // goes on below each child.
            collect(*child);
        }
    };
    collect(*this);
    for (Button* button : mButtons)
        button->AddListener(this);
}

void RhythmicPatternEditor::WritePattern()
{
    // Stores the length byte and the first 16 steps, 17 bytes of the 65 held here.
    Envelopes::SetParamData(*this, GetParamIdFromIdx(kPattern), mBlock.data(), kWrittenSize, false);
}

void RhythmicPatternEditor::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const auto found = std::find(mButtons.begin(), mButtons.end(), inComponent);
    if (found == mButtons.end())
        return;
    const auto index = static_cast<std::size_t>(found - mButtons.begin());
    // Button 63 takes the last byte, 64; a later button has none.
    if (index + 1 >= kBlockSize)
        return;
    mBlock[index + 1] = (*found)->GetToggleState() ? 1 : 0;
    // A step outside the length changes just the local block: with length 8, button 7 is stored at
    // once and button 8 is not.
    if (index < mBlock[0])
        WritePattern();
}

void RhythmicPatternEditor::UpdateViewFromModel(int inParamId)
{
    if (inParamId == -1)
        return;
    const int patternId = GetParamIdFromIdx(kPattern);
    const int lengthId = GetParamIdFromIdx(kLength);
    if (inParamId == patternId)
    {
        const std::vector<std::uint8_t> data = Envelopes::GetParamData(*this, patternId);
        // Data shorter than the block replaces its front; the remaining bytes keep their values.
        const std::size_t size = std::min(data.size(), kBlockSize);
        const std::uint8_t lengthBefore = mBlock[0];
        std::copy_n(data.begin(), size, mBlock.begin());
        for (std::size_t i = 0; i < std::min(size, mButtons.size()) && i + 1 < kBlockSize; ++i)
            mButtons[i]->SetToggleState(mBlock[i + 1] == 1);
        // A preset load or an undo moves the length with the pattern. The
        // "length" update that follows finds the length byte already equal and
        // leaves the steps alone, so without this the old length would still
        // decide which steps take clicks: a step inside the new length dead, and
        // one outside it shown on while nothing is written.
        if (mBlock[0] != lengthBefore)
            EnableStepsInside(mBlock[0]);
        if (lengthId == -1)
            return;
        // With choices 4, 8 and 16, a length byte of 8 selects index 1. A length that is not among
        // them moves the parameter to the top of its range.
        const auto found = std::find(mLengthChoices.begin(), mLengthChoices.end(), mBlock[0]);
        if (found != mLengthChoices.end())
            SetParamDiscreteIndex(lengthId, static_cast<int>(found - mLengthChoices.begin()), false);
        else
            SetParamNormalizedValue(lengthId, 1.0f, false);
    }
    // A length parameter without value names, or a discrete index past its
    // names, would read outside the choices (a crash): nothing is written then.
    else if (inParamId == lengthId && !mLengthChoices.empty())
    {
        const int index = std::clamp(GetParameterController(lengthId).GetDiscreteIndex(), 0,
                                     static_cast<int>(mLengthChoices.size()) - 1);
        const std::uint8_t length = mLengthChoices[static_cast<std::size_t>(index)];
        // Equal when the pattern branch has just set this parameter from byte 0; storing the
        // pattern again here could start another round of updates.
        if (length == mBlock[0])
            return;
        // Byte 0 has to change before WritePattern, which stores the block as it stands.
        mBlock[0] = length;
        WritePattern();
        EnableStepsInside(length);
    }
}

void RhythmicPatternEditor::EnableStepsInside(std::uint8_t inLength)
{
    for (std::size_t i = 0; i < mButtons.size(); ++i)
        mButtons[i]->setEnabled(i < inLength);
}

} // namespace Vorlake::JuceVorlakeLib
