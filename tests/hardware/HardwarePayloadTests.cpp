// The texts and byte strings of the hardware controllers' displays.
#include "Midi/HardwarePayload.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Vorlake::WrapperLib;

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
