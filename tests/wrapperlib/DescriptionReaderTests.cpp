// The reading driver, the processors node, constants, conditions and includes.
#include "description_test_support.h"

namespace
{

using namespace descriptiontest;

// Only the include tests take files from here. The other tests write their descriptions to
// temporary paths.
const std::filesystem::path kFixtures = std::filesystem::path(KYV_FIXTURES_DIR) / "description";

// -- Document and driver ----------------------------------------------------------------------

std::string WithVersion(const std::string& inVersion)
{
    // The search needs "1.0.0" in the text that Description builds: if it were absent, find would
    // return npos and replace would throw std::out_of_range.
    std::string xml = Description("");
    // Five is the length of "1.0.0", not of the new version, so a longer text such as "128.0.0"
    // fits as well. Only the first occurrence is replaced.
    return xml.replace(xml.find("1.0.0"), 5, inVersion);
}

TEST(DescriptionReader, FilesWithoutARootnodeFail)
{
    // The three texts are a file with no content, a well-formed file with another root element,
    // and a file with only a comment. All must end in the same message about the missing rootnode.
    const char* texts[] = {"", "<other version=\"1.0.0\"/>", "<!-- nothing -->"};
    for (const char* text : texts)
    {
        // Reading takes either text or a file path. The explicit std::string chooses the text,
        // since a char pointer would convert to std::filesystem::path as well.
        Reading reading{std::string(text)};
        EXPECT_EQ(reading.Result(), 2) << text;
        EXPECT_TRUE(reading.Logged("[XML] Error on parse file " + reading.Path().string() +
                                   " : Node (rootnode) required not defined "))
            << reading.Log();
    }
    // Nothing is written under this name, so Run is given a path that does not exist. It has to
    // report this with 2, the result for a failed reading, where 1 stands for success.
    ContentLoader loader(NextInstrumentId(), false, {});
    EXPECT_EQ(loader.Run((TestFolder() / "no_such_description.xml").string(), ""), 2);
}

TEST(DescriptionReader, UnparsableFileReportsTheParseError)
{
    // The vst element is closed by the wrong tag. The version is valid, so the mismatch alone must
    // cause the failure.
    Reading reading{std::string("<rootnode version=\"1.0.0\"><vst></rootnode>")};
    EXPECT_EQ(reading.Result(), 2);
    EXPECT_TRUE(reading.Logged("Failed to parse file")) << reading.Log();
}

TEST(DescriptionReader, VersionPartsAreLimitedTo127)
{
    // 127 is the highest value a part may have, so this reading succeeds, and each case below
    // raises a single part to 128.
    Reading ok{WithVersion("127.127.127")};
    ASSERT_TRUE(ok.Ok()) << ok.Log();
    EXPECT_EQ(ok.Set().mVersion.mMajor, 127);
    EXPECT_EQ(ok.Set().mVersion.mBugfix, 127);
    const std::pair<const char*, const char*> cases[] = {
        {"128.0.0", "Version major should be inferior to 127"},
        {"1.128.0", "Version minor should be inferior to 127"},
        {"1.0.128", "Version bugfix should be inferior to 127"},
    };
    // Each case pairs an input with the message its failure must log. The lambda turns the input
    // into a complete description, and its parameter is generic because some tables hold char
    // pointers and others std::string.
    ExpectReadingsFail(cases, [&](const auto& version) { return WithVersion(version); });
    // The exception's location is the reading function, not a source file.
    Reading tooHigh{WithVersion("128.0.0")};
    EXPECT_TRUE(
        tooHigh.Logged("Version major should be inferior to 127(Vorlake::WrapperLib::ContentLoader::ReadContent:"))
        << tooHigh.Log();
}

TEST(DescriptionReader, VstAndInternalNodesAreRequiredOnce)
{
    // Every case below contains this node, so a failure can only come from the vst and internal
    // nodes.
    const std::string processor =
        std::string("<processor instance=\"") + kTestProcessor + "\" libname=\"t\" libpath=\".\" libpath64=\".\"/>";
    const std::pair<std::string, const char*> cases[] = {
        {"<rootnode version=\"1.0.0\">" + processor + "<internal/></rootnode>", "Node (vst) required not defined "},
        {"<rootnode version=\"1.0.0\">" + processor + "<vst/></rootnode>", "Node (internal) required not defined "},
        {"<rootnode version=\"1.0.0\">" + processor + "<vst/><internal/><vst/></rootnode>",
         "Only one vst node is allowed"},
        {"<rootnode version=\"1.0.0\">" + processor + "<vst/><internal/><internal/></rootnode>",
         "Only one internal node is allowed"},
    };
    ExpectReadingsFail(cases, [&](const auto& xml) { return xml; });
}

TEST(DescriptionReader, RootAttributesAreKept)
{
    // The attribute text starts with a space because it is joined to attributes that the root
    // element already has.
    Reading reading{Description("<param name=\"A\"/>", "", "",
                                " instrument_version_generated=\"2.3\" midi-assignable-by-default=\"0\"")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_EQ(reading.Set().mInstrumentVersionGenerated, "2.3");
    // The whole value is compared, so with the default switched off no bit beyond 0x1 and 0x2 may
    // be set, in particular not the 0x10000 that some built-in parameters carry.
    EXPECT_EQ(reading.Param("A").mFlags, 0x3u);
}

// The outcome of a path is remembered, whether good or bad, and a later Run on the same path
// returns it without looking at the file again. Tests that need a fresh reading must therefore use
// a path not read before.
TEST(DescriptionReader, APathIsReadOncePerProcessEvenAfterAFailure)
{
    Reading failed{std::string("<rootnode version=\"200.0.0\"/>")};
    ASSERT_EQ(failed.Result(), 2);
    // The file now holds a valid description, so a second real reading would return 1. The 2
    // expected below shows that the earlier failure is what comes back.
    WriteFile(failed.Path(), Description("<param name=\"A\"/>"));
    ContentLoader again(failed.InstrumentId(), false, {});
    EXPECT_EQ(again.Run(failed.Path().string(), ""), 2);

    Reading ok{Description("<param name=\"A\"/>")};
    ASSERT_TRUE(ok.Ok());
    // With the file gone, a real reading would fail like the one of a missing file. The 1 expected
    // below can only be the remembered success.
    std::filesystem::remove(ok.Path());
    ContentLoader third(ok.InstrumentId(), false, {});
    EXPECT_EQ(third.Run(ok.Path().string(), ""), 1);
    // The set still has the one declared parameter plus the kAddedVst built-in ones, so the
    // repeated Run has not added them a second time.
    EXPECT_EQ(ok.Set().mVstParamDescriptors.size(), 1 + kAddedVst);
}

// A reader that starts a second reading of its own instrument while it reads.
class NestedReader : public ContentLoader
{
public:
    NestedReader(std::uint32_t inId, std::filesystem::path inOther)
        : ContentLoader(inId, false, {}), mOther(std::move(inOther))
    {
    }
    // The base class calls this from within Run, while the outer reading is still filling the set
    // of the instrument.
    void OnConstantsRead(ConstantTable&) override
    {
        // The inner loader has the same instrument id but reads another path, so the remembered
        // result of a path cannot answer for it. It is a plain ContentLoader, which keeps the
        // nesting to one level.
        ContentLoader second(GetInstrumentId(), false, {});
        mSecondResult = second.Run(mOther.string(), "");
    }
    std::filesystem::path mOther;
    // Zero is neither success (1) nor failure (2), so the test also fails if OnConstantsRead is
    // never called.
    int mSecondResult = 0;
};

TEST(DescriptionReader, TwoReadingsOfOneInstrumentAtOnceAreRefused)
{
    // This test drives the loader directly instead of through Reading, so it sets up the test
    // processor itself.
    EnsureTestProcessor();
    const auto first = UniquePath("first");
    const auto second = UniquePath("second");
    WriteFile(first, Description("<param name=\"A\"/>"));
    WriteFile(second, Description("<param name=\"B\"/>"));
    paramstest::LogLines log;
    const std::uint32_t id = NextInstrumentId();
    NestedReader reader(id, second);
    EXPECT_EQ(reader.Run(first.string(), ""), 1);
    EXPECT_EQ(reader.mSecondResult, 2);
    EXPECT_NE(log.All().find("is being filled by another reading"), std::string::npos) << log.All();
    InstrumentParamDesc& set = InstrumentParamDescArray::GetInstance()->Get(id);
    // The refused reading must leave no trace: the set holds A from the outer file and nothing
    // from the inner one.
    EXPECT_TRUE(set.FindDescriptorByName("A").second);
    EXPECT_FALSE(set.FindDescriptorByName("B").second);
}

// -- Processors --------------------------------------------------------------------------------

std::string ProcessorNode(const std::string& inInstance, const std::string& inExtra = "",
                          const std::string& inPath = ".")
{
    // inPath goes into libpath64 only, while libpath stays "x". A test on the path therefore shows
    // which of the two attributes was used.
    return "<processor instance=\"" + inInstance + "\" libname=\"kyvEngine\" libpath=\"x\" libpath64=\"" + inPath +
           "\"" + inExtra + "/>";
}

std::string ProcessorDescription(const std::string& inProcessors)
{
    // The two parameters are mandatory for the main reader. Without them a reading would fail for
    // a reason that has nothing to do with processors.
    return "<rootnode version=\"1.0.0\">" + inProcessors +
           "<vst><param name=\"VST3_CtrlAllSoundsOff\"/><param name=\"VST3_CtrlAllNotesOff\"/></vst>"
           "<internal/></rootnode>";
}

const ProcessorDescriptor& Processor(const std::string& inName)
{
    // An unknown name gives a descriptor whose instance name is empty, which the tests use to see
    // that nothing was registered.
    return ProcessorDescriptors::GetInstance()->FindByInstanceName(inName);
}

TEST(DescriptionProcessors, SingleProcessorIsTheMainOne)
{
    Reading reading{ProcessorDescription(ProcessorNode("SingleMain", "", "engine\\x64\\")), true};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_EQ(Processor("SingleMain").mProcessorType, "engine\\x64\\\\kyvEngine.dll");
    EXPECT_NE(Processor("SingleMain").mIsMain, 0u);
    EXPECT_EQ(reading.Param("VST3_CtrlAllNotesOff").mProcessorIdx, Processor("SingleMain").mProcessorId);

    // An explicit is_main="0" is respected even for a lone processor, but the parameters are still
    // bound to it because the description has no other.
    Reading notMain{ProcessorDescription(ProcessorNode("SingleNotMain", " is_main=\"0\"")), true};
    ASSERT_TRUE(notMain.Ok()) << notMain.Log();
    EXPECT_EQ(Processor("SingleNotMain").mIsMain, 0u);
    EXPECT_EQ(notMain.Param("VST3_CtrlAllNotesOff").mProcessorIdx, Processor("SingleNotMain").mProcessorId);
}

TEST(DescriptionProcessors, SeveralProcessorsTakeTheFlaggedMain)
{
    Reading reading{ProcessorDescription(ProcessorNode("PairA") + ProcessorNode("PairB", " is_main=\"1\"")), true};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    // Ids are given in the order of the nodes, one after the other.
    EXPECT_EQ(Processor("PairB").mProcessorId, Processor("PairA").mProcessorId + 1);
    // With several nodes, a missing is_main means not main, whereas a lone node without the
    // attribute becomes the main one.
    EXPECT_EQ(Processor("PairA").mIsMain, 0u);
    EXPECT_NE(Processor("PairB").mIsMain, 0u);
    // The main processor is the first entry of the process flagged main (an earlier
    // reading in this process may have registered one).
    std::int32_t firstMain = -1;
    // The registry is shared by the whole process, so the expected id depends on which tests ran
    // before and has to be looked up. The -1 means none found yet and makes the loop keep the
    // first match.
    for (const ProcessorDescriptor& entry : ProcessorDescriptors::GetInstance()->GetEntries())
        if (entry.mIsMain != 0 && firstMain < 0)
            firstMain = entry.mProcessorId;
    EXPECT_EQ(reading.Param("VST3_CtrlAllNotesOff").mProcessorIdx, firstMain);
}

TEST(DescriptionProcessors, BadProcessorNodesFail)
{
    // Paths are judged by where they lead: engine/../../elsewhere enters engine, returns to the
    // starting folder and then climbs above it, so it is refused although it begins with a plain
    // folder name.
    const std::pair<std::string, const char*> cases[] = {
        {ProcessorNode("DupA") + ProcessorNode("DupA"), "Duplicate processor name DupA"},
        {"<processor instance=\"NoLibPath\" libname=\"k\" libpath64=\".\"/>",
         "Attribute (libpath) required not defined"},
        {ProcessorNode("Absolute", "", "/usr/lib"), "must lie inside the engine folder"},
        {ProcessorNode("DriveLetter", "", "C:\\engines"), "must lie inside the engine folder"},
        {ProcessorNode("Parent", "", "engine/../../elsewhere"), "must lie inside the engine folder"},
        {"<processor instance=\"BadName\" libname=\"..\\evil\" libpath=\"x\" libpath64=\".\"/>",
         "must be a plain file name"},
    };
    ExpectReadingsFail(
        cases, [&](const auto& processors) { return ProcessorDescription(processors); }, true);
    // The first DupA node was registered before the second one was refused, and the failed reading
    // does not take it back. A processor with a bad path is refused before it is registered.
    EXPECT_FALSE(Processor("DupA").mProcessorInstanceName.empty());
    EXPECT_TRUE(Processor("Absolute").mProcessorInstanceName.empty());
}

// -- Constants and conditions ----------------------------------------------------------------------

std::string WithConstants(const std::string& inConstants, const std::string& inVst = "<param name=\"P\"/>")
{
    return Description(inVst, "", "<constants>" + inConstants + "</constants>");
}

TEST(DescriptionConstants, DoubleConstantsBuildOnEachOther)
{
    // B is 2 * 3 = 6, so the default is 6 / 10 + 2 / 100 = 0.62, with A written once as ${A} and B
    // as a bare name. The third node is skipped because A exists, and its value "bad(" is never
    // evaluated, or the reading would fail.
    Reading reading{WithConstants("<double name=\"A\" value=\"2\"/><double name=\"B\" value=\"A * 3\"/>"
                                  "<double name=\"A\" value=\"bad(\" ignore-if-exists=\"1\"/>",
                                  "<param name=\"P\" defaultvalnormeval=\"B / 10 + ${A} / 100\"/>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    EXPECT_FLOAT_EQ(reading.Param("P").mDefaultValue.GetFloat(), 0.62f);
}

TEST(DescriptionConstants, StringConstantsResolveAndBothKindsCoexist)
{
    // Side is declared as a string and as a number, which is allowed because names have to be
    // unique only within one kind. Ver is replaced by 2.0.1 before the version is split into its
    // parts.
    Reading reading{WithConstants("<string name=\"Side\" value=\"left\"/><string name=\"Label\" value=\"Side_x\"/>"
                                  "<double name=\"Side\" value=\"1\"/><string name=\"Ver\" value=\"2.0.1\"/>",
                                  "<param name=\"P\" mapping-min=\"0\" mapping-max=\"1\"/>"
                                  "<param name=\"Q\"><mapping version=\"Ver\" mapping-min=\"0\" mapping-max=\"Side\"/>"
                                  "</param>")};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    const ParamDescriptor& q = reading.Param("Q");
    ASSERT_EQ(q.mVersionedMappings.size(), 1u);
    EXPECT_EQ(q.mVersionedMappings[0].mVersion.mMajor, 2);
    EXPECT_EQ(q.mVersionedMappings[0].mVersion.mBugfix, 1);
}

TEST(DescriptionConstants, BadConstantsFail)
{
    // Only "1" switches ignore-if-exists on; with "true" the second A is still a duplicate. String
    // names may not contain one another, so AB is refused once A exists. An empty name gets the
    // message about the first character.
    const std::pair<std::string, std::string> cases[] = {
        {"<double name=\"A\" value=\"2\"/><double name=\"A\" value=\"3\"/>",
         "Arithmetic constant \"A\" already exists !"},
        {"<double name=\"A\" value=\"2\"/><double name=\"A\" value=\"3\" ignore-if-exists=\"true\"/>",
         "Arithmetic constant \"A\" already exists !"},
        {"<string name=\"A\" value=\"x\"/><string name=\"AB\" value=\"y\"/>",
         "Conflict in constant names (one is a substring of the other): AB vs A "},
        {"<double name=\"1A\" value=\"2\"/>", "Constants can't begin with a '-' or a number: 1A"},
        {"<double name=\"-A\" value=\"2\"/>", "Constants can't begin with a '-' or a number: -A"},
        {"<double name=\"\" value=\"2\"/>", "Constants can't begin with a '-' or a number: "},
        {"<double name=\"A+B\" value=\"2\"/>",
         "Invalid arithmetic constant name \"A+B\": contains reserved characters"},
        {"<double name=\"A\"/>", "Attribute (value) required not defined"},
        {"<double value=\"1\"/>", "Attribute (name) required not defined"},
        {"<double name=\"A\" value=\"Unknown + 1\"/>", "Unknown constant: Unknown"},
        {"<integer name=\"A\" value=\"2\"/>", "[Param XML] Couldn't parse constants node."},
    };
    ExpectReadingsFail(cases, [&](const auto& constants) { return WithConstants(constants); });
}

TEST(DescriptionConstants, IfNodesKeepOrDropTheirContent)
{
    // Only the whole part of the result counts: 1.7 becomes 1 and keeps the content, 0.99 becomes
    // 0 and drops it. Comparisons such as "Two gt 3" give 0 or 1 themselves.
    const std::pair<const char*, bool> taken[] = {{"1", true},  {"1.7", true},     {"0.99", false},
                                                  {"0", false}, {"Two - 1", true}, {"Two gt 3", false}};
    for (const auto& [constant, kept] : taken)
    {
        Reading reading{WithConstants("<double name=\"Two\" value=\"2\"/>",
                                      std::string("<if constant=\"") + constant + "\"><param name=\"Kept\"/></if>")};
        ASSERT_TRUE(reading.Ok()) << constant << reading.Log();
        EXPECT_EQ(reading.Has("Kept"), kept) << constant;
    }
    // A whole part other than 0 or 1 is an error, not a yes or no. The -1 case has no content, so
    // the condition is checked even when there is nothing to keep.
    const std::pair<const char*, const char*> bad[] = {
        {"<if constant=\"2\"><param name=\"A\"/></if>", "<if>: constant must evaluate to 0 or 1."},
        {"<if constant=\"-1\"/>", "<if>: constant must evaluate to 0 or 1."},
        {"<if><param name=\"A\"/></if>", "if: Attribute (constant) required not defined"},
    };
    ExpectReadingsFail(bad, [&](const auto& vst) { return Description(vst); });
}

// -- Includes ----------------------------------------------------------------------------------------

TEST(DescriptionIncludes, IncludesNestAndResolveAgainstTheirOwnFolder)
{
    Reading reading{kFixtures / "includes" / "main.xml", false};
    ASSERT_TRUE(reading.Ok()) << reading.Log();
    // Nested = (Base * 2) + 1 from two levels of constants includes.
    EXPECT_FLOAT_EQ(reading.Param("FromInclude").mDefaultValue.GetFloat(), 0.5f);
    // The parameters include inside a block repeated three times: its constants defined once.
    for (const char* name : {"Part1_Gain", "Part2_Gain", "Part3_Gain"})
        EXPECT_FLOAT_EQ(reading.Param(name).mDefaultValue.GetFloat(), 0.5f) << name;
}

TEST(DescriptionIncludes, IncludeCyclesAreReportedWithTheirChain)
{
    Reading cycle{kFixtures / "cycle" / "a.xml", false};
    EXPECT_EQ(cycle.Result(), 2);
    EXPECT_TRUE(cycle.Logged("Include cycle: ")) << cycle.Log();
    // The arrow is part of the expected text, so each file must appear in the chain with a
    // successor, not merely somewhere in the log.
    EXPECT_TRUE(cycle.Logged("cycle/a.xml -> ")) << cycle.Log();
    EXPECT_TRUE(cycle.Logged("cycle/b.xml -> ")) << cycle.Log();

    // Here the included params.xml includes itself, the shortest possible cycle.
    Reading self{kFixtures / "selfinclude" / "main.xml", false};
    EXPECT_EQ(self.Result(), 2);
    EXPECT_TRUE(self.Logged("Include cycle: ")) << self.Log();
    EXPECT_TRUE(self.Logged("selfinclude/params.xml -> ")) << self.Log();
}

TEST(DescriptionIncludes, MissingAndBrokenIncludesFail)
{
    // Removing the extension turns the unique file name into a folder name. Nothing here creates
    // the folder, so WriteFile has to.
    const auto folder = UniquePath("broken").replace_extension();
    WriteFile(folder / "empty.xml", "");
    WriteFile(folder / "textonly.xml", "<!-- only a comment -->");
    // The file names are relative, so they are looked up beside the main file in the same folder.
    // An include with no content fails to parse, while one with only a comment parses but has no
    // root.
    const std::pair<std::string, const char*> cases[] = {
        {"<constants><xmlfile filename=\"missing.xml\"/></constants>", "missing.xml' not found."},
        {"<constants><xmlfile/></constants>", "Attribute (filename) required not defined"},
        {"<constants><xmlfile filename=\"empty.xml\"/></constants>", "Failed to parse xml file '"},
        {"<constants><xmlfile filename=\"textonly.xml\"/></constants>", "' has no root node."},
    };
    int i = 0;
    for (const auto& [extra, message] : cases)
    {
        // The counter gives each case its own file, main0.xml to main3.xml. With one shared name,
        // the cases after the first would only get back its remembered result.
        const auto path = folder / ("main" + std::to_string(i++) + ".xml");
        WriteFile(path, Description("<param name=\"A\"/>", "", extra));
        Reading reading{path, false};
        EXPECT_EQ(reading.Result(), 2) << extra;
        EXPECT_TRUE(reading.Logged(message)) << reading.Log();
    }
}

} // namespace
