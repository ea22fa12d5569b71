// Surface patterns shared by the scenes.

// aY(p, s): emitted colour of lit windows at facade coordinate p in window units
// (one window per unit cell) for the building seed s: warm orange to cyan per
// storey, lit per window, group and block, a dark frame on every cell border,
// and the brightest windows boosted up to 41 times. Never negative.
vec3 aY(vec2 p, float s) {
  float r = h1(mix(s, floor(p.y), .5));
  vec3 c = mix(vec3(1, .5, 0), vec3(0, 1, 1), r * r);
  c *= h1(floor(p)) * h1(floor(p / vec2(4, 1))) * h1(floor(p / vec2(8, 2)));
  c *= aR(h1(r));
  c *= smoothstep(.1, .2, ar(abs(fract(p + .5) * 2 - 1)));
  c += c;
  return c * (1 + 40 * smoothstep(.7, 1, aW(c)));
}
// aK(u, h): rain-ripple height, 0 to .025, at texture coordinate u, from the ripple
// cell map in V[1] (x: 25 x squared distance to the cell point, y: the cell's
// phase, z: its random value); cells whose random value is below h stay flat.
// The rings travel outward by PI/4 of a wave per beat.
float aK(vec2 u, float h) {
  vec3 t = texture(V[1], u).xyz;
  return smoothstep(.85, 1, sin(t.x - (aI + t.y) * PI * .25)) * smoothstep(2, 0, t.x) * step(h, t.z) * .025;
}
