// The view component's OpenGL side on a real window (Mesa's software renderer
// under the shared Xvfb): the context is made on the base view, the driver
// answers a version, frames are drawn with the GUI's OpenGL background first,
// the rendering slot stops them, and release leaves no context behind.
#include "DeclarativeUI/Builder/EditorView.h"
#include "DeclarativeUI/Builder/ParameterModel.h"

#include <boost/any.hpp>
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
using namespace Vorlake::JuceVorlakeLib::DeclarativeUI;
using Vorlake::JuceVorlakeLib::RenderContext;
namespace fs = std::filesystem;

// Clears each frame to a known colour and counts the frames.
class Background : public SmartComponent, public IOpenGLBackground
{
public:
    explicit Background(const std::string& inTitle) : SmartComponent(inTitle) {}
    void RenderOpenGLBackground() override
    {
        juce::gl::glClearColor(0.0f, 0.5f, 1.0f, 1.0f);
        juce::gl::glClear(juce::gl::GL_COLOR_BUFFER_BIT);
        ++mFrames;
    }
    std::atomic<int> mFrames{0};
};

class Builder : public ModelUIBuilder
{
public:
    using ModelUIBuilder::ModelUIBuilder;

protected:
    std::unique_ptr<SmartComponent> CreateCustomComponent(const XmlNode& inNode, const std::string& inTitle) override
    {
        if (XmlName(&inNode) == "glbackground")
            return std::make_unique<Background>(inTitle);
        return nullptr;
    }
};

void CallIntSlot(Slots& ioSlots, const std::string& inName, int inValue)
{
    RegistryEntry entry;
    ASSERT_TRUE(ioSlots.GetSlot(inName, entry)) << inName;
    boost::any_cast<SlotFunction<void(int)>>(entry.mValue)(inValue);
}

class EditorViewGLTest : public ::testing::Test
{
protected:
    EditorViewGLTest() : mFolder(fs::temp_directory_path() / ("kyv_viewgl_" + std::to_string(::getpid())))
    {
        fs::create_directories(mFolder);
        mRoot = std::make_unique<ViewComp>("JUCED_VIEW_COMP");
        mRoot->setSize(200, 120);
        // The check's answer comes from the render thread, which a loaded
        // machine can hold back for seconds: these tests are about what follows.
        mRoot->SetDriverCheckMs(30000);
    }
    ~EditorViewGLTest() override
    {
        mView.reset();
        mBuilder.reset();
        mRoot.reset();
        std::error_code ignored;
        fs::remove_all(mFolder, ignored);
    }

    void BuildAndShow(const std::string& inComponents)
    {
        const fs::path gui = mFolder / "gui.xml";
        std::ofstream(gui) << "<rootnode>" << inComponents << "</rootnode>";
        mBuilder = std::make_unique<Builder>(mRoot.get(), mModel, 0);
        ASSERT_TRUE(mBuilder->BuildUI(gui.string(), {}, {}, false, nullptr)) << mBuilder->GetLastError();
        mView = std::make_unique<BaseView>(mBuilder.get(), mRoot.get(), true, mFolder, false);
        mView->setSize(200, 120);
        mView->addToDesktop(0);
        mView->setVisible(true);
        mRoot->SetBaseView(mView.get());
    }

    static bool PumpUntil(const std::function<bool()>& inDone)
    {
        for (int i = 0; i < 300 && !inDone(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return inDone();
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    fs::path mFolder;
    ParameterModel mModel;
    std::unique_ptr<ViewComp> mRoot;
    std::unique_ptr<Builder> mBuilder;
    std::unique_ptr<BaseView> mView;
};

TEST_F(EditorViewGLTest, ContextDrawsTheBackgroundUntilRenderingIsSwitchedOff)
{
    BuildAndShow(
        R"(<components x="0" y="0" w="200" h="120" opengl-bg="Bg"><glbackground title="Bg" x="0" y="0" w="10" h="10"/></components>)");
    auto* background = dynamic_cast<Background*>(mBuilder->FindComponent("Bg"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(mRoot->GetOpenGLBackground(), background);
    EXPECT_TRUE(mView->NeedsSoftwarePaint());

    mRoot->SetUpOpenGL();
    ASSERT_NE(mRoot->GetOpenGLContext(), nullptr);
    const std::string version = mView->GetOpenGLVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_GT(version.front(), '1') << version;
    EXPECT_EQ(mRoot->GetViewRenderContext().GetOpenGLContext(), mRoot->GetOpenGLContext());

    // With a background the frames come by themselves, at the frame rate.
    ASSERT_TRUE(PumpUntil([&] { return background->mFrames.load() >= 3; })) << background->mFrames.load();
    EXPECT_TRUE(mRoot->HasRenderedFrame());
    EXPECT_FALSE(mView->NeedsSoftwarePaint());
    EXPECT_GT(mRoot->GetElapsedTime(), 0.0f);

    CallIntSlot(*mRoot, "SetOpenGLRendering", 1);
    EXPECT_FALSE(mRoot->IsRenderingEnabled());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const int stopped = background->mFrames.load();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(background->mFrames.load(), stopped);
    CallIntSlot(*mRoot, "SetOpenGLRendering", 0);
    ASSERT_TRUE(PumpUntil([&] { return background->mFrames.load() > stopped; }));

    // While the view's drawing is suspended its frames are skipped, the
    // elapsed time too.
    mRoot->SetDrawingSuspended(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    const int suspended = background->mFrames.load();
    const float suspendedTime = mRoot->GetElapsedTime();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
    EXPECT_EQ(background->mFrames.load(), suspended);
    EXPECT_EQ(mRoot->GetElapsedTime(), suspendedTime);
    mRoot->SetDrawingSuspended(false);
    ASSERT_TRUE(PumpUntil([&] { return background->mFrames.load() > suspended; }));

    // A new pixel format keeps the context attached and drawing.
    mRoot->SetMultisampling(true);
    mRoot->ApplyPixelFormat();
    EXPECT_TRUE(mRoot->GetOpenGLContext()->isAttached());
    const int before = background->mFrames.load();
    EXPECT_TRUE(PumpUntil([&] { return background->mFrames.load() > before; }));

    // A snapshot of the view gets the background read back under it.
    RenderContext& context = mRoot->GetViewRenderContext();
    context.SetOpenGLActive(true);
    context.ResizeOffscreenImage();
    const auto composite = [&](juce::Image& ioSnapshot) {
        std::atomic<bool> composited{false};
        mRoot->GetOpenGLContext()->executeOnGLThread(
            [&](juce::OpenGLContext&) {
                juce::Graphics g(ioSnapshot);
                mRoot->CompositeViewBackground(g);
                composited = true;
            },
            false);
        return PumpUntil([&] { return composited.load(); });
    };
    // A suspended view composites nothing: the snapshot stays transparent.
    juce::Image untouched(juce::Image::ARGB, 200, 120, true, juce::SoftwareImageType());
    mRoot->SetDrawingSuspended(true);
    ASSERT_TRUE(composite(untouched));
    mRoot->SetDrawingSuspended(false);
    EXPECT_EQ(untouched.getPixelAt(100, 60).getAlpha(), 0) << untouched.getPixelAt(100, 60).toString();
    juce::Image snapshot(juce::Image::ARGB, 200, 120, true, juce::SoftwareImageType());
    ASSERT_TRUE(composite(snapshot));
    const juce::Colour middle = snapshot.getPixelAt(100, 60);
    EXPECT_LT(middle.getRed(), 8) << middle.toString();
    EXPECT_NEAR(middle.getGreen(), 128, 8) << middle.toString();
    EXPECT_GT(middle.getBlue(), 247) << middle.toString();
    if (const char* folder = std::getenv("KYV_PNG_DIR"))
    {
        juce::FileOutputStream out{juce::File(juce::String(folder)).getChildFile("view_gl_background.png")};
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(snapshot, out);
    }

    // Textures made through the render context go when the context closes.
    std::atomic<bool> uploaded{false};
    juce::Image texel(juce::Image::ARGB, 2, 2, true);
    mRoot->GetOpenGLContext()->executeOnGLThread(
        [&](juce::OpenGLContext&) { uploaded = context.GetTexture("texel", texel) != nullptr; }, false);
    ASSERT_TRUE(PumpUntil([&] { return uploaded.load(); }));
    EXPECT_EQ(context.GetTextureCount(), 1u);

    mRoot->ReleaseOpenGL();
    EXPECT_EQ(mRoot->GetOpenGLContext(), nullptr);
    EXPECT_EQ(mRoot->GetViewRenderContext().GetOpenGLContext(), nullptr);
    EXPECT_EQ(context.GetTextureCount(), 0u);
}

// A background that comes after the set-up (a slot's GUI brings one) gets
// its frames once the render context recomputes; a build into the tree holds
// the frames off the tree until its flag is put back; a background that goes
// stops them.
TEST_F(EditorViewGLTest, ABackgroundGivenLaterIsDrawnAtTheFrameRateOutsideBuilds)
{
    BuildAndShow(
        R"(<components x="0" y="0" w="200" h="120"><glbackground title="Bg" x="0" y="0" w="10" h="10"/></components>)");
    auto* background = dynamic_cast<Background*>(mBuilder->FindComponent("Bg"));
    ASSERT_NE(background, nullptr);
    mRoot->SetUpOpenGL();
    ASSERT_NE(mRoot->GetOpenGLContext(), nullptr);
    RenderContext& context = mRoot->GetViewRenderContext();
    EXPECT_FALSE(context.MustRepaintContinuously());
    EXPECT_FALSE(mRoot->IsRepaintingContinuously());

    mRoot->SetOpenGLBackground(background);
    EXPECT_TRUE(context.RecomputeContinuousRepaint());
    EXPECT_TRUE(mRoot->IsRepaintingContinuously());
    ASSERT_TRUE(PumpUntil([&] { return background->mFrames.load() >= 3; })) << background->mFrames.load();

    // Frames still begin during a build, but draw nothing.
    context.SetViewBuildFlag(1);
    const auto begun = mRoot->GetFramesBegun();
    ASSERT_TRUE(PumpUntil([&] { return mRoot->GetFramesBegun() >= begun + 3; }));
    const int held = background->mFrames.load();
    ASSERT_TRUE(PumpUntil([&] { return mRoot->GetFramesBegun() >= begun + 6; }));
    EXPECT_EQ(background->mFrames.load(), held);
    context.SetViewBuildFlag(0);
    ASSERT_TRUE(PumpUntil([&] { return background->mFrames.load() > held; }));

    mRoot->SetOpenGLBackground(nullptr);
    EXPECT_FALSE(context.RecomputeContinuousRepaint());
    EXPECT_FALSE(mRoot->IsRepaintingContinuously());
}

TEST_F(EditorViewGLTest, TheHeightStaysOnTheDisplayAndTheBaseViewFollows)
{
    BuildAndShow(R"(<components x="0" y="0"/>)");
    mRoot->SetSize(300, 100000);
    EXPECT_EQ(mRoot->GetRequestedHeight(), 100000);
    EXPECT_EQ(mRoot->getWidth(), 300);
    EXPECT_LT(mRoot->getHeight(), 100000);
    EXPECT_EQ(mRoot->getHeight(), mRoot->GetAvailableHeight());
    EXPECT_EQ(mView->getBounds(), juce::Rectangle<int>(0, 0, 300, mRoot->getHeight()));
}

TEST_F(EditorViewGLTest, WithoutABaseViewThereIsNoContext)
{
    mRoot->SetUpOpenGL();
    EXPECT_EQ(mRoot->GetOpenGLContext(), nullptr);
}

TEST_F(EditorViewGLTest, TheBaseViewReleasesTheContextWhenItGoes)
{
    BuildAndShow(R"(<components x="0" y="0"/>)");
    mRoot->SetUpOpenGL();
    ASSERT_NE(mRoot->GetOpenGLContext(), nullptr);
    mView.reset();
    EXPECT_EQ(mRoot->GetOpenGLContext(), nullptr);
    EXPECT_EQ(mRoot->GetBaseView(), nullptr);
    // The view component survives its base view and can be set up again later.
    mRoot->SetUpOpenGL();
    EXPECT_EQ(mRoot->GetOpenGLContext(), nullptr);
}

// A software rasteriser (Mesa's, under Xvfb) gets the components painted in
// software and uploaded; a GPU driver's renderer keeps the toolkit's own
// OpenGL painting.
TEST_F(EditorViewGLTest, ASoftwareRasteriserPaintsTheComponentsInSoftware)
{
    const struct
    {
        const char* mRenderer;
        bool mSoftware;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-18-amd64)", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ViewComp::IsSoftwareRasteriser(c.mRenderer), c.mSoftware) << c.mRenderer;

    BuildAndShow(R"(<components x="0" y="0"/>)");
    mRoot->SetUpOpenGL();
    ASSERT_NE(mRoot->GetOpenGLContext(), nullptr);
    std::string renderer;
    std::atomic<bool> asked{false};
    mRoot->GetOpenGLContext()->executeOnGLThread(
        [&](juce::OpenGLContext&) {
            if (const auto* text = juce::gl::glGetString(juce::gl::GL_RENDERER))
                renderer = reinterpret_cast<const char*>(text);
            asked = true;
        },
        false);
    ASSERT_TRUE(PumpUntil([&] { return asked.load(); }));
    EXPECT_EQ(mRoot->GetOpenGLContext()->isComponentPaintingInSoftware(), ViewComp::IsSoftwareRasteriser(renderer))
        << renderer;
}

} // namespace
