// Lens pass main: the scene pixel, then the lens effects.
void main() {
  Z[0] = texelFetch(V[0], ivec2(gl_FragCoord.xy), 0);
  aX(Z[0]);
}
