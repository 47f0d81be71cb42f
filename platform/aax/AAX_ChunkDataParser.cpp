#include "platform/aax/AAX_EffectParameters.h"

#include <cmath>
#include <cstring>

namespace
{
void PutUInt32(std::vector<char>& ioData, std::uint32_t inValue)
{
    for (int i = 0; i < 4; ++i)
        ioData.push_back(static_cast<char>((inValue >> (8 * i)) & 0xFF));
}

void PutDouble(std::vector<char>& ioData, double inValue)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &inValue, sizeof bits);
    for (int i = 0; i < 8; ++i)
        ioData.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

// Reads little-endian values from a byte range, never past its end.
class Reader
{
public:
    Reader(const char* inData, std::size_t inSize) : mData(inData), mSize(inSize) {}
    std::size_t Left() const { return mSize - mPos; }
    bool UInt32(std::uint32_t* outValue)
    {
        if (Left() < 4)
            return false;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(mData[mPos + i])) << (8 * i);
        mPos += 4;
        *outValue = value;
        return true;
    }
    bool Double(double* outValue)
    {
        if (Left() < 8)
            return false;
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(mData[mPos + i])) << (8 * i);
        mPos += 8;
        std::memcpy(outValue, &bits, sizeof bits);
        return true;
    }
    bool Text(std::size_t inLength, std::string* outText)
    {
        if (Left() < inLength)
            return false;
        outText->assign(mData + mPos, inLength);
        mPos += inLength;
        return true;
    }

private:
    const char* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
};
} // namespace

std::vector<char> AAX_CChunkDataParser::Build(const AAX_CParameterManager& inParameters)
{
    std::vector<char> data;
    const std::int32_t count = inParameters.NumParameters();
    PutUInt32(data, static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
    {
        const AAX_IParameter* parameter = inParameters.GetParameter(i);
        const std::string& identifier = parameter->Identifier();
        PutUInt32(data, static_cast<std::uint32_t>(identifier.size()));
        data.insert(data.end(), identifier.begin(), identifier.end());
        PutDouble(data, parameter->GetNormalizedValue());
    }
    return data;
}

bool AAX_CChunkDataParser::Parse(const char* inData, std::size_t inSize,
                                 std::vector<std::pair<std::string, double>>* outValues, std::string* outError)
{
    outValues->clear();
    if (inData == nullptr && inSize != 0)
    {
        *outError = "no data";
        return false;
    }
    Reader reader(inData, inSize);
    std::uint32_t count = 0;
    if (!reader.UInt32(&count))
    {
        *outError = "the parameter count is missing";
        return false;
    }
    // Each entry takes at least 12 bytes: a count beyond that is no chunk of ours,
    // and is refused before anything is reserved for it.
    if (count > reader.Left() / 12)
    {
        *outError = "it declares " + std::to_string(count) + " parameters but holds " + std::to_string(reader.Left()) +
                    " bytes";
        return false;
    }
    outValues->reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t length = 0;
        std::string identifier;
        double value = 0.0;
        if (!reader.UInt32(&length) || !reader.Text(length, &identifier) || !reader.Double(&value))
        {
            *outError = "parameter " + std::to_string(i) + " is cut short";
            outValues->clear();
            return false;
        }
        if (!std::isfinite(value) || value < 0.0 || value > 1.0)
        {
            *outError = "parameter " + std::to_string(i) + " has a value outside 0..1";
            outValues->clear();
            return false;
        }
        outValues->emplace_back(std::move(identifier), value);
    }
    return true;
}
