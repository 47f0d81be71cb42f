/*
 * Checks opening XML files, walking over named children and reading boolean attributes that may
 * refer to constants. The failures of a file differ: one that cannot be read or lacks the root
 * node leaves the reader invalid and writes a log line, while malformed XML makes the constructor
 * throw. Exception messages are compared through MessageOf, which cuts off the source location, so
 * moving code does not break the tests.
 */
#include "basictools/Exception.h"
#include "basictools/XmlReader.h"
#include "basictools/math/mapping/ArithmeticExpression.h"

#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using xmltest::MessageOf;

namespace
{

TEST(XmlReader, OpensFilesByTheirRootNode)
{
    const fs::path folder = xmltest::MakeScratchFolder();
    // The wanted element comes second at the top level, so the reader has to find it by name and
    // not just take the first one.
    xmltest::WriteBytes(folder / "good.xml", "<?xml version=\"1.0\"?>\n<other/><rootnode v=\"1\"><a/></rootnode>");
    xmltest::WriteBytes(folder / "noroot.xml", "<settings/>");
    xmltest::WriteBytes(folder / "broken.xml", "<rootnode><a></rootnode");
    xmltest::WriteBytes(folder / "empty.xml", "");

    // Has to exist before the readers are created, because it collects lines only during its own
    // lifetime.
    xmltest::LogCapture log;
    Vorlake::XMLReader good(folder / "good.xml");
    EXPECT_TRUE(good.IsValid());
    ASSERT_NE(good.GetRootNode(), nullptr);
    EXPECT_EQ(GetRequiredAttribute(good.GetRootNode(), "v"), "1");
    EXPECT_NE(good.GetRootNode()->first_node("a"), nullptr);

    Vorlake::XMLReader missing(folder / "missing.xml");
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(missing.GetRootNode(), nullptr);
    EXPECT_TRUE(log.Contains("XmlReader.cpp:")) << log.All();
    EXPECT_TRUE(log.Contains("[XMLReader]  File not found : " + (folder / "missing.xml").string())) << log.All();

    // A path that is there but cannot be read as a file is not found either
    // (and a FIFO does not block the reader).
    ASSERT_EQ(::mkfifo((folder / "fifo.xml").c_str(), 0600), 0);
    fs::create_directories(folder / "folder.xml");
    for (const char* name : {"fifo.xml", "folder.xml"})
    {
        Vorlake::XMLReader unreadable(folder / name);
        EXPECT_FALSE(unreadable.IsValid());
        EXPECT_TRUE(log.Contains("[XMLReader]  File not found : " + (folder / name).string())) << log.All();
        // The two messages exclude each other for the same path: a file that was not found must
        // not also be reported as failing to open.
        EXPECT_FALSE(log.Contains(" Error on opening XML file : " + (folder / name).string())) << log.All();
    }

    Vorlake::XMLReader noRoot(folder / "noroot.xml");
    // The file is well-formed XML, but its top element is "settings", so there is no root node to
    // return.
    EXPECT_FALSE(noRoot.IsValid());
    EXPECT_TRUE(log.Contains(" Error on opening XML file : " + (folder / "noroot.xml").string()));

    // An empty file leaves the reader invalid without throwing, unlike the broken one below.
    Vorlake::XMLReader empty(folder / "empty.xml");
    EXPECT_FALSE(empty.IsValid());

    // The reader is built inside the lambda because it is the constructor that throws.
    EXPECT_EQ(MessageOf([&] {
                  Vorlake::XMLReader broken(folder / "broken.xml");
              }).rfind("Failed to parse file: " + (folder / "broken.xml").string(), 0),
              0u);
}

TEST(XmlReader, NamedChildIterator)
{
    // The element "ab" is there to catch a comparison that matches by prefix, and the text and the
    // comment to show how nameless nodes are treated.
    auto document = ParseXmlString("<r>text<a i=\"1\"/><!-- c --><b/><a i=\"2\"/><ab/></r>", true);
    const XmlNode* root = document->GetRoot();

    auto collect = [](XmlNamedChildIterator inIterator) {
        std::vector<std::string> seen;
        for (; inIterator; ++inIterator)
        {
            std::string entry(XmlName(*inIterator));
            if (const XmlAttribute* i = FindXmlAttribute(*inIterator, "i"))
                entry += XmlValue(i);
            // Text and comments have no name, so the entry is still empty and a label is made from
            // the node type.
            if (entry.empty())
                entry = inIterator->type() == rapidxml::node_comment ? "#comment" : "#text";
            seen.push_back(entry);
        }
        return seen;
    };
    EXPECT_EQ(collect(XmlNamedChildIterator::Begin(root, "a")), (std::vector<std::string>{"a1", "a2"}));
    // An empty name selects all children, the nameless ones included, in document order.
    EXPECT_EQ(collect(XmlNamedChildIterator::Begin(root, "")),
              (std::vector<std::string>{"#text", "a1", "#comment", "b", "a2", "ab"}));
    EXPECT_TRUE(collect(XmlNamedChildIterator::Begin(root, "zz")).empty());
    // A null parent gives an iterator that is already at its end, so callers need no check of
    // their own.
    EXPECT_TRUE(collect(XmlNamedChildIterator::Begin(nullptr, "a")).empty());

    auto first = XmlNamedChildIterator::Begin(root, "a");
    // The copy keeps its own position: it stays on the first "a" while the original moves on.
    auto copy = first.Copy();
    ++first;
    EXPECT_EQ(XmlValue(FindXmlAttribute(*copy, "i")), "1");
    EXPECT_EQ(XmlValue(FindXmlAttribute(*first, "i")), "2");
    ++first;
    EXPECT_FALSE(first);
    ++first; // stays at the end
    EXPECT_FALSE(first);
}

TEST(XmlReader, BoolAttributeWithConstants)
{
    struct Case
    {
        const char* value;
        double on;    // value of the constant ON
        int expected; // -1: throws quoting `quoted`
        const char* quoted;
    };
    // The value of a constant is rounded and must then be 0 or 1: 0.6 counts as true, 0.4 and -0.4
    // as false. The value -0.5 rounds away from zero to -1 and is refused, and the message quotes
    // the rounded number. A name that is not in the table is quoted as it was written.
    const Case cases[] = {
        {"${ON}", 0.6, 1, ""},       {"ON", 0.6, 1, ""},     {"${ON}", 0.4, 0, ""},     {"ON", -0.4, 0, ""},
        {"${ON}", 2, -1, "2"},       {"ON", -0.5, -1, "-1"}, {"1", 0, 1, ""},           {"false", 0, 0, ""},
        {"${OFF}", 1, -1, "${OFF}"}, {"${}", 1, -1, "${}"},  {"maybe", 1, -1, "maybe"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        ConstantTable table;
        table.Set("ON", c.on);
        // The attribute is read from parsed XML, so the constant markers have to come through the
        // parser unchanged.
        const std::string xml = std::string("<param flag=\"") + c.value + "\"/>";
        auto document = ParseXmlString(xml, false);
        const XmlAttribute* attribute = FindXmlAttribute(document->GetRoot(), "flag");
        if (c.expected < 0)
            EXPECT_EQ(MessageOf([&] { GetBoolAttributeWithConstants(attribute, "param", table); }),
                      std::string("Invalid argument for attribute flag in node param: required one of 0, false, 1, "
                                  "true instead of : ") +
                          c.quoted);
        else
            EXPECT_EQ(GetBoolAttributeWithConstants(attribute, "param", table), c.expected == 1);
    }

    // The empty name is a valid key: "${}" resolves once the table holds it, while in the cases
    // above it is refused.
    ConstantTable emptyName;
    emptyName.Set("", 1.0);
    EXPECT_TRUE(ResolveConstantAttribute("${}", "n", "a", emptyName));
    // A missing attribute is an error of its own, not false. Its message can name just the node,
    // as there is no attribute to name.
    EXPECT_EQ(MessageOf([] { GetBoolAttributeWithConstants(nullptr, "param", ConstantTable()); }),
              "Attribute empty for node param");
    // Both boolean readers raise it from the shared header.
    for (const std::function<void()>& call :
         std::vector<std::function<void()>>{[] { GetBoolAttributeWithConstants(nullptr, "param", ConstantTable()); },
                                            [] { GetBoolAttribute(nullptr, "param"); }})
    {
        try
        {
            call();
            ADD_FAILURE() << "no exception";
        }
        catch (const Vorlake::CException& error)
        {
            // MessageOf would cut this location off, so the exception is caught by hand and its
            // position read directly. Only the file is compared, as the number after the colon may
            // change.
            EXPECT_EQ(error.GetPosition().rfind("XmlTools.h:", 0), 0u) << error.what();
        }
    }
}

} // namespace
