// Fragment programs, one per section: "//! NAME" starts the program NAME.
// The blur passes are one-dimensional Gaussian convolutions (separable, so the
// cost grows with sigma, not with its square); the result is brightened by
// glowMultiplier.
//! common/Default
#version 120
varying vec2 texCoord;
varying vec4 colour;
void main()
{
    gl_FragColor = colour;
}
//! common/ConvoBlurY
#version 120
uniform sampler2D sourceTexture;
uniform float height;
uniform float sigma;
uniform float glowMultiplier;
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
        sum += w * texture2D(sourceTexture, texCoord + vec2(0.0, float(i) / height));
        weights += w;
    }
    gl_FragColor = sum / weights * glowMultiplier;
}
//! common/ConvoBlurX
#version 120
uniform sampler2D sourceTexture;
uniform float width;
uniform float sigma;
uniform float glowMultiplier;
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
        sum += w * texture2D(sourceTexture, texCoord + vec2(float(i) / width, 0.0));
        weights += w;
    }
    gl_FragColor = sum / weights * glowMultiplier;
}
