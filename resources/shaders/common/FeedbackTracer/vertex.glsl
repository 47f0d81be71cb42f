// The vertex stage of the fixed-function style programs: position through
// the current matrices, texture coordinate and colour passed on.
#version 120
varying vec2 texCoord;
varying vec4 colour;
void main()
{
    texCoord = gl_MultiTexCoord0.xy;
    colour = gl_Color;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
