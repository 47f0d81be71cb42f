// The motion blur of sliding pages: a triangle-weighted average along the
// vertical axis whose half-width is blurSize steps of 1 / the size given (1 leaves the content as it is),
// the result scaled by bloom to brighten what moves.
#version 120
uniform sampler2D texture0;
uniform float blurSize;
uniform float bloom;
uniform float height;
#define BLUR_STEP vec2(0.0, 1.0 / height)
varying vec2 texCoord;
void main()
{
    float size = clamp(blurSize, 1.0, 64.0);
    int taps = int(ceil(size));
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int i = -64; i <= 64; ++i)
    {
        if (i < -taps || i > taps)
            continue;
        float w = max(size - abs(float(i)), 0.0);
        sum += w * texture2D(texture0, texCoord + float(i) * BLUR_STEP);
        weights += w;
    }
    gl_FragColor = clamp(sum / weights * bloom, 0.0, 1.0);
}
