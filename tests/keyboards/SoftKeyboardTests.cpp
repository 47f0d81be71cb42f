// The soft keyboard built from GUI XML with key templates against a block of
// key parameters: where the keys are cloned to, the velocity a press writes,
// gliding from key to key, and the keyboards refused at build time.
#include "KeyboardTestSupport.h"

#include "widgets/buttons/IButton.h"
#include "widgets/keyboards/SoftKeyboard.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace
{
using namespace keyboardtest;

class SoftKeyboardTest : public WidgetBuildTest
{
protected:
    SoftKeyboardTest()
    {
        for (int i = 0; i < 12; ++i)
            mModel.Add({"Key " + std::to_string(i), "Key " + std::to_string(i), {}, 0.0f, 0.0f});
    }
    // Keys from note 60, a white template 20 x 100 and a black one 12 x 60.
    std::string Xml(int inKeys, const std::string& inExtra = {}, int inWidth = 150)
    {
        return "<soft-keyboard title=\"KB\" x=\"0\" y=\"0\" w=\"" + std::to_string(inWidth) +
               "\" h=\"100\" param=\"Key 0\" nb-keys=\"" + std::to_string(inKeys) + "\" first-midi-note=\"60\" " +
               inExtra +
               R"(><smartcomponent title="KB White Key Template" x="0" y="0" w="20" h="100" bg-color="FFF0F0F0"/>
                  <ibutton title="KB Black Key Template" x="0" y="0" w="12" h="60" bg-color="FF202020"
                           active-bg-color="FFE04040"/></soft-keyboard>)";
    }
    SoftKeyboard& BuildKeyboard(int inKeys, const std::string& inExtra = {})
    {
        EXPECT_TRUE(Build(Xml(inKeys, inExtra))) << Error();
        return Get<SoftKeyboard>("KB");
    }
    void WritePng(const std::string& inName, int inWidth, int inHeight)
    {
        keyboardtest::WritePng(mFolder / inName, inWidth, inHeight);
    }
    float Key(int inIndex) { return Value(("Key " + std::to_string(inIndex)).c_str()); }
    static bool AnyLineHas(const std::vector<std::string>& inLines, const std::string& inText)
    {
        return std::any_of(inLines.begin(), inLines.end(),
                           [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    }
    static juce::MouseEvent At(juce::Component& inKey, int inX, int inY, int inDownX, int inDownY)
    {
        return PressedAt(inKey, inX, inY, inDownX, inDownY);
    }
};

TEST_F(SoftKeyboardTest, WhiteKeysSpreadTheRemainderWhenStretched)
{
    struct Case
    {
        const char* mExtra;
        std::vector<int> mX;
        std::vector<int> mWidth;
    };
    // Notes 60..66: white keys are key indexes 0, 2, 4 and 5.
    const Case cases[] = {{"", {0, 43, 86, 129}, {20, 20, 20, 21}},
                          {"stretch=\"0\"", {0, 43, 86, 129}, {20, 20, 20, 20}}};
    for (const Case& c : cases)
    {
        SoftKeyboard& keyboard = BuildKeyboard(7, c.mExtra);
        const int whites[] = {0, 2, 4, 5};
        for (int w = 0; w < 4; ++w)
        {
            IButton* key = keyboard.GetKey(whites[w]);
            ASSERT_NE(key, nullptr);
            EXPECT_EQ(key->getX(), c.mX[std::size_t(w)]) << c.mExtra << " white " << w;
            EXPECT_EQ(key->getWidth(), c.mWidth[std::size_t(w)]) << c.mExtra << " white " << w;
        }
        // A black key sits in the gap after its white key: 20 + (23 - 12) / 2.
        EXPECT_EQ(keyboard.GetKey(1)->getX(), 25) << c.mExtra;
        EXPECT_EQ(keyboard.GetKey(1)->getHeight(), 60);
        EXPECT_FALSE(Get<SmartComponent>("KB White Key Template").isVisible()) << "templates are closed";
    }

    // One white key only: no gap, the key at 0.
    SoftKeyboard& single = BuildKeyboard(2);
    EXPECT_EQ(single.GetKey(0)->getX(), 0);
    EXPECT_EQ(single.GetKey(1)->getX(), 14) << "black offset with a zero gap: 20 + (0 - 12) / 2";

    // No white key at all: no gap either, the black key at 0 in its template's width.
    ASSERT_TRUE(Build(std::regex_replace(Xml(1), std::regex("first-midi-note=\"60\""), "first-midi-note=\"61\"")))
        << Error();
    IButton* black = Get<SoftKeyboard>("KB").GetKey(0);
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(black->getX(), 0);
    EXPECT_EQ(black->getWidth(), 12);
}

TEST_F(SoftKeyboardTest, PressWritesVelocityFromItsHeightAndReleaseWritesZero)
{
    SoftKeyboard& keyboard = BuildKeyboard(7, "nb-keys-handled=\"12\"");
    IButton& key = *keyboard.GetKey(2);
    std::vector<std::string> edits;
    JournalEdits(mModel, edits);

    key.mouseDown(At(key, 5, 90, 5, 90));
    const float low = Key(2);
    EXPECT_FLOAT_EQ(low, static_cast<float>(static_cast<int>(0.9f * 127.0f)) / 127.0f);
    EXPECT_TRUE(key.GetToggleState()) << "the key shows its parameter";
    key.mouseUp(At(key, 5, 90, 5, 90));
    EXPECT_EQ(Key(2), 0.0f);
    EXPECT_FALSE(key.GetToggleState());
    char pressed[32];
    std::snprintf(pressed, sizeof(pressed), "Key 2=%g", static_cast<double>(low));
    EXPECT_EQ(edits,
              (std::vector<std::string>{"begin Key 2", pressed, "end Key 2", "begin Key 2", "Key 2=0", "end Key 2"}))
        << "each write is one gesture";

    key.mouseDown(At(key, 5, 10, 5, 10));
    EXPECT_LT(Key(2), low) << "near the top is softer than near the bottom";
    key.mouseUp(At(key, 5, 10, 5, 10));
    key.mouseDown(At(key, 5, 0, 5, 0));
    EXPECT_FLOAT_EQ(Key(2), 1.0f / 127.0f) << "the top edge still sounds";
    key.mouseUp(At(key, 5, 0, 5, 0));

    // The parameter drives the key, with the start note offset applied.
    mModel.SetValue(mModel.FindId("Key 4"), 0.5f, true);
    EXPECT_TRUE(keyboard.GetKey(4)->GetToggleState());
    sctest::CallSlot<void(int)>(keyboard, "SetStartNoteOffset", 1);
    EXPECT_TRUE(keyboard.GetKey(3)->GetToggleState()) << "key 3 now stands for parameter 4";
    EXPECT_FALSE(keyboard.GetKey(4)->GetToggleState());
}

TEST_F(SoftKeyboardTest, DragGlidesFromKeyToKeyAndReleasesOutside)
{
    SoftKeyboard& keyboard = BuildKeyboard(7);
    IButton& first = *keyboard.GetKey(0);
    first.mouseDown(At(first, 5, 80, 5, 80));
    EXPECT_GT(Key(0), 0.0f);
    // Onto the black key 1 (x 25..37, 60 high): it lies over the white keys.
    first.mouseDrag(At(first, 30, 30, 5, 80));
    EXPECT_EQ(Key(0), 0.0f);
    EXPECT_FLOAT_EQ(Key(1), static_cast<float>(static_cast<int>(30.0f / 60.0f * 127.0f)) / 127.0f);
    // Below the black key: the white key 2 under it.
    first.mouseDrag(At(first, 45, 90, 5, 80));
    EXPECT_EQ(Key(1), 0.0f);
    EXPECT_GT(Key(2), 0.0f);
    // Off the keys: the note stops, and the release sends nothing more.
    first.mouseDrag(At(first, 300, 50, 5, 80));
    EXPECT_EQ(Key(2), 0.0f);
    std::vector<std::string> edits;
    JournalEdits(mModel, edits);
    first.mouseUp(At(first, 300, 50, 5, 80));
    EXPECT_TRUE(edits.empty());
}

// A start note offset changed while a key is held moves the keys to other
// parameters; the gesture still ends the note its press started, whether the
// mouse is released on the key or drags on to another one first.
TEST_F(SoftKeyboardTest, AHeldNoteEndsAfterTheOffsetMoved)
{
    struct Case
    {
        const char* mName;
        bool mDragToKey4;
        std::vector<std::string> mEdits;
    };
    // Key 2 is pressed at offset 0 (parameter Key 2), then the offset goes to 1.
    const Case cases[] = {
        {"release on the key", false, {"begin Key 2", "Key 2=0", "end Key 2"}},
        // Key 4 at offset 1 is parameter Key 5; pressed 90 / 100 down.
        {"drag on to key 4",
         true,
         {"begin Key 2", "Key 2=0", "end Key 2", "begin Key 5", "Key 5=0.897638", "end Key 5", "begin Key 5", "Key 5=0",
          "end Key 5"}},
    };
    std::vector<std::string> edits;
    JournalEdits(mModel, edits);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        SoftKeyboard& keyboard = BuildKeyboard(7, "nb-keys-handled=\"12\"");
        IButton& key = *keyboard.GetKey(2);
        key.mouseDown(At(key, 5, 90, 5, 90));
        ASSERT_GT(Key(2), 0.0f);
        sctest::CallSlot<void(int)>(keyboard, "SetStartNoteOffset", 1);
        ASSERT_EQ(keyboard.GetStartNoteOffset(), 1);
        edits.clear();
        // Key 4 stands at x 86, key 2 at 43.
        if (c.mDragToKey4)
            key.mouseDrag(At(key, 47, 90, 5, 90));
        key.mouseUp(At(key, c.mDragToKey4 ? 47 : 5, 90, 5, 90));
        EXPECT_EQ(edits, c.mEdits);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(Key(i), 0.0f) << "Key " << i << " still sounds";
    }
}

// The keys keep the colour they were built with when the start note offset
// moves their parameters: on a keyboard without gaps (white keys 20 wide on
// 80 pixels) black key 1 (x 14..26) lies over white keys 0 and 2, and a drag
// onto it still finds it first, also after an offset of one semitone.
TEST_F(SoftKeyboardTest, ADragFindsTheBlackKeyAfterTheOffsetMoved)
{
    for (const int offset : {0, 1})
    {
        SCOPED_TRACE(offset);
        ASSERT_TRUE(Build(Xml(7, "nb-keys-handled=\"12\"", 80))) << Error();
        SoftKeyboard& keyboard = Get<SoftKeyboard>("KB");
        sctest::CallSlot<void(int)>(keyboard, "SetStartNoteOffset", offset);
        IButton& first = *keyboard.GetKey(0);
        first.mouseDown(At(first, 5, 80, 5, 80));
        ASSERT_GT(Key(offset), 0.0f);
        first.mouseDrag(At(first, 16, 30, 5, 80));
        EXPECT_EQ(Key(offset), 0.0f) << "the white key stops";
        EXPECT_GT(Key(offset + 1), 0.0f) << "the black key over it sounds";
        first.mouseUp(At(first, 16, 30, 5, 80));
        EXPECT_EQ(Key(offset + 1), 0.0f);
    }
}

TEST_F(SoftKeyboardTest, KeyboardsThatWouldReadOutOfBoundsAreRefused)
{
    struct Case
    {
        std::string mXml;
        const char* mError;
    };
    const std::string oneBlackKey = R"(<soft-keyboard title="KB" x="0" y="0" w="150" h="100" param="Key 0"
                                       nb-keys="1" first-midi-note="61")";
    const std::string olderForm = R"(<soft-keyboard title="KB" x="0" y="0" w="150" h="100" param="Key 0" nb-keys="7"
                                     first-midi-note="60")";
    const std::string images = R"( white-pressed="w.png" white-released="w.png" black-pressed="b.png"
                                   black-released="b.png")";
    WritePng("w.png", 20, 100);
    WritePng("b.png", 12, 60);
    const Case cases[] = {
        {Xml(8, "nb-keys-handled=\"7\""), "SoftKeyboard KB: 8 keys but only 7 key parameters (nb-keys-handled)"},
        {Xml(7, "start-note-offset=\"6\""),
         "SoftKeyboard KB: key 1 has no parameter (index 7 with start note offset 6, 7 parameters bound)"},
        {Xml(7, "nb-keys-handled=\"12\" start-note-offset=\"6\""),
         "SoftKeyboard KB: key 6 has no parameter (index 12 with start note offset 6, 12 parameters bound)"},
        // The older description divides the width by the white keys, and by
        // the white image's width.
        {oneBlackKey + images + "/>", "SoftKeyboard KB: no white key among its 1 keys from note 61"},
        {olderForm + std::regex_replace(images, std::regex("white-released=\"w.png\""), "white-released=\"none.png\"") +
             "/>",
         "SoftKeyboard KB: the white key image has no size"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Build(c.mXml)) << c.mXml;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // The older description with images builds its own templates.
    ASSERT_TRUE(Build(olderForm + images + "/>")) << Error();
    EXPECT_EQ(Get<SoftKeyboard>("KB").GetKey(2)->getX(), 37) << "white keys 150 / 4 - 0 = 37 wide, no gap";
    // An image of a pressed key that does not load is told, and the keyboard still builds.
    {
        sctest::GuiLog log;
        ASSERT_TRUE(Build(
            olderForm +
            std::regex_replace(images, std::regex("black-pressed=\"b.png\""), "black-pressed=\"none.png\"") + "/>"))
            << Error();
        EXPECT_EQ(Get<SoftKeyboard>("KB").GetKey(2)->getX(), 37);
        const std::vector<std::string> warnings = log.TextsOf("gui");
        EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                               [](const std::string& inLine) {
                                   return inLine.find("Can't find image none.png for component KB") !=
                                          std::string::npos;
                               }),
                  warnings.end());
    }

    EXPECT_FALSE(Build(R"(<soft-keyboard title="KB" x="0" y="0" w="150" h="100" param="Key 0" nb-keys="7"/>)"));
    EXPECT_NE(Error().find("KB: Attribute (first-midi-note) required not defined"), std::string::npos) << Error();
    EXPECT_FALSE(Build(R"(<soft-keyboard title="KB" x="0" y="0" w="150" h="100" param="Key 0" nb-keys="7"
                                         first-midi-note="60"/>)"));
    EXPECT_NE(Error().find("[SmartComponent] Mandatory child KB White Key Template not found"), std::string::npos)
        << Error();
}

// Keys that have no parameter to play still build, and the others play: keys
// bound to ids past the model's parameters, and keys that a start note offset
// moves past the bound block (logged, as is a press on such a key).
TEST_F(SoftKeyboardTest, KeysWithoutAParameterAreSilentAndTheOthersPlay)
{
    // Ids Key 8 .. Key 14: the model ends at Key 11, so keys 4, 5 and 6 are silent.
    ASSERT_TRUE(Build(std::regex_replace(Xml(7), std::regex("Key 0"), "Key 8"))) << Error();
    SoftKeyboard& shifted = Get<SoftKeyboard>("KB");
    std::vector<std::string> edits;
    JournalEdits(mModel, edits);
    for (const int silent : {4, 6})
    {
        IButton& key = *shifted.GetKey(silent);
        key.mouseDown(At(key, 5, 50, 5, 50));
        key.mouseUp(At(key, 5, 50, 5, 50));
    }
    EXPECT_TRUE(edits.empty()) << edits.front();
    IButton& playing = *shifted.GetKey(3);
    playing.mouseDown(At(playing, 5, 50, 5, 50));
    EXPECT_GT(Key(11), 0.0f);
    playing.mouseUp(At(playing, 5, 50, 5, 50));

    sctest::GuiLog log;
    SoftKeyboard& keyboard = BuildKeyboard(7, "nb-keys-handled=\"12\"");
    sctest::CallSlot<void(int)>(keyboard, "SetStartNoteOffset", 6);
    EXPECT_EQ(keyboard.GetStartNoteOffset(), 6);
    EXPECT_TRUE(AnyLineHas(log.TextsOf("gui"),
                           "SoftKeyboard KB: key 6 has no parameter (index 12 with start note offset 6, 12 "
                           "parameters bound)"));
    IButton& first = *keyboard.GetKey(0);
    first.mouseDown(At(first, 5, 50, 5, 50));
    EXPECT_GT(Key(6), 0.0f) << "key 0 plays parameter 6";
    first.mouseUp(At(first, 5, 50, 5, 50));
    IButton& last = *keyboard.GetKey(6);
    last.mouseDown(At(last, 5, 50, 5, 50));
    EXPECT_TRUE(AnyLineHas(log.TextsOf("gui"), "Cannot find index 12 on the parameter controller list (size:12)"));
    last.mouseUp(At(last, 5, 50, 5, 50));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Key(i), 0.0f) << "Key " << i;
}

// A key shows its parameter also when the parameter sounded before the
// keyboard was built (a restored state), not only after it next changes.
TEST_F(SoftKeyboardTest, PressedKeysPaintTheirActiveLook)
{
    for (const bool beforeBuild : {false, true})
    {
        SCOPED_TRACE(beforeBuild ? "set before the build" : "set after the build");
        mModel.SetValue(mModel.FindId("Key 1"), 0.0f, true);
        if (beforeBuild)
            mModel.SetValue(mModel.FindId("Key 1"), 0.7f, true);
        SoftKeyboard& keyboard = BuildKeyboard(7);
        if (!beforeBuild)
            mModel.SetValue(mModel.FindId("Key 1"), 0.7f, true);
        const juce::Image picture = sctest::Paint(keyboard, "soft_keyboard_pressed");
        EXPECT_EQ(picture.getPixelAt(30, 30).getARGB(), 0xFFE04040u) << "pressed black key";
        EXPECT_EQ(picture.getPixelAt(70, 30).getARGB(), 0xFF202020u) << "released black key";
        EXPECT_EQ(picture.getPixelAt(10, 80).getARGB(), 0xFFF0F0F0u) << "white key";
        EXPECT_EQ(picture.getPixelAt(30, 80).getAlpha(), 0) << "gap between white keys";
    }
}

} // namespace
