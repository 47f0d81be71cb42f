// The chunk command of aax-probe: an instance's chunks saved to a file as a
// host stores them with a project, or a file's chunks handed back to a new
// instance. The file holds the chunk records one after the other, each as
// many bytes as its size field says (the 56-byte header, then its data).
#pragma once

#include "platform/aax/probe/ProbeHost.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace AaxProbe
{

struct ChunkOptions
{
    std::string mSave;
    std::string mLoad;
    std::vector<std::pair<std::string, double>> mParams;
    std::vector<std::string> mReads;
};

// One chunk record as it is stored: header and data, fSize bytes (at least the header).
using ChunkRecord = std::vector<char>;

// Walks "--option value" pairs through inTake; false, with the reason in
// outError, for an option without a value or one that inTake refuses.
bool ParseOptionPairs(const std::vector<std::string>& inOptions, std::string* outError,
                      const std::function<bool(const std::string&, const std::string&)>& inTake);
// "ID=VALUE" added to the list; false when the text is none.
bool ParseAssignment(const std::string& inText, std::vector<std::pair<std::string, double>>* ioAssignments);
// Parses the chunk options after the module; false with the reason in outError.
bool ParseChunkOptions(const std::vector<std::string>& inOptions, ChunkOptions* outOptions, std::string* outError);
// The records of a chunk file; false, with the file and the offset of the
// damage in outError, for a file whose records do not add up.
bool ReadChunkFile(const std::string& inPath, std::vector<ChunkRecord>* outRecords, std::string* outError);
bool WriteChunkFile(const std::string& inPath, const std::vector<ChunkRecord>& inRecords);
// Every chunk of an instance, by index, as the host asks for it; prints each.
std::vector<ChunkRecord> SaveChunks(AAX_IEffectParameters& inParameters);
// Hands the records back in file order (a record of exactly fSize bytes);
// prints each result. The controller answers the automation it causes.
void LoadChunks(AAX_IEffectParameters& ioParameters, Controller& ioController,
                const std::vector<ChunkRecord>& inRecords);
// Runs the command on an initialised instance: the parameters first, then the
// save or the load, then the reads. 0 on success.
int RunChunkCommand(AAX_IEffectParameters& ioParameters, Controller& ioController, const ChunkOptions& inOptions);

} // namespace AaxProbe
