// The output MIDI manager's loading of definition files, its SysEx dispatch
// through the port, and the MIDI output ports and factories.
#include "Midi/OutputMidiManager.h"

#include "basictools/Exception.h"
#include "basictools/Log.h"
#include "platform/midi/MidiDevices.h"
#include "tests/midi_out/MidiOutTestSupport.h"
#include "tests/support/RecordingMidiOutputPortFactory.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using namespace Vorlake::WrapperLib;
namespace fs = std::filesystem;

namespace
{

// The trailing slash lets the tests append a bare file name. KYV_FIXTURES_DIR has to be a string
// macro set by the build.
const std::string kFixtures = std::string(KYV_FIXTURES_DIR) + "/controllers/";

using kyvtest::MidiLog;

// A folder of the test's own under the test tree's temporary folder.
fs::path TestFolder(const std::string& inName)
{
    // KYV_TEST_TMP wins when it is set; otherwise the system's temporary folder is used, so the
    // tests also run without any setup.
    const char* root = std::getenv("KYV_TEST_TMP");
    const fs::path folder = fs::path(root != nullptr ? root : fs::temp_directory_path().string()) / "midi_out" / inName;
    // Whatever an earlier run left is removed, so a test sees just the files it writes itself.
    // Each caller needs a name of its own, because a second call with the same name deletes the
    // first caller's files.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void WriteFile(const fs::path& inPath, const std::string& inText)
{
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a parser opens it. An existing file is overwritten, which a test below uses to
    // replace an include. The parent folder must exist already.
    std::ofstream(inPath) << inText;
}

// Every name is a parameter.
ParamNameResolver AnyName(std::map<std::string, std::uint32_t>& ioIds)
{
    // The resolver holds a reference to the caller's map, so the map must outlive each use of the
    // resolver.
    return [&ioIds](const std::string& inName) {
        // The size is read before the insertion, so ids start at 1: the first name gets 1, the
        // second 2, and asking for the first again finds its entry and returns 1.
        return ioIds.try_emplace(inName, static_cast<std::uint32_t>(ioIds.size() + 1)).first->second;
    };
}

// A manager without an owner whose ports record instead of sending. The test and the port factory
// share one record, so a test sets the device list there before opening a port and reads the sent
// messages from it afterwards.
struct Fixture
{
    Fixture() : mRecord(std::make_shared<kyvtest::RecordedPorts>())
    {
        // JUCE takes the thread that creates the message manager as the message thread. Creating
        // it before the output manager makes the test's thread that one, so a load can select a
        // controller directly.
        juce::MessageManager::getInstance();
        mManager = std::make_unique<OutputMidiManager>(
            nullptr, std::make_unique<kyvtest::RecordingMidiOutputPortFactory>(mRecord));
    }
    std::shared_ptr<kyvtest::RecordedPorts> mRecord;
    std::unique_ptr<OutputMidiManager> mManager;
    std::map<std::string, std::uint32_t> mIds;
};

} // namespace

TEST(OutputMidiManagerLoading, NamesAndDefinitionsOfAMainFileAndItsInclude)
{
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(kFixtures + "main.prefmidi.xml", true),
              (std::vector<std::string>{"Orvex", "Orvex", "Pelto", "Tessik"}));
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(kFixtures + "main.prefmidi.xml", false),
              (std::vector<std::string>{"Orvex", "Orvex", "Pelto", "Tessik"}));

    Fixture fixture;
    ASSERT_TRUE(fixture.mManager->LoadControllersFile(kFixtures + "main.prefmidi.xml", AnyName(fixture.mIds)));
    const std::vector<ControllerDefinition>& controllers = fixture.mManager->GetControllers();
    // Four definitions are kept although two share the name Orvex: a duplicate is not merged away,
    // and the lookup by name decides which one counts.
    ASSERT_EQ(controllers.size(), 4u);
    // The main file's definition wins over the include's of the same name.
    EXPECT_EQ(fixture.mManager->FindController("Orvex").mOutputNames, (std::vector<std::string>{"Orvex 49 MIDI"}));
    EXPECT_EQ(fixture.mManager->FindController("Tessik").mOutputNames, (std::vector<std::string>{"Tessik"}));
    // Selected at start (the message thread is this one).
    EXPECT_EQ(fixture.mManager->GetCurrentControllerName(), "Orvex");
    // An unknown name gives a definition with an empty name instead of an error, so a caller has
    // to test mName before using the result.
    EXPECT_TRUE(fixture.mManager->FindController("Nobody").mName.empty());
}

TEST(OutputMidiManagerLoading, IncludesAreGuarded)
{
    MidiLog log;
    // A file that includes itself is read once, and the cycle is logged.
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(kFixtures + "self-include.prefmidi.xml", true),
              (std::vector<std::string>{"Orvex", "Orvex"}));
    EXPECT_EQ(log.Count("include cycle"), 1);

    // Includes never leave the main file's folder.
    const fs::path folder = TestFolder("escape");
    fs::create_directories(folder / "controllers");
    // The file outside really exists and defines a controller. That the name Outside is absent
    // from both results therefore comes from the folder check, not from a file that could not be
    // found.
    WriteFile(folder / "outside.prefmidi.xml", "<rootnode><controller name=\"Outside\" midiname=\"O\"/></rootnode>");
    fs::copy_file(kFixtures + "escape.prefmidi.xml", folder / "controllers/escape.prefmidi.xml");
    const std::string main = (folder / "controllers/escape.prefmidi.xml").string();
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main, true), (std::vector<std::string>{"Orvex", "Orvex"}));
    // Counted before the load below, which reads the same main file again and could log the
    // refusal a second time.
    EXPECT_EQ(log.Count("leaves the controllers folder"), 1);
    Fixture fixture;
    ASSERT_TRUE(fixture.mManager->LoadControllersFile(main, AnyName(fixture.mIds)));
    EXPECT_TRUE(fixture.mManager->FindController("Outside").mName.empty());

    // A chain of includes deeper than four files stops, logged.
    const fs::path chain = TestFolder("chain");
    for (int i = 0; i < 7; ++i)
        WriteFile(chain / ("f" + std::to_string(i) + ".xml"),
                  "<rootnode><defaultcontroller name=\"C0\"/><controller name=\"C" + std::to_string(i) +
                      "\" midiname=\"x\"/><include controllers=\"f" + std::to_string(i + 1) + ".xml\"/></rootnode>");
    // Six names come from five files: the default C0 is listed once at the front, then C0 to C4
    // follow from f0.xml and the four includes below it. f5.xml would be the fifth level and is
    // refused, so f6.xml is not reached either.
    EXPECT_EQ(OutputMidiManager::ParseControllerNames((chain / "f0.xml").string(), true).size(), 6u);
    EXPECT_EQ(log.Count("nested deeper than 4"), 1);
}

TEST(OutputMidiManagerLoading, RefusedAndEmptyFiles)
{
    MidiLog log;
    const fs::path folder = TestFolder("refused");
    Fixture fixture;
    // A good file is loaded first, so that the checks below also show what a failed load does to
    // the definitions and the selection that were there before.
    ASSERT_TRUE(fixture.mManager->LoadControllersFile(kFixtures + "main.prefmidi.xml", AnyName(fixture.mIds)));

    // A refusal in the second controller keeps the first, and selects none.
    WriteFile(folder / "bad.xml", "<rootnode><defaultcontroller name=\"A\"/><controller name=\"A\" midiname=\"a\"/>"
                                  "<controller name=\"B\" midiname=\"b\" midiforward=\"ALL\"/></rootnode>");
    EXPECT_THROW(fixture.mManager->LoadControllersFile((folder / "bad.xml").string(), AnyName(fixture.mIds)),
                 Vorlake::CException);
    // The four definitions of the earlier load are gone, not kept as a fallback: a load replaces
    // the old set even when it ends in an exception.
    ASSERT_EQ(fixture.mManager->GetControllers().size(), 1u);
    EXPECT_EQ(fixture.mManager->FindController("A").mOutputNames, (std::vector<std::string>{"a"}));
    // A is the default and was read, yet it is not selected, and the earlier selection of Orvex is
    // dropped too.
    EXPECT_TRUE(fixture.mManager->GetCurrentControllerName().empty());
    EXPECT_EQ(log.Count("Error when parsing xml file: " + (folder / "bad.xml").string() + ": midiforward"), 1);

    // A default controller that no file defines is added, empty, and selected.
    WriteFile(folder / "default.xml", "<rootnode><defaultcontroller name=\"Ghost\"/><controller name=\"A\" "
                                      "midiname=\"a\"/></rootnode>");
    ASSERT_TRUE(fixture.mManager->LoadControllersFile((folder / "default.xml").string(), AnyName(fixture.mIds)));
    ASSERT_EQ(fixture.mManager->GetControllers().size(), 2u);
    // The added default stands behind the definitions read from the file, so the indexes of those
    // do not shift.
    EXPECT_EQ(fixture.mManager->GetControllers().back().mName, "Ghost");
    EXPECT_TRUE(fixture.mManager->GetControllers().back().mOutputNames.empty());
    EXPECT_EQ(fixture.mManager->GetCurrentControllerName(), "Ghost");

    // Missing, without rootnode, without controllers: false, nothing loaded.
    WriteFile(folder / "none.xml", "<rootnode><defaultcontroller name=\"A\"/></rootnode>");
    WriteFile(folder / "other.xml", "<other/>");
    for (const char* name : {"missing.xml", "none.xml", "other.xml"})
    {
        // The first round starts with the two controllers of default.xml still loaded, so it also
        // shows that a load returning false clears the old ones.
        EXPECT_FALSE(fixture.mManager->LoadControllersFile((folder / name).string(), AnyName(fixture.mIds))) << name;
        EXPECT_TRUE(fixture.mManager->GetControllers().empty()) << name;
    }
    EXPECT_EQ(log.Count(": no output midi config."), 1);
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames((folder / "missing.xml").string(), true).empty());
    // The name reader's own lines say where they come from, as the loader's do.
    for (const auto& [name, text] : {std::pair<const char*, std::string>{"other.xml", " Error on opening XML file : "},
                                     {"none.xml", "none.xml: no MIDI controller."}})
    {
        EXPECT_TRUE(OutputMidiManager::ParseControllerNames((folder / name).string(), false).empty()) << name;
        const std::vector<std::string> lines = log.Matching(text);
        // This must be an assertion that ends the test, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_NE(lines.back().find("OutputMidiManager.cpp:"), std::string::npos) << lines.back();
    }
}

// A controllers folder whose include holds one bad definition: the
// definitions before it (the main file's and the include's first) stay to be
// chosen later, none is selected. An include that is not XML ends the names
// list with its error; the checking tool gets it as a problem.
TEST(OutputMidiManagerLoading, OneBadDefinitionKeepsTheOthers)
{
    MidiLog log;
    const fs::path folder = TestFolder("one_bad");
    WriteFile(folder / "main.xml", "<rootnode><defaultcontroller name=\"A\"/><controller name=\"A\" midiname=\"a\"/>"
                                   "<controller name=\"B\" midiname=\"b\"/><include controllers=\"more.xml\"/>"
                                   "</rootnode>");
    WriteFile(folder / "more.xml", "<rootnode><controller name=\"C\" midiname=\"c\"/>"
                                   "<controller name=\"D\" midiname=\"d\" midiforward=\"ALL\"/>"
                                   "<controller name=\"E\" midiname=\"e\"/></rootnode>");
    const std::string main = (folder / "main.xml").string();
    Fixture fixture;
    EXPECT_THROW(fixture.mManager->LoadControllersFile(main, AnyName(fixture.mIds)), Vorlake::CException);
    std::vector<std::string> kept;
    for (const ControllerDefinition& definition : fixture.mManager->GetControllers())
        kept.push_back(definition.mName);
    // Definitions are taken in reading order: A and B from the main file, then C from the include.
    // D throws because of its midiforward value, so E behind it is not read.
    EXPECT_EQ(kept, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(fixture.mManager->FindController("C").mOutputNames, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(fixture.mManager->GetCurrentControllerName().empty());
    EXPECT_EQ(log.Count("Error when parsing xml file: "), 1);
    // The names of that folder are all listed: a bad action is no bad name.
    EXPECT_EQ(OutputMidiManager::ParseControllerNames(main, true),
              (std::vector<std::string>{"A", "A", "B", "C", "D", "E"}));

    // Only the include is replaced, by XML that breaks off inside a tag. The main file stays well
    // formed.
    WriteFile(folder / "more.xml", "<rootnode><controller name=\"C\"");
    EXPECT_ANY_THROW(OutputMidiManager::ParseControllerNames(main, true));
    ControllerFileProblems problems;
    // With a problem list the same error is collected instead of thrown. The names are empty even
    // though A and B come before the broken include, so a caller gets no partial list.
    EXPECT_TRUE(OutputMidiManager::ParseControllerNames(main, true, problems).empty());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems.front().first, kLogError);
    // The problem's text names the main file that was asked for, even though the broken XML is in
    // the include.
    EXPECT_NE(problems.front().second.find(main), std::string::npos) << problems.front().second;
}

TEST(OutputMidiManagerSysex, DispatchThroughThePortUnderTheSendLock)
{
    MidiLog log;
    Fixture fixture;
    fixture.mRecord->mDeviceNames = {"Orvex 49 MIDI"};
    ControllerAction action;
    action.mType = kActionSetValue;
    action.mVersion = 1;
    // The parameter id is the key under which the sent value is remembered; the item id goes into
    // the message itself. They differ here so that a mix-up would show.
    action.mParamId = 12;
    action.mItemId = 5;

    // Without a port nothing is sent and no value recorded.
    fixture.mManager->SendSysexAction(action, ParamValue(0.5f));
    EXPECT_TRUE(fixture.mManager->GetLastValues().empty());

    fixture.mManager->SetOutputPort(fixture.mManager->GetPortFactory()->OpenPortByIndex(0));
    ASSERT_NE(fixture.mManager->GetOutputPort(), nullptr);
    fixture.mManager->SendSysexAction(action, ParamValue(0.5f));
    ASSERT_EQ(fixture.mRecord->mMessages.size(), 1u);
    // Before the closing f7 come the item, 05, and the value: 0.5 is sent as hex 40, which is 64
    // on a scale of 128. The formatter ends each byte with a space, the last one included.
    EXPECT_EQ(FormatSysexBytes(fixture.mRecord->mMessages[0]), "f0 00 20 6b 02 02 03 05 40 f7 ");
    EXPECT_EQ(log.Count("f0 00 20 6b 02 02 03 05 40 f7"), 1);
    EXPECT_EQ(fixture.mManager->GetLastValues().at(12).GetFloat(), 0.5f);

    // An empty cell logs and still records; a bad version or type records nothing.
    ControllerAction noCell = action;
    // The copy keeps version 1 and parameter 12, so 0.25 replaces the 0.5 recorded under that id
    // although no message goes out.
    noCell.mType = kActionConnect;
    fixture.mManager->SendSysexAction(noCell, ParamValue(0.25f));
    EXPECT_EQ(log.Count("OutputMidiManager: No action connect for protocol version 1"), 1);
    EXPECT_EQ(fixture.mManager->GetLastValues().at(12).GetFloat(), 0.25f);
    ControllerAction badVersion = action;
    badVersion.mVersion = 4;
    // Both refused actions use 0.75, a value not used before, so a wrongly recorded one would show
    // against the 0.25 checked below.
    fixture.mManager->SendSysexAction(badVersion, ParamValue(0.75f));
    EXPECT_EQ(log.Count("OutputMidiManager: Unknown protocol version '4'"), 1);
    ControllerAction badType = action;
    badType.mType = 12;
    fixture.mManager->SendSysexAction(badType, ParamValue(0.75f));
    EXPECT_EQ(log.Count("OutputMidiManager: Unknown action"), 1);
    EXPECT_EQ(fixture.mManager->GetLastValues().at(12).GetFloat(), 0.25f);
    EXPECT_EQ(fixture.mRecord->mMessages.size(), 1u);
}

// A byte value where a handler needs a number sends 0 and says so; a display
// text takes its bytes without that error.
TEST(OutputMidiManagerSysex, AByteValueReadsAsZeroWithItsErrorWhereANumberIsNeeded)
{
    MidiLog log({"midi", "internal"});
    Fixture fixture;
    fixture.mRecord->mDeviceNames = {"Orvex 49 MIDI"};
    fixture.mManager->SetOutputPort(fixture.mManager->GetPortFactory()->OpenPortByIndex(0));
    ASSERT_NE(fixture.mManager->GetOutputPort(), nullptr);
    ParamValue bytes;
    const char text[] = "Hi";
    // The length is 2, so the closing zero of the array is not part of the value.
    bytes.SetData(text, 2);
    const std::string error = "GetFloat called on a ParamValue containing data.";

    ControllerAction setValue;
    setValue.mType = kActionSetValue;
    setValue.mVersion = 1;
    setValue.mParamId = 12;
    setValue.mItemId = 5;
    fixture.mManager->SendSysexAction(setValue, bytes);
    ASSERT_EQ(fixture.mRecord->mMessages.size(), 1u);
    // The message is still sent in full, with 00 in the place of the value.
    EXPECT_EQ(FormatSysexBytes(fixture.mRecord->mMessages[0]), "f0 00 20 6b 02 02 03 05 00 f7 ");
    EXPECT_EQ(log.Count(error), 1);

    ControllerAction lcd;
    lcd.mType = kActionLcd;
    lcd.mVersion = 2;
    lcd.mParamId = 13;
    fixture.mManager->SendSysexAction(lcd, bytes);
    // The count runs over the whole test, so 1 is still the error of the set_value action above
    // and the display text added none.
    EXPECT_EQ(log.Count(error), 1) << "a display text takes bytes";
}

TEST(MidiOutputPorts, BuffersAndLoggedSends)
{
    MidiLog log;
    auto record = std::make_shared<kyvtest::RecordedPorts>();
    kyvtest::RecordingMidiOutputPort port(record);
    EXPECT_TRUE(port.SendBufferNow(juce::MidiBuffer()));
    juce::MidiBuffer buffer;
    buffer.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
    buffer.addEvent(juce::MidiMessage::noteOn(1, 61, 0.5f), 1);
    buffer.addEvent(juce::MidiMessage::noteOn(1, 62, 0.5f), 2);
    // Sends fail from this index on: note 60 has index 0 and is recorded, note 61 fails. A single
    // failure makes the whole buffer report false, and a failed message is not recorded. The value
    // -1 further down lets every send through again.
    record->mFailFrom = 1;
    EXPECT_FALSE(port.SendBufferNow(buffer));
    EXPECT_EQ(record->mMessages.size(), 1u);

    // A SysEx message longer than eight bytes goes whole, every byte logged.
    record->mFailFrom = -1;
    const std::uint8_t sysex[] = {0xF0, 0x00, 0x20, 0x6B, 0x7F, 0x42, 0x02, 0x10, 0x00, 0x07, 0x20, 0xF7};
    EXPECT_TRUE(port.SendMessageLogged(juce::MidiMessage(sysex, sizeof(sysex))));
    EXPECT_EQ(record->mMessages.back().size(), sizeof(sysex));
    EXPECT_EQ(log.Count("f0 00 20 6b 7f 42 02 10 00 07 20 f7 "), 1);
}

TEST(MidiOutputPorts, WithoutTheSharedLibraryTheToolkitsOutputsAreUsed)
{
    MidiLog log;
    EXPECT_THROW(
        {
            try
            {
                SingleMidiOutputPortFactory factory({}, "/nonexistent/libsinglemidiout.so");
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "Cannot locate the SingleMidiOut shared lib");
                // Rethrown because EXPECT_THROW checks the type alone: the inner handler compares
                // the text, and the outer macro still needs to see the exception.
                throw;
            }
        },
        std::runtime_error);
    // Given no port factory, the manager has to pick one itself. The checks below expect that it
    // finds no shared library on the machine that runs the tests.
    OutputMidiManager manager(nullptr);
    EXPECT_NE(dynamic_cast<JuceMidiOutputPortFactory*>(manager.GetPortFactory()), nullptr);
    EXPECT_EQ(log.Count("singlemidiout.dll not found !"), 1);
    EXPECT_EQ(manager.GetPortFactory()->GetOpenErrorMessage("X"), "Couldn't open port X.");
}

TEST(MidiOutputPorts, RecordingDevicesOfTheToolkitFactory)
{
    const fs::path folder = TestFolder("devices");
    WriteFile(folder / "Orvex 49 MIDI.midiout", "");
    WriteFile(folder / "KYV Loop.midiout", "");
    WriteFile(folder / "not a device.txt", "");
    ::setenv("KYV_MIDI_OUT_DIR", folder.c_str(), 1);
    // Each .midiout file stands for one device, named after the file without its extension; the
    // .txt file is ignored. The list is sorted by name, not by the order of creation.
    EXPECT_EQ(GetOutputDeviceNames(), (std::vector<std::string>{"KYV Loop", "Orvex 49 MIDI"}));
    JuceMidiOutputPortFactory factory;
    EXPECT_EQ(factory.OpenPortByName("Nobody"), nullptr);
    // Joined to the folder as a path, this name would lead back to the existing KYV Loop file. The
    // null result shows that it is not accepted as a way to reach a device.
    EXPECT_EQ(factory.OpenPortByName("../devices/KYV Loop"), nullptr);
    EXPECT_EQ(factory.OpenPortByIndex(5), nullptr);
    // Indexes follow the sorted list, so 1 is Orvex 49 MIDI, the file read at the end.
    std::unique_ptr<IMidiOutputPort> port = factory.OpenPortByIndex(1);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->CanSpeak());
    EXPECT_EQ(port->GetLockState(), 0);
    const std::uint8_t bytes[] = {0xF0, 0x00, 0x20, 0x6B, 0x02, 0x02, 0x03, 0x05, 0x40, 0xF7};
    EXPECT_TRUE(port->SendMessageNow(juce::MidiMessage(bytes, sizeof(bytes))));
    // The port is released before its file is read, so that nothing it wrote is still held back.
    port.reset();
    ::unsetenv("KYV_MIDI_OUT_DIR");
    std::ifstream in(folder / "Orvex 49 MIDI.midiout");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    // What stands before the tab is not compared. The bytes after it end without the trailing
    // space that FormatSysexBytes leaves.
    EXPECT_EQ(line.substr(tab + 1), "f0 00 20 6b 02 02 03 05 40 f7");
    // Without recording folder and without ALSA there may be no device: no crash.
    (void)GetOutputDeviceNames();
}
