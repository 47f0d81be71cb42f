/*
 * Evaluates an expression while reading it, without building a tree. EvaluateWith makes a
 * short-lived parser and enters at ParseOr; each precedence level calls the next tighter one for
 * its operands and then loops over its own operators, down to ParsePrimary, which re-enters
 * ParseOr for brackets. The levels share the read position mPos: a method starts where the
 * previous one stopped, and a character that no level claims is left for EvaluateWith to reject.
 * Errors leave through Fail, which throws, so the levels pass back plain values and no status.
 */
#include "basictools/math/mapping/ArithmeticExpression.h"

#include "basictools/Exception.h"

#include <cmath>
#include <cstdint>

namespace
{

// NaN counts as false, because both comparisons fail for it; a plain test against zero would make
// it true.
bool IsTrue(double inValue)
{
    return inValue < 0.0 || inValue > 0.0;
}

double FromBool(bool inValue)
{
    return inValue ? 1.0 : 0.0;
}

bool IsDigit(int inChar)
{
    return inChar >= '0' && inChar <= '9';
}

// Quotient rounded toward minus infinity; huge or non-finite quotients are kept.
double FloorDivide(double inLeft, double inRight)
{
    const double quotient = inLeft / inRight;
    if (!(std::fabs(quotient) < 9223372036854775808.0))
        return quotient;
    double truncated = static_cast<double>(static_cast<std::int64_t>(quotient));
    if (quotient < 0.0 && truncated != quotient)
        truncated -= 1.0;
    return truncated;
}

// Counts nesting for the lifetime of one recursive step.
class NestingGuard
{
public:
    explicit NestingGuard(int& ioDepth) : mDepth(ioDepth) { ++mDepth; }
    // Runs when Fail throws as well, so the count stays balanced on every way out.
    ~NestingGuard() { --mDepth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& mDepth;
};

// Characters that end a bare name. Letters and '^' are not among them, so after a name those
// operators need a blank: "A ^ 2" is a power, while "A^2" is read as one name. After a number or a
// bracket no blank is needed.
constexpr std::string_view kDelimiters(" ()*/\\%+-<>=!&|${", 17);

} // namespace

double ArithmeticExpression::EvaluateWith(std::string_view inText, Lookup inLookup, const void* inTable)
{
    // The parser holds views of the text and the table, not copies, so both must live until the
    // evaluation returns.
    ArithmeticExpression expression(inText, inLookup, inTable);
    const double result = expression.ParseOr();
    // ParseOr has already skipped trailing blanks, so anything left is a real character, such as
    // the last bracket in "2)".
    if (expression.mPos < expression.mText.size())
        expression.Fail("Unknown character or missing operator");
    return result;
}

std::pair<std::string_view, std::size_t> ArithmeticExpression::NextToken(std::string_view inText)
{
    if (inText.find_first_of(kDelimiters) == std::string_view::npos)
        return {inText, inText.size()};
    if (inText.starts_with("${"))
    {
        const std::size_t close = inText.find('}', 2);
        if (close == std::string_view::npos)
            return {inText.substr(2), 2};
        const std::string_view token = inText.substr(2, close - 2);
        // The 3 stands for "${" and "}": "${abc}+1" gives the token "abc" and consumes 6
        // characters.
        return {token, token.size() + 3};
    }
    std::size_t from = 0;
    while (true)
    {
        const std::size_t delimiter = inText.find_first_of(kDelimiters, from);
        if (delimiter == std::string_view::npos)
            return {inText, inText.size()};
        // A delimiter at the very start gives an empty token, which ParseConstant reports as a
        // missing operand.
        if (inText[delimiter] != '$' && inText[delimiter] != '{')
            return {inText.substr(0, delimiter), delimiter};
        // A ${...} or {...} group belongs to the name.
        const std::size_t close = inText.find('}', delimiter);
        // Resumes after the group, so "a${b}c+1" gives "a${b}c". With no closing brace it steps
        // over one character, which keeps the loop moving forward.
        from = close == std::string_view::npos ? delimiter + 1 : close + 1;
    }
}

std::string ArithmeticExpression::FormatErrorPosition(std::string_view inMessage) const
{
    std::string text;
    text.reserve(inMessage.size() + 2 * mText.size() + 24);
    text.append(inMessage);
    text.append(" in expression:\n");
    text.append(mText);
    text.push_back('\n');
    // Indents by the read position, so the caret stands under the character at mPos, or just past
    // the text when the end was reached.
    text.append(mPos, ' ');
    text.append("^\n");
    return text;
}

void ArithmeticExpression::Fail(std::string_view inMessage) const
{
    KYV_THROW(FormatErrorPosition(inMessage));
}

void ArithmeticExpression::SkipBlanks()
{
    while (mPos < mText.size() && mText[mPos] == ' ')
        ++mPos;
}

int ArithmeticExpression::Peek()
{
    SkipBlanks();
    // The unsigned cast keeps bytes above 127 positive; as a negative char, one of them could be
    // taken for the -1 that marks the end.
    return mPos < mText.size() ? static_cast<unsigned char>(mText[mPos]) : -1;
}

// Called once the first character has been seen, which commits to this operator: anything but the
// rest of it is an error. Blanks may stand between the characters, so "= =" reads as "==".
void ArithmeticExpression::ParseOperator(std::string_view inOperator)
{
    SkipBlanks();
    const std::size_t begin = mPos;
    for (std::size_t i = 0; i < inOperator.size(); ++i)
    {
        SkipBlanks();
        if (mPos >= mText.size() || mText[mPos] != inOperator[i])
        {
            std::string seen;
            if (i == 0)
                seen = std::string(mText.substr(mPos, 1));
            else
                seen = std::string(mText.substr(begin, mPos - begin));
            Fail("Unknown operator '" + seen + "', did you mean '" + std::string(inOperator) + "' ?");
        }
        ++mPos;
    }
}

// With no operator present the operand passes through unchanged: "5" stays 5, but "5 or 0" becomes
// 1.
double ArithmeticExpression::ParseLogical(double (ArithmeticExpression::*inNext)(), std::string_view inWord,
                                          std::string_view inSymbol, bool inBoth)
{
    double value = (this->*inNext)();
    while (true)
    {
        const int c = Peek();
        if (c == inWord[0])
            ParseOperator(inWord);
        else if (c == inSymbol[0])
            ParseOperator(inSymbol);
        else
            return value;
        // The right side is parsed before the values are combined, since parsing is what moves
        // mPos past it. Placed behind a C++ short circuit, its text could stay unread.
        const bool right = IsTrue((this->*inNext)());
        value = FromBool(inBoth ? IsTrue(value) && right : IsTrue(value) || right);
    }
}

double ArithmeticExpression::ParseOr()
{
    return ParseLogical(&ArithmeticExpression::ParseAnd, "or", "||", false);
}

double ArithmeticExpression::ParseAnd()
{
    // Operands come from the equality level, so "1 or 0 and 0" groups as 1 or (0 and 0) and gives
    // 1.
    return ParseLogical(&ArithmeticExpression::ParseEquality, "and", "&&", true);
}

double ArithmeticExpression::ParseEquality()
{
    double value = ParseRelational();
    while (true)
    {
        bool equal = true;
        switch (Peek())
        {
            case '=':
                ParseOperator("==");
                break;
            case 'e':
                ParseOperator("eq");
                break;
            case '!':
                ParseOperator("!=");
                equal = false;
                break;
            case 'n':
                ParseOperator("ne");
                equal = false;
                break;
            default:
                return value;
        }
        const double right = ParseRelational();
        // NaN compares equal to everything here: neither less nor greater.
        const bool same = !(value < right) && !(value > right);
        // For "2 != 3" both flags are false, so they match and the result is 1. The result is the
        // next left operand: "3 == 3 == 1" compares 1 with 1.
        value = FromBool(same == equal);
    }
}

// Comparisons chain on their 0 or 1 results, not as ranges: "3 > 2 > 1" becomes 1 > 1 and gives 0.
double ArithmeticExpression::ParseRelational()
{
    double value = ParseSum();
    while (true)
    {
        const int first = Peek();
        if (first != '<' && first != '>' && first != 'l' && first != 'g')
            return value;
        ++mPos;
        const bool less = first == '<' || first == 'l';
        bool orEqual = false;
        SkipBlanks();
        const int next = mPos < mText.size() ? static_cast<unsigned char>(mText[mPos]) : -1;
        // Tested before the letter forms, so '=' completes 'l' and 'g' as well as '<' and '>'. A
        // bare '<' or '>' consumes nothing more, while a letter must be followed by a second
        // character.
        if (next == '=')
        {
            orEqual = true;
            ++mPos;
        }
        else if (first == 'l' || first == 'g')
        {
            if (next == 'e')
                orEqual = true;
            else if (next != 't')
            {
                std::string seen(1, static_cast<char>(first));
                if (next >= 0)
                    seen.push_back(static_cast<char>(next));
                Fail("Unknown operator '" + seen + "', did you mean " + (less ? "'lt' or 'le'" : "'gt' or 'ge'") +
                     " ?");
            }
            ++mPos;
        }
        const double right = ParseSum();
        if (less)
            value = FromBool(orEqual ? value <= right : value < right);
        else
            value = FromBool(orEqual ? value >= right : value > right);
    }
}

double ArithmeticExpression::ParseSum()
{
    double value = ParseProduct();
    while (true)
    {
        const int c = Peek();
        if (c != '+' && c != '-')
            return value;
        ++mPos;
        const double right = ParseProduct();
        // Folding into value as it goes makes the level left-associative: 10 - 4 - 3 is 3, not 9.
        value = c == '+' ? value + right : value - right;
    }
}

// Power has no higher rank than the product: "2 * 3 ^ 2" is (2 * 3) ^ 2 = 36. Signs belong to the
// operand, so "-2 ^ 2" is 4.
double ArithmeticExpression::ParseProduct()
{
    double value = ParsePrimary();
    while (true)
    {
        const int c = Peek();
        if (c != '*' && c != '/' && c != '%' && c != '\\' && c != '^' && c != 'M' && c != 'm')
            return value;
        ++mPos;
        const double right = ParsePrimary();
        switch (c)
        {
            case '*':
                value = value * right;
                break;
            case '/':
                value = value / right;
                break;
            case '%':
                value = std::fmod(value, right);
                break;
            case '\\':
                value = FloorDivide(value, right);
                break;
            case '^':
                value = std::pow(value, right);
                break;
            case 'M':
                // When either side is NaN the comparison is false and the left value stays; the
                // minimum below behaves the same way.
                value = value < right ? right : value;
                break;
            default:
                value = right < value ? right : value;
                break;
        }
    }
}

double ArithmeticExpression::ParsePrimary()
{
    // Brackets, '!' and '-' all recurse through here, so this one counter bounds the whole
    // recursion. A leading '+' loops instead and adds no depth.
    NestingGuard guard(mDepth);
    if (mDepth > kMaxNesting)
        Fail("Expression nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
    while (true)
    {
        const int c = Peek();
        if (c < 0)
            Fail("Unexpected end");
        switch (c)
        {
            case '!':
                ++mPos;
                // Negates just the next operand: "!A == 0" means (!A) == 0.
                return FromBool(!IsTrue(ParsePrimary()));
            case '(':
            {
                ++mPos;
                const double value = ParseOr();
                if (Peek() != ')')
                    Fail("Mismatched parentheses");
                ++mPos;
                return value;
            }
            case '+':
                ++mPos;
                continue;
            case '-':
                ++mPos;
                return -ParsePrimary();
            default:
                break;
        }
        if (IsDigit(c) || c == '.')
            return ParseNumber();
        const std::string_view rest = mText.substr(mPos);
        // Tested before constants, because NextToken would stop at the bracket and look up the
        // name "count". The bracket must follow directly.
        if (rest.size() >= 6 && rest.starts_with("count("))
        {
            const std::size_t close = rest.find(')', 6);
            if (close == std::string_view::npos)
                Fail("Mismatched parentheses for count().");
            const std::string_view arguments = rest.substr(6, close - 6);
            std::size_t commas = 0;
            for (const char a : arguments)
                commas += a == ',' ? 1 : 0;
            mPos += close + 1;
            // Counts commas without looking up the arguments: "count(a,b,c)" has two and gives 3,
            // while "count()" gives 0.
            return arguments.empty() ? 0.0 : 1.0 + static_cast<double>(commas);
        }
        return ParseConstant();
    }
}

double ArithmeticExpression::ParseNumber()
{
    double value = 0.0;
    while (true)
    {
        // Blanks inside a number are skipped, so "1 000" reads as 1000.
        SkipBlanks();
        if (mPos >= mText.size() || !IsDigit(mText[mPos]))
            break;
        value = value * 10.0 + (mText[mPos] - '0');
        ++mPos;
    }
    SkipBlanks();
    if (mPos < mText.size() && mText[mPos] == '.')
    {
        ++mPos;
        double scale = 0.1;
        while (true)
        {
            SkipBlanks();
            if (mPos >= mText.size() || !IsDigit(mText[mPos]))
                break;
            // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and then 5 * 0.01.
            value += (mText[mPos] - '0') * scale;
            scale *= 0.1;
            ++mPos;
        }
    }
    return value;
}

double ArithmeticExpression::ParseConstant()
{
    SkipBlanks();
    const auto [token, consumed] = NextToken(mText.substr(mPos));
    if (token.empty())
        Fail("Missing operand");
    const double* value = mLookup(mTable, token);
    if (value == nullptr)
        Fail("Unknown constant: " + std::string(token));
    // Advances after a successful lookup, so the caret of an unknown name points at its first
    // character.
    mPos += consumed;
    return *value;
}
