// Checks of user-typed names (configs, banks) that later become file names,
// and of attribute texts that must be plain decimal integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Vorlake::JuceVorlakeLib
{

// The characters users may type in names of presets and banks.
inline constexpr const char* kFileNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";
// True when the name is acceptable (outMessage untouched); else false with the
// message to show. Lengths count bytes of the UTF-8 text.
bool ValidateName(const std::string& inName, int inMaxLength, std::string& outMessage);

// -- Names that become file and folder names (presets, banks, playlists, songs, tags) --
// 0 valid, 1 empty, 2 a blank at an end, 3 a dot at an end, 4 a name the
// system reserves (CON, LPT1, ...), 6 a name that would not stay one entry of
// its folder (see IsUnsafePathName). Callers add 5 (already exists).
std::int32_t CheckNameValidity(const std::string& inName);
// The message of a code for a kind of name ("preset", "bank"); "" for 0 and
// "This <kind> name is not allowed." for codes above 5 and negative ones.
std::string GetNameValidityMessage(const std::string& inKind, std::int32_t inCode);
// The refusal of a name of a kind ("Playlist") that becomes a file name with
// up to inMaxBytes bytes of its own: GetNameValidityMessage of its
// CheckNameValidity code, or a message saying how long it may be; "" when
// the name is accepted.
std::string NameRefusal(const std::string& inKind, const std::string& inName, std::size_t inMaxBytes);
// The longest name (in bytes) whose file "<name><inExtension>" the atomic
// writer can still make on the file systems here (255 bytes a name).
std::size_t MaxNameBytesWithExtension(std::string_view inExtension);
// A name that cannot serve as one entry of a folder: a path separator, a drive
// or stream colon, a control character (NUL included), or only dots.
bool IsUnsafePathName(const std::string& inName);
// True when the two names are one entry of a folder on the product's platform,
// whose file systems ignore the case of (ASCII) letters.
bool IsSameEntryName(std::string_view inA, std::string_view inB);
// inRoot / inName when the name is valid (CheckNameValidity 0), so the result
// is one entry directly inside the root; nothing otherwise.
std::optional<std::filesystem::path> SafeJoinUnder(const std::filesystem::path& inRoot, const std::string& inName);
// The form preset file paths are stored and compared in: resolved (canonical:
// the file must exist; else only its existing leading part), forward slashes,
// an upper-case drive letter. The given path when it cannot be resolved; never throws.
std::string NormalizePresetPath(const std::wstring& inPath, bool inCanonical);
// The same for a path held as the system's bytes (no text conversion on the way).
std::string NormalizePresetPath(const std::filesystem::path& inPath, bool inCanonical);
// The path of a data file of the presets root (a tag or playlist file): its
// folder resolved as above (a linked folder is followed), the file's own name
// kept, so a link at the file's place is never followed by its writer.
std::string NormalizeDataFilePath(const std::filesystem::path& inPath);

// True for a non-empty text that is a whole base-10 integer with an optional sign.
bool IsIntegerText(const std::string& inText);
} // namespace Vorlake::JuceVorlakeLib
