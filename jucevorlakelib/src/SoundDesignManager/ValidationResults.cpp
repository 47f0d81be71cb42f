// The validation results file written from the validator tab.
#include "Preset/InstrumentCatalog.h"

#include "SoundDesignManager/SoundDesignChecks.h"
#include "basictools/XmlTools.h"

#include <ctime>
#include <sstream>
#include <stdexcept>

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

namespace
{
// Throws for a type without a title. WriteValidationResults relies on this to fail before anything
// is written.
const std::string& FindingTypeName(std::int32_t inType)
{
    const auto& names = PresetValidationTitles();
    const auto found = names.find(inType);
    if (found == names.end())
        throw std::out_of_range("invalid unordered_map<K, T> key");
    return found->second;
}

// Commas and line breaks removed: the free-text fields stay one column.
std::string Stripped(const std::string& inText)
{
    std::string out;
    out.reserve(inText.size());
    for (char c : inText)
        if (c != ',' && c != '\n' && c != '\r')
            out += c;
    return out;
}

// A short field quoted (quotes doubled) only when it would break the columns.
std::string Quoted(const std::string& inText)
{
    // Without special characters the text is returned unchanged; A "B" becomes "A ""B""" with the
    // outer quotes added.
    if (inText.find_first_of(",\"\r\n") == std::string::npos)
        return inText;
    std::string out = "\"";
    for (char c : inText)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The closing blank line is written for an empty table too, so errors and warnings stay separated.
void WriteTable(std::ostream& ioFile, const FindingTable& inTable)
{
    for (const auto& [type, findings] : inTable.entries)
        for (const Finding& finding : findings)
            ioFile << ValidationResultLine(finding) << '\n';
    ioFile << '\n';
}
} // namespace

std::string ValidationResultLine(const Finding& inFinding)
{
    const PresetDataId& id = inFinding.preset.mId;
    // The range is tested while the id is still signed; a negative id cast first would turn into a
    // huge index. Ids outside it leave the instrument column empty.
    const std::string instrument = id.mInstrumentId >= 0 && id.mInstrumentId < 105
                                       ? InstrumentCatalog::GetName(static_cast<std::uint32_t>(id.mInstrumentId))
                                       : std::string();
    std::string line = Quoted(id.mName) + "," + Quoted(id.mSoundDesigner) + "," + Quoted(id.mPack) + "," +
                       Quoted(instrument) + "," + Quoted(id.mType);
    // "Too loud, clipped" comes out as "Too loud clipped", unquoted and in one column.
    line += "," + Stripped(id.mComment);
    line += "," + Stripped(FindingTypeName(inFinding.code));
    line += "," + Stripped(inFinding.message);
    // Each value takes a column of its own, with no mark between groups: {A, B} and {C} append ",
    // A, B, C". Lines can therefore run past the header's last title, Styles.
    for (const auto& [group, values] : id.mCharacteristics)
    {
        line += ", ";
        for (std::size_t i = 0; i < values.size(); ++i)
            line += (i == 0 ? "" : ", ") + Quoted(values[i]);
    }
    return line;
}

bool WriteValidationResults(const std::filesystem::path& inFile, const std::string& inPack,
                            const FindingTable& inErrors, const FindingTable& inWarnings)
{
    // Every line first, so that an unnamed type leaves no half-written file.
    for (const FindingTable* table : {&inErrors, &inWarnings})
        for (const auto& [type, findings] : table->entries)
            FindingTypeName(type);
    // The whole text is built in memory and handed over in one call, whose result is returned to
    // the caller.
    std::ostringstream file;
    const std::time_t now = std::time(nullptr);
    char date[128] = {};
    std::tm local{};
    localtime_r(&now, &local);
    // %c follows the current C locale, so the date's layout can differ between setups and should
    // not be parsed.
    std::strftime(date, sizeof(date), "%c", &local);
    file << "Validation of bank " << inPack << " on " << date << '\n' << '\n';
    file << "Preset,Designer,Bank,Instrument,Type,Comment,Error Type,Error Message,Styles\n";
    WriteTable(file, inErrors);
    WriteTable(file, inWarnings);
    return WriteFileAtomically(inFile, file.str());
}

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
