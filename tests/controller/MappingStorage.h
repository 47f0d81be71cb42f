// Reading the main slot's parameters by name, and what a macro's mapping
// storage parameter holds, for the controller tests over the real controller.
#pragma once

#include "Params/ParameterDescriptors.h"
#include "VST3/BaseController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace controllertest
{

// The id of the main slot's parameter of that name (a failure when none).
inline std::uint32_t SlotParamId(const char* inName)
{
    using Vorlake::WrapperLib::BaseController;
    const auto [id, found] = Vorlake::WrapperLib::FindSlotParamIdByName(BaseController::kMainInstrumentId, 0, inName);
    EXPECT_TRUE(found) << inName;
    return id;
}

// The parameter index a macro's mapping storage parameter of the main slot
// holds (-1: empty; -2: no such storage).
inline std::int32_t StoredMapping(Vorlake::WrapperLib::BaseController& ioController, const char* inStorageName)
{
    std::size_t size = 0;
    const std::uint8_t* data = ioController.GetParamDataView(SlotParamId(inStorageName), size);
    std::int32_t value = -2;
    if (data != nullptr && size == 4)
        std::memcpy(&value, data, 4);
    return value;
}

} // namespace controllertest
