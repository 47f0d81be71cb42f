// libFuzzer target of the samples description reader ("SamplesParameters.xml"
// of the development tree): any text gives a helper or a CException, never a
// crash or a hang, and a helper's lists agree with each other.
#include "Samples/SampleHelper.h"

#include "basictools/Exception.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Vorlake::JuceVorlakeLib;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string text(reinterpret_cast<const char*>(inData), inSize);
    for (const std::uint32_t id : {25u, 15u, 200u})
    {
        SampleHelper helper;
        try
        {
            const bool found = ReadSampleHelperText(text, "SamplesParameters.xml", id, helper);
            if (helper.mSamples.size() != helper.mExportSubfolders.size() || (found && helper.mSamples.empty()))
                std::abort();
        }
        catch (const Vorlake::CException&)
        {
        }
    }
    return 0;
}
