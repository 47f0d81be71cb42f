// What a parameter binding may offer beyond one value, asked for by widgets
// that need it: the byte block of data parameters (curve points, note tables,
// function data). Edit gestures are part of every binding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IDataParameterController
{
public:
    virtual ~IDataParameterController() = default;
    // The size of the parameter's block in bytes; 0 for a parameter without one.
    virtual std::size_t GetDataSize() const = 0;
    // Whether the parameter holds a block rather than a number, even while its
    // block is empty (a path not chosen yet).
    virtual bool IsDataParameter() const { return GetDataSize() > 0; }
    // Whether the parameter's description marks it as carrying an engine
    // stream: its block holds the address of the stream's buffer. An ordinary
    // block of the same size (a path, a curve) is not one.
    virtual bool IsStreamData() const { return false; }
    // A copy of the block, exactly GetDataSize() bytes.
    virtual std::vector<std::uint8_t> GetData() const = 0;
    // The block's bytes as a string (a path, a name); empty for a number.
    std::string GetDataAsString() const
    {
        const std::vector<std::uint8_t> data = GetData();
        return std::string(data.begin(), data.end());
    }
    // Sets the block: at most GetDataSize() bytes are taken, the rest of the
    // block is zero. With inNotify the views of the parameter are told. False
    // when nothing was written (no block, or the set failed).
    virtual bool SetData(const void* inData, std::size_t inSize, bool inNotify) = 0;
};

// The controller's data side when it is a data parameter, empty block or not;
// null for a numeric parameter. Judging by the block's size instead would take
// a data parameter with an empty block for a number.
template <class Controller>
IDataParameterController* AsDataParameter(Controller& inController)
{
    auto* data = dynamic_cast<IDataParameterController*>(&inController);
    return data != nullptr && data->IsDataParameter() ? data : nullptr;
}

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
