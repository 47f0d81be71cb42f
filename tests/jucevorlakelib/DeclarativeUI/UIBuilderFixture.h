// The fixture of the UI builder tests: GUI files written to a temporary
// folder and built against a small parameter model under a view component.
#pragma once

#include "GuiXmlTestSupport.h"
#include "tests/support/LazyPagesRequest.h"

#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/FactoryTags.h"
#include "DeclarativeUI/Builder/ParameterModel.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace uibuildertest
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
using guitest::MessageOf;
namespace fs = std::filesystem;

// A widget of the product's own kind: one signal and one counting slot.
class Probe : public SmartComponent
{
public:
    explicit Probe(const std::string& inTitle) : SmartComponent(inTitle)
    {
        RegisterSignal<void()>("Ping", &mPing);
        RegisterSignal<void(int)>("PingInt", &mPingInt);
        // Counting calls, rather than setting a flag, lets a test notice a connection that was
        // made twice.
        RegisterSlot<void()>("Pong", [this] { ++mReceived; });
    }
    void RefreshForDisplay() override
    {
        ++mDisplayRefreshes;
        SmartComponent::RefreshForDisplay();
    }
    SignalOf<void()> mPing;
    SignalOf<void(int)> mPingInt;
    int mReceived = 0;
    int mDisplayRefreshes = 0;
};

// Knows just the probe tags; other tags go to the library or fail the build as "Node not
// existing".
class TestBuilder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;
    std::string GetProductResourcesUrl() const override { return mResourcesUrl; }
    std::string mResourcesUrl;

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        if (XmlName(&inNode) == "probe" || XmlName(&inNode) == "browser_toolbar_preset")
            return std::make_unique<Probe>(inTitle);
        return nullptr;
    }
    bool IsCustomComponentTag(std::string_view inTag) const override
    {
        // Has to name the same tags as CreateCustomComponent above; a tag added to one belongs in
        // the other.
        return inTag == "probe" || inTag == "browser_toolbar_preset";
    }
};

inline ParameterModel MakeModel()
{
    ParameterModel model;
    // Added first so that P0 to P9 get the ids 0 to 9: tests name these parameters by number as
    // well as by name.
    for (int i = 0; i < 10; ++i)
        model.Add({"P" + std::to_string(i), "P" + std::to_string(i), {}, 0.0f, 0.0f});
    // Discrete values are spread evenly over 0 to 1, so with five entries index 3 is stored as 3 /
    // 4 = 0.75.
    model.Add({"Mode", "Mode", {"A", "B", "C", "D", "E"}, 0.0f, 0.0f});
    model.Add({"Size", "Size", {"75%", "100%", "125%"}, 0.5f, 0.5f});
    model.Add({"Size4", "Size4", {"50%", "75%", "100%", "125%"}, 0.0f, 0.0f});
    model.Add({"Cpu", "Cpu", {}, 0.237f, 0.237f});
    return model;
}

class UIBuilderTest : public ::testing::Test
{
protected:
    // The process id keeps test processes that run at the same time out of each other's folder.
    UIBuilderTest() : mFolder(fs::temp_directory_path() / ("kyv_uibuilder_" + std::to_string(::getpid())))
    {
        fs::create_directories(mFolder);
        NewRoot();
    }
    ~UIBuilderTest() override
    {
        // The builder was given a raw pointer to the root, so it has to go first.
        mBuilder.reset();
        mRoot.reset();
        // The overload with an error code does not throw for a file system error, which a
        // destructor must not let out.
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    void NewRoot()
    {
        mBuilder.reset();
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        // Layout tests count on this size, for example where PH / 3 comes out as 200.
        mRoot->setSize(800, 600);
        mRoot->setVisible(true);
    }

    std::string Write(const std::string& inName, const std::string& inText)
    {
        const fs::path path = mFolder / inName;
        fs::create_directories(path.parent_path());
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before a builder opens the file.
        std::ofstream(path) << inText;
        return path.string();
    }

    // Builds the components (and actions) given inside a root node.
    // An instrument name builds as that instrument's UI (its resource folders
    // are not added).
    template <class Builder = TestBuilder>
    bool Build(const std::string& inBody, int inFlags = 0, int inSlot = 0, const std::string& inInstrument = {})
    {
        const std::string path = Write("gui.xml", "<rootnode>" + inBody + "</rootnode>");
        mBuilder = std::make_unique<Builder>(mRoot.get(), mModel, inSlot);
        // The flags must be set before BuildUI, which decides by them whether hidden pages wait.
        kyvtest::ApplyBuildRequest(*mBuilder, inFlags);
        return mBuilder->BuildUI(path, inInstrument, {}, inInstrument.empty(), nullptr);
    }

    // The error text without its source location.
    std::string Error() const
    {
        // Thrown again because MessageOf takes its text from an exception.
        return MessageOf([&] { throw std::runtime_error(mBuilder->GetLastError()); });
    }

    // The file fails built whole and built with lazy pages (with inFlags
    // beside), with one message that holds inMessage.
    void ExpectLazyFailsAsEager(const std::string& inBody, const std::string& inMessage, const std::string& inCase,
                                int inFlags = 0)
    {
        NewRoot();
        ASSERT_FALSE(Build(inBody, inFlags)) << inCase;
        // Kept as a copy, since the second Build replaces the builder that holds the message.
        const std::string eager = Error();
        EXPECT_NE(eager.find(inMessage), std::string::npos) << inCase << ": " << eager;
        NewRoot();
        EXPECT_FALSE(Build(inBody, inFlags | kyvtest::kLazyPages)) << inCase;
        EXPECT_EQ(Error(), eager) << inCase;
    }

    template <typename T = SmartComponent>
    T& Get(const std::string& inTitle)
    {
        // Not a pure lookup: asking for a widget of a waiting page builds that page. Check
        // IsPageDeferred on the page itself before getting anything inside it.
        auto* component = dynamic_cast<T*>(mBuilder->FindComponent(inTitle));
        // Reached for a widget of another type as well as for a missing one. The exception ends
        // the test instead of letting it use a null pointer.
        if (component == nullptr)
            throw std::runtime_error("no component " + inTitle);
        return *component;
    }

    // Declared first, so it is destroyed last and JUCE stays initialised while the components go.
    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mFolder;
    // Lives as long as the test: NewRoot and Build do not reset it, so values set earlier carry
    // over into the next build.
    ParameterModel mModel = MakeModel();
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<TestBuilder> mBuilder;
};
} // namespace uibuildertest
