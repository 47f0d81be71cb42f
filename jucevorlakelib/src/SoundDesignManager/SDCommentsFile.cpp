#include "SoundDesignManager/SDCommentsFile.h"

#include <system_error>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace fs = std::filesystem;

std::optional<CommentLine> SplitCommentLine(std::string_view inLine)
{
    const std::size_t separator = inLine.find_first_of(",;");
    if (separator == std::string_view::npos)
        return std::nullopt;
    CommentLine line{std::string(inLine.substr(0, separator)), std::string(inLine.substr(separator + 1))};
    if (line.mComment.size() >= 2 && line.mComment.front() == '"' && line.mComment.back() == '"')
        line.mComment = line.mComment.substr(1, line.mComment.size() - 2);
    return line;
}

std::vector<std::string> SplitCommentFileLines(std::string_view inText)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < inText.size())
    {
        std::size_t end = inText.find('\n', start);
        if (end == std::string_view::npos)
            end = inText.size();
        std::string_view line = inText.substr(start, end - start);
        // Files written on Windows end their lines with CR LF.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    return lines;
}

namespace
{
bool IsStrictlyInside(const fs::path& inRoot, const fs::path& inPath)
{
    const fs::path inside = inPath.lexically_relative(inRoot);
    return !inside.empty() && inside != "." && *inside.begin() != "..";
}
} // namespace

std::optional<fs::path> ResolveInsideRoot(const fs::path& inRoot, const std::string& inRelative)
{
    const fs::path relative(std::u8string(inRelative.begin(), inRelative.end()));
    if (inRoot.empty() || relative.empty() || relative.has_root_path())
        return std::nullopt;
    const fs::path root = inRoot.lexically_normal();
    const fs::path joined = (inRoot / relative).lexically_normal();
    if (!IsStrictlyInside(root, joined))
        return std::nullopt;
    // Links inside the root are the user's own: a linked bank folder is
    // followed, as the linked root is and as a save into it is. A link in a
    // preset file's own place is never written through: the preset writer
    // renames its new file over the link.
    return joined;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
