// City scene: four quarters of streets around the origin lined with box
// buildings with lit windows and glowing sign blades, wet paving with rain
// rings, three levels of flying traffic (or a pair of crafts), and a cover
// plate at (-20.25, 0, -24) ringed by eight crystals.
// Uniforms: AS 0 traffic, else the crafts' position along z; AR the crafts'
// pitch; AP their size; AT mood (fades signs, lights and windows, sinks the
// traffic; below 0 shears the buildings); AK sign pattern speed; AQ crystals.
// Material ids: -1 emitters (xyz emitted colour), 1 buildings, 2 ground,
// 4 vehicles, 5 cover plate.

// Sky: dark, with a bright band at the horizon and a glow towards +x.
vec3 aT(aP r, float f) {
  vec3 d = r.b;
  return mix(vec3(.006, .005, .01), vec3(.1, .32, .4), Al(pow(1. - abs(d.y), 32.)) + aN(Al(d.x)) * .5);
}

// Animated sign pattern: a block mask times scrolling stripes.
float I(vec2 a) {
  float b = aI * AK;
  // Half-unit rows now and then slide sideways.
  a.x += smoothstep(.8, 1., Av(floor(a.y * 2.) + b * 2.)) * sign(h1(floor(a * 8.)) - .5);
  ivec4 n = ivec4(h4(floor(a * 4.) + floor(b) * 201.) * 5.);
  ivec2 d = ivec2(a * 4. - 100.);
  // The block mask shifts by counts that are mostly negative or above 31,
  // which GLSL leaves undefined. Defined reading used here: a count outside
  // 0..31 shifts every bit out and gives 0, as a logical shift by the count
  // taken as unsigned would. The mask is then 1 in the quarter-unit cells
  // where n.x or n.y is not 0 (24 of 25), on every driver.
  int c = n.x * d.y;
  d.x = c < 0 || c > 31 ? 0 : d.x << c;
  c = n.y * d.y * 4;
  d.x = c < 0 || c > 31 ? 0 : d.x << c;
  c = n.w * d.x;
  d.y = c < 0 || c > 31 ? 0 : d.y << c;
  d = abs(d);
  d.y >>= 2;
  return (d.x <= d.y ? 1. : 0.) * smoothstep(.4, .7, sin(a.y * 30. + b * 3.));
}

// The pair of crafts in a corkscrew along z, pitched by AR about
// (y 0, z -220), scaled by AP; faded out as AT reaches .45.
float Aq(vec3 p, out vec4 m, int v) {
  m = vec4(vec3(1.5, 2.8, 3) * mix(1., 0., Al(AT / .45)), -1);
  p.z += 220.;
  pR(p.zy, AR);
  p.z -= 220.;
  p -= vec3(0, 2, AS);
  pR(p.xy, p.z * .3 + AS * .3);
  p.x = abs(p.x) - 1.;
  return Ac(p / AP, m, v) * AP;
}
// The crafts' light field (variant 1), with and without the record.
float Aq(vec3 p, out vec4 m) { return Aq(p, m, 1); }
float Aq(vec3 p) {
  vec4 m;
  return Aq(p, m, 1);
}

// Emitters: a sign blade on every building, and the crystals around the plate.
float Ay(vec3 p, out vec4 m) {
  vec3 o = p;
  // The street frame (k quarter, c plot, i side, r the plot's random values).
#include "scenes/city/street.glsl"
#include "scenes/city/plot.glsl"
  vec3 z = mix(vec3(3, 2, 2), vec3(3, 10, 4), r.xyz);
  // The blade's centre on the street-side face; farther plots stand farther out.
  vec3 s = p - vec3(-z.x, z.y * r.y, 0);
  vec2 h = vec2(r.z, r.w) * vec2(.3, 4);
  s.x += c * h.x;
  float u[5] = float[](.4, .5, .6, .8, .9);
  m = vec4(Ao(u[int(r.x * 4.999)], .8, 12.), -1);
  m.xyz *= I(s.xy / h.x * .5);
  float d = As(s, vec3(h, .01)) + .01;
  m.xyz *= Al(1. - AT);
  if (AQ <= -1.) return d;
  // Eight octahedra on a circle of radius 6 around the plate, growing with AQ.
  vec3 q = o - vec3(-20.25, 0, -24);
  k = An(q.xz, 8.);
  q.x -= 6.;
  float l = Al(AQ + 1.) * .5;
  q.y -= 1.5 * l;
  vec3 w[3] = vec3[](vec3(1, .2, 1), vec3(.2, 1, 1), vec3(1, .8, .2));
  Az(d, X(q, l), m, vec4(w[int(h1(k + floor(aI)) * 2.999)] * (aN(max(0., q.y)) * .04 + I(q.xy + k)) * l * 3., -1));
  return d;
}
// The emitters' field without the record.
float Ay(vec3 p) {
  vec4 m;
  return Ay(p, m);
}

// Flying traffic: three levels of four lanes, vehicles every 16 units.
float B(vec3 p, out vec4 m) {
  // The bounding-tube distance is returned with this (unused) record.
  m = vec4(0, 0, 0, 4);
  p.y -= 4. - R(Al(AT * 4. - 3.)) * 32.;
  float l = aV(p.y, 8., 0., 2.);
  vec3 f = -abs(p);
  p.y = -p.y;
  float n;
  if (f.x < f.z) {
    n = sign(p.x);
    p.xz = vec2(p.z, f.x);
  } else {
    n = 2. * sign(p.z);
    p.xz = vec2(p.x, f.z);
  }
  vec3 k = vec3(l, n, 0);
  p.z -= aI * mix(1., 8., aR(h1(k)));
  float s = Ai(p.z, 16.);
  float t = length(p.xy) - 2.5;
  if (t > .5) return t;
  vec3 v = h4(vec4(k, s)).xyz;
  m = vec4(v.z, p.y, p.z, 4);
  p.x += 2. * v.x - 1.;
  vec3 h = mix(vec3(.1, .3, .4), vec3(.4, .1, .35), v.y) + vec3(.2, .4, 1.2) * step(.85, v.z);
  float b = au(p + vec3(0, .1, 0), h) - .1;
  // Amber lights at the front, red at the back.
  float z = sign(p.z);
  p.xz = abs(p.xz) - h.xz - vec2(0, .1);
  Az(b, ay(p, .06), m, vec4(mix(vec3(1, .01, .1), vec3(1, .3, .01), Al(z)) * 25. * Al(1. - 2. * AT), -1));
  return b;
}

// The whole scene: emitters, traffic or crafts, ground, buildings, cover plate.
float Aw(vec3 p, out vec4 m) {
  vec3 o = p;
  float d = Ay(p, m);
  vec4 b;
  if (AS == 0.)
    Az(d, B(p, b), m, b);
  else
    Az(d, Aq(p, b, 0), m, b);
  Az(d, p.y, m, vec4(o, 2));
  // Buildings in the street frame; below AT = 0 every one-unit slice slides
  // along the street before the plot is chosen.
#include "scenes/city/street.glsl"
  if (AT < 0.) p.z += -AT * aN(Av(h1(floor(p.y)) * 101. + aI * 4.));
#include "scenes/city/plot.glsl"
  vec3 h = mix(vec3(3, 6, 2), vec3(3, 10, 4), r.xyz);
  Az(d, az(p - vec3(0, h.y * .5, 0), h), m, mod(k, 2.) == 0. ? vec4(p.z, r.w, p.x, 1) : vec4(p.x, r.w, p.z, 1));
  // Cover plate, half sunk in the ground; its record carries the texture scale.
  vec3 q = o - vec3(-20.25, 0, -24);
  Az(d, aH(q, .6, .03), m, vec4(q.x, .45 / .6, q.z, 5));
  return d;
}

// Surfaces by material id: emitters, buildings, paving, vehicles, cover plate.
AA Ad(aE h, aP y) {
  vec4 r = h.d;
  vec3 p = h.b, n = h.c;
  if (r.w < 0.) return AA(vec3(0), r.xyz, 0., 0., 0.);
  if (r.w == 1.) {
    // Windows on the walls (none on roofs); dim ones go out, far ones go out
    // as AT rises, and below AT = 0 they pulse with flickering storey lines.
    vec3 w = vec3(r.x, p.y, r.z) * vec3(4, 3, 4);
    if (abs(n.x) > abs(n.z)) w.xz = w.zx;
    vec3 g = aY(w.xy, r.y) * Al(1. - n.y);
    g *= smoothstep(.2, .4, aW(g));
    g *= step(2. * AT, 1. - h.a / ap);
    float f = Al(-AT) * (sin(aI * at * 2.) * .5 + .5);
    g *= .5 + .5 * f;
    g += vec3(1, 1.6, 1.7) * smoothstep(.47, .5, abs(fract(p.y) - .5)) * f * aN(Av(p.y + aI * at));
    return AA(vec3(.02, .02, .03), g, 0., 0., 0.);
  }
  if (r.w == 2.) {
    // Paving grey and wetness; wet paving is glossier.
    vec2 j = texture(V[3], p.xz * .16).xy;
    return AA(vec3(j.x), vec3(0), mix(.02, .1, j.y), mix(.4, .05, j.y), 0.);
  }
  if (r.w == 4.) {
    // Vehicle paint, worn, with colour patches.
    vec2 u = r.zy * .6 + 1.;
    float f = 1. - .2 * texture(V[3], u).y;
    u.y = min(u.y, .99);
    f *= .4 * texture(V[1], u).w + .6;
    float g = smoothstep(.4, .7, texture(V[0], u * .1).y);
    float w = smoothstep(1.1, .6, f + .5 * g);
    return AA(mix(mix(vec3(.1, .05, .1), vec3(.3, .25, .05), f), vec3(.05, .13, .15), g * mix(1., .3, f)), vec3(0),
              mix(.1, .3, w), mix(.3, .1, w), .5);
  }
  if (r.w == 5.) {
    vec3 k = texture(V[4], r.xz * r.y + .5).xyz;
    return AA(Ao(k.x, .5, k.y), vec3(0), mix(.02, 1., k.z), mix(.4, .05, sqrt(k.z)), 0.);
  }
  return AA(vec3(.1, .15, .05), vec3(0), .1, .5, 1.);
}

// The emitters' glow (crafts or signs and crystals) and a white directional light.
vec3 aQ(Ax c) {
  vec3 b = vec3(0);
  if (AS != 0.) {
    aq(b, c, Aq);
    b *= 10.;
  } else {
    aq(b, c, Ay);
    if (AQ > -1.) b *= 10.;
  }
  return b + DL(c, vec3(.5, 1, 1), vec3(1), aM());
}

// Paving relief and rain rings on every surface (full on wet paving, a tenth
// on dry paving, half elsewhere). The cover plate also takes the relief of
// its design at its own mapping, so its grooves and bars catch the light; its
// scale is written out, since the normal's differences move the whole record.
float Ae(vec3 p, vec4 r) {
  float w = .5, h = 0.;
  if (r.w == 2.) {
    vec4 t = texture(V[3], p.xz * .16);
    w = mix(.1, 1., t.y);
    h = t.w;
  }
  if (r.w == 5.) h = texture(V[4], r.xz * .75 + .5).w;
  return Aw(p) + h - aK(p.xz * .1, 0.) * w;
}

#include "scenes/shared/normal.glsl"
