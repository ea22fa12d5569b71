#version 410
uniform int h[448];
uniform int i[320];
uniform vec2 Y;
out vec4 g;
void main(){g=vec4(h[0]+i[0]);}
