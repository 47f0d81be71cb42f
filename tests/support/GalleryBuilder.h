// The builder every test of the gallery fixture uses: a model builder that
// hands its sample loader a samples manager, as the plug-in and kyvui do, so
// the whole gallery builds wherever a test or benchmark loads it.
#pragma once

#include "DeclarativeUI/Builder/ParameterModel.h"
#include "tests/support/MidiLearnTestManager.h"
#include "tests/support/ProbeSamplesManager.h"

namespace kyvtest
{

// The size of the gallery's root: every panel of the fixture lies inside it
// (the kyvui gallery case in tests/kyvui/CMakeLists.txt resizes to the same).
constexpr int kGalleryWidth = 1200;
constexpr int kGalleryHeight = 5720;

// Holds the samples manager in a base built before the builder and destroyed
// after it, so the manager outlives every widget the builder owns.
struct GallerySamplesHolder
{
    ProbeSamplesManager mGallerySamples;
};

// The MIDI manager of the MIDI-learn panel. Every parameter widget of the
// gallery registers with it, and some tests keep the root (and so the
// widgets) alive after the builder: it lives as long as the process.
inline midilearntest::TestMidiManager& GalleryMidi()
{
    static midilearntest::TestMidiManager manager;
    return manager;
}

class GalleryBuilder : private GallerySamplesHolder, public Vorlake::JuceVorlakeLib::DeclarativeUI::ModelUIBuilder
{
public:
    GalleryBuilder(Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent* inRoot,
                   Vorlake::JuceVorlakeLib::DeclarativeUI::ParameterModel& inModel)
        : ModelUIBuilder(inRoot, inModel, 0, nullptr, (GalleryMidi().Reset(), &GalleryMidi()))
    {
        GetShared().mSamplesManager = &mGallerySamples;
    }
    ProbeSamplesManager& GetGallerySamples() { return mGallerySamples; }
    midilearntest::TestMidiManager& GetGalleryMidi() { return GalleryMidi(); }
};

} // namespace kyvtest
