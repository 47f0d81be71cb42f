// Draws with the OpenGL helpers into frame buffers of a real context (Mesa's
// software renderer under the shared Xvfb) and probes the pixels read back.
#include "../jucevorlakelib/preset_log_capture.h"
#include "basictools/Resources.h"
#include "graphics/GLDraw.h"
#include "graphics/RenderContext.h"
#include "tests/support/GLThreadJob.h"
#include "widgets/filterScreen/IFilterScreen.h"
#include "widgets/glimage/GLAnimatedImage.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

    bool OnGLThread(std::function<void()> inJob) { return envtest::RunOnGLThread(mContext, std::move(inJob)); }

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

// The share of a 2-pixel line that the blur leaves on the pixel row at the
// given offset from the line's lower row, with the kernel of the shader.
float BlurCoverage(float inSigma, int inOffset)
{
    const int radius = int(std::min(std::ceil(3.0f * inSigma), 48.0f));
    float sum = 0.0f, inside = 0.0f;
    for (int i = -radius; i <= radius; ++i)
    {
        const float w = std::exp(-0.5f * float(i * i) / (inSigma * inSigma));
        sum += w;
        if (inOffset + i == 0 || inOffset + i == -1)
            inside += w;
    }
    return inside / sum;
}

class BlurGlowTest : public GLDrawRenderTest
{
protected:
    // Applies the effect (bounds: the whole window) to a horizontal 2-pixel
    // line on rows 31 and 32 over an opaque black window and reads it back.
    juce::Image Glow(juce::Colour inLine, float inGlow)
    {
        using namespace Vorlake::JuceVorlakeLib;
        mEffect.sigma = 2.0f;
        mEffect.glowMultiplier = inGlow;
        juce::Image image(juce::Image::RGB, kSize, kSize, true);
        EXPECT_TRUE(OnGLThread([&] {
            mRender.SetOpenGLContext(&mContext);
            glViewport(0, 0, kSize, kSize);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glOrtho(0, kSize, kSize, 0, -1, 1);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            // The caller's blending, which the effect must not depend on.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            IFilterScreen::ApplyBlurGlow(mEffect, &mRender, {0, 0, kSize, kSize}, [&] {
                // Content callbacks set up their own projection (the frame
                // buffer pass starts from identity).
                glOrtho(0, kSize, kSize, 0, -1, 1);
                GLDraw::FillRect(0, 31, kSize, 2, inLine);
            });
            mBlendSrc = 0;
            glGetIntegerv(GL_BLEND_SRC_RGB, &mBlendSrc);
            if (auto* library = mRender.GetShaderLibrary())
                mShaderError = library->GetLastError();
            glUseProgram(0);
            std::vector<juce::PixelARGB> pixels(kSize * kSize);
            glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            juce::Image::BitmapData data(image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x)
                    data.setPixelColour(x, kSize - 1 - y,
                                        juce::Colour(pixels[size_t(y * kSize + x)].getNativeARGB()).withAlpha(1.0f));
        }));
        return image;
    }
    void TearDown() override
    {
        OnGLThread([&] {
            mEffect.ReleaseTargets();
            mRender.ReleaseShaderPrograms();
        });
        GLDrawRenderTest::TearDown();
    }

    Vorlake::JuceVorlakeLib::BlurGlowEffect mEffect;
    Vorlake::JuceVorlakeLib::RenderContext mRender;
    std::string mShaderError;
    GLint mBlendSrc = 0;
};

TEST_F(BlurGlowTest, GlowKeepsTheLineColourAtItsBlurredCoverage)
{
    // The programs come from the resource search path, as in the editor.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    struct Case
    {
        juce::Colour line;
        float glow;
    };
    // Opaque white, a hue (its channel ratios must survive), half-transparent
    // white (straight alpha counted once), and a doubled glow.
    const Case cases[] = {{juce::Colour(0xFFFFFFFF), 1.0f},
                          {juce::Colour(0xFFFF8000), 1.0f},
                          {juce::Colour(0x80FFFFFF), 1.0f},
                          {juce::Colour(0xFFFFFFFF), 2.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line.toDisplayString(true).toStdString() + " glow " + std::to_string(c.glow));
        const auto image = Glow(c.line, c.glow);
        ASSERT_EQ(mShaderError, "");
        EXPECT_EQ(mBlendSrc, GL_SRC_ALPHA) << "the caller's blending is restored";
        for (const int row : {32, 34, 36})
        {
            // Each of the two passes brightens by the glow factor; the buffer
            // between them holds at most 1.
            const float coverage = BlurCoverage(2.0f, row - 32) * c.line.getFloatAlpha();
            const auto expected = [&](juce::uint8 inChannel) {
                const float vertical = std::min(1.0f, coverage * float(inChannel) / 255.0f * c.glow);
                return std::min(255.0f, vertical * c.glow * 255.0f);
            };
            const auto pixel = image.getPixelAt(32, row);
            EXPECT_NEAR(pixel.getRed(), expected(c.line.getRed()), 4.0f) << "row " << row;
            EXPECT_NEAR(pixel.getGreen(), expected(c.line.getGreen()), 4.0f) << "row " << row;
            EXPECT_NEAR(pixel.getBlue(), expected(c.line.getBlue()), 4.0f) << "row " << row;
        }
        EXPECT_LT(image.getPixelAt(32, 45).getRed(), 3);
        if (c.line == juce::Colour(0xFFFF8000) && std::getenv("KYV_PNG_DIR") != nullptr)
        {
            juce::File file(juce::String(std::getenv("KYV_PNG_DIR")) + "/BlurGlow.png");
            file.deleteFile();
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(image.rescaled(kSize * 4, kSize * 4), out);
        }
    }
}

TEST_F(BlurGlowTest, BuffersAreMadeOncePerSize)
{
    using namespace Vorlake::JuceVorlakeLib;
    mRender.SetShaderLibrary(ShaderLibrary::FromFolder(KYV_RESOURCE_DIR "shaders/"));
    bool keptOnMove = false, remadeOnResize = false, untouchedWithoutContext = false;
    bool sameProgram = false, unknownRefused = false, emptyKept = false;
    std::string defaultAfter;
    ASSERT_TRUE(OnGLThread([&] {
        mRender.SetOpenGLContext(&mContext);
        const auto line = [] { GLDraw::FillRect(0, 0, 4, 4, juce::Colours::white); };
        IFilterScreen::ApplyBlurGlow(mEffect, &mRender, {0, 0, 40, 20}, line);
        const auto* first = mEffect.firstTarget.frameBuffer.get();
        const auto* second = mEffect.secondTarget.frameBuffer.get();
        IFilterScreen::ApplyBlurGlow(mEffect, &mRender, {5, 5, 40, 20}, line);
        keptOnMove = mEffect.firstTarget.frameBuffer.get() == first && mEffect.secondTarget.frameBuffer.get() == second;
        bool called = false;
        IFilterScreen::ApplyBlurGlow(mEffect, nullptr, {0, 0, 10, 10}, [&] { called = true; });
        untouchedWithoutContext = !called && mEffect.firstTarget.width == 40;
        IFilterScreen::ApplyBlurGlow(mEffect, &mRender, {0, 0, 41, 20}, line);
        remadeOnResize = mEffect.firstTarget.width == 41 && mEffect.secondTarget.width == 41;
        // The pass leaves the default program current; asking for it again
        // keeps the same program, an unknown name is refused.
        defaultAfter = mRender.GetCurrentProgramName();
        const auto* current = mRender.GetCurrentProgram();
        sameProgram = mRender.LoadShaderProgram("common/Default") && mRender.GetCurrentProgram() == current;
        // No name leaves the current program bound.
        emptyKept = mRender.LoadShaderProgram("") && mRender.GetCurrentProgram() == current &&
                    mRender.GetCurrentProgramName() == "common/Default";
        unknownRefused = !mRender.LoadShaderProgram("common/NoSuchProgram") && mRender.GetCurrentProgram() == nullptr;
    }));
    EXPECT_TRUE(keptOnMove);
    EXPECT_TRUE(untouchedWithoutContext);
    EXPECT_TRUE(remadeOnResize);
    EXPECT_EQ(defaultAfter, "common/Default");
    EXPECT_TRUE(sameProgram);
    EXPECT_TRUE(emptyKept);
    EXPECT_TRUE(unknownRefused);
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
// The animated image uploads each distinct frame once, keeps a bounded number
// of textures, and gives them all back when the context closes.
TEST_F(GLDrawRenderTest, AnimatedImageUploadsEachFrameOnce)
{
    Vorlake::JuceVorlakeLib::GLAnimatedImage widget("Anim");
    widget.setSize(kSize, kSize);
    std::vector<juce::Image> frames;
    for (int i = 0; i < 70; ++i)
    {
        juce::Image frame(juce::Image::ARGB, 4, 4, true);
        frame.clear(frame.getBounds(), juce::Colour(static_cast<juce::uint8>(i), 0, 0));
        frames.push_back(frame);
    }
    const auto cycle = [&](int inCount) {
        for (int i = 0; i < inCount; ++i)
        {
            widget.SetImage(frames[static_cast<std::size_t>(i)], false);
            widget.RenderOpenGLContent();
        }
    };
    std::size_t textures = 0;
    int uploads = 0;
    ASSERT_TRUE(OnGLThread([&] {
        widget.RenderOpenGLContent(); // no image: nothing drawn, nothing uploaded
        cycle(10);
        cycle(10);
        textures = widget.GetTextureCount();
        uploads = widget.GetUploadCount();
    }));
    EXPECT_EQ(textures, 10u);
    EXPECT_EQ(uploads, 10) << "cycling twice through 10 frames uploads each once";

    widget.LayoutChildren(); // a layout drops them: the next cycle uploads again
    ASSERT_TRUE(OnGLThread([&] {
        cycle(10);
        uploads = widget.GetUploadCount();
        cycle(70);
        textures = widget.GetTextureCount();
    }));
    EXPECT_EQ(uploads, 20);
    EXPECT_EQ(textures, Vorlake::JuceVorlakeLib::GLAnimatedImage::kMaxTextures) << "the oldest go";

    ASSERT_TRUE(OnGLThread([&] {
        widget.PropagateToChildrenB();
        textures = widget.GetTextureCount();
    }));
    EXPECT_EQ(textures, 0u) << "closing the context releases every texture";
}

} // namespace

TEST_F(GLDrawRenderTest, ABrokenShaderProgramIsLoggedAndNotUsed)
{
    using Vorlake::JuceVorlakeLib::RenderContext;
    using Vorlake::JuceVorlakeLib::ShaderLibrary;
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    RenderContext render;
    render.SetOpenGLContext(&mContext);
    render.SetShaderLibrary(std::make_unique<ShaderLibrary>("void main() { gl_Position = vec4(0.0); }\n",
                                                            "//! broken\nvoid main() { this is not a shader }\n"));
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
    EXPECT_NE(line.find("fragment.glsl"), std::string::npos) << line;
    const auto lines = log.Take();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& inLine) {
                                return inLine.find("Shader program broken failed (") != std::string::npos;
                            }),
              1)
        << "a failed program is not compiled again";
}
