// libFuzzer target of the step scan of tutorial texts that the zone migration
// edits: any text gives spans in file order that never overlap, each one
// beginning with a screen start tag and ending with its end tag or "/>", and
// zone counts that fit in them.
#include "Tutorials/TutoEditor/TutoScreenSpans.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace Vorlake::JuceVorlakeLib::Tutorials::TutoEditor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    std::vector<ScreenSpan> spans = FindScreenElements(text);
    std::size_t previousEnd = 0;
    for (std::size_t i = 0; i < spans.size(); ++i)
    {
        const ScreenSpan& span = spans[i];
        if (span.mStart < previousEnd || span.mStart >= text.size() || !text.substr(span.mStart).starts_with("<screen"))
            std::abort();
        if (span.mEnd == std::string::npos)
        {
            if (i + 1 != spans.size())
                std::abort();
            break;
        }
        const std::string_view element = text.substr(span.mStart, span.mEnd - span.mStart);
        if (span.mEnd > text.size() || span.mEnd <= span.mStart ||
            !(element.ends_with("</screen>") || element.ends_with("/>")))
            std::abort();
        if (CountZoneStarts(text, span.mStart, span.mEnd) * 6 > element.size())
            std::abort();
        previousEnd = span.mEnd;
    }
    // A shift there and back gives the spans again.
    const std::vector<ScreenSpan> before = spans;
    if (!spans.empty())
    {
        ShiftScreenSpans(spans, 0, 17);
        ShiftScreenSpans(spans, 0, -17);
        for (std::size_t i = 0; i < spans.size(); ++i)
            if (spans[i].mStart != before[i].mStart || spans[i].mEnd != before[i].mEnd)
                std::abort();
    }
    return 0;
}
