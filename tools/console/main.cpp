// kyv-console: sends console lines to a running plug-in instance (one that the
// stand-alone host asked for a console) and prints each reply.
//
//   kyv-console [--server NAME] [--name NAME] [--timeout MS] [--file FILE|-] [LINE...]
//
// Lines come from the arguments, else from --file (one per line), else from the
// standard input; an interactive session shows a prompt. A reply is printed as
// it came, followed by a line break; notifications of the server are printed as
// "notif: TEXT". Exit status 0 when every line was answered, 1 when the console
// did not answer one (the rest are not sent), 2 for wrong usage.
#include "ipc/IPCClient.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{

const char* const kUsage =
    "usage: kyv-console [--server NAME] [--name NAME] [--timeout MS] [--file FILE|-] [LINE...]\n"
    "Sends each LINE (or each line of FILE, or of the standard input) to the remote console of a\n"
    "running KYV V and prints the reply. --server names another server than \"KYV V.control\",\n"
    "--name the sender (default kyv-console), --timeout the longest wait for a reply in ms\n"
    "(default 15000, 0 for none). Type 'help' for the console's commands; a line\n"
    "'CMD ... --complete N' asks for the completions of token N.\n";

const char* ErrorName(int inCode)
{
    static const char* const names[] = {"Success", "Failure", "IoError", "Timeout", "Busy", "NoRequest", "BadReply"};
    return inCode >= 0 && inCode < 7 ? names[inCode] : "unknown error";
}

int Usage(const std::string& inProblem)
{
    std::cerr << "kyv-console: " << inProblem << "\n" << kUsage;
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace Vorlake::IPC;
    std::string server = IPCClient::kServerName;
    std::string name = "kyv-console";
    std::string file;
    long timeout = IPCClient::kTimeoutMs;
    std::vector<std::string> lines;
    bool linesOnly = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // Anything else, "--complete 0 s" for one, is a console line.
        const bool option = !linesOnly && (arg == "--server" || arg == "--name" || arg == "--file" ||
                                           arg == "--timeout" || arg == "--help" || arg == "--");
        if (!option)
        {
            lines.push_back(arg);
            continue;
        }
        if (arg == "--")
        {
            linesOnly = true;
            continue;
        }
        if (arg == "--help")
        {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc)
            return Usage("option " + arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--server")
            server = value;
        else if (arg == "--name")
            name = value;
        else if (arg == "--file")
            file = value;
        else if (arg == "--timeout")
        {
            try
            {
                timeout = std::stol(value);
            }
            catch (const std::exception&)
            {
                timeout = -1;
            }
            if (timeout < 0 || timeout > 3600000)
                return Usage("--timeout needs milliseconds from 0 to 3600000, not " + value);
        }
    }

    std::mutex output;
    NamedPipeClient client(
        name, server,
        [&output](const std::string& inBody) {
            std::lock_guard<std::mutex> lock(output);
            std::cout << "notif: " << inBody << std::endl;
        },
        static_cast<std::uint32_t>(timeout), false);

    const auto send = [&](const std::string& inLine) {
        std::string reply;
        IPCErrorCode error = client.SendRequest(inLine, true);
        if (error == Success)
            error = client.WaitReply(reply);
        if (!(error == Success))
        {
            std::cerr << "kyv-console: \"" << server << "\" did not answer \"" << inLine
                      << "\": " << ErrorName(error.code)
                      << " (is a console running? the stand-alone host asks for one)\n";
            return false;
        }
        std::lock_guard<std::mutex> lock(output);
        std::cout << reply << std::endl;
        return true;
    };

    if (!lines.empty())
    {
        for (const std::string& line : lines)
            if (!send(line))
                return 1;
        return 0;
    }
    std::ifstream stream;
    if (!file.empty() && file != "-")
    {
        stream.open(file);
        if (!stream)
            return Usage("cannot read " + file);
    }
    std::istream& input = stream.is_open() ? static_cast<std::istream&>(stream) : std::cin;
    const bool interactive = !stream.is_open() && ::isatty(STDIN_FILENO) != 0;
    std::string line;
    for (;;)
    {
        if (interactive)
        {
            std::lock_guard<std::mutex> lock(output);
            std::cout << "> " << std::flush;
        }
        if (!std::getline(input, line))
            break;
        if (!send(line) && !interactive)
            return 1;
    }
    return 0;
}
