/*
 * Runs programs through the shell with their output caught in files, and gives the tests scratch
 * folders, whole-file access, simple signal measurements and bundle copies. runHost goes through
 * runProgram, which takes a fresh folder from tempDir, reads both output files back and then
 * removes the folder. tempDir notes the folders it makes in a list guarded by a mutex, and a
 * handler at process exit removes those still there.
 */
#include "HostTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <system_error>

namespace hosttest
{

namespace
{
// Single quotes stop the shell from expanding the text. A quote inside closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quote(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The folders tempDir made: removed when the test's process ends (each ctest
// test is a process of its own), so bundle copies do not pile up in a tree
// that runs the suite again. KEEP=1 keeps them for a look.
std::mutex gTempDirsMutex;
std::vector<std::string> gTempDirs;
void removeTempDirs()
{
    if (const char* keep = std::getenv("KEEP"); keep != nullptr && std::string(keep) == "1")
        return;
    std::lock_guard<std::mutex> lock(gTempDirsMutex);
    for (const std::string& dir : gTempDirs)
    {
        // With an error code instead of an exception, one folder that cannot be removed does not
        // stop the rest; a folder runProgram has already deleted counts as no error.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}
} // namespace

std::string tempDir()
{
    const char* base = std::getenv("KYV_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(root);
    std::string pattern = (root / "hosttest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return root.string();
    std::lock_guard<std::mutex> lock(gTempDirsMutex);
    // The list never shrinks, so it is empty only before the first folder and the handler is
    // registered once.
    if (gTempDirs.empty())
        std::atexit(removeTempDirs);
    gTempDirs.push_back(pattern);
    return pattern;
}

RunResult runHost(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    return runProgram(KYV_HOST_EXE, args, env);
}

RunResult runProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& env)
{
    const std::string dir = tempDir();
    // env applies the NAME=VALUE words that stand before the program to this child only, so the
    // settings must be added first.
    std::string command = "env";
    for (const auto& e : env)
        command += " " + quote(e);
    command += " " + quote(program);
    for (const auto& a : args)
        command += " " + quote(a);
    command += " >" + quote(dir + "/out.txt") + " 2>" + quote(dir + "/err.txt");
    const int status = std::system(command.c_str());
    RunResult result;
    // exitCode keeps its -1 unless the shell itself ran and exited. A program killed by signal 11
    // arrives as 139 and becomes -1 below, as does a program's own exit code above 128.
    if (status != -1 && WIFEXITED(status))
    {
        result.exitCode = WEXITSTATUS(status);
        // The shell reports a signal-killed child as 128 + signal.
        if (result.exitCode > 128)
            result.exitCode = -1;
    }
    result.out = slurp(dir + "/out.txt");
    result.err = slurp(dir + "/err.txt");
    std::filesystem::remove_all(dir);
    return result;
}

std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

double measureFrequency(const std::vector<float>& s, double rate, size_t from, size_t to)
{
    to = std::min(to, s.size());
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
    {
        if (s[i - 1] < 0 && s[i] >= 0)
        {
            // A straight line between the two samples places the crossing: -1 at index 10 and 3 at
            // index 11 give 10 + 1/4 = 10.25. The divisor cannot be zero, since the signs differ.
            const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0;
    // n crossings span n - 1 periods: 11 crossings over 1000 samples at 48000 Hz give 10 * 48000 /
    // 1000 = 480 Hz.
    return double(crossings - 1) * rate / (last - first);
}

float peak(const std::vector<float>& s, size_t from, size_t to)
{
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

namespace
{

// The modules of a sanitizer build weigh hundreds of megabytes: copies of the
// bundle share them through hard links (a test never writes into a module, and
// removing a link leaves the built one), the resources are real copies a test
// may change.
bool IsModule(const std::filesystem::path& inPath)
{
    return inPath.extension() == ".so" && inPath.parent_path().filename() == "x86_64-linux";
}

void LinkOrCopy(const std::filesystem::path& inFrom, const std::filesystem::path& inTo, std::error_code& outError)
{
    namespace fs = std::filesystem;
    // A hard link cannot replace an existing name, so the old one goes first. Where linking fails,
    // as it does across file systems, the copy's result replaces the error.
    fs::remove(inTo, outError);
    fs::create_hard_link(inFrom, inTo, outError);
    if (outError)
        fs::copy_file(inFrom, inTo, fs::copy_options::overwrite_existing, outError);
}

} // namespace

void copyBundle(const std::string& inFrom, const std::string& inTo)
{
    namespace fs = std::filesystem;
    fs::create_directories(inTo);
    std::error_code listing;
    for (fs::recursive_directory_iterator it(inFrom, listing), end; !listing && it != end; it.increment(listing))
    {
        const fs::path target = fs::path(inTo) / fs::relative(it->path(), inFrom);
        std::error_code error;
        if (it->is_directory(error))
            fs::create_directories(target, error);
        else if (IsModule(it->path()))
            LinkOrCopy(it->path(), target, error);
        else
            fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
        if (error && error != std::errc::no_such_file_or_directory)
            throw fs::filesystem_error("cannot copy the bundle", it->path(), target, error);
    }
    // A source folder that does not exist ends the copy quietly, leaving the target folder empty;
    // other listing errors throw.
    if (listing && listing != std::errc::no_such_file_or_directory)
        throw fs::filesystem_error("cannot list the bundle", fs::path(inFrom), listing);
}

} // namespace hosttest
