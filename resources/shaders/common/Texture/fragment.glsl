// A texture drawn as it is: the texel (premultiplied colour) at the quad's
// texture coordinate; the composite of OpenGL-rendered containers.
#version 120
uniform sampler2D texture0;
varying vec2 texCoord;
void main()
{
    gl_FragColor = texture2D(texture0, texCoord);
}
