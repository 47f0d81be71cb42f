// Arithmetic expressions over named constants, as used in numeric attributes of
// the description, GUI and actions files: "N * 2", "(A + 1) M 4", "X ge 3 and Y".
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

// Named numbers that expressions refer to (looked up by exact name).
class ConstantTable
{
public:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view inText) const noexcept { return std::hash<std::string_view>{}(inText); }
    };
    using Map = std::unordered_map<std::string, double, Hash, std::equal_to<>>;

    ConstantTable() = default;
    ConstantTable(std::initializer_list<std::pair<const std::string, double>> inValues) : mValues(inValues) {}

    // Inserts the constant when the name is absent; returns whether it inserted
    // (an existing value is left unchanged).
    bool Set(std::string_view inName, double inValue)
    {
        return mValues.try_emplace(std::string(inName), inValue).second;
    }
    // The value of a constant, or null.
    const double* Find(std::string_view inName) const
    {
        const auto it = mValues.find(inName);
        return it == mValues.end() ? nullptr : &it->second;
    }
    bool Contains(std::string_view inName) const { return Find(inName) != nullptr; }
    // Inserts the constant or overwrites its value.
    void Assign(std::string_view inName, double inValue)
    {
        if (const auto it = mValues.find(inName); it != mValues.end())
            it->second = inValue;
        else
            mValues.emplace(std::string(inName), inValue);
    }
    // Removes the constant; false when there was none.
    bool Erase(std::string_view inName)
    {
        const auto it = mValues.find(inName);
        if (it == mValues.end())
            return false;
        mValues.erase(it);
        return true;
    }
    std::size_t Size() const { return mValues.size(); }
    bool Empty() const { return mValues.empty(); }
    void Clear() { mValues.clear(); }

    Map::const_iterator begin() const { return mValues.begin(); }
    Map::const_iterator end() const { return mValues.end(); }

private:
    Map mValues;
};

// One-pass recursive-descent evaluator working directly on the characters.
// Precedence, lowest first: or/||, and/&&, ==/!=/eq/ne, </<=/>/>=/lt/le/gt/ge,
// + -, then * / % \ (floor division) ^ (power) M (max) m (min), all
// left-associative; prefixes ! - +, brackets, count(a,b,...), numbers without
// sign or exponent, and constant names (bare or as ${name}). Only the blank is
// white space. Every error throws Vorlake::CException with the expression and a
// caret under the position where reading stopped.
class ArithmeticExpression
{
public:
    // Deeper nesting of brackets and prefixes than this is refused with an error
    // instead of exhausting the stack.
    static constexpr int kMaxNesting = 128;

    // Evaluates the whole text against a constants table: ConstantTable, or any
    // map-like table of name -> double (std::map, std::unordered_map).
    template <class Table>
    static double Evaluate(std::string_view inText, const Table& inConstants)
    {
        return EvaluateWith(inText, &LookupIn<Table>, &inConstants);
    }

    // The constant name at the start of a text as the evaluator reads it, and the
    // number of characters it consumes. A name is valid for a new constant when
    // the token consumes all of it.
    static std::pair<std::string_view, std::size_t> NextToken(std::string_view inText);

    // The error text with the expression and the caret line:
    // message + " in expression:\n" + text + "\n" + blanks + "^\n".
    std::string FormatErrorPosition(std::string_view inMessage) const;

private:
    using Lookup = const double* (*)(const void* inTable, std::string_view inName);

    template <class Table>
    static const double* LookupIn(const void* inTable, std::string_view inName)
    {
        const Table& table = *static_cast<const Table*>(inTable);
        if constexpr (requires { table.Find(inName); })
            return table.Find(inName);
        else
        {
            const auto it = table.find(std::string(inName));
            return it == table.end() ? nullptr : &it->second;
        }
    }

    static double EvaluateWith(std::string_view inText, Lookup inLookup, const void* inTable);

    ArithmeticExpression(std::string_view inText, Lookup inLookup, const void* inTable)
        : mText(inText), mLookup(inLookup), mTable(inTable)
    {
    }

    double ParseOr();
    // One "or"/"and" level: word and symbol forms; both operands are always evaluated.
    double ParseLogical(double (ArithmeticExpression::*inNext)(), std::string_view inWord, std::string_view inSymbol,
                        bool inBoth);
    double ParseAnd();
    double ParseEquality();
    double ParseRelational();
    double ParseSum();
    double ParseProduct();
    double ParsePrimary();
    double ParseNumber();
    double ParseConstant();
    void ParseOperator(std::string_view inOperator);

    void SkipBlanks();
    // The next non-blank character (blanks are consumed), or -1 at the end.
    int Peek();
    [[noreturn]] void Fail(std::string_view inMessage) const;

    std::string_view mText;
    std::size_t mPos = 0;
    int mDepth = 0;
    Lookup mLookup;
    const void* mTable;
};
