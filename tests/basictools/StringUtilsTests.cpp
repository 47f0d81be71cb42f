/*
 * Checks the string helpers against tables of inputs and expected results: constant expansion,
 * splitting, joining, replacing, number reading, natural ordering and version parsing. The table
 * tests print the input with a failure, so a broken row can be told from its neighbours. The
 * ReadLeadingFloat tests go through their table under a decimal-comma locale, where one can be
 * had, and then under "C"; that locale is state of the whole process. The tests of log messages
 * set up the logger and the output capture before the call whose message they look for.
 */
#include "LogTestSupport.h"

#include "basictools/Exception.h"
#include "basictools/NumberText.h"
#include "basictools/StringUtils.h"
#include "basictools/Version.h"
#include "tests/jucevorlakelib/DeclarativeUI/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <list>
#include <map>
#include <optional>
#include <regex>
#include <unordered_map>

namespace
{
// Values that are themselves names, markers or brackets, so that a second expansion or a misplaced
// search for "}" shows up as a different result.
const StringConstantMap kConstants = {
    {"A", "x"}, {"B", "A"}, {"REF", "${A}"}, {"EMPTY", ""}, {"AB", "long"}, {"CLOSE", "A}B"},
};

// Turns the outcome into a string that a test can compare. The fixed text for the case without a
// throw cannot match an expected message, so a missing exception fails with a readable value.
// Another exception type is not caught here and fails the calling test.
std::string ExpandError(const std::string& inText)
{
    try
    {
        ExpandStringConstants(inText, kConstants);
    }
    catch (const Vorlake::CException& e)
    {
        return e.what();
    }
    return "no exception";
}
} // namespace

TEST(ExpandStringConstants, Expansions)
{
    // Nested markers are resolved from the inside out: "${${B}B}" becomes "${AB}" and then "long".
    // In "${${CLOSE}" the inserted "A}B" gives "${A}B", so the bracket inside the value closes the
    // outer name and the result is "x" followed by "B".
    const std::pair<const char*, const char*> cases[] = {
        {"plain text", "plain text"},
        {"", ""},
        {"${A}", "x"},
        {"v${A}w${A}", "vxwx"},
        {"${${B}}", "x"},
        {"${REF}", "${A}"}, // inserted values are not expanded again
        {"[${EMPTY}]", "[]"},
        {"a}b$c", "a}b$c"}, // stray characters stay
        {"${A}}", "x}"},
        // The outer name ends at the first "}" from the nested value's second character.
        {"${${CLOSE}", "xB"},
        {"${${B}B}", "long"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExpandStringConstants(in, kConstants), out) << in;
}

TEST(ExpandStringConstants, Errors)
{
    // rfind with position 0 can match only at the start, so comparing with 0 means "starts with".
    // The prefix stops at the "(" because the source location after it changes whenever the code
    // moves.
    EXPECT_EQ(
        ExpandError("pre ${MISSING} post").rfind("In string \"pre ${MISSING} post\", constant not found: MISSING(", 0),
        0u)
        << ExpandError("pre ${MISSING} post");
    EXPECT_EQ(ExpandError("a${A").rfind("Brackets mismatch in string: a${A(", 0), 0u);
    // An empty nested value leaves nothing from where the search resumes to close the outer name.
    EXPECT_EQ(ExpandError("${A${EMPTY}}").rfind("Brackets mismatch in string: ${A${EMPTY}}(", 0), 0u)
        << ExpandError("${A${EMPTY}}");
    // The first marker is complete and could be expanded, yet the message quotes the input as it
    // was passed in, not a half-expanded text.
    EXPECT_EQ(ExpandError("${A}${${B}").rfind("Brackets mismatch in string: ${A}${${B}(", 0), 0u);
    // The location of the throw ends the message.
    EXPECT_TRUE(std::regex_search(ExpandError("${Q}"), std::regex(R"(StringUtils\.cpp:\d+\)$)")));
}

TEST(ResolveStringConstant, BareNames)
{
    // "ENV2" shows the other end of the replaced-text rule: "ENV" becomes "Env", and as "Env2"
    // names no constant it stays as the result.
    const StringConstantMap constants = {{"GAIN", "0.5"}, {"MAX", "GAIN"}, {"ENV", "Env"}, {"Env1", "first"}};
    const std::pair<const char*, const char*> cases[] = {
        {"GAIN", "0.5"},     {"nothing here", "nothing here"},
        {"GAIN*2", "0.5*2"}, {"MAX", "GAIN"}, // a whole-name match is not resolved twice
        {"ENV1", "first"},                    // ...but a replaced text ("Env1") that names a constant is
        {"ENV2", "Env2"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ResolveStringConstant(in, constants), out) << in;
}

TEST(StringUtils, JoinAndReplace)
{
    const std::vector<std::string> three = {"a", "b", "c"};
    EXPECT_EQ(stlutils::join(", ", three.begin(), three.end()), "a, b, c");
    // An empty range is valid input and gives an empty string, with no separator.
    EXPECT_EQ(stlutils::join(", ", three.begin(), three.begin()), "");
    EXPECT_EQ(stlutils::join("-", std::list<std::string>{"x"}), "x");
    // The iterators are swapped, so the end comes before the beginning. This must be refused,
    // since a loop stepping forward from there would leave the vector.
    EXPECT_THROW(stlutils::join(", ", three.end(), three.begin()), std::invalid_argument);

    EXPECT_EQ(ReplaceAll("aaa", "a", "aa"), "aaaaaa"); // replacement not searched again
    EXPECT_EQ(ReplaceAll("a.b.c", ".", ""), "abc");
    // An empty search text would match at every position, so it is treated as nothing to replace.
    EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
    std::string text = "say \"hi\"";
    // The result tells whether anything was replaced: true here, where both quotes are doubled,
    // and false below, where "zz" does not occur.
    EXPECT_TRUE(ReplaceAllInPlace(text, "\"", "\"\""));
    EXPECT_EQ(text, "say \"\"hi\"\"");
    EXPECT_FALSE(ReplaceAllInPlace(text, "zz", "y"));
}

TEST(StringUtils, SplitString)
{
    struct Case
    {
        const char* text;
        const char* delimiter;
        // Chooses between two ways of splitting. When true, the delimiter is matched as one string
        // and empty tokens are kept, though a leading delimiter adds none: ",a,,b," gives "a", "",
        // "b", "". When false, each character of the delimiter separates and empty tokens are
        // dropped, so " \t" splits at spaces as well as tabs.
        bool whole;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {",a,,b,", ",", true, {"a", "", "b", ""}},
        {",a,,b,", ",", false, {"a", "b"}},
        {"", ",", true, {""}},
        {"", ",", false, {}},
        {"  key \t value  ", " \t", false, {"key", "value"}},
        {"a::b::::c", "::", true, {"a", "b", "", "c"}},
        {"abc", "", true, {"abc"}}, // empty delimiter: no loop, one token
        {"abc", "", false, {"abc"}},
    };
    for (const auto& c : cases)
    {
        // The vector starts with an entry to show that SplitString appends; callers who reuse a
        // vector must clear it themselves.
        std::vector<std::string> tokens = {"kept"};
        SplitString(c.text, tokens, c.delimiter, c.whole);
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(tokens, expected) << '"' << c.text << "\" whole=" << c.whole;
    }
    // The text needs a named string that outlives the views, because they point into its buffer.
    const std::string source = "1..2.3";
    std::vector<std::string_view> views;
    // Without the last argument empty tokens are dropped, so the double dot yields three views and
    // not four. The "2" stands at offset 3, after "1..".
    SplitStringViews(source, views, ".");
    ASSERT_EQ(views.size(), 3u);
    EXPECT_EQ(views[1], "2");
    EXPECT_EQ(views[1].data(), source.data() + 3); // a view into the text
}

TEST(StringUtils, ReplaceVariablesWithValues)
{
    // The values are written with six significant digits, so precision is lost: 1/3 becomes
    // 0.333333 and 1234567 becomes 1.23457e+06.
    const std::map<std::string, double> values = {{"PW", 100.0}, {"W", 0.5}, {"X", 1.0 / 3.0}, {"BIG", 1234567.0}};
    EXPECT_EQ(ReplaceVariablesWithValues("W*2+X", values, {}), "0.5*2+0.333333");
    EXPECT_EQ(ReplaceVariablesWithValues("BIG", values, {}), "1.23457e+06");
    // Excluded names stay; plain substring replacement otherwise ("PW" contains "W").
    EXPECT_EQ(ReplaceVariablesWithValues("PW-W", values, {"PW"}), "P0.5-0.5");
    // The map type is open: a hashed map works too. A whole number prints without a decimal point,
    // so 3 gives "3".
    const std::unordered_map<std::string, double> hashed = {{"N", 3}};
    EXPECT_EQ(ReplaceVariablesWithValues("N+N", hashed, {}), "3+3");
}

TEST(StringUtils, SmallConversions)
{
    for (const char* yes : {"1.5", "-2", "1e3", "0"})
        EXPECT_TRUE(IsFloatString(yes)) << yes;
    // The whole text must be the number. Even a single space before or after it is refused, unlike
    // in the strtod-like readers further down.
    for (const char* no : {" 1.5", "1.5 ", "", "1.5x", "abc"})
        EXPECT_FALSE(IsFloatString(no)) << '"' << no << '"';

    EXPECT_EQ(HexToBytes("4142"), "AB");
    // An odd number of digits gives an empty result, not the bytes of the complete pairs.
    EXPECT_EQ(HexToBytes("414"), "");
    // The expected string is given its length because it holds a zero byte, at which construction
    // from a plain literal would stop.
    EXPECT_EQ(HexToBytes("ff00"), std::string("\xff\x00", 2));
    EXPECT_EQ(HexToBytes("4g"), std::string("\x04", 1)); // reading stops at the first non-digit
    // A pair that does not begin with a digit still produces a byte, with the value zero. The
    // minus sign counts as a non-digit too, so "-1" is not read as a negative number.
    EXPECT_EQ(HexToBytes("g4-1"), std::string("\x00\x00", 2));

    // Each "%" becomes one random lower-case hex digit and the other characters are copied. The
    // digits differ from run to run, so only the shape can be checked.
    const std::string id = GenerateRandomHexString("%%%%-%%%%-%%%%-%%%%");
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}"))) << id;
    EXPECT_EQ(GenerateRandomHexString("no marks"), "no marks");

    // The letter is changed only at the start of the text and when a colon and a slash of either
    // kind follow. A bare "c:" therefore stays as it is.
    const std::pair<std::string, std::string> drives[] = {
        {"c:\\x", "C:\\x"}, {"d:/x", "D:/x"}, {"c:", "c:"}, {"cx/y", "cx/y"}, {"/home/c:/", "/home/c:/"}};
    // The pair is copied on purpose, as the function changes its argument in place and the table
    // is const.
    for (auto [in, out] : drives)
    {
        UpperCaseDriveLetter(in);
        EXPECT_EQ(in, out);
    }
}

// The strtod-like readers take what strtod takes in the C locale and never
// throw; infinity and zero stand for numbers out of range as strtod gives them.
TEST(StringUtils, StrtodLikeReaders)
{
    struct Case
    {
        const char* text;
        double value;
        // Counts from the start of the text, so skipped blanks are included: two blanks and
        // "-2.5e1" make 8. A number out of range still counts in full, while a text without a
        // number gives 0.
        std::size_t consumed;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"0.5", 0.5, 3}, {"  -2.5e1x", -25.0, 8}, {"+.25f", 0.25, 4}, {"0x10", 16.0, 4},   {"abc", 0.0, 0},
        {"", 0.0, 0},    {"-", 0.0, 0},           {"1e400", inf, 5},  {"-1e400", -inf, 6}, {"1e-400", 0.0, 6},
        {"7,5", 7.0, 1}, {"--1", 0.0, 0},         {"+-1", 0.0, 0},
    };
    for (const Case& c : cases)
    {
        // The odd starting value proves that the count is written even when it is zero.
        std::size_t consumed = 99;
        EXPECT_EQ(ParseDoubleLikeStrtod(c.text, &consumed), c.value) << c.text;
        EXPECT_EQ(consumed, c.consumed) << c.text;
    }
    std::size_t consumed = 0;
    // 1e50 fits a double but not a float, so the float reader must apply its own range.
    EXPECT_EQ(ParseFloatLikeStrtof("1e50", &consumed), std::numeric_limits<float>::infinity());
    EXPECT_EQ(consumed, 4u);
    EXPECT_EQ(ParseFloatLikeStrtof("0.1"), 0.1f);
}

// The one reader of number texts (presets, colours, widget attributes): what
// strtof takes, the rest of the text ignored, nothing for no number or one
// beyond the float range; the same under a decimal-comma locale.
TEST(StringUtils, ReadLeadingFloatTakesTheLeadingNumberWhateverTheLocale)
{
    struct Case
    {
        const char* text;
        // Empty means no usable number. The written word "inf" gives infinity, but "1e50", which
        // would overflow to it, gives nothing; "1e-50" is refused likewise for being too small. In
        // "0x" no hex digit follows, so the number is just the "0".
        std::optional<float> value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"2.5", 2.5f},         {" \t-0.25dB", -0.25f}, {"+.5", 0.5f},          {"12 Hz", 12.0f},
        {"0x10", 16.0f},       {"0x", 0.0f},           {"1e3x", 1000.0f},      {"7,5", 7.0f},
        {"inf", inf},          {"abc", std::nullopt},  {"", std::nullopt},     {"-", std::nullopt},
        {"--1", std::nullopt}, {"+-1", std::nullopt},  {"1e50", std::nullopt}, {"1e-50", std::nullopt},
    };
    DecimalCommaNumeric comma;
    // The first pass runs with the decimal comma, if available, and the second after the switch to
    // "C". In both, "7,5" must read as 7, so the comma may not be taken as a decimal point.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const Case& c : cases)
            EXPECT_EQ(ReadLeadingFloat(c.text), c.value) << '"' << c.text << "\" pass " << pass;
        // NaN is unequal to itself, so it cannot be a row of the table and is checked apart.
        const std::optional<float> nan = ReadLeadingFloat("nan");
        ASSERT_TRUE(nan.has_value());
        EXPECT_TRUE(std::isnan(*nan));
        // Without such a locale the first pass has already run under "C", and a second one would
        // add nothing.
        if (!comma.Active())
        {
            std::cout << "no decimal-comma locale could be made: read under \"C\" only\n";
            break;
        }
        std::setlocale(LC_NUMERIC, "C");
    }
}

// A reader of plain decimals (slider texts) takes no "0x" and no infinity or
// NaN; the characters used let a caller refuse a number followed by more
// text. Under a decimal-comma locale too.
TEST(StringUtils, ReadLeadingFloatSyntaxOptionsAndCharactersUsed)
{
    struct Case
    {
        const char* text;
        NumberSyntax syntax;
        std::optional<float> value;
        std::size_t consumed;
    };
    const NumberSyntax all;
    // The first flag admits hexadecimal, the second infinity and NaN. With hexadecimal off, "0x10"
    // is not an error: the reader takes the "0" and reports one character used.
    const NumberSyntax decimal{false, false};
    const NumberSyntax finiteHex{true, false};
    const Case cases[] = {
        {" 2.5 dB", all, 2.5f, 4},          {" 2.5 dB", decimal, 2.5f, 4},        {"0x10", all, 16.0f, 4},
        {"0x10", decimal, 0.0f, 1},         {"0x10", finiteHex, 16.0f, 4},        {"-1e2", decimal, -100.0f, 4},
        {"inf", decimal, std::nullopt, 0},  {"-inf", finiteHex, std::nullopt, 0}, {"nan", decimal, std::nullopt, 0},
        {"1e50", decimal, std::nullopt, 0}, {"x", all, std::nullopt, 0},          {"", decimal, std::nullopt, 0},
    };
    DecimalCommaNumeric comma;
    for (int pass = 0; pass < 2; ++pass)
    {
        for (const Case& c : cases)
        {
            std::size_t consumed = 99;
            EXPECT_EQ(ReadLeadingFloat(c.text, c.syntax, &consumed), c.value) << '"' << c.text << "\" pass " << pass;
            // On failure the count is left untouched, so it must still be 99, whereas
            // ParseDoubleLikeStrtod writes 0. The zeros in the table's rows without a value are
            // therefore not compared.
            EXPECT_EQ(consumed, c.value ? c.consumed : 99u) << '"' << c.text << '"';
        }
        if (!comma.Active())
        {
            std::cout << "no decimal-comma locale could be made: read under \"C\" only\n";
            break;
        }
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST(NaturalLess, HumanOrder)
{
    // Runs of digits compare by value, so "item9" precedes "item10" although "9" is the greater
    // character. Letters compare without regard to case, so "a" precedes "B", which byte order
    // would reverse.
    const std::pair<const char*, const char*> less[] = {
        {"item9", "item10"}, {"Item2", "item3"}, {"a01", "a1"}, {"a100", "a19"},
        {"", "a"},           {"abc", "abcd"},    {"a", "B"},    {"x2y", "x10y"},
    };
    for (const auto& [a, b] : less)
    {
        EXPECT_TRUE(NaturalLess(a, b)) << a << " < " << b;
        // The reverse must be false as well, because std::sort has undefined behaviour with a
        // comparison that holds both ways.
        EXPECT_FALSE(NaturalLess(b, a)) << b << " !< " << a;
    }
    EXPECT_FALSE(NaturalLess("same", "same"));
    EXPECT_FALSE(NaturalLess("", ""));
    // Byte order would say true here; a difference in case alone does not make a name smaller.
    EXPECT_FALSE(NaturalLess("ABC", "abc"));

    std::vector<std::string> names = {"Preset 10", "preset 2", "Preset 1", "preset 02b"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return NaturalLess(a, b); });
    // Equal numbers spelt differently: the one with the leading zero first.
    EXPECT_EQ(names, (std::vector<std::string>{"Preset 1", "preset 02b", "preset 2", "Preset 10"}));
}

TEST(NaturalLess, HugeNumbersCountAsTheLargest)
{
    kyvtest::FreshLogger fresh;
    kyvtest::CoutCapture out;
    CLog::GetInstance()->SetLogInRelease(true, false);
    // The second number has more digits than a long long can hold. It is taken as the largest
    // value, so 5 still sorts before it, and the overflow is reported in the log.
    EXPECT_TRUE(NaturalLess("v5", "v99999999999999999999999"));
    EXPECT_NE(out.Text().find("Conversion from string to Long Long Int reached out of range."), std::string::npos);
}

TEST(Version, ParseAndCompare)
{
    // Missing parts and parts without a number count as 0, so "2.x.1" keeps its 1 in third place.
    // An empty part is skipped instead, which moves the 2 of "1..2" into second place. Text after
    // a number is ignored.
    const std::pair<const char*, Version> parsed[] = {
        {"2.5", {2, 5, 0}},  {"1.2.3.4", {1, 2, 3}},   {"2.x.1", {2, 0, 1}}, {"", {0, 0, 0}},
        {"1..2", {1, 2, 0}}, {" 3.-1.7b", {3, -1, 7}}, {"10", {10, 0, 0}},
    };
    for (const auto& [text, version] : parsed)
        EXPECT_EQ(ParseVersion(text), version) << text;

    const Version v211{2, 1, 1};
    EXPECT_TRUE(IsVersionLowerOrEqual(v211, {2, 1, 1}));
    EXPECT_TRUE(IsVersionLowerOrEqual(v211, {2, 2, 0}));
    EXPECT_FALSE(IsVersionLowerOrEqual(v211, {2, 1, 0}));
    // The first differing number decides: 2 is below 3, so the smaller numbers that follow do not
    // matter.
    EXPECT_TRUE(IsVersionLowerOrEqual(v211, {3, 0, 0}));
    EXPECT_FALSE(IsVersionLowerOrEqual(v211, {1, 9, 9}));
    EXPECT_TRUE(IsVersionStringLowerOrEqual(v211, "2.2"));
    // "2.1" is read as 2.1.0, which is below 2.1.1.
    EXPECT_FALSE(IsVersionStringLowerOrEqual(v211, "2.1"));
    EXPECT_EQ(v211.ToString(), "2.1.1");
}

TEST(Version, NoticesForOddVersions)
{
    kyvtest::FreshLogger fresh;
    kyvtest::CoutCapture out;
    CLog::GetInstance()->SetLogInRelease(true, false);
    // The level of this category has to admit notices before the parsing, as both expected
    // messages are looked for under it.
    CLog::GetInstance()->SetCategoryLevel("common", kLogNotice);
    ParseVersion("");
    ParseVersion("1.2.3.4");
    EXPECT_NE(out.Text().find("| Empty version\n"), std::string::npos);
    EXPECT_NE(out.Text().find("| Version provided with more than 3 numbers. Be careful, comparison is only performed "
                              "on the 3 first numbers\n"),
              std::string::npos);
}
