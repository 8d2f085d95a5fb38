#version 300 es
#define HLSLCC_ENABLE_UNIFORM_BUFFERS 1
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
out lowp vec4 vs_COLOR0;
void main()
{
    vs_COLOR0 = in_COLOR0;
    gl_Position = in_POSITION0;
}
#endif
#ifdef FRAGMENT
precision mediump float;
in lowp vec4 vs_COLOR0;
layout(location = 0) out mediump vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
