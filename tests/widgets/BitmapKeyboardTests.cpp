// The bitmap keyboard built from a folder of key images written by the test:
// where the keys go, the velocity a press writes, gliding, the white-key
// spacing and the folders and names that stop the build.
#include "KeyboardTestSupport.h"

#include "VorlakeImageManager.h"
#include "widgets/keyboards/Keyboard.h"

#include <fstream>

namespace
{
using namespace keyboardtest;

// Notes 60..71: key images 200 high as the keyboard; white keys 20 wide
// every 22 pixels from x 100, black keys 12 wide straddling the gaps and
// opaque only in their top 120 rows. Pressed images are darker.
class BitmapKeyboardTest : public WidgetBuildTest
{
protected:
    // Parameter "Key i" belongs to note 60 + i, the mapping that Param reverses. "Disc 0" has
    // named values and is there for the build that must refuse a discrete parameter.
    BitmapKeyboardTest()
    {
        for (int i = 0; i < 12; ++i)
            mModel.Add({"Key " + std::to_string(i), "Key " + std::to_string(i), {}, 0.0f, 0.0f});
        mModel.Add({"Disc 0", "Disc 0", {"off", "on"}, 0.0f, 0.0f});
    }
    // The file name carries the note and the horizontal range: note 61 at x 115 and 12 wide gives
    // key_up_61_bounds_115_127.png. A suffix such as "_top" goes before the extension and names
    // the part of a split key.
    void WriteKey(const std::string& inFolder, bool inUp, int inNote, int inX, int inW, int inH,
                  const std::string& inSuffix = {})
    {
        const std::string name = std::string("key_") + (inUp ? "up_" : "down_") + std::to_string(inNote) + "_bounds_" +
                                 std::to_string(inX) + "_" + std::to_string(inX + inW) + inSuffix + ".png";
        const bool black = IsBlackNote(inNote);
        const juce::Colour colour = black ? (inUp ? juce::Colours::black : juce::Colours::darkred)
                                          : (inUp ? juce::Colours::white : juce::Colours::darkgrey);
        const std::filesystem::path path = mFolder / inFolder / name;
        std::filesystem::create_directories(path.parent_path());
        juce::Image image(juce::Image::ARGB, inW, inH, true, juce::SoftwareImageType());
        // The image starts fully transparent, so the rows that are not filled stay so. For a black
        // key 200 high, 200 * 3 / 5 = 120 rows are opaque.
        image.clear({0, 0, inW, black ? inH * 3 / 5 : inH}, colour);
        juce::File file(path.string());
        // FileOutputStream would append to a file that is already there.
        file.deleteFile();
        juce::FileOutputStream stream(file);
        juce::PNGImageFormat().writeImageToStream(image, stream);
    }
    // The key images of notes inFirst .. inFirst + inCount - 1 into inFolder.
    void WriteOctave(const std::string& inFolder, int inFirst = 60, int inCount = 12)
    {
        int white = 0;
        // The loop runs over the whole octave whatever range is asked for, so a note keeps its
        // position in a partial folder. White key 62 is the second white one and starts at 100 +
        // 22 = 122; black key 61 starts 7 before that, at 115, and ends at 127, across the gap
        // from 120 to 122.
        for (int note = 60; note < 72; ++note)
        {
            const bool black = IsBlackNote(note);
            const int x = black ? 100 + 22 * white - 7 : 100 + 22 * white;
            if (note >= inFirst && note < inFirst + inCount)
                for (const bool up : {true, false})
                    WriteKey(inFolder, up, note, x, black ? 12 : 20, 200);
            if (!black)
                ++white;
        }
    }
    // inExtra is pasted in as ready-made attributes. inParam names the parameter of the first key;
    // the keys above it take the ones that follow.
    std::string Xml(const std::string& inFolder, int inKeys, const std::string& inExtra = {},
                    const std::string& inParam = "Key 0")
    {
        return "<keyboard title=\"KB\" x=\"0\" y=\"0\" w=\"200\" h=\"200\" param=\"" + inParam + "\" img-path=\"" +
               inFolder + "\" midi-first=\"60\" nb-keys=\"" + std::to_string(inKeys) + "\" " + inExtra + "/>";
    }
    Keyboard& BuildKeyboard(const std::string& inXml)
    {
        EXPECT_TRUE(Build(inXml)) << Error();
        return Get<Keyboard>("KB");
    }
    // Throws instead of asserting, because a fatal gtest assertion needs a function that returns
    // void. The exception still fails the running test. On a split keyboard this is the top part
    // of the key.
    KeyboardKey& Key(Keyboard& inKeyboard, int inNote)
    {
        KeyboardKey* key = inKeyboard.GetTopKey(static_cast<unsigned>(inNote));
        if (key == nullptr)
            throw std::runtime_error("no key " + std::to_string(inNote));
        return *key;
    }
    float Param(int inNote) { return Value(("Key " + std::to_string(inNote - 60)).c_str()); }
};

TEST_F(BitmapKeyboardTest, KeysAreBuiltFromTheFolderAndPlacedFromTheirNames)
{
    WriteOctave("kb");
    // Neither a name with fewer than five fields, a note outside the range
    // nor a sub-folder counts as a key.
    std::ofstream(mFolder / "kb" / "readme.txt") << "keys";
    WriteKey("kb", true, 90, 0, 20, 200);
    // Out of range, even a state other than up and down is not looked at.
    std::ofstream(mFolder / "kb" / "key_left_90_bounds_0_20.png") << "not a key";
    // This name has five fields and a note within the range, so neither of the two other rules
    // leaves it out.
    std::filesystem::create_directories(mFolder / "kb" / "key_up_61_bounds_0");
    Keyboard& keyboard = BuildKeyboard(Xml("kb", 12));

    ASSERT_EQ(keyboard.GetKeys().size(), 12u);
    EXPECT_EQ(keyboard.GetNumNamedChildren(), 12);
    EXPECT_FALSE(keyboard.HasTopBottomKeys());
    EXPECT_EQ(Key(keyboard, 60).getName(), "KB_60");
    // The lowest key's position (100) is taken off every key.
    const std::pair<int, juce::Rectangle<int>> expected[] = {
        {60, {0, 0, 20, 200}}, {61, {15, 0, 12, 200}}, {62, {22, 0, 20, 200}}, {71, {132, 0, 20, 200}}};
    for (const auto& [note, bounds] : expected)
        EXPECT_EQ(Key(keyboard, note).getBounds(), bounds) << note;
    // Each key stands for its own parameter of the block.
    mModel.SetValue(mModel.FindId("Key 3"), 0.5f, true);
    EXPECT_TRUE(Key(keyboard, 63).GetToggleState());
    EXPECT_FALSE(Key(keyboard, 62).GetToggleState());

    // A note without key, or a release without a held note, only logs.
    std::vector<std::string> edits;
    // From here on a parameter edit would be noted in the list, so an empty list proves that the
    // two calls below wrote nothing.
    JournalEdits(mModel, edits);
    keyboard.NoteOnMouse(90, 100, 60);
    // Note 64 has a key, but nothing pressed it, so there is no held note to release.
    keyboard.NoteOffMouse(64);
    EXPECT_TRUE(edits.empty());
    EXPECT_TRUE(keyboard.GetHeldNotes().empty());
}

TEST_F(BitmapKeyboardTest, PressWritesTheVelocityOfItsHeightAndReleaseWritesZero)
{
    WriteOctave("kb");
    Keyboard& keyboard = BuildKeyboard(Xml("kb", 12));
    struct Case
    {
        int mNote;
        int mY;
        float mValue;
    };
    // Black keys reach full velocity at half their height.
    const Case cases[] = {{60, 0, 1.0f / 127.0f}, {60, 199, 126.0f / 127.0f}, {60, 100, 63.0f / 127.0f},
                          {61, 0, 1.0f / 127.0f}, {61, 50, 63.0f / 127.0f},   {61, 100, 1.0f},
                          {61, 199, 1.0f}};
    for (const Case& c : cases)
    {
        KeyboardKey& key = Key(keyboard, c.mNote);
        // The last two numbers are where the button went down; equal pairs make a press without
        // movement.
        key.mouseDown(PressedAt(key, 5, c.mY, 5, c.mY));
        EXPECT_FLOAT_EQ(Param(c.mNote), c.mValue) << c.mNote << " at y " << c.mY;
        EXPECT_TRUE(key.GetToggleState()) << "a sounding key shows pressed";
        EXPECT_EQ(keyboard.GetHeldNotes().count(static_cast<unsigned>(c.mNote)), 1u);
        key.mouseUp(PressedAt(key, 5, c.mY, 5, c.mY));
        EXPECT_EQ(Param(c.mNote), 0.0f);
        EXPECT_FALSE(key.GetToggleState());
        EXPECT_TRUE(keyboard.GetHeldNotes().empty());
    }
}

TEST_F(BitmapKeyboardTest, GlideReleasesTheSoundingNoteAndPlaysTheOneUnderTheMouse)
{
    WriteOctave("kb");
    Keyboard& keyboard = BuildKeyboard(Xml("kb", 12));
    // The pressed key gets every mouse event until the release, in its own coordinates. Note 60
    // sits at the keyboard's origin, so its coordinates are the keyboard's too and can be read
    // against the key positions.
    KeyboardKey& first = Key(keyboard, 60);
    first.mouseDown(PressedAt(first, 5, 150, 5, 150));
    EXPECT_GT(Param(60), 0.0f);
    // x 35 of the keyboard lies on white key 62 below the black keys; the
    // velocity takes the height within the pressed key over the target's.
    first.mouseDrag(PressedAt(first, 35, 100, 5, 150));
    EXPECT_EQ(Param(60), 0.0f);
    EXPECT_FLOAT_EQ(Param(62), 63.0f / 127.0f);
    // Onto black key 63 (x 37..49, opaque down to 120; white key 62 lies in
    // front of it up to x 42): no doubling during a glide.
    first.mouseDrag(PressedAt(first, 45, 100, 5, 150));
    EXPECT_EQ(Param(62), 0.0f);
    // A direct press at this height of a black key would write 127; the glide writes 63.
    EXPECT_FLOAT_EQ(Param(63), 63.0f / 127.0f);
    // Moving within the sounding key changes nothing.
    first.mouseDrag(PressedAt(first, 46, 110, 5, 150));
    // Had the move to y 110 written a new velocity, it would be 69.
    EXPECT_FLOAT_EQ(Param(63), 63.0f / 127.0f);
    // Below the black key's opaque part the white key 64 answers.
    first.mouseDrag(PressedAt(first, 46, 160, 5, 150));
    EXPECT_EQ(Param(63), 0.0f);
    // The height 160 / 200 * 127 gives 101.6, cut to 101.
    EXPECT_FLOAT_EQ(Param(64), 101.0f / 127.0f);
    // The release silences the note that sounds, not the pressed key's.
    first.mouseUp(PressedAt(first, 46, 160, 5, 150));
    EXPECT_EQ(Param(64), 0.0f);
    EXPECT_TRUE(keyboard.GetHeldNotes().empty());
}

TEST_F(BitmapKeyboardTest, AdjustSpacingEqualisesTheWhiteKeyGaps)
{
    // Notes 60..65: white keys at 0, 23, 48 and 72 (gaps 3, 5 and 4).
    const std::pair<int, int> whites[] = {{60, 0}, {62, 23}, {64, 48}, {65, 72}};
    for (const auto& [note, x] : whites)
        for (const bool up : {true, false})
            WriteKey("spaced", up, note, x, 20, 200);
    // The black keys are not measured below but have to exist, because the number of notes found
    // in the folder must equal nb-keys.
    for (const auto& [note, x] : {std::pair{61, 14}, std::pair{63, 37}})
        for (const bool up : {true, false})
            WriteKey("spaced", up, note, x, 12, 200);
    struct Case
    {
        int mMinimal;
        int mGap;
    };
    // The common gap is the smallest one found, 3, unless the minimal spacing is larger: with 6
    // every gap becomes 6.
    for (const Case c : {Case{0, 3}, Case{6, 6}})
    {
        Keyboard& keyboard = BuildKeyboard(
            Xml("spaced", 6, "adjust-spacing=\"1\" minimal-spacing=\"" + std::to_string(c.mMinimal) + "\""));
        const int notes[] = {60, 62, 64, 65};
        for (std::size_t i = 1; i < 4; ++i)
        {
            const juce::Rectangle<int> low = Key(keyboard, notes[i - 1]).getBounds();
            // Measured from the real right edge of the lower key, so the check holds whether the
            // gap was reached by moving a key or by changing its width.
            EXPECT_EQ(Key(keyboard, notes[i]).getX() - low.getRight(), c.mGap)
                << "minimal " << c.mMinimal << " above note " << notes[i - 1];
        }
        EXPECT_EQ(Key(keyboard, 65).getWidth(), 20) << "the highest white key keeps its width";
    }
}

TEST_F(BitmapKeyboardTest, TopAndBottomPartsShareTheKeysParameter)
{
    // Note 60 in two parts; note 61 has a bottom "up" image but no bottom
    // "down" image, which makes no bottom part.
    WriteKey("split", true, 60, 0, 20, 200, "_top");
    WriteKey("split", false, 60, 0, 20, 200, "_top");
    WriteKey("split", true, 60, 0, 20, 200, "_bottom");
    WriteKey("split", false, 60, 0, 20, 200, "_bottom");
    WriteKey("split", true, 61, 14, 12, 200);
    WriteKey("split", true, 61, 14, 12, 200, "_bottom");
    WriteKey("split", false, 61, 14, 12, 200);
    Keyboard& keyboard = BuildKeyboard(Xml("split", 2));
    // One note with both parts is enough to make the keyboard a split one, even though note 61 has
    // just its top part.
    ASSERT_TRUE(keyboard.HasTopBottomKeys());
    const Keyboard::KeyInfo& c = keyboard.GetKeys().at(60);
    ASSERT_NE(c.mBottomKey, nullptr);
    EXPECT_EQ(c.mBottomKey->getName(), "KB_60_Bottom");
    EXPECT_EQ(keyboard.GetKeys().at(61).mBottomKey, nullptr) << "a bottom part needs a bottom down image";
    // The bottom part covers the same height as the top one, so y 199 gives the velocity that it
    // gives on an undivided key.
    c.mBottomKey->mouseDown(PressedAt(*c.mBottomKey, 5, 199, 5, 199));
    EXPECT_FLOAT_EQ(Param(60), 126.0f / 127.0f) << "the bottom part plays the note's parameter";
    c.mBottomKey->mouseUp(PressedAt(*c.mBottomKey, 5, 199, 5, 199));
    EXPECT_EQ(Param(60), 0.0f);
    EXPECT_TRUE(keyboard.GetHeldNotes().empty());
}

TEST_F(BitmapKeyboardTest, SplitKeysGlideOnlyPastTheDragMargin)
{
    // Notes 60, 61 and 62 in two parts, all at the keyboard's height. Front
    // to back: 62 bottom, 60 bottom, 61 top, 60 top, 61 bottom, 62 top.
    for (const char* part : {"_top", "_bottom"})
        for (const bool up : {true, false})
        {
            WriteKey("split3", up, 60, 0, 20, 200, part);
            WriteKey("split3", up, 61, 15, 12, 200, part);
            WriteKey("split3", up, 62, 22, 20, 200, part);
        }
    Keyboard& keyboard = BuildKeyboard(Xml("split3", 3));
    KeyboardKey& pressed = Key(keyboard, 60);
    // Collects every note above zero, so a glide that started a note without releasing the
    // previous one would show two.
    const auto sounding = [&] {
        std::vector<int> notes;
        for (int note = 60; note <= 62; ++note)
            if (Param(note) > 0.0f)
                notes.push_back(note);
        return notes;
    };
    pressed.mouseDown(PressedAt(pressed, 5, 50, 5, 50));
    EXPECT_EQ(sounding(), std::vector<int>{60});
    struct Step
    {
        int mX, mY;
        int mNote;
        const char* mWhy;
    };
    // The vertical margin counts from the point where the sounding note last changed, not from the
    // previous event. Note 62 started at y 50, so y 39 is 11 away and lets 61 in, although the
    // step before was at 41. From there y 45 is 6 away and y 50 is 11, which brings 62 back.
    const Step steps[] = {
        {14, 50, 60, "on 60's bottom part still"},
        {25, 50, 62, "onto 62 more than 10 px to the right of x 5"},
        {21, 50, 62, "onto black 61 only 9 px to the left, at the same height"},
        {21, 41, 62, "up by 9 px: still within the margin"},
        {21, 39, 61, "up by 11 px: black 61"},
        {23, 45, 61, "onto white 62, 2 px right and 6 px down"},
        {23, 50, 62, "down by 11 px"},
    };
    for (const Step& step : steps)
    {
        pressed.mouseDrag(PressedAt(pressed, step.mX, step.mY, 5, 50));
        EXPECT_EQ(sounding(), std::vector<int>{step.mNote}) << step.mWhy;
    }
    // At y 50 this is 50 / 200 * 127 = 31.75, cut to 31.
    EXPECT_FLOAT_EQ(Param(62), 31.0f / 127.0f) << "the height within the pressed key over the target's";
    pressed.mouseUp(PressedAt(pressed, 23, 50, 5, 50));
    EXPECT_TRUE(sounding().empty());
    EXPECT_TRUE(keyboard.GetHeldNotes().empty());
}

TEST_F(BitmapKeyboardTest, TransparencyPutsTheLowerHalfInFront)
{
    WriteOctave("kb");
    struct Case
    {
        const char* mExtra;
        std::vector<int> mBackToFront;
    };
    // JUCE paints child 0 first, so the last note in a list is in front. Normally each lower note
    // covers the higher ones; with transparency notes 60 to 65 still lie in front of the others,
    // but in reverse order among themselves, with 65 foremost.
    const Case cases[] = {{"", {71, 70, 69, 68, 67, 66, 65, 64, 63, 62, 61, 60}},
                          {"transparency=\"1\"", {71, 70, 69, 68, 67, 66, 60, 61, 62, 63, 64, 65}}};
    for (const Case& c : cases)
    {
        Keyboard& keyboard = BuildKeyboard(Xml("kb", 12, c.mExtra));
        std::vector<int> order;
        // Children that are not keys are passed over, so the list holds nothing but notes.
        for (int i = 0; i < keyboard.getNumChildComponents(); ++i)
            if (auto* key = dynamic_cast<KeyboardKey*>(keyboard.getChildComponent(i)))
                order.push_back(key->GetNote());
        EXPECT_EQ(order, c.mBackToFront) << c.mExtra;
    }
}

TEST_F(BitmapKeyboardTest, SizeTokenOfTheFolderFollowsTheImageSize)
{
    // With the size "200p" the token in "kb___SIZE__" is replaced to give this folder name.
    WriteOctave("kb_200p");
    VorlakeImageManager* images = VorlakeImageManager::GetInstance();
    images->SetSize("200p");
    for (const char* only : {"1", "0"})
    {
        Keyboard& keyboard = BuildKeyboard(Xml("kb___SIZE__", 12, std::string("only-200p-images=\"") + only + "\""));
        // The keys are placed alike in both runs, as the folder is found through the current size
        // either way.
        EXPECT_EQ(Key(keyboard, 62).getBounds(), juce::Rectangle<int>(22, 0, 20, 200)) << only;
        const std::string& path = keyboard.GetKeys().at(62).mUpImage;
        // With only-200p-images on, the stored path names the real folder; with it off, the path
        // keeps the token.
        EXPECT_EQ(path.find("__SIZE__") != std::string::npos, std::string(only) == "0") << path;
    }
    // The image manager is one shared instance, so a size left set would reach the tests that run
    // after this one.
    images->SetSize("");
}

TEST_F(BitmapKeyboardTest, FoldersAndNamesThatDoNotDescribeTheKeysStopTheBuild)
{
    WriteOctave("kb");
    WriteOctave("eleven", 60, 11);
    WriteOctave("badname");
    // Note 72 is just past the range of 60 to 71. Once renamed, the file still stops the build, so
    // the "key" prefix is checked before the range, unlike the up or down state.
    WriteKey("badname", true, 72, 0, 20, 200);
    // WriteKey produces well-formed prefixes, so the bad name has to be made by renaming.
    std::filesystem::rename(mFolder / "badname" / "key_up_72_bounds_0_20.png",
                            mFolder / "badname" / "kex_up_72_bounds_0_20.png");
    WriteOctave("badpart");
    WriteKey("badpart", true, 60, 100, 20, 200, "_middle");
    WriteOctave("badnote");
    WriteKey("badnote", true, 0, 100, 20, 200);
    // A note has to be a number; a note name in its place must end in the error for a malformed
    // file name.
    std::filesystem::rename(mFolder / "badnote" / "key_up_0_bounds_100_120.png",
                            mFolder / "badnote" / "key_up_C4_bounds_100_120.png");
    struct Case
    {
        std::string mXml;
        std::string mError;
    };
    // The first case uses a complete folder, so the discrete parameter is what stops it. The
    // errors about malformed names end with the full path of the offending file.
    const Case cases[] = {
        {Xml("kb", 12, "", "Disc 0"), "Do not use a discrete parameter for Keyboard keys - it makes the top part of "
                                      "the keys inactive due to a velocity < 0.5"},
        {Xml("eleven", 12), "Nb keys in xml (12) is different of nb resources files (11)"},
        {Xml("nowhere", 12), "Keyboard KB: image folder not found: nowhere"},
        {Xml("badname", 12), "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                 (mFolder / "badname" / "kex_up_72_bounds_0_20.png").string()},
        {Xml("badpart", 12), "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND_top " +
                                 (mFolder / "badpart" / "key_up_60_bounds_100_120_middle.png").string()},
        {Xml("badnote", 12), "Keyboard bitmap name not well formed : key_up_MIDI_bounds_POSXSTART_POSXEND " +
                                 (mFolder / "badnote" / "key_up_C4_bounds_100_120.png").string()},
        {R"(<keyboard title="KB" midi-first="60" nb-keys="1"/>)", "Attribute (img-path) required not defined"},
        {R"(<keyboard title="KB" img-path="kb" nb-keys="1"/>)", "Attribute (midi-first) required not defined"},
        {R"(<keyboard title="KB" img-path="kb" midi-first="60"/>)", "Attribute (nb-keys) required not defined"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
}

TEST_F(BitmapKeyboardTest, NoKeysAndNoImagesBuildAnEmptyKeyboard)
{
    // The folder has to exist even without images, since a missing one stops the build. Zero notes
    // found then matches nb-keys 0.
    std::filesystem::create_directories(mFolder / "empty");
    Keyboard& keyboard = BuildKeyboard(Xml("empty", 0));
    EXPECT_TRUE(keyboard.GetKeys().empty());
    EXPECT_EQ(keyboard.GetNumNamedChildren(), 0);
    keyboard.setSize(300, 100);
    // Key positions are taken relative to the lowest key, and here there is none; building again
    // at another size must cope with that and add no child.
    keyboard.BuildKeys();
    EXPECT_EQ(keyboard.getNumChildComponents(), 0);
}

TEST_F(BitmapKeyboardTest, HeldKeyTakesItsPressedBoundsBackAfterALayout)
{
    // Note 60's pressed image is narrower than its released one.
    WriteOctave("kb");
    WriteKey("kb", false, 60, 100, 15, 200);
    // The narrower image has another name, key_down_60_bounds_100_115.png, so it does not replace
    // the first one. Without this removal note 60 would have two pressed images.
    std::filesystem::remove(mFolder / "kb" / "key_down_60_bounds_100_120.png");
    Keyboard& keyboard = BuildKeyboard(Xml("kb", 12));
    KeyboardKey& key = Key(keyboard, 60);
    const int id = mModel.FindId("Key 0");
    mModel.SetValue(id, 0.5f, true);
    EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(0, 0, 15, 200));
    // A layout gives every key its released bounds, held or not ...
    keyboard.LayoutChildren();
    EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(0, 0, 20, 200));
    // ... and the next value of the held key's parameter presses it again.
    mModel.SetValue(id, 0.75f, true);
    EXPECT_TRUE(key.GetToggleState());
    EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(0, 0, 15, 200));
    mModel.SetValue(id, 0.0f, true);
    EXPECT_EQ(key.getBounds(), juce::Rectangle<int>(0, 0, 20, 200));
}

TEST_F(BitmapKeyboardTest, PressedKeysPaintTheirDownImage)
{
    WriteOctave("kb");
    Keyboard& keyboard = BuildKeyboard(Xml("kb", 12));
    mModel.SetValue(mModel.FindId("Key 2"), 0.5f, true);
    const juce::Image picture = sctest::Paint(keyboard, "bitmap_keyboard_pressed");
    // Key 62 covers x 22 to 42 and black key 61 ends at 27, so x 30 shows the white key alone. At
    // x 21 lies the gap from 20 to 22: black key 61 fills it at y 50 but is transparent at y 150,
    // below its 120 opaque rows.
    EXPECT_EQ(picture.getPixelAt(30, 150).getARGB(), juce::Colours::darkgrey.getARGB()) << "pressed white key 62";
    EXPECT_EQ(picture.getPixelAt(8, 150).getARGB(), juce::Colours::white.getARGB()) << "released white key 60";
    EXPECT_EQ(picture.getPixelAt(21, 150).getAlpha(), 0) << "the gap between white keys, below black key 61";
    EXPECT_EQ(picture.getPixelAt(21, 50).getARGB(), juce::Colours::black.getARGB()) << "black key 61";
}

} // namespace
