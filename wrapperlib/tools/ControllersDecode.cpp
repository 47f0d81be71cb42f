// kyv-controllers decode FILE.midiout: the screen messages of a recorded
// device file (see KYV_MIDI_OUT_DIR), one line each, the message id and its
// fields: "id 24: 0 'EDIT PRESET' 1 1 2 #7f7f7f". Texts are quoted, bytes and
// 14-bit words are numbers, colours are the three bytes sent.
#include "Midi/Controllers/Orvex/OrvexFormat.h"

#include <fstream>
#include <iostream>
#include <string>

namespace Vorlake::WrapperLib::ControllersDecode
{

int Run(const std::string& inFile, std::ostream& ioOut)
{
    std::ifstream in(inFile, std::ios::binary);
    if (!in)
    {
        std::cerr << "kyv-controllers decode: " << inFile << ": cannot be read\n";
        return 1;
    }
    int result = 0;
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number)
    {
        if (line.empty())
            continue;
        std::string text;
        std::string error;
        const bool ok = OrvexFormat::DescribeRecordedLine(line, text, error);
        if (!text.empty())
            ioOut << text << "\n";
        if (!ok)
        {
            std::cerr << "kyv-controllers decode: " << inFile << ":" << number << ": " << error << "\n";
            result = 1;
        }
    }
    return result;
}

} // namespace Vorlake::WrapperLib::ControllersDecode
