/*
 * Expands a <for> element into loop variables and runs them in lockstep. ExpandForNode checks the
 * attributes and builds one ForLoopSource per variable; RunForLoop then advances them all before
 * each call of the body. The current value is passed on through the shared constants: Advance sets
 * them and Finish removes them. An empty mCurrent marks a variable that has not started, so the
 * sources are good for one run only.
 */
#include "DeclarativeUI/ForLoop.h"

#include "DeclarativeUI/XMLUtils.h"

#include <cctype>
#include <cstdlib>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

namespace
{
bool IsLetter(const std::string& inText)
{
    return inText.size() == 1 && std::isalpha(static_cast<unsigned char>(inText[0])) != 0;
}

// One value with another character turns the whole list into text: "1,2,x" defines string
// constants only, and so does "1e3".
bool IsNumericText(const std::vector<std::string>& inValues)
{
    for (const std::string& value : inValues)
        for (const char c : value)
            if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.'))
                return false;
    return true;
}
} // namespace

void ForLoopSource::SetConstants(BasicShared& ioShared, bool inUpdateDoubles)
{
    // Overwrites without a check for an existing constant, because the first step in Advance has
    // already claimed the name.
    ioShared.mStringConstants[mName] = mCurrent;
    if (inUpdateDoubles && mNumeric)
        ioShared.mDoubleConstants.Assign(mName, ParseDoubleLikeStod(mCurrent));
}

void ForLoopSource::Finish(BasicShared& ioShared, bool inUpdateDoubles)
{
    // RunForLoop calls this for all sources, including those that Advance has already finished.
    // The flag makes the second call do nothing, so it can't erase a constant defined under the
    // same name since then.
    if (mFinished)
        return;
    mFinished = true;
    // Never started: the names may belong to constants of someone else.
    if (mCurrent.empty())
        return;
    // The caller must pass the same inUpdateDoubles as to Advance, or a numeric variable would
    // leave its double constant behind.
    ioShared.mStringConstants.erase(mName);
    if (inUpdateDoubles && mNumeric)
        ioShared.mDoubleConstants.Erase(mName);
}

bool ForLoopSource::Advance(BasicShared& ioShared, bool inUpdateDoubles)
{
    // A range ends when the text of its current value equals mLast. Both are written by
    // std::to_string for numbers, so equal numbers have equal text.
    if (mFinished || (IsList() ? mPosition == mValues.size() : (!mCurrent.empty() && mCurrent == mLast)))
    {
        Finish(ioShared, inUpdateDoubles);
        return false;
    }
    if (mCurrent.empty())
    {
        mCurrent = mFirst;
        // A loop variable may not reuse the name of a constant in force.
        ioShared.AddStringConstant(mName, mCurrent, false);
        if (inUpdateDoubles && mNumeric)
            ioShared.AddDoubleConstant(mName, ParseDoubleLikeStod(mCurrent), false);
    }
    else if (IsList())
    {
        if (++mPosition == mValues.size())
        {
            Finish(ioShared, inUpdateDoubles);
            return false;
        }
        mCurrent = mValues[mPosition];
        SetConstants(ioShared, inUpdateDoubles);
    }
    else
    {
        const int step = mDescending ? -mStep : mStep;
        if (mNumeric)
            mCurrent = std::to_string(ParseIntLikeStoi(mCurrent) + step);
        else
            mCurrent[0] = static_cast<char>(mCurrent[0] + step);
        SetConstants(ioShared, inUpdateDoubles);
    }
    // Only an exclusive range gets past this line, on reaching its end value: 1 to 4 gives 1, 2
    // and 3, and the step to 4 ends the loop. Lists keep mInclusive at true.
    if (mInclusive || mCurrent != mLast)
        return true;
    Finish(ioShared, inUpdateDoubles);
    return false;
}

namespace XMLUtils
{

namespace
{
std::string Suffixed(const char* inName, const std::string& inSuffix)
{
    return inName + inSuffix;
}

// Reads one range variable; returns its number of values.
std::size_t ReadRange(const XmlNode* inNode, BasicShared& ioShared, const std::string& inSuffix,
                      ForLoopSource& ioSource)
{
    const std::string srcName = Suffixed("src", inSuffix);
    const std::string fromName = Suffixed("from", inSuffix);
    const std::string toName = Suffixed("to", inSuffix);
    const std::string incName = Suffixed("inc", inSuffix);
    const XmlAttribute* from = FindXmlAttribute(inNode, fromName);
    const XmlAttribute* to = FindXmlAttribute(inNode, toName);
    if (from == nullptr || to == nullptr)
        KYV_THROW("<for>: ", srcName, " needs '", fromName, "' and '", toName, "', or '", Suffixed("in", inSuffix),
                  "'.");
    // This attribute has no number suffix, so one setting holds for all ranges of the loop.
    if (const XmlAttribute* inclusive = FindXmlAttribute(inNode, "inclusive"))
        ioSource.mInclusive = GetBoolAttributeWithConstants(inclusive, XmlName(inNode), ioShared.mDoubleConstants);
    ioSource.mStep = GetAttributeWithMax<int>(incName, inNode, nullptr, 1, ioShared.mDoubleConstants);
    // A step of 0 or below would never reach the end of the range.
    if (ioSource.mStep < 1)
        KYV_THROW("<for>: ", incName, " of ", srcName, " must be 1 or more, not ", ioSource.mStep, ".");

    const std::string fromText(XmlValue(from));
    const std::string toText(XmlValue(to));
    long long first = 0;
    long long last = 0;
    // Two single letters are taken as characters, not as names of constants. The end follows the
    // case of the start, so "C" to "a" runs C, B, A.
    if (IsLetter(fromText) && IsLetter(toText))
    {
        const bool upper = std::isupper(static_cast<unsigned char>(fromText[0])) != 0;
        const char lastLetter = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(toText[0]))
                                                        : std::tolower(static_cast<unsigned char>(toText[0])));
        ioSource.mFirst = fromText;
        ioSource.mLast = std::string(1, lastLetter);
        ioSource.mNumeric = false;
        first = fromText[0];
        last = lastLetter;
    }
    else
    {
        first = TruncateToInt(fromName, ArithmeticExpression::Evaluate(fromText, ioShared.mDoubleConstants));
        last = TruncateToInt(toName, ArithmeticExpression::Evaluate(toText, ioShared.mDoubleConstants));
        ioSource.mFirst = std::to_string(first);
        ioSource.mLast = std::to_string(last);
        ioSource.mNumeric = true;
    }
    ioSource.mDescending = first > last;
    // The bounds are held as long long because their distance can exceed an int: -2000000000 to
    // 2000000000 is 4000000000 apart. For 5 to 1 with step 2 the distance is 4, which gives 4 / 2
    // + 1 = 3 values.
    const long long distance = std::llabs(last - first);
    // The loop ends when it meets the last value exactly.
    if (distance % ioSource.mStep != 0)
        KYV_THROW("<for>: the range of ", srcName, " from ", ioSource.mFirst, " to ", ioSource.mLast,
                  " is not a multiple of its step ", ioSource.mStep, ".");
    // An exclusive range produces one value fewer than an inclusive one.
    const auto values = static_cast<std::size_t>(distance / ioSource.mStep) + (ioSource.mInclusive ? 1 : 0);
    // Each value builds its elements: a range of millions exhausts the memory
    // long before it ends (a digit slipped into a file is enough).
    if (values > kMaxForLoopValues)
        KYV_THROW("<for>: the range of ", srcName, " from ", ioSource.mFirst, " to ", ioSource.mLast, " gives ", values,
                  " values, more than the ", kMaxForLoopValues, " a loop may have.");
    return values;
}
} // namespace

std::vector<ForLoopSource> ExpandForNode(const XmlNode* inForNode, BasicShared& ioShared)
{
    std::vector<ForLoopSource> sources;
    std::size_t count = 0;
    // Numbering must have no gaps: with src, src2 and src4, the search stops at the missing src3
    // and src4 is not read.
    for (int n = 1;; ++n)
    {
        const std::string suffix = n == 1 ? std::string() : std::to_string(n);
        const std::string srcName = Suffixed("src", suffix);
        const XmlAttribute* src = FindXmlAttribute(inForNode, srcName);
        if (src == nullptr)
            break;
        ForLoopSource source;
        source.mName = std::string(XmlValue(src));
        std::size_t values = 0;
        const std::string inName = Suffixed("in", suffix);
        if (const XmlAttribute* in = FindXmlAttribute(inForNode, inName))
        {
            const std::string fromName = Suffixed("from", suffix);
            const std::string toName = Suffixed("to", suffix);
            if (FindXmlAttribute(inForNode, fromName) != nullptr || FindXmlAttribute(inForNode, toName) != nullptr)
                KYV_THROW("<for>: ", srcName, " can't have both '", inName, "' and '", fromName, "'/'", toName,
                          "' for the same src.");
            // Expansion comes before the split, so commas brought in by a constant separate values
            // too.
            const std::string text = ioShared.ExpandConstants(ioShared.ExpandBase(std::string(XmlValue(in))));
            SplitString(text, source.mValues, ",", false);
            // Without a value there is no first one to start from.
            if (source.mValues.empty())
                KYV_THROW("<for>: ", inName, " of ", srcName, " gives no value.");
            source.mFirst = source.mValues.front();
            source.mLast = source.mValues.back();
            source.mNumeric = IsNumericText(source.mValues);
            values = source.mValues.size();
        }
        else
            values = ReadRange(inForNode, ioShared, suffix, source);
        // Equal counts make the variables end in the same round, so 1 to 3 can run beside a list
        // of three values.
        if (count > 0 && values != count)
            KYV_THROW("<for>: All src must have the same number of values (", values, " values for ", source.mName,
                      " conflicts with ", count, " for previous srcs.");
        if (count == 0)
            count = values;
        sources.push_back(std::move(source));
    }
    if (sources.empty())
        KYV_THROW("<for>: requires at least one src.");
    // The counter runs from 1 to the common number of values, so it can only be built once all the
    // other variables are known.
    if (const XmlAttribute* index = FindXmlAttribute(inForNode, "index"))
    {
        ForLoopSource counter;
        counter.mName = ioShared.ExpandBase(std::string(XmlValue(index)));
        counter.mFirst = "1";
        counter.mLast = std::to_string(count);
        counter.mNumeric = true;
        sources.push_back(std::move(counter));
    }
    return sources;
}

void RunForLoop(std::vector<ForLoopSource>& ioSources, BasicShared& ioShared, bool inUpdateDoubles,
                const std::function<bool()>& inBody)
{
    for (;;)
    {
        bool ended = false;
        // The |= evaluates Advance for each source even when ended is already true. Three values
        // take four rounds of Advance and three calls of the body; the fourth round finds the end.
        for (ForLoopSource& source : ioSources)
            ended |= !source.Advance(ioShared, inUpdateDoubles);
        if (ended || !inBody())
            break;
    }
    // When the body stops the loop early, the sources are still in mid-range and their constants
    // are in force until this removes them.
    for (ForLoopSource& source : ioSources)
        source.Finish(ioShared, inUpdateDoubles);
}

} // namespace XMLUtils
} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
