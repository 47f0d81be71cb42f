// The "samplesmanager" action of an actions file, read by the controller.
#include "ActionsFileTest.h"

#include <gtest/gtest.h>

namespace
{

class SamplesManagerActionTest : public editstest::ActionsFileTest
{
protected:
    SamplesManagerActionTest() : ActionsFileTest("samplesmanager") {}
};

// This instrument plays no samples: its manager is refused and the slot keeps none.
TEST_F(SamplesManagerActionTest, RefusedForAnInstrumentThatPlaysNoSamples)
{
    const std::string error = LoadError(R"(<rootnode>
  <samplesmanager><sample param="Feedback" processor_param="Algorithm"/></samplesmanager>
</rootnode>)");
    EXPECT_NE(error.find("[SamplesManager] You need to add the current instrumentId to `JuceVorlakeLib::UsesSamples`"),
              std::string::npos)
        << error;
    EXPECT_EQ(mController->GetSlotActions(0).mSamplesManager, nullptr);
    // The node is read first: its own errors come before the instrument check.
    EXPECT_NE(LoadError("<rootnode><samplesmanager><sample param=\"Nope\" processor_param=\"Algorithm\"/>"
                        "</samplesmanager></rootnode>")
                  .find("[SAMPLES MANAGER] unknown parameter Nope"),
              std::string::npos);
}

} // namespace
