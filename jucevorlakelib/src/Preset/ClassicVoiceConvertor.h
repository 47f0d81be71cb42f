// The importer of classic six-operator FM voice files (".syx" SysEx dumps and
// raw voice memory images). The product controller owns one converter for its
// whole life and hands it out as an ISysexConvertor; the preset manager's voice
// import turns every voice it finds into a preset.
#pragma once

#include "Preset/ClassicVoiceConversion.h"
#include "Preset/ClassicVoiceFile.h"

#include <string>
#include <utility>
#include <vector>

// The interface of the voice importer. The references returned stay valid until
// the next call of the same operation, which overwrites what they refer to.
// Not deleted through this interface: the owner destroys the concrete converter.
class ISysexConvertor
{
public:
    // Reads a voice file (path as UTF-16). True when at least one voice was
    // found; false, with a voice count of 0, when the file cannot be read or
    // is refused (too large, truncated, no voice data).
    virtual bool LoadFile(const std::u16string& inPath) = 0;
    // The number of voices of the last loaded file.
    virtual int GetVoiceCount() = 0;
    // The cleaned name of voice 0 .. GetVoiceCount() - 1.
    virtual const std::string& GetVoiceName(int inVoice) = 0;
    // (parameter name, normalised value) pairs of the voice, in the order a
    // preset takes them (a later pair with the same name replaces the earlier).
    virtual const std::vector<std::pair<std::string, float>>& GetVoiceParameters(int inVoice) = 0;
    // (parameter name, text) pairs of the voice's data parameters.
    virtual const std::vector<std::pair<std::string, std::string>>& GetVoiceStringParameters(int inVoice) = 0;
    // The two below come after the five operations above, whose order callers
    // rely on: they only add the clear error and the warnings a refused or
    // doubtful file gets, which a bare true or false cannot carry.
    // Why the last LoadFile returned false, naming the file; empty after a
    // successful load.
    virtual const std::string& GetLoadError() = 0;
    // What the last LoadFile found worth telling without refusing the file
    // (for example a checksum that does not match its dump), each naming the file.
    virtual const std::vector<std::string>& GetLoadWarnings() = 0;

protected:
    ~ISysexConvertor() = default;
};

namespace Oskelund
{

// Voice indexes outside 0 .. GetVoiceCount() - 1 raise std::out_of_range.
class KyvPresetConvertor final : public ISysexConvertor
{
public:
    KyvPresetConvertor();
    KyvPresetConvertor(const KyvPresetConvertor&) = delete;
    KyvPresetConvertor& operator=(const KyvPresetConvertor&) = delete;
    ~KyvPresetConvertor() = default;

    bool LoadFile(const std::u16string& inPath) override;
    int GetVoiceCount() override;
    const std::string& GetVoiceName(int inVoice) override;
    const ClassicVoiceParameters& GetVoiceParameters(int inVoice) override;
    const ClassicVoiceStringParameters& GetVoiceStringParameters(int inVoice) override;
    const std::string& GetLoadError() override;
    const std::vector<std::string>& GetLoadWarnings() override;

private:
    ClassicVoiceBank mBank;
    std::string mName;
    ClassicVoiceParameters mParameters;
    ClassicVoiceStringParameters mStringParameters;
    const std::string mLevelScalingBlock;
    std::string mLoadError;
    std::vector<std::string> mLoadWarnings;
};

} // namespace Oskelund
