// Lens dirt main: 1000 soft discs, hexagons and rings over a faint cloudy haze.
// b is the pixel in height units (y from -1 to 1), so shapes keep their
// proportions on any aspect ratio. Every hash takes the shape number as a float.
void main() {
  vec2 b = (gl_FragCoord.xy * 2 - Y) / Y.y;
  // Cloud value c, two domain-warped plain fbm layers.
  float c = .7 * Au(16 * b + Av(8 * b), 8, 2., .5) + .35 * Au(16 * b + Av(16 * b), 8, 2., .5);
  vec3 f = vec3(0);
  for (int k = 0; k < 1000; k++) {
    float g = k, d = R(h1(2.2 * g - 1000) + .2) * .1 + .05, s;
    // Centre anywhere in [-2, 2]^2, partly beyond the visible area.
    vec2 p = b - (h4(.8 * g + 2000).xy * 4 - 2);
    // About one shape in five is a turned hexagon, the rest discs; s > 0 inside.
    if (h1(.22 * g + 1500) > .8) {
      pR(p, h1(g));
      s = -W(p, d);
    } else
      s = d - length(p);
    // About one in four keeps only a ring of half width .1d around its outline.
    if (h1(.12 * g + 40) > .75) s = (.1 * d - abs(s)) * 2;
    vec4 q = h4(g);
    // Hue .1 to .612; larger shapes are darker; the edge ramps over 1/60 to 1/30.
    f += Al(s * (30 + 30 * h1(PI * g - 2000))) * Ao(fract(R(.8 * q.x) + .1), q.y * q.z * .6, R(q.w) / (.5 + 80 * d));
  }
  // Haze c^8 on all channels, then a blue tint where the dirt has little green
  // and a red-violet one where it has little red.
  Z[0] = vec4(f, 1) + pow(c, 8.) + vec4(0, .01, .05, 0) * (.5 - .5 * f.y) + vec4(.02, 0, .01, 0) * (.5 - .5 * f.x);
}
