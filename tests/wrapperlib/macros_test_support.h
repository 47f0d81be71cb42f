// The macro mapping manager over the test host, for the manager's tests.
#pragma once

#include "ParamsTestSupport.h"
#include "tests/support/MacroTestHost.h"

#include <gtest/gtest.h>

namespace macrotest
{

// A manager over a fake host, attached and with slot 0's tables in place.
struct Manager
{
    explicit Manager(InstrumentShape inShape = {}, const std::string& inXml = kMappingXml,
                     std::vector<std::string> inControllerModels = {})
        : mHost(inShape)
    {
        mMgr.SetHardwareControllerNames(std::move(inControllerModels));
        mHost.mMappingFile =
            WriteMappingFile(::testing::UnitTest::GetInstance()->current_test_info()->name(), inXml).string();
        mReadOk = mMgr.SetPresetManager(this, 25);
        if (!mReadOk)
            return; // the controller's initialisation stops here
        mMgr.InitializeSlot(0, 25);
        mMgr.SwapSlotTables(0);
        mMgr.SetReady(true);
    }
    FakeHost mHost;
    ParamMappingMgr mMgr{mHost};
    bool mReadOk = false;
};

// Part 1 holds the main slot's instrument; the knobs direct into the current
// slot and there are no default macros.
struct PartsManager : Manager
{
    explicit PartsManager(InstrumentShape inShape = {4, 5})
        : Manager(inShape, R"(<rootnode>
            <param name="__HW_Mapped__" dest_slot="current"><dest name="Level"/><dest name="Cutoff"/></param>
          </rootnode>)")
    {
        mHost.mInstrument[1] = 25;
        mMgr.InitializeSlot(1, 25);
        mMgr.SwapSlotTables(1);
    }
};

} // namespace macrotest
