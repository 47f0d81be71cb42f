// The product's own description: read through the real reader, bound by name
// to the engine's parameter table as the engine host binds it (the built engine
// module, loaded with dlopen), and checked for a sane initial sound.
#include "description_test_support.h"

#include "VorlakeProcessor/PlugInHandler.h"
#include "engine/include/kyv/ProcessorInterface.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <regex>
#include <utility>
#include <vector>

namespace
{

using namespace descriptiontest;
namespace VP = Vorlake::Processor;

const std::filesystem::path kDescription = std::filesystem::path(KYV_SOURCE_DIR) / "resources" / "KYV V.xml";

struct EngineEntry
{
    std::string mName;
    int mSteps = 0;
    int mKind = 1;
    std::uint64_t mDataSize = 0;
};

// The engine's 1972 entries as a host reads them through the processor interface.
std::vector<EngineEntry> ReadEngineTable()
{
    const std::string module = std::string(KYV_OUTPUT_DIR) + "/lib/kyvProcessor.so";
    void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw std::runtime_error("cannot load the engine module " + module + ": " + dlerror());
    auto entry = reinterpret_cast<VP::GetProcessorFactoryFn>(dlsym(handle, VP::kGetProcessorFactoryName));
    std::vector<EngineEntry> entries;
    if (entry != nullptr)
    {
        VP::IProcessorFactory* factory = entry();
        VP::IProcessor* processor = factory->CreateProcessor();
        processor->Initialize(nullptr, nullptr, false);
        const int count = processor->GetInfo(5)->mParameterNumber;
        for (int i = 0; i < count; ++i)
        {
            VP::ParameterInfo info{};
            info.mMaximum = 1.f;
            info.mKind = 1;
            if (!processor->GetParameterInfo(static_cast<unsigned>(i), &info))
                break;
            entries.push_back({info.mName, info.mStepCount, info.mKind, info.mDataSize});
        }
        delete processor;
        delete factory;
    }
    dlclose(handle);
    return entries;
}

class KyvDescription : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sReading = new Reading(kDescription, true); }
    static void TearDownTestSuite()
    {
        delete sReading;
        sReading = nullptr;
    }
    static Reading* sReading;
};
Reading* KyvDescription::sReading = nullptr;

TEST_F(KyvDescription, ReadsAndFillsTheRegistries)
{
    ASSERT_TRUE(sReading->Ok()) << sReading->Log();
    InstrumentParamDesc& set = sReading->Set();
    EXPECT_EQ(set.mVersion.mMajor, 1);
    EXPECT_EQ(set.mVersion.mMinor, 10);
    const ProcessorDescriptor& main = ProcessorDescriptors::GetInstance()->FindByInstanceName("kyvProcessor");
    EXPECT_EQ(main.mProcessorType, ".\\kyvProcessor.dll");
    EXPECT_NE(main.mIsMain, 0u);
    // The reserved parameters were added: helpers included for the main reader.
    EXPECT_NE(set.mFirstMIDIHelper, kNoMidiHelper);
    EXPECT_EQ(set.mVstParamDescriptors.back().mName, "MIDI CC helper 129 [16]");
    EXPECT_EQ(set.mInternalParamDescriptors.back().mName, "GlobalInputMidiChannel");
    // Every automatable host parameter comes before the first one that is not.
    bool automatable = true;
    for (const ParamDescriptor& d : set.mVstParamDescriptors)
    {
        if ((d.mVstFlags & kVstCanAutomate) != 0)
            EXPECT_TRUE(automatable) << d.mName;
        else
            automatable = false;
    }
}

TEST_F(KyvDescription, SecondRunReturnsTheStoredResult)
{
    ASSERT_TRUE(sReading->Ok());
    const std::size_t count = sReading->Set().mVstParamDescriptors.size();
    ContentLoader again(sReading->InstrumentId(), true, {});
    EXPECT_EQ(again.Run(kDescription.string(), "TestHost"), 1);
    EXPECT_EQ(sReading->Set().mVstParamDescriptors.size(), count);
}

TEST_F(KyvDescription, EveryEngineEntryHasOneDescriptorWithItsStepCount)
{
    ASSERT_TRUE(sReading->Ok()) << sReading->Log();
    const std::vector<EngineEntry> engine = ReadEngineTable();
    ASSERT_EQ(engine.size(), 1972u);
    std::map<std::string, std::size_t> engineIndex;
    for (std::size_t i = 0; i < engine.size(); ++i)
        engineIndex.emplace(engine[i].mName, i);
    ASSERT_EQ(engineIndex.size(), 1972u) << "engine names are not unique";

    InstrumentParamDesc& set = sReading->Set();
    const std::int32_t mainId = ProcessorDescriptors::GetInstance()->FindByInstanceName("kyvProcessor").mProcessorId;
    std::vector<int> bound(engine.size(), 0);
    auto check = [&](const ParamDescriptor& d, bool inReserved) {
        if (!d.IsTransmitted())
            return;
        EXPECT_EQ(d.mProcessorIdx, mainId) << d.mName;
        const auto found = engineIndex.find(d.mProcessorParamName);
        if (found == engineIndex.end())
        {
            // The reserved engine parameters are the engine host's to drop.
            EXPECT_TRUE(inReserved) << d.mName << " -> " << d.mProcessorParamName << " is no engine entry";
            return;
        }
        const EngineEntry& e = engine[found->second];
        ++bound[found->second];
        if (e.mKind == 0)
        {
            EXPECT_FALSE(d.mDefaultValue.IsFloat()) << d.mName;
            EXPECT_EQ(d.mDefaultValue.GetSize(), e.mDataSize) << d.mName;
        }
        else if (e.mSteps > 0)
        {
            EXPECT_TRUE(d.mIsList) << d.mName;
            EXPECT_EQ(d.GetItemList().mNames.size(), static_cast<std::size_t>(e.mSteps)) << d.mName;
        }
        else
            EXPECT_FALSE(d.mIsList) << d.mName << " is a list but the engine entry is continuous";
    };
    const std::size_t firstReservedVst = set.FindDescriptorByName("VST_ProgramChange_0").first;
    for (std::size_t i = 0; i < set.mVstParamDescriptors.size(); ++i)
        check(set.mVstParamDescriptors[i], i >= firstReservedVst);
    const std::size_t firstReservedInternal = set.FindDescriptorByName("CPU").first & ~kInternalParamFlag;
    for (std::size_t i = 0; i < set.mInternalParamDescriptors.size(); ++i)
        check(set.mInternalParamDescriptors[i], i >= firstReservedInternal);
    for (std::size_t i = 0; i < engine.size(); ++i)
        EXPECT_EQ(bound[i], 1) << "engine entry " << i << " " << engine[i].mName;
}

int Choice(float inValue, int inCount)
{
    const int i = static_cast<int>(inValue * static_cast<float>(inCount));
    return i < inCount - 1 ? (i < 0 ? 0 : i) : inCount - 1;
}

TEST_F(KyvDescription, InitialSound)
{
    ASSERT_TRUE(sReading->Ok());
    InstrumentParamDesc& set = sReading->Set();
    auto value = [&](const std::string& inName) {
        const auto [id, found] = set.FindDescriptorByName(inName);
        EXPECT_TRUE(found) << inName;
        return set.GetDescriptor(id).mDefaultValue.GetFloat();
    };
    auto text = [&](const std::string& inName) {
        const ParamDescriptor& d = set.GetDescriptor(set.FindDescriptorByName(inName).first);
        return GetParamValueText(d, d.mDefaultValue, false);
    };
    // The routing of algorithm 1, the default "Algorithm"; operator 1 a
    // carrier at ratio 1 and full level, the others silent.
    const ParamDescriptor& matrix = set.GetDescriptor(set.FindDescriptorByName("Algorithm Matrix").first);
    ASSERT_EQ(matrix.mDefaultValue.GetSize(), 6u);
    const std::uint8_t* routing = matrix.mDefaultValue.GetData();
    EXPECT_EQ(std::vector<std::uint8_t>(routing, routing + 6),
              (std::vector<std::uint8_t>{0x85, 0x00, 0x20, 0x10, 0x08, 0x02}));
    EXPECT_EQ(Choice(value("Algorithm"), 32), 0);
    EXPECT_EQ(Choice(value("Op 1 Output Level"), 100), 99);
    for (int op = 1; op <= 6; ++op)
    {
        const std::string prefix = "Op " + std::to_string(op) + " ";
        EXPECT_GE(value(prefix + "Mute"), 0.5f) << prefix << " would be muted";
        EXPECT_EQ(text(prefix + "Freq Coarse"), "1");
        EXPECT_EQ(text(prefix + "Detune"), "0");
        if (op > 1)
        {
            EXPECT_EQ(Choice(value(prefix + "Output Level"), 100), 0);
        }
    }
    // No transposition, standard tuning, polyphony on, effects bypassed, unity gains.
    EXPECT_EQ(Choice(value("Key Transpose"), 49), 24);
    EXPECT_EQ(Choice(value("Master Tuning"), 128), 64);
    EXPECT_GE(value("Poly Mode"), 0.5f);
    EXPECT_GT(Choice(value("Polyphony"), 32), 1);
    for (int slot = 1; slot <= 4; ++slot)
    {
        EXPECT_GE(value("Fx" + std::to_string(slot) + "Bypass"), 0.5f);
        EXPECT_EQ(Choice(value("Fx" + std::to_string(slot) + "Type"), 12), 0);
    }
    for (const char* gain : {"MasterVol", "FxMix1", "FxMix2"})
    {
        const float v = value(gain);
        EXPECT_NEAR(std::exp(3.390458969917448 - 12.60079934189363 * std::exp(-3.0 * v)), 1.0, 1e-4) << gain;
        EXPECT_EQ(text(gain), "0.0") << gain;
        // The shown value follows the engine's curve: unity is 0 dB, not the
        // -0.021 dB of a straight segment between two table points.
        const ParamDescriptor& d = set.GetDescriptor(set.FindDescriptorByName(gain).first);
        EXPECT_NEAR(d.mMapping.ToValue(v), 0.0f, 1e-3f) << gain;
        for (const float at : {0.1f, 0.3f, 0.6f, 0.9f})
            EXPECT_NEAR(d.mMapping.ToValue(at),
                        20.0 * std::log10(std::exp(3.390458969917448 - 12.60079934189363 * std::exp(-3.0 * at))), 1e-3)
                << gain << " at " << at;
    }
    // Envelope levels fully open on the classic envelope.
    EXPECT_EQ(Choice(value("Op 1 EG Mode"), 3), 0);
    EXPECT_FLOAT_EQ(value("Op 1 EG Level 1"), 1.f);
    EXPECT_FLOAT_EQ(value("Op 1 Rate Multiply"), 0.5f);
    EXPECT_EQ(text("Op 1 Rate Multiply"), "1.00");
}

// Presets and the classic voice importer say 1 for on (oscillator, pitch
// envelope) and for polyphonic; the engine entries they drive say 1 for
// bypassed and for mono. The engine host's scaling must send the opposite.
TEST_F(KyvDescription, InvertedSwitchesReachTheEngineInverted)
{
    ASSERT_TRUE(sReading->Ok()) << sReading->Log();
    InstrumentParamDesc& set = sReading->Set();
    struct Case
    {
        const char* mName;
        const char* mEngineEntry;
    };
    const Case cases[] = {{"Op 1 Osc On/Off", "Op1OscBypass"},
                          {"Op 6 Osc On/Off", "Op6OscBypass"},
                          {"Op 1 Pitch EG On/Off", "Op1PitchEnvBypass"},
                          {"Op 6 Pitch EG On/Off", "Op6PitchEnvBypass"},
                          {"Poly Mode", "MonoMode"}};
    for (const Case& c : cases)
    {
        const auto [id, found] = set.FindDescriptorByName(c.mName);
        ASSERT_TRUE(found) << c.mName;
        const ParamDescriptor& d = set.GetDescriptor(id);
        EXPECT_TRUE(d.IsTransmitted()) << c.mName;
        EXPECT_EQ(d.mProcessorParamName, c.mEngineEntry) << c.mName;
        // The engine entry has two values; the preset value 1 is the last item.
        for (const auto& [preset, engine] : {std::pair{1.0f, 0.0f}, std::pair{0.0f, 1.0f}})
        {
            float scaled = -1.f;
            EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(d, preset, 2, scaled)) << c.mName;
            EXPECT_EQ(scaled, engine) << c.mName << " = " << preset;
            EXPECT_EQ(PlugInHandler::ScaleIProcessorValueToParam(d, engine, 2), preset) << c.mName << " <- " << engine;
        }
        // The default is on / polyphonic, so the engine gets "not bypassed" / "not mono".
        float engineDefault = -1.f;
        EXPECT_TRUE(PlugInHandler::ScaleParamValueToIProcessor(d, d.mDefaultValue.GetFloat(), 2, engineDefault));
        EXPECT_GE(d.mDefaultValue.GetFloat(), 0.5f) << c.mName;
        EXPECT_EQ(engineDefault, 0.0f) << c.mName;
    }
    // The engine names are no parameters of their own any more.
    for (const char* engineName : {"Op1OscBypass", "Op1PitchEnvBypass", "MonoMode"})
        EXPECT_FALSE(set.FindDescriptorByName(engineName).second) << engineName;
}

// The engine times a free multi-segment segment as 120 s times the normalised
// value it receives, and a DADSR stage as 30 s times it, on straight scales;
// the envelope editors draw the same times. Every such time, in each of the
// nine envelope blocks, reads on the engine's scale, so that the fields and
// the table show the time heard. The first point's time, which the engine
// never receives, reads like the segments'. The default segment reads
// 0.960 s, as it always has.
TEST_F(KyvDescription, EnvelopeTimesReadOnTheEnginesScale)
{
    ASSERT_TRUE(sReading->Ok()) << sReading->Log();
    InstrumentParamDesc& set = sReading->Set();
    struct Scale
    {
        std::regex mName;
        bool mTransmitted; // mName matches the engine entry, else the parameter's own name
        double mSeconds;   // at the normalised value 1
        int mCount;        // in the nine blocks
    };
    const std::string block = "(Op[1-6]|Pitch|Mod[12])";
    Scale scales[] = {
        {std::regex(block + "MsegRate([1-9]|1[0-5])"), true, 120.0, 9 * 15},
        {std::regex("(Op [1-6] |Pitch |Mod [12] )MS Rate 0"), false, 120.0, 9},
        {std::regex(block + "Adsr(Delay|Attack|Decay|Release)"), true, 30.0, 9 * 4},
    };
    for (Scale& scale : scales)
    {
        int found = 0;
        auto check = [&](const ParamDescriptor& d) {
            if (d.IsTransmitted() != scale.mTransmitted ||
                !std::regex_match(scale.mTransmitted ? d.mProcessorParamName : d.mName, scale.mName))
                return;
            ++found;
            for (const float v : {0.0f, 0.001f, 0.008f, 0.2f, 0.5f, 1.0f})
                EXPECT_NEAR(d.mMapping.ToValue(v), scale.mSeconds * v, 1e-3) << d.mName << " at " << v;
        };
        for (const ParamDescriptor& d : set.mVstParamDescriptors)
            check(d);
        for (const ParamDescriptor& d : set.mInternalParamDescriptors)
            check(d);
        EXPECT_EQ(found, scale.mCount) << scale.mSeconds << " s times";
    }
    const ParamDescriptor& first = set.GetDescriptor(set.FindDescriptorByName("Op 1 MS Rate 1").first);
    EXPECT_EQ(GetParamValueText(first, first.mDefaultValue, false), "0.960");
}

} // namespace
