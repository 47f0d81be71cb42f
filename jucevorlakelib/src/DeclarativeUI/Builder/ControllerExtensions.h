// What a parameter binding may offer beyond one value, asked for by widgets
// that need it: the byte block of data parameters (curve points, note tables,
// function data) and the edit gesture that frames a drag towards the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorlake::JuceVorlakeLib::DeclarativeUI
{

class IDataParameterController
{
public:
    virtual ~IDataParameterController() = default;
    // The size of the parameter's block in bytes; 0 for a parameter without one.
    virtual std::size_t GetDataSize() const = 0;
    // A copy of the block, exactly GetDataSize() bytes.
    virtual std::vector<std::uint8_t> GetData() const = 0;
    // Sets the block: at most GetDataSize() bytes are taken, the rest of the
    // block is zero. With inNotify the views of the parameter are told.
    virtual void SetData(const void* inData, std::size_t inSize, bool inNotify) = 0;
};

// The edit gesture of a parameter: a drag's writes sit between one BeginEdit
// and one EndEdit, so that the host records them as one step.
class IEditGestureController
{
public:
    virtual ~IEditGestureController() = default;
    virtual void BeginEdit() = 0;
    virtual void EndEdit() = 0;
};

} // namespace Vorlake::JuceVorlakeLib::DeclarativeUI
