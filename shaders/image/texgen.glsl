// Texture generator main: one pass fills the six material maps of render
// target 1 (Z[k] goes to attachment k). a is the texel centre in the unit
// square. Order: Z[0], Z[1], Z[5] (reads Z[0]), Z[4], Z[2] (moves a and puts it
// back), Z[3].
void main() {
  vec2 a = gl_FragCoord.xy / Y;

  // Z[0]: tileable fbm x, x-warped fbm y, smoother fbm z, squared blend w.
  float x = Au(a, 8., 15, 2., .5), y = Au(a + 3 * x, 16., 15, 2., .5);
  Z[0] = vec4(x, y, Au(a, 8., 6, 2., .4), aR((smoothstep(.4, .6, x) + 1 - x + y) / 3));

  // Z[1]: 24-cell tileable Voronoi (25 x squared distance, cell phase, cell
  // random) and a ragged mask rising from 0 at the bottom to 1 at the top.
  vec3 c = Ap(a, 24.);
  float f = h1(c.yz) * at * 4;
  Z[1] = vec4(c.x * 25, f, h1(f), smoothstep(a.y - .2, a.y - .4, Au(a.x, 32., 9, 2., .75)));

  // Z[5]: circular plate. g is +1 on the plate surface and -1 in the grooves;
  // b holds the two label fields (k) and the thin boxes inside them (l).
  vec2 d = a * 2 - 1, b = abs(d) - vec2(0, .2);
  float r = length(d), g = 2 * smoothstep(0, .01, abs(abs(r - .82) - .04) - .028) - 1,
        k = As(b, vec2(.2 + .1 * sign(d.y), .1)), l = As(b, vec2(.13 + .1 * sign(d.y), .02));
  // Bars alternate in direction cell by cell. The remainder of the cell index
  // by 2 is taken as a floored remainder (mod, always 0 or 1), so negative
  // indices continue the checkerboard in every quadrant of the plate.
  b = mod(Ai(d, .2), 2.);
  if (b.x == b.y) d = d.yx;
  d.x = abs(d.x) - .04;
  g = min(g, smoothstep(0, .005, max(max(-k, r - .69), az(d, vec2(.02, .07)))));
  g -= .3 * smoothstep(0, .01, abs(l - .04));
  b = vec2(.04, .05) * smoothstep(1, .4, Z[0].y);
  b -= vec2(.05, .02) * smoothstep(.1, -.3, Ap(100 * a).x - Z[0].w);
  b = mix(vec2(0, .06), b, g);
  Z[5] = vec4(b, Al(-.1 * g + .1 + b.x), step(0, .9 - r) * g * .01);

  // Z[4]: paving stones with puddles. The generator leaves z unused by every
  // reader; it is written as 0 so the map is deterministic.
  float n = Au(a, 16., 7, 2., .7), m = smoothstep(.6, .65, n);
  vec4 o = aS(128 * a);
  float p = h1(o.yz) * .25 + .25, q = smoothstep(p, 1.3 * p, o.x);
  r = .01 + .1 * q;
  o = aS(256 * a + .1 * o.w + vec2(0, 3 * n));
  r += (h1(o.yz) - .5) * .01;
  r *= Al(5 * o.x + .2 + .5 * n);
  Z[4] = vec4(r, Al(r + m + q), 0, .01 * smoothstep(.5, .6, n) - .1 * r * (1 - m) + .01 * m);

  // Z[2]: lens drops. Walk 100 texels up from the sideways-displaced texel;
  // s is the last step whose Voronoi fbm spot is at or below .1 (as k/100),
  // u that step's cell hash, v an average of the spot strength. w: haze noise.
  b = a;
  a.x += .04 * Ap(8 * a).x;
  float s = 0, u = 0, v = 0;
  for (int j = 1; j <= 100; j++) {
    float z = h1(Ap(8 * a).yz * .1);
    a.y += 1 / Y.y;
    f = aL(a, 8., 3, 2., .5);
    float t = step(0, .1 - f) * j / 100;
    if (t > s) {
      s = t;
      u = z;
      v = mix(v, smoothstep(.1, 0, f), .2);
    }
  }
  Z[2] = vec4(s, u, v, .2 * aL(a, 32., 5, 2., .5) + .8 * Au(a, 128., 5, 2., 1.));
  a = b;

  // Z[3]: bricks, 20 rows per unit with 8 or 20 bricks per row; rows and
  // columns wrap so the wall tiles. u: per-brick randoms.
  b = a;
  float w = mod(Ai(b.y, 1 / 20.), 20.), h = 20 * .4 + 20 * .6 * mod(w, 2.), i = mod(Ai(b.x, 1 / h), h);
  vec4 U = h4(vec2(w, i) + .5);
  f = Au(a + U.xy, 20., 9, 2., .8);
  pR(b, (U.z - .5) * .1);
  b *= vec2(h, 20);
  float M = aW(smoothstep(.08 / 20, .01 / 20, (.5 - abs(b)) / vec2(h, 20) + (f - .5) * .01));
  vec3 C = Ao(mix(vec3(.01, .5, .15), vec3(.06, .8, .4), mix(U.xyz, U.wwx, smoothstep(.4, .8, f))));
  x = Au(a + U.xy, 20., 9, 2., .5);
  y = mix((U.w - .5 + b.x * (U.z - .5) + b.y * (U.y - .5) + .1 * smoothstep(.55, .7, x) + .5 * smoothstep(.65, .9, x)) *
              .01,
          -.002 - .002 * f, M);
  C *= mix(.4, 1., smoothstep(.2, .5, f));
  y -= .005 * smoothstep(.1, .42, f);
  Z[3] = vec4(mix(C, vec3(.5), M), y);
}
