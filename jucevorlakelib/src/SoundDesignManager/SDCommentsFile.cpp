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
        // Files written on Windows end their lines with CR LF: a CR kept would
        // be stored at the end of the preset's comment and written into its file.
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

std::optional<fs::path> ResolveLexicallyInsideRoot(const fs::path& inRoot, const std::string& inRelative)
{
    const fs::path relative(std::u8string(inRelative.begin(), inRelative.end()));
    if (inRoot.empty() || relative.empty() || relative.has_root_path())
        return std::nullopt;
    const fs::path root = inRoot.lexically_normal();
    const fs::path joined = (inRoot / relative).lexically_normal();
    if (!IsStrictlyInside(root, joined))
        return std::nullopt;
    return joined;
}

std::optional<fs::path> ResolveInsideRoot(const fs::path& inRoot, const std::string& inRelative)
{
    const std::optional<fs::path> lexical = ResolveLexicallyInsideRoot(inRoot, inRelative);
    if (!lexical)
        return std::nullopt;
    const fs::path root = inRoot.lexically_normal();
    const fs::path& joined = *lexical;
    // Lexically inside is not enough: a link inside the root may lead anywhere.
    // Each part that exists is followed from the root's real path, and every
    // link on the way (a dangling one too) must land inside it.
    std::error_code error;
    const fs::path realRoot = fs::weakly_canonical(root, error);
    if (error)
        return std::nullopt;
    fs::path walked = realRoot;
    for (const fs::path& part : joined.lexically_relative(root))
    {
        walked /= part;
        const fs::file_status status = fs::symlink_status(walked, error);
        if (!fs::exists(status))
            break; // the rest is still missing: nothing to follow
        if (!fs::is_symlink(status))
            continue;
        walked = fs::canonical(walked, error);
        if (error || !IsStrictlyInside(realRoot, walked))
            return std::nullopt;
    }
    return joined;
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
