/*
 * Shows one operator's frequency as a single text, either the product of coarse and fine as a
 * ratio or the fixed value in Hz, and edits the parameters behind it by drag or typed number.
 * Parameter changes arrive in UpdateViewFromModel, and Refresh rebuilds the text. Drags and typed
 * entries write through SetRoleValue, between BeginEdit and EndEdit on the same controller; they
 * don't touch the text themselves. A press picks the dragged parameter and holds it until release,
 * while a click without movement arms the keyboard, so that the next number key opens the text
 * editor.
 */
#include "controller/gui/widgets/OperatorFrequency.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "DeclarativeUI/SShared.h"
#include "basictools/Exception.h"
#include "controller/gui/widgets/TitledWidget.h"
#include "widgets/FocusFrame.h"
#include "widgets/envelopes/EnvelopeSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace Vorlake::KYV
{
using namespace JuceVorlakeLib::DeclarativeUI;
using JuceVorlakeLib::Envelopes::FindController;

namespace
{
// Indexed by role number, which is also the index into mIds, so the order here must follow the
// role constants.
constexpr const char* kRoleTitles[OperatorFrequency::kRoleCount] = {"mode", "coarse", "fine", "fixed"};
// A drag's pixels for the whole range, as every value field of the editor.
constexpr float kRangePixels = 200.0f;
constexpr float kShiftFiner = 10.0f;
// A list (the coarse ratio) steps one item per kItemPixels near the press and
// faster farther on: a short drag reaches the next ratios, 240 px the whole
// list of 66.
constexpr float kItemPixels = 8.0f;
constexpr float kSpeedUpPixels = 40.0f;

// Items moved by a drag of inPixels (up positive).
int ListSteps(float inPixels)
{
    // The linear part sets the pace near the press and the squared part takes over farther out: 8
    // px give 1.04, so 1 step; 40 px give 5 + 1 = 6; 240 px give 30 + 36 = 66. The floor is taken
    // on the distance and the sign put back afterwards, so up and down drags of equal length move
    // equally far.
    const float distance = std::abs(inPixels);
    const float steps = distance / kItemPixels + (distance / kSpeedUpPixels) * (distance / kSpeedUpPixels);
    return static_cast<int>(std::copysign(std::floor(steps), inPixels));
}

// The leading number of a text, after an optional "x" (a ratio as shown).
std::optional<double> TypedNumber(const std::string& inText)
{
    std::size_t at = inText.find_first_not_of(" \t");
    if (at != std::string::npos && (inText[at] == 'x' || inText[at] == 'X'))
        ++at;
    if (at == std::string::npos)
        return std::nullopt;
    // A lone "x" leaves begin at the terminating zero, where strtod consumes nothing and the text
    // is refused. Blanks after the "x" are skipped by strtod itself, and whatever follows the
    // number is ignored, so "x 2.5 " reads as 2.5. The finite test is needed because strtod also
    // accepts "inf" and "nan".
    const char* begin = inText.c_str() + at;
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(value))
        return std::nullopt;
    return value;
}
} // namespace

OperatorFrequency::OperatorFrequency(const std::string& inName, IViewControllerGenerator* inGenerator,
                                     const std::vector<int>& inParamIds, const std::vector<std::string>& inTitles)
    : SmartComponent(inName), IViewControlled(inGenerator, inParamIds, this)
{
    // Ids and titles are paired by position up to the shorter list. Unknown titles are ignored,
    // and of two equal titles the later one wins. A role still at -1 afterwards makes the
    // constructor throw, so a finished object has an id for each role.
    mIds.fill(-1);
    for (std::size_t i = 0; i < inParamIds.size() && i < inTitles.size(); ++i)
        for (int role = 0; role < kRoleCount; ++role)
            if (inTitles[i] == kRoleTitles[role])
                mIds[static_cast<std::size_t>(role)] = inParamIds[i];
    for (int role = 0; role < kRoleCount; ++role)
        if (mIds[static_cast<std::size_t>(role)] == -1)
            KYV_THROW("operator-frequency ", inName, ": no parameter titled \"", kRoleTitles[role],
                      "\" (mode, coarse, fine and fixed are needed)");
}

std::unique_ptr<SmartComponent> OperatorFrequency::Create(UIBuilder& ioBuilder, const XmlNode& inNode,
                                                          const std::string& inName)
{
    return CreateTitledWidget<OperatorFrequency>(ioBuilder, inNode, inName);
}

// Coarse 2 and fine 1.07 give "x 2.14". In Hz the decimals shrink as the value grows: "4.40 Hz",
// "44.0 Hz", "440 Hz".
std::string OperatorFrequency::Text(bool inFixed, double inCoarse, double inFine, double inHertz)
{
    char text[32];
    if (!inFixed)
        std::snprintf(text, sizeof text, "x %.2f", inCoarse * inFine);
    else if (inHertz < 10.0)
        std::snprintf(text, sizeof text, "%.2f Hz", inHertz);
    else if (inHertz < 100.0)
        std::snprintf(text, sizeof text, "%.1f Hz", inHertz);
    else
        std::snprintf(text, sizeof text, "%.0f Hz", inHertz);
    return text;
}

double OperatorFrequency::Number(int inRole)
{
    IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(inRole)]);
    if (controller == nullptr)
        return 0.0;
    // A continuous value from its mapping: its text is rounded (a fine of
    // 1.0714 reads "1.07"), and the ratio is the product of both.
    if (const MappingTools::ParamMapping* mapping = controller->GetMapping();
        mapping != nullptr && controller->GetDiscreteValueCount() == 0)
    {
        const double value = mapping->ToValue(controller->GetNormalizedValue());
        return std::isfinite(value) ? value : 0.0;
    }
    // A list value has its number only in its text; text without a leading number counts as 0.
    const std::string text = controller->GetValueText();
    const double value = std::strtod(text.c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0;
}

void OperatorFrequency::Refresh()
{
    IBoundParameterController* mode = FindController(*this, mIds[kMode]);
    const bool fixed = mode != nullptr && mode->GetNormalizedValue() >= 0.5f;
    const std::string text = Text(fixed, Number(kCoarse), Number(kFine), Number(kFixed));
    // Skips the repaint when the text is unchanged. The text is never empty, so clearing mShown
    // beforehand forces a full update.
    if (text == mShown)
        return;
    mShown = text;
    SetText(text);
    repaint();
}

// Splits a ratio into the largest positive coarse item not above it and the fine factor that makes
// up the rest. With items 0.5, 1, 2, 3 a ratio of 2.5 becomes index 2 and fine 1.25. The items
// need not be sorted, and the first of equal items is kept. An empty list returns the default
// parts.
OperatorFrequency::RatioParts OperatorFrequency::SplitRatio(double inRatio, const std::vector<double>& inCoarse,
                                                            double inFineMin, double inFineMax)
{
    RatioParts parts;
    if (inCoarse.empty())
        return parts;
    int best = -1;
    // The small relative tolerance lets an item equal to the ratio still match when rounding has
    // put the ratio a hair below it.
    for (std::size_t i = 0; i < inCoarse.size(); ++i)
        if (inCoarse[i] > 0.0 && inCoarse[i] <= inRatio * (1.0 + 1e-9) &&
            (best < 0 || inCoarse[i] > inCoarse[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    // A ratio below all the positive items falls back to the smallest item. With 0.5 as the
    // smallest, 0.25 asks for a fine of 0.5, which the clamp then limits to the fine range, so the
    // result can differ from the ratio asked for.
    if (best < 0)
        best = static_cast<int>(std::min_element(inCoarse.begin(), inCoarse.end()) - inCoarse.begin());
    parts.mCoarseIndex = best;
    const double coarse = inCoarse[static_cast<std::size_t>(best)];
    parts.mFine = std::clamp(coarse > 0.0 ? inRatio / coarse : inFineMin, inFineMin, inFineMax);
    return parts;
}

bool OperatorFrequency::IsFixed()
{
    IBoundParameterController* mode = FindController(*this, mIds[kMode]);
    return mode != nullptr && mode->GetNormalizedValue() >= 0.5f;
}

// In fixed mode shift doesn't change the parameter; in ratio mode it selects fine instead of
// coarse.
int OperatorFrequency::DragRole(bool inShift)
{
    if (IsFixed())
        return kFixed;
    return inShift ? kFine : kCoarse;
}

// Accepts out-of-range input, so callers can pass a drag sum or a converted number unchecked. The
// caller must have opened the edit on this role's controller.
void OperatorFrequency::SetRoleValue(int inRole, float inNormalized)
{
    IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(inRole)]);
    if (controller == nullptr)
        return;
    // For 66 items the value snaps to multiples of 1/65: 0.5 gives 32.5, rounded to 33, so 33/65
    // is set. Snapping comes before the comparison, so moves within one item send nothing.
    float value = std::clamp(inNormalized, 0.0f, 1.0f);
    // A list moves from item to item.
    if (const int count = controller->GetDiscreteValueCount(); count > 1)
        value = std::round(value * static_cast<float>(count - 1)) / static_cast<float>(count - 1);
    if (value != controller->GetNormalizedValue())
        controller->SetNormalizedValue(value, true);
}

void OperatorFrequency::mouseDown(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDown(inEvent);
    if (!IsEnabledForMouse() || !inEvent.mods.isLeftButtonDown() || IsEditing())
        return;
    // The role is fixed here for the whole gesture, so mouseUp ends the edit on the parameter
    // whose edit began here, even if shift or the mode changes meanwhile. Without a controller it
    // returns to -1, which makes mouseDrag and mouseUp skip their part.
    mDragRole = DragRole(inEvent.mods.isShiftDown());
    IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(mDragRole)]);
    if (controller == nullptr)
    {
        mDragRole = -1;
        return;
    }
    mDragStart = controller->GetNormalizedValue();
    mDragged = false;
    controller->BeginEdit();
}

void OperatorFrequency::mouseDrag(const juce::MouseEvent& inEvent)
{
    SmartComponent::mouseDrag(inEvent);
    if (mDragRole < 0)
        return;
    // Stays set once the pointer has moved, so a drag that returns to its starting point doesn't
    // count as a click.
    mDragged = mDragged || inEvent.getDistanceFromDragStart() > 0;
    // Screen y grows downwards, hence the sign. Each move is computed from the value at the press
    // rather than from the previous move, so the snapping of lists doesn't accumulate.
    const float up = -static_cast<float>(inEvent.getDistanceFromDragStartY());
    IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(mDragRole)]);
    const int count = controller != nullptr ? controller->GetDiscreteValueCount() : 0;
    // Shift pressed during a drag of another role slows that drag instead of switching to fine. A
    // list then leaves the accelerated steps for the linear path.
    const bool fine = inEvent.mods.isShiftDown() && mDragRole != kFine;
    if (count > 1 && !fine)
    {
        SetRoleValue(mDragRole, mDragStart + static_cast<float>(ListSteps(up)) / static_cast<float>(count - 1));
        return;
    }
    // The whole range takes 200 px, or 2000 px when slowed; the fine role is always slowed. 10 px
    // thus move 0.05 or 0.005 of the range.
    const float pixels = kRangePixels * (fine || mDragRole == kFine ? kShiftFiner : 1.0f);
    SetRoleValue(mDragRole, mDragStart + up / pixels);
}

void OperatorFrequency::mouseUp(const juce::MouseEvent& inEvent)
{
    if (mDragRole >= 0)
    {
        if (IBoundParameterController* controller = FindController(*this, mIds[static_cast<std::size_t>(mDragRole)]))
            controller->EndEdit();
        mDragRole = -1;
        // A click that did not drag takes the keyboard: a typed number then
        // opens the field, as on every value field of the editor.
        if (!mDragged && IsEnabledForMouse() && !IsEditing())
        {
            // JUCE gives a component the keyboard only if it wants focus, so this must precede the
            // grab.
            setWantsKeyboardFocus(true);
            grabKeyboardFocus();
            mFocused = true;
            repaint();
        }
    }
    SmartComponent::mouseUp(inEvent);
}

bool OperatorFrequency::keyPressed(const juce::KeyPress& inKey)
{
    if (!mFocused || IsEditing())
        return SmartComponent::keyPressed(inKey);
    const juce::juce_wchar character = inKey.getTextCharacter();
    if (character != 0 && juce::String(JuceVorlakeLib::kTypedNumberCharacters).containsChar(character))
    {
        // The key that opens the editor becomes its first character, so it isn't lost.
        OpenEditor(juce::String::charToString(character));
        return true;
    }
    // Another key ends the armed state, and later number keys go to the base class until the next
    // click. Escape is consumed here; other keys are passed on.
    mFocused = false;
    repaint();
    if (inKey == juce::KeyPress::escapeKey)
        return true;
    return SmartComponent::keyPressed(inKey);
}

void OperatorFrequency::focusLost(FocusChangeType inCause)
{
    mFocused = false;
    repaint();
    SmartComponent::focusLost(inCause);
}

void OperatorFrequency::PaintContent(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintContent(ioGraphics);
    if (!mFocused || IsEditing())
        return;
    // As the value fields show that they take typed keys.
    JuceVorlakeLib::PaintFocusFrame(ioGraphics, static_cast<float>(getWidth()), static_cast<float>(getHeight()),
                                    GetTextDrawable().GetTextColour());
}

void OperatorFrequency::OpenEditor(const juce::String& inText)
{
    // Created on first use and kept; closing only hides it.
    if (!mEditor)
    {
        mEditor = std::make_unique<juce::TextEditor>(getName() + " Editor");
        mEditor->setJustification(juce::Justification::centred);
        mEditor->setInputRestrictions(0, JuceVorlakeLib::kTypedNumberCharacters);
        mEditor->addListener(this);
        addChildComponent(*mEditor);
    }
    // Set before the text, because a JUCE TextEditor applies a new font only to text added
    // afterwards.
    mEditor->setFont(juce::Font(static_cast<float>(getHeight()) * 0.6f));
    mEditor->setBounds(getLocalBounds());
    mEditor->setText(inText, false);
    mFocused = false;
    // The editor must be visible before it can take the focus. The caret goes to the end so that
    // further characters follow the first one.
    mEditor->setVisible(true);
    mEditor->grabKeyboardFocus();
    mEditor->moveCaretToEnd();
}

void OperatorFrequency::resized()
{
    SmartComponent::resized();
    if (mEditor)
        mEditor->setBounds(getLocalBounds());
}

// Returns false, with nothing written, when the text has no number or a needed controller or
// mapping is absent. The current mode decides whether the number means Hz or a ratio.
bool OperatorFrequency::ApplyTypedText(const std::string& inText)
{
    const std::optional<double> typed = TypedNumber(inText);
    if (!typed)
        return false;
    if (IsFixed())
    {
        IBoundParameterController* fixed = FindController(*this, mIds[kFixed]);
        const MappingTools::ParamMapping* mapping = fixed != nullptr ? fixed->GetMapping() : nullptr;
        if (mapping == nullptr)
            return false;
        fixed->BeginEdit();
        SetRoleValue(kFixed, mapping->ToNormalized(static_cast<float>(*typed)));
        fixed->EndEdit();
        return true;
    }
    IBoundParameterController* coarse = FindController(*this, mIds[kCoarse]);
    IBoundParameterController* fine = FindController(*this, mIds[kFine]);
    const MappingTools::ParamMapping* fineMapping = fine != nullptr ? fine->GetMapping() : nullptr;
    // Fewer than two items would leave no step to divide the index by.
    if (coarse == nullptr || fineMapping == nullptr || coarse->GetDiscreteValueCount() < 2)
        return false;
    std::vector<double> items;
    for (const std::string& name : coarse->GetDiscreteValueNames())
        items.push_back(std::strtod(name.c_str(), nullptr));
    // Both parts are worked out before either parameter is written. The ends of the fine range
    // come from its mapping at 0 and 1.
    const RatioParts parts = SplitRatio(*typed, items, fineMapping->ToValue(0.0f), fineMapping->ToValue(1.0f));
    coarse->BeginEdit();
    SetRoleValue(kCoarse, static_cast<float>(parts.mCoarseIndex) / static_cast<float>(items.size() - 1));
    coarse->EndEdit();
    fine->BeginEdit();
    SetRoleValue(kFine, fineMapping->ToNormalized(static_cast<float>(parts.mFine)));
    fine->EndEdit();
    return true;
}

void OperatorFrequency::CloseEditor()
{
    if (mEditor)
        mEditor->setVisible(false);
}

void OperatorFrequency::textEditorReturnKeyPressed(juce::TextEditor& inEditor)
{
    // Refused text leaves the editor open for correction.
    if (ApplyTypedText(inEditor.getText().toStdString()))
        CloseEditor();
}

void OperatorFrequency::textEditorEscapeKeyPressed(juce::TextEditor& /*inEditor*/)
{
    CloseEditor();
}

void OperatorFrequency::textEditorFocusLost(juce::TextEditor& /*inEditor*/)
{
    // Leaving the field discards what was typed; only the return key applies it.
    CloseEditor();
}

void OperatorFrequency::UpdateViewFromModel(int inParamId)
{
    // An id of -1 stands for all parameters. One refresh reads all the roles, so the loop stops at
    // the first match.
    for (int id : mIds)
        if (id == inParamId || inParamId == -1)
        {
            Refresh();
            return;
        }
}

void OperatorFrequency::UpdateAfterChildrenLoading()
{
    SmartComponent::UpdateAfterChildrenLoading();
    mShown.clear();
    Refresh();
}

void OperatorFrequency::ReadExtraAttributes(const XmlNode* /*inNode*/, const XmlNode* /*inStyleNode*/,
                                            SShared& /*ioShared*/)
{
    mShown.clear();
    // Refresh reads the parameters, so it waits until there is a controller.
    if (HasController())
        Refresh();
}

} // namespace Vorlake::KYV
