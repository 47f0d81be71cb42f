// The texts and byte strings of the hardware controllers' displays.
#include "Midi/HardwarePayload.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace Vorlake::WrapperLib;

namespace
{
std::string Bytes(std::initializer_list<int> inBytes)
{
    std::string bytes;
    for (const int byte : inBytes)
        bytes += static_cast<char>(byte);
    return bytes;
}
} // namespace

TEST(HardwarePayload, NoteNamesAndTheSplitPoint)
{
    const std::vector<std::pair<int, std::string>> notes = {{60, "C3"},  {0, "C-2"}, {61, "C#3"}, {59, "B2"},
                                                            {127, "G8"}, {128, ""},  {-1, ""}};
    for (const auto& [note, name] : notes)
        EXPECT_EQ(HardwareNoteName(note), name) << note;
    EXPECT_EQ(SplitPointText(0, 59, 60, 127), "Split Point: B2");
    EXPECT_EQ(SplitPointText(60, 127, 0, 59), "Split Point: C3");
    EXPECT_EQ(SplitPointText(0, 80, 40, 127), "Multi Part");
}

TEST(HardwarePayload, PresetTypeCodes)
{
    EXPECT_EQ(FindPresetTypeCodes("Pad").mFirst, 33);
    EXPECT_EQ(FindPresetTypeCodes("Pad").mSecond, 34);
    EXPECT_EQ(FindPresetTypeCodes("Template").mFirst, 51);
    EXPECT_EQ(FindPresetTypeCodes("Template").mSecond, 0);
    EXPECT_EQ(FindPresetTypeCodes("Brass & Winds").mSecond, 6);
    EXPECT_EQ(FindPresetTypeCodes("Choir").mFirst, 0);
    EXPECT_EQ(FindPresetTypeCodes("Choir").mSecond, 0);
    EXPECT_EQ(FindPresetTypeCodes("pad").mFirst, 0) << "names are compared exactly";
}

TEST(HardwarePayload, KeyedFieldsAndScreens)
{
    // A loaded preset on a generic controller.
    const std::string keyed = EncodeKeyedFields({{1, "KYV V"}, {2, "*Warm Pad"}, {3, "Pad"}, {4, ""}}, true);
    EXPECT_EQ(keyed, std::string("\x01KYV V\0\x02*Warm Pad\0\x03Pad\0\x04\0", 25));
    // The two display lines are cut to 16 bytes, the other keys are not.
    const std::string long20 = "A name of twenty chr";
    EXPECT_EQ(EncodeKeyedFields({{1, long20}, {3, long20}}, true),
              std::string("\x01") + long20.substr(0, 16) + '\0' + '\x03' + long20 + '\0');
    // A compact screen: code 28, key 3 holding one byte (the type's second code).
    const std::string screen = EncodeScreenPayload(28, {{1, "Warm Pad"}, {3, std::string(1, '\x22')}});
    EXPECT_EQ(screen, std::string("\x1c\x01Warm Pad\0\x03\x22\0", 14));
}

TEST(HardwarePayload, CentredLinesAndCutsAtCharacterBoundaries)
{
    // A generic filter entry: "<" + 14 centred + ">" over 16 centred.
    EXPECT_EQ("<" + CentreText("Types", 14) + ">", "<    Types     >");
    EXPECT_EQ(CentreText("Strings", 16), "    Strings     ");
    EXPECT_EQ(CentreText("A text longer than sixteen", 16), "A text longer th");
    EXPECT_EQ(CentreText("", 4), "    ");
    // "é" is two bytes: a cut never leaves half of it, centring counts it once.
    const std::string cafe = "Caf\xC3\xA9";
    EXPECT_EQ(CutUtf8(cafe, 4), "Caf");
    EXPECT_EQ(CutUtf8(cafe, 5), cafe);
    EXPECT_EQ(CentreText(cafe, 6), " " + cafe + " ");
    EXPECT_EQ(EncodeKeyedFields({{1, std::string(15, 'x') + "\xC3\xA9"}}, true), "\x01" + std::string(15, 'x') + '\0');
}

TEST(HardwarePayload, InfoLineAndButtonBlock)
{
    EXPECT_EQ(EncodeInfoLine(42, "Part 1"), Bytes({1, 1, 42, 0, 2}) + "Part 1" + Bytes({0}));
    EXPECT_EQ(EncodeInfoLine(0, ""), Bytes({1, 1, 0, 0, 2, 0}));
    const std::array<HardwareButtonFace, 4> buttons = {{{0, "Add", 7}, {1, "", 0}, {0, "Edit", 9}, {0, "Back", 0}}};
    const std::string block = EncodeButtonBlock(buttons);
    // Button b has k = 16 b: k, its extra byte, 0, k + 1, its label, 0, k + 2, its icon, 0.
    EXPECT_EQ(block, Bytes({3, 16, 0, 0, 17}) + "Add" + Bytes({0, 18, 7, 0}) + Bytes({32, 1, 0, 33, 0, 34, 0, 0}) +
                         Bytes({48, 0, 0, 49}) + "Edit" + Bytes({0, 50, 9, 0}) + Bytes({64, 0, 0, 65}) + "Back" +
                         Bytes({0, 66, 0, 0}));
}

TEST(HardwarePayload, BrowserEntriesOnGenericControllers)
{
    const HardwareDisplayLines types = GenericBrowserItemLines("Types", "Strings", false, false, false);
    EXPECT_EQ(types.mFirst, "<    Types     >");
    EXPECT_EQ(types.mSecond, "    Strings     ");
    // Marked, on the pad controller: the name in brackets, the group plain.
    const HardwareDisplayLines pad = GenericBrowserItemLines("Types", "Strings", true, true, false);
    EXPECT_EQ(pad.mFirst, "Types");
    EXPECT_EQ(pad.mSecond, "<   *Strings   >");
    EXPECT_EQ(GenericBrowserItemLines("Types", "", false, true, false).mSecond, "");
    // A playlist's group stays plain; long texts are cut to the line first.
    const HardwareDisplayLines playlist =
        GenericBrowserItemLines("My playlist", "A very long song title", false, false, true);
    EXPECT_EQ(playlist.mFirst, "My playlist");
    EXPECT_EQ(playlist.mSecond, "A very long song");
}

TEST(HardwarePayload, Tooltips)
{
    // Control 74 at its top: "c", 74, 127, ";" in the fourth field.
    EXPECT_EQ(EncodeGenericTooltip("Cutoff", "1.2 kHz", 74, 1.0f), Bytes({1}) + "Cutoff" + Bytes({0, 2}) + "1.2 kHz" +
                                                                       Bytes({0, 3, 0, 4}) + "c" + Bytes({74, 127}) +
                                                                       ";" + Bytes({0}));
    // A 20-character name on the compact controller: 13 characters and "...".
    EXPECT_EQ(EncodeCompactTooltip("Op 1 Feedback Amount", "64", 0.5f, false),
              Bytes({21, 1}) + "Op 1 Feedback..." + Bytes({0, 2}) + "64" + Bytes({0, 3, 63, 0, 1}));
    EXPECT_EQ(EncodeCompactTooltip("Cutoff", "1", 0.0f, true).substr(0, 2), Bytes({20, 1}));
    // 13 characters stay whole, 14 are cut.
    EXPECT_NE(EncodeCompactTooltip("Thirteen char", "", 0.0f, false).find("Thirteen char" + Bytes({0})),
              std::string::npos);
    EXPECT_NE(EncodeCompactTooltip("Fourteen chars", "", 0.0f, false).find("Fourteen char..."), std::string::npos);
}
