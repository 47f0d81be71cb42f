// The text of the performance logger's reports: one line per measured column
// and the text histogram of one column.
#include "basictools/PerfLogger.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace Vorlake
{

namespace
{

constexpr const char* kRed = "\x1b[1;31m";
constexpr const char* kYellow = "\x1b[1;33m";
constexpr const char* kGreen = "\x1b[1;32m";
constexpr const char* kReset = "\x1b[0m";

// Glyph sets of the cells, blank first and full cell last.
const std::vector<std::string>& Glyphs(int inCharset)
{
    // The number of entries sets how finely a partly filled cell can be drawn, as writeCell picks
    // one in proportion to the count. The lists are static, so the reference returned stays valid.
    static const std::vector<std::string> kFillBlock = {" ",
                                                        "\xE2\x96\x81",
                                                        "\xE2\x96\x82",
                                                        "\xE2\x96\x83",
                                                        "\xE2\x96\x84",
                                                        "\xE2\x96\x85",
                                                        "\xE2\x96\x86",
                                                        "\xE2\x96\x87",
                                                        "\xE2\x96\x88"};
    static const std::vector<std::string> kShaded = {" ", "\xE2\x96\x91", "\xE2\x96\x92", "\xE2\x96\x93",
                                                     "\xE2\x96\x88"};
    static const std::vector<std::string> kAscii = {" ", "_", ".", ":", "!", "|"};
    switch (inCharset)
    {
        case kPerfCharsetShaded:
            return kShaded;
        case kPerfCharsetAscii:
            return kAscii;
        default:
            return kFillBlock;
    }
}

// A label centred in a cell of inWidth characters; a longer label is written whole.
void WriteCentred(std::ostream& ioOutput, const std::string& inLabel, std::size_t inWidth)
{
    if (inLabel.size() >= inWidth)
    {
        ioOutput << inLabel;
        return;
    }
    // An odd spare character goes to the left: "50" in a cell of 5 gets two spaces before it and
    // one after.
    const std::size_t spare = inWidth - inLabel.size();
    ioOutput << std::string(spare - spare / 2, ' ') << inLabel << std::string(spare / 2, ' ');
}

void WriteRightAligned(std::ostream& ioOutput, const std::string& inText, std::size_t inWidth)
{
    if (inText.size() < inWidth)
        ioOutput << std::string(inWidth - inText.size(), ' ');
    ioOutput << inText;
}

} // namespace

// Must agree with ToDisplayUnit, which divides by 1000 once per step of mDisplayUnit: 0 stays in
// nanoseconds, 1 gives microseconds, 2 milliseconds.
std::string PerfMeasure::GetUnitName() const
{
    switch (mDisplayUnit)
    {
        case 0:
            return "ns";
        case 2:
            return "ms";
        default:
            return "us";
    }
}

// Each division drops the remainder, so values are cut, not rounded: 1,999,999 ns reads 1999 in us
// and 1 in ms.
std::int64_t PerfMeasure::ToDisplayUnit(std::int64_t inNanoseconds) const
{
    std::int64_t value = inNanoseconds;
    for (std::uint8_t i = 0; i < mDisplayUnit; ++i)
        value /= 1000;
    return value;
}

// Collects the text first and prints it in one piece. The other Report has released mMutex by
// then, so a slow console does not keep the measure locked.
bool PerfMeasure::Report(bool inColor, std::size_t inWidth)
{
    std::ostringstream text;
    const bool printed = Report(inColor, inWidth, text);
    if (printed)
        std::cout << text.str() << std::flush;
    return printed;
}

bool PerfMeasure::Report(bool inColor, std::size_t inWidth, std::ostream& ioOutput)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The buffer that is not current: index 0 gives buffer 1. The index must have been switched
    // beforehand for the latest samples to appear.
    const int retired = 1 - (mBufferIndex->load() & 1);
    bool printed = false;
    for (std::size_t i = 0; i < mColumnCount; ++i)
    {
        const Statistics& statistics = mStatistics[retired][i];
        const bool relative = statistics.mRelative.load(std::memory_order_relaxed);
        // In a relative column mCountA holds only the samples above the reference and can be 0
        // while there are samples, so mCountB decides there. PrintColumn divides by the count
        // tested here, so a column without samples must not reach it.
        if ((relative && statistics.mCountB.load(std::memory_order_relaxed) > 0) ||
            (!relative && statistics.mCountA.load(std::memory_order_relaxed) > 0))
        {
            PrintColumn(i, statistics, inColor, inWidth, ioOutput);
            printed = true;
        }
    }
    if (mHistoOn && mHistoColumn < mColumnCount)
    {
        std::array<int, kHistoBins> bins{};
        for (std::size_t b = 0; b < kHistoBins; ++b)
            bins[b] = mHistogram[retired][b].load(std::memory_order_relaxed);
        const bool relative = mStatistics[retired][mHistoColumn].mRelative.load(std::memory_order_relaxed);
        // PrintHistogram stands first: the other way round, a column line already printed would
        // skip the histogram.
        printed = PrintHistogram(bins, mHistoColumn, relative, ioOutput) || printed;
    }
    return printed;
}

void PerfMeasure::PrintColumn(std::size_t inColumn, const Statistics& inStatistics, bool inColor, std::size_t inWidth,
                              std::ostream& ioOutput) const
{
    // A stream of its own keeps the alignment, width and precision set below from leaking into
    // ioOutput.
    std::ostringstream line;
    line << std::setfill(' ');
    const std::string& name = mColumns[inColumn].mName;
    if (inStatistics.mRelative.load(std::memory_order_relaxed))
    {
        const double maximum = inStatistics.mMaximumRatio.load(std::memory_order_relaxed) * 100.0;
        const double minimum = inStatistics.mMinimumRatio.load(std::memory_order_relaxed) * 100.0;
        const std::uint32_t countB = inStatistics.mCountB.load(std::memory_order_relaxed);
        const double average = inStatistics.mTotalRatio.load(std::memory_order_relaxed) * 100.0 / countB;
        // The rating follows the worst sample, not the average: a maximum of 45% is yellow even
        // with an average of 5%. Below 10% there is no colour.
        const char* rating = "";
        if (inColor)
            rating = maximum >= 100.0 ? kRed : maximum >= 40.0 ? kYellow : maximum >= 10.0 ? kGreen : "";
        const char* reset = inColor ? kReset : "";
        // The colour codes are written before setw, which acts on the next item alone, so they
        // take nothing from the padding of the name or the maximum.
        line << rating << std::left << std::setw(static_cast<int>(inWidth)) << name << reset << std::right << std::fixed
             << std::setprecision(1) << "| Avg: " << std::setw(4) << average << "%, Min: " << std::setw(4) << minimum
             << "%, Max: " << rating << std::setw(4) << maximum << reset
             << "%. >100%: " << inStatistics.mCountA.load(std::memory_order_relaxed) << ", N: " << countB << ".\n";
    }
    else
    {
        const std::uint32_t countA = inStatistics.mCountA.load(std::memory_order_relaxed);
        const std::string unit = GetUnitName();
        // The average is taken in nanoseconds and converted last: 10,000 ns over 3 samples is 3333
        // ns, shown as 3us.
        line << std::left << std::setw(static_cast<int>(inWidth)) << name << std::right
             << "| Avg: " << ToDisplayUnit(inStatistics.mTotal.load(std::memory_order_relaxed) / countA) << unit
             << ", Min: " << ToDisplayUnit(inStatistics.mMinimum.load(std::memory_order_relaxed)) << unit
             << ", Max: " << ToDisplayUnit(inStatistics.mMaximum.load(std::memory_order_relaxed)) << unit
             << ", N: " << countA << ".\n";
    }
    ioOutput << line.str();
}

bool PerfMeasure::PrintHistogram(const std::array<int, kHistoBins>& inBins, std::size_t inColumn, bool inRelative,
                                 std::ostream& ioOutput) const
{
    const int largest = *std::max_element(inBins.begin(), inBins.end());
    // Past this point largest is at least 1, which keeps rows and perRow from being 0.
    if (largest <= 0)
        return false;
    const HistogramSettings& settings = mHistoSettings;
    // kMaxBars equals kHistoAboveBin, so no bar index can reach the overflow bins. With 0 bars the
    // maximum is the only label and the divisions by bars are not reached.
    const int bars = std::clamp(settings.mNbBars, 0, PerfLoggerConf::kMaxBars);
    const int height = std::max(settings.mHeight, 1);
    const std::vector<std::string>& glyphs = Glyphs(settings.mCharset);
    const int glyphCount = static_cast<int>(glyphs.size());

    std::ostringstream text;
    if (inColumn < mColumnCount && !mColumns[inColumn].mName.empty())
        text << mColumns[inColumn].mName << ":\n";

    // There are never more rows than the largest count, so a row stands for at least one sample:
    // 40 at height 4 gives 4 rows of 10, and 3 gives 3 rows of 1.
    const int rows = std::min(largest, height);
    const int perRow = largest / rows;

    // Labels of the bar boundaries.
    std::string unit;
    std::vector<std::string> labels; // one per bar, then the maximum
    if (inRelative)
    {
        unit = "%";
        // In float throughout: a bound such as 0.145 is 14.5 in float and
        // reads 15, where a double product (14.4999...) would read 14.
        const auto label = [](float inValue) { return std::to_string(std::lround(inValue * 100.0f)); };
        for (int b = 0; b < bars; ++b)
            labels.push_back(label(settings.mRatioMin + (settings.mRatioMax - settings.mRatioMin) *
                                                            static_cast<float>(b) / static_cast<float>(bars)));
        labels.push_back(label(settings.mRatioMax));
    }
    else
    {
        unit = GetUnitName();
        // The bar bounds in a wider type than the 64-bit bounds, so that a span
        // near the full range cannot overflow in the product; the quotient is
        // the same as in 64 bits wherever those do not overflow.
        for (int b = 0; b < bars; ++b)
        {
            const __int128 value = static_cast<__int128>(settings.mDurationMin) +
                                   (static_cast<__int128>(settings.mDurationMax) - settings.mDurationMin) * b / bars;
            labels.push_back(std::to_string(ToDisplayUnit(static_cast<std::int64_t>(value))));
        }
        labels.push_back(std::to_string(ToDisplayUnit(settings.mDurationMax)));
    }
    const std::size_t cellWidth = std::max(labels.front().size(), labels.back().size());
    const std::size_t axisWidth = std::max(std::to_string(largest).size() + 1, unit.size() + 2);

    const auto writeCell = [&](int inCount, int inRow) {
        // What remains of the count above the rows below this one. With 10 samples per row and the
        // 9 block glyphs, a count of 25 fills rows 0 and 1 and leaves 5 in row 2, where 9 * 5 / 10
        // picks glyph 4; row 3 stays blank.
        const int d = inCount - inRow * perRow;
        int glyph = 0;
        if (d <= 0)
            glyph = 0;
        else if (d >= perRow)
            glyph = glyphCount - 1;
        else
        {
            glyph = glyphCount * d / perRow;
            // A small count still shows in the bottom row: 1 of 10 gives 9 * 1 / 10 = 0, raised to
            // 1, so a blank there means an empty bin.
            if (inRow == 0)
                glyph = std::max(glyph, 1);
        }
        for (std::size_t i = 0; i < cellWidth; ++i)
            text << glyphs[static_cast<std::size_t>(glyph)];
    };

    for (int row = rows - 1; row >= 0; --row)
    {
        WriteRightAligned(text, row == rows - 1 ? std::to_string(largest) + "|" : std::string("|"), axisWidth);
        // The bin for samples below the bounds is drawn at the left end, although its index is the
        // last.
        writeCell(inBins[kHistoBelowBin], row);
        for (int b = 0; b < bars; ++b)
        {
            text << ' ';
            writeCell(inBins[static_cast<std::size_t>(b)], row);
        }
        text << ' ';
        writeCell(inBins[kHistoAboveBin], row);
        text << "|\n";
    }

    WriteRightAligned(text, unit + " |", axisWidth);
    // Shifts the labels by about half a cell, towards the gaps where the bars begin. With cells of
    // 3, the first label is centred on the fourth character, the gap after the left overflow cell.
    // This padding and the one after the last label add up to cellWidth + 1, which lines the
    // closing sign up with that of the rows.
    text << std::string((cellWidth + 1) / 2 + (cellWidth % 2 == 0 ? 1 : 0), ' ');
    for (int b = 0; b < bars; ++b)
    {
        WriteCentred(text, labels[static_cast<std::size_t>(b)], cellWidth);
        text << ' ';
    }
    WriteCentred(text, labels.back(), cellWidth);
    text << std::string((cellWidth + 1) / 2, ' ') << "|\n";
    ioOutput << text.str();
    return true;
}

} // namespace Vorlake
