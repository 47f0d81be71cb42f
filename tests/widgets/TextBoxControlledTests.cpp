// Text boxes bound to parameters (discrete values shown as numbers, data
// blocks as text or packed integers) and the code box's colouring, built from
// GUI XML.
#include "WidgetTestSupport.h"

#include "DeclarativeUI/Builder/ControllerExtensions.h"
#include "widgets/TextBox.h"

#include <cstdio>

namespace
{
using namespace widgettest;

// Data parameters of the test: byte blocks kept beside the value model.
struct DataBlock
{
    // The length of this string is also the size of the block: GetDataSize reports it, and SetData
    // cuts or pads each write to it.
    std::string mBytes;
    // "begin", "set", "end" in the order the box calls them.
    std::vector<std::string> mJournal;
};

// Serves a DataBlock through both controller interfaces. The discrete and normalized members
// answer with constants, so a box can only find its content through the data half, and edits leave
// their trace in the block's journal.
class DataController : public IBoundParameterController, public IDataParameterController
{
public:
    // Keeps a reference, so the block must outlive the controller. The blocks live in a std::map,
    // whose elements stay in place when others are added.
    explicit DataController(DataBlock& ioBlock) : mBlock(ioBlock) {}
    std::string GetName() const override { return "Data"; }
    std::string GetTitle() const override { return "Data"; }
    int GetDiscreteValueCount() const override { return 0; }
    int GetDiscreteIndex() const override { return 0; }
    std::vector<std::string> GetDiscreteValueNames() const override { return {}; }
    float GetNormalizedValue() const override { return 0.0f; }
    float GetDefaultNormalizedValue() const override { return 0.0f; }
    // Reports success but stores nothing: a write by normalized value shows up neither in the
    // bytes nor in the journal.
    bool SetNormalizedValue(float, bool) override { return true; }
    std::string GetValueText() const override { return mBlock.mBytes; }
    std::size_t GetDataSize() const override { return mBlock.mBytes.size(); }
    std::vector<std::uint8_t> GetData() const override { return {mBlock.mBytes.begin(), mBlock.mBytes.end()}; }
    bool SetData(const void* inData, std::size_t inSize, bool) override
    {
        // Takes no more than the block holds, so ten bytes written to a block of eight keep the
        // first eight.
        std::string bytes(static_cast<const char*>(inData), std::min(inSize, mBlock.mBytes.size()));
        // A shorter write clears the rest: "abc" in a block of eight becomes "abc" and five zero
        // bytes. The old tail never survives, and the size stays the same.
        bytes.resize(mBlock.mBytes.size(), '\0');
        mBlock.mBytes = bytes;
        mBlock.mJournal.push_back("set");
        return true;
    }
    bool BeginEdit() override
    {
        // The gesture calls go to the journal and not to the model, so the model's gesture
        // listeners hear nothing of an edit made through this controller.
        mBlock.mJournal.push_back("begin");
        return true;
    }
    bool EndEdit() override
    {
        mBlock.mJournal.push_back("end");
        return true;
    }

private:
    DataBlock& mBlock;
};

// Parameters named "Data4" and "Data8" are data blocks of 4 and 8 bytes.
class DataUIBuilder : public ModelUIBuilder
{
public:
    DataUIBuilder(SmartComponent* inRoot, ParameterModel& ioModel, std::map<int, DataBlock>& ioBlocks)
        : ModelUIBuilder(inRoot, ioModel), mBlocks(ioBlocks)
    {
    }
    std::unique_ptr<IBoundParameterController> CreateViewController(int inParamId, SmartComponent* inComponent,
                                                                    IViewControlled* inView) override
    {
        // Only ids with an entry in the map become data blocks; the name is not looked at here.
        // The lookup uses find because operator[] would add an entry and so turn an ordinary
        // parameter into a data block.
        if (const auto it = mBlocks.find(inParamId); it != mBlocks.end())
            return std::make_unique<DataController>(it->second);
        return ModelUIBuilder::CreateViewController(inParamId, inComponent, inView);
    }

private:
    // Shared with the fixture, so a test sees in its own map what the controllers have written.
    std::map<int, DataBlock>& mBlocks;
};

// Fixture with one parameter of each kind: discrete, continuous and data block. It builds through
// DataUIBuilder, so that the boxes can be bound to blocks.
class TextBoxControlledTest : public WidgetBuildTest
{
protected:
    TextBoxControlledTest()
    {
        std::vector<std::string> sixteen;
        // Sixteen values make fifteen steps, so index i has the normalized value i/15; the
        // expected values in the tests are written that way.
        for (int i = 0; i < 16; ++i)
            sixteen.push_back("v" + std::to_string(i));
        mModel.Add({"Sixteen", "Sixteen", sixteen, 0.0f, 0.0f});
        // Has no value names and gets no block, so it is neither discrete nor data; the build
        // error test relies on that.
        mModel.Add({"Cont", "Cont", {}, 0.0f, 0.0f});
        // The id returned by Add is the key under which CreateViewController later looks for the
        // block.
        mBlocks[mModel.Add({"Data4", "Data4", {}, 0.0f, 0.0f})].mBytes = std::string(4, '\0');
        mBlocks[mModel.Add({"Data8", "Data8", {}, 0.0f, 0.0f})].mBytes = std::string(8, '\0');
        mModel.AddChangeListener([this](int, float inValue) { mWrites.push_back(inValue); });
    }
    bool BuildData(const std::string& inComponents)
    {
        // The builder was given a raw pointer to the root, so it goes first; the next line
        // destroys the old root. This lets one test call BuildData several times.
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(400, 300);
        const fs::path path = mFolder / "gui.xml";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk before BuildUI reads it.
        std::ofstream(path) << "<rootnode><components x=\"0\" y=\"0\">" << inComponents << "</components></rootnode>";
        mBuilder = std::make_unique<DataUIBuilder>(mRoot.get(), mModel, mBlocks);
        return mBuilder->BuildUI(path.string(), {}, {}, true, nullptr);
    }
    // Meant for the names registered with a block: operator[] would quietly create an empty one
    // for another id.
    DataBlock& Block(const char* inName) { return mBlocks[mModel.FindId(inName)]; }

    std::map<int, DataBlock> mBlocks;
    // The values passed to the model's change listener, in order. Tests clear it before the step
    // they examine.
    std::vector<float> mWrites;
};

TEST_F(TextBoxControlledTest, DiscreteValuesAreShownAndTypedWithTheirOffset)
{
    ASSERT_TRUE(BuildData(R"(<textbox title="H" editable="1" x="0" y="0" w="80" h="20" param="Sixteen" data-type="hex"
                                      discrete-offset="1"/>
                             <textbox title="D" editable="1" x="0" y="30" w="80" h="20" param="Sixteen" data-type="dec"
                                      discrete-offset="1"/>)"))
        << Error();
    auto& hex = Get<TextBoxControlled>("H");
    auto& dec = Get<TextBoxControlled>("D");
    // Index 0 plus the offset of 1 is shown as 1, in both notations.
    EXPECT_EQ(hex.GetText(), "0x1");
    EXPECT_EQ(dec.GetText(), "1");

    struct Case
    {
        TextBox* mBox;
        const char* mCommitted;
        float mValue;
        std::vector<float> mNotified; // notified writes: only clamped ones
        const char* mShownAfter;
    };
    // The cases build on each other, as both boxes share one parameter. Typed numbers lose the
    // offset first: "0x10" is 16, index 15, value 15/15. "0x20" gives 31 and is clamped to 15; "0"
    // gives -1 and is clamped to 0. "8" gives index 7, which is the value the refused last case
    // still finds and shows as 0x8.
    const Case cases[] = {
        {&hex, "0x10", 1.0f, {}, "0x10"},
        {&hex, "0x20", 1.0f, {1.0f}, "0x10"},
        {&dec, "0", 0.0f, {0.0f}, "1"},
        {&dec, "8", 7.0f / 15.0f, {}, "8"},
        // Ten characters may not fit: refused, the parameter is shown again.
        {&hex, "0x7fffffff", 7.0f / 15.0f, {}, "0x8"},
    };
    for (const Case& c : cases)
    {
        mWrites.clear();
        c.mBox->SetText(c.mCommitted);
        EXPECT_FLOAT_EQ(Value("Sixteen"), c.mValue) << c.mCommitted;
        EXPECT_EQ(mWrites, c.mNotified) << c.mCommitted;
        EXPECT_EQ(hex.GetText(), c.mBox == &hex ? std::string(c.mShownAfter) : hex.GetText()) << c.mCommitted;
    }
    // Values from elsewhere are shown without being written back.
    mWrites.clear();
    mModel.SetValue(mModel.FindId("Sixteen"), 1.0f, true);
    EXPECT_EQ(hex.GetText(), "0x10");
    EXPECT_EQ(dec.GetText(), "16");
    // Exactly one entry, the write made above: a box that wrote the shown value back with
    // notification would add a second.
    EXPECT_EQ(mWrites, std::vector<float>{1.0f});
}

TEST_F(TextBoxControlledTest, ReturnCommitsWhatWasTypedAndEscapeBringsTheValueBack)
{
    ASSERT_TRUE(
        BuildData(R"(<textbox title="D" editable="1" x="0" y="0" w="80" h="20" param="Sixteen" data-type="dec"/>)"))
        << Error();
    auto& box = Get<TextBoxControlled>("D");
    juce::TextEditor& editor = box.GetEditor();
    sctest::SignalTrace trace;
    trace.WatchText(box, "TextValidatedSuccessfully");

    // With false the editor sends no change notification, so the box learns of the text only
    // through the key callback that follows.
    editor.setText("12", false);
    box.textEditorEscapeKeyPressed(editor);
    EXPECT_EQ(editor.getText(), "0");
    EXPECT_FLOAT_EQ(Value("Sixteen"), 0.0f);
    EXPECT_TRUE(trace.Take().empty());

    editor.setText("12", false);
    box.textEditorReturnKeyPressed(editor);
    // No offset is given here, so "12" is index 12 itself.
    EXPECT_FLOAT_EQ(Value("Sixteen"), 12.0f / 15.0f);
    EXPECT_EQ(box.GetText(), "12");
    EXPECT_EQ(trace.Take(), std::vector<std::string>{"TextValidatedSuccessfully(12)"});
}

TEST_F(TextBoxControlledTest, DataBlocksStoreTextOrLittleEndianNumbers)
{
    ASSERT_TRUE(BuildData(R"(<data_message_textbox title="N" x="0" y="0" w="80" h="20" param="Data4" data-type="dec"/>
                             <textbox title="S" x="0" y="30" w="80" h="20" param="Data8"/>)"))
        << Error();
    auto& number = Get<TextBoxControlled>("N");
    number.SetText("258");
    // 258 is 0x0102, stored low byte first as 02 01 00 00. The explicit length is needed because a
    // plain literal would end at the first zero byte.
    EXPECT_EQ(Block("Data4").mBytes, std::string("\x02\x01\x00\x00", 4));

    // A shorter block counts its missing bytes as zero.
    Block("Data4").mBytes = std::string("\x03\x00", 2);
    // The bytes were changed behind the controller's back, so the box has to be told to read them
    // again.
    number.UpdateViewFromModel(-1);
    EXPECT_EQ(number.GetText(), "3");

    auto& text = Get<TextBoxControlled>("S");
    text.SetText("abc");
    EXPECT_EQ(Block("Data8").mBytes, std::string("abc\0\0\0\0\0", 8));
    text.SetText("abcdefghij");
    EXPECT_EQ(Block("Data8").mBytes, "abcdefgh");

    // 4294967296 is 2^32, one more than four bytes can hold, and it saturates to all ones instead
    // of wrapping to zero.
    EXPECT_EQ(TextBoxControlled::EncodeText("4294967296", TextBoxDataType::kDec), std::string(4, '\xff'));
    EXPECT_EQ(TextBoxControlled::EncodeText("ff", TextBoxDataType::kHex), std::string("\xff\x00\x00\x00", 4));
    // Text without a single hex digit encodes to an empty string, which differs from the four zero
    // bytes of the number 0.
    EXPECT_EQ(TextBoxControlled::EncodeText("zz", TextBoxDataType::kHex), "");
}

// A typed value reaches the host as one edit: the write lies inside one
// begin/end gesture, for discrete values and for data blocks alike.
TEST_F(TextBoxControlledTest, ATypedValueIsWrittenInsideOneGesture)
{
    ASSERT_TRUE(BuildData(R"(<textbox title="D" editable="1" x="0" y="0" w="80" h="20" param="Sixteen" data-type="dec"/>
                             <textbox title="N" editable="1" x="0" y="30" w="80" h="20" param="Data4" data-type="dec"/>)"))
        << Error();
    // Each edge of the gesture records the value it sees: the write falls between.
    std::vector<std::string> events;
    mModel.AddGestureListener([&](int inId, bool inBegin) {
        char text[64];
        // %g rounds to six significant digits, so the float nearest to 3/15 is recorded as plain
        // 0.2 and can be compared as text.
        std::snprintf(text, sizeof(text), "%s %s@%g", inBegin ? "begin" : "end", mModel.Find(inId)->mName.c_str(),
                      static_cast<double>(mModel.Find(inId)->mValue));
        events.push_back(text);
    });
    struct Case
    {
        const char* mTyped;
        std::vector<std::string> mExpected;
    };
    // Without an offset, "3" is 3/15 = 0.2, while "99" is clamped to index 15 and ends at 1.
    const Case cases[] = {
        {"3", {"begin Sixteen@0", "end Sixteen@0.2"}},
        {"99", {"begin Sixteen@0", "end Sixteen@1"}},
        // Not a number: the edit opens with the change, and the parameter is
        // shown again unchanged.
        {"", {"begin Sixteen@0", "end Sixteen@0"}},
    };
    for (const Case& c : cases)
    {
        // Puts the parameter back to 0, so that each begin sees 0 whatever the case before left.
        // Events are cleared afterwards, to keep this reset out of the comparison.
        mModel.SetValue(mModel.FindId("Sixteen"), 0.0f, true);
        events.clear();
        Get<TextBoxControlled>("D").SetText(c.mTyped);
        EXPECT_EQ(events, c.mExpected) << c.mTyped;
    }

    Get<TextBoxControlled>("N").SetText("258");
    // For a block the gesture is read from the journal, since DataController does not pass it to
    // the model.
    EXPECT_EQ(Block("Data4").mJournal, (std::vector<std::string>{"begin", "set", "end"}));

    // Typed key by key while editing: one edit from the first key to Return.
    auto& box = Get<TextBoxControlled>("D");
    mModel.SetValue(mModel.FindId("Sixteen"), 0.0f, true);
    events.clear();
    box.SetEditing(true);
    for (const char* typed : {"1", "12"})
        box.OnTextValidated(typed);
    // Both keys have been written by now, yet the gesture stays open because the box is still in
    // edit mode.
    EXPECT_TRUE(box.IsEditGestureOpen());
    box.textEditorReturnKeyPressed(box.GetEditor());
    EXPECT_FALSE(box.IsEditGestureOpen());
    EXPECT_FALSE(box.IsEditing()) << "Return leaves edit mode";
    // An ASSERT, because front() and back() below need a vector that is not empty. The count also
    // shows that "1" did not close a gesture of its own.
    ASSERT_EQ(events.size(), 2u) << "one gesture for the typed number";
    EXPECT_EQ(events.front(), "begin Sixteen@0");
    // 12/15 is 0.8; the 1/15 written for the first key appears in neither event.
    EXPECT_EQ(events.back(), "end Sixteen@0.8");
}

TEST_F(TextBoxControlledTest, BuildErrorsAndPlainBoxes)
{
    struct Case
    {
        const char* mAttributes;
        const char* mError;
    };
    for (const Case& c : {Case{R"(param="Cont")", "K: TextBox parameter must be data or discrete."},
                          Case{R"(param="Sixteen" data-type="string")",
                               "K: TextBox with discrete param must have data-type=\"dec\" or data-type=\"hex\"."}})
    {
        EXPECT_FALSE(BuildData(std::string(R"(<textbox title="K" editable="1" w="80" h="20" )") + c.mAttributes + "/>"))
            << c.mAttributes;
        // Looks for the message as a part of the whole error text, so anything the builder puts
        // around it does not matter.
        EXPECT_NE(Error().find(c.mError), std::string::npos) << Error();
    }
    // Without a "param" attribute the box is plain, parameter child nodes or not.
    ASSERT_TRUE(BuildData(R"(<textbox title="P" editable="1" x="0" y="0" w="80" h="20"/>
                             <textbox title="M" editable="1" x="0" y="60" w="80" h="20" data-type="dec">
                               <multiple_params param="Sixteen"/></textbox>
                             <codebox title="C" x="0" y="30" w="80" h="20" text="a=b"/>)"))
        << Error();
    // The cast is made on a pointer, so a box of another type gives null; a cast on the reference
    // would throw.
    EXPECT_EQ(dynamic_cast<TextBoxControlled*>(&Get<TextBox>("P")), nullptr);
    EXPECT_EQ(dynamic_cast<TextBoxControlled*>(&Get<TextBox>("M")), nullptr);
    EXPECT_NE(dynamic_cast<CodeBox*>(&Get<TextBox>("C")), nullptr);
    // A code box is a text box until code is set: the file's text is plain.
    EXPECT_TRUE(Get<CodeBox>("C").GetCodeRuns().empty());
    EXPECT_EQ(Get<CodeBox>("C").GetText(), "a=b");
}

TEST_F(TextBoxControlledTest, CodeBoxColoursDelimitersAndQuotedValues)
{
    // The limit of two characters is shorter than every code set below, so the comparisons with
    // the editor's text would fail if SetCode obeyed it.
    ASSERT_TRUE(BuildData(R"(<codebox title="C" x="0" y="0" w="300" h="30" bg-color="FF000000" text-fontsize="20"
                                      max-length="2"/>)"))
        << Error();
    auto& box = Get<CodeBox>("C");
    using Runs = std::vector<std::pair<std::string, juce::Colour>>;
    const juce::Colour text(CodeBox::kTextColour);
    const juce::Colour delimiter(CodeBox::kDelimiterColour);
    const juce::Colour quoted(CodeBox::kQuotedColour);
    struct Case
    {
        std::string mCode;
        Runs mRuns;
    };
    // The runs must come in text order and cover every character; the quotes belong to the quoted
    // run, not to the delimiters.
    const Case cases[] = {
        {"a=\"x\"/b", {{"a", text}, {"=", delimiter}, {"\"x\"", quoted}, {"/", delimiter}, {"b", text}}},
        // Nothing before a quote is left out.
        {"a \"x\"", {{"a ", text}, {"\"x\"", quoted}}},
        // An unclosed quote colours the rest.
        {"<p v=\"open", {{"<", delimiter}, {"p v", text}, {"=", delimiter}, {"\"open", quoted}}},
    };
    for (const Case& c : cases)
    {
        box.SetCode(c.mCode);
        EXPECT_EQ(box.GetCodeRuns(), c.mRuns) << c.mCode;
        // The whole text reaches the editor, past the box's length limit.
        EXPECT_EQ(box.GetEditor().getText().toStdString(), c.mCode);
        EXPECT_EQ(box.GetText(), c.mCode);
    }

    box.SetCode("<a=\"xxxx\">");
    const juce::Image image = sctest::Paint(box, "codebox");
    // The black background falls in neither colour range, so only the glyphs are counted.
    // Antialiased edges blend towards black and may drop out, which is why the checks below ask
    // for a minimum and not an exact number.
    const int orange = sctest::CountPixels(image, [](juce::Colour c) {
        return c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 170 && c.getBlue() < 60;
    });
    const int grey = sctest::CountPixels(image, [](juce::Colour c) {
        return std::abs(c.getRed() - 128) < 20 && std::abs(c.getGreen() - 128) < 20 && std::abs(c.getBlue() - 128) < 20;
    });
    EXPECT_GT(orange, 10);
    EXPECT_GT(grey, 5);
}

} // namespace
