// kyv-host: loads a VST 3 plug-in module and renders, inspects or saves it.
#include <iostream>

#include "platform/host/HostCommands.h"

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    return kyvhost::runHostCommand(args, std::cout, std::cerr);
}
