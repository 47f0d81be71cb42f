// Text boxes built from GUI XML: typing through their input filters, what a
// committed text is stored as, and their build errors.
#include "WidgetTestSupport.h"

#include "widgets/TextBox.h"

namespace
{
using namespace widgettest;

class TextBoxTest : public WidgetBuildTest
{
protected:
    // Runs what the toolkit has posted, and what that posts in turn: each
    // round waits for a marker posted behind them.
    static void RunPostedMessages()
    {
        for (int round = 0; round < 3; ++round)
        {
            auto ran = std::make_shared<bool>(false);
            juce::MessageManager::callAsync([ran] { *ran = true; });
            for (int turn = 0; !*ran && turn < 10000; ++turn)
                juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            ASSERT_TRUE(*ran) << "the posted messages did not run";
        }
    }
    TextBoxTest()
    {
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        mModel.Add({"Wave", "Wave", {"Saw", "Square", "Sine"}, 0.0f, 0.0f});
    }
};

TEST_F(TextBoxTest, TypingGoesThroughTheDataTypeFilter)
{
    ASSERT_TRUE(Build(R"(<textbox title="D" x="0" y="0" w="80" h="20" data-type="dec"/>
                         <textbox title="H" x="0" y="30" w="80" h="20" data-type="hex"/>
                         <textbox title="F" x="0" y="60" w="80" h="20" data-type="filename"/>
                         <textbox title="L" x="0" y="90" w="80" h="20" max-length="4"/>)"))
        << Error();
    struct Case
    {
        const char* mBox;
        const char* mTyped;
        const char* mShown;
    };
    for (const Case& c : {Case{"D", "12a3", "123"}, Case{"H", "0x1Fzg", "0x1F"}, Case{"F", "a/b:c", "abc"},
                          Case{"L", "abcdef", "abcd"}})
        EXPECT_EQ(Get<TextBox>(c.mBox).Type(c.mTyped), c.mShown) << c.mBox;
}

// The box's filter takes what the toolkit's own restriction took: the same
// characters, the same cut at the length limit (in characters, not bytes),
// the same line breaks. The reference is a plain editor with the toolkit's
// restriction, typed into as the box's editor was before.
TEST_F(TextBoxTest, AShownTextPassesTheFilterAsTheToolkitsRestrictionWould)
{
    ASSERT_TRUE(Build(R"(<textbox title="S" x="0" y="0" w="80" h="20"/>
                         <textbox title="M" x="0" y="30" w="80" h="60" multiline="true"/>
                         <textbox title="F" x="0" y="100" w="80" h="20" data-type="filename" max-length="6"/>)"))
        << Error();
    std::string longText;
    for (int i = 0; i < 20000; ++i)
        longText += i % 7 == 0 ? "\r\n" : "w\xC3\xA9rd ";
    struct Case
    {
        const char* mBox;
        int mMaxLength; // -1: the box's own filter
        const char* mAllowed;
        std::string mText;
    };
    // A box keeps a filter once given one: its own filter's cases come first.
    const Case cases[] = {
        {"S", -1, "", "plain words"},
        {"S", -1, "", "two\r\nlines\rand\nmore"},
        {"M", -1, "", "two\r\nlines\rand\nmore\r\r\n"},
        {"M", 250, "", longText},
        {"S", 5, "", "h\xC3\xA9llo w\xC3\xB6rld"},
        {"S", 0, "ab\xC3\xA9",
         "a b\xC3\xA9"
         "c\xC3\xA9\xE2\x9C\x93"
         "a"},
        {"M", 12, "ABCabc \n\r", "Abc\r\nXYZ\nabc abc abc"},
        {"F", -1, "", "a/b:c*d?e|f<g"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mBox) + " " + c.mText.substr(0, 40));
        auto& box = Get<TextBox>(c.mBox);
        const bool multiLine = std::string(c.mBox) == "M";
        juce::TextEditor reference;
        reference.setMultiLine(multiLine, true);
        if (std::string(c.mBox) == "F")
            reference.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(6, {}), true);
        else if (c.mMaxLength >= 0)
        {
            box.SetInputFilter(c.mMaxLength, c.mAllowed);
            reference.setInputFilter(
                new juce::TextEditor::LengthAndCharacterRestriction(c.mMaxLength, juce::String::fromUTF8(c.mAllowed)),
                true);
        }
        else
            reference.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(0, {}), true);
        juce::String typed = juce::String::fromUTF8(c.mText.c_str());
        if (std::string(c.mBox) == "F")
            typed = typed.removeCharacters("\\/:*?\"<>|");
        reference.insertTextAtCaret(typed);
        box.SetText(c.mText);
        EXPECT_EQ(box.GetText(), reference.getText().toStdString());

        // Typed into text already there, over a selection: the room left.
        TextInputFilter filter(c.mMaxLength > 0 ? c.mMaxLength : 9, juce::String::fromUTF8(c.mAllowed),
                               TextInputFilter::Mode::Keep);
        juce::TextEditor ours;
        juce::TextEditor theirs;
        ours.setInputFilter(&filter, false);
        theirs.setInputFilter(new juce::TextEditor::LengthAndCharacterRestriction(c.mMaxLength > 0 ? c.mMaxLength : 9,
                                                                                  juce::String::fromUTF8(c.mAllowed)),
                              true);
        for (juce::TextEditor* editor : {&ours, &theirs})
        {
            editor->setMultiLine(multiLine, true);
            editor->setText("abc", false);
            editor->setHighlightedRegion({1, 2});
            editor->insertTextAtCaret(juce::String::fromUTF8(c.mText.c_str()));
        }
        EXPECT_EQ(ours.getText(), theirs.getText());
        ours.setInputFilter(nullptr, false);
    }
}

TEST_F(TextBoxTest, CommittedNumbersAreStoredInTheirDataType)
{
    ASSERT_TRUE(Build(R"(<textbox title="D" x="0" y="0" w="80" h="20" data-type="dec"/>
                         <textbox title="H" x="0" y="30" w="80" h="20" data-type="hex"/>)"))
        << Error();
    sctest::GuiLog log;
    struct Case
    {
        const char* mBox;
        const char* mCommitted;
        const char* mStored;
    };
    for (const Case& c :
         {Case{"D", "007", "7"}, Case{"D", "12x", "12"}, Case{"D", "abc", ""}, Case{"H", "FF", "0xff"},
          Case{"H", "0x1F", "0x1f"}, Case{"H", "100000000", "0xffffffff"}, Case{"D", "4294967296", "-1"}})
    {
        auto& box = Get<TextBox>(c.mBox);
        box.SetText(c.mCommitted);
        EXPECT_EQ(box.GetText(), c.mStored) << c.mCommitted;
    }
    const std::vector<std::string> lines = log.TextsOf("gui");
    const auto logged = [&](const std::string& inText) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& inLine) { return inLine.find(inText) != std::string::npos; });
    };
    EXPECT_TRUE(logged("the text entered in textbox is non decimal : abc"));
    EXPECT_TRUE(logged("the integer entered in textbox is too big : 100000000."));
}

TEST_F(TextBoxTest, BuildErrors)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError;
    };
    for (const Case& c : {Case{R"(password-char="**")", "textbox: password-char: must be only one unicode character."},
                          Case{R"(param="Cont")", "K: TextBox parameter must be data or discrete."}})
    {
        EXPECT_FALSE(Build(std::string(R"(<textbox title="K" w="80" h="20" )") + c.mAttributes + "/>"))
            << c.mAttributes;
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // The messages name the node's own tag.
    EXPECT_FALSE(Build(R"(<data_message_textbox title="K" w="80" h="20" data-type="octal"/>)"));
    EXPECT_NE(Error().find("data_message_textbox: unknown data type 'octal'"), std::string::npos) << Error();
    ASSERT_TRUE(Build(R"(<textbox title="P" x="0" y="0" w="80" h="20" password-char="•"/>)")) << Error();
    EXPECT_EQ(Get<TextBox>("P").GetEditor().getPasswordCharacter(), static_cast<juce::juce_wchar>(0x2022));
}

TEST_F(TextBoxTest, ABoxIsReadOnlyUnlessEditableAndAPressStartsEditing)
{
    ASSERT_TRUE(Build(R"(<textbox title="R" x="0" y="0" w="80" h="20" text="fixed"/>
                         <textbox title="E" x="0" y="30" w="80" h="20" editable="1"/>
                         <textbox title="S" x="0" y="60" w="80" h="20" editable="1" dont-edit-on-simple-click="1"/>)"))
        << Error();
    auto& readOnly = Get<TextBox>("R");
    EXPECT_FALSE(readOnly.IsInteractive());
    EXPECT_FALSE(readOnly.GetEditor().isEnabled()) << "nothing can be typed into it";
    readOnly.mouseDown(MouseAt(readOnly, 5, 5));
    EXPECT_FALSE(readOnly.IsEditing());

    auto& editable = Get<TextBox>("E");
    ASSERT_TRUE(editable.IsInteractive());
    editable.mouseDown(MouseAt(editable, 5, 5));
    EXPECT_TRUE(editable.IsEditing());
    editable.textEditorEscapeKeyPressed(editable.GetEditor());
    EXPECT_FALSE(editable.IsEditing()) << "Escape leaves edit mode";
    auto& simple = Get<TextBox>("S");
    simple.mouseDown(MouseAt(simple, 5, 5));
    EXPECT_FALSE(simple.IsEditing()) << "a single click does not edit";
    simple.mouseDoubleClick(MouseAt(simple, 5, 5));
    EXPECT_TRUE(simple.IsEditing()) << "a double click does";

    // The attribute table reaches the options by name.
    const AttributeAccessor* row = readOnly.GetAttributes().Find("editable");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(static_cast<bool>(row->mGetter(readOnly)));
    row->mSetter(readOnly, AttributeValue(true));
    EXPECT_TRUE(readOnly.IsInteractive());
    EXPECT_EQ(readOnly.GetAttributes().GetName(), "textbox");
}

// The flags of a box may name constants of the file, as other widgets' do.
TEST_F(TextBoxTest, FlagsMayNameConstants)
{
    ASSERT_TRUE(Build(R"(<textbox title="C" x="0" y="0" w="80" h="40" editable="EDIT" multiline="MULTI"
                                  immediate-text-update="LATER"/>)",
                      {}, R"(<string name="EDIT" value="1"/><string name="MULTI" value="true"/>
                             <string name="LATER" value="0"/>)"))
        << Error();
    auto& box = Get<TextBox>("C");
    EXPECT_TRUE(box.IsInteractive());
    EXPECT_TRUE(box.GetEditor().isMultiLine());
    EXPECT_FALSE(box.GetImmediateTextUpdate());
}

// Editing selects the whole text with the caret at its end (typing goes on
// after it); deselecting leaves the caret at the end with nothing selected,
// and a read-only box keeps its selection.
TEST_F(TextBoxTest, SelectingAndDeselectingPlaceTheCaretAtTheEnd)
{
    ASSERT_TRUE(Build(R"(<textbox title="E" x="0" y="0" w="120" h="20" editable="1" text="hello"/>
                         <textbox title="R" x="0" y="30" w="120" h="20" text="fixed"/>)"))
        << Error();
    auto& box = Get<TextBox>("E");
    box.SelectAllText();
    EXPECT_EQ(box.GetEditor().getHighlightedRegion(), juce::Range<int>(0, 5));
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 5);
    box.GetEditor().setHighlightedRegion({1, 3});
    box.DeselectText();
    EXPECT_TRUE(box.GetEditor().getHighlightedRegion().isEmpty());
    EXPECT_EQ(box.GetEditor().getCaretPosition(), 5) << "the caret goes to the end of the text";

    auto& readOnly = Get<TextBox>("R");
    readOnly.GetEditor().setHighlightedRegion({1, 3});
    readOnly.DeselectText();
    EXPECT_EQ(readOnly.GetEditor().getHighlightedRegion(), juce::Range<int>(1, 3)) << "not interactive";
}

// The slots drive the box as a user would, and each step of an edit tells its
// signals, in the order a connected GUI hears them.
// What the file gives a box is what it looks like: scroll bars only with
// "show-scrollbar", the disabled colour on any box nothing can be typed into,
// the border of an edited box in the focused colour (none without one), and
// the keyboard focus kept after Return.
TEST_F(TextBoxTest, AttributesShapeTheLookAndTheFocus)
{
    ASSERT_TRUE(Build(R"(<textbox title="M" x="0" y="0" w="80" h="40" multiline="1" editable="1"/>
                         <textbox title="MS" x="0" y="50" w="80" h="40" multiline="1" show-scrollbar="1"/>
                         <textbox title="R" x="0" y="100" w="80" h="20" bg-color="FF102030" disable-color="FF808080"/>
                         <textbox title="B" x="0" y="130" w="80" h="20" editable="1" border="1"
                                  border-color="FFFF0000"/>
                         <textbox title="F" x="0" y="160" w="80" h="20" editable="1" border="1"
                                  border-color="FFFF0000" focused-border-color="FF00FF00"/>)"))
        << Error();
    EXPECT_FALSE(Get<TextBox>("M").GetEditor().areScrollbarsShown()) << "multi-line without show-scrollbar";
    EXPECT_TRUE(Get<TextBox>("MS").GetEditor().areScrollbarsShown());

    auto& readOnly = Get<TextBox>("R");
    ASSERT_TRUE(readOnly.isEnabled());
    EXPECT_EQ(readOnly.GetLookColour(SmartComponent::kBackgroundColour, SmartComponent::kNormalLook),
              juce::Colour(0xFF808080u))
        << "an enabled read-only box shows its disabled colour";

    const auto borderOf = [](TextBox& ioBox) {
        return ioBox.GetLookColour(SmartComponent::kBorderColour, SmartComponent::kNormalLook);
    };
    for (const auto& [name, editing] : std::vector<std::pair<const char*, juce::Colour>>{
             {"B", juce::Colour(0x00FFFFFFu)}, {"F", juce::Colour(0xFF00FF00u)}})
    {
        auto& box = Get<TextBox>(name);
        EXPECT_EQ(borderOf(box), juce::Colour(0xFFFF0000u)) << name;
        box.SetEditing(true);
        EXPECT_EQ(borderOf(box), editing) << name << " while editing";
        box.SetEditing(false);
        EXPECT_EQ(borderOf(box), juce::Colour(0xFFFF0000u)) << name << " after editing";
    }

    auto& field = Get<TextBox>("M");
    mRoot->setVisible(true);
    mRoot->addToDesktop(0);
    field.mouseDown(MouseAt(field, 5, 5));
    ASSERT_TRUE(field.IsEditing());
    field.GetEditor().grabKeyboardFocus();
    ASSERT_TRUE(field.GetEditor().hasKeyboardFocus(true));
    field.SetEditing(false);
    EXPECT_TRUE(field.GetEditor().hasKeyboardFocus(true)) << "the next keys still reach the field";
}

// The background a user sees follows whether the box can be typed into:
// its own colour when it can, its disabled colour whenever it cannot (read
// only or disabled), even the unset one, which shows what lies beneath.
TEST_F(TextBoxTest, TheBackgroundShowsWhetherTheBoxCanBeTypedInto)
{
    ASSERT_TRUE(Build(R"(<textbox title="G" x="0" y="0" w="80" h="20" editable="1" bg-color="FF102030"
                                  disable-color="FF808080"/>
                         <textbox title="U" x="0" y="30" w="80" h="20" editable="1" bg-color="FF102030"
                                  disable-color="00FFFFFF"/>
                         <textbox title="D" x="0" y="60" w="80" h="20" editable="1" bg-color="FF102030"/>)"))
        << Error();
    // What the middle of the box shows, painted alone: the colour as the
    // image holds it, or 0 where nothing was painted.
    const auto shown = [&](const char* inBox, const std::string& inState) {
        auto& box = Get<TextBox>(inBox);
        const juce::Image image = sctest::Paint(box, std::string("textbox_background_") + inBox + "_" + inState);
        const juce::Colour pixel = image.getPixelAt(image.getWidth() / 2, image.getHeight() / 2);
        return pixel.getAlpha() == 0 ? 0u : pixel.getARGB();
    };
    // The same colour painted into an image, as the box's pixel is read back.
    const auto painted = [](juce::uint32 inArgb) {
        juce::Image image(juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
        juce::Graphics(image).fillAll(juce::Colour(inArgb));
        const juce::Colour pixel = image.getPixelAt(0, 0);
        return pixel.getAlpha() == 0 ? 0u : pixel.getARGB();
    };
    // The default disabled colour of a component, a dimming grey.
    const juce::uint32 defaultDisabled = 0xD4555555u;
    struct Case
    {
        const char* mBox;
        juce::uint32 mDisabled;
    };
    for (const Case& c : {Case{"G", 0xFF808080u}, Case{"U", 0x00FFFFFFu}, Case{"D", defaultDisabled}})
    {
        SCOPED_TRACE(c.mBox);
        auto& box = Get<TextBox>(c.mBox);
        const juce::uint32 own = painted(0xFF102030u);
        EXPECT_EQ(shown(c.mBox, "editable"), own);
        box.SetEditable(false);
        EXPECT_EQ(shown(c.mBox, "read_only"), painted(c.mDisabled)) << "read only";
        box.SetEditable(true);
        EXPECT_EQ(shown(c.mBox, "editable_again"), own) << "editable again";
        box.setEnabled(false);
        EXPECT_EQ(shown(c.mBox, "disabled"), painted(c.mDisabled)) << "disabled";
        box.setEnabled(true);
        EXPECT_EQ(shown(c.mBox, "enabled_again"), own) << "enabled again";
    }
}

// "force-empty-text": a box emptied and then validated, by Return or by a
// loss of focus, takes its placeholder as its value; without it the value
// stays empty and the placeholder is only shown; a typed text is untouched.
TEST_F(TextBoxTest, ForceEmptyTextCommitsThePlaceholderForAnEmptyBox)
{
    ASSERT_TRUE(Build(R"(<textbox title="F" x="0" y="0" w="80" h="20" editable="1" text="old" empty-text="none"
                                  force-empty-text="1"/>
                         <textbox title="P" x="0" y="30" w="80" h="20" editable="1" text="old" empty-text="none"/>)"))
        << Error();
    struct Case
    {
        const char* mBox;
        const char* mTyped;
        bool mByReturn;
        const char* mValue;
    };
    for (const Case& c : {Case{"F", "", true, "none"}, Case{"F", "", false, "none"}, Case{"F", "typed", true, "typed"},
                          Case{"P", "", true, ""}, Case{"P", "", false, ""}})
    {
        SCOPED_TRACE(std::string(c.mBox) + " '" + c.mTyped + "' " + (c.mByReturn ? "Return" : "focus loss"));
        auto& box = Get<TextBox>(c.mBox);
        box.SetText("old");
        box.SetEditing(true);
        box.GetEditor().setText(c.mTyped, false);
        box.textEditorTextChanged(box.GetEditor());
        if (c.mByReturn)
            box.textEditorReturnKeyPressed(box.GetEditor());
        else
            box.textEditorFocusLost(box.GetEditor());
        EXPECT_EQ(box.GetText(), c.mValue);
        EXPECT_EQ(box.GetEditor().getText().toStdString(), c.mValue) << "what the editor shows";
        EXPECT_EQ(box.GetEditor().getTextToShowWhenEmpty().toStdString(), "none");
        EXPECT_FALSE(box.IsEditing());
    }
}

// The toolkit posts the editor's change notifications. One that runs after
// the focus has gone (the placeholder put in by the focus loss) shows the
// committed value, filtered and shortened, not the text put in.
TEST_F(TextBoxTest, AChangeNotifiedAfterTheFocusLeftShowsTheCommittedText)
{
    ASSERT_TRUE(Build(R"(<textbox title="D" x="0" y="0" w="80" h="20" editable="1" data-type="dec" text="5"
                                  empty-text="none" force-empty-text="1"/>
                         <textbox title="F" x="0" y="30" w="80" h="20" editable="1" data-type="filename" text="x"
                                  empty-text="n/a" force-empty-text="1"/>
                         <textbox title="E" x="0" y="60" w="60" h="20" editable="1" ellipsize="1" text="x"
                                  empty-text="A placeholder far too long for the box" force-empty-text="1"/>
                         <textbox title="O" x="0" y="90" w="80" h="20" editable="1"/>)"))
        << Error();
    OnScreen screen(*mRoot);
    sctest::GuiLog log;
    struct Case
    {
        const char* mBox;
        const char* mValue;
        bool mShortened;
    };
    for (const Case& c :
         {Case{"D", "", false}, Case{"F", "na", false}, Case{"E", "A placeholder far too long for the box", true}})
    {
        SCOPED_TRACE(c.mBox);
        auto& box = Get<TextBox>(c.mBox);
        box.mouseDown(MouseAt(box, 5, 5));
        ASSERT_TRUE(box.GetEditor().hasKeyboardFocus(true));
        box.GetEditor().setText({}, true);
        Get<TextBox>("O").SelectAllText();
        ASSERT_FALSE(box.GetEditor().hasKeyboardFocus(true));
        RunPostedMessages();
        EXPECT_EQ(box.GetText(), c.mValue);
        const std::string shown = box.GetEditor().getText().toStdString();
        if (c.mShortened)
        {
            EXPECT_TRUE(shown.size() > 3 && shown.substr(shown.size() - 3) == "...") << shown;
        }
        else
        {
            EXPECT_EQ(shown, c.mValue) << "what the editor shows";
        }
    }
}

// A box built in code, never loaded from a file, shows the placeholder of its
// record in its text colour.
TEST_F(TextBoxTest, ABoxBuiltInCodeShowsItsPlaceholder)
{
    const auto lightPixels = [](const std::string& inEmptyText) {
        TextBoxAttribute record;
        record.mEmptyText = inEmptyText;
        TextBox box("Coded", record);
        box.setSize(120, 24);
        const juce::Image image = sctest::Paint(box, "textbox_coded_" + std::to_string(inEmptyText.size()));
        int light = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                light += image.getPixelAt(x, y).getBrightness() > 0.4f ? 1 : 0;
        return std::make_pair(box.GetEditor().getTextToShowWhenEmpty().toStdString(), light);
    };
    const auto [placeholder, light] = lightPixels("type here");
    EXPECT_EQ(placeholder, "type here");
    const auto [none, dark] = lightPixels("");
    EXPECT_GT(light, dark + 20) << "the placeholder's letters are painted";
}

TEST_F(TextBoxTest, SlotsAndSignalsFollowAnEdit)
{
    ASSERT_TRUE(Build(R"(<textbox title="E" x="0" y="0" w="80" h="20" editable="1" text="old"/>)")) << Error();
    auto& box = Get<TextBox>("E");
    sctest::SignalTrace trace;
    for (const char* name : {"ReturnKeyPressed", "EscapeKeyPressed", "TextEditorFocusLost"})
        trace.WatchVoid(box, name);
    trace.WatchInt(box, "CurrentlyEditing");
    trace.WatchText(box, "TextValidatedSuccessfully");
    trace.WatchText(box, "TextChanged");
    // What the box's listeners hear of a step is listed after its signals.
    struct Listener : ISmartComponentListener
    {
        explicit Listener(std::vector<std::string>& ioHeard) : ISmartComponentListener("L"), mHeard(ioHeard) {}
        void OnTextBoxStateChanged(SmartComponent*, bool inValidated) override
        {
            mHeard.push_back(inValidated ? "validated" : "refused");
        }
        void OnReturnKeyPressed(SmartComponent*) override { mHeard.push_back("return"); }
        std::vector<std::string>& mHeard;
    };
    std::vector<std::string> heard;
    Listener listener(heard);
    box.AddListener(&listener);
    const auto typed = [&](const char* inText) {
        return [&box, inText] {
            box.GetEditor().setText(inText, false);
            box.textEditorTextChanged(box.GetEditor());
        };
    };
    const auto openEditor = [&box](int inOpen) {
        return [&box, inOpen] { sctest::CallSlot<void(int)>(box, "OpenEditor", inOpen); };
    };
    struct Step
    {
        const char* mCase;
        std::function<void()> mDo;
        std::vector<std::string> mHeard;
        const char* mText;
        bool mEditing;
    };
    const Step steps[] = {
        {"OpenEditor 1", openEditor(1), {"CurrentlyEditing(1)"}, "old", true},
        {"typing commits every key", typed("ne"), {"TextChanged(ne)"}, "ne", true},
        {"Return",
         [&] { box.textEditorReturnKeyPressed(box.GetEditor()); },
         {"CurrentlyEditing(0)", "ReturnKeyPressed", "TextValidatedSuccessfully(ne)", "validated", "return"},
         "ne",
         false},
        {"OpenEditor 1 again", openEditor(1), {"CurrentlyEditing(1)"}, "ne", true},
        {"Escape brings the value back",
         [&] {
             box.GetEditor().setText("typed", false);
             box.textEditorEscapeKeyPressed(box.GetEditor());
         },
         {"CurrentlyEditing(0)", "EscapeKeyPressed", "refused"},
         "ne",
         false},
        {"SetTextBoxText",
         [&] { sctest::CallSlot<void(const std::string&)>(box, "SetTextBoxText", std::string("new")); },
         {"TextChanged(new)"},
         "new",
         false},
        {"a focus loss commits",
         [&] {
             box.GetEditor().setText("lost", false);
             box.textEditorFocusLost(box.GetEditor());
         },
         {"CurrentlyEditing(0)", "TextChanged(lost)", "TextEditorFocusLost"},
         "lost",
         false},
        {"a focus loss after a release elsewhere validates",
         [&] {
             box.SetValidateOnFocusLoss(true);
             box.textEditorFocusLost(box.GetEditor());
         },
         {"CurrentlyEditing(0)", "TextValidatedSuccessfully(lost)", "TextEditorFocusLost", "validated"},
         "lost",
         false},
        {"OpenEditor 0", openEditor(0), {"CurrentlyEditing(0)"}, "lost", false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.mCase);
        step.mDo();
        std::vector<std::string> events = trace.Take();
        events.insert(events.end(), heard.begin(), heard.end());
        heard.clear();
        EXPECT_EQ(events, step.mHeard);
        EXPECT_EQ(box.GetText(), step.mText);
        EXPECT_EQ(box.IsEditing(), step.mEditing);
    }

    // SetEditable 0 commits what the editor holds and leaves edit mode; the
    // box then takes no press until SetEditable 1.
    box.SetEditing(true);
    box.GetEditor().setText("kept", false);
    trace.Take();
    sctest::CallSlot<void(int)>(box, "SetEditable", 0);
    EXPECT_EQ(box.GetText(), "kept");
    EXPECT_FALSE(box.IsEditing());
    EXPECT_FALSE(box.IsInteractive());
    EXPECT_FALSE(box.GetEditor().isEnabled());
    box.mouseDown(MouseAt(box, 5, 5));
    EXPECT_FALSE(box.IsEditing());
    sctest::CallSlot<void(int)>(box, "SetEditable", 1);
    EXPECT_TRUE(box.IsInteractive());
    EXPECT_TRUE(box.GetEditor().getWantsKeyboardFocus()) << "a dialog hands its first field the focus";
    box.mouseDown(MouseAt(box, 5, 5));
    EXPECT_TRUE(box.IsEditing());
    box.RemoveListener(&listener);
}

// A release anywhere else ends the edit and makes the next loss of focus a
// validation; the release of the click that opened the edit (pressed before
// it, as on the menu item that opened a dialog) and a drag's selection do not.
TEST_F(TextBoxTest, AReleaseElsewhereEndsAnEditItDidNotOpen)
{
    ASSERT_TRUE(Build(R"(<textbox title="E" x="0" y="0" w="80" h="20" editable="1" text="name"/>
                         <textbox title="O" x="0" y="30" w="80" h="20" editable="1"/>)"))
        << Error();
    auto& box = Get<TextBox>("E");
    auto& other = Get<TextBox>("O");
    const auto releaseOn = [](juce::Component& inOn, juce::Time inPressed, bool inDragged, float inY) {
        const juce::Point<float> at(5.0f, inY);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                juce::MouseInputSource::defaultTiltY, &inOn, &inOn, juce::Time::getCurrentTime(), at,
                                inPressed, 1, inDragged);
    };
    struct Case
    {
        const char* mCase;
        bool mOnOther;
        int mPressedBeforeMs;
        bool mDragged;
        bool mEnds;
        float mY = 5.0f; // in the component pressed
    };
    for (const Case& c :
         {Case{"on another field", true, -5, false, true},
          Case{"pressed before the edit began", true, 1000, false, false},
          Case{"on the box itself", false, -5, false, false}, Case{"a drag that selected", true, -5, true, false},
          Case{"pressed in the box, released below it", false, -5, false, true, 35.0f},
          Case{"pressed on another field, released over the box", true, -5, false, false, -25.0f}})
    {
        SCOPED_TRACE(c.mCase);
        box.SetEditing(true);
        box.GetEditor().selectAll();
        sctest::SignalTrace trace;
        trace.WatchText(box, "TextValidatedSuccessfully");
        const juce::Time pressed = juce::Time::getCurrentTime() - juce::RelativeTime::milliseconds(c.mPressedBeforeMs);
        box.OnGlobalMouseUp(
            releaseOn(c.mOnOther ? static_cast<juce::Component&>(other) : box, pressed, c.mDragged, c.mY));
        EXPECT_EQ(box.IsEditing(), !c.mEnds);
        box.textEditorFocusLost(box.GetEditor());
        EXPECT_EQ(trace.Take(),
                  c.mEnds ? std::vector<std::string>{"TextValidatedSuccessfully(name)"} : std::vector<std::string>{});
    }
}

// A long text shown cut short with "..." is edited whole: a press puts the
// full text back in the editor, so typing at its end keeps all of it, for a
// text set by the owner and for the file's own text.
TEST_F(TextBoxTest, APressEditsTheWholeOfAShortenedText)
{
    ASSERT_TRUE(Build(R"(<textbox title="S" x="0" y="0" w="60" h="20" editable="1" ellipsize="1"/>
                         <textbox title="X" x="0" y="30" w="60" h="20" editable="1" ellipsize="1"
                                  text="A preset with a long name"/>)"))
        << Error();
    const std::string name = "A preset with a long name";
    Get<TextBox>("S").SetText(name);
    mRoot->addToDesktop(0);
    for (const char* title : {"S", "X"})
    {
        SCOPED_TRACE(title);
        auto& box = Get<TextBox>(title);
        if (std::string(title) == "S")
        {
            ASSERT_TRUE(box.IsTextShortened());
            EXPECT_TRUE(box.GetEditor().getText().endsWith("...")) << box.GetEditor().getText();
        }
        box.mouseDown(MouseAt(box, 5, 5));
        ASSERT_TRUE(box.GetEditor().hasKeyboardFocus(true));
        EXPECT_EQ(box.GetEditor().getText().toStdString(), name);
        box.GetEditor().moveCaretToEnd(false);
        box.GetEditor().insertTextAtCaret("s");
        box.textEditorTextChanged(box.GetEditor());
        EXPECT_EQ(box.GetText(), name + "s") << "the end of the name is kept";
        box.textEditorReturnKeyPressed(box.GetEditor());
        EXPECT_EQ(box.GetText(), name + "s");
    }
}

// "return-starts-new-line" is read whenever "multiline" is given, also as
// "0": Return then goes into the text and validates nothing.
TEST_F(TextBoxTest, ReturnStartsANewLineWheneverMultilineIsGiven)
{
    ASSERT_TRUE(Build(R"(<textbox title="Z" x="0" y="0" w="80" h="40" editable="1" multiline="0"
                                  return-starts-new-line="1" text="a"/>
                         <textbox title="N" x="0" y="50" w="80" h="40" editable="1" return-starts-new-line="1"
                                  text="a"/>
                         <textbox title="M" x="0" y="100" w="80" h="40" editable="1" multiline="1"
                                  return-starts-new-line="1" text="a"/>)"))
        << Error();
    for (const auto& [title, newLine] :
         std::vector<std::pair<const char*, bool>>{{"Z", true}, {"N", false}, {"M", true}})
    {
        SCOPED_TRACE(title);
        auto& box = Get<TextBox>(title);
        EXPECT_EQ(box.GetEditor().getReturnKeyStartsNewLine(), newLine);
        box.SetEditing(true);
        box.textEditorReturnKeyPressed(box.GetEditor());
        EXPECT_EQ(box.IsEditing(), newLine) << "Return validates only without a new line";
    }
}

// "fit-to-text" sizes the box to " text " with a margin of 30 on each side,
// and the parent keeps that width when it lays its children out again.
TEST_F(TextBoxTest, FitToTextKeepsItsWidthThroughTheParentsLayout)
{
    ASSERT_TRUE(Build(R"(<smartcomponent title="P" x="0" y="0" w="300" h="40">
                           <textbox title="T" x="10" y="10" w="80" h="20" fit-to-text="1"/>
                         </smartcomponent>)"))
        << Error();
    auto& box = Get<TextBox>("T");
    box.SetText("hello world");
    const int fitted = static_cast<int>(std::ceil(box.GetTextFont().getStringWidthFloat(" hello world "))) + 60;
    EXPECT_EQ(box.getWidth(), fitted);
    Get<SmartComponent>("P").LayoutChildren();
    EXPECT_EQ(box.getWidth(), fitted) << "the parent's record holds the fitted width";
    EXPECT_EQ(box.getX(), 10);
}

// A multi-line box that hides its editor outside editing draws its text
// itself, on lines as the editor would; a single-line one keeps one line.
TEST_F(TextBoxTest, AMultiLineBoxDrawsItsOwnTextOnLines)
{
    ASSERT_TRUE(
        Build(R"(<textbox title="M" x="0" y="0" w="60" h="80" multiline="true" hide-editor-if-not-focused="true"/>
                         <textbox title="S" x="0" y="90" w="60" h="80" hide-editor-if-not-focused="true"/>)"))
        << Error();
    const auto inkRows = [&](const char* inBox) {
        auto& box = Get<TextBox>(inBox);
        box.SetText("alpha beta gamma delta");
        EXPECT_FALSE(box.GetEditor().isVisible()) << inBox;
        const juce::Image image = sctest::Paint(box, std::string("textbox_own_text_") + inBox);
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 2; x < image.getWidth() - 2; ++x)
                if (image.getPixelAt(x, y).getBrightness() > 0.5f && y > 1 && y < image.getHeight() - 2)
                {
                    first = first < 0 ? y : first;
                    last = y;
                }
        return last - first;
    };
    EXPECT_EQ(Get<TextBox>("M").GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetLayoutMode(), 1);
    EXPECT_EQ(Get<TextBox>("S").GetLook(SmartComponent::kNormalLook).GetTextDrawable().GetLayoutMode(), 0);
    EXPECT_GT(inkRows("M"), 25) << "several lines";
    EXPECT_LT(inkRows("S"), 20) << "one line";
}

} // namespace
