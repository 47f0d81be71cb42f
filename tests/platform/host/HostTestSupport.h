// Helpers of the host tests: running kyv-host, temporary files, signal analysis.
#pragma once

#include <string>
#include <vector>

namespace hosttest
{

struct RunResult
{
    int exitCode = -1; // -1 when the process did not exit normally (for example a crash)
    std::string out;
    std::string err;
};

// Runs kyv-host with the arguments; env is a list of NAME=VALUE settings.
RunResult runHost(const std::vector<std::string>& args, const std::vector<std::string>& env = {});
// Runs any program (a script through its interpreter, for example) the same way.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env = {});

// A fresh folder for the test's files.
std::string tempDir();

// Copies the built bundle FROM to TO, file by file. The suite's other tests
// run the same bundle meanwhile: an entry that is gone between the listing
// and its copy is left out rather than failing the copy.
void copyBundle(const std::string& inFrom, const std::string& inTo);

std::vector<char> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<char>& bytes);

// Frequency of a steady sine from its rising zero crossings between two sample indexes.
double measureFrequency(const std::vector<float>& samples, double sampleRate, size_t from, size_t to);
float peak(const std::vector<float>& samples, size_t from, size_t to);

} // namespace hosttest
