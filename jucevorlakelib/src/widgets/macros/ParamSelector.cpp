/*
 * Builds a selector widget from an XML node and turns a mouse press on it into a change of the
 * destination held by the model. A press either opens the macro the parameter is already mapped
 * into, leaves the mapping mode, or shows a popup whose result is sent back to the model. The
 * widget keeps the shown text itself, so each path that changes the destination sets text and
 * model together. The same class lays out and paints a small arrow beside the text, from a path
 * rebuilt at layout and filled at paint.
 */
#include "widgets/macros/ParamSelector.h"

#include "DeclarativeUI/Builder/BuilderShared.h"
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "DeclarativeUI/XMLUtils.h"
#include "graphics/AColour.h"
#include "widgets/PopupMenuProvider.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "basictools/StartupTables.h"

#include <algorithm>
#include <cmath>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;
namespace Vocabulary = ParamSelectorVocabulary;

namespace
{
// Evaluates the attribute as an expression over the shared constants and drops the fraction toward
// zero, so 2.9 gives 2 and -0.5 gives 0. An attribute found on neither node nor style yields the
// default.
std::int32_t TruncatedExpression(const char* inName, const XmlNode& inNode, const XmlNode* inStyle,
                                 const SShared& inShared, std::int32_t inDefault)
{
    const XmlAttribute* attribute = XMLUtils::GetAttribute(inName, &inNode, inStyle);
    if (attribute == nullptr)
        return inDefault;
    return static_cast<std::int32_t>(std::trunc(XMLUtils::Detail::Evaluate(attribute, inShared.mDoubleConstants)));
}
} // namespace

std::unique_ptr<ParamSelector> ParamSelector::Create(const XmlNode& inNode, const std::string& inName,
                                                     IMacroWidgetModel& ioModel, BuilderShared& ioShared)
{
    const XmlNode* style = ioShared.GetStyleNode(inNode);
    const ParametersAttributes parameters = ReadParametersAttributes(&inNode, Vocabulary::kTag, ioShared);
    ParamSelectorConfig config;
    config.mParamName = parameters.mParamName;
    config.mRootView = dynamic_cast<ViewComp*>(ioShared.mRootComponent);
    // The root must be a ViewComp: a null root or one of another type fails the cast and ends the
    // build here.
    if (config.mRootView == nullptr)
        KYV_THROW("[ParamSelector] RootComponent should be a JucedViewComp");
    const std::string showPopup(Vocabulary::kAttrShowPopup);
    const std::string showPrefix(Vocabulary::kAttrShowPrefix);
    // Each config member is passed as its own fallback, so an absent attribute keeps the default
    // of ParamSelectorConfig.
    config.mShowPopup =
        XMLUtils::GetBoolAttributeOrConstant(showPopup, &inNode, style, config.mShowPopup, ioShared.mDoubleConstants);
    config.mMappingIndex = TruncatedExpression(std::string(Vocabulary::kAttrMappingIndex).c_str(), inNode, style,
                                               ioShared, config.mMappingIndex);
    config.mIndirection = TruncatedExpression(std::string(Vocabulary::kAttrIndirection).c_str(), inNode, style,
                                              ioShared, config.mIndirection);
    config.mShowPrefix =
        XMLUtils::GetBoolAttributeOrConstant(showPrefix, &inNode, style, config.mShowPrefix, ioShared.mDoubleConstants);
    config.mArrowColour = AColour::GetOptionalColourAttribute(Vocabulary::kAttrArrowColor, &inNode, style,
                                                              juce::Colour(config.mArrowColour), ioShared)
                              .getARGB();
    return std::make_unique<ParamSelector>(inName, ioModel, std::move(config));
}

ParamSelector::ParamSelector(const std::string& inName, IMacroWidgetModel& ioModel, ParamSelectorConfig inConfig)
    : SmartComponent(inName), mModel(ioModel), mConfig(std::move(inConfig))
{
    // Paired by position with the names in Vocabulary::kSignals: reordering one list without the
    // other would register a signal under the wrong name, and this list needs at least as many
    // entries as the names.
    SignalOf<void(int)>* const signals[] = {&mSetParamDefined, &mSetAssociatedMacroDefined, &mSetNbDiscretizationSteps,
                                            &mSetBipolar, &mEnableClick};
    for (std::size_t i = 0; i < Vocabulary::kSignals.size(); ++i)
        RegisterSignal<void(int)>(Vocabulary::kSignals[i], signals[i]);
    RegisterSlot<void()>(Vocabulary::kSlotReset, [this] { Reset(); });
    mModel.RecordParamSelector(*this);
}

ParamSelector::~ParamSelector()
{
    // Ends the registration made in the constructor, so the model can drop its reference to this
    // selector before it is gone.
    mModel.UnregisterParamSelector(*this);
}

// Returns false with nothing changed when the parameter has no macro, which lets mouseDown carry
// on to the menu.
bool ParamSelector::OpenMacroOfParam()
{
    const std::int32_t macro = mModel.GetMacroNumberOfParam(mConfig.mParamName);
    if (macro <= 0)
        return false;
    mModel.SetMappingModeParam(false);
    if (IMacroPanelSignals* panel = mModel.GetMacroPanel())
    {
        panel->EmitOpenEditViewPanel(mModel.GetCurrentSlot());
        panel->EmitOpenMacroPanel();
    }
    // The model counts macros from 1 in its answer but takes a 0-based index here: macro 3 is
    // selected as 2.
    mModel.SelectEditedMacro(macro - 1);
    return true;
}

void ParamSelector::mouseDown(const juce::MouseEvent& inEvent)
{
    if (!isEnabled())
        return;
    // Read before the menu opens, as it decides which item is ticked and, later, how an assignment
    // starts.
    const std::string current = GetText();
    // A selector with a mapping index of 0 or more skips this shortcut and goes on to the mode
    // check and menu even if its parameter has a macro.
    if (mConfig.mMappingIndex < 0 && OpenMacroOfParam())
    {
        SmartComponent::mouseDown(inEvent);
        return;
    }
    if (mModel.IsMappingModeOn())
    {
        // In this case the press only leaves the mapping mode; otherwise the panel is closed too
        // and the press continues to the menu.
        if (mModel.IsAssignTargetSingleSlotOwner())
        {
            mModel.SetMappingModeParam(false);
            return;
        }
        if (IMacroPanelSignals* panel = mModel.GetMacroPanel())
            panel->EmitCloseMacroPanel();
        mModel.SetMappingModeParam(false);
    }
    if (!mConfig.mShowPopup)
    {
        CLog::Write("gui", kLogNotice, "[param selector] do not show popup");
        return;
    }
    const std::vector<ParamSelectorEntry> entries = mModel.GetSelectorEntries(mConfig.mParamName, mConfig.mShowPrefix);
    if (entries.empty())
        return;

    juce::PopupMenu parts[3];
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const ParamSelectorEntry& entry = entries[i];
        if (entry.mSlot < 0 || entry.mSlot > 2)
        {
            CLog::Write("gui", kLogError, "Slot id = ", entry.mSlot, ", should never happened");
            continue;
        }
        // Ids are the entry's index plus 1 because the menu returns 0 when dismissed. They count
        // over the whole list, not per submenu, and skipped entries still use up their number, so
        // id 5 is entries[4] whichever part it lies in.
        parts[entry.mSlot].addItem(static_cast<int>(i + 1), entry.mText, true, entry.mText == current);
    }
    const std::int32_t slot = mModel.GetCurrentSlot();
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addSubMenu("Main", parts[0]);
    if (slot == 0 || slot == 1)
        menu.addSubMenu("Part 1", parts[1]);
    if (slot == 0 || slot == 2)
        menu.addSubMenu("Part 2", parts[2]);
    // The fixed items take negative ids, which can't collide with the entries' ids from 1 upward.
    menu.addItem(-1, "-", true, current == "-");
    // The main slot can always assign, a part only if it has entries. The slot is tested before it
    // indexes parts, so a value outside 0 to 2 never reaches the array.
    if (slot == 0 || ((slot == 1 || slot == 2) && parts[slot].getNumItems() > 0))
        menu.addItem(-2, "Assign");

    const int result = ShowPopupMenu(menu, juce::PopupMenu::Options().withTargetComponent(this));
    if (result == -2)
    {
        if (current.empty() && slot == 0)
        {
            mModel.SetSelectorDestination(mConfig.mParamName, "Empty", mConfig.mMappingIndex, mConfig.mIndirection);
            SetText({});
        }
        const std::int32_t edited = mModel.GetCurrentSlot();
        mModel.SetEditedPart(edited);
        if (IMacroPanelSignals* panel = mModel.GetMacroPanel())
            panel->EmitOpenEditViewPanel(edited);
        mModel.NotifyMacroAssignedParamChanged(-1, false);
        mModel.BeginParamAssignment(mConfig.mParamName);
    }
    else if (result == -1)
        Reset();
    else if (result > 0 && static_cast<std::size_t>(result) <= entries.size())
    {
        const ParamSelectorEntry& entry = entries[static_cast<std::size_t>(result - 1)];
        // The text changes before the model is asked. If the model refuses the destination, Reset
        // puts "-" in both, and the log line below then reports "-".
        SetText(entry.mText);
        repaint();
        if (!mModel.SetSelectorDestination(mConfig.mParamName, entry.mName, mConfig.mMappingIndex,
                                           mConfig.mIndirection))
            Reset();
        CLog::Write("gui", kLogNotice, "[param selector] update text to  ", GetText());
    }
}

// Reached from the menu, from a refused destination and from the reset slot. The model's answer is
// ignored here, so a refusal of "-" can't loop back into another reset.
void ParamSelector::Reset()
{
    CLog::Write("gui", kLogNotice, "[param selector] reset");
    SetText("-");
    repaint();
    mModel.SetSelectorDestination(mConfig.mParamName, "-", mConfig.mMappingIndex, mConfig.mIndirection);
}

void ParamSelector::LayoutChildren()
{
    SmartComponent::LayoutChildren();
    // With a fully transparent arrow the text keeps its whole width and the path is left as it
    // was.
    if (juce::Colour(mConfig.mArrowColour).getAlpha() == 0)
        return;
    const int w = getWidth();
    const int h = getHeight();
    TextDrawable& text = GetTextDrawable();
    const juce::Rectangle<float> bounds = text.GetDrawBounds();
    text.SetBounds(bounds.withWidth(std::max(0.0f, 0.9f * static_cast<float>(w))));
    // Integer corners, every division truncating toward zero; the products
    // in single precision, so that 100 px gives exactly 8 and -2.
    const int a = static_cast<int>(static_cast<float>(w) * -0.02f);
    const int b = static_cast<int>(static_cast<float>(w) * 0.08f);
    // At 100 by 30 px, b is 8 and a is -2, so x is 100 - 4 - 1 = 95, top is 15 - 2 = 13 and bottom
    // is 18: a downward triangle from 91 to 99. At 20 px wide b is 1 and b / 2 is 0, so the
    // triangle has no width.
    const int x = w - b / 2 + a / 2;
    const int top = h / 2 - (h / 6) / 2;
    const int bottom = top + h / 6;
    // Layout can run many times; without clearing, each pass would add another triangle to the old
    // ones.
    mArrow.clear();
    mArrow.setUsingNonZeroWinding(true);
    mArrow.addTriangle(static_cast<float>(x - b / 2), static_cast<float>(top), static_cast<float>(x + b / 2),
                       static_cast<float>(top), static_cast<float>(x), static_cast<float>(bottom));
}

void ParamSelector::PaintDebugFrame(juce::Graphics& ioGraphics)
{
    SmartComponent::PaintDebugFrame(ioGraphics);
    bool self = false;
    bool children = false;
    getInterceptsMouseClicks(self, children);
    // The arrow is drawn only while the component itself takes mouse clicks, so one that ignores
    // them shows no arrow.
    if (!self || mArrow.isEmpty() || ioGraphics.getClipBounds().isEmpty())
        return;
    // Without a configured colour the arrow takes the text's current colour, read at each paint so
    // that it follows changes.
    const juce::Colour colour = mConfig.mArrowColour == ParamSelectorConfig::kNoColour
                                    ? GetTextDrawable().GetTextColour()
                                    : juce::Colour(mConfig.mArrowColour);
    ioGraphics.setColour(colour);
    ioGraphics.fillPath(mArrow);
}

} // namespace Vorlake::JuceVorlakeLib
