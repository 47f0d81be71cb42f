// libFuzzer target of the dispersion panel's import text (any file a user
// picks): every line parses or is refused without a crash, a parsed line
// holds only finite values, and writing it back reads back the same (for a
// name without " :" in it).
#include "widgets/display/DispersionText.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    for (const std::string& source : DispersionText::SplitLines(text))
    {
        if (source.find('\n') != std::string::npos || source.size() > inSize)
            std::abort();
        std::string error;
        const std::optional<DispersionText::Line> line = DispersionText::ParseLine(source, error);
        if (!line)
        {
            if (error.empty())
                std::abort();
            continue;
        }
        if (line->mName != DispersionText::NameOf(source))
            std::abort();
        for (float value : line->mValues)
            if (!std::isfinite(value))
                std::abort();
        const std::string written = DispersionText::FormatLine(line->mName, line->mValues);
        // A name holding " :" itself does not come back whole; the panel's
        // names are the instrument's parameter names, which do not.
        if (written.find(" : ") != line->mName.size())
            continue;
        const std::optional<DispersionText::Line> again = DispersionText::ParseLine(written, error);
        if (!again || again->mName != line->mName || again->mValues.size() != line->mValues.size())
            std::abort();
        for (std::size_t k = 0; k < line->mValues.size(); ++k)
        {
            const float a = line->mValues[k];
            const float b = again->mValues[k];
            if (std::fabs(a - b) > 1e-6f + std::fabs(a) * 1e-6f)
                std::abort();
        }
    }
    return 0;
}
