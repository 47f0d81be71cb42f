// The horizontal axis of the glow blur: a Gaussian convolution (separable,
// so the cost grows with sigma, not with its square), brightened by glowMultiplier. Source
// and result are premultiplied by alpha, as the frame buffers hold them: a
// straight colour would fade to black at the soft edges.
#version 120
uniform sampler2D sourceTexture;
uniform float sigma;
uniform float glowMultiplier;
uniform float width;
#define BLUR_STEP vec2(1.0 / width, 0.0)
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
