// The comments file of the sound-design imports, read without a controller:
// its lines and where their presets are. Depends on nothing but the standard
// library (so that its fuzz target builds alone).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

struct CommentLine
{
    // The preset path relative to the presets root, as the line gives it.
    std::string mPath;
    std::string mComment;
};

// Splits a line at its first comma or semicolon; a comment of two or more
// characters wrapped in double quotes loses them. Nothing without a separator.
std::optional<CommentLine> SplitCommentLine(std::string_view inLine);
// The lines of a comments file: split at line feeds (a carriage return before
// one is dropped); a line feed at the very end starts no line.
std::vector<std::string> SplitCommentFileLines(std::string_view inText);
// inRoot / inRelative resolved lexically, when it names an entry inside the
// root, also once the links on its way are followed; nothing for an absolute
// path or one that leads out of the root (by "..", or by a link inside it).
std::optional<std::filesystem::path> ResolveInsideRoot(const std::filesystem::path& inRoot,
                                                       const std::string& inRelative);
// inRoot / inRelative resolved lexically, when it names an entry inside the
// root; nothing for an absolute path or one that leads out of it by "..".
// Links inside the presets root are the user's own and are followed, as the
// root itself is (a comment reaches a linked bank folder as a save does).
std::optional<std::filesystem::path> ResolveLexicallyInsideRoot(const std::filesystem::path& inRoot,
                                                                const std::string& inRelative);
} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
