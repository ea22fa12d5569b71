// Tunnel scene: an endless brick tube of radius 4 along z with a flooded floor,
// cross tubes every 20 units, pipes with clamps along both walls, caged lamps
// on the crown every 15 units, and crafts in formations chosen by AR.
// Uniforms: AR formation, AS formation position (and glow), AH pipe wave,
// AM lamp flicker, AK lamp brightness.
// Material ids: -1 crafts and lamps (xyz emitted colour), 1 bricks, 2 floor
// and sills, 4 pipes, 5 clamps and cages.

// Brightness of lamp i: AK, flickering with value noise as AM grows.
float Aj(float i) { return AK * mix(1., Av(i * 99. + aI * AM), Al(AM)); }

// The crafts in craft units (a quarter of a world unit); v is the craft
// variant (0 shown, 1 the light field).
float Aq(vec3 p, out vec4 m, int v) {
  m = vec4(0, 0, 0, -1);
  if (AR == 0.) return ap;
  p.z -= AS;
  // Formation folds, applied in turn.
  if (AR == 1.) p.x += sin(p.z * .01 + aI * at * .125);
  if (AR == 5.) {
    p.xy = abs(p.xy);
    pR(p.xy, p.z * .01 + aI);
    p.xy = abs(p.xy);
    p.x -= 4.;
  }
  if (AR > 1.) {
    pR(p.xy, p.z * .05 + aI * PI * .125);
    p.y *= sign(p.x);
    p.x = abs(p.x) - 6.;
  }
  if (AR == 4.) {
    p.xy = abs(p.xy);
    pR(p.xy, p.z * .01 + aI * PI * .125);
    p.xy = abs(p.xy);
    p.x -= 9.;
  }
  if (AR == 5.) {
    p.x -= 4. + 4. * step(.5, fract(aI * .5));
    p.xy = abs(p.xy);
  }
  // A quarter turn plus one full roll in the first half of every 4 beats.
  pR(p.xy, smoothstep(0., .5, fract(aI * .25 + .5)) * at + PI * .5);
  p.x = abs(p.x) + .1;
  if (AR > 2.)
    m = vec4(vec3(1.5, 2.8, 3) * Al(AS) * (.5 + abs(sin(aI))) * Aj(0.), -1);
  else if (v == 1)
    m = vec4(.14, .18, .22, -1);
  return Ac(p, m, v);
}

// No sky: the background, and so the fog, is black.
vec3 aT(aP r, float f) { return vec3(0); }

// The crafts' light field, at world scale.
float Ay(vec3 p, out vec4 m) { return Aq(4. * p, m, 1) * .25; }
// The crafts' light field without the record.
float Ay(vec3 p) {
  vec4 m;
  return Ay(p, m);
}

// Floor raise: the water stands at y = Af - 4.
float Af = 1.;

// The whole scene: crafts, tube and cross tubes, pipes, clamps, the water with its
// sills, the lamps and their cages.
float Aw(vec3 p, out vec4 m) {
  vec3 o = p;
  vec4 c;
  float k = Aq(4. * p, c, 0) * .25;
  // Main tube: the rock outside radius 4.
  float t = aF(p.xy, 4.);
  float g = -t;
  m = vec4(p, 1);
  // Cross tubes of radius 3 along x, one per 20 units, with a rim where
  // the two walls meet.
  Ai(p.z, 20.);
  float f = aF(p.zy, 3.);
  aG(g, -f, m, vec4(p.zyx, 1));
  g = min(g, az(vec2(t, f), vec2(.1)));
  p = o;
  Az(g, k, m, c);
  // Pipes of radius .09 every .8 of height, 3.4 from the axis, with a wave.
  vec3 q = vec3(3.4 - abs(p.x), abs(p.y - .1) - .3 + sin((p.z * AH + aI) * at) * AH * .1, p.z);
  float w = Ai(q.y, .8);
  Az(g, aF(q.xy, .09), m, vec4(q, 4));
  // Clamps every 6 units, shifted randomly per row.
  q.z += h1(w + sign(o.y - .1) * .5 + .3) * 12.;
  Ai(q.z, 6.);
  Az(g, aH(q.xzy, .12, .3), m, vec4(q, 5));
  // Water plane and the sills at the foot of the walls by each cross tube.
  p = o;
  float h = p.y + 4. - Af;
  vec2 u = p.xz;
  Ai(p.z, 20.);
  vec3 s = vec3(2.7 - abs(p.x), h - .1, abs(p.z) - .8);
  float l = length(max(s, 0.)) - .2;
  if (l < h) u = vec2(s.z, -s.x);
  h = aC(h, l, .2);
  Az(g, h, m, vec4(u, 0, 2));
  // Lamps: capsules hanging from the crown every 15 units.
  p = o - vec3(0, 4, 0);
  float j = Ai(p.z, 15.);
  h = O(p, .1, .3);
  Az(g, h, m, vec4(vec3(Aj(j)), -1));
  // Cages: four ribs and two rings around each lamp.
  p.y = abs(p.y + .2) - .1;
  h = max(ar(abs(p)) - .02, h - .02);
  Az(g, h, m, vec4(p, 5));
  return g;
}

// Cylindrical mapping about the record's z axis: one repeat per 4 units
// along the tube and per radian around it.
vec2 UV(vec3 q) { return vec2(q.z, atan(q.x, q.y) * 4.) * .25; }

// Surfaces by material id: emitters, floor and sills, pipes, clamps and cages,
// bricks.
AA Ad(aE h, aP y) {
  vec4 r = h.d;
  if (r.w < 0.) return AA(vec3(0), r.xyz, 0., 0., 0.);
  vec2 u = UV(r.xyz);
  float g = texture(V[0], u).w;
  if (r.w == 2.) return AA(vec3(.04, .28, .1) * .2, vec3(0), .3, .2, .99);
  if (r.w == 4.) return AA(vec3(.1), vec3(0), g * .5 + .1, .4 - g * .3, 1.);
  if (r.w == 5.) return AA(vec3(1, .6, .3) * .3, vec3(0), g, .2, 1.);
  // Bricks, darker and glossier with the dirt near the floor and the crown.
  vec4 b = texture(V[2], u);
  float d = .6 * g + .4 * texture(V[1], vec2(r.z, abs((h.b.y - Af * .5) / (4. - Af * .5)))).w;
  return AA(b.rgb * mix(.8, .1, d), vec3(0), mix(.01, .1, d), mix(.03, .4, aN(1. - d)), 0.);
}

// The crafts' light, a light along the axis and the lamp of the point's cell.
vec3 aQ(Ax c) {
  // The crafts' light, boosted and squared.
  vec3 b = vec3(0);
  aq(b, c, Ay);
  b *= AR <= 2. ? 100. : 20.;
  b *= b;
  // Axis light level with the shaded point: falls off with the distance
  // from the axis.
  Ax x = c;
  x.b.b.z = 0.;
  b += aO(x, vec3(0), vec3(.2, .3, .3) * 5.);
  // The lamp of the point's own 15-unit cell, from 1 below it, in a
  // downward cone.
  float l = Ai(c.b.b.z, 15.);
  float w = dot(vec3(0, -1, 0), normalize(c.b.b - vec3(0, 4, 0)));
  b += aO(c, vec3(0, 3, 0), vec3(100)) * (.001 + aN(Al(3. * w - 2.))) * Aj(l);
  return b;
}

// Surface relief as a height for the record's material, at offset o.
float Ae(vec3 o, vec4 r) {
  if (r.w == 1.) return texture(V[2], UV(r.xyz + o)).w;
  if (r.w == 2.) {
    // Rain rings in three of ten ripple cells, and a drifting flow noise.
    vec2 f = r.xy + o.xz;
    return aK(f * .025, .7) * 2. + texture(V[0], f * vec2(.1, .01) + vec2(0, aI * .005)).x * .25;
  }
  return 0.;
}

// Central differences of the field with the relief added.
vec3 aD(inout aE K) {
  vec3 p = K.b;
  vec4 r = K.d;
  return normalize(vec3(Aw(p + e.xyy) + Ae(e.xyy, r) - Aw(p - e.xyy) - Ae(-e.xyy, r),
                        Aw(p + e.yxy) + Ae(e.yxy, r) - Aw(p - e.yxy) - Ae(-e.yxy, r),
                        Aw(p + e.yyx) + Ae(e.yyx, r) - Aw(p - e.yyx) - Ae(-e.yyx, r)));
}
