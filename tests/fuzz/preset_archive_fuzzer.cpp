// libFuzzer target of the preset archive reader: any input either fails with an
// exception or gives records that write and read back to the same records.
#include "Preset/PresetArchive.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

namespace
{
bool SameKeys(const PresetData::ValueMap& inA, const PresetData::ValueMap& inB)
{
    if (inA.size() != inB.size())
        return false;
    for (auto a = inA.begin(), b = inB.begin(); a != inA.end(); ++a, ++b)
        if (a->first != b->first)
            return false;
    return true;
}

// The archive text of everything but the float values (which may move to a
// neighbouring float when written with eight digits).
std::string WithoutValues(PresetData inPreset)
{
    inPreset.mValues.clear();
    std::ostringstream output;
    WritePresetDataToStream(output, inPreset);
    return output.str();
}

void CheckPresetRoundTrip(const std::string& inText)
{
    PresetData preset;
    try
    {
        std::istringstream input(inText);
        ReadPresetDataFromStream(preset, input);
    }
    catch (const std::exception&)
    {
        return;
    }
    // What was read must be written and read back unchanged (floats aside).
    std::ostringstream output;
    WritePresetDataToStream(output, preset);
    PresetData again;
    std::istringstream reread(output.str());
    ReadPresetDataFromStream(again, reread); // throws (and so aborts the fuzzer) when the writer's text is unreadable
    if (!SameKeys(again.mValues, preset.mValues) || WithoutValues(again) != WithoutValues(preset))
        __builtin_trap();
}

void CheckOtherRecords(const std::string& inText)
{
    try
    {
        std::istringstream input(inText);
        PresetData head;
        ReadPresetDataHeadFromStream(head, input);
    }
    catch (const std::exception&)
    {
    }
    try
    {
        std::istringstream input(inText);
        PresetDataFactoryModified record;
        ReadFactoryModifiedFromStream(record, input);
    }
    catch (const std::exception&)
    {
    }
    std::vector<FileToImport> files;
    try
    {
        std::istringstream input(inText);
        ReadFilesToImportFromStream(files, input);
    }
    catch (const std::exception&)
    {
        return;
    }
    std::ostringstream output;
    WriteFilesToImportToStream(output, files);
    std::istringstream reread(output.str());
    std::vector<FileToImport> again;
    ReadFilesToImportFromStream(again, reread);
    if (again.size() != files.size())
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    CheckPresetRoundTrip(text);
    CheckOtherRecords(text);
    return 0;
}
