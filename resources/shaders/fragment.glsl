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
// The curve tracer of the envelope and function editors: one chunk of a
// polyline (up to 64 vertices, x and y in pixels, y upwards) drawn over a quad
// that covers the chunk's columns. The line with its glow, the fill under the
// curve (down to the bottom margin, or to the centre when bipolar) and the
// feedback band around feedback_x0 (and feedback_x1 in stereo) come from the
// distance of each fragment to the segments of the chunk.
//! common/FunctionTracer
#version 120
varying vec2 texCoord;
varying vec4 colour;
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform int iter;
uniform float time;
uniform int looped;
uniform float thickness;
uniform float glow_size;
uniform int fill_under_curve;
uniform int alpha_fill;
uniform int bipolar;
uniform vec4 color;
uniform int curve_feedback;
uniform int fill_feedback;
uniform float feedback_width;
uniform float feedback_x0;
uniform float feedback_x1;
uniform vec4 feedback_color;
uniform int feedback_type;
uniform int stereo;
uniform float margin_bottom;

float Band(float x, float centre)
{
    float d = abs(x - centre);
    if (feedback_type == 2)
        return d < 1.5 ? 1.0 : 0.0;
    if (feedback_type == 1)
        return (x <= centre && x > centre - feedback_width) ? 1.0 : 0.0;
    float behind = centre - x;
    if (behind < 0.0 || behind > feedback_width)
        return 0.0;
    float fade = 1.0 - behind / feedback_width;
    return fade * (0.85 + 0.15 * sin(time * 6.0));
}

void main()
{
    vec2 p = vec2(offset_x + texCoord.x * width, texCoord.y * height);
    float best = 1.0e6;
    float curveY = -1.0;
    for (int i = 0; i < 63; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        vec2 ab = b - a;
        float len = dot(ab, ab);
        float t = len > 0.0 ? clamp(dot(p - a, ab) / len, 0.0, 1.0) : 0.0;
        best = min(best, distance(p, a + t * ab));
        if (p.x >= a.x && p.x <= b.x && b.x > a.x)
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
    }
    float halfLine = max(thickness * 0.5, 0.5);
    float line = 1.0 - smoothstep(halfLine - 0.5, halfLine + 0.5, best);
    float glow = glow_size > 0.0 ? (1.0 - smoothstep(halfLine, halfLine + glow_size, best)) * 0.35 : 0.0;
    float fill = 0.0;
    if (fill_under_curve != 0 && curveY >= 0.0)
    {
        float base = bipolar != 0 ? height * 0.5 : margin_bottom;
        float top = max(curveY, base);
        float bottom = min(curveY, base);
        if (p.y <= top && p.y >= bottom)
            fill = alpha_fill != 0 ? 0.25 : 1.0;
    }
    float alpha = max(line, max(glow, fill));
    vec3 rgb = color.rgb;
    if (curve_feedback != 0)
    {
        float f = Band(p.x, feedback_x0);
        if (stereo != 0)
            f = max(f, Band(p.x, feedback_x1));
        float under = (fill_feedback != 0 && fill > 0.0) ? f : 0.0;
        float onLine = max(line, glow) * f;
        float mixAmount = max(under, onLine);
        rgb = mix(rgb, feedback_color.rgb, mixAmount);
        alpha = max(alpha, under * 0.6 * feedback_color.a);
    }
    gl_FragColor = vec4(rgb, alpha * color.a);
}
// A texture drawn as it is: the texel (premultiplied colour) at the quad's
// texture coordinate; the composite of OpenGL-rendered containers.
//! common/Texture
#version 120
uniform sampler2D texture0;
varying vec2 texCoord;
void main()
{
    gl_FragColor = texture2D(texture0, texCoord);
}
// The feedback trace: one chunk of the history's polyline (up to 64 vertices,
// x and y in pixels, y upwards, newest at the right edge) drawn over a quad
// covering the chunk's columns. The line and its glow come from the distance
// to the chunk's segments; the optional fill runs from the curve to the zero
// line (the middle when bipolar, else the bottom). white_right brightens the
// newest end, the gradient switches fade the line or the fill towards the
// oldest end, and pulse makes the newest end breathe with time.
//! common/FeedbackTracer
#version 120
varying vec2 texCoord;
uniform float segments[128];
uniform int nb_segments;
uniform float width;
uniform float total_width;
uniform float offset_x;
uniform float height;
uniform float time;
uniform float thickness;
uniform float glow_size;
uniform int white_right;
uniform int curve_gradient_opacity;
uniform int fill_with_alpha;
uniform int fill_gradient_opacity;
uniform int pulse;
uniform int bipolar;
uniform vec4 color;
void main()
{
    vec2 p = vec2(offset_x + texCoord.x * width, texCoord.y * height);
    float best = 1.0e6;
    float curveY = -1.0;
    for (int i = 0; i < 63; ++i)
    {
        if (i + 1 >= nb_segments)
            break;
        vec2 a = vec2(segments[2 * i], segments[2 * i + 1]);
        vec2 b = vec2(segments[2 * i + 2], segments[2 * i + 3]);
        vec2 ab = b - a;
        float len = dot(ab, ab);
        float t = len > 0.0 ? clamp(dot(p - a, ab) / len, 0.0, 1.0) : 0.0;
        best = min(best, distance(p, a + t * ab));
        if (p.x >= a.x && p.x <= b.x && b.x > a.x)
            curveY = mix(a.y, b.y, (p.x - a.x) / (b.x - a.x));
    }
    float along = total_width > 0.0 ? clamp(p.x / total_width, 0.0, 1.0) : 1.0;
    float halfLine = max(thickness * 0.5, 0.5);
    float line = 1.0 - smoothstep(halfLine - 0.5, halfLine + 0.5, best);
    float glow = glow_size > 0.0 ? (1.0 - smoothstep(halfLine, halfLine + glow_size, best)) * 0.4 : 0.0;
    if (curve_gradient_opacity != 0)
        line *= along;
    float fill = 0.0;
    if (fill_with_alpha != 0 && curveY >= 0.0)
    {
        float base = bipolar != 0 ? height * 0.5 : 0.0;
        if (p.y <= max(curveY, base) && p.y >= min(curveY, base))
            fill = 0.3 * (fill_gradient_opacity != 0 ? along : 1.0);
    }
    vec3 rgb = color.rgb;
    if (white_right != 0)
        rgb = mix(rgb, vec3(1.0), smoothstep(0.85, 1.0, along) * 0.6);
    float alpha = max(line, max(glow, fill));
    if (pulse != 0)
        alpha *= mix(1.0, 0.75 + 0.25 * sin(time * 6.2831853), smoothstep(0.7, 1.0, along));
    gl_FragColor = vec4(rgb, alpha * color.a);
}
// The motion blur of sliding pages: a triangle-weighted average along one
// axis whose half-width is blurSize pixels (1 leaves the content as it is),
// the result scaled by bloom to brighten what moves.
//! common/Blur
#version 120
uniform sampler2D texture0;
uniform float blurSize;
uniform float bloom;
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
//! common/BlurX : common/Blur
//! common/BlurY : common/Blur BLUR_VERTICAL
