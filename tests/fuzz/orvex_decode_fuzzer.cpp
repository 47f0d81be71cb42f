// libFuzzer target of the recorded-line decoder of the full-screen keyboard's
// messages (kyv-controllers decode): any line is described or refused with a
// reason, never a crash or a hang; fields split from a message come out with
// rising numbers, and a message the encoder wrote splits back into its fields.
#include "wrapperlib/src/Midi/Controllers/Orvex/OrvexFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Vorlake::WrapperLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view text(reinterpret_cast<const char*>(inData), inSize);
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string described;
        std::string error;
        const bool ok = OrvexFormat::DescribeRecordedLine(text.substr(start, end - start), described, error);
        if (ok != error.empty())
            std::abort();
        start = end + 1;
    }

    std::string error;
    const std::vector<OrvexFormat::DecodedField> fields = OrvexFormat::DecodeFields(inData, inSize, error);
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i].mNumber <= fields[i - 1].mNumber)
            std::abort();

    // The input's bytes as texts of an encoded message: it always splits back.
    if (inSize > 0)
    {
        OrvexFormat::Message message(inData[0]);
        const std::string_view payload = text.substr(1);
        message.AddField(0, OrvexFormat::FieldValue::OfText(payload.substr(0, payload.size() / 2)))
            .AddField(1, OrvexFormat::FieldValue::OfByte(inData[0]))
            .AddField(2, OrvexFormat::FieldValue::OfWord14(static_cast<std::uint16_t>(inSize)))
            .AddField(4, OrvexFormat::FieldValue::OfText(payload.substr(payload.size() / 2)));
        const OrvexFormat::Bytes bytes = message.Serialize();
        const std::vector<OrvexFormat::DecodedField> back =
            OrvexFormat::DecodeFields(bytes.data(), bytes.size(), error);
        if (!error.empty() || back.empty())
            std::abort();
    }
    return 0;
}
