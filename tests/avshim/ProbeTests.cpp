// The built module as an AAX host meets it: its exported symbols, and what
// aax-probe reads from it with no log.conf anywhere.
#include "ProbeSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using avshimtest::CommandRun;
using avshimtest::Lines;
using avshimtest::ProbeFolder;
using avshimtest::Quoted;

namespace
{
// The folder is a temporary that lives to the end of the return statement, so it outlasts the
// command. The status comes back as pclose gives it: 0 for a clean exit, otherwise a wait status
// to be read with WIFEXITED and WEXITSTATUS, or -1 when no pipe could be opened.
CommandRun RunCommand(const std::string& inCommand, const std::string& inName)
{
    return ProbeFolder(inName).Run(inCommand);
}
} // namespace

TEST(AvshimModule, ExportsExactlyTheSevenEntryPoints)
{
    // Undefined symbols are left out, so what the module imports from other libraries does not
    // count as an export.
    const CommandRun run = RunCommand("nm -D --defined-only " + Quoted(AVSHIM_MODULE), "nm");
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    std::set<std::string> symbols;
    // A line of nm reads "address type name", so the text after the last space is the symbol.
    // Error output is merged into the same text, so a warning from nm would add its last word here
    // and fail the comparison.
    for (const std::string& line : Lines(run.mOutput))
        if (const std::size_t space = line.find_last_of(' '); space != std::string::npos)
            symbols.insert(line.substr(space + 1));
    // Comparing whole sets catches an extra export as well as a missing one, and the order nm
    // lists them in does not matter.
    EXPECT_EQ(symbols, (std::set<std::string>{"ACFRegisterPlugin", "ACFRegisterComponent", "ACFGetClassFactory",
                                              "ACFCanUnloadNow", "ACFStartup", "ACFShutdown", "ACFGetSDKVersion"}));
}

TEST(AvshimModule, TheProbeDescribesTheInstrument)
{
    const CommandRun run = RunCommand(Quoted(AAX_PROBE) + " describe " + Quoted(AVSHIM_MODULE), "describe");
    ASSERT_EQ(run.mStatus, 0) << run.mOutput;
    // The raw string starts right after its parenthesis, so there is no leading newline. The
    // "module:" line is put in front at the comparison because it holds the path of the module.
    const std::string expected = R"(sdk version: 0x204013449E0
manufacturer: "Vorlake"
package: "KYV V" version 1
effects: 1
effect "com.vorlake.aax.KYV-V"
  name: "KYV V"
  category: 0x800
  procedure 0: create effect parameters
  procedure 1: create effect GUI
  component 0: 11 fields
    field 0: data-in port, 4 bytes, unbuffered
    field 1: sample rate
    field 2: MIDI node "KYV V", type 0 (local input), mask 0xFFFF
    field 3: MIDI node "KYV V", type 1 (local output), mask 0xFFFF
    field 4: MIDI node "KYV V", type 3 (transport), mask 0xFFFF
    field 5: audio input
    field 6: audio output
    field 7: private data, 8 bytes, options 0
    field 8: audio buffer length
    field 9: private data, 8 bytes, options 0
    field 10: private data, 8 bytes, options 0
    process 0: native, instance init none, background none
      property 11 = 'Vorl'
      property 12 = 'Kyv1'
      property 60 = 1
      property 151 = 0
      property 51 = 0x10002
      property 52 = 0x10002
      property 13 = 'Kyv1'
      property 116 = 0
      property 58 = 2147483647
ACFGetClassFactory: -20009, null
ACFRegisterComponent: 0, null
ACFCanUnloadNow: 0 before an instance, 1 while one lives, 0 after
assertion reports: 0
)";
    // The probe's own output and nothing else: no conf was found, so the
    // shell wrote nothing anywhere, and its description steps went to no
    // console either.
    EXPECT_EQ(run.mOutput, "module: " + std::string(AVSHIM_MODULE) + "\n" + expected);
}

// No bundle is installed where the shell looks: it still lists and sets its
// own bypass, and the probe then says that no plug-in was loaded and fails.
TEST(AvshimModule, TheProbeListsAndSetsTheMasterBypass)
{
    const CommandRun run = RunCommand(Quoted(AAX_PROBE) + " params " + Quoted(AVSHIM_MODULE) +
                                          " --in mono --out stereo --set MasterBypassID=1 --set 5=0.5 --notify AXof",
                                      "params");
    // The exit code means something only after a normal exit, so a probe killed by a signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(run.mStatus)) << run.mOutput;
    EXPECT_EQ(WEXITSTATUS(run.mStatus), 1) << run.mOutput;
    EXPECT_NE(run.mOutput.find("aax-probe: " + std::string(AVSHIM_MODULE) +
                               ": the shell loaded no plug-in, it has only its own MasterBypassID (no plug-in "
                               "bundle where it looks for one, or one it refused: its \"fakehost\" log says "
                               "which)\n"),
              std::string::npos)
        << run.mOutput;
    // Setting the bypass moves field 0 from 0 to 1, which accounts for the two packets. Parameter
    // "5" does not exist without a plug-in: setting it returns -20001, and the run ends with one
    // assertion report.
    const std::string expected = R"(parameters: 1
  0 "MasterBypassID" "Master Bypass" value 0 "bypass" steps 2 discrete automatable
set "MasterBypassID" = 1: result 0, value 1 "on"
set "5" = 0.5: result -20001, value 0 ""
notify 'AXof': result 0
packets: 2
  field 0: 4 bytes, int32 0
  field 0: 4 bytes, int32 1
assertion reports: 1
)";
    EXPECT_NE(run.mOutput.find(expected), std::string::npos) << run.mOutput;
    // The report is matched in two pieces, its source file and its condition, so whatever is
    // printed between them can change without breaking the test.
    EXPECT_NE(run.mOutput.find("Avshim_Parameters.cpp:"), std::string::npos);
    EXPECT_NE(run.mOutput.find(": result == 0 (flags 1)"), std::string::npos);
}

TEST(AvshimModule, TheProbeRefusesWhatIsNoAaxModule)
{
    // The relative path is resolved in the new probe folder, which holds no such file. A non-zero
    // status alone would also fit a crash or a failed popen, so the message is checked too.
    const CommandRun missing = RunCommand(Quoted(AAX_PROBE) + " describe ./none.so", "missing");
    EXPECT_NE(missing.mStatus, 0);
    EXPECT_NE(missing.mOutput.find("aax-probe: ./none.so:"), std::string::npos) << missing.mOutput;
    // The module is a real one here, which leaves the value of --rate as the reason for the
    // refusal.
    const CommandRun usage =
        RunCommand(Quoted(AAX_PROBE) + " params " + Quoted(AVSHIM_MODULE) + " --rate fast", "usage");
    EXPECT_NE(usage.mStatus, 0);
    EXPECT_NE(usage.mOutput.find("bad option --rate fast"), std::string::npos) << usage.mOutput;
}
