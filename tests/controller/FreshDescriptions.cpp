// Every test of a controller test program starts with the instrument
// descriptions unread and the resource folders unknown, as a freshly loaded
// module has them.
//
// The instruments' descriptor sets, the engine processors a description
// declares and the record of the descriptions read are process-wide: the
// module keeps them until it is unloaded. A program that runs several tests
// in one process (a --gtest_filter with a pattern, the whole program, a
// stress run) would otherwise hand a test the descriptions an earlier one
// read: a test that reads another description of the instrument (an edited
// copy, an installed bundle) after the shipped one, or the shipped one after
// such a copy, has its reading refused ("Duplicate processor name") and its
// controller's initialize fails. The resource folders hold the program-data
// folder as the first test's home named it: a test's own home (see
// IsolatedHome) is found only by a fresh set.
#include "Params/ParameterDescriptors.h"
#include "Params/ProcessorDescriptors.h"
#include "VST3/BaseController.h"
#include "basictools/MultiThreadLoader.h"
#include "basictools/Resources.h"

#include <gtest/gtest.h>

namespace
{

class FreshDescriptions : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        // A controller an earlier test left alive still reads its
        // descriptors (and may be reading): they stay as they are.
        if (Vorlake::WrapperLib::BaseController::GetLiveControllerCount() != 0)
            return;
        Vorlake::WrapperLib::InstrumentParamDescArray::DestroyInstance();
        Vorlake::WrapperLib::ProcessorDescriptors::DestroyInstance();
        Vorlake::MultiThreadLoader::ReleaseRegistry();
        Vorlake::Resources::DestroyInstance();
    }
};

const bool gFreshDescriptions = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDescriptions);
    return true;
}();

} // namespace
