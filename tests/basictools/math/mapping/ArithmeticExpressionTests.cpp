/*
 * Checks the expression evaluator by tables of texts with the value or the error that each must
 * give. Constants are looked up by name in a table passed with each call, either a ConstantTable
 * or an ordered map. A text that cannot be evaluated throws, and the message repeats it with a
 * caret under the place of the error, so offsets are tested as strictly as wording. Reading names,
 * the nesting limit and the table's rule for duplicates have tests of their own.
 */
#include "basictools/math/mapping/ArithmeticExpression.h"

#include "../../XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>

using xmltest::MessageOf;

namespace
{

// Built on the first call and then shared as a const object. Several names are chosen to be
// mistaken for operators: XorY contains "or", minus begins with the operator m, and a is also the
// start of "and".
const ConstantTable& Constants()
{
    static const ConstantTable table{{"N", 4.0},      {"a", 1.0},    {"b", 0.0},     {"X", 2.5},
                                     {"A${B}C", 7.0}, {"XorY", 3.0}, {"minus", -1.0}};
    return table;
}

TEST(ArithmeticExpression, EvaluatesByPrecedenceAndAssociativity)
{
    struct Case
    {
        const char* text;
        double expected;
    };
    // Some results depend on a single rule. 2^3^2 is 64 because it groups from the left, and -2^2
    // is 4 because the sign binds tighter. M and m take the larger and the smaller value, and 2 *
    // 3 M 4 is 6 and not 8 as the product goes first. The backslash rounds down, so -7 gives -4,
    // while % keeps the sign of the left side. Blanks inside a number are ignored, and count()
    // counts arguments without looking them up: x is not in the table.
    const Case cases[] = {
        {"1 + 2 * 3", 7}, {"(1 + 2) * 3", 9},  {"10 - 4 - 3", 3}, {"2^3^2", 64},       {"-2^2", 4},
        {"7 M 3 m 5", 5}, {"2 * 3 M 4", 6},    {"1 < 2 < 3", 1},  {"3 == 3", 1},       {"3 eq 3.0", 1},
        {"3 != 3", 0},    {"3 ne 4", 1},       {"2 le 1", 0},     {"2 ge 2", 1},       {"2 lt 3", 1},
        {"2 gt 3", 0},    {"2 < = 2", 1},      {"3 >= 4", 0},     {"1 | | 0", 1},      {"1 && 0", 0},
        {"a and b", 0},   {"a or b", 1},       {"!0", 1},         {"!!5", 1},          {"--3", 3},
        {"+-+2", -2},     {"7 \\ 2", 3},       {"-7 \\ 2", -4},   {"-8 \\ 2", -4},     {"-7 % 2", -1},
        {"7 / 2", 3.5},   {"1 2", 12},         {"1 . 5", 1.5},    {".5", 0.5},         {"5.", 5},
        {"count()", 0},   {"count(a,b,c)", 3}, {"count( )", 1},   {"count(x) + 1", 2}, {"${N}*2", 8},
        {"N*2", 8},       {"A${B}C + 1", 8},   {"XorY", 3},       {"X * minus", -2.5}, {"  1  +  1  ", 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ArithmeticExpression::Evaluate(c.text, Constants()), c.expected);
    }
}

TEST(ArithmeticExpression, ArithmeticFaultsFollowFloatingPoint)
{
    EXPECT_TRUE(std::isinf(ArithmeticExpression::Evaluate("1 / 0", Constants())));
    EXPECT_TRUE(std::isnan(ArithmeticExpression::Evaluate("5 % 0", Constants())));
    // NaN is false and equal to anything.
    const std::map<std::string, double> nan{{"nan", std::numeric_limits<double>::quiet_NaN()}};
    EXPECT_EQ(ArithmeticExpression::Evaluate("!nan", nan), 1.0);
    EXPECT_EQ(ArithmeticExpression::Evaluate("nan == 3", nan), 1.0);
    // Huge floor quotients are left as they are.
    EXPECT_EQ(ArithmeticExpression::Evaluate("1 / 0 \\ 1", Constants()), std::numeric_limits<double>::infinity());
}

TEST(ArithmeticExpression, WorksWithOrderedMaps)
{
    const std::map<std::string, double> table{{"W", 3.0}};
    EXPECT_EQ(ArithmeticExpression::Evaluate("W * W", table), 9.0);
    EXPECT_EQ(MessageOf([&] { ArithmeticExpression::Evaluate("Q", table); }),
              "Unknown constant: Q in expression:\nQ\n^\n");
}

TEST(ArithmeticExpression, ErrorsShowTheMessageAndACaret)
{
    struct Case
    {
        const char* text;
        const char* message;
        std::size_t caret;
    };
    // The caret often stands behind the characters that were read: in "3 = 3" the two characters
    // "= " start at 2, so it stands at 4. For "2 lx 1" it points at the x, and for count() at the
    // start of the call. Only the space is a blank: a tab after a number is unknown, and after N
    // it becomes part of the name.
    const Case cases[] = {
        {"", "Unexpected end", 0},
        {"   ", "Unexpected end", 3},
        {"1 +", "Unexpected end", 3},
        {"1.2.3", "Unknown character or missing operator", 3},
        {"3 = 3", "Unknown operator '= ', did you mean '==' ?", 4},
        {"3 =", "Unknown operator '=', did you mean '==' ?", 3},
        {"1e5", "Unknown operator 'e', did you mean 'eq' ?", 2},
        {"1 a 0", "Unknown operator 'a ', did you mean 'and' ?", 4},
        {"1 an 0", "Unknown operator 'an ', did you mean 'and' ?", 5},
        {"2 lx 1", "Unknown operator 'lx', did you mean 'lt' or 'le' ?", 3},
        {"2 g", "Unknown operator 'g', did you mean 'gt' or 'ge' ?", 3},
        {"(1+2", "Mismatched parentheses", 4},
        {"1+2)", "Unknown character or missing operator", 3},
        {"count(a", "Mismatched parentheses for count().", 0},
        {"1 + )", "Missing operand", 4},
        {"N + Q", "Unknown constant: Q", 4},
        {"${N", "Unknown character or missing operator", 2},
        {"1\t+ 1", "Unknown character or missing operator", 1},
        {"N\t", "Unknown constant: N\t", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string expected =
            std::string(c.message) + " in expression:\n" + c.text + "\n" + std::string(c.caret, ' ') + "^\n";
        EXPECT_EQ(MessageOf([&] { ArithmeticExpression::Evaluate(c.text, Constants()); }), expected);
    }
}

TEST(ArithmeticExpression, DeepNestingIsRefusedWithAnError)
{
    const int limit = ArithmeticExpression::kMaxNesting;
    const std::string fits = std::string(limit - 1, '(') + "1" + std::string(limit - 1, ')');
    EXPECT_EQ(ArithmeticExpression::Evaluate(fits, Constants()), 1.0);

    // Parentheses, minus signs and negations each cost a level, so each kind alone must run into
    // the limit before the stack does.
    const std::string nested = std::string(100000, '(') + "1" + std::string(100000, ')');
    const std::string negated = std::string(100000, '-') + "1";
    const std::string notted = std::string(100000, '!') + "1";
    for (const std::string* text : {&nested, &negated, &notted})
    {
        const std::string message = MessageOf([&] { ArithmeticExpression::Evaluate(*text, Constants()); });
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix. The output is cut to 80 characters because the expression is very long.
        EXPECT_EQ(message.rfind("Expression nested too deeply (more than " + std::to_string(limit) + " levels)", 0), 0u)
            << message.substr(0, 80);
    }
    // Any number of leading pluses costs no depth.
    EXPECT_EQ(ArithmeticExpression::Evaluate(std::string(100000, '+') + "1", Constants()), 1.0);
}

TEST(ArithmeticExpression, NextTokenReadsConstantNames)
{
    struct Case
    {
        const char* text;
        const char* token;
        std::size_t consumed;
    };
    // The count may exceed the token's length, since it covers the wrapper: ${N} takes 4
    // characters for the name N. Braces inside a name belong to it, as do dots and colons, while
    // an operator ends it. Text that does not start with a name gives an empty token and a count
    // of 0.
    const Case cases[] = {
        {"N", "N", 1},
        {"N*2", "N", 1},
        {"${N}*2", "N", 4},
        {"${N", "N", 2},
        {"A${B}C", "A${B}C", 6},
        {"A${B}C+1", "A${B}C", 6},
        {"A{B", "A{B", 3},
        {"XorY and", "XorY", 4},
        {"name.with:colon", "name.with:colon", 15},
        {"-x", "", 0},
        {"", "", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        const auto [token, consumed] = ArithmeticExpression::NextToken(c.text);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(ArithmeticExpression, ConstantTableKeepsTheFirstValue)
{
    ConstantTable table;
    EXPECT_TRUE(table.Set("K", 1.0));
    // A second value for the same name is refused with false and the first one stays, so the order
    // in which constants are set matters. Names are case-sensitive, and an unknown one gives a
    // null pointer.
    EXPECT_FALSE(table.Set("K", 2.0));
    ASSERT_NE(table.Find("K"), nullptr);
    EXPECT_EQ(*table.Find("K"), 1.0);
    EXPECT_EQ(table.Find("k"), nullptr);
    EXPECT_EQ(table.Size(), 1u);
}

} // namespace
