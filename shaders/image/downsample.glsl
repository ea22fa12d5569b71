#version 410
// Downsample to half size: the exact mean of the 2 x 2 source texels under
// each output pixel, fetched without filtering. An odd last source row or
// column is never read, so no fetch leaves the source.
uniform vec2 Y;
uniform sampler2D V[1];
out vec4 Z;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy) * 2;
  Z = .25 * (texelFetch(V[0], p, 0) + texelFetch(V[0], p + ivec2(1, 0), 0) + texelFetch(V[0], p + ivec2(0, 1), 0) +
             texelFetch(V[0], p + ivec2(1, 1), 0));
}
