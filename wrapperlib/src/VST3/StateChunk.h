// The plug-in's state chunk: the text archive of one PresetData, the same bytes
// for component and controller state, with no framing of our own. These
// helpers write it into a host stream, recognise it in streams that carry
// something in front of it (or a VST 2 wrapper state around it) and write the
// diagnostic dumps of the "state" log category.
#pragma once

#include "Preset/PresetData.h"
#include "platform/vst3/ibstream.h"

#include <string>
#include <string_view>

namespace Vorlake::WrapperLib
{

// What every state chunk begins with (the archive signature and blank, without
// the library version that follows).
inline constexpr std::string_view kStateArchiveSignature = "22 serialization::archive";

// Data keys the state adds to the preset for editor and browser context. They
// are taken out again when the state is applied and never stored in presets.
inline constexpr const char* kStateKeyModified = "__STATE__RESERVED__MODIFIED";
inline constexpr const char* kStateKeyLiked = "__STATE__RESERVED__LIKED";
inline constexpr const char* kStateKeyPlaylist = "__STATE__RESERVED__PL";
inline constexpr const char* kStateKeyPlaylistUuid = "__STATE__RESERVED__PL__UUID";
inline constexpr const char* kStateKeyStageView = "__STATE__RESERVED__STAGE_VIEW";
inline constexpr const char* kStateKeyMidiConfig = "__STATE__RESERVED__MIDICONFIG";

// Serialises the preset and writes it with one write call. A short write is
// logged ("error while writing in IBstream") and answered false.
bool WriteStateToStream(Steinberg::IBStream* ioStream, const JuceVorlakeLib::PresetData& inPreset);

// Reads everything from the stream's position to its end and parses it as the
// archive of one preset into outPreset. A short read is logged and parsing
// goes on with what was read. Throws what the archive reader throws.
void ReadStateFromStream(Steinberg::IBStream* ioStream, JuceVorlakeLib::PresetData& outPreset);

// Whether more than the signature's length remains and it begins with the
// signature. The position is left where it was.
bool StreamStartsWithArchiveSignature(Steinberg::IBStream* ioStream);

// Moves the position to the archive inside the rest of the stream: to the only
// occurrence of the signature, to the second when there are several (an
// earlier, broken copy in front of a complete one), or nowhere when there is
// none (logged "No VST3 State found in IBstream"). Returns the offset moved by.
Steinberg::int64 SeekToArchiveSignature(Steinberg::IBStream* ioStream);

// The common reader of component and controller states. Result codes:
// kResultOk: outPreset holds the state, marked as coming from a state
//   (identity run-time flag set, its instrument version in the run-time text,
//   change flags clear) and upgraded to the current version;
// kInvalidArgument: no stream, or nothing to read;
// kResultFalse: a VST 2 wrapper state without chunk, or bytes that do not hold
//   a complete archive (garbage, truncated or half-written). outPreset is then
//   left exactly as it was: a broken state never replaces a good one.
Steinberg::tresult ReadStateChunk(Steinberg::IBStream* ioStream, JuceVorlakeLib::PresetData& outPreset);

// Whether the "state" log category is enabled at debug level (the dumps are
// written only then).
bool IsStateDumpEnabled();
// Copies the stream's bytes from its position to the end into the file
// (resources folder)/inFileName and puts the position back.
void WriteStateStreamDump(Steinberg::IBStream* ioStream, const std::string& inFileName);
// Writes the preset as a text archive into (resources folder)/inFileName.
void WriteStateArchiveDump(const JuceVorlakeLib::PresetData& inPreset, const std::string& inFileName);

} // namespace Vorlake::WrapperLib
