#include "SoundDesignManager/SDCommentsFile.h"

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

std::optional<fs::path> ResolveInsideRoot(const fs::path& inRoot, const std::string& inRelative)
{
    const fs::path relative(std::u8string(inRelative.begin(), inRelative.end()));
    if (inRoot.empty() || relative.empty() || relative.has_root_path())
        return std::nullopt;
    const fs::path root = inRoot.lexically_normal();
    const fs::path joined = (inRoot / relative).lexically_normal();
    const fs::path inside = joined.lexically_relative(root);
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::nullopt;
    return joined;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
