// The parameter table of presets selected in the browser's result list: every
// identity field, metadata entry and parameter value side by side, a column per
// preset and a table per part, or in comparison mode only the rows that differ.
#pragma once

#include "Preset/PresetData.h"

#include <cstddef>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Vorlake::JuceVorlakeLib
{
class IPresetManager;
}

namespace Vorlake::JuceVorlakeLib::SoundDesignManager
{

// One cell per preset position; absent where that preset has no value.
using DiffCells = std::vector<std::optional<std::string>>;
using DiffRows = std::map<std::string, DiffCells>;
// Keyed by (display name, parameter name).
using DiffParamRows = std::map<std::pair<std::string, std::string>, DiffCells>;

struct PresetDiffTable
{
    // One name per preset position; empty where that preset added nothing here.
    std::vector<std::string> mColumnNames;
    DiffRows mInfo;
    DiffRows mMetadata;
    DiffParamRows mParameters;
    DiffParamRows mDataParameters;
    DiffParamRows mAddedParameters;
    DiffParamRows mAddedDataParameters;
};

// Instrument ids whose presets hold parts (a main table, a part 1 and a part 2 table).
bool IsDiffMulti(std::int32_t inInstrumentId);

// Adds the preset at inPosition to the table: part 0 for a single preset or
// the main part of a multi preset (inIdentity its own id), 1 or 2 for a part
// (inIdentity that part's id, values taken from its "_Slot<n>_" keys).
void AddPresetToDiffTable(PresetDiffTable& ioTable, const PresetData& inPreset, const PresetDataId& inIdentity,
                          int inPart, std::size_t inPosition, IPresetManager& ioManager);

template <typename Key>
void SetDiffCell(std::size_t inPosition, std::map<Key, DiffCells>& ioRows, const Key& inKey, std::string inText)
{
    DiffCells& cells = ioRows[inKey];
    if (cells.size() <= inPosition)
        cells.resize(inPosition + 1);
    cells[inPosition] = std::move(inText);
}

// Drops the rows that hold the same text for all inCount presets, or nothing.
template <typename Key>
void RemoveUniformRows(std::map<Key, DiffCells>& ioRows, std::size_t inCount);
// Moves the rows that some preset lacks into ioAddedRows.
template <typename Key>
void MoveIncompleteRows(std::map<Key, DiffCells>& ioRows, std::map<Key, DiffCells>& ioAddedRows, std::size_t inCount);

// The CSV form of a cell: nothing for an absent cell, else the text between
// double quotes with its double quotes doubled.
std::string QuoteCsvCell(const std::optional<std::string>& inCell);
// A row name or title: kept as it is unless it holds a quote, a comma or a
// line break, then quoted as a cell. Written bare, a display name with a
// comma would move every cell of its row one column right, under another
// preset's name, and a line break would split the row in two.
std::string QuoteCsvNameIfNeeded(const std::string& inName);

// The text of a string parameter value (mappings, sample records, binary data, text).
std::string FormatDataValue(IPresetManager& ioManager, const std::string& inName, const std::string& inValue);

void WriteDiffSection(std::ostream& ioStream, const DiffRows& inRows, const std::string& inTitle);
void WriteDiffSection(std::ostream& ioStream, const DiffParamRows& inRows, const std::string& inTitle);
// inTwoPresets: a comparison of exactly two presets (Modified and Added sections).
void WriteDiffTable(std::ostream& ioStream, const PresetDiffTable& inTable, const std::string& inTitle,
                    bool inTwoPresets, std::size_t inColumnCount);

// The whole file for the presets read, in selection order (the export's steps 5 to 8).
std::string BuildSelectionCsv(const std::vector<PresetData>& inPresets, bool inCompare, IPresetManager& ioManager);

} // namespace Vorlake::JuceVorlakeLib::SoundDesignManager
