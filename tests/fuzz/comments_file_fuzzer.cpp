// libFuzzer target of the comments file of the sound-design imports: any
// text splits into lines and (path, comment) pairs without a crash, and no
// path it gives resolves outside the presets root.
#include "SoundDesignManager/SDCommentsFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib::SoundDesignManager;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    static const std::filesystem::path root = "/library/presets";
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    std::size_t total = 0;
    for (const std::string& line : SplitCommentFileLines(text))
    {
        total += line.size() + 1;
        if (line.find('\n') != std::string::npos)
            std::abort();
        const std::optional<CommentLine> parts = SplitCommentLine(line);
        if (!parts)
            continue;
        if (parts->mPath.find_first_of(",;") != std::string::npos || parts->mComment.size() >= line.size())
            std::abort();
        if (const std::optional<std::filesystem::path> path = ResolveInsideRoot(root, parts->mPath))
        {
            const std::filesystem::path inside = path->lexically_relative(root);
            if (inside.empty() || *inside.begin() == ".." || inside.is_absolute())
                std::abort();
        }
    }
    if (total > inSize + 1)
        std::abort();
    return 0;
}
