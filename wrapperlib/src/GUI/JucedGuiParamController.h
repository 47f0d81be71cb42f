// The binding between one widget (or widget-less action) and one parameter of
// the controller: widgets read values and texts through it and write their
// edits through it as complete host gestures; the controller's change
// notifications come back through it to the widget.
#pragma once

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "DeclarativeUI/Builder/ViewControlled.h"
#include "Macros/ParamMappingMgr.h"
#include "Params/BaseParameter.h"
#include "actions/MiniPresetManager.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vorlake::WrapperLib
{

class BaseController;

class JucedGuiParamController : public GuiParamController,
                                public JuceVorlakeLib::DeclarativeUI::IBoundParameterController,
                                public JuceVorlakeLib::DeclarativeUI::IDataParameterController,
                                public JuceVorlakeLib::IParameterDescriptionFlags,
                                public IMappedControl
{
public:
    JucedGuiParamController(BaseController& ioController, std::uint32_t inParamId,
                            JuceVorlakeLib::DeclarativeUI::SmartComponent* inComponent,
                            JuceVorlakeLib::DeclarativeUI::IViewControlled* inView);
    ~JucedGuiParamController() override;

    // Binds the controller to another parameter (kNoParamId unbinds it): its
    // registrations move from the former id to the new one, and an open
    // gesture on the former one is closed.
    void Rebind(std::uint32_t inParamId);
    // The builders' rebinding: false, leaving the controller as it was, for
    // another kind of controller or an id the slot has no parameter for.
    static bool RebindController(JuceVorlakeLib::DeclarativeUI::IBoundParameterController* ioController, int inParamId);

    // -- Widget side ---------------------------------------------------------------------
    std::string GetName() const override;
    std::string GetTitle() const override;
    // From the descriptor (through the slot's descriptor set for a
    // slot-qualified id); -1 when unbound or when no descriptor has the id.
    int GetEngineParamIndex() const override;
    std::string WithMacroNames(const std::string& inText) const override;
    std::string GetFullTitle() const override;
    bool HasDisplayName() const override;
    std::string GetDisplayName() const override;
    int GetDiscreteValueCount() const override;
    // The description's list flag: a list parameter counts in steps, also
    // while its item list is empty.
    bool IsStepped() const override;
    int GetDiscreteIndex() const override;
    std::vector<std::string> GetDiscreteValueNames() const override;
    float GetNormalizedValue() const override;
    // The parameter object's default: an action may have changed it.
    float GetDefaultNormalizedValue() const override;
    // A widget edit: begin, perform and end edit reach the host and the
    // parameter's other views follow; inNotify refreshes this widget too.
    // False when the value could not be set.
    bool SetNormalizedValue(float inValue, bool inNotify) override;
    std::string GetValueText() const override;
    std::string GetUnit() const override;
    // A widget's gesture (a drag, a press): one begin and one end edit reach
    // the host around all the writes in between. Both take every call: true.
    bool BeginEdit() override;
    bool EndEdit() override;
    const MappingTools::ParamMapping* GetMapping() const override;
    // From the description: MIDI learn may take the parameter ("midiassignable");
    // it drives macro mappings (a macro, a knob); a macro may take it (a host
    // parameter that hosts automate, with fewer than two storage slots of its
    // own); a held part button transfers it to the other part.
    bool IsMidiAssignable() const override;
    bool IsMacroFlagA() const override;
    bool IsMacroAssignable() const override;
    std::pair<bool, bool> GetMacroModeFlags() const override;
    bool IsThirdModeCapable() const override;
    // The controller's last selected parameter: the view's macro parameter
    // when it has one (nothing while macro mapping mode is on), else this one.
    bool SelectForMidiAssignment(bool inUnselect, bool inSwitchLearn) override;
    // MIDI learn is on and this parameter is the one it assigns next.
    bool IsCurrentMidiLearnTarget() const;
    // The description's "resetable" flag decides whether widgets may reset it.
    bool AcceptsReset() const override;
    // True while the controller applies a preset, a state or its initial values.
    bool IsBusy() const override;
    // A press while MIDI learn is on makes this parameter the learn target
    // (a right press removes its assignment) and is taken, except on the
    // learn switch itself; while the macro mapping mode is on, a press on a
    // parameter a macro may take picks it as the macro's target.
    bool OnMouseDown(bool inRightButton, bool inSwitchLearn) override;
    // From the description's flags: the data block holds a sample path; the
    // parameter goes back to its default before a mini preset is loaded; it is
    // saved with the state or the presets, or never kept out of them.
    bool IsPathData() const override;
    bool IsResetBeforeLoad() const override;
    bool IsStorable() const override;
    // The description's reset value.
    std::optional<float> GetResetValue() const override;
    // The byte block of a data parameter (a routing matrix, curve points);
    // none for a plain value. A write is an edit like a value's; false (and
    // logged) for a parameter without a block, or when the set failed.
    std::size_t GetDataSize() const override;
    bool IsDataParameter() const override;
    // The description's "stream" attribute.
    bool IsStreamData() const override;
    std::vector<std::uint8_t> GetData() const override;
    bool SetData(const void* inData, std::size_t inSize, bool inNotify) override;

    // -- Controller side -----------------------------------------------------------------
    // May arrive on any thread: off the message thread only the id travels,
    // and the widget is refreshed on the message thread if it still exists.
    void OnParamChanged(const ParamValue* inValue, std::uint32_t inOrigin) override;
    void ForwardChange();
    // A value announced without being stored (a hardware controller taking
    // the parameter over): the widget shows it as its ghost value.
    void OnParamAnnounced(const ParamValue* inValue) override;
    // Besides the bound parameter, the assignment records of MIDI learn and of
    // the macros, which the widget's assignment display shows.
    void ParamChangedNotification(std::uint32_t inParamId, const ParamValue* inValue, std::uint32_t inOrigin) override;

    // The mapping assign mode marks the widget of a parameter that owns a mapping.
    void ShowMappingOverlay(bool inShow) override;

    // A continuous value's text from its bare number and the unit text:
    // "s-ms", "ms-s" and "Hz-kHz" pick the unit by size (with optional
    // "prec-" digits), any other unit is appended after a space.
    static std::string FormatUnitValue(const std::string& inBare, const std::string& inUnit);

private:
    // The listeners and the mapping registration the bound parameter takes
    // (none while unbound), and their removal.
    void TakeRegistrations();
    void ReleaseRegistrations();
    // Opens the host's edit of a gesture that has not written a value yet.
    void OpenPendingGesture();
    // Performs the widget's edit; its echo is not handed back to the widget.
    bool PerformOwnEdit(const ParamValue& inValue);
    // The edit of SetNormalizedValue and SetData: the set-value result.
    bool SetOwnValue(const ParamValue& inValue, bool inNotify);
    // A MIDI (inMidi) or macro assignment record: read only by a binding
    // that has an overlay, once its size is right.
    void OnAssignmentRecord(bool inMidi, const ParamValue& inValue);
    void OnMidiAssignmentRecord(JuceVorlakeLib::DeclarativeUI::MidiAssignable& ioAssignable,
                                const std::uint8_t* inBytes);
    void OnMacroAssignmentRecord(const JuceVorlakeLib::DeclarativeUI::MidiAssignable& inAssignable,
                                 const std::uint8_t* inBytes);
    // "MIDI Assign" switched (inModeChanged) or the learn target moved: the
    // widget's learn overlay follows.
    void OnLearnStateChanged(bool inModeChanged, float inValue);
    // The macro assign mode ("MapAssignModeOn"), its target
    // ("CurrentMapAssignTargetParamId") or the part transfer mode
    // ("ParamTransferAssignModeOn") changed: the overlay follows.
    void OnAssignModeChanged(std::uint32_t inParamId, float inValue);
    // The macro this parameter drives through its knobs, when it drives one.
    std::optional<std::int32_t> MappedMacro() const;
    // What a press or a selection for assignment answers once the parameter
    // is selected: taken while MIDI learn picks a target or while macros are
    // assigned to a parameter that takes one.
    bool TakesAssignmentPress(bool inMacroMode) const;
    // The overlay's two macro-mode flags with the assign mode on or off.
    std::pair<bool, bool> MacroModeFlags(bool inModeOn) const;
    static bool ShowsMacros(const JuceVorlakeLib::DeclarativeUI::MidiAssignable* inAssignable);
    // Sets an overlay flag of the widget and repaints when it changed.
    void SetOverlayFlag(bool JuceVorlakeLib::DeclarativeUI::MidiAssignable::*inFlag, bool inValue);
    // The learn state of this binding's entry in its widget; null without widget.
    JuceVorlakeLib::DeclarativeUI::MidiAssignable* OwnMidiAssignable() const;
    // Runs inChange on the message thread: at once there, else posted while this binding lives.
    template <class Change>
    void RunOnMessageThread(Change&& inChange);

    BaseController& mController;
    JuceVorlakeLib::DeclarativeUI::SmartComponent* mComponent;
    JuceVorlakeLib::DeclarativeUI::IViewControlled* mView;
    std::shared_ptr<std::atomic<bool>> mAlive;
    int mGestureDepth = 0;
    // Whether the open gesture has reached the host (at its first value).
    bool mGestureOpenInHost = false;
    bool mMappedControlRegistered = false;
    // The value this binding is writing, while the write runs.
    std::optional<ParamValue> mOwnWrite;
    std::optional<std::uint32_t> mMidiAssignmentId;
    std::optional<std::uint32_t> mMacroAssignmentId;
    std::optional<std::uint32_t> mMidiAssignId;
    std::optional<std::uint32_t> mLearnTargetId;
    std::optional<std::uint32_t> mMapAssignModeId;
    std::optional<std::uint32_t> mMapAssignTargetId;
    std::optional<std::uint32_t> mTransferModeId;
    // The name parameters of the macros the parameter's items name: a
    // rename is shown at once.
    std::vector<std::uint32_t> mMacroNameIds;
};

} // namespace Vorlake::WrapperLib
