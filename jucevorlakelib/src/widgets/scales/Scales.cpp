/*
 * Edits a twelve-note scale held as a bit mask in one parameter, optionally with a second
 * parameter that selects a named scale and with twelve weight sliders. Model changes enter through
 * UpdateViewFromModel, which moves the buttons and sliders; clicks and drags on those children
 * come back through the listener methods and leave as a mask through SendMask. mNoteStates and
 * mWeights remember the custom scale, and choosing a named scale does not load that scale into
 * them, so custom can be restored later. The children must be found by UpdateAfterChildrenLoading
 * before any of this has a visible effect.
 */
#include "widgets/scales/Scales.h"

#include "DeclarativeUI/Builder/UIBuilder.h"
#include "widgets/Button.h"
#include "widgets/sliders/views/SoftBar.h"

#include "basictools/Exception.h"

#include <algorithm>

namespace Vorlake::JuceVorlakeLib
{
using namespace DeclarativeUI;

namespace
{
// The order matters: entry 0 is the note mask and entry 1 the selector that SelectorId looks up by
// index.
const std::vector<std::string>& RoleNames()
{
    static const std::vector<std::string> kNames = {"user-scale-data", "scale-preset"};
    return kNames;
}

// Packs the note numbers into a mask with bit 0 for C, so {0, 7} becomes 1 + 128 = 129. The
// weights are stored as given, on a scale of 1 to 6.
Scales::ScaleDef Def(std::initializer_list<int> inNotes, std::array<std::uint8_t, 12> inWeights)
{
    Scales::ScaleDef def;
    for (int note : inNotes)
        def.mMask |= 1 << note;
    def.mWeights = inWeights;
    return def;
}

// Collects depth first in child order, and that order decides which note a slider belongs to. The
// search does not go below a child that is not a SmartComponent.
void FindSoftBars(const SmartComponent& inComponent, std::vector<SoftBar*>& ioBars)
{
    for (juce::Component* child : inComponent.getChildren())
        if (auto* smart = dynamic_cast<SmartComponent*>(child))
        {
            if (auto* bar = dynamic_cast<SoftBar*>(smart))
                ioBars.push_back(bar);
            FindSoftBars(*smart, ioBars);
        }
}
} // namespace

// These names are also the endings of the child names that UpdateAfterChildrenLoading searches
// for, so changing one breaks layouts that use it.
const std::array<const char*, 12>& Scales::NoteNames()
{
    static const std::array<const char*, 12> kNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return kNames;
}

// Scale names are matched exactly, and the constructor throws for a name that has no entry here.
// Weights must stay within 1 to 6, because UpdateViewFromModel maps them to slider positions 0 to
// 1.
const std::map<std::string, Scales::ScaleDef>& Scales::NamedScales()
{
    static const std::map<std::string, ScaleDef> kScales = {
        {"Chromatic", Def({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6})},
        {"Major", Def({0, 2, 4, 5, 7, 9, 11}, {6, 1, 3, 1, 4, 2, 1, 4, 1, 2, 1, 3})},
        {"Natural Minor", Def({0, 2, 3, 5, 7, 8, 10}, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 3, 1})},
        {"Harmonic Minor", Def({0, 2, 3, 5, 7, 8, 11}, {6, 1, 3, 4, 1, 2, 1, 4, 3, 1, 1, 3})},
        {"Melodic Minor", Def({0, 2, 3, 5, 7, 9, 11}, {6, 1, 2, 4, 1, 2, 1, 4, 1, 3, 1, 3})},
        {"Lydian", Def({0, 2, 4, 6, 7, 9, 11}, {6, 1, 2, 1, 4, 1, 4, 4, 1, 2, 1, 2})},
        {"Mixolydian", Def({0, 2, 4, 5, 7, 9, 10}, {6, 1, 2, 1, 4, 3, 1, 4, 1, 2, 4, 1})},
        {"Dorian", Def({0, 2, 3, 5, 7, 9, 10}, {6, 1, 2, 4, 1, 2, 1, 4, 1, 4, 3, 1})},
        {"Phrygian", Def({0, 1, 3, 5, 7, 8, 10}, {6, 4, 1, 4, 1, 2, 1, 4, 2, 1, 3, 1})},
        {"Locrian", Def({0, 1, 3, 5, 6, 8, 10}, {6, 4, 1, 4, 1, 2, 4, 1, 2, 1, 3, 1})},
        {"Major Pentatonic", Def({0, 2, 4, 7, 9}, {6, 1, 4, 1, 5, 1, 1, 5, 1, 4, 1, 1})},
        {"Minor Pentatonic", Def({0, 3, 5, 7, 10}, {6, 1, 1, 5, 1, 4, 1, 5, 1, 1, 4, 1})},
        {"Blues", Def({0, 3, 5, 6, 7, 10}, {6, 1, 1, 5, 1, 4, 3, 5, 1, 1, 4, 3})},
        {"Fifth", Def({0, 7}, {6, 1, 1, 1, 1, 1, 1, 6, 1, 1, 1, 1})},
        {"Acid Trap Style", Def({0, 1, 3, 5, 7, 8, 10}, {6, 5, 1, 4, 1, 2, 1, 5, 2, 1, 4, 1})},
        {"Pentacidic", Def({0, 1, 5, 7, 10}, {6, 5, 1, 1, 1, 3, 1, 5, 1, 1, 5, 1})},
        {"All About The Bass", Def({0, 1, 3, 5, 7, 8, 10}, {6, 3, 1, 3, 1, 2, 1, 3, 2, 1, 3, 1})},
        {"Fifth Cruiser", Def({0, 3, 5, 7, 8, 10}, {6, 1, 1, 2, 1, 4, 1, 5, 4, 1, 4, 1})},
        {"Acid Dreams", Def({0, 2, 3, 6, 7, 9, 10}, {6, 1, 2, 2, 1, 1, 2, 3, 1, 2, 5, 1})},
        {"Wonky Acid", Def({0, 3, 9}, {6, 1, 1, 5, 1, 1, 1, 1, 1, 5, 1, 1})},
        {"Diminished", Def({0, 3, 6, 9}, {6, 1, 1, 4, 1, 1, 4, 1, 1, 4, 1, 1})},
        {"Desert", Def({0, 1, 4, 5, 7, 10}, {6, 4, 1, 1, 5, 4, 1, 2, 1, 1, 4, 1})},
        {"Maj/Min", Def({0, 3, 4, 7, 10}, {6, 1, 1, 5, 4, 1, 1, 3, 1, 1, 4, 1})},
        {"BlueAcid", Def({0, 2, 3, 4, 5, 7, 9, 10}, {6, 1, 2, 3, 3, 2, 1, 4, 1, 3, 4, 1})},
        {"Asian Penta", Def({0, 2, 4, 7, 9}, {6, 1, 6, 1, 5, 1, 1, 5, 1, 5, 1, 1})},
        {"Contrasting Minor", Def({0, 2, 3, 5, 7, 8, 10}, {6, 1, 2, 5, 1, 2, 1, 5, 2, 1, 3, 1})},
        {"Oriental", Def({0, 2, 3, 6, 7, 9, 10}, {6, 1, 4, 2, 1, 1, 2, 4, 1, 4, 2, 1})},
        {"Japanese Thriller", Def({0, 2, 3, 7, 8}, {6, 1, 4, 3, 1, 1, 1, 4, 3, 1, 1, 1})},
        {"Swinggity", Def({0, 3, 5, 6, 7, 10}, {6, 1, 1, 5, 1, 4, 5, 4, 1, 1, 2, 1})},
    };
    return kScales;
}

Scales::Scales(const std::string& inName, IViewControllerGenerator* inGenerator, const ParametersAttributes& inRecord,
               const std::vector<std::string>& inScalesToUse)
    : SmartComponent(inName), ViewControlledWithParamList(inGenerator, this, RoleNames(), inRecord),
      ISmartComponentListener(inName)
{
    CheckRequiredParameter(0);
    // Twelve on/off notes need 2^12 = 4096 values; SendMask's division by 4095 depends on this
    // count.
    if (GetParameterController(DataId()).GetDiscreteValueCount() != 4096)
        KYV_THROW("[Scales] : ScaleData parameter has not a valid size.");
    mNoteStates.fill(true);
    const int selector = SelectorId();
    // Without a selector there are no named scales, and the widget edits the mask directly.
    if (selector == -1)
        return;
    mScaleNames = inScalesToUse;
    // An empty list means that the selector's own value names are used, leaving out the custom
    // entry, which has no definition.
    if (mScaleNames.empty())
        for (const std::string& item : GetParameterController(selector).GetDiscreteValueNames())
            if (item != "Custom")
                mScaleNames.push_back(item);
    for (const std::string& name : mScaleNames)
    {
        const auto found = NamedScales().find(name);
        if (found == NamedScales().end())
            KYV_THROW("[Scales] : Scale ", name, " does not exist");
        // A definition's position here is compared with the selector's index, so the list must
        // follow the selector's order, with custom after the named scales.
        mScaleDefs.push_back(found->second);
    }
}

// The listener base leaves every component it still watches.
Scales::~Scales() = default;

std::unique_ptr<SmartComponent> Scales::Create(UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inName)
{
    SShared& shared = ioBuilder.GetShared();
    const ParametersAttributes record = ReadParametersAttributes(&inNode, inName, shared);
    // The list is read on the node itself and only for a bound selector.
    std::vector<std::string> scales;
    if (record.mParamIds.size() > 1 || record.mTitles.size() > 1)
        scales = shared.GetStringListAttribute("scales-to-use", &inNode, nullptr, ",");
    return std::make_unique<Scales>(inName, &ioBuilder, record, scales);
}

// Returns -1 when no selector is bound, and callers use that to tell the two modes apart.
int Scales::SelectorId() const
{
    return GetEntries().size() > 1 ? GetParamIdFromIdx(1) : -1;
}

// Requires all twelve note buttons, while the weight sliders are optional but come as a full set
// of twelve. The slider list is stored only after every slider has passed its check, and the final
// update brings the buttons in line with the current mask.
void Scales::UpdateAfterChildrenLoading()
{
    const std::string name = getName().toStdString();
    for (std::size_t i = 0; i < 12; ++i)
    {
        const std::string child = name + "_" + NoteNames()[i];
        auto* button = dynamic_cast<JuceVorlakeLib::ButtonBase*>(FindChild(child, true));
        if (button == nullptr)
            KYV_THROW("[Scales] : component ", child, " is not a button.");
        mNoteButtons[i] = button;
        button->AddListener(this);
    }
    std::vector<SoftBar*> bars;
    FindSoftBars(*this, bars);
    if (!bars.empty() && bars.size() != 12)
        KYV_THROW("[Scales] : if using weights, 12 weight sliders must be defined");
    for (SoftBar* bar : bars)
    {
        if (!bar->HasController() || bar->GetParamValueCount(bar->GetMainParamId()) != 6)
            KYV_THROW("[Scales] : weights sliders must use a discrete parameter with ", "6", " values");
        bar->AddListener(this);
    }
    mWeightSliders = bars;
    UpdateViewFromModel(DataId());
}

void Scales::UpdateViewFromModel(int inParamId)
{
    // SelectorId is also -1 when no selector is bound, so without this test such a call would
    // enter the selector branch and ask for a controller that does not exist.
    if (inParamId == -1)
        return;
    const int selector = SelectorId();
    // An index past the end of the named scales means custom; with three definitions, 0 to 2 are
    // named and 3 is custom.
    const auto customSelected = [&] {
        return selector == -1 ||
               GetParameterController(selector).GetDiscreteIndex() >= static_cast<int>(mScaleDefs.size());
    };
    if (inParamId == DataId())
    {
        const int mask = GetParameterController(inParamId).GetDiscreteIndex();
        // C is the root and stays on whatever bit 0 of the mask says.
        mNoteStates[0] = true;
        if (mNoteButtons[0] != nullptr)
            mNoteButtons[0]->SetToggleState(true);
        // The states follow the mask even while a named scale is shown, but the buttons follow it
        // only in custom mode. A mask of 145 (1 + 16 + 128) turns on C, E and G.
        for (std::size_t i = 1; i < 12; ++i)
            mNoteStates[i] = ((mask >> i) & 1) != 0;
        if (customSelected())
            for (std::size_t i = 1; i < 12; ++i)
                if (mNoteButtons[i] != nullptr)
                    mNoteButtons[i]->SetToggleState(mNoteStates[i]);
    }
    else if (inParamId == selector)
    {
        const int index = GetParameterController(selector).GetDiscreteIndex();
        if (index < static_cast<int>(mScaleDefs.size()))
        {
            const ScaleDef& def = mScaleDefs[static_cast<std::size_t>(index)];
            for (std::size_t j = 0; j < 12; ++j)
            {
                if (mNoteButtons[j] != nullptr)
                    mNoteButtons[j]->SetToggleState(((def.mMask >> j) & 1) != 0);
                // Table weights 1 to 6 become slider positions 0 to 1 in steps of 0.2, so a weight
                // of 4 gives 0.6. The size test covers a layout without weight sliders.
                if (j < mWeightSliders.size())
                    mWeightSliders[j]->SnapMainValue(static_cast<float>(def.mWeights[j] - 1) * 0.2f);
            }
        }
        else
        {
            // While the plug-in loads a state or preset the weight parameters
            // arrive with it: the remembered custom weights must not overwrite them.
            const bool busy = GetParameterController(DataId()).IsBusy();
            for (std::size_t j = 0; j < 12; ++j)
            {
                if (mNoteButtons[j] != nullptr)
                    mNoteButtons[j]->SetToggleState(mNoteStates[j]);
                // Remembered weights run from 0 to 5, unlike the table's 1 to 6, so nothing is
                // subtracted here.
                if (j < mWeightSliders.size() && !busy)
                    mWeightSliders[j]->SnapMainValue(static_cast<float>(mWeights[j]) * 0.2f);
            }
        }
    }
    repaint();
}

// The null test keeps a null component from matching a slot that is not filled yet or was cleared
// by OnSmartComponentDeleted.
int Scales::NoteIndex(const SmartComponent* inComponent) const
{
    for (std::size_t i = 0; i < 12; ++i)
        if (mNoteButtons[i] != nullptr && mNoteButtons[i] == inComponent)
            return static_cast<int>(i);
    return -1;
}

int Scales::WeightIndex(const SmartComponent* inComponent) const
{
    for (std::size_t i = 0; i < mWeightSliders.size(); ++i)
        if (mWeightSliders[i] == inComponent)
            return static_cast<int>(i);
    return -1;
}

void Scales::UpdateWeight(int inIndex)
{
    SoftBar& bar = *mWeightSliders[static_cast<std::size_t>(inIndex)];
    const float value = bar.GetViewValue(bar.GetMainParamId());
    mWeights[static_cast<std::size_t>(inIndex)] =
        static_cast<std::uint8_t>(std::clamp(static_cast<int>(value * 6.0f), 0, 5));
}

void Scales::SendMask()
{
    int mask = 0;
    for (std::size_t i = 0; i < 12; ++i)
        if (mNoteStates[i])
            mask |= 1 << i;
    // The parameter takes a value from 0 to 1, so the mask is divided by its largest value: C, E
    // and G, mask 145, go out as about 0.0354.
    GetParameterController(DataId()).SetNormalizedValue(static_cast<float>(mask) / 4095.0f, true);
}

// Without a selector a note click changes just its own bit, and a click on a weight slider does
// nothing here. With a selector, a click on either kind of child switches to custom and stores the
// complete set of notes and weights.
void Scales::onSmartComponentClicked(SmartComponent* inComponent, const juce::MouseEvent& /*inEvent*/)
{
    const int note = NoteIndex(inComponent);
    const int weight = WeightIndex(inComponent);
    const int selector = SelectorId();
    if (note != -1 && selector == -1)
    {
        mNoteStates[static_cast<std::size_t>(note)] = mNoteButtons[static_cast<std::size_t>(note)]->GetToggleState();
        SendMask();
    }
    else if ((note != -1 || weight != -1) && selector != -1)
    {
        GetParameterController(selector).SetNormalizedValue(mCustomValue, false);
        // Choosing a named scale moves the buttons but not mNoteStates, so all twelve are read
        // back; updating only the clicked note would mix it with older custom notes.
        for (std::size_t i = 0; i < 12; ++i)
            if (mNoteButtons[i] != nullptr)
                mNoteStates[i] = mNoteButtons[i]->GetToggleState();
        for (std::size_t j = 0; j < mWeightSliders.size(); ++j)
            UpdateWeight(static_cast<int>(j));
        SendMask();
    }
}

// A drag on a weight slider only refreshes the remembered weight. A drag that starts on a note
// button paints that button's state onto the buttons it crosses, but only when no selector is
// bound.
void Scales::OnMouseDrag(SmartComponent* inComponent, const juce::MouseEvent& inEvent)
{
    if (const int weight = WeightIndex(inComponent); weight != -1)
    {
        UpdateWeight(weight);
        return;
    }
    const int note = NoteIndex(inComponent);
    if (note == -1 || SelectorId() != -1)
        return;
    // Drag events keep going to the component that was pressed, so the button now under the mouse
    // has to be looked up from the position.
    const juce::Point<int> at = inEvent.getEventRelativeTo(this).getPosition();
    auto* under = dynamic_cast<SmartComponent*>(getComponentAt(at));
    // The hit may be a part inside a button, so the search climbs until it meets a note button,
    // this widget or a parent of another type.
    while (under != nullptr && NoteIndex(under) == -1 && under != this)
        under = dynamic_cast<SmartComponent*>(under->getParentComponent());
    const int other = under != nullptr ? NoteIndex(under) : -1;
    if (other == -1 || other == note)
        return;
    const bool state = mNoteButtons[static_cast<std::size_t>(note)]->GetToggleState();
    // Skipping a button that already has the state avoids sending the mask again on each small
    // movement over it.
    if (mNoteButtons[static_cast<std::size_t>(other)]->GetToggleState() == state)
        return;
    mNoteStates[static_cast<std::size_t>(other)] = state;
    SendMask();
}

// One deleted child drops all twelve buttons and all sliders, not just its own entry. After that
// the index lookups return -1 and the loops in UpdateViewFromModel skip the missing children.
void Scales::OnSmartComponentDeleted(SmartComponent* /*inComponent*/)
{
    // The weight sliders are children that go with the rest: kept, a later
    // mask update would write into deleted sliders (a crash).
    mNoteButtons.fill(nullptr);
    mWeightSliders.clear();
}

// Has to run before a layout containing a "scales" node is built. The creator leaves the children
// flag as the builder set it.
void RegisterScalesWidget()
{
    UIBuilder::RegisterWidgetCreator("scales",
                                     [](UIBuilder& ioBuilder, const XmlNode& inNode, const std::string& inTitle,
                                        bool& /*ioChildren*/) { return Scales::Create(ioBuilder, inNode, inTitle); });
}

} // namespace Vorlake::JuceVorlakeLib
