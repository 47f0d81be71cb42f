/*
 * Drives the XML helpers through real files and in-memory text, from building and saving a
 * document to parsing it, searching its raw text and replacing one element on disk. The tests
 * write input as exact bytes, call a helper, then compare the resulting bytes, return value, error
 * text or log lines. Failures come in two forms, and the tests keep them apart: text that cannot
 * be parsed or is nested too deep throws, while a file that cannot be read or written gives false,
 * null or empty text. Where a write must fail, the old bytes and the folder listing are checked
 * too, since a save goes through a temporary file.
 */
#include "basictools/XmlTools.h"

#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;
using xmltest::MessageOf;
using xmltest::ReadBytes;
using xmltest::WriteBytes;

namespace
{

// GoogleTest builds a new fixture object for each test, so the initializer of mFolder runs again
// each time and a test sets up its own files under that path.
class XmlTools : public testing::Test
{
protected:
    fs::path mFolder = xmltest::MakeScratchFolder();
};

// The folder holds exactly these file names (no temporary files left behind).
void ExpectFolderHolds(const fs::path& inFolder, std::vector<std::string> inNames)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inFolder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    // Subfolders count as entries too, which is why a caller has to list them along with the
    // files.
    std::sort(names.begin(), names.end());
    std::sort(inNames.begin(), inNames.end());
    EXPECT_EQ(names, inNames);
}

TEST_F(XmlTools, NewDocumentSavesDeclarationAndEmptyRoot)
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(XmlName(root), "rootnode");
    // Null documents are accepted on both sides: creating gives a null root here, and saving
    // reports false below. Neither call throws.
    EXPECT_EQ(NewXmlDocument(nullptr), nullptr);

    const fs::path file = mFolder / "new.xml";
    ASSERT_TRUE(SaveXmlDocument(file, &document));
    // The exact bytes matter, down to the end: the printed root brings its own line feed and a
    // second one follows, so the file ends in an empty line. Other expected texts in these tests
    // rely on the same layout.
    EXPECT_EQ(ReadBytes(file), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n");
    EXPECT_FALSE(SaveXmlDocument(file, nullptr));
}

TEST_F(XmlTools, SavedDocumentReadsBackTheSame)
{
    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    XmlNode* preset = AddXmlChildNode(document, "preset", root);
    // The value holds a double quote, a line feed and a two-byte UTF-8 character. The quote would
    // end the attribute if it were written as it stands, so the comparison after loading shows
    // that writing and parsing undo each other.
    AddXmlAttribute(document, preset, "name", "Bright \"E\" Piano\ncaf\xC3\xA9");
    AddXmlAttribute(document, preset, "id", "7");
    AddXmlChildNode(document, "tag", preset);

    const fs::path file = mFolder / "prefs.xml";
    ASSERT_TRUE(SaveXmlDocument(file, &document));

    std::unique_ptr<XmlDocument> loaded;
    // The loader hands the document over through the unique_ptr, which then owns the nodes;
    // loadedPreset is valid only as long as loaded holds that document.
    ASSERT_TRUE(CreateXmlDocumentFromFile(file, loaded));
    ASSERT_NE(loaded->GetRoot(), nullptr);
    EXPECT_EQ(XmlName(loaded->GetRoot()), "rootnode");
    const XmlNode* loadedPreset = loaded->GetRoot()->first_node("preset");
    ASSERT_NE(loadedPreset, nullptr);
    EXPECT_EQ(GetRequiredAttribute(loadedPreset, "name"), "Bright \"E\" Piano\ncaf\xC3\xA9");
    EXPECT_EQ(GetRequiredAttribute(loadedPreset, "id"), "7");

    // Saving the document read in full mode (declaration kept) gives the same file.
    auto full = ParseXmlString(ReadBytes(file), true);
    // The second save goes to another file, so that the first one is still there to compare with.
    // An unescaped or doubly escaped character, or a second declaration, would show up as a
    // difference in bytes.
    const fs::path again = mFolder / "again.xml";
    ASSERT_TRUE(SaveXmlDocument(again, full.get()));
    EXPECT_EQ(ReadBytes(again), ReadBytes(file));

    // The plain loaders see the same root.
    XmlRapidDocument plain;
    // The caller supplies the text buffer because rapidxml parses in place and its nodes point
    // into the parsed text. The buffer must therefore outlive each use of plainRoot.
    std::string text;
    const XmlNode* plainRoot = LoadXmlRootNode(file, plain, text);
    ASSERT_NE(plainRoot, nullptr);
    EXPECT_NE(plainRoot->first_node("preset"), nullptr);
}

TEST_F(XmlTools, FailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    const fs::path file = mFolder / "keep.xml";
    WriteBytes(file, "<rootnode old=\"1\"/>\n");

    XmlRapidDocument document;
    XmlNode* root = NewXmlDocument(&document);
    // The byte C3 announces a two-byte UTF-8 character, but the value ends right after it. Such
    // text is not valid UTF-8, and that makes the save fail after the document itself was built
    // without complaint.
    AddXmlAttribute(document, root, "bad", "cut \xC3");
    // The capture has to exist before the failing call, and it stays in place for the later
    // failures in this test, whose log lines are checked through the same object.
    xmltest::LogCapture log;
    EXPECT_FALSE(SaveXmlDocument(file, &document));
    EXPECT_EQ(ReadBytes(file), "<rootnode old=\"1\"/>\n");
    EXPECT_TRUE(log.Contains("keep.xml"));
    ExpectFolderHolds(mFolder, {"keep.xml"});

    // A folder that does not exist is a reported failure, not a silent success.
    XmlRapidDocument good;
    // This document can be saved, so the two failures that follow come from the target path and
    // not from the content.
    NewXmlDocument(&good);
    EXPECT_FALSE(SaveXmlDocument(mFolder / "missing" / "x.xml", &good));
    EXPECT_TRUE(log.Contains("missing/x.xml (cannot create temporary file"));
    // A target that is a folder cannot be replaced.
    fs::create_directory(mFolder / "dir.xml");
    EXPECT_FALSE(SaveXmlDocument(mFolder / "dir.xml", &good));
    // The folder named dir.xml is still there and no temporary file lies next to it, so a
    // replacement that fails at its last step cleans up after itself.
    ExpectFolderHolds(mFolder, {"keep.xml", "dir.xml"});
}

// A write through a link used to replace the link's target wherever it lay:
// the link itself is replaced now, in its own folder, and a decoy it pointed
// to (a file or a folder's file) keeps its bytes.
TEST_F(XmlTools, SaveReplacesALinkNeverItsTarget)
{
    const fs::path outside = mFolder / "outside";
    const fs::path inside = mFolder / "inside";
    fs::create_directories(outside);
    fs::create_directories(inside);
    const fs::path decoy = outside / "decoy.xml";
    WriteBytes(decoy, "decoy");
    const std::string written = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n";
    // Describes one link: mName is the link's file name in the inside folder, and mTarget is
    // stored in the link as given, absolute or relative.
    struct Case
    {
        const char* mName;
        fs::path mTarget;
    };
    // The relative target is resolved from the folder that holds the link, so from inside it leads
    // to outside/decoy.xml. The dangling target names a file that does not exist, which a write
    // that followed the link would create.
    const Case cases[] = {
        {"absolute.xml", decoy},
        {"relative.xml", fs::path("..") / "outside" / "decoy.xml"},
        {"dangling.xml", outside / "missing.xml"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const fs::path link = inside / c.mName;
        fs::create_symlink(c.mTarget, link);
        XmlRapidDocument document;
        NewXmlDocument(&document);
        ASSERT_TRUE(SaveXmlDocument(link, &document));
        // is_symlink looks at the path itself without following it. If the save had written
        // through the link, the bytes read through it would still match, so this check and the
        // decoy's bytes are what tell the two cases apart.
        EXPECT_FALSE(fs::is_symlink(link));
        EXPECT_EQ(ReadBytes(link), written);
        EXPECT_EQ(ReadBytes(decoy), "decoy");
        EXPECT_FALSE(fs::exists(outside / "missing.xml"));
        // By now the path is a regular file, so this second write covers the ordinary replacement
        // of an existing file, through the function that takes plain text.
        ASSERT_TRUE(WriteFileAtomically(link, "again"));
        EXPECT_EQ(ReadBytes(link), "again");
    }
    EXPECT_EQ(ReadBytes(decoy), "decoy");
    // Nothing else was left in either folder (no temporary file).
    std::size_t count = 0;
    // Three cases leave three regular files. A leftover temporary file would raise the count, and
    // a link left dangling would lower it.
    for (const auto& entry : fs::directory_iterator(inside))
        count += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(count, 3u);
    // The outside folder must still hold one entry, the decoy. The default-constructed iterator is
    // the end of any directory listing.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
}

TEST_F(XmlTools, EmptyMissingAndShortFilesAreNotDocuments)
{
    const fs::path empty = mFolder / "empty.xml";
    WriteBytes(empty, "");
    XmlRapidDocument document;
    std::string text;
    // An empty file is reported by the return value, without an exception. This differs from an
    // empty string given to ParseXmlString, which yields a document without a root.
    EXPECT_FALSE(LoadXmlDocument(empty, document, text));
    EXPECT_EQ(LoadXmlRootNode(empty, document, text), nullptr);
    EXPECT_FALSE(LoadXmlDocument(mFolder / "missing.xml", document, text));
    // The result for a missing file is the same empty text that an empty file gives, so a caller
    // cannot tell the two apart by the text alone.
    EXPECT_EQ(ReadFileToString((mFolder / "missing.xml").string()), "");

    // A failed read keeps the document held so far.
    auto held = ParseXmlString("<rootnode keep=\"1\"/>", false);
    // The raw address is kept to show that the very same object survives. A loader that reset the
    // pointer before it had read the file would lose the document that the caller still uses.
    XmlDocument* before = held.get();
    EXPECT_FALSE(CreateXmlDocumentFromFile(empty, held));
    EXPECT_EQ(held.get(), before);
    EXPECT_FALSE(CreateXmlDocumentFromFile(mFolder / "missing.xml", held));
    EXPECT_EQ(held.get(), before);
}

TEST_F(XmlTools, ShortReadIsAFailure)
{
    // Kernel attribute files report a size larger than what a read returns: the
    // same situation as a file cut while it is read.
    const fs::path shortFile = "/sys/devices/system/cpu/online";
    // The test depends on what the system offers: if the file is absent or reports a small size,
    // the test is skipped and does not count as failed.
    if (!fs::exists(shortFile) || fs::file_size(shortFile) <= 64)
        GTEST_SKIP() << "no file whose reported size exceeds its content";
    xmltest::LogCapture log;
    // The bytes that did arrive are dropped and the result is empty, so a caller cannot mistake a
    // cut file for a complete one.
    EXPECT_EQ(ReadFileToStringW(shortFile), "");
    EXPECT_TRUE(log.Contains("Unexpected end of file while reading: /sys/devices/system/cpu/online"));
}

// A path that does not open as a regular file (a folder here) gives the empty
// text and no read-error line: it is refused, with its reason, and the
// caller reports what it could not load.
TEST_F(XmlTools, APathThatDoesNotOpenIsRefusedNotAReadError)
{
    const fs::path folder = mFolder / "folder.xml";
    fs::create_directories(folder);
    xmltest::LogCapture log;
    EXPECT_EQ(ReadFileToStringW(folder), "");
    EXPECT_EQ(ReadFileToString(folder.string()), "");
    XmlRapidDocument document;
    std::string text;
    // The same refusal reaches the document loader, which answers false and does not hand the
    // empty text to the parser as if it were a document.
    EXPECT_FALSE(LoadXmlDocument(folder, document, text));
    EXPECT_FALSE(log.Contains("Error reading")) << "the open failure was logged as a read error";
    EXPECT_TRUE(log.Contains("File refused: " + folder.generic_string() + " (not a regular file)"));
    EXPECT_FALSE(log.Contains("Unexpected end of file"));
}

TEST_F(XmlTools, ReadsWholeFilesByteForByte)
{
    std::string bytes = "<rootnode>";
    // The length of 4 is needed because the literal starts with a zero byte, where a plain C
    // string would end. The bytes would also expose line end conversion (CR LF) and a reader that
    // takes FF for the end of the file.
    bytes += std::string("\0\xFF\r\n", 4);
    bytes += "</rootnode>";
    const fs::path file = mFolder / "bytes.bin";
    WriteBytes(file, bytes);
    EXPECT_EQ(ReadFileToString(file.string()), bytes);
    EXPECT_EQ(ReadFileToStringW(file), bytes);
}

TEST_F(XmlTools, ParseModesAndByteOrderMark)
{
    // The three bytes EF BB BF are the UTF-8 byte order mark. They are skipped before parsing and
    // do not become part of the tree.
    auto withBom = ParseXmlString("\xEF\xBB\xBF<rootnode a=\"1\"/>", false);
    ASSERT_NE(withBom->GetRoot(), nullptr);
    EXPECT_EQ(XmlName(withBom->GetRoot()), "rootnode");

    // Default mode skips the declaration; full mode keeps it but GetRoot skips it.
    const std::string withDeclaration = "<?xml version=\"1.0\"?><!-- c --><rootnode/>";
    auto plain = ParseXmlString(withDeclaration, false);
    EXPECT_EQ(plain->first_node()->type(), rapidxml::node_element);
    auto full = ParseXmlString(withDeclaration, true);
    EXPECT_EQ(full->first_node()->type(), rapidxml::node_declaration);
    // GetRoot passes over the declaration but not over a comment, so in full mode the root may be
    // a comment node. Code that expects an element has to check the type or parse in default mode,
    // where the comment is dropped as well.
    EXPECT_EQ(full->GetRoot()->type(), rapidxml::node_comment);

    // A wrong closing tag passes in default mode only.
    EXPECT_NO_THROW(ParseXmlString("<rootnode><b></c></rootnode>", false));
    // The parser stops behind the wrong name c, where the rest of the text is "></rootnode>", and
    // the excerpt ends with the first '>'. Text parsed without a name is reported as <string>.
    EXPECT_EQ(MessageOf([] { ParseXmlString("<rootnode><b></c></rootnode>", true); }),
              "Failed to parse file: <string>\nwith message: \"invalid closing tag name\"\nat location: >");

    EXPECT_EQ(ParseXmlString("", false)->GetRoot(), nullptr);
}

TEST_F(XmlTools, ParseErrorsNameTheFileAndShowWhere)
{
    // One broken text with the parser's message and the excerpt expected after "at location: ".
    // The excerpt begins where the parser stopped, not at the start of the element or line.
    struct Case
    {
        std::string text;
        std::string message;
        std::string excerpt;
    };
    // 150 characters are enough to pass the excerpt limit: the value starts at the first x, so 100
    // of them are shown, and the '>' behind the rest is not reached.
    const std::string longTail(150, 'x');
    const Case cases[] = {
        // Stops after the first '>'.
        {"<rootnode><a b=1/></rootnode>", "expected ' or \"", "1/>"},
        // Stops at the line end.
        {"<rootnode>\n<a b=1\n/></rootnode>", "expected ' or \"", "1"},
        // At most 100 characters.
        {"<rootnode><a b=" + longTail + "/></rootnode>", "expected ' or \"", std::string(100, 'x')},
        {"<rootnode>", "unexpected end of data", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const fs::path file = mFolder / "broken.xml";
        WriteBytes(file, c.text);
        const std::string expected = "Failed to parse file: " + file.string() + "\nwith message: \"" + c.message +
                                     "\"\nat location: " + c.excerpt;
        XmlRapidDocument document;
        std::string text;
        // Both file loaders must give the same text, so the way a file is loaded does not change
        // what the user reads. The path appears in the message as it was passed in.
        EXPECT_EQ(MessageOf([&] { LoadXmlDocument(file, document, text); }), expected);
        EXPECT_EQ(MessageOf([&] {
                      std::unique_ptr<XmlDocument> held;
                      CreateXmlDocumentFromFile(file, held);
                  }),
                  expected);
    }
    // The location of the throwing code follows the message.
    try
    {
        // The exception is caught here directly because MessageOf returns the message without this
        // source location: the comparisons above match it exactly without one.
        ParseXmlString("<a", false);
        FAIL();
    }
    catch (const std::exception& error)
    {
        const std::string what = error.what();
        EXPECT_NE(what.find("XmlTools.cpp:"), std::string::npos) << what;
        EXPECT_EQ(what.back(), ')');
    }
}

// Elements nested n deep: "<n><n>...</n></n>".
std::string Nested(std::size_t inDepth)
{
    std::string text;
    for (std::size_t i = 0; i < inDepth; ++i)
        text += "<n>";
    for (std::size_t i = 0; i < inDepth; ++i)
        text += "</n>";
    return text;
}

TEST_F(XmlTools, DeepNestingIsRefusedBeforeTheParserRecursesIntoIt)
{
    // 60,000 levels overflow the stack of a recursive parser; the file is
    // refused by name, through every way a file or text is parsed.
    const fs::path file = mFolder / "deep.xml";
    // With the rootnode around it the text is 60,001 levels deep. The check has to run before the
    // parser starts, since a stack overflow cannot be caught as an exception.
    WriteBytes(file, "<rootnode>" + Nested(60000) + "</rootnode>");
    XmlRapidDocument document;
    std::string text;
    for (const std::string& message : {MessageOf([&] { LoadXmlDocument(file, document, text); }), MessageOf([&] {
                                           std::unique_ptr<XmlDocument> held;
                                           // The third way below parses text that is already in
                                           // memory, and passes the path as the name so that its
                                           // message can be checked like the other two.
                                           CreateXmlDocumentFromFile(file, held);
                                       }),
                                       MessageOf([&] { ParseXmlString(ReadBytes(file), true, file.string()); })})
    {
        EXPECT_NE(message.find("Failed to parse file: " + file.string()), std::string::npos) << message;
        EXPECT_NE(message.find("nested too deep"), std::string::npos) << message;
    }

    // The limit itself parses; one more level does not.
    EXPECT_NO_THROW(ParseXmlString(Nested(kMaxXmlNestingDepth), false));
    EXPECT_NE(
        MessageOf([] { ParseXmlString(Nested(kMaxXmlNestingDepth + 1), false, "state"); }).find("nested too deep"),
        std::string::npos);

    // What is not an open element does not count, however often it appears.
    const auto repeated = [](std::string_view inPiece) {
        std::string text = "<r>";
        // The piece is repeated twice as often as the limit allows levels, so a counter that
        // missed one closing form, or took quoted or commented text for a tag, would pass the
        // limit and throw.
        for (std::size_t i = 0; i < 2 * kMaxXmlNestingDepth; ++i)
            text += inPiece;
        return text + "</r>";
    };
    // The pieces cover empty elements, closing tags, '/' and '>' inside quoted values, blanks
    // around '=', comments, CDATA, processing instructions and a DOCTYPE with its own brackets.
    // The last text really has unclosed elements beyond the limit, but they come after a zero
    // byte, where the text ends for the parser.
    const std::string shallow[] = {
        repeated("<a/>"),
        repeated("<a></a>"),
        repeated("<a b=\"/\"/>"),
        repeated("<a b='x>y' c=\"<z>\"></a>"),
        repeated("<a b =\t'<c>' d\r\n=\n\"/\"/>"),
        repeated("<!-- <a> -->"),
        repeated("<![CDATA[<a>]]>"),
        repeated("<?pi <a>?>"),
        "<!DOCTYPE r [<!ENTITY e \"<a>\"> <!ELEMENT r ANY>]>" + repeated("<a/>"),
        std::string("<r>") + '\0' + repeated("<a>"),
    };
    for (const std::string& xml : shallow)
    {
        // The trace shows just the start of the text, because the whole text repeats its piece
        // many times.
        SCOPED_TRACE(xml.substr(0, 60));
        EXPECT_NO_THROW(CheckXmlNestingDepth(xml, "shallow"));
    }
    // Closing tags bring the depth back; a stray one never makes it negative.
    EXPECT_NO_THROW(CheckXmlNestingDepth("</x></x>" + Nested(kMaxXmlNestingDepth), "stray"));
    // The first group closes completely, so counting starts from zero again, and the second group
    // is refused for its own extra level.
    EXPECT_THROW(CheckXmlNestingDepth(Nested(kMaxXmlNestingDepth) + Nested(kMaxXmlNestingDepth + 1), "second"),
                 std::exception);
    // The parser takes '=' and quotes right after an element's name as part of
    // the name, and a quote opens a value only after an '=' (blanks between):
    // no value opens at the others to hide the elements that follow.
    for (const std::string opener : {"<n=\">", "<n='>", "<n=\"/>", "<n a '>", "<n a=b \">"})
    {
        SCOPED_TRACE(opener);
        // The two quotes at the end are bait. A check that wrongly opened a value in the opener
        // would find its closing quote there, take the elements between for part of the value and
        // let the deep text pass.
        EXPECT_THROW(CheckXmlNestingDepth(opener + Nested(kMaxXmlNestingDepth + 1) + "\"'", "quote in a name"),
                     std::exception);
    }
    // A value that never closes runs to the end of the text: the tags in it do
    // not count, its element does (the parser still opens it).
    std::string open;
    // This leaves the text one level below the limit. The element a then reaches the limit and is
    // accepted, while <n><a goes one past it and is refused, although the value of b is never
    // closed. Writing i + 1 on the left avoids subtracting from an unsigned limit.
    for (std::size_t i = 0; i + 1 < kMaxXmlNestingDepth; ++i)
        open += "<n>";
    EXPECT_NO_THROW(CheckXmlNestingDepth(open + "<a b=\"<c><d><e>", "value cut short"));
    EXPECT_THROW(CheckXmlNestingDepth(open + "<n><a b='x/", "value cut short"), std::exception);
    // With declaration nodes the parser ends a declaration past its quoted
    // values, where a "?>" inside one would have opened a comment that hides
    // the elements from the plain reading; either way the deep text is refused.
    for (const std::string declaration : {"<?xml a=\"x?><!--\"?>", "<?XmL\tv='?><!--' ?>"})
    {
        SCOPED_TRACE(declaration);
        EXPECT_THROW(CheckXmlNestingDepth(declaration + Nested(kMaxXmlNestingDepth + 1) + "-->", "declaration"),
                     std::exception);
        // At the limit the text passes in both readings, so the declaration does not count as a
        // level.
        EXPECT_NO_THROW(CheckXmlNestingDepth(declaration + Nested(kMaxXmlNestingDepth) + "-->", "declaration"));
    }
}

TEST_F(XmlTools, SizeLimitsAndSmallTextFiles)
{
    EXPECT_EQ(DescribeByteLimit(kMaxStateBytes), "32 MB");
    EXPECT_EQ(DescribeByteLimit(kMaxPreferenceFileBytes), "4 MB");
    EXPECT_EQ(DescribeByteLimit(kMaxSmallTextFileBytes), "64 KB");
    // 100 bytes do not reach one kilobyte, so the count is given in bytes and not rounded to a
    // unit.
    EXPECT_EQ(DescribeByteLimit(100), "100 bytes");

    const fs::path small = mFolder / "small.txt";
    // The file has 7 bytes: the digit, CR, LF and four letters. It therefore fits a limit of 8 and
    // breaks a limit of 4.
    WriteBytes(small, "1\r\nrest");
    EXPECT_EQ(CheckFileSizeLimit(small, 8), "");
    // An empty result means that there is no size to complain about, not that the file exists. A
    // missing file has to be noticed by the read that follows.
    EXPECT_EQ(CheckFileSizeLimit(mFolder / "missing.txt", 8), "");
    EXPECT_EQ(CheckFileSizeLimit(small, 4), small.string() + " is larger than the 4 bytes limit (7 bytes)");
    ASSERT_TRUE(ReadSmallTextFile(small, "gui"));
    // The line ends before the CR, so a file with Windows line ends gives the same first line as
    // one with plain line feeds. The result may be dereferenced because the assertion above stops
    // the test if the read fails.
    EXPECT_EQ(FirstTextLine(*ReadSmallTextFile(small, "gui")), "1");
    EXPECT_EQ(FirstTextLine("no line end"), "no line end");
    EXPECT_FALSE(ReadSmallTextFile(mFolder / "missing.txt", "gui"));

    // One byte past the limit is refused unread.
    const fs::path large = mFolder / "large.txt";
    // Two bytes plus the limit less one make the limit plus one, the smallest size that is
    // refused.
    WriteBytes(large, "1\n" + std::string(kMaxSmallTextFileBytes - 1, 'x'));
    EXPECT_FALSE(ReadSmallTextFile(large, "gui"));
}

TEST_F(XmlTools, BuildsAndCopiesTrees)
{
    // Full mode is needed here so that the source tree really contains a comment node. The copy
    // takes elements and attributes and gives the top element the new name, but leaves out the
    // text and the comment, as the printed result shows.
    auto source = ParseXmlString(
        "<panel x=\"1\" y=\"2\">text<button id=\"b\"><!-- c --><label/></button><slider/></panel>", true);
    XmlRapidDocument target;
    XmlNode* root = NewXmlDocument(&target);
    CopyXmlNode(target, "copy", root, source->GetRoot());
    EXPECT_EQ(PrintXmlNodeToString(root), "<rootnode>\n"
                                          "\t<copy x=\"1\" y=\"2\">\n"
                                          "\t\t<button id=\"b\">\n"
                                          "\t\t\t<label/>\n"
                                          "\t\t</button>\n"
                                          "\t\t<slider/>\n"
                                          "\t</copy>\n"
                                          "</rootnode>\n");
    EXPECT_EQ(PrintXmlNodeToString(nullptr), "");

    // Names and values are copied: the caller's buffers may go away.
    XmlRapidDocument document;
    std::string name = "node";
    std::string value = "v";
    // The document serves as the parent here, since in rapidxml a document is itself a node. The
    // new element becomes a top-level node without a rootnode around it.
    XmlNode* node = AddXmlChildNode(document, name, &document);
    AddXmlAttribute(document, node, name, value);
    // A tree that merely pointed into these strings would now print XXXX and Y.
    name = "XXXX";
    value = "Y";
    EXPECT_EQ(PrintXmlNodeToString(node), "<node node=\"v\"/>\n");

    // A text ends at its first zero byte (a string block padded with zeros),
    // so the document still saves.
    XmlRapidDocument prefs;
    XmlNode* prefsRoot = NewXmlDocument(&prefs);
    // The explicit lengths keep the zeros in the strings: 6 is the four letters of Skin and two
    // zeros, 7 is the four letters of dark and three. Without them the literals would already end
    // at the first zero and nothing would be tested.
    XmlNode* pref = AddXmlChildNodeWithAttributes(prefs, "guiStr", prefsRoot, "name", std::string("Skin\0\0", 6),
                                                  "value", std::string("dark\0\0\0", 7));
    EXPECT_EQ(PrintXmlNodeToString(pref), "<guiStr name=\"Skin\" value=\"dark\"/>\n");
    EXPECT_TRUE(SaveXmlDocument(mFolder / "prefs.xml", &prefs));
}

TEST_F(XmlTools, AttributeRules)
{
    EXPECT_STREQ(GetAttributeName(AttributeNameId::Item), "item");
    EXPECT_STREQ(GetAttributeName(AttributeNameId::Path), "path");
    EXPECT_STREQ(GetAttributeName(AttributeNameId::Id), "id");
    EXPECT_STREQ(GetAttributeName(AttributeNameId::Name), "name");
    // A value without a name raises an error that shows its number, so no null or empty name
    // reaches the code that looks up attributes.
    EXPECT_EQ(MessageOf([] { GetAttributeName(static_cast<AttributeNameId>(4)); }),
              "Attribute name not defined for id 4");

    auto document = ParseXmlString("<node name=\"n\" names=\"x\" on=\"true\" off=\"0\" bad=\"yes\"/>", false);
    const XmlNode* node = document->GetRoot();
    EXPECT_EQ(GetRequiredAttribute(node, "name"), "n");
    // The name must match in full. "nam" is the beginning of both name and names, and still counts
    // as not defined.
    EXPECT_EQ(MessageOf([&] { GetRequiredAttribute(node, "nam"); }), "Attribute (nam) required not defined");
    EXPECT_TRUE(GetBoolAttribute(FindXmlAttribute(node, "on"), "node"));
    EXPECT_FALSE(GetBoolAttribute(FindXmlAttribute(node, "off"), "node"));
    EXPECT_EQ(MessageOf([&] { GetBoolAttribute(FindXmlAttribute(node, "bad"), "node"); }),
              "Invalid argument for attribute bad in node node: required one of 0, false, 1, true instead of : yes");
    EXPECT_EQ(MessageOf([&] { GetBoolAttribute(nullptr, "node"); }), "Attribute empty for node node");

    struct BoolCase
    {
        std::string value;
        // An int is used because there are three outcomes: 0, 1 and a refusal.
        int expected; // -1: throws
    };
    // The comparison is exact: another case, a leading blank or an empty value is refused and not
    // read as false, so a typing error in a file is noticed.
    const BoolCase bools[] = {{"0", 0},     {"1", 1},    {"true", 1}, {"false", 0},
                              {"True", -1}, {"yes", -1}, {" 1", -1},  {"", -1}};
    for (const auto& c : bools)
    {
        SCOPED_TRACE(c.value);
        if (c.expected < 0)
            EXPECT_EQ(MessageOf([&] { ParseBoolAttribute(c.value, "n", "a"); }),
                      "Invalid argument for attribute a in node n: required one of 0, false, 1, true instead of : " +
                          c.value);
        else
            EXPECT_EQ(ParseBoolAttribute(c.value, "n", "a"), c.expected == 1);
    }
}

TEST_F(XmlTools, VersionAttribute)
{
    struct Case
    {
        std::string node;
        int major, minor, bugfix;
        std::string error; // empty: no error
    };
    // The text is split at its first two dots and the parts are read by the rules of std::stoi. In
    // " -4.+5.6.7" the parts are " -4", "+5" and "6.7", which give -4, 5 and 6, because blanks and
    // signs are allowed in front and reading stops at the first character that does not fit. In
    // "1.20beta.3" the same rule drops "beta".
    const Case cases[] = {
        {"<v version=\"1.2.3\"/>", 1, 2, 3, ""},
        {"<v version=\"1.20beta.3\"/>", 1, 20, 3, ""},
        {"<v version=\" -4.+5.6.7\"/>", -4, 5, 6, ""},
        {"<v version=\"1.2\"/>", 0, 0, 0, "Version without 2 . : 1.2"},
        {"<v version=\"12\"/>", 0, 0, 0, "Version without . : 12"},
        {"<v version=\"1.x.3\"/>", 0, 0, 0, "invalid stoi argument"},
        {"<v version=\"1.2.99999999999\"/>", 0, 0, 0, "stoi argument out of range"},
        {"<v/>", 0, 0, 0, "Attribute (version) required not defined"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        auto document = ParseXmlString(c.node, false);
        // The three start at -1, which differs from the values expected in the first two cases, so
        // a number left unwritten there would be noticed.
        int major = -1, minor = -1, bugfix = -1;
        if (c.error.empty())
        {
            EXPECT_TRUE(GetVersionAttribute(document->GetRoot(), major, minor, bugfix));
            EXPECT_EQ(major, c.major);
            EXPECT_EQ(minor, c.minor);
            EXPECT_EQ(bugfix, c.bugfix);
        }
        else
            EXPECT_EQ(MessageOf([&] { GetVersionAttribute(document->GetRoot(), major, minor, bugfix); }), c.error);
    }
    int a, b, c;
    // The exception types are checked apart from the texts, so callers can catch them by type. The
    // temporary document lives until the end of the full expression, so its root stays valid
    // during the call.
    EXPECT_THROW(GetVersionAttribute(ParseXmlString("<v version=\"a.1.1\"/>", false)->GetRoot(), a, b, c),
                 std::invalid_argument);
    EXPECT_THROW(GetVersionAttribute(ParseXmlString("<v version=\"1.1.3000000000\"/>", false)->GetRoot(), a, b, c),
                 std::out_of_range);
}

TEST_F(XmlTools, PredefinedStyle)
{
    auto document =
        ParseXmlString("<r><predefined-style title=\"big\"/><knob predefined-style=\"small\"/><knob/></r>", false);
    // The three siblings are the three ways to answer: an element that is itself a
    // predefined-style gives its title, another element gives its predefined-style attribute, and
    // one without that attribute gives empty text, as does a null node.
    const XmlNode* style = document->GetRoot()->first_node();
    EXPECT_EQ(FindPredefinedStyle(style), "big");
    EXPECT_EQ(FindPredefinedStyle(style->next_sibling()), "small");
    EXPECT_EQ(FindPredefinedStyle(style->next_sibling()->next_sibling()), "");
    EXPECT_EQ(FindPredefinedStyle(nullptr), "");
}

TEST_F(XmlTools, RawAttributeSearch)
{
    // The tighter forms win wherever they occur.
    const std::string spaced = "<a x = \"far\"/><b x=\"near\"/>";
    // The spaced form starts at index 3 and the tight form at index 17. The tight one is returned
    // although it comes later, because the search tries one spelling over the whole text before it
    // goes on to the next.
    EXPECT_EQ(FindAttributeAssignment(spaced, "x"), spaced.find("x=\""));
    EXPECT_EQ(GetAttributeValueInText(spaced, "x", false), "near");
    const std::string onlySpaced = "<a x = \"far\"/>";
    EXPECT_EQ(FindAttributeAssignment(onlySpaced, "x"), 3u);
    EXPECT_EQ(GetAttributeValueInText(onlySpaced, "x", false), "far");
    EXPECT_EQ(FindAttributeAssignment(onlySpaced, "y"), std::string::npos);

    EXPECT_EQ(GetAttributeValueInText("<i path=\"img:knob.png\"/>", "path", true), "img");
    // With true as the last argument the value ends at the colon and gives the part in front of
    // it; with false the whole value is returned.
    EXPECT_EQ(GetAttributeValueInText("<i path=\"img:knob.png\"/>", "path", false), "img:knob.png");
    // Without a closing quote the value runs to the end of the text. An empty text or an empty
    // name gives an empty value.
    EXPECT_EQ(GetAttributeValueInText("<i path=\"unterminated", "path", false), "unterminated");
    EXPECT_EQ(GetAttributeValueInText("", "path", false), "");
    EXPECT_EQ(GetAttributeValueInText("<i path=\"x\"/>", "", false), "");
}

TEST_F(XmlTools, ReplacesOneTitledElementInAFile)
{
    const std::string original = "<rootnode>\n"
                                 "\t<panel title=\"a\">\n"
                                 "\t\t<knob title=\"k1\"/>\n"
                                 "\t\t<knob title=\"k2\"/>\n"
                                 "\t</panel>\n"
                                 "\t<panel title=\"b\"/>\n"
                                 "</rootnode>\n";
    const fs::path file = mFolder / "gui.xml";
    WriteBytes(file, original);

    std::size_t begin = 0, end = 0;
    // The edited element no longer has k1 but still has k2. Its last child must have a title that
    // occurs in the file, because that child is used to find where the old element ends.
    auto edited = ParseXmlString("<panel title=\"a\" x=\"5\"><knob title=\"k2\"/></panel>", false);
    ASSERT_TRUE(FindTitledElementSpan(original, edited->GetRoot(), 0, begin, end));
    // The span is half open, from the '<' of the opening tag to just behind </panel>. The tab in
    // front and the line end after it are outside, and k1 is inside, so replacing the span removes
    // it.
    EXPECT_EQ(original.substr(begin, end - begin),
              "<panel title=\"a\">\n\t\t<knob title=\"k1\"/>\n\t\t<knob title=\"k2\"/>\n\t</panel>");

    ASSERT_TRUE(ReplaceTitledElementInFile(file, edited->GetRoot()));
    // The element is printed as if it stood at the top level, so the first line keeps the tab
    // already in the file while the following lines have just the printer's own indent. The
    // printed text ends with a line feed, which takes the place of the one in the file, so no
    // empty line appears.
    EXPECT_EQ(ReadBytes(file), "<rootnode>\n"
                               "\t<panel title=\"a\" x=\"5\">\n"
                               "\t<knob title=\"k2\"/>\n"
                               "</panel>\n"
                               "\t<panel title=\"b\"/>\n"
                               "</rootnode>\n");

    // This edit works on the file as the first one left it. An element without children has no
    // last child to look for, and its span ends with its own tag.
    auto leaf = ParseXmlString("<panel title=\"b\" y=\"1\"/>", false);
    ASSERT_TRUE(ReplaceTitledElementInFile(file, leaf->GetRoot()));
    EXPECT_NE(ReadBytes(file).find("\t<panel title=\"b\" y=\"1\"/>\n</rootnode>\n"), std::string::npos);
}

TEST_F(XmlTools, ReplaceWritesNothingWhenTheElementIsNotFound)
{
    const std::string original = "<rootnode>\n\t<panel title=\"a\"><knob/></panel>\n</rootnode>\n";
    const fs::path file = mFolder / "gui.xml";
    WriteBytes(file, original);
    // Equal bytes alone would not show that nothing was written, since the same text could have
    // been saved again. The time stamp is compared after the loop to rule that out.
    const auto stamp = fs::last_write_time(file);

    const char* notFound[] = {
        "<panel title=\"zz\"/>",                          // title not in the file
        "<panel name=\"a\"/>",                            // no title
        "<panel title=\"a\"><knob/></panel>",             // last child without title
        "<panel title=\"a\"><knob title=\"q\"/></panel>", // last child not in the file
    };
    xmltest::LogCapture log;
    for (const char* xml : notFound)
    {
        SCOPED_TRACE(xml);
        auto node = ParseXmlString(xml, false);
        // 99 is a marker to show that begin is left untouched when the search fails. A caller must
        // look at the return value before it uses the span.
        std::size_t begin = 99, end = 99;
        EXPECT_FALSE(FindTitledElementSpan(original, node->GetRoot(), 0, begin, end));
        EXPECT_EQ(begin, 99u);
        EXPECT_FALSE(ReplaceTitledElementInFile(file, node->GetRoot()));
        EXPECT_EQ(ReadBytes(file), original);
    }
    EXPECT_EQ(fs::last_write_time(file), stamp);
    ExpectFolderHolds(mFolder, {"gui.xml"});

    EXPECT_FALSE(ReplaceTitledElementInFile(file, nullptr));
    auto node = ParseXmlString("<panel title=\"a\"/>", false);
    // A missing file is a failure and is not created, even though the node itself is usable.
    EXPECT_FALSE(ReplaceTitledElementInFile(mFolder / "missing.xml", node->GetRoot()));
    EXPECT_FALSE(fs::exists(mFolder / "missing.xml"));
}

TEST_F(XmlTools, ReplaceKeepsWhatFollowsTheElementOnItsLine)
{
    const fs::path file = mFolder / "line.xml";
    WriteBytes(file, "<r><a title=\"t\"/><b/></r>\n");
    auto node = ParseXmlString("<a title=\"t\" v=\"2\"/>", false);
    ASSERT_TRUE(ReplaceTitledElementInFile(file, node->GetRoot()));
    // The printed element brings its own line feed, so <b/> moves to the next line, and nothing
    // after the element is lost.
    EXPECT_EQ(ReadBytes(file), "<r><a title=\"t\" v=\"2\"/>\n<b/></r>\n");

    WriteBytes(file, "<r>\r\n<a title=\"t\"/>\r\n</r>\r\n");
    ASSERT_TRUE(ReplaceTitledElementInFile(file, node->GetRoot()));
    // The CR LF right behind the element is taken away as a pair and replaced by the printer's LF.
    // The other lines keep their CR LF, so the file has mixed line ends afterwards.
    EXPECT_EQ(ReadBytes(file), "<r>\r\n<a title=\"t\" v=\"2\"/>\n</r>\r\n");
}

} // namespace
