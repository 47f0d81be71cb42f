// The toolkit is started once for every test of the program.
#include "IgnoreXErrors.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main(int argc, char** argv)
{
    kyvtest::IgnoreXErrors();
    testing::InitGoogleTest(&argc, argv);
    const juce::ScopedJuceInitialiser_GUI toolkit;
    return RUN_ALL_TESTS();
}
