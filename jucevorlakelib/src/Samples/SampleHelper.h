// Which preset parameters of an instrument hold samples, read from the
// samples description "SamplesParameters.xml" of the development tree (the
// folder four levels above the plug-in module). The sound-design tools check
// the samples of imported factory presets with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{

// One sample slot of an instrument.
struct SampleParameter
{
    // The string-data key under which a preset stores the slot's AudioSample record.
    std::string mParam;
    // 1 marks the preview slot; 0 when the attribute is absent.
    int mPreview = 0;
};

struct SampleHelper
{
    std::vector<SampleParameter> mSamples;
    // The catalogue slug of the instrument (empty for ids of 105 and above).
    std::string mSlug;
    // The "export-subfolder" of each sample, parallel to mSamples ("" when absent).
    std::vector<std::string> mExportSubfolders;
    bool mExportAll = false;
};

// The folder four levels above the module that holds this code.
std::string GetDevelopmentRoot();
// inDevelopmentRoot + "/jucevorlakelib/data/resources/samples/SamplesParameters.xml".
std::string GetSamplesParametersPath(const std::string& inDevelopmentRoot);

// Fills outHelper (emptied first) for the instrument from the development
// tree's description. True when a matching "samplesmanager" lists at least one
// sample. A missing file is logged and gives false; a document that cannot be
// parsed or has no "rootnode" throws CException naming the file.
bool GetSampleHelper(const std::uint32_t& inInstrumentId, SampleHelper& outHelper);
// The same from a given description file.
bool GetSampleHelper(const std::filesystem::path& inFile, const std::uint32_t& inInstrumentId, SampleHelper& outHelper);
// The same from the text of a description; inSourceName names it in errors.
bool ReadSampleHelperText(std::string inText, std::string_view inSourceName, const std::uint32_t& inInstrumentId,
                          SampleHelper& outHelper);

} // namespace Vorlake::JuceVorlakeLib
