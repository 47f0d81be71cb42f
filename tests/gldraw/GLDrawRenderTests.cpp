// Draws with the OpenGL helpers into frame buffers of a real context (Mesa's
// software renderer under the shared Xvfb) and probes the pixels read back.
#include "../jucevorlakelib/preset_log_capture.h"
#include "DeclarativeUI/Slots.h"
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
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace juce::gl;
namespace GLDraw = Vorlake::JuceVorlakeLib::GLDraw;
namespace fs = std::filesystem;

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

// A stencil fill without a cover (a shape whose fill is not set yet) draws
// nothing and leaves the stencil test off for what is drawn next.
TEST_F(GLDrawRenderTest, StencilFillWithoutCoverDrawsNothing)
{
    const juce::Colour clear(0xFF000000), after(0xFF3060E0);
    const std::vector<float> polygon = {8, 8, 56, 32, 8, 56};
    GLboolean stencilAfterFill = GL_TRUE;
    const auto image = Render(clear, [&] {
        GLDraw::FillPolygon(polygon, {});
        stencilAfterFill = glIsEnabled(GL_STENCIL_TEST);
        GLDraw::FillRect(0, 0, 4, 4, after);
    });
    EXPECT_EQ(stencilAfterFill, GL_FALSE);
    EXPECT_PRED2(Near, image.getPixelAt(24, 32), clear);
    EXPECT_PRED2(Near, image.getPixelAt(1, 1), after);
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
            mShaderError = mRender.GetLastShaderError();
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

TEST_F(BlurGlowTest, GlowIsBlendedByItsAlphaInBothPasses)
{
    // The programs come from the resource search path, as in the editor.
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    struct Case
    {
        juce::Colour line;
        float glow;
    };
    // Opaque white, a hue (its channel ratios must survive), half-transparent
    // white, and a doubled glow.
    const Case cases[] = {{juce::Colour(0xFFFFFFFF), 1.0f},
                          {juce::Colour(0xFFFF8000), 1.0f},
                          {juce::Colour(0x80FFFFFF), 1.0f},
                          {juce::Colour(0xFFFFFFFF), 2.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line.toDisplayString(true).toStdString() + " glow " + std::to_string(c.glow));
        const auto image = Glow(c.line, c.glow);
        ASSERT_EQ(mShaderError, "");
        EXPECT_EQ(mBlendSrc, GL_SRC_ALPHA) << "the caller's blending is kept";
        for (const int row : {32, 34, 36})
        {
            // The content lands premultiplied in the first buffer. Each pass
            // brightens by the glow factor (each channel at most 1) and is
            // blended by its own alpha: into the second buffer by the frame
            // buffer pass, onto the black window by the caller's blending.
            const float coverage = BlurCoverage(2.0f, row - 32) * c.line.getFloatAlpha();
            const float verticalAlpha = std::min(1.0f, coverage * c.glow);
            const float horizontalAlpha = std::min(1.0f, verticalAlpha * c.glow);
            const auto expected = [&](juce::uint8 inChannel) {
                const float vertical = std::min(1.0f, coverage * float(inChannel) / 255.0f * c.glow) * verticalAlpha;
                return std::min(1.0f, vertical * c.glow) * horizontalAlpha * 255.0f;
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
    Vorlake::Resources::GetInstance()->AddNewResourcesPath(KYV_RESOURCE_DIR);
    bool keptOnMove = false, remadeOnResize = false, untouchedWithoutContext = false;
    bool defaultSelected = false, emptyKept = false, unknownRefused = false;
    GLint programAfter = -1;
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
        // The pass hands the fixed pipeline back.
        defaultAfter = mRender.GetCurrentProgramName();
        defaultSelected = mRender.GetCurrentProgram() == nullptr;
        glGetIntegerv(GL_CURRENT_PROGRAM, &programAfter);
        // No name leaves the selection as it is; an unknown name is refused.
        emptyKept = mRender.LoadShaderProgram("") && mRender.GetCurrentProgramName() == "common/Default";
        unknownRefused = !mRender.LoadShaderProgram("common/NoSuchProgram") && mRender.GetCurrentProgram() == nullptr;
    }));
    EXPECT_TRUE(keptOnMove);
    EXPECT_TRUE(untouchedWithoutContext);
    EXPECT_TRUE(remadeOnResize);
    EXPECT_EQ(defaultAfter, "common/Default");
    EXPECT_TRUE(defaultSelected);
    EXPECT_EQ(programAfter, 0);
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

    // An "animation" action hands its frames to the component's image setter:
    // they reach the OpenGL image too.
    Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent& component = widget;
    int before = 0;
    ASSERT_TRUE(OnGLThread([&] { before = widget.GetUploadCount(); }));
    for (int i = 0; i < 3; ++i)
    {
        component.SetBackgroundDrawable(frames[static_cast<std::size_t>(i)], false);
        ASSERT_TRUE(OnGLThread([&] { widget.RenderOpenGLContent(); }));
    }
    ASSERT_TRUE(OnGLThread([&] {
        textures = widget.GetTextureCount();
        uploads = widget.GetUploadCount();
    }));
    EXPECT_EQ(textures, 3u);
    EXPECT_EQ(uploads - before, 3) << "each frame given through the image setter is drawn";

    // A forced change drops the uploaded frames: the new image is the only
    // texture, uploaded again although it was uploaded before.
    component.SetBackgroundDrawable(frames[0], true);
    ASSERT_TRUE(OnGLThread([&] {
        widget.RenderOpenGLContent();
        textures = widget.GetTextureCount();
        uploads = widget.GetUploadCount();
    }));
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(uploads - before, 4);
}

// The widget's "SetImage" slot loads a numbered sequence as every component's
// slot does and shows its first frame; with no image a pending refresh waits
// for the next image instead of being spent on nothing.
TEST_F(GLDrawRenderTest, AnimatedImageSlotTakesASequenceAndNoImageDrawsNothing)
{
    namespace DUI = Vorlake::JuceVorlakeLib::DeclarativeUI;
    const fs::path folder = fs::temp_directory_path() / ("kyv_glanim_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    for (int i = 1; i <= 2; ++i)
    {
        juce::Image frame(juce::Image::ARGB, 4, 4, true);
        frame.clear(frame.getBounds(), i == 1 ? juce::Colours::yellow : juce::Colours::blue);
        juce::FileOutputStream out(juce::File((folder / ("dial" + std::to_string(i) + ".png")).string()));
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(frame, out);
    }
    Vorlake::JuceVorlakeLib::GLAnimatedImage widget("Anim");
    widget.setSize(kSize, kSize);
    DUI::RegistryEntry entry;
    ASSERT_TRUE(widget.GetSlot("SetImage", entry));
    boost::any_cast<DUI::SlotFunction<void(const std::string&)>>(entry.mValue)((folder / "dial.png").string());
    std::size_t textures = 0;
    ASSERT_TRUE(OnGLThread([&] {
        widget.RenderOpenGLContent();
        textures = widget.GetTextureCount();
    }));
    EXPECT_EQ(textures, 1u) << "the sequence's first frame is shown";
    const juce::Image first = widget.GetNamedImageFrame("image", 0);
    ASSERT_TRUE(first.isValid());
    EXPECT_EQ(first.getPixelAt(1, 1).getARGB(), juce::Colours::yellow.getARGB());

    // A layout while no image is set: nothing is drawn and the textures stay
    // until an image comes to be drawn.
    widget.SetImage({}, false);
    widget.LayoutChildren();
    ASSERT_TRUE(OnGLThread([&] {
        widget.RenderOpenGLContent();
        textures = widget.GetTextureCount();
    }));
    EXPECT_EQ(textures, 1u);
    widget.SetImage(first, false);
    int uploads = 0;
    ASSERT_TRUE(OnGLThread([&] {
        widget.RenderOpenGLContent();
        textures = widget.GetTextureCount();
        uploads = widget.GetUploadCount();
    }));
    EXPECT_EQ(textures, 1u);
    EXPECT_EQ(uploads, 2) << "the refresh came with the image: uploaded again";
    fs::remove_all(folder);
}

} // namespace

// Programs as the editor finds them: one folder per program under shaders/
// of a resource folder, here a temporary one put first in the search.
class ShaderProgramTest : public GLDrawRenderTest
{
protected:
    void SetUp() override
    {
        GLDrawRenderTest::SetUp();
        mFolder = std::filesystem::temp_directory_path() / ("kyv_shaders_" + std::to_string(::getpid()));
        const std::string vertex = "#version 120\nvarying vec2 texCoord;\nvoid main()\n{\n"
                                   "    texCoord = gl_MultiTexCoord0.xy;\n"
                                   "    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;\n}\n";
        // Saved with Windows line ends: the lines are joined again with "\n".
        Write("test/Solid", vertex,
              "#version 120\r\nvoid main()\r\n{\r\n"
              "    gl_FragColor = vec4(0.0, 0.8, 0.2, 1.0);\r\n}\r\n");
        Write("test/Broken", vertex, "#version 120\nvoid main() { this is not a shader }\n");
        Vorlake::Resources::GetInstance()->AddNewResourcesPath(mFolder.string() + "/");
        mRender.SetOpenGLContext(&mContext);
    }
    void TearDown() override
    {
        OnGLThread([&] {
            mRender.ReleaseTextures();
            mRender.ReleaseShaderPrograms();
        });
        GLDrawRenderTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    void Write(const std::string& inName, const std::string& inVertex, const std::string& inFragment)
    {
        const auto folder = mFolder / "shaders" / inName;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "vertex.glsl", std::ios::binary) << inVertex;
        std::ofstream(folder / "fragment.glsl", std::ios::binary) << inFragment;
    }
    static GLint CurrentProgram()
    {
        GLint program = -1;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        return program;
    }
    static size_t CountLines(const std::vector<std::string>& inLines, const std::string& inText)
    {
        return static_cast<size_t>(std::count_if(inLines.begin(), inLines.end(), [&](const std::string& inLine) {
            return inLine.find(inText) != std::string::npos;
        }));
    }

    std::filesystem::path mFolder;
    Vorlake::JuceVorlakeLib::RenderContext mRender;
};

TEST_F(ShaderProgramTest, AProgramFolderIsBuiltAndDrawsItsColour)
{
    const juce::Colour fixed(0xFFC02080), clear(0xFF000000);
    bool loaded = false, again = false, alternated = false, rebuilt = false;
    GLint program = 0;
    GLenum pending = GL_NO_ERROR, after = GL_NO_ERROR;
    const auto image = Render(clear, [&] {
        while (glGetError() != GL_NO_ERROR)
        {
        }
        // An error of the caller's stays for its own check: building a
        // program neither swallows it nor leaves one of its own.
        glEnable(0xFFFF);
        loaded = mRender.LoadShaderProgram("test/Solid");
        pending = glGetError();
        after = glGetError();
        program = CurrentProgram();
        again = mRender.LoadShaderProgram("test/Solid") && CurrentProgram() == program;
        // Alternating names switches every call, to the program built first.
        mRender.LoadShaderProgram("common/Default");
        alternated = CurrentProgram() == 0;
        mRender.LoadShaderProgram("test/Solid");
        alternated = alternated && CurrentProgram() == program;
        GLDraw::FillRect(0, 0, kSize / 2, kSize, fixed);
        // Programs of a closed context are gone; the name builds a new one.
        mRender.ReleaseShaderPrograms();
        rebuilt = mRender.LoadShaderProgram("test/Solid") && mRender.GetCurrentProgram() != nullptr;
        mRender.LoadShaderProgram("common/Default");
        GLDraw::FillRect(kSize / 2, 0, kSize / 2, kSize, fixed);
    });
    EXPECT_TRUE(loaded) << mRender.GetLastShaderError();
#if !JUCE_DEBUG
    // (A debug build of the toolkit drains the errors itself at each shader step.)
    EXPECT_EQ(pending, GLenum(GL_INVALID_ENUM));
#endif
    EXPECT_EQ(after, GLenum(GL_NO_ERROR));
    EXPECT_NE(program, 0);
    EXPECT_TRUE(again);
    EXPECT_TRUE(alternated);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(mRender.GetLastShaderError(), "");
    EXPECT_PRED2(Near, image.getPixelAt(10, 32), juce::Colour(0xFF00CC33)) << "the program's colour";
    EXPECT_PRED2(Near, image.getPixelAt(50, 32), fixed) << "the fixed pipeline's colour";
}

TEST_F(ShaderProgramTest, MissingOrBrokenProgramsAreLoggedOnceAndUseProgramZero)
{
    presettest::LogCapture log;
    CLog::GetInstance()->SetCategoryLevel("gui", kLogDebug);
    CLog::GetInstance()->SetCategoryLevel("description", kLogDebug);
    struct Case
    {
        const char* name;
        // What the failure line names.
        std::string reason;
    };
    const Case cases[] = {{"test/Missing", "shaders/test/Missing/vertex.glsl not found"},
                          {"test/Broken", mFolder.string() + "/shaders/test/Broken/fragment.glsl"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool first = true, second = true;
        GLint programFirst = -1, programSecond = -1;
        const juce::Colour fixed(0xFF2060E0);
        const auto image = Render(juce::Colours::black, [&] {
            mRender.LoadShaderProgram("test/Solid");
            first = mRender.LoadShaderProgram(c.name);
            programFirst = CurrentProgram();
            second = mRender.LoadShaderProgram(c.name);
            programSecond = CurrentProgram();
            GLDraw::FillRect(0, 0, kSize, kSize, fixed);
        });
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(programFirst, 0);
        EXPECT_EQ(programSecond, 0);
        EXPECT_EQ(mRender.GetCurrentProgram(), nullptr);
        EXPECT_EQ(mRender.GetCurrentProgramName(), c.name);
        EXPECT_PRED2(Near, image.getPixelAt(32, 32), fixed) << "drawn by the fixed pipeline";
        const auto lines = log.Take();
        const std::string failed = std::string("Shader program ") + c.name + " failed (";
        EXPECT_EQ(CountLines(lines, failed), 1u) << "a failed program is not built again";
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const std::string& inLine) {
            return inLine.find(failed) != std::string::npos;
        });
        ASSERT_NE(line, lines.end());
        EXPECT_NE(line->find(c.reason), std::string::npos) << *line;
        if (std::string(c.name) == "test/Missing")
        {
            EXPECT_GE(CountLines(lines, "File not found"), 1u) << "the search says what it missed";
        }
    }
}

// A widget that hands the fixed pipeline back after its pass leaves a
// textured draw that selects no program of its own with its texture.
TEST_F(ShaderProgramTest, TheDefaultIsTheFixedPipelineAndKeepsTextures)
{
    juce::Image halves(juce::Image::ARGB, 8, 8, true);
    halves.clear({0, 0, 4, 8}, juce::Colour(0xFFE02020));
    halves.clear({4, 0, 4, 8}, juce::Colour(0xFF2020E0));
    bool selected = false;
    GLint program = -1;
    size_t textures = 0;
    const auto image = Render(juce::Colours::black, [&] {
        mRender.LoadShaderProgram("test/Solid");
        selected = mRender.LoadShaderProgram("common/Default");
        program = CurrentProgram();
        juce::OpenGLTexture* texture = mRender.GetTexture("halves", halves);
        if (texture == nullptr)
            return;
        // The same key is not uploaded again.
        if (mRender.GetTexture("halves", juce::Image()) != texture)
            return;
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glMatrixMode(GL_PROJECTION);
        GLDraw::DrawTextureQuad(texture->getTextureID(), kSize, kSize, false, false);
        glDisable(GL_TEXTURE_2D);
        textures = mRender.GetTextureCount();
        mRender.ReleaseTextures();
        textures = textures * 10 + mRender.GetTextureCount();
    });
    EXPECT_TRUE(selected);
    EXPECT_EQ(program, 0);
    EXPECT_EQ(mRender.GetCurrentProgram(), nullptr);
    EXPECT_EQ(textures, 10u) << "one texture kept, none after the release";
    EXPECT_PRED2(Near, image.getPixelAt(12, 32), juce::Colour(0xFFE02020));
    EXPECT_PRED2(Near, image.getPixelAt(52, 32), juce::Colour(0xFF2020E0));
}
