// The importer of classic six-operator FM voice files that the product
// controller owns. The voice file reader of the preset library provides it;
// while that reader is not part of the build, an inert converter with the same
// interface stands in (it accepts no file and holds no voice).
#pragma once

#if __has_include("Preset/ClassicVoiceConvertor.h")
#include "Preset/ClassicVoiceConvertor.h"
#else

#include <string>
#include <utility>
#include <vector>

class ISysexConvertor
{
public:
    virtual bool LoadFile(const std::u16string& inPath) = 0;
    virtual int GetVoiceCount() = 0;
    virtual const std::string& GetVoiceName(int inVoice) = 0;
    virtual const std::vector<std::pair<std::string, float>>& GetVoiceParameters(int inVoice) = 0;
    virtual const std::vector<std::pair<std::string, std::string>>& GetVoiceStringParameters(int inVoice) = 0;
    virtual const std::string& GetLoadError() = 0;
    virtual const std::vector<std::string>& GetLoadWarnings() = 0;

protected:
    ~ISysexConvertor() = default;
};

namespace Oskelund
{

class KyvPresetConvertor final : public ISysexConvertor
{
public:
    bool LoadFile(const std::u16string&) override { return false; }
    int GetVoiceCount() override { return 0; }
    const std::string& GetVoiceName(int) override { return mText; }
    const std::vector<std::pair<std::string, float>>& GetVoiceParameters(int) override { return mParams; }
    const std::vector<std::pair<std::string, std::string>>& GetVoiceStringParameters(int) override
    {
        return mStrings;
    }
    const std::string& GetLoadError() override { return mText; }
    const std::vector<std::string>& GetLoadWarnings() override { return mWarnings; }

private:
    std::string mText;
    std::vector<std::pair<std::string, float>> mParams;
    std::vector<std::pair<std::string, std::string>> mStrings;
    std::vector<std::string> mWarnings;
};

} // namespace Oskelund

#endif
