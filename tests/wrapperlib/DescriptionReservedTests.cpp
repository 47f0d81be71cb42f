// Parameters every instrument gets, the reserved MIDI controller bindings, and
// the check of mandatory parameters.
#include "description_test_support.h"

namespace
{

using namespace descriptiontest;

// The main reader refuses a description that lacks either of these. Secondary readings in this
// file do without them.
const char* kMandatory = "<param name=\"VST3_CtrlAllSoundsOff\"/><param name=\"VST3_CtrlAllNotesOff\"/>";

// A description for the main reader with its own processor instance.
std::string MainDescription(const std::string& inInstance, const std::string& inVst, const std::string& inInternal = "",
                            const std::string& inRootAttributes = "")
{
    // inRootAttributes is placed directly behind the closing quote of the version, so a caller has
    // to begin it with a space.
    return "<rootnode version=\"1.0.0\"" + inRootAttributes + "><processor instance=\"" + inInstance +
           "\" libname=\"k\" libpath=\".\" libpath64=\".\"/><vst>" + inVst + "</vst><internal>" + inInternal +
           "</internal></rootnode>";
}

TEST(DescriptionReserved, MainReaderAddsHelpersAndSecondaryReaderDoesNot)
{
    // The second argument selects the main reader, and the list supplies the entries of the "MIDI
    // Controller" parameter. Without a list its only entry is "None", as the secondary reading
    // below shows.
    Reading main{MainDescription("ReservedMain", kMandatory), true, {"Keys 49", "Keys 61"}};
    ASSERT_TRUE(main.Ok()) << main.Log();
    InstrumentParamDesc& set = main.Set();
    // Two declared parameters, 94 built-in ones and 2080 MIDI helpers, which is one for each of
    // the controllers 0 to 129 on each of the 16 channels: 130 * 16 = 2080.
    EXPECT_EQ(set.mVstParamDescriptors.size(), 2u + 94u + 2080u);
    EXPECT_EQ(set.mInternalParamDescriptors.size(), 63u);
    EXPECT_EQ(set.mVstParamDescriptors[set.mFirstMIDIHelper].mName, "MIDI CC helper 0 [1]");
    EXPECT_EQ(GetFirstMIDICCHelperVstIndexOf(main.InstrumentId()), set.mFirstMIDIHelper);
    EXPECT_EQ(set.mVstParamDescriptors.back().mName, "MIDI CC helper 129 [16]");
    // Index 2 is the first place after the two declared parameters, so the built-in ones are
    // appended and do not move the declared ones.
    EXPECT_EQ(set.mVstParamDescriptors[2].mName, "VST_ProgramChange_0");
    EXPECT_EQ(set.mVstParamDescriptors[2].GetItemList().mNames.size(), 128u);
    EXPECT_EQ(main.Param("Browse Preset").mDisplayName, "Navigate through presets");
    EXPECT_EQ(main.Param("Browse Preset").mFlags, 0x10010u);
    EXPECT_EQ(main.Param("MIDI Controller").GetItemList().mNames, (std::vector<std::string>{"Keys 49", "Keys 61"}));
    // MPE input goes to the main processor and is bound to its channel and controller.
    const ParamDescriptor& bend = main.Param("MPE_PitchBend_3");
    EXPECT_EQ(bend.mTransmission, kSentToProcessor);
    EXPECT_EQ(bend.mProcessorParamName, "MPE_PitchBend_3");
    EXPECT_FLOAT_EQ(bend.mMapping.ToValue(0.f), -1.f);
    std::uint32_t id = 0;
    // The lookup returns 0 for success and passes the parameter's index out through id. The
    // arguments are channel 3 and controller 129, the number that also finds VST3_PitchBend
    // further down.
    EXPECT_EQ(GetChannelControllerParam(main.InstrumentId(), 3, 129, id), 0);
    EXPECT_EQ(id, main.Set().FindDescriptorByName("MPE_PitchBend_3").first);
    // The mandatory controls are kept out of presets and state.
    EXPECT_EQ(main.Param("VST3_CtrlAllSoundsOff").mFlags & 0x13u, 0x10u);
    // Host types follow the host detection's table.
    EXPECT_EQ(main.Param("PluginHostType").GetItemList().mNames[38], "Studio One");
    EXPECT_EQ(main.Param("PolyLimiter").GetItemList().mNames.size(), 513u);

    Reading secondary{Description("<param name=\"A\"/>")};
    ASSERT_TRUE(secondary.Ok()) << secondary.Log();
    EXPECT_EQ(secondary.Set().mVstParamDescriptors.size(), 1u + kAddedVst);
    EXPECT_EQ(secondary.Set().mFirstMIDIHelper, kNoMidiHelper);
    EXPECT_EQ(secondary.Param("MIDI Controller").GetItemList().mNames, std::vector<std::string>{"None"});
}

TEST(DescriptionReserved, MappingSlotsFollowTheMeridoxFlag)
{
    Reading without{Description("<param name=\"A\"/>", "", "", " meridox_params=\"0\"")};
    ASSERT_TRUE(without.Ok()) << without.Log();
    const InstrumentParamDesc& set = without.Set();
    EXPECT_EQ(set.mInternalParamDescriptors.size(), 23u);
    const std::uint32_t current = set.FindDescriptorByName("CurrentParamIdSelectedForMidiCCAssignment").first;
    // Without the mapping slots, "MIDI Controller" follows the selection parameter directly, so
    // the indices of later internal parameters depend on this flag.
    EXPECT_EQ(set.FindDescriptorByName("MIDI Controller").first, current + 1);
    EXPECT_FALSE(without.Has("__Mapped__0"));
}

TEST(DescriptionReserved, DeclaredReservedParameters)
{
    // Declaring CPU is tolerated with a log message, and the declared default of 0.25 wins over
    // the built-in one. WarnSafetyClip below gets no such exception and fails as a duplicate.
    Reading kept{Description("<param name=\"A\"/>", "<param name=\"CPU\" defaultvalnorm=\"0.25\"/>")};
    ASSERT_TRUE(kept.Ok()) << kept.Log();
    EXPECT_TRUE(kept.Logged("Internal parameter CPU is automatically added on the ContentLoader")) << kept.Log();
    EXPECT_FLOAT_EQ(kept.Param("CPU").mDefaultValue.GetFloat(), 0.25f);

    Reading clash{Description("<param name=\"A\"/>", "<param name=\"WarnSafetyClip\"/>")};
    EXPECT_EQ(clash.Result(), 2);
    EXPECT_TRUE(clash.Logged("WarnSafetyClip: duplicate parameter name.")) << clash.Log();
}

TEST(DescriptionReserved, ReservedControllerParametersAreBound)
{
    std::string channels;
    // Only four of the channels get their own wheel parameter. The gap from channel 5 on is logged
    // but does not fail the reading.
    for (int c = 1; c <= 4; ++c)
        channels += "<param name=\"Channel" + std::to_string(c) + "_VST3_CtrlModWheel\"/>";
    Reading reading{Description("<param name=\"VST3_CtrlModWheel\"/>" + channels + "<param name=\"VST3_PitchBend\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const auto& wheel = reading.Set().mMidiControllerParams.at(1);
    // The plain parameter and the four channel ones share controller 1, hence 1 + 4 = 5 entries.
    EXPECT_EQ(wheel.size(), 5u);
    EXPECT_TRUE(reading.Logged("A MIDI channel VST3 param is missing: Channel5_VST3_CtrlModWheel")) << reading.Log();
    EXPECT_EQ(reading.Param("VST3_CtrlModWheel").mVstFlags, kVstNoFlags);
    EXPECT_TRUE(reading.Param("Channel2_VST3_CtrlModWheel").mIsMidiChannelParam);
    // No channel version of VST3_PitchBend is declared, so asking for channel 17 gives the plain
    // parameter.
    EXPECT_EQ(GetMidiControllerParam(reading.InstrumentId(), 129, 17),
              std::optional<std::uint32_t>(reading.Set().FindDescriptorByName("VST3_PitchBend").first));
}

TEST(DescriptionReserved, MandatoryChecks)
{
    Reading missing{MainDescription("MandatoryMissing", "<param name=\"VST3_CtrlAllNotesOff\"/>"), true};
    EXPECT_EQ(missing.Result(), 2);
    EXPECT_TRUE(missing.Logged("[XML] Cannot find mandatory parameter VST3_CtrlAllSoundsOff")) << missing.Log();
    EXPECT_TRUE(
        missing.Logged("[XML] CheckVorlakeMandatoryParameterDescriptors failed, exit." + missing.Path().string()))
        << missing.Log();

    std::string notes;
    // A run of KeyboardNote parameters may be absent altogether, but once one is declared all 128
    // must be. These 127 are one short, and the next reading adds the last.
    for (int i = 1; i <= 127; ++i)
        notes += "<param name=\"KeyboardNote" + std::to_string(i) + "\"/>";
    Reading shortRun{Description("", notes)};
    EXPECT_EQ(shortRun.Result(), 2);
    EXPECT_TRUE(shortRun.Logged("[XML] One parameter KeyboardNote is defined - 128 need to be defined"))
        << shortRun.Log();
    Reading fullRun{Description("", notes + "<param name=\"KeyboardNote128\"/><param name=\"PresetLoading\"/>")};
    ASSERT_TRUE(fullRun.Ok()) << fullRun.Log();
    EXPECT_EQ(fullRun.Param("PresetLoading").mFlags & 0x13u, 0x10u);

    std::string colours;
    // There are 128 names here, but number 64 is replaced by "Middle". The check must therefore
    // look for each number, since counting names with the prefix would find nothing missing.
    for (int i = 1; i <= 128; ++i)
        colours += "<param name=\"NoteColor" + (i == 64 ? std::string("Middle") : std::to_string(i)) + "\"/>";
    Reading colourGap{Description("", colours)};
    EXPECT_EQ(colourGap.Result(), 2) << colourGap.Log();
    EXPECT_TRUE(colourGap.Logged("[XML] One parameter NoteColor is defined - 128 need to be defined"))
        << colourGap.Log();
}

// A description named "Velmora" gets two placeholders, not MIDI assignable, in
// the places of the preset stepping rows.
TEST(DescriptionReserved, VelmoraNamesItsPresetSteppingRowsUnused)
{
    // The file name has to be exactly Velmora.xml to get the special rows, so the unique part goes
    // into the folder. That keeps the path new to the process, where a path is read only once.
    const std::filesystem::path path = UniquePath("folder") / "Velmora.xml";
    WriteFile(path, Description("<param name=\"A\"/>"));
    Reading velmora{path, false};
    ASSERT_TRUE(velmora.Ok()) << velmora.Log();
    Reading other{Description("<param name=\"A\"/>")};
    ASSERT_TRUE(other.Ok()) << other.Log();

    EXPECT_FALSE(velmora.Has("Previous Preset"));
    EXPECT_FALSE(velmora.Has("Next Preset"));
    // The value differs from the 0x10010 of the preset stepping rows only in bit 0x10000.
    EXPECT_EQ(velmora.Param("Unused").mFlags, 0x10u);
    EXPECT_EQ(velmora.Param("Unused2").mFlags, 0x10u);
    EXPECT_EQ(other.Param("Previous Preset").mFlags, 0x10010u);
    EXPECT_EQ(other.Param("Next Preset").mFlags, 0x10010u);
    // The placeholder sits at the index the stepping row has elsewhere, and the totals match as
    // well, so no later parameter is shifted.
    EXPECT_EQ(velmora.Set().FindDescriptorByName("Unused").first,
              other.Set().FindDescriptorByName("Previous Preset").first);
    EXPECT_EQ(velmora.VstNames(velmora.Set().mVstParamDescriptors.size()).size(),
              other.Set().mVstParamDescriptors.size());
}

TEST(DescriptionReserved, NoMainProcessorFails)
{
    // The parameter names its processor itself, so the outcome depends only on whether a main
    // processor can be found for the rest.
    Reading reading{"<rootnode version=\"1.0.0\"><vst><param name=\"A\" processor_instance=\"" +
                    std::string(kTestProcessor) + "\"/></vst><internal/></rootnode>"};
    // Without processor nodes the name comes from a main processor registered earlier, if any.
    const bool anyMain = [] {
        for (const ProcessorDescriptor& entry : ProcessorDescriptors::GetInstance()->GetEntries())
            if (entry.mIsMain != 0)
                return true;
        return false;
    }();
    // The result depends on what ran earlier in the process: 1 if some test has registered a main
    // processor, 2 when this test runs alone with none registered.
    EXPECT_EQ(reading.Result(), anyMain ? 1 : 2) << reading.Log();
    if (!anyMain)
    {
        EXPECT_TRUE(reading.Logged("ProcessorDescriptors: main processor not found.")) << reading.Log();
        EXPECT_TRUE(reading.Logged("No main processor !")) << reading.Log();
    }
}

} // namespace
