// The param element: names, processor names, data parameters, host and
// storage flags, defaults, and value mappings (attributes, tables, versions).
#include "description_test_support.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include <cstring>

namespace
{

using namespace descriptiontest;

std::vector<std::uint8_t> BytesOf(const ParamValue& inValue)
{
    std::size_t size = 0;
    const std::uint8_t* data = inValue.GetData(size);
    return std::vector<std::uint8_t>(data, data + size);
}

TEST(DescriptionParam, MinimalParameter)
{
    for (const bool assignable : {true, false})
    {
        Reading reading{
            Description("<param name=\"A\"/>", "", "", assignable ? "" : " midi-assignable-by-default=\"0\"")};
        ASSERT_TRUE(reading.Ok()) << reading.Log();
        const ParamDescriptor& a = reading.Param("A");
        EXPECT_EQ(a.mDisplayName, "A");
        EXPECT_EQ(a.mProcessorParamName, "A");
        EXPECT_TRUE(a.mShortDisplayName.empty());
        EXPECT_EQ(a.mProcessorIdx,
                  ProcessorDescriptors::GetInstance()->FindByInstanceName(kTestProcessor).mProcessorId);
        EXPECT_EQ(a.mVstFlags, kVstCanAutomate);
        EXPECT_EQ(a.mFlags, assignable ? 0x10003u : 0x3u);
        EXPECT_FLOAT_EQ(a.mDefaultValue.GetFloat(), 0.5f);
        EXPECT_EQ(a.mTransmission, kSentToProcessor);
    }
}

TEST(DescriptionParam, NamesUnderPrefixes)
{
    Reading reading{Description(
        "<block name=\"Osc\" underscore=\"0\"><param name=\"Level\"/><param name=\"\" display_name=\"Whole\"/></block>"
        "<block name=\"Osc\" display_name=\"Oscillator\"><param name=\"Gain\" processor_paramname=\"G\"/>"
        "<param name=\"Raw\" transmittedtoprocessor=\"0\" processor_paramname=\"X\"/></block>"
        "<param name=\"B\" name=\"C\" unit=\"Hz\" unit=\"s\" Unit=\"x\" short_display_name=\"Short\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_TRUE(reading.Has("OscLevel"));
    EXPECT_EQ(reading.Param("Osc").mDisplayName, "Osc Whole");
    EXPECT_EQ(reading.Param("Osc_Gain").mDisplayName, "Oscillator Gain");
    EXPECT_EQ(reading.Param("Osc_Gain").mProcessorParamName, "Osc_G");
    EXPECT_TRUE(reading.Param("Osc_Raw").mProcessorParamName.empty());
    EXPECT_EQ(reading.Param("Osc_Raw").mTransmission, kNotSentToEngine);
    // The last of two attributes of one name is taken; other names are ignored.
    EXPECT_FALSE(reading.Has("B"));
    EXPECT_EQ(reading.Param("C").mUnit, "s");
    EXPECT_EQ(reading.Param("C").mShortDisplayName, "Short");
}

TEST(DescriptionParam, DataParameters)
{
    Reading reading{Description("", R"XML(
        <param name="F" datasize="8" datainitval="0.5"/>
        <param name="Zeros" datasize="6"/>
        <param name="Bytes" datasize="2" datainittype="bytes" datainitval="1,,2"/>
        <param name="Byte" datasize="3" datainittype="byte" datainitval="7"/>
        <param name="Text" datainittype="string" datainitval="hello" variablesize="1" transmittedtoprocessor="0"/>
        <param name="Empty" datasize="0" datainittype="bytes" datainitval=""/>
        <param name="Sample" is_audio_sample_path="1"/>
        <param name="Object" is_audio_sample_object="1" default_sample_path="kick.wav" transmittedtoprocessor="0"/>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const std::vector<std::uint8_t> floats = BytesOf(reading.Param("F").mDefaultValue);
    ASSERT_EQ(floats.size(), 8u);
    float second = 0.f;
    std::memcpy(&second, floats.data() + 4, 4);
    EXPECT_FLOAT_EQ(second, 0.5f);
    EXPECT_EQ(BytesOf(reading.Param("Zeros").mDefaultValue), std::vector<std::uint8_t>(6, 0));
    EXPECT_EQ(BytesOf(reading.Param("Bytes").mDefaultValue), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(BytesOf(reading.Param("Byte").mDefaultValue), std::vector<std::uint8_t>(3, 7));
    EXPECT_EQ(BytesOf(reading.Param("Text").mDefaultValue), (std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_NE(reading.Param("Text").mFlags & kParamVariableSize, 0u);
    EXPECT_EQ(reading.Param("Empty").mDefaultValue.GetSize(), 0u);
    EXPECT_EQ(BytesOf(reading.Param("Sample").mDefaultValue), std::vector<std::uint8_t>(260, 0));
    EXPECT_NE(reading.Param("Sample").mFlags & kParamAudioSamplePath, 0u);
    const ParamDescriptor& object = reading.Param("Object");
    EXPECT_NE(object.mFlags & kParamAudioSampleObject, 0u);
    const std::vector<std::uint8_t> sample = BytesOf(object.mDefaultValue);
    EXPECT_NE(std::string(sample.begin(), sample.end()).find("kick.wav"), std::string::npos);
}

// Some hosts set a decimal-comma LC_NUMERIC: the description's numbers keep
// their meaning (defaults, data, curve arguments, value tables).
TEST(DescriptionParam, NumbersReadTheSameUnderACommaLocale)
{
    DecimalCommaNumeric locale;
    if (!locale.Active())
        GTEST_SKIP() << "no decimal-comma locale could be made";
    Reading reading{Description(R"XML(
        <param name="Default" defaultvalnorm="0.25" resetvalnorm="0.75"/>
        <param name="Curve" mapping="X(2.5)" mapping-min="0" mapping-max="1"/>
        <param name="Table" mapping-table="Quarters"/>)XML",
                                R"XML(<param name="F" datasize="4" datainitval="0.5"/>)XML",
                                "<mapping-table name=\"Quarters\" values=\"0, 0.25f, 0.5f, 1\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_FLOAT_EQ(reading.Param("Default").mDefaultValue.GetFloat(), 0.25f);
    EXPECT_FLOAT_EQ(reading.Param("Default").mResetValueNorm, 0.75f);
    EXPECT_FLOAT_EQ(reading.Param("Curve").mMapping.GetMapping().GetFirstParam(), 2.5f);
    EXPECT_FLOAT_EQ(reading.Param("Table").mMapping.ToValue(1.f / 3.f), 0.25f);
    float data = 0.f;
    std::memcpy(&data, BytesOf(reading.Param("F").mDefaultValue).data(), 4);
    EXPECT_FLOAT_EQ(data, 0.5f);
    // An engine value with decimals is still refused, not read as 2.
    Reading fractional{Description("<param name=\"L\"><item text=\"a\" processorvalue=\"2.5\"/></param>")};
    EXPECT_EQ(fractional.Result(), 2);
    EXPECT_TRUE(fractional.Logged("L uses a non int discrete value")) << fractional.Log();
}

TEST(DescriptionParam, BadDataParametersFail)
{
    const std::pair<std::string, std::string> internal[] = {
        {"<param name=\"P\" datasize=\"6\" datainitval=\"0.5\"/>",
         "P: When using datainitval, the datasize should be a multiple of 4"},
        {"<param name=\"P\" datasize=\"3\" datainittype=\"bytes\" datainitval=\"1,300,2\"/>",
         "P: bytes datainitval must be between 0 and 255."},
        {"<param name=\"P\" datasize=\"3\" datainittype=\"bytes\" datainitval=\"1,2\"/>",
         "P: you need to provide as many values as there are bytes in the data. Expected `3` but found `2`"},
        {"<param name=\"P\" datasize=\"3\" datainittype=\"byte\" datainitval=\"-1\"/>",
         "P: byte datainitval must be between 0 and 255."},
        {"<param name=\"P\" datasize=\"4\" datainittype=\"word\" datainitval=\"1\"/>",
         "P: unknown value `word` for attribute `datainittype`"},
        {"<param name=\"P\" datasize=\"4\" variablesize=\"1\"/>",
         "P: variablesize param MUST have transmittedtoprocessor=\"0\""},
        {"<param name=\"P\" datasize=\"-5\"/>", "parameter P: attribute datasize = -5 is out of range"},
        {"<param name=\"P\" datasize=\"1 / 0\"/>", "parameter P: attribute datasize = inf is out of range"},
        {"<param name=\"P\" datasize=\"1000000000000\"/>", "parameter P: attribute datasize = 1e+12 is out of range"},
        {"<param name=\"P\" is_audio_sample_object=\"1\"/>",
         "P: audio sample object param MUST have processor_paramname=\"DONT_TRANSMIT_TO_ENGINE\""},
        {"<param name=\"P\" is_audio_sample_path=\"1\" default_sample_path=\"a.wav\"/>",
         "P: default_sample_path must be on the audio_sample_object, not on the audio_sample_path."},
        {"<param name=\"P\" midiassignable=\"1\"/>", "An internal parameter cannot be midiassignable : P"},
        {"<param name=\"P\" vstnoflag=\"1\"/>", "Internal parameter P can't have vst flags."},
    };
    ExpectReadingsFail(internal, [&](const auto& param) { return Description("", param); });
    Reading vst{Description("<param name=\"P\" datasize=\"4\"/>")};
    EXPECT_TRUE(vst.Logged("Param Data not allowed in vst params P")) << vst.Log();
    // The file is named with the refused size.
    Reading named{Description("", "<param name=\"P\" datasize=\"-1\"/>")};
    EXPECT_TRUE(named.Logged(named.Path().filename().string() + ": parameter P: attribute datasize")) << named.Log();
}

TEST(DescriptionParam, HostAndStorageFlags)
{
    Reading reading{Description(R"XML(
        <param name="Auto" automatable="1"/>
        <param name="Bypass" bypass="1"/>
        <param name="Pref" savedinpreffile="1" midiassignable="0"/>
        <param name="Opt" optimizesaveload="1" hide-on-mono="1" realtimemidi="1"/>
        <param name="Cc" midicc="yes"/>
        <param name="Meter" ismetervalue="1"/>
        <param name="Program" isprogramchange="1"/>
        <param name="NoFlags" vstnoflag="1"/>
        <param name="ReadOnly" automatable="0" stream="3" singleid="7" rpnscalefactor="2"/>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_TRUE(reading.Logged("Useless parameters CanAutomate for param Auto")) << reading.Log();
    EXPECT_EQ(reading.Param("Auto").mVstFlags, kVstCanAutomate);
    EXPECT_EQ(reading.Param("Bypass").mVstFlags, kVstAutomatableBypass);
    EXPECT_EQ(reading.Param("Pref").mFlags, kParamSavedInPrefFile | kParamNoPresetModified);
    EXPECT_EQ(reading.Param("Opt").mFlags,
              kParamDefaultFlags | kParamOptimizedSave | kParamOptimizedLoad | kParamHiddenOnMono | kParamRealTimeMidi);
    EXPECT_EQ(reading.Param("Cc").mVstFlags, kVstMidiCCHelper);
    EXPECT_EQ(reading.Param("Meter").mVstFlags, kVstMeterValue);
    EXPECT_EQ(reading.Param("Meter").mFlags & 0xFu, kParamNoPresetModified);
    EXPECT_EQ(reading.Param("Program").mVstFlags, kVstProgramChange);
    EXPECT_EQ(reading.Param("NoFlags").mVstFlags, kVstNoFlags);
    const ParamDescriptor& readOnly = reading.Param("ReadOnly");
    EXPECT_EQ(readOnly.mVstFlags, kVstReadOnly);
    EXPECT_TRUE(readOnly.mIsStream);
    EXPECT_EQ(readOnly.mStreamId, 3);
    EXPECT_EQ(readOnly.mSingleId, 7);
    EXPECT_FLOAT_EQ(readOnly.mRpnScaleFactor, 2.f);
}

TEST(DescriptionParam, BadAttributeCombinationsFail)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<param name=\"P\" bypass=\"1\" midicc=\"1\"/>", "are exclusive."},
        {"<param name=\"P\" vstnoflag=\"yes\"/>", "Useless parameters vstnoflag"},
        {"<param name=\"P\" bypass=\"0\"/>", "Useless parameters bypass"},
        {"<param name=\"P\" midicc=\"0\"/>", "Useless parameters IsMidiCCHelper"},
        {"<param name=\"P\" ismetervalue=\"0\"/>", "Useless parameters metervalue"},
        {"<param name=\"P\" optimizesaveload=\"1\" optimizeload=\"1\"/>",
         "P: Can't have optimizeload if optimizesaveload is present."},
        {"<param name=\"P\" optimizeload=\"1\" ignoreonload=\"1\"/>", "P: Can't have optimizeload and ignoreonload"},
        {"<param name=\"P\" defaultvalnorm=\"0.1\" defaultvalnormeval=\"0.2\"/>",
         "Param P: can't have both defaultvalnorm and defaultvalnormeval."},
        {"<param name=\"P\" defaultvalnorm=\"0.1\" defaultvalmapped=\"0.2\"/>",
         "Param P: can't have both defaultvalnorm and defaultvalmapped."},
        {"<param name=\"P\" mappable=\"0\"/>", "Attribute (mapping_param) required not defined"},
        {"<param name=\"P\" is_mapping_amount_param=\"0\"/>", "Attribute (mappable_param) required not defined"},
        {"<param name=\"P\" is_mapping_amount_param=\"1\" mappable_param=\"Q\"/>",
         "Attribute (mapping_index) required not defined"},
        {"<param name=\"P\" is_mapping_param=\"1\" is_mapping_minvalue_param=\"1\" mappable_param=\"Q\""
         " mapping_index=\"0\"/>",
         "Param P can't have is_mapping_param and is_mapping_minvalue_param at the same time."},
        {"<param name=\"P\" is_macro_name_param=\"1\"/>",
         "Parameter with is_macro_name_param must be a data parameter."},
        {"<param name=\"P\" transmittedtoprocessor=\"0\" preprocessor=\"1\"/>",
         "P: `preprocessor` param MUST have transmittedtoprocessor=\"1\""},
        {"<param name=\"P\" preprocessor=\"1\" shared_by_pre_and_processor=\"1\"/>",
         "P: `shared_by_pre_and_processor=\"1\"` and `processor=\"1\"` are exclusive"},
        {"<param name=\"P\" send_to_prepro_during_transition=\"1\"/>", "requires to have `preprocessor=\"1\"`"},
        {"<param name=\"P\" transmittedtoprocessor=\"0\" shared_by_pre_and_processor=\"0\"/>",
         "P: `shared_by_pre_and_processor` param MUST have transmittedtoprocessor=\"1\""},
        {"<param name=\"P\" transmittedtoprocessor=\"0\" trigger_transition=\"1\"/>",
         "P: `trigger_transition=\"1\"` requires to be sent to processor or preprocessor"},
        {"<param name=\"P\" optimizesaveload=\"1\" optimizesave=\"1\"/>",
         "P: Can't have optimizesave if optimizesaveload is present."},
        {"<param name=\"P\" optimizesaveload=\"1\" ignoreonload=\"1\"/>",
         "P: Can't have optimizeload and ignoreonload on a parameter."},
        {"<param name=\"P\" is_mapping_param=\"0\"/>", "Attribute (mappable_param) required not defined"},
        {"<param name=\"P\" is_macro_name_param=\"1\" is_mapping_param=\"1\" mappable_param=\"Q\"/>",
         "Param P can't have is_macro_name_param and is_mapping_param or is_mapping_amount_param at the same time."},
        {"<param name=\"P\" processor_instance=\"Nobody\"/>", "Processor name not defined Nobody"},
        {"<param name=\"P\" resetable=\"maybe\"/>", "Invalid argument for attribute"},
        {"<param NAME=\"P\"/>", "Attribute (name) required not defined"},
        // Whole-number attributes fail with the same texts on every standard library.
        {"<param name=\"P\" singleid=\"x1\"/>", "invalid stoi argument"},
        {"<param name=\"P\" stream=\"99999999999\"/>", "stoi argument out of range"},
        {"<param name=\"P\" mappable=\"1\" mapping_param=\"M\" mapped_slot=\"slot\"/>", "invalid stoi argument"},
    };
    ExpectReadingsFail(cases, [&](const auto& param) { return Description(param); });
}

TEST(DescriptionParam, DefaultsAndMappingRoles)
{
    Reading reading{Description(R"XML(
        <param name="Mapped" mapping="Exp(4)" mapping-min="20" mapping-max="20000" defaultvalmapped="440"/>
        <param name="Reset" defaultvalnorm="0.7" resetvalnorm="0.2" resetable="1"/>
        <param name="Eval" defaultvalnormeval="1 / 4"/>
        <param name="Mappable" mappable="1" mapping_param="Amount" nb_mapping="3" mapped_slot="2"/>
        <param name="Amount" is_mapping_amount_param="1" mappable_param="Mappable" mapping_index="1 + 1"/>
        <param name="Slot" is_mapping_param="1" mappable_param="Mappable"/>
        <block name="Op" nbblock="3"><param name="Id" singleid="IDX_Op"/></block>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& mapped = reading.Param("Mapped");
    EXPECT_NEAR(mapped.mMapping.ToValue(mapped.mDefaultValue.GetFloat()), 440.f, 0.5f);
    EXPECT_FLOAT_EQ(reading.Param("Reset").mDefaultValue.GetFloat(), 0.7f);
    EXPECT_FLOAT_EQ(reading.Param("Reset").mResetValueNorm, 0.2f);
    EXPECT_TRUE(reading.Param("Reset").mResetable);
    EXPECT_FLOAT_EQ(reading.Param("Eval").mResetValueNorm, 0.25f);
    const ParamDescriptor& mappable = reading.Param("Mappable");
    EXPECT_EQ(mappable.mMappingFlags, kMappable | kMapAssignable);
    EXPECT_EQ(mappable.mNbMapping, 3u);
    EXPECT_EQ(mappable.mMappedSlot, 2);
    EXPECT_EQ(reading.Param("Amount").mMappingIndex, 2);
    // A mapping parameter holds "no mapping" (-1 as 32-bit data) and is stored
    // with the state and the preset.
    const ParamDescriptor& slot = reading.Param("Slot");
    ASSERT_FALSE(slot.mDefaultValue.IsFloat());
    std::int32_t none = 0;
    ASSERT_EQ(slot.mDefaultValue.GetSize(), 4u);
    std::memcpy(&none, slot.mDefaultValue.GetData(), 4);
    EXPECT_EQ(none, -1);
    EXPECT_EQ(slot.mFlags & (kParamSavedInState | kParamSavedInPreset), kParamSavedInState | kParamSavedInPreset);
    EXPECT_EQ(slot.mMappableParam, "Mappable");
    // Single ids count block repetitions from 0.
    EXPECT_EQ(reading.Param("Op3_Id").mSingleId, 2);
    // The three declared ones and the forty reserved mapping slots.
    EXPECT_EQ(reading.Set().mMappingParams.size(), 3u + 40u);
}

// -- Mappings ------------------------------------------------------------------------------------------

TEST(DescriptionMapping, MappingAttributes)
{
    Reading reading{Description(R"XML(
        <param name="Lin" mapping-min="0" mapping-max="100" mapping-precision="2"/>
        <param name="Harm" mapping="Harmonic(2)" mapping-min="5" mapping-max="9"/>
        <param name="Table" mapping-table="Steps" mapping-flipped="1"/>
        <param name="Fine" mapping-min="0" mapping-max="1" mapping-precision="1" mapping-precision-finetune="-1"/>
        <param name="OnlyFine" mapping-min="0" mapping-max="1" mapping-precision-finetune="3"/>
        <param name="Plain"/>)XML",
                                "", "<mapping-table name=\"Steps\" values=\"20, 100f, 1000\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& lin = reading.Param("Lin");
    EXPECT_FLOAT_EQ(lin.mMapping.ToValue(0.5f), 50.f);
    EXPECT_EQ(lin.mMapping.mPrecision, 2);
    EXPECT_EQ(lin.mMapping.mFinetunePrecision, 2);
    EXPECT_TRUE(reading.Param("Harm").mMapping.mIsAbsolute);
    EXPECT_FLOAT_EQ(reading.Param("Harm").mMapping.mMin, 0.f);
    const ParamDescriptor& table = reading.Param("Table");
    EXPECT_FLOAT_EQ(table.mMapping.mMin, 20.f);
    EXPECT_FLOAT_EQ(table.mMapping.mMax, 1000.f);
    EXPECT_TRUE(table.mMapping.mIsReversed);
    EXPECT_FLOAT_EQ(table.mMapping.ToValue(0.f), 1000.f);
    EXPECT_EQ(reading.Param("Fine").mMapping.mFinetunePrecision, 1);
    EXPECT_EQ(reading.Param("OnlyFine").mMapping.mPrecision, -1);
    EXPECT_EQ(reading.Param("OnlyFine").mMapping.mFinetunePrecision, -1);
    EXPECT_FLOAT_EQ(reading.Param("Plain").mMapping.mMax, 1.f);
    EXPECT_TRUE(reading.Param("Plain").mVersionedMappings.empty());
}

TEST(DescriptionMapping, VersionedMappings)
{
    Reading reading{Description(R"XML(
        <param name="V"><mapping version="1.0.0" mapping-min="0" mapping-max="10"/>
                        <mapping version="1.2.0" mapping-min="0" mapping-max="20"/></param>
        <param name="Same"><mapping version="1.0.0" mapping-min="0" mapping-max="1"/>
                           <mapping version="1.0.0" mapping-min="0" mapping-max="2"/></param>)XML")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& v = reading.Param("V");
    ASSERT_EQ(v.mVersionedMappings.size(), 2u);
    EXPECT_EQ(v.mVersionedMappings[1].mVersion.mMinor, 2);
    EXPECT_EQ(v.mVersionedMappings[0].mItemList, nullptr);
    EXPECT_FLOAT_EQ(v.mMapping.mMax, 20.f);
    EXPECT_FLOAT_EQ(reading.Param("Same").mMapping.mMax, 2.f);
    EXPECT_EQ(reading.Set().mVersionedMappingParams.size(), 2u);
}

TEST(DescriptionMapping, BadMappingsFail)
{
    const std::pair<std::string, std::string> cases[] = {
        {"<param name=\"P\" mapping=\"Exp(2)\"/>", "P: Attribute (mapping-min) required not defined"},
        {"<param name=\"P\" mapping-min=\"0\"/>", "P: Attribute (mapping-max) required not defined"},
        {"<param name=\"P\" mapping-table=\"Nope\"/>", "mapping-table 'Nope' not found."},
        {"<param name=\"P\" mapping-table=\"T\" mapping-min=\"0\"/>",
         "mapping-table is not compatible with mapping, mapping-min, and mapping-max."},
        {"<param name=\"P\" mapping=\"Wobbly\" mapping-min=\"0\" mapping-max=\"1\"/>",
         "Potard Mapping not found Wobbly"},
        {"<param name=\"P\" mapping-min=\"0\" mapping-max=\"1\"><mapping version=\"1.0.0\" mapping-min=\"0\""
         " mapping-max=\"1\"/></param>",
         "P: can't have <mapping> child node if the param already has mapping attributes"},
        {"<param name=\"P\"><mapping mapping-min=\"0\" mapping-max=\"1\"/></param>",
         "P: Attribute (version) required not defined"},
        {"<param name=\"P\"><mapping version=\"1.0.0\"/></param>", "P: missing mapping info in <mapping> child node."},
        {"<param name=\"P\"><mapping version=\"1.2.0\" mapping-min=\"0\" mapping-max=\"1\"/>"
         "<mapping version=\"1.0.0\" mapping-min=\"0\" mapping-max=\"1\"/></param>",
         "Versionned mappings must be ordered by version number"},
    };
    ExpectReadingsFail(
        cases, [&](const auto& param) { return Description(param, "", "<mapping-table name=\"T\" values=\"0 1\"/>"); });
}

TEST(DescriptionMapping, MappingTableDefinitions)
{
    Reading reading{Description("<param name=\"P\" mapping-table=\"Four\"/>", "",
                                "<mapping-table name=\"Four\" values=\"0, 0.25f,\t0.5f , 1\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_FLOAT_EQ(reading.Param("P").mMapping.ToValue(1.f / 3.f), 0.25f);
    const std::pair<std::string, std::string> cases[] = {
        {"<mapping-table name=\"T\" values=\"1; 2\"/>", "mapping-table 'T': Can't convert value to float: ; 2"},
        {"<mapping-table name=\"T\" values=\"1, 2\"/><mapping-table name=\"T\" values=\"3, 4\"/>",
         "Custom mapping 'T' already defined"},
        {"<mapping-table name=\"T\" values=\"\"/>", "TablePotardMapping: empty table."},
        {"<mapping-table name=\"T\"/>", "Attribute (values) required not defined"},
        {"<item_list name=\"L\"><item text=\"a\"/></item_list><item_list name=\"L\"><item text=\"b\"/></item_list>",
         "Duplicated Item List name L"},
    };
    ExpectReadingsFail(cases, [&](const auto& extra) { return Description("<param name=\"P\"/>", "", extra); });
}

} // namespace
