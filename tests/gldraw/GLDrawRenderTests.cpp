// Draws with the OpenGL helpers into frame buffers of a real context (Mesa's
// software renderer under the shared Xvfb) and probes the pixels read back.
#include "../jucevorlakelib/preset_log_capture.h"
#include "ShaderFile.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"

#include "basictools/Resources.h"
#include "widgets/filterScreen/IFilterScreen.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace juce::gl;
namespace GLDraw = Vorlake::JuceVorlakeLib::GLDraw;

namespace
{
constexpr int kSize = 64;

class GLDrawRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.setSize(kSize, kSize);
        mWindow.addToDesktop(0);
        mWindow.setVisible(true);
        mContext.setComponentPaintingEnabled(false);
        mContext.attachTo(mWindow);
    }
    void TearDown() override
    {
        mContext.detach();
        mWindow.removeFromDesktop();
    }

    // Runs the job on the GL thread and keeps the message loop turning until it is done.
    bool OnGLThread(std::function<void()> inJob)
    {
        std::atomic<bool> done{false};
        mContext.executeOnGLThread(
            [&](juce::OpenGLContext&) {
                inJob();
                done = true;
            },
            false);
        for (int i = 0; i < 200 && !done; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        return done;
    }

    // Draws into a fresh frame buffer (projection 0..kSize, y down) and reads it back.
    juce::Image Render(juce::Colour inClear, std::function<void()> inDraw)
    {
        juce::Image image(juce::Image::ARGB, kSize, kSize, true);
        const bool ran = OnGLThread([&] {
            GLDraw::FrameTarget target;
            target.frameBuffer = std::make_unique<juce::OpenGLFrameBuffer>();
            target.width = target.height = kSize;
            if (!target.frameBuffer->initialise(mContext, kSize, kSize))
                return;
            // The toolkit's frame buffer has no stencil: the stencil fill needs one.
            GLuint stencil = 0;
            mContext.extensions.glGenRenderbuffers(1, &stencil);
            mContext.extensions.glBindRenderbuffer(GL_RENDERBUFFER, stencil);
            mContext.extensions.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kSize, kSize);
            target.frameBuffer->makeCurrentRenderingTarget();
            mContext.extensions.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                          stencil);
            target.frameBuffer->releaseAsRenderingTarget();
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, kSize, kSize, 0, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            GLDraw::RenderToFrameBuffer(&target, inDraw, inClear, true);
            std::vector<juce::PixelARGB> pixels(kSize * kSize);
            target.frameBuffer->readPixels(pixels.data(), {0, 0, kSize, kSize});
            juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                {
                    auto p = pixels[size_t(y * kSize + x)];
                    p.unpremultiply();
                    // readPixels gives rows bottom-up.
                    data.setPixelColour(x, kSize - 1 - y, juce::Colour(p.getNativeARGB()));
                }
            mStencilTest = glIsEnabled(GL_STENCIL_TEST);
            target.frameBuffer->release();
            mContext.extensions.glDeleteRenderbuffers(1, &stencil);
        });
        EXPECT_TRUE(ran) << "the OpenGL context did not run the job";
        if (const char* dir = std::getenv("KYV_PNG_DIR"))
        {
            const auto name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            juce::File file(juce::String(dir) + "/" + name + ".png");
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image, out);
        }
        return image;
    }

    static bool Near(juce::Colour inA, juce::Colour inB)
    {
        return std::abs(inA.getRed() - inB.getRed()) < 4 && std::abs(inA.getGreen() - inB.getGreen()) < 4 &&
               std::abs(inA.getBlue() - inB.getBlue()) < 4;
    }

    juce::ScopedJuceInitialiser_GUI mJuce;
    juce::Component mWindow;
    juce::OpenGLContext mContext;
    GLboolean mStencilTest = GL_TRUE;
};

TEST_F(GLDrawRenderTest, RingShowsItsColourAtTheRadiusAndTheClearColourInside)
{
    const juce::Colour ring(0xFFE03020), clear(0xFF1040A0);
    const auto image = Render(clear, [&] { GLDraw::DrawEllipseRing({32, 32}, 20, 20, ring, 4); });
    EXPECT_PRED2(Near, image.getPixelAt(32, 32), clear);
    for (const auto& p : {juce::Point<int>(52, 32), {12, 32}, {32, 52}, {32, 12}})
        EXPECT_PRED2(Near, image.getPixelAt(p.x, p.y), ring) << p.toString();
    EXPECT_PRED2(Near, image.getPixelAt(32, 26), clear);
    EXPECT_PRED2(Near, image.getPixelAt(1, 1), clear);
}

TEST_F(GLDrawRenderTest, StencilFillCoversOnlyThePolygon)
{
    const juce::Colour fill(0xFF20C040), clear(0xFF000000);
    // A concave arrow head: the notch between its tips stays clear.
    const std::vector<float> polygon = {8, 8, 56, 32, 8, 56, 24, 32};
    const auto image =
        Render(clear, [&] { GLDraw::FillPolygon(polygon, [&] { GLDraw::FillRect(0, 0, kSize, kSize, fill); }); });
    EXPECT_PRED2(Near, image.getPixelAt(40, 32), fill);
    EXPECT_PRED2(Near, image.getPixelAt(16, 32), clear);
    EXPECT_PRED2(Near, image.getPixelAt(60, 60), clear);
    EXPECT_EQ(mStencilTest, GL_FALSE);
}

TEST_F(GLDrawRenderTest, EllipseAndEdgeGlow)
{
    const juce::Colour disc(0xFFFFFF00), glow(0xFF00FFFF), clear(0xFF000000);
    const auto image = Render(clear, [&] {
        GLDraw::FillEllipse({20, 20}, 10, 10, disc);
        // An open curve, left to right: its glow lies above it.
        GLDraw::DrawEdgeGlowStrip({{34, 50}, {46, 50}, {58, 50}}, glow, glow);
    });
    EXPECT_PRED2(Near, image.getPixelAt(20, 20), disc);
    EXPECT_PRED2(Near, image.getPixelAt(34, 34), clear);
    EXPECT_PRED2(Near, image.getPixelAt(35, 48), glow);
    EXPECT_PRED2(Near, image.getPixelAt(57, 48), glow);
    EXPECT_PRED2(Near, image.getPixelAt(46, 52), clear);
}

TEST_F(GLDrawRenderTest, BlurGlowSpreadsALineAndKeepsItsBuffersPerSize)
{
    using namespace Vorlake::JuceVorlakeLib;
    BlurGlowEffect effect;
    effect.sigma = 2.0f;
    effect.glowMultiplier = 1.0f;
    RenderContext render;
    render.SetOpenGLContext(&mContext);
    std::string shaderError;
    bool keptOnMove = false;
    bool remadeOnResize = false;
    juce::Image image(juce::Image::ARGB, kSize, kSize, true);
    ASSERT_TRUE(OnGLThread([&] {
        gltest::ShaderPrograms shaders(mContext, KYV_SHADER_DIR);
        render.SetShaderLoader([&](const std::string& inName) { return shaders.Use(inName); });
        // Content callbacks set up their own projection (the frame buffer
        // pass starts from identity).
        const auto line = [] {
            glOrtho(0, kSize, kSize, 0, -1, 1);
            GLDraw::FillRect(0, 31, kSize, 2, juce::Colours::white);
        };
        // The last pass draws onto the current target: the window here.
        glViewport(0, 0, kSize, kSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glOrtho(0, kSize, kSize, 0, -1, 1);
        IFilterScreen::ApplyBlurGlow(effect, &render, {0, 0, 40, 20}, line);
        const auto* first = effect.firstTarget.frameBuffer.get();
        IFilterScreen::ApplyBlurGlow(effect, &render, {5, 5, 40, 20}, line);
        keptOnMove = effect.firstTarget.frameBuffer.get() == first;
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        IFilterScreen::ApplyBlurGlow(effect, &render, {0, 0, kSize, kSize}, line);
        remadeOnResize = effect.firstTarget.width == kSize;
        shaderError = shaders.GetLastError();
        glUseProgram(0);
        std::vector<juce::PixelARGB> pixels(kSize * kSize);
        glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                data.setPixelColour(x, kSize - 1 - y, juce::Colour(pixels[size_t(y * kSize + x)].getNativeARGB()));
        effect.ReleaseTargets();
    }));
    if (const char* dir = std::getenv("KYV_PNG_DIR"))
    {
        juce::File file(juce::String(dir) + "/BlurGlow.png");
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    EXPECT_EQ(shaderError, "");
    EXPECT_TRUE(keptOnMove);
    EXPECT_TRUE(remadeOnResize);
    // The 2-pixel line is spread over several rows, fading away from it.
    // (The blurred coverage is read from alpha: the window's buffer keeps it.)
    const int centre = image.getPixelAt(32, 32).getAlpha();
    const int near = image.getPixelAt(32, 35).getAlpha();
    const int far = image.getPixelAt(32, 45).getAlpha();
    EXPECT_GT(centre, near);
    EXPECT_GT(near, 10);
    EXPECT_LT(far, 3);
}

TEST_F(GLDrawRenderTest, GLErrorsAreLoggedByName)
{
    using Vorlake::JuceVorlakeLib::IFilterScreen;
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    int count = -1;
    int line = 0;
    ASSERT_TRUE(OnGLThread([&] {
        while (glGetError() != GL_NO_ERROR)
        {
        }
        glEnable(0xFFFF);
        line = __LINE__ + 1;
        count = IFilterScreen::CheckGLError(__FILE__, line);
    }));
    EXPECT_EQ(count, 1);
    EXPECT_NE(log.Find("[OpenGL Error] 1280: GL_INVALID_ENUM at GLDrawRenderTests.cpp: " + std::to_string(line)), "");
    EXPECT_STREQ(IFilterScreen::GLErrorName(1282), "GL_INVALID_OPERATION");
    EXPECT_STREQ(IFilterScreen::GLErrorName(1285), "GL_OUT_OF_MEMORY");
    EXPECT_STREQ(IFilterScreen::GLErrorName(1283), "Unknown error");
}
} // namespace

TEST_F(GLDrawRenderTest, ABrokenShaderProgramIsLoggedAndNotUsed)
{
    using Vorlake::JuceVorlakeLib::RenderContext;
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    // A resource folder whose program does not compile.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "kyv_broken_shader";
    std::filesystem::create_directories(root / "shaders" / "broken");
    for (const char* file : {"vertex.glsl", "fragment.glsl"})
    {
        std::ofstream out(root / "shaders" / "broken" / file);
        out << "void main() { this is not a shader }\n";
    }
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(root.string() + "/");
    RenderContext render;
    render.SetOpenGLContext(&mContext);
    bool first = true;
    bool second = true;
    GLint program = -1;
    ASSERT_TRUE(OnGLThread([&] {
        first = render.LoadShaderProgram("broken");
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        second = render.LoadShaderProgram("broken");
    }));
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(render.GetCurrentProgram(), nullptr);
    const std::string line = log.Find("Shader program broken failed (");
    EXPECT_NE(line.find("shaders/broken/vertex.glsl"), std::string::npos) << line;
    std::filesystem::remove_all(root);
}
