// Fragment programs, one per section: "//! NAME" starts the program NAME;
// "//! NAME : BASE DEFINE..." is BASE compiled with those switches defined.
//! common/Default
#version 120
varying vec2 texCoord;
varying vec4 colour;
void main()
{
    gl_FragColor = colour;
}
// One axis of the glow blur: a Gaussian convolution (separable, so the cost
// grows with sigma, not with its square), brightened by glowMultiplier. Source
// and result are premultiplied by alpha, as the frame buffers hold them: a
// straight colour would fade to black at the soft edges.
//! common/ConvoBlur
#version 120
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
#ifdef BLUR_VERTICAL
uniform float height;
#define BLUR_STEP vec2(0.0, 1.0 / height)
#else
uniform float width;
#define BLUR_STEP vec2(1.0 / width, 0.0)
#endif
varying vec2 texCoord;
void main()
{
    float s = max(sigma, 0.001);
    int radius = int(min(ceil(3.0 * s), 48.0));
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -48; i <= 48; ++i)
    {
        if (i < -radius || i > radius)
            continue;
        float w = exp(-0.5 * float(i * i) / (s * s));
        sum += w * texture2D(sourceTexture, texCoord + float(i) * BLUR_STEP);
        weights += w;
    }
    gl_FragColor = sum / weights * glowMultiplier;
}
//! common/ConvoBlurY : common/ConvoBlur BLUR_VERTICAL
//! common/ConvoBlurX : common/ConvoBlur
