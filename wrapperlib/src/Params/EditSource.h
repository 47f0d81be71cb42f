// Where a parameter edit comes from. Every edit carries a source; the edit
// pipeline (BaseController::performEdit), the parameters' listeners and the
// undo recording decide by it what the edit marks, notifies, records, maps and
// forwards. 0 to 12 are fixed here; every behaviour object that edits
// parameters (a forcer, a proxy) takes a number of its own from
// kFirstBehaviourSource on, so that it recognises its own edits.
#pragma once

#include <cstdint>

namespace Vorlake::WrapperLib
{

enum EditSource : std::uint32_t
{
    kSourceHost = 0,            // a value change from the host
    kSourceStateApplying = 1,   // a host state being applied: set quietly
    kSourceInternal = 2,        // the controller's own change (encoders, note reset, loads)
    kSourceEngine = 3,          // a value reported back by the engine
    kSourcePresetApplying = 4,  // a preset being applied: set quietly
    kSourceMidiController = 5,  // an assigned MIDI controller
    kSourceTakeoverPreview = 6, // previewed, never stored
    kSourceOutputMidiRelay = 7, // a value the audio thread queued for the hardware, relayed by its sender
    kSourcePresetLoading = 8,   // the preset-loading marker
    kSourceMappedEdit = 9,      // a macro mapping writing its targets
    kSourceGesture = 10,        // a complete gesture (begin, perform, end reported to the host)
    kSourceEditor = 11,         // the editor's controls
    kSourceNrpn = 12,           // NRPN/RPN
    kFirstBehaviourSource = 13,
};

// Sources whose edits neither mark the preset modified, nor enter the undo
// history, nor drive the macro mappings: values being put back, not edited.
constexpr bool IsQuietSource(std::uint32_t inSource)
{
    return inSource == kSourceStateApplying || inSource == kSourcePresetApplying || inSource == kSourcePresetLoading;
}

// Sources that come from the host itself (a value change, a state): the host
// already knows the value, so it is not reported back.
constexpr bool IsHostSource(std::uint32_t inSource)
{
    return inSource == kSourceHost || inSource == kSourceStateApplying;
}

// Sources that set a value without telling the parameter's listeners.
constexpr bool SetsWithoutListeners(std::uint32_t inSource)
{
    return inSource == kSourceStateApplying || inSource == kSourcePresetApplying;
}

// The user's own hands: the editor, NRPN/RPN and every behaviour object.
constexpr bool IsUserInterfaceSource(std::uint32_t inSource)
{
    return inSource >= kSourceEditor;
}

// Sources whose edits go on to the engine (or the host) once the controller is ready.
constexpr bool IsForwardedSource(std::uint32_t inSource)
{
    return inSource >= kSourceMappedEdit || inSource == kSourceInternal;
}

} // namespace Vorlake::WrapperLib
