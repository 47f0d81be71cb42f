// What a bound controller offers besides values when its parameter is a block
// of bytes (a name, a message, a packed number) rather than a number: widgets
// that show such parameters ask for it with a dynamic cast.
#pragma once

#include <cstddef>
#include <string>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IDataParameterController
{
public:
    virtual ~IDataParameterController() = default;
    // The size of the block in bytes.
    virtual std::size_t GetDataSize() const = 0;
    // The block's bytes.
    virtual std::string GetDataText() const = 0;
    // Replaces the block (the caller gives exactly GetDataSize() bytes); with
    // inNotify the other views of the parameter follow.
    virtual void SetData(const std::string& inBytes, bool inNotify) = 0;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
