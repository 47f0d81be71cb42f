// The feedback trace: one chunk of the history's polyline (up to 64 vertices,
// x and y in pixels, y upwards, newest at the right edge) drawn over a quad
// covering the chunk's columns. The line and its glow come from the distance
// to the chunk's segments; the optional fill runs from the curve to the zero
// line (the middle when bipolar, else the bottom). white_right brightens the
// newest end, the gradient switches fade the line or the fill towards the
// oldest end, and pulse makes the newest end breathe with time.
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
