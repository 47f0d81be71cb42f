// The command line of the console: tokens, the completion protocol, help and
// the errors common to all commands.
#include "ConsoleTestSupport.h"

using namespace Vorlake::WrapperLib;

namespace
{

std::vector<std::string> Lines(const std::string& inText)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = inText.find('\n'); end != std::string::npos; end = inText.find('\n', start))
    {
        lines.push_back(inText.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(inText.substr(start));
    return lines;
}

const char* const kAllNames =
    "cc\nclick\ndebug_repaint\ndeletebank\nexport\nget\nget1\nget2\nget_preset\nget_preset1\nget_preset2\nhelp\n"
    "import\nis_loading_preset\nlist\nlist_presets\nload\nload1\nload2\nlogs\nmidi\nmouse\nnext\nnote\nnoteplayed\n"
    "perf\nprev\nsave\nsaveas\nsaveto\nset\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition";

} // namespace

TEST(ConsoleLine, Tokens)
{
    struct Case
    {
        std::string mLine;
        RemoteController::Tokens mTokens;
        std::string mError;
    };
    const Case cases[] = {
        {"set \"Master Volume\" -6", {"set", "Master Volume", "-6"}, ""},
        {"set  Cutoff 3", {"set", "", "Cutoff", "3"}, ""},
        {"a\"b c\"d", {"ab cd"}, ""},
        {"a\\nb c\\\\d e\\\"f g\\ h", {"a\nb", "c\\d", "e\"f", "g h"}, ""},
        {"x \"rest of the line", {"x", "rest of the line"}, ""},
        {"tab\tis text", {"tab\tis", "text"}, ""},
        {"   ", {"", "", "", ""}, ""},
        {"", {}, ""},
        {"x\\", {}, "cannot end with escape"},
        {"a\\q", {}, "unknown escape sequence"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        std::string error;
        EXPECT_EQ(RemoteController::Tokenize(c.mLine, error), c.mTokens);
        EXPECT_EQ(error, c.mError);
    }
    const RemoteController::Tokens tokens{"a", "b"};
    EXPECT_EQ(tokens.At(1), "b");
    EXPECT_EQ(tokens.At(7), "");
}

TEST(ConsoleLine, RepliesAndCompletions)
{
    remotetest::MessageThread thread;
    const auto console = remotetest::MakeConsole();
    const std::string notFound = " not found. Type 'help' for a list of commands.";
    struct Case
    {
        std::string mLine;
        std::string mReply;
    };
    const Case cases[] = {
        {"", "Error: empty command"},
        {"   ", "Error: command ''" + notFound},
        {"x\\", "Error: can't parse command: cannot end with escape"},
        {"a\\q", "Error: can't parse command: unknown escape sequence"},
        {"foo", "Error: command 'foo'" + notFound},
        {"  foo  ", "Error: command 'foo'" + notFound},
        {"HELP", "Error: command 'HELP'" + notFound},
        {"help nope", "Error: command 'nope'" + notFound},
        {"logs zel info", "[LOG] Category zel updated to info\n"},
        // The completion protocol.
        {"--complete 0 s", "save\nsaveas\nsaveto\nset\nset1\nset2\nshow_macro\nsignal\nsmooth_preset_transition"},
        {"--complete 0 HE", "help"},
        {"--complete 0", kAllNames},
        {"help --complete 1", kAllNames},
        {"help --complete 1 h", "help"},
        {"--complete 1 help", kAllNames},
        {"help --complete 1 zz", ""},
        {"help --complete 2", ""},
        {"help --complete 3", "Error: internal autocompletion error."},
        {"--complete", "Error: internal autocompletion error."},
        {"help --complete", "Error: internal autocompletion error."},
        {"help --complete x", "Error: internal autocompletion error."},
        {"help --complete -1", "Error: internal autocompletion error."},
        {"help --complete 99999999999", "Error: internal autocompletion error."},
        {"help --complete 1abc he", "help"},
        {"frob --complete 1", ""},
        {"cc --complete 1 1", "1\n10\n11\n12\n13\n14\n15"},
        {"cc --complete 1 x", "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15"},
        {"cc --complete 2 1", ""},
        {"note --complete 1 OF", "off"},
        {"note --complete 2 on 9", "9"},
        {"debug_repaint --complete 1 2", "0\n1"},
        // A second "--complete" is an ordinary token.
        {"help --complete 1 --complete", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mLine);
        EXPECT_EQ(console->ProcessMessage(c.mLine), c.mReply);
    }
}

TEST(ConsoleLine, HelpListing)
{
    remotetest::MessageThread thread;
    const auto console = remotetest::MakeConsole();
    const std::string listing = console->ProcessMessage("help");
    const std::string head = "Available commands: (type 'help <command>' for more info)\n    ";
    ASSERT_EQ(listing.compare(0, head.size(), head), 0) << listing;
    // One item per command in byte order: usage, a line break, eight spaces, description.
    std::vector<std::string> items;
    std::string rest = listing.substr(head.size());
    for (std::size_t at = rest.find("\n    "); at != std::string::npos; at = rest.find("\n    "))
    {
        if (rest.compare(at, 9, "\n        ") == 0)
        {
            const std::size_t next = rest.find("\n    ", at + 9);
            if (next == std::string::npos)
                break;
            items.push_back(rest.substr(0, next));
            rest = rest.substr(next + 5);
        }
        else
        {
            items.push_back(rest.substr(0, at));
            rest = rest.substr(at + 5);
        }
    }
    items.push_back(rest);
    ASSERT_EQ(items.size(), 36u) << listing;
    EXPECT_EQ(items.front(),
              "cc channel number value [number value ...] :\n        send one or more MIDI CCs on a channel.");
    EXPECT_EQ(items.back(), "smooth_preset_transition on|off:\n        Enabled or disables smooth preset transitions.");
    const std::vector<std::string> names = Lines(kAllNames);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const auto& command = console->FindCommand(names[i]);
        EXPECT_EQ(items[i], command.usage + "\n        " + command.description);
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

    EXPECT_EQ(console->ProcessMessage("help help"),
              "help [command] :\n    this help. Type 'help <command>' for more info on a specific commmand.\n");
    // A Part command's help names itself in every example.
    const std::string set1 = console->ProcessMessage("help set1");
    EXPECT_NE(set1.find("    Ex: set1 Cutoff 1234.5\n"), std::string::npos) << set1;
    EXPECT_EQ(set1.find("Ex: set "), std::string::npos) << set1;
    EXPECT_NE(console->ProcessMessage("help get_preset2").find("   Ex: get_preset2\n   > Classic Road"),
              std::string::npos);
    EXPECT_NE(console->ProcessMessage("help get1").find("Ex: get1 Cutoff \"Master Volume\""), std::string::npos);
    EXPECT_THROW(console->FindCommand("nope"), std::out_of_range);
    try
    {
        console->FindCommand("nope");
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "Command nope not found.");
    }
}

TEST(ConsoleLine, WithoutControllerAndSignal)
{
    remotetest::MessageThread thread;
    RemoteController console(nullptr, "KYV V.orphan");
    EXPECT_EQ(console.ProcessMessage("help"), "Error: no access to controller.");
    EXPECT_EQ(console.ProcessMessage("foo"), "Error: no access to controller.");
    EXPECT_EQ(console.ProcessMessage("help --complete 1"), "");
    EXPECT_EQ(console.ProcessMessage("--complete 0 he"), "help");

    EXPECT_FALSE(console.CreateSignal("__Internal_PreActionint"));
    EXPECT_FALSE(console.CreateSignal("Othervoid"));
    Vorlake::JuceVorlakeLib::DeclarativeUI::RegistryEntry entry;
    EXPECT_TRUE(console.GetSignal("__Internal_PreAction", entry));
    EXPECT_TRUE(console.CreateSignal("__Internal_PreActionvoid"));
    EXPECT_FALSE(console.GetSignal("Other", entry));
}
