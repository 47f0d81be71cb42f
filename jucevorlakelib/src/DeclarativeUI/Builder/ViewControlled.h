// The parameter side of widgets: the controller a widget holds per bound
// parameter, the list of bindings (IViewControlled) with its named signals and
// slots, and the record a widget node's parameter attributes are read into.
#pragma once

#include "DeclarativeUI/ParamList.h"
#include "DeclarativeUI/ParameterLookup.h"
#include "DeclarativeUI/SShared.h"
#include "DeclarativeUI/SignalSignatures.h"

#include "basictools/math/mapping/PotardMappingUtils.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IViewControlled;
class ParamTooltipManager;
class IMidiAssignmentManager;
struct MidiAssignable;

// A controller bound to one parameter, as widgets use it.
class IBoundParameterController : public IParameterController
{
public:
    virtual std::string GetTitle() const = 0;
    // The index of the engine parameter this parameter is bound to; -1 when
    // it is bound to none (a parameter of the plug-in's own).
    virtual int GetEngineParamIndex() const { return -1; }
    // A name shown for the parameter (a tooltip's) with each macro it names
    // ("Macro 1") read by the macro's own name; as given by default. The
    // tooltip lines pass their display name through it: once the user has
    // named a macro, its knob, the host and the macro panel show that name,
    // and a help bubble saying "Macro 1" would name a control by a label
    // seen nowhere else (a plainly wrong result).
    virtual std::string WithMacroNames(const std::string& inText) const { return inText; }
    // The name a list of parameters from all over the editor shows: the one
    // the host shows, with the parameter's group ("Op 1 Filter Frequency").
    virtual std::string GetFullTitle() const { return GetName(); }
    // Whether the parameter has a display name of its own, which the title
    // then shows instead of the parameter's name.
    virtual bool HasDisplayName() const { return false; }
    // The display name alone (the name used in logs and in the parameter
    // dump); empty when the parameter has none.
    virtual std::string GetDisplayName() const { return {}; }
    virtual float GetNormalizedValue() const = 0;
    // The value as a number to show: the item index of a stepped parameter
    // (0 for one without item names), else the plain value its mapping gives
    // (the normalised value without one).
    float GetDisplayValue() const
    {
        if (IsStepped())
            return static_cast<float>(GetDiscreteIndex());
        const MappingTools::ParamMapping* mapping = GetMapping();
        return mapping != nullptr ? mapping->ToValue(GetNormalizedValue()) : GetNormalizedValue();
    }
    virtual float GetDefaultNormalizedValue() const = 0;
    // Sets the value; with inNotify the change is announced to every view of
    // the parameter. False when the value could not be set.
    virtual bool SetNormalizedValue(float inValue, bool inNotify) = 0;
    virtual std::string GetValueText() const = 0;
    // The unit of the plain value ("Hz", "dB"); empty when it has none.
    virtual std::string GetUnit() const { return {}; }
    // The parameter's description text for help; empty when it has none.
    virtual std::string GetDescription() const { return {}; }
    virtual bool IsDiscrete() const { return GetDiscreteValueCount() > 0; }
    // Whether the value counts in steps (a list of choices) rather than
    // running continuously; by default, whether it has item names.
    virtual bool IsStepped() const { return IsDiscrete(); }
    // An edit gesture: the writes between BeginEdit and EndEdit reach the host
    // as one edit (a drag, a press). Calls nest; only the outer pair counts.
    // Each answers whether the controller took the call; one that refused a
    // BeginEdit is not sent the matching EndEdit.
    virtual bool BeginEdit() { return true; }
    virtual bool EndEdit() { return true; }
    // The mapping between the normalised and the plain value, with the
    // display precisions; null when the parameter has none.
    virtual const MappingTools::ParamMapping* GetMapping() const { return nullptr; }
    // Whether a reset to a default (a double click, a custom reset value) may
    // change the parameter; parameters that hold a choice the user must make
    // on purpose refuse.
    virtual bool AcceptsReset() const { return true; }
    // True while the plug-in is applying a change of its own to the parameters
    // (a preset or state being loaded): widgets that derive one parameter
    // from others leave them alone until it is done.
    virtual bool IsBusy() const { return false; }
    // The second busy query: another component's own busy state, forwarded
    // (one that applies a change of several parameters in turn); false when
    // there is none. Widgets skip their corrections while either holds.
    virtual bool IsForwardedBusy() const { return false; }
    // What the parameter can take part in: MIDI learn, macro mapping (two
    // flags) and the third assignment mode.
    virtual bool IsMidiAssignable() const { return true; }
    virtual bool IsMacroFlagA() const { return false; }
    virtual bool IsMacroAssignable() const { return false; }
    virtual bool IsThirdModeCapable() const { return false; }
    // The two macro-mode flags of the overlay as the macro assign mode sets
    // them now (first: the mode as this parameter takes it, second: the mode
    // is on), so that a widget built while it is on shows it at once.
    virtual std::pair<bool, bool> GetMacroModeFlags() const { return {false, false}; }
    // The learn state of the binding that shows this parameter, so the
    // parameter side can update its flags.
    virtual void SetMidiAssignable(MidiAssignable* /*inAssignable*/) {}
    // The first look at a press on a widget of this parameter: while MIDI
    // learn (or an assignment mode) is on, the press picks the parameter as
    // the learn target (a right press releases its assignment instead) and
    // is taken: true, and the widget ignores the press and its release.
    virtual bool OnMouseDown(bool /*inRightButton*/, bool /*inSwitchLearn*/) { return false; }
    // Whether a press OnMouseDown took stays away from the widget altogether;
    // a controller that only watches presses lets the widget act on them.
    virtual bool BlocksHandledClick() const { return true; }
    // Makes the parameter (or the macro parameter standing for it) the
    // target of MIDI learn, or releases it with inUnselect; inSwitchLearn
    // also turns learn mode on or off with it. False when nothing was done.
    virtual bool SelectForMidiAssignment(bool /*inUnselect*/, bool /*inSwitchLearn*/) { return false; }
    // A short text of the controller's own beside the value (the short
    // tooltip shows it); empty when it has none.
    virtual std::string GetAuxText() const { return {}; }
};

// The MIDI-learn state of one binding: who owns it, which parameter it stands
// for, what the parameter can take part in, which assignment modes are on and
// the controller it is assigned to. While a mode applies to it, the widget
// shows the assignment overlay and takes no click, drag or double click as an
// edit. The mode and target flags are set by the parameter side when the
// reserved learn parameters change (tests set them directly).
struct MidiAssignable
{
    // Takes its owner, its widget and its parameter; a null widget throws
    // "Cannot have a parent null".
    void Init(IMidiAssignmentManager* inOwner, SmartComponent* inComponent, int inParamId);

    IMidiAssignmentManager* mOwner = nullptr;
    SmartComponent* mComponent = nullptr;
    int mParamId = -1;

    bool mAssignable = false;
    bool mMacroFlagA = false;
    bool mMacroAssignable = false;
    bool mIsMacroTarget = false;
    bool mIsMacroMapped = false;
    bool mThirdModeCapable = false;
    bool mIsThirdModeTarget = false;
    bool mIsMidiLearnTarget = false;
    bool mMidiAssignModeOn = false;
    bool mMacroModeA = false;
    bool mMacroModeB = false;
    bool mThirdModeOn = false;
    // The parameter owns a macro or knob mapping and the mapping assign mode
    // is on: the widget is tinted so the user sees what drives something.
    bool mMappingOverlayOn = false;
    // The controller and channel of the parameter's assignment, -1 when none.
    int mController = -1;
    int mChannel = -1;

    // Binds the record to the parameter of inController (null: none): its
    // capabilities and the assignment of the current configuration; the
    // learn and macro targets are cleared.
    void UpdateFromParameter(IBoundParameterController* inController);
    // True when a click on the widget assigns instead of editing: a mode is
    // on that the parameter takes part in.
    bool IsLearning() const;
    // Switches MIDI assign mode for this binding and repaints.
    void SetLearning(bool inLearning);
    // Sets the controller and channel (a change published by the toolbar) and
    // repaints.
    void SetAssignment(int inController, int inChannel);
    // Whether the overlay shows: an assignment mode is on and the widget is
    // enabled (or reacts to the mouse while disabled).
    bool IsOverlayActive() const;
    // The learn or macro target gets a black frame round its tint.
    bool ShowsFrame() const { return mIsMidiLearnTarget || mIsMacroTarget; }
    // With the overlay active: draws the target's frame, leaves the overlay
    // colour as the current colour of ioGraphics (the widget then fills its
    // own shape with it) and answers true. Otherwise draws nothing.
    bool PaintAssignOverlay(juce::Graphics& ioGraphics) const;
    // Blue violet for an assigned parameter, red for an unassigned one, both
    // at alpha 128; transparent white while no mode applies.
    juce::Colour GetAssignOverlayColour() const;

    static constexpr juce::uint32 kAssignedColour = 0x808A2BE2u;
    static constexpr juce::uint32 kUnassignedColour = 0x80FF0000u;
    static constexpr juce::uint32 kInactiveColour = 0x00FFFFFFu;
    static constexpr juce::uint32 kMappingOwnerColour = 0x8000CED1u;
    static constexpr juce::uint32 kFrameColour = 0xFF000000u;
};

// Creates the controllers of the widgets' bindings.
class IViewControllerGenerator
{
public:
    virtual ~IViewControllerGenerator() = default;
    // Null when the parameter does not exist.
    virtual std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                            IViewControlled* inView) = 0;
    // Binds a controller this generator made to another parameter (-1
    // unbinds it), its registrations moving from the former id to the new
    // one; a null controller is ignored. False when the controller was left
    // as it was: the caller then makes a new one (a generator whose
    // controllers cannot move answers so for all).
    virtual bool ChangeParameterController(IBoundParameterController* /*ioController*/, int /*inParamId*/)
    {
        return false;
    }
};

// One line of a parameter tooltip: what the hover help shows of one parameter.
struct ParamTooltipInfo
{
    int mParamId = -1;
    std::string mName;
    std::string mValueText;
    // Transparent white: the display's own text colour.
    std::uint32_t mColour = 0x00FFFFFFu;
    // The line of the parameter being edited or pointed at; the popup shows
    // it rather than the first line.
    bool mHighlighted = false;
    int mValue = 0;
    std::string mNumericText;
    std::string mUnitText;
    // The parameter's internal name (its descriptor's).
    std::string mParamName;
};

struct ParamControllerEntry
{
    bool mActive = false;
    std::unique_ptr<IBoundParameterController> mController;
    MidiAssignable mMidiAssignable;
    int mParamId = -1;
};

// The widget's parameter binding. When built with its widget, it answers the
// widget's requests for the named parameter signals and slots that the
// widget does not register itself.
class IViewControlled : public ISignalSlotRegistration
{
public:
    IViewControlled(IViewControllerGenerator* inGenerator, const std::vector<int>& inParamIds,
                    SmartComponent* inComponent);
    // The same with the one-element list [inParamId].
    IViewControlled(IViewControllerGenerator* inGenerator, int inParamId, SmartComponent* inComponent);
    virtual ~IViewControlled();
    IViewControlled(const IViewControlled&) = delete;
    IViewControlled& operator=(const IViewControlled&) = delete;

    // Refreshes the view from the parameter's current value.
    virtual void UpdateViewFromModel(int inParamId) = 0;
    // A second normalised value to show for the parameter, reported by its
    // controller (negative: none); views that draw one override it.
    virtual void SetGhostValue(int /*inParamId*/, float /*inValue*/) {}
    // The index of the engine parameter the parameter's controller is bound
    // to, -1 when unbound (the current entry's for -1, as every per-parameter
    // read).
    virtual int GetParamProcessorIndex(int inParamId);
    // The per-parameter reads, from the controller GetParameterController
    // gives (they throw as it does). The base algorithms (tooltip lines, the
    // discrete checks and writes, the default of "ResetParam") read through
    // them, so a widget that describes a parameter its own way overrides them.
    virtual std::string GetParamName(int inParamId);
    virtual std::string GetParamTitle(int inParamId);
    // The parameter's value as its controller writes it (with its unit).
    virtual std::string GetParamValueText(int inParamId);
    virtual std::string GetParamAuxText(int inParamId);
    // The item names of a discrete parameter; empty when it has none.
    virtual std::vector<std::string> GetParamItemList(int inParamId);
    virtual float GetParamDefaultValue(int inParamId);
    virtual bool IsParamDiscrete(int inParamId);
    // The number of items (discrete values), 0 when it has none.
    virtual int GetParamNbItems(int inParamId);
    // Entry inIndex is now bound to inParamId.
    virtual void OnParameterMappingChanged(int /*inIndex*/, int /*inParamId*/) {}
    // What the parameter tooltip shows: by default one line for the first
    // bound entry (its name or the tooltip name, value text, colour, the
    // normalised value as numeric text, unit). Widgets describe more.
    virtual void GetParamsInfo(std::vector<ParamTooltipInfo>& ioList);
    // The same line with the parameter's description as its value text.
    virtual void GetParamsDescriptionInfo(std::vector<ParamTooltipInfo>& ioList);
    // The short form: the tooltip parameter's id, the display name and the
    // controller's auxiliary text, in the display's own colour.
    virtual void GetShortParamsInfo(std::vector<ParamTooltipInfo>& ioList);
    // The parameter whose value the tooltip reports; -1: the shown one.
    virtual int GetTooltipParamId() const { return -1; }
    // The tooltip name when one is set, else the parameter's title.
    virtual std::string GetDisplayName(int inParamId);
    // The display text of the parameter's value; by default its normalised
    // value with six decimals. Widgets that show a value their own way
    // override it.
    virtual std::string GetValueText(int inParamId);

    // Appends bindings; the first id that is not -1 starts active, the others
    // inactive; -1 makes an unbound entry.
    void InitParamController(const std::vector<int>& inParamIds);
    void ReplaceParamIds(const std::vector<int>& inParamIds);
    // Rebinds one entry (-1 unbinds it; an index outside the list does
    // nothing). The widget is not told: a caller that rebinds several
    // entries tells it once they all stand (RecomputeHasController, then
    // RefreshAllParams), so it never shows a half rebound list.
    void SetParamIdAtIndex(int inIndex, int inParamId);
    // One entry rebound and the widget told ("SetParamIdForIndex"):
    // SetParamIdAtIndex, whether the binding has a controller, then
    // OnParameterMappingChanged and UpdateViewFromModel with the new id.
    void SetParamIdForIndex(int inIndex, int inParamId);
    // Whether some entry has a controller, after entries were rebound.
    void RecomputeHasController();
    // Makes entry inIndex (clamped to the list) the current one: the
    // per-parameter reads and writes serve it, and it alone is active.
    void SwitchParam(int inIndex);
    // Sets the entry's active flag (inValue > 0); once an entry is current,
    // the first active entry becomes the current one.
    void SetEntryActive(int inIndex, int inValue);
    // Tells the widget of every binding again after they were rebound:
    // OnParameterMappingChanged per bound entry, then a refresh per id in
    // ascending order.
    void RefreshAllParams();

    // The current entry's controller when one is switched to, else the first
    // entry's (-1) or the first with that id; throws when there is none.
    IBoundParameterController& GetParameterController(int inParamId);
    // The controller GetParameterController gives, null when that entry is
    // unbound or missing; outId is the id looked for.
    IBoundParameterController* FindParameterController(int inParamId, int& outId);
    // The controller of entry inIndex, whichever entry is current; throws
    // when the index is outside the list or the entry is unbound.
    IBoundParameterController& GetParameterControllerChecked(std::size_t inIndex);
    // -1 (with an error line) outside the list.
    int GetParamIdFromIdx(int inIndex) const;
    int GetParamIdFromIdx(std::size_t inIndex) const;
    // The index of the first entry bound to inParamId; -1 (with an error
    // line) when none is.
    int GetParamIdxFromId(int inParamId) const;
    // The item count of a parameter that must be discrete; throws when it
    // is not, or (with inExpected) when its count differs.
    int CheckDiscreteParameter(int inParamId);
    int CheckDiscreteValueCount(int inParamId, int inExpected);

    // The names, value texts and normalised values of the active bound
    // entries, in list order.
    virtual std::vector<std::string> GetActiveParamNames() const;
    virtual std::vector<std::string> GetActiveParamValueTexts() const;
    virtual std::vector<float> GetActiveParamValues() const;

    virtual void SetActiveParamsValue(float inValue, bool inNotify);
    // The same value on every bound entry, active or not.
    void SetAllParamValues(float inValue, bool inNotify);
    // The byte block of every active bound entry (data parameters only).
    virtual void SetActiveParamsBytes(const void* inData, std::size_t inSize, bool inNotify);
    // The byte block of one parameter; false when it holds none.
    virtual bool SetParamBytes(int inParamId, const void* inData, std::size_t inSize, bool inNotify);
    // A text in the parameter's fixed byte block: cut to the block's size or
    // padded with zero bytes up to it.
    virtual void SetParamString(int inParamId, const std::string& inText, bool inNotify);
    // Every bound entry, active or not, goes to its own default.
    virtual void ResetAllParamsToDefault(bool inNotify);
    // Opens or closes an edit gesture on every active bound entry (with
    // inAllBound, on every bound entry: widgets that write each parameter by id).
    void BeginEditOfActiveParams(bool inAllBound = false);
    // Opens an edit gesture on the controller that writes of inParamId reach
    // (the one GetParameterController gives); nothing when none is bound.
    // EndEditOfActiveParams closes it like any other.
    void BeginEditOfParam(int inParamId);
    void EndEditOfActiveParams();
    // The controller a single-value widget shows and edits: the current entry's
    // once one is switched to, else the first active entry that is bound, else
    // the first bound entry; null when nothing is bound. Unlike
    // GetParameterController(-1) it never lands on an unbound first entry.
    IBoundParameterController* GetShownController();
    // The index is clamped to the parameter's items, so a stale index from a
    // signal never sends a value outside 0..1. Both give the set-value result.
    virtual bool SetParamDiscreteIndex(int inParamId, int inIndex, bool inNotify);
    virtual bool SetParamNormalizedValue(int inParamId, float inValue, bool inNotify);

    const std::vector<ParamControllerEntry>& GetEntries() const { return mEntries; }
    // The MIDI-learn state of the entry a single-value widget shows and edits
    // (as GetShownController picks it); null when nothing is bound.
    MidiAssignable* GetMidiAssignable();
    // The MIDI-learn state of the first entry bound to inParamId, else of the
    // first entry. Null, never an exception, for an empty list: every caller
    // is paint or mouse code that draws or skips an overlay, and a throw
    // there would escape a paint call and end the host.
    MidiAssignable* GetMidiAssignable(int inParamId);
    // The MIDI-learn state of entry inIndex of the list (null outside it), for
    // callers that walk the entries.
    MidiAssignable* GetMidiAssignableAt(std::size_t inIndex);
    bool HasController() const { return mHasController; }
    // The widget is a graphical control (a knob, fader or bar drawn for its
    // value) rather than a number to type in.
    void SetGraphicalControl(bool inGraphical) { mGraphicalControl = inGraphical; }
    bool IsGraphicalControl() const { return mGraphicalControl; }
    // Offers a press to the controller of the shown entry (inIndex -1) or of
    // entry inIndex: true when MIDI learn or an assignment mode takes it (the
    // controller picked its parameter, or the binding is learning), and the
    // widget then ignores the press and the release that follows.
    bool OfferPressToController(bool inRightButton, int inIndex = -1);

    // Gives every bound entry's MIDI-learn state its owner (the MIDI
    // assignment manager) and component; a bound entry without component
    // throws "Cannot have a parent null".
    void InitMidiAssignables(IMidiAssignmentManager* inOwner, SmartComponent* inComponent);
    // Undoes what the build registered for the widget: its bound parameters
    // leave MIDI learn and the widget leaves the parameter tooltip managers
    // that map it to this binding. For widgets whose component is still whole
    // when they call it (from their own destructor): the managers outlive the
    // widget and would otherwise call into a freed component.
    void ReleaseRegistrations();
    // The MIDI-learn owner (the builder's manager) is going before the widget:
    // the bindings leave it now and never call it again.
    void DetachMidiAssignmentOwner();
    // The same for every widget of a tree: the editor's widgets outlive the
    // builder whose manager their bindings name.
    static void DetachMidiAssignmentOwners(juce::Component& ioTree);
    // The controller that stands for the widget in MIDI learn (a previous one
    // goes); null when the parameter does not exist.
    void SetMacroParameter(int inParamId);
    IBoundParameterController* GetMacroController() const { return mMacroController.get(); }
    SmartComponent* GetViewComponent() const { return mComponent; }

    // The binding's edit flag, set by default. An action that drives the
    // widget on the user's behalf (a sweep across a row of sliders) clears it
    // while it does so and sets it again when the gesture ends, so that
    // whoever asks can tell the user's own edits from the driven ones.
    void SetEditFlag(bool inEdit) { mEditFlag = inEdit; }
    bool GetEditFlag() const { return mEditFlag; }

    // Registers the named slots and signals of a parameter-bound widget in the
    // widget's registries.
    void RegisterNamedSlots(Slots& ioSlots);
    void RegisterNamedSignals(Signals& ioSignals);
    // One of them by name; false for a name that is none of them, or without
    // a widget.
    bool CreateSignal(SmartComponent& ioComponent, const std::string& inName) override;
    bool CreateSlot(SmartComponent& ioComponent, const std::string& inName) override;
    // Emits the value signals for a shown value; inWithIndex adds the index
    // signal of a discrete parameter after them.
    void EmitValueSignals(int inParamId, float inNormalized, bool inWithIndex = true);
    // Emits "ParameterValueChanged" alone: the value a view now shows.
    void EmitShownValue(float inNormalized) { mValueChanged(static_cast<double>(inNormalized)); }
    // Emits "DiscreteParameterValueChanged" alone, for widgets that announce
    // an index of their own (an edited point number).
    void EmitDiscreteValueChanged(int inIndex) { mDiscreteValueChanged(inIndex); }
    // Emits "ParameterValueChangedWithParamId" alone: the edit signal of a
    // widget that writes several parameters and announces its edited point
    // through "DiscreteParameterValueChanged".
    void EmitValueChangedWithId(int inParamId, float inNormalized) { mValueChangedWithId(inParamId, inNormalized); }

    std::string mTooltipName;
    // Whether the parameter tooltip shows at all.
    bool mTooltipShown = true;
    bool mTooltipPopup = false;
    bool mTooltipShowsParamText = true;
    std::uint32_t mTooltipColour = 0x00FFFFFF;

protected:
    IViewControllerGenerator* mGenerator;
    SmartComponent* mComponent;

private:
    // Once an entry is current, the first active entry becomes it (with a
    // refresh); nothing while no entry was ever switched to.
    void FollowFirstActiveEntry();
    // The entry the tooltip describes: the current one once switched, else
    // the first bound one; null when that has no controller.
    const ParamControllerEntry* TooltipEntry() const;
    // The entry whose value the tooltip reports beside inShown: the bound
    // entry of GetTooltipParamId when the widget names one, else inShown.
    const ParamControllerEntry* TooltipValueEntry(const ParamControllerEntry& inShown) const;
    template <typename Read>
    auto ReadActiveEntries(Read inRead) const;
    bool RegisterNamedSlot(Slots& ioSlots, std::string_view inName);
    bool RegisterNamedSignal(Signals& ioSignals, std::string_view inName);
    // The entry's learn record, joined to the component, parameter and MIDI
    // assignment manager on first use.
    MidiAssignable* PrepareMidiAssignable(ParamControllerEntry& ioEntry);

    int mCurrentIndex = -1;
    std::vector<ParamControllerEntry> mEntries;
    // Per open gesture, the controllers it began (a controller replaced since
    // is simply not ended: it was destroyed with its gesture).
    std::vector<std::vector<IBoundParameterController*>> mOpenGestures;
    bool mHasController = false;
    bool mGraphicalControl = false;
    bool mEditFlag = true;
    std::unique_ptr<IBoundParameterController> mMacroController;
    SignalOf<void(double)> mValueChanged;
    SignalOf<void(int, float)> mValueChangedWithId;
    SignalOf<void(int)> mDiscreteValueChanged;
};

// Opens an edit gesture on the active entries for the lifetime of the object.
class ScopedEditGesture
{
public:
    explicit ScopedEditGesture(IViewControlled& ioView, bool inAllBound = false) : mView(ioView)
    {
        mView.BeginEditOfActiveParams(inAllBound);
    }
    ~ScopedEditGesture() { mView.EndEditOfActiveParams(); }
    ScopedEditGesture(const ScopedEditGesture&) = delete;
    ScopedEditGesture& operator=(const ScopedEditGesture&) = delete;

private:
    IViewControlled& mView;
};

struct ParamAttribute
{
    std::string mParamName;
    int mParamId = -1;
    bool mInternal = false;
};

struct ParametersAttributes : ParamAttribute
{
    std::vector<int> mParamIds;
    std::vector<std::string> mTitles;
    // The parameters' names as the file writes them, one per entry of mParamIds.
    std::vector<std::string> mParamNames;
    bool mParamTooltip = true;
    int mParamTooltipPopup = 2;
    bool mParamTooltipDesc = true;
    // The node has its own "param", whether or not the name resolved.
    bool mHasMainParam = false;

    // The list a widget is built with: the main parameter first.
    std::vector<int> IdsWithMainFirst() const;
    // The same insertion on the record itself: the main id in front of the
    // list, also when it is -1 (a "param" that resolves to nothing stays an
    // unbound first entry instead of the list's first parameter taking its
    // place), with an empty title in front of mTitles so that titles stay
    // lined up with the ids.
    void PutMainFirst();
    // Whether the record names any parameter: its own "param" or an entry of
    // the list (template-expanded children included), resolved or not.
    bool NamesParameters() const { return mHasMainParam || !mParamIds.empty(); }
};

// Binds parameters to a widget's fixed, named slots: the titles of the node's
// parameter list name the slots; entry index = slot index, -1 for a slot the
// file leaves unbound.
class ViewControlledWithParamList : public IViewControlledWithParamList, public IViewControlled
{
public:
    ViewControlledWithParamList(IViewControllerGenerator* inGenerator, SmartComponent* inComponent,
                                const std::vector<std::string>& inSlotNames, const ParametersAttributes& inRecord);
    static std::vector<int> BuildParamList(const SmartComponent* inComponent, std::size_t inCount,
                                           const std::vector<std::string>& inSlotNames, const std::vector<int>& inIds,
                                           const std::vector<std::string>& inTitles);
    void OnParameterMappingChanged(int inIndex, int inParamId) override;
};

// Whether the node names parameters at all (param, multi-param or a
// multiple_params / params child).
bool HasParameterAttributes(const XmlNode* inNode, const SShared& inShared);

int ResolveParamId(std::string_view inNodeLabel, SShared& ioShared, const std::string& inName, bool& ioInternal);
ParamAttribute ReadParamAttribute(const XmlNode* inNode, std::string_view inNodeLabel, const XmlAttribute* inAttribute,
                                  SShared& ioShared);
ParametersAttributes ReadParametersAttributes(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared);

// After a parameter widget is made: the node's list replaces the widget's
// bindings when inReplaceList is set (widgets that were built from the list
// pass false), then "macro-param-id", "param-tooltip-name" and
// "param-tooltip-color" are applied to the view.
void InitViewControlledFromNode(const XmlNode* inNode, std::string_view inNodeLabel, SShared& ioShared,
                                const ParametersAttributes& inRecord, IViewControlled& ioView, bool inReplaceList);
// The tooltip options of the record; the component joins the parameter
// tooltip manager once (nothing at all without a manager or with
// param-tooltip="0").
void ApplyParamDisplayOptions(SmartComponent* inComponent, IViewControlled& ioView,
                              ParamTooltipManager* inTooltipManager, const ParametersAttributes& inRecord);
// The build's own MIDI assignment manager and parameter tooltip manager (null
// outside a builder, or when the GUI file makes none).
IMidiAssignmentManager* BuildMidiAssignmentManager(const SShared& inShared);
ParamTooltipManager* BuildParamTooltipManager(const SShared& inShared);
// What a creator does after constructing a parameter widget from the node:
// InitViewControlledFromNode, InitMidiAssignables, then ApplyParamDisplayOptions
// with the build's tooltip manager.
void BindParameterWidget(const XmlNode& inNode, std::string_view inNodeLabel, SShared& ioShared,
                         const ParametersAttributes& inRecord, SmartComponent& ioComponent, IViewControlled& ioView,
                         bool inReplaceList);
// BindParameterWidget, then one refresh from the first binding.
void FinishParameterWidget(const XmlNode& inNode, std::string_view inNodeLabel, SShared& ioShared,
                           const ParametersAttributes& inRecord, SmartComponent& ioComponent, IViewControlled& ioView,
                           bool inReplaceList);

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
