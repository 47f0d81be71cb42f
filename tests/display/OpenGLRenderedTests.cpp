// The OpenGL-rendered container in a real context (Mesa under the shared
// Xvfb): what its texture holds after repaints, layouts and scale changes,
// read back from the frame buffer, and when normal painting shows it.
#include "GLHarness.h"

#include "DeclarativeUI/BaseViewOpenGLAdapter.h"
#include "widgets/display/OpenGLRenderedSmartComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace juce::gl;
using Vorlake::JuceVorlakeLib::OpenGLRenderedSmartComponent;
using Vorlake::JuceVorlakeLib::DeclarativeUI::BaseViewOpenGLAdapter;
using Vorlake::JuceVorlakeLib::DeclarativeUI::SmartComponent;

namespace
{
// A child that fills itself with one colour and counts its paints.
class Swatch : public SmartComponent
{
public:
    explicit Swatch(juce::Colour inColour) : SmartComponent("swatch"), mColour(inColour) {}
    void PaintContent(juce::Graphics& ioGraphics) override
    {
        ++mPaints;
        ioGraphics.fillAll(mColour);
    }
    juce::Colour mColour;
    int mPaints = 0;
};

// Records the hooks and the projection each one starts from.
class HookedContainer : public OpenGLRenderedSmartComponent
{
public:
    HookedContainer() : OpenGLRenderedSmartComponent("hooked") {}
    void RenderUnderTexture() override { Record("under"); }
    void RenderOverTexture() override { Record("over"); }
    void Record(const char* inHook)
    {
        GLfloat matrix[16];
        glGetFloatv(GL_PROJECTION_MATRIX, matrix);
        mCalls.push_back(std::string(inHook) +
                         (matrix[0] == 1.0f && matrix[5] == 1.0f && matrix[12] == 0.0f ? " identity" : " other"));
        glOrtho(0, 10, 0, 10, -1, 1); // must not leak into the caller's projection
    }
    std::vector<std::string> mCalls;
};

void Pump(int inMs = 60)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(inMs);
}

juce::Colour Opaque(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).withAlpha(1.0f);
}

class OpenGLRenderedTest : public ::testing::Test
{
protected:
    OpenGLRenderedTest()
    {
        mContainer.setBounds(0, 0, 64, 32);
        mLeft.setBounds(0, 0, 32, 32);
        mRight.setBounds(32, 0, 32, 32);
        mContainer.addAndMakeVisible(mLeft);
        mContainer.addAndMakeVisible(mRight);
        mContainer.setVisible(true);
        mContainer.SetRenderContext(&mGL.Context());
        mContainer.LayoutChildren();
    }
    ~OpenGLRenderedTest() override
    {
        mGL.OnGLThread([this] { mContainer.PropagateToChildrenB(); });
        Pump();
    }
    // The texture's own pixels, top row first (its frame buffer read back).
    juce::Image ReadTexture()
    {
        juce::Image image(juce::Image::ARGB, 1, 1, true);
        mGL.OnGLThread([&] {
            auto* texture = mContainer.GetCachedTexture();
            juce::OpenGLFrameBuffer* buffer = texture != nullptr ? texture->GetFrameBuffer() : nullptr;
            if (buffer == nullptr || !buffer->isValid())
                return;
            const juce::Point<int> size = texture->GetFrameBufferSize();
            std::vector<juce::PixelARGB> pixels(static_cast<std::size_t>(size.x * size.y));
            buffer->readPixels(pixels.data(), {0, 0, size.x, size.y});
            image = juce::Image(juce::Image::ARGB, size.x, size.y, true);
            for (int y = 0; y < size.y; ++y)
                for (int x = 0; x < size.x; ++x)
                {
                    auto p = pixels[static_cast<std::size_t>(y * size.x + x)];
                    p.unpremultiply();
                    image.setPixelAt(x, size.y - 1 - y, juce::Colour(p.getNativeARGB()));
                }
        });
        return image;
    }
    void CreateContext()
    {
        ASSERT_TRUE(mGL.OnGLThread([this] { mContainer.PropagateToChildrenA(); }));
        Pump();
        ASSERT_NE(mContainer.GetCachedTexture(), nullptr);
    }

    // The container paints its texture under the message-manager lock.
    envtest::GLHarness mGL{envtest::MessageLoop::kServed};
    OpenGLRenderedSmartComponent mContainer{"container"};
    Swatch mLeft{juce::Colours::red};
    Swatch mRight{juce::Colours::lime};
};

TEST_F(OpenGLRenderedTest, RepaintingOneChildRendersOnlyItsRectangle)
{
    CreateContext();
    juce::Image first = mGL.Render(mContainer, juce::Colours::black, "opengl_container_first");
    const juce::Image texture = ReadTexture();
    EXPECT_EQ(texture.getPixelAt(10, 10), juce::Colours::red);
    EXPECT_EQ(texture.getPixelAt(50, 20), juce::Colours::lime);
    EXPECT_EQ(mContainer.GetCachedTexture()->GetLastPaintedRegion().getBounds(), juce::Rectangle<int>(0, 0, 64, 32));
    EXPECT_EQ(Opaque(first, 10, 10), juce::Colours::red);
    EXPECT_EQ(Opaque(first, 50, 20), juce::Colours::lime);
    const int leftPaints = mLeft.mPaints;

    // The left child changes without asking for a repaint: only a render of
    // its area could show the change.
    mLeft.mColour = juce::Colours::blue;
    mRight.mColour = juce::Colours::yellow;
    mRight.repaint();
    const juce::RectangleList<int> dirty = mContainer.GetCachedTexture()->GetDirtyRegion();
    EXPECT_EQ(dirty.getBounds(), juce::Rectangle<int>(32, 0, 32, 32));

    juce::Image second = mGL.Render(mContainer, juce::Colours::black, "opengl_container_second");
    EXPECT_EQ(Opaque(second, 10, 10), juce::Colours::red);
    EXPECT_EQ(Opaque(second, 50, 20), juce::Colours::yellow);
    EXPECT_EQ(mLeft.mPaints, leftPaints);
    EXPECT_TRUE(mContainer.GetCachedTexture()->GetDirtyRegion().isEmpty());

    // A frame with nothing dirty paints nothing and keeps every pixel.
    mGL.Render(mContainer, juce::Colours::black, "opengl_container_clean");
    EXPECT_TRUE(mContainer.GetCachedTexture()->GetLastPaintedRegion().isEmpty());
}

// The texture follows the render context's scale factor (the render scale).
TEST_F(OpenGLRenderedTest, ScaleFactorTwoDoublesTheFrameBufferAndRepaintsAll)
{
    CreateContext();
    mGL.Render(mContainer, juce::Colours::black, "opengl_container_scale1");
    EXPECT_EQ(mContainer.GetCachedTexture()->GetFrameBufferSize(), juce::Point<int>(64, 32));

    mLeft.mColour = juce::Colours::blue;
    mGL.Context().SetScaleFactor(2.0f);
    mGL.Context().PublishRenderCopy();
    juce::Image scaled = mGL.Render(mContainer, juce::Colours::black, "opengl_container_scale2");
    EXPECT_EQ(mContainer.GetCachedTexture()->GetFrameBufferSize(), juce::Point<int>(128, 64));
    EXPECT_EQ(mContainer.GetCachedTexture()->GetLastPaintedRegion().getBounds(), juce::Rectangle<int>(0, 0, 128, 64));
    EXPECT_EQ(Opaque(scaled, 10, 10), juce::Colours::blue);
    EXPECT_EQ(Opaque(scaled, 50, 20), juce::Colours::lime);
}

TEST_F(OpenGLRenderedTest, NormalPaintingShowsTheContentOnlyWithoutTexture)
{
    juce::Component parent;
    parent.setSize(64, 32);
    parent.addAndMakeVisible(mContainer);
    const auto snapshotAt = [&](int inX, int inY) {
        return parent.createComponentSnapshot(parent.getLocalBounds()).getPixelAt(inX, inY);
    };
    EXPECT_EQ(snapshotAt(10, 10), juce::Colours::red);
    CreateContext();
    EXPECT_EQ(snapshotAt(10, 10).getAlpha(), 0);
    ASSERT_TRUE(mGL.OnGLThread([this] { mContainer.PropagateToChildrenB(); }));
    Pump();
    EXPECT_EQ(mContainer.GetCachedTexture(), nullptr);
    EXPECT_EQ(mContainer.getCachedComponentImage(), nullptr);
    EXPECT_EQ(snapshotAt(10, 10), juce::Colours::red);
    parent.removeChildComponent(&mContainer);
}

// A slot's view joins an editor whose context already exists: no notice of
// the context reaches its widgets from the editor's root. Its adapter passes
// one on at its first frame, so the OpenGL container under it makes its
// texture and shows its children from the next frame on; under a plain
// component the container stays without a texture.
TEST(SlotViewAdapter, ItsFirstFrameGivesTheWidgetsBelowItTheContext)
{
    for (const bool adapted : {true, false})
    {
        SCOPED_TRACE(adapted ? "adapter" : "plain component");
        envtest::GLHarness gl{envtest::MessageLoop::kServed};
        std::unique_ptr<SmartComponent> view = adapted ? std::make_unique<BaseViewOpenGLAdapter>("Slot 1 View Comp")
                                                       : std::make_unique<SmartComponent>("Slot 1 View Comp");
        OpenGLRenderedSmartComponent container("container");
        Swatch left(juce::Colours::red);
        Swatch right(juce::Colours::lime);
        left.setBounds(0, 0, 32, 32);
        right.setBounds(32, 0, 32, 32);
        container.addAndMakeVisible(left);
        container.addAndMakeVisible(right);
        container.setBounds(0, 0, 64, 32);
        view->setBounds(0, 0, 64, 32);
        view->addAndMakeVisible(container);
        view->setVisible(true);
        for (SmartComponent* component : {view.get(), static_cast<SmartComponent*>(&container),
                                          static_cast<SmartComponent*>(&left), static_cast<SmartComponent*>(&right)})
            component->SetRenderContext(&gl.Context());
        container.LayoutChildren();

        gl.Render(*view, juce::Colours::black, "slot_view_first_frame", true);
        Pump();
        const juce::Image second =
            gl.Render(*view, juce::Colours::black, adapted ? "slot_view_adapted" : "slot_view_plain", true);
        EXPECT_EQ(container.GetCachedTexture() != nullptr, adapted);
        EXPECT_EQ(Opaque(second, 10, 10) == juce::Colours::red, adapted);
        EXPECT_EQ(Opaque(second, 50, 20) == juce::Colours::lime, adapted);
        if (adapted)
            EXPECT_TRUE(dynamic_cast<BaseViewOpenGLAdapter&>(*view).HasPassedContextNotice());
        gl.OnGLThread([&] { view->PropagateToChildrenB(); });
        Pump();
        view->removeChildComponent(&container);
    }
}

TEST(OpenGLRenderedHooks, RunAroundTheTextureEvenWithoutSize)
{
    envtest::GLHarness gl;
    HookedContainer hooked;
    hooked.setBounds(0, 0, 0, 20);
    hooked.SetRenderContext(&gl.Context());
    hooked.LayoutChildren();
    ASSERT_TRUE(gl.OnGLThread([&] { hooked.PropagateToChildrenA(); }));
    Pump();
    ASSERT_NE(hooked.GetCachedTexture(), nullptr);
    EXPECT_TRUE(hooked.GetCachedTexture()->GetDirtyRegion().isEmpty());
    int name = 0;
    GLfloat before[16] = {};
    GLfloat after[16] = {};
    ASSERT_TRUE(gl.OnGLThread([&] {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 3, 0, 3, -1, 1);
        glGetFloatv(GL_PROJECTION_MATRIX, before);
        hooked.RenderOpenGLContent();
        glGetFloatv(GL_PROJECTION_MATRIX, after);
        name = hooked.GetCachedTexture()->Render(1.0f);
        hooked.PropagateToChildrenB();
    }));
    Pump();
    EXPECT_EQ(name, -1);
    EXPECT_EQ((std::vector<std::string>{"under identity", "over identity"}), hooked.mCalls);
    EXPECT_TRUE(std::equal(std::begin(before), std::end(before), std::begin(after)));
}
} // namespace

namespace
{
// A one-pixel white cross on black: a column at x 10 and a row at y 5.
class HairlineCross : public SmartComponent
{
public:
    HairlineCross() : SmartComponent("cross") {}
    void PaintContent(juce::Graphics& ioGraphics) override
    {
        ioGraphics.fillAll(juce::Colours::black);
        ioGraphics.setColour(juce::Colours::white);
        ioGraphics.fillRect(10, 0, 1, getHeight());
        ioGraphics.fillRect(0, 5, getWidth(), 1);
    }
};

// Brightness 0..255 of the red channel (the picture is grey).
int Level(const juce::Image& inImage, int inX, int inY)
{
    return inImage.getPixelAt(inX, inY).getRed();
}
} // namespace

// The texture is painted at the render context's scale factor: with the
// editor's resolution zoom (a transform of the root's children) and a scale
// factor of the same size, a hairline of the 100 % picture is two full
// pixels at 200 %; the zoom alone leaves the texture at the unzoomed size.
TEST(OpenGLRenderedZoom, TheTextureFollowsTheScaleFactorNotTheZoom)
{
    struct Case
    {
        float mZoom;
        float mScale;           // the render context's scale factor
        std::vector<int> mLit;  // columns (and rows, less 5 per unit) at full white
        std::vector<int> mDark; // their neighbours, black
    };
    for (const Case& test :
         {Case{1.0f, 1.0f, {10}, {9, 11}}, Case{2.0f, 2.0f, {20, 21}, {19, 22}}, Case{2.0f, 1.0f, {}, {}}})
    {
        SCOPED_TRACE(std::to_string(test.mZoom) + " " + std::to_string(test.mScale));
        envtest::GLHarness gl(envtest::MessageLoop::kServed);
        SmartComponent root("root");
        root.setBounds(0, 0, 64, 32);
        auto* widget = new OpenGLRenderedSmartComponent("widget");
        auto* cross = new HairlineCross();
        widget->setBounds(0, 0, 64, 32);
        cross->setBounds(0, 0, 64, 32);
        widget->addAndMakeVisible(cross);
        widget->AddSmartChild(cross);
        root.addAndMakeVisible(widget);
        root.AddSmartChild(widget);
        root.setVisible(true);
        for (SmartComponent* component :
             {&root, static_cast<SmartComponent*>(widget), static_cast<SmartComponent*>(cross)})
            component->SetRenderContext(&gl.Context());
        gl.Context().SetRootComponent(&root);
        root.SetContentScale(test.mZoom);
        root.SetComponentSize(juce::roundToInt(64 * test.mZoom), juce::roundToInt(32 * test.mZoom));
        widget->LayoutChildren();
        gl.Context().SetScaleFactor(test.mScale);
        gl.Context().PublishRenderCopy();
        ASSERT_TRUE(gl.OnGLThread([&] { root.PropagateToChildrenA(); }));
        Pump();
        ASSERT_NE(widget->GetCachedTexture(), nullptr);

        const juce::Image image =
            gl.Render(root, juce::Colours::black, test.mZoom == 1.0f ? "opengl_zoom_100" : "opengl_zoom_200", true);
        EXPECT_EQ(widget->GetCachedTexture()->GetFrameBufferSize(),
                  juce::Point<int>(juce::roundToInt(64 * test.mScale), juce::roundToInt(32 * test.mScale)));
        const int row = juce::roundToInt(15 * test.mZoom); // away from the horizontal line
        const int column = juce::roundToInt(40 * test.mZoom);
        for (const int lit : test.mLit)
        {
            EXPECT_EQ(Level(image, lit, row), 255) << "column " << lit;
            EXPECT_EQ(Level(image, column, lit - 5 * juce::roundToInt(test.mZoom)), 255) << "row " << lit;
        }
        for (const int dark : test.mDark)
        {
            EXPECT_EQ(Level(image, dark, row), 0) << "column " << dark;
            EXPECT_EQ(Level(image, column, dark - 5 * juce::roundToInt(test.mZoom)), 0) << "row " << dark;
        }
        // A widget whose drawing is suspended is left out of the frame, its
        // cached texture too.
        widget->SetDrawingSuspended(true);
        const juce::Image suspended = gl.Render(
            root, juce::Colours::black, test.mZoom == 1.0f ? "opengl_suspended_100" : "opengl_suspended_200", true);
        widget->SetDrawingSuspended(false);
        for (const int lit : test.mLit)
            EXPECT_EQ(Level(suspended, lit, row), 0) << "suspended, column " << lit;
        ASSERT_TRUE(gl.OnGLThread([&] { root.PropagateToChildrenB(); }));
        Pump();
    }
}

namespace
{
// An OpenGL-rendered child that records, while it draws, the model-view
// matrix and the render context's transform it is given.
class MatrixProbe : public SmartComponent
{
public:
    MatrixProbe() : SmartComponent("probe") { SetOpenGLRendered(true); }
    void RenderOpenGLContent() override
    {
        glGetFloatv(GL_MODELVIEW_MATRIX, mModelView);
        if (auto* context = GetRenderContext())
            mTransform = context->GetTransform();
        ++mRenders;
    }
    // Where the recorded model-view matrix takes a point (column-major).
    juce::Point<float> ModelView(float inX, float inY) const
    {
        return {mModelView[0] * inX + mModelView[4] * inY + mModelView[12],
                mModelView[1] * inX + mModelView[5] * inY + mModelView[13]};
    }
    GLfloat mModelView[16] = {};
    juce::AffineTransform mTransform;
    int mRenders = 0;
};

void ExpectNear(juce::Point<float> inActual, juce::Point<float> inExpected, const std::string& inWhat)
{
    EXPECT_NEAR(inActual.x, inExpected.x, 1e-3f) << inWhat;
    EXPECT_NEAR(inActual.y, inExpected.y, 1e-3f) << inWhat;
}
} // namespace

// A rotated OpenGL child draws with the model-view matrix turned about the
// centre of its area and the whole of its transform in the render context;
// a child that is only scaled and moved keeps the model-view matrix and adds
// its transform without the move (its area is already placed). Both leave
// the matrix and the transform as they found them.
TEST(OpenGLRenderedRotation, ARotatedChildTurnsTheModelViewAboutItsAreasCentre)
{
    envtest::GLHarness gl;
    SmartComponent root("root");
    root.setBounds(0, 0, 64, 64);
    root.setVisible(true);
    auto* rotated = new MatrixProbe();
    auto* scaled = new MatrixProbe();
    for (MatrixProbe* probe : {rotated, scaled})
    {
        root.addAndMakeVisible(probe);
        root.AddSmartChild(probe);
    }
    rotated->setBounds(16, 24, 32, 16);
    rotated->SetRotation(90.0f);
    scaled->setBounds(0, 0, 8, 8);
    scaled->setTransform(juce::AffineTransform::scale(2.0f).translated(5.0f, 3.0f));
    for (SmartComponent* component :
         {&root, static_cast<SmartComponent*>(rotated), static_cast<SmartComponent*>(scaled)})
        component->SetRenderContext(&gl.Context());
    gl.Context().SetRootComponent(&root);
    gl.Context().PublishRenderCopy();
    ASSERT_TRUE(gl.OnGLThread([] {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }));

    gl.Render(root, juce::Colours::black, "opengl_rotated_child", true);
    ASSERT_EQ(rotated->mRenders, 1);
    ASSERT_EQ(scaled->mRenders, 1);

    // Turned by 90 degrees about (32, 32), the 32 x 16 child covers 16 x 32:
    // the matrix moves by the transform's translation less half the area,
    // turns by minus the angle and moves back by half the area.
    const juce::AffineTransform transform = rotated->getTransform();
    const juce::AffineTransform expected =
        juce::AffineTransform::translation(transform.getTranslationX() - 8.0f, transform.getTranslationY() - 16.0f)
            .followedBy(juce::AffineTransform::rotation(-juce::MathConstants<float>::halfPi))
            .followedBy(juce::AffineTransform::translation(8.0f, 16.0f));
    for (const juce::Point<float> point : {juce::Point<float>(0, 0), {10, 0}, {0, 10}, {7, -3}})
    {
        juce::Point<float> want = point;
        expected.transformPoint(want.x, want.y);
        ExpectNear(rotated->ModelView(point.x, point.y), want, "model-view at " + point.toString().toStdString());
        juce::Point<float> placed = point;
        transform.transformPoint(placed.x, placed.y);
        juce::Point<float> given = point;
        rotated->mTransform.transformPoint(given.x, given.y);
        ExpectNear(given, placed, "context transform at " + point.toString().toStdString());
    }

    for (const juce::Point<float> point : {juce::Point<float>(0, 0), {10, 0}, {0, 10}})
    {
        ExpectNear(scaled->ModelView(point.x, point.y), point, "unrotated model-view");
        juce::Point<float> given = point;
        scaled->mTransform.transformPoint(given.x, given.y);
        ExpectNear(given, point * 2.0f, "unrotated context transform");
    }

    GLfloat after[16] = {};
    ASSERT_TRUE(gl.OnGLThread([&] { glGetFloatv(GL_MODELVIEW_MATRIX, after); }));
    const GLfloat identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(std::equal(std::begin(after), std::end(after), std::begin(identity)));
    EXPECT_TRUE(gl.Context().GetTransform().isIdentity());
}
