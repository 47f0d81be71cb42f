// The curve tracer of the envelope and function editors: one chunk of a
// polyline (up to 64 vertices, x and y in pixels, y upwards) drawn over a quad
// that covers the chunk's columns. The line with its glow, the fill under the
// curve (down to the bottom margin, or to the centre when bipolar) and the
// feedback band around feedback_x0 (and feedback_x1 in stereo) come from the
// distance of each fragment to the segments of the chunk.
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
