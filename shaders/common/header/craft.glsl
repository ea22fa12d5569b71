// The craft: the one vehicle model every scene places in its world. Frame: x to
// the side, y up, z forward (the nose points to +z); the scenes scale it.

// Ag(p, r, l): tube of radius r along y from 0 to l, capped above; below 0 its
// radius shrinks by .004 per unit (a long tapering tail).
float Ag(vec3 p, float r, float l) {
  r += .004 * min(0, p.y);
  p.y = max(0, p.y - l);
  return length(p) - r;
}
// Ac(p, m, v): the craft's distance at p. Variant v 0 (shown): nose, body, the
// glowing fin and lamps, which set m to the emitter record; variant 1 (the field
// that lights the surroundings): the body alone, m untouched.
float Ac(vec3 p, inout vec4 m, int v) {
  float h = 100, s;
  vec3 q;
  if (v == 0) {
    q = p - vec3(0, .1, 0);
    s = Ar(-q.y - .1, Ag(q.xzy, .28, 1.05), .1);
    q = vec3(p.x, p.y + .05, p.z - .4);
    h = min(s, Ar(q.y, Ag(q.xzy, .25, .6), .1));
    q = vec3(p.xy, p.z + .25);
    h = aA(h, Ag(q.xzy, .55, .45), .1);
  }
  // Above p.y = 1 the slice shift has no real value: q.z = 0 there, which makes the
  // body the infinite cylinder length(p.xy) - .8 and keeps the field finite.
  q = vec3(abs(p.x), p.y, p.y > 1 ? 0 : p.z + 11 - .5 * sqrt(1 - p.y));
  s = Ag(q.xzy, .8, 10);
  h = min(h, s);
  if (v == 0) {
    q.z = max(q.z, 0);
    Az(h, max(As(q, vec3(.11, .85 - .1 * sin(2 * p.z + aI * at), 10)), s - .2), m, vec4(3, 2, 1, -1));
    q = vec3(abs(p.x), p.yz);
    Az(h, ay(q - vec3(.32, .2, .5), .1), m, vec4(3, 2, 1, -1));
    h = max(h, p.z - 1.5);
  }
  return h;
}
