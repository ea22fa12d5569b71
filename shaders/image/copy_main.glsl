// Copy pass main: the scene pixel exactly, distance included.
void main() { Z[0] = texelFetch(V[0], ivec2(gl_FragCoord.xy), 0); }
