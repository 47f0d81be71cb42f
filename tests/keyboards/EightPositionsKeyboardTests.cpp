// The photographic keyboard built from an image set on disk: the key
// positions that follow the left-hand neighbours, the file names it reads
// and refuses, and the velocity a press writes.
#include "KeyboardTestSupport.h"

#include "widgets/keyboards/EightPositionsKeyboard.h"

#include <fstream>

namespace
{
using namespace keyboardtest;

class EightPositionsKeyboardTest : public WidgetBuildTest
{
protected:
    EightPositionsKeyboardTest()
    {
        for (int i = 0; i < 5; ++i)
            mModel.Add({"N" + std::to_string(i), "Key " + std::to_string(i), {}, 0.0f, 0.0f});
    }
    // Notes 60..64: white keys 20 x 100 at x 0, 20, 40 with eight positions,
    // black keys 12 x 60 with two.
    fs::path MakeSet(const std::string& inSet)
    {
        const fs::path set = mFolder / inSet;
        fs::create_directories(set);
        std::ofstream(set / "info.txt") << "keys";
        int white = 0;
        for (int note = 60; note <= 64; ++note)
        {
            const fs::path key = set / ("key_" + std::to_string(note));
            const bool black = note == 61 || note == 63;
            const int x = black ? 20 * white - 6 : 20 * white;
            for (int position = 1; position <= (black ? 2 : 8); ++position)
                WritePng(key / ("upper_pos_" + std::to_string(position) + "_x_" + std::to_string(x) + ".png"),
                         black ? 12 : 20, black ? 60 : 100,
                         juce::Colour(static_cast<juce::uint8>(30 * position), 0, 0));
            if (!black)
                ++white;
        }
        return set;
    }
    bool BuildSet(const std::string& inSet, int inKeys = 5)
    {
        return Build(R"(<eight-positions-keyboard title="EK" x="0" y="0" w="60" h="100" param="N0" img-path=")" +
                     inSet + R"(" midi-first="60" nb-keys=")" + std::to_string(inKeys) + R"("/>)");
    }
    EightPositionsKeyboardKey& Upper(int inNote)
    {
        return *Get<EightPositionsKeyboard>("EK").GetKeys().at(inNote).mUpperKey;
    }
    void Press(const char* inName, float inValue) { mModel.SetValue(mModel.FindId(inName), inValue, true); }
};

TEST_F(EightPositionsKeyboardTest, WhiteKeysShowTheStatesOfTheirLeftNeighbours)
{
    MakeSet("set");
    ASSERT_TRUE(BuildSet("set")) << Error();
    EightPositionsKeyboard& keyboard = Get<EightPositionsKeyboard>("EK");
    EXPECT_EQ(keyboard.GetTotalImageWidth(), 60);
    EXPECT_EQ(Upper(61).getX(), 14);

    // D (62) has C# on its left and C as the previous white key.
    Press("N0", 0.5f);
    Press("N1", 0.5f);
    Press("N2", 0.5f);
    EXPECT_EQ(Upper(62).GetPosition(), 7) << "file position number 8";
    Press("N1", 0.0f);
    EXPECT_EQ(Upper(62).GetPosition(), 5) << "file position number 6";
    EXPECT_EQ(Upper(62).getHeight(), 100);
    // E (64) takes left-white-pressed from D across the black key; F is missing.
    EXPECT_EQ(Upper(64).GetPosition(), 4);
    Press("N4", 0.5f);
    EXPECT_EQ(Upper(64).GetPosition(), 5);
    // The key shows the image of its position.
    EXPECT_EQ(Upper(62).GetCurrentImage().getPixelAt(1, 1).getRed(), 6 * 30);
    sctest::Paint(keyboard, "eight_positions_keyboard");
}

TEST_F(EightPositionsKeyboardTest, PressWritesTheVelocityAndReleaseZero)
{
    MakeSet("set");
    ASSERT_TRUE(BuildSet("set")) << Error();
    EightPositionsKeyboardKey& c = Upper(60);
    c.mouseDown(PressedAt(c, 5, 90, 5, 90));
    EXPECT_FLOAT_EQ(Value("N0"), static_cast<float>(static_cast<int>(0.9f * 127.0f)) / 127.0f);
    EXPECT_TRUE(c.GetToggleState());
    c.mouseUp(PressedAt(c, 5, 90, 5, 90));
    EXPECT_EQ(Value("N0"), 0.0f);
    c.mouseDown(PressedAt(c, 5, 0, 5, 0));
    EXPECT_FLOAT_EQ(Value("N0"), 1.0f / 127.0f) << "the top edge still sounds";
    c.mouseUp(PressedAt(c, 5, 0, 5, 0));

    // A glide: up and right onto C# (over C), then right onto D; the release
    // over D ends the note sounding last.
    c.mouseDown(PressedAt(c, 5, 80, 5, 80));
    c.mouseDrag(PressedAt(c, 16, 30, 5, 80));
    EXPECT_EQ(Value("N0"), 0.0f);
    EXPECT_FLOAT_EQ(Value("N1"), static_cast<float>(static_cast<int>(0.5f * 127.0f)) / 127.0f);
    c.mouseDrag(PressedAt(c, 15, 35, 5, 80));
    EXPECT_GT(Value("N1"), 0.0f) << "moving inside the same key changes nothing";
    c.mouseDrag(PressedAt(c, 30, 80, 5, 80));
    EXPECT_EQ(Value("N1"), 0.0f);
    EXPECT_GT(Value("N2"), 0.0f);
    c.mouseUp(PressedAt(c, 30, 80, 5, 80));
    EXPECT_EQ(Value("N2"), 0.0f) << "released away from the key pressed";
}

// A glide onto a black key finds its velocity as a press does: the visible
// part of the black key image (here its top half) is measured first.
TEST_F(EightPositionsKeyboardTest, GlideOntoABlackKeyMeasuresItsVisiblePart)
{
    // A set of its own: the image cache still holds the opaque keys of "set".
    const fs::path set = MakeSet("half_black");
    for (int position = 1; position <= 2; ++position)
    {
        juce::Image image(juce::Image::ARGB, 12, 60, true, juce::SoftwareImageType());
        image.clear({0, 0, 12, 30}, juce::Colours::black);
        juce::File file((set / "key_61" / ("upper_pos_" + std::to_string(position) + "_x_14.png")).string());
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    ASSERT_TRUE(BuildSet("half_black")) << Error();
    EightPositionsKeyboardKey& c = Upper(60);
    c.mouseDown(PressedAt(c, 5, 80, 5, 80));
    c.mouseDrag(PressedAt(c, 16, 20, 5, 80));
    EXPECT_FLOAT_EQ(Get<EightPositionsKeyboard>("EK").GetBlackKeyRatio(), 0.5f);
    // 20 of the 30 visible pixels: int(2/3 x 127) = 84.
    EXPECT_FLOAT_EQ(Value("N1"), 84.0f / 127.0f);
    c.mouseUp(PressedAt(c, 16, 20, 5, 80));
}

TEST_F(EightPositionsKeyboardTest, FileNamesAndKeyCounts)
{
    struct Case
    {
        const char* mFile;
        const char* mError;
    };
    const Case cases[] = {{"upper_pos_1_x_12.png", nullptr},
                          {"pos_1_x_12.png", nullptr},
                          {"pos_1_y_12.png", "EightPositionsKeyboard bitmap name not well formed : "
                                             "key_up_MIDI_bounds_POSXSTART_POSXEND "},
                          {"pos_9_x_12.png", "EightPositionsKeyboard position 9 outside 1..8"},
                          // A position or x that is no number is as ill formed as a missing "x".
                          {"pos_one_x_12.png", "EightPositionsKeyboard bitmap name not well formed : "
                                               "key_up_MIDI_bounds_POSXSTART_POSXEND "},
                          {"upper_pos_1_x_left.png", "EightPositionsKeyboard bitmap name not well formed : "
                                                     "key_up_MIDI_bounds_POSXSTART_POSXEND "},
                          {"upper_pos_99999999999_x_1.png", "EightPositionsKeyboard bitmap name not well formed : "
                                                            "key_up_MIDI_bounds_POSXSTART_POSXEND "}};
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string set = "names" + std::to_string(n++);
        fs::create_directories(mFolder / set / "key_60");
        std::ofstream(mFolder / set / "info.txt") << "keys";
        WritePng(mFolder / set / "key_60" / c.mFile, 20, 100);
        const bool built = BuildSet(set, 1);
        EXPECT_EQ(built, c.mError == nullptr) << c.mFile << ": " << Error();
        if (c.mError != nullptr)
        {
            EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
            EXPECT_NE(Error().find(c.mFile), std::string::npos) << "the file is named: " << Error();
        }
        else
            EXPECT_EQ(Upper(60).getX(), 12) << c.mFile;
    }

    // A key folder without a note, or with one that is no number, names the folder.
    for (const char* folder : {"key", "key_C4", "key_"})
    {
        const std::string set = std::string("folder_") + folder;
        fs::create_directories(mFolder / set / folder);
        std::ofstream(mFolder / set / "info.txt") << "keys";
        WritePng(mFolder / set / folder / "pos_1_x_0.png", 20, 100);
        EXPECT_FALSE(BuildSet(set, 1)) << folder;
        EXPECT_NE(Error().find("EightPositionsKeyboard key folder name not well formed : key_MIDI "), std::string::npos)
            << Error();
        EXPECT_NE(Error().find((fs::path(set) / folder).string()), std::string::npos) << Error();
    }

    MakeSet("set");
    EXPECT_FALSE(BuildSet("set", 6));
    EXPECT_NE(Error().find("Nb keys in xml (6) is different of nb resources files (5)"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<eight-positions-keyboard title="EK" x="0" y="0" w="60" h="100" param="N0" img-path="set"
                              midi-first="59" nb-keys="5"/>)"));
    EXPECT_NE(Error().find("Nb keys in xml (5) is different of nb resources files (4)"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<eight-positions-keyboard title="EK" x="0" y="0" w="60" h="100" param="N0"
                              midi-first="60" nb-keys="5"/>)"));
    EXPECT_NE(Error().find("Attribute (img-path) required not defined"), std::string::npos) << Error();
    // Attribute values that are no numbers name their attribute.
    for (const char* attributes :
         {R"(midi-first="C4" nb-keys="5")", R"(midi-first="60" nb-keys="five")",
          R"(midi-first="60" nb-keys="5" transparency="yes")", R"(midi-first="60" nb-keys="5" black-key-height="tall")",
          R"(midi-first="60" nb-keys="5" scale-keys-pos-x="wide")"})
    {
        EXPECT_FALSE(Build(std::string(R"(<eight-positions-keyboard title="EK" x="0" y="0" w="60" h="100" param="N0"
                              img-path="set" )") +
                           attributes + "/>"))
            << attributes;
        EXPECT_NE(Error().find(") is not a number: "), std::string::npos) << Error();
    }
}

TEST_F(EightPositionsKeyboardTest, PressLogsTheParameterName)
{
    MakeSet("set");
    ASSERT_TRUE(BuildSet("set")) << Error();
    sctest::GuiLog log;
    EightPositionsKeyboardKey& c = Upper(60);
    c.mouseDown(PressedAt(c, 5, 0, 5, 0));
    c.mouseUp(PressedAt(c, 5, 0, 5, 0));
    std::vector<std::string> clicks;
    for (const std::string& text : log.TextsOf("gui_event"))
        if (text.rfind("EightPositionsKeyboard key clicked", 0) == 0)
            clicks.push_back(text);
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].rfind("EightPositionsKeyboard key clicked, param:N0 velocity:", 0), 0u) << clicks[0];
    EXPECT_EQ(clicks[1].rfind("EightPositionsKeyboard key clicked, param:N0 velocity:0", 0), 0u) << clicks[1];
}

} // namespace
