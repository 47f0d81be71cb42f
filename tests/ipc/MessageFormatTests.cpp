#include "ipc/MessageFormat.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace Vorlake::IPC;

namespace
{

struct HeaderCase
{
    const char* mName;
    std::string mMessage;
    bool mParses;
    std::string mSource;
    bool mReply;
    bool mNotification;
    std::string mBody;
};

} // namespace

TEST(MessageFormat, HeaderParseAndBodyRule)
{
    const HeaderCase cases[] = {
        {"request", "source:tool\nreply:1\nmessage:help", true, "tool", true, false, "help"},
        {"no reply line", "source:tool\nmessage:help", true, "tool", false, false, "help"},
        {"reply 0", "source:tool\nreply:0\nmessage:x", true, "tool", false, false, "x"},
        {"notification", "source:S\nnotif:hello", true, "S", false, true, "hello"},
        {"any seventh character", "source=abc\nmessage:b", true, "abc", false, false, "b"},
        {"empty source", "source:\nmessage:b", true, "", false, false, "b"},
        {"empty body", "source:S\nmessage:", true, "S", false, false, ""},
        {"body with lines", "source:S\nmessage:\n\nline1\n\nline2\n", true, "S", false, false, "line1\n\nline2"},
        {"colon in body", "source:S\nmessage:a:b\nc", true, "S", false, false, "a:b\nc"},
        {"short first line", "source\nmessage:x", false, "", false, false, ""},
        {"not source", "sourcX:a\nmessage:x", false, "", false, false, ""},
        {"bad reply value", "source:a\nreply:2\nmessage:x", false, "", false, false, ""},
        {"notification asking a reply", "source:a\nreply:1\nnotif:n", true, "a", true, true, "n"},
        {"notification with reply 0", "source:a\nreply:0\nnotif:n", true, "a", false, true, "n"},
        {"reply without kind", "source:a\nreply:1\n", false, "", false, false, ""},
        {"unknown kind", "source:a\nmassage:x", false, "", false, false, ""},
        {"missing colon", "source:a\nmessage", false, "", false, false, ""},
        {"empty", "", false, "", false, false, ""},
    };
    for (const HeaderCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::istringstream stream(c.mMessage);
        MessageHeader header;
        ASSERT_EQ(ParseHeader(stream, header), c.mParses);
        if (!c.mParses)
            continue;
        EXPECT_EQ(header.mSource, c.mSource);
        EXPECT_EQ(header.mReplyExpected, c.mReply);
        EXPECT_EQ(header.mNotification, c.mNotification);
        EXPECT_EQ(ReadBody(stream), c.mBody);
    }
}

TEST(MessageFormat, WrittenFormsParseBack)
{
    EXPECT_EQ(ComposeRequest("c", true, "ping"), "source:c\nreply:1\nmessage:ping");
    EXPECT_EQ(ComposeRequest("c", false, "ping"), "source:c\nreply:0\nmessage:ping");
    EXPECT_EQ(ComposeReply("S", "ok"), "source:S\nmessage:ok");
    EXPECT_EQ(ComposeNotification("S", "n"), "source:S\nnotif:n");
    for (const std::string& text : {std::string("a\nb"), std::string(""), std::string("x:y\n\nz")})
    {
        std::istringstream stream(ComposeRequest("me", true, text));
        MessageHeader header;
        ASSERT_TRUE(ParseHeader(stream, header));
        EXPECT_EQ(header.mSource, "me");
        EXPECT_TRUE(header.mReplyExpected);
        EXPECT_EQ(ReadBody(stream), text);
    }
}
