// Ring scene: eight concentric rings of box towers around the y axis on a flat
// blue ground, lit windows, scattered roof lights, a glowing line on the axis
// and up to four crafts rising nose-up in a twisted spiral.
// Uniforms: AP craft height (0 hides them), AT window brightness.
// Material ids: -1 crafts (xyz emitted colour), 1 towers and the axis line
// (radial offset, tower random value, tangential offset), 2 ground.

// Sky: dark, with a bright band at the horizon and a glow towards +x; the
// blend factor exceeds 1 and extrapolates past the bright colour.
vec3 aT(aP r, float f) {
  vec3 d = r.b;
  return mix(vec3(.006, .005, .01), vec3(.05, .16, .2) * 2., Al(pow(1. - abs(d.y), 32.)) + aN(Al(d.x)) * .5);
}

// The four crafts, twisted about the axis and standing nose-up at height AP.
// With AP = 0 they are absent: far distance and a black record.
float Ay(vec3 p, out vec4 m) {
  m = vec4(0, 0, 0, -1);
  if (AP == 0.) return ap;
  m = vec4(vec3(1.5, 2.8, 3) * 10., -1);
  pR(p.xz, p.y * .1);
  An(p.xz, 4.);
  p.x -= 10. / (1. + p.y * .1);
  p = p.xzy;
  p.z -= AP;
  return Ac(p, m, 0);
}
// The crafts' field without the record.
float Ay(vec3 p) {
  vec4 m;
  return Ay(p, m);
}

// The whole scene: crafts, the rings of towers, the ground at y = 0.
float Aw(vec3 p, out vec4 m) {
  float d = Ay(p, m);
  // Outside radius 33 the tower zone is bounded by the radius-32 cylinder.
  float h = length(p.xz) - 32.;
  vec4 r = vec4(p, 1);
  if (h < 1.) {
    // Ring number as a fraction: 0 at radius 4 up to .875 at radius 32.
    float g = (floor(length(p.xz) / 4. + .5) - 1.) / 8.;
    float s = An(p.xz, mix(9.2, 52.6, g));
    float i = aV(p.x, 4., 1., 8.);
    float t = R(Al(1. - g));
    // Half sizes (radial, height, tangential): the inner towers are tallest.
    h = az(p, mix(vec3(.2, 1, .4), vec3(.6, 12. + 8. * t, 1.2), t * .7 + h4(s).xyz * .3));
    // Never step across into the next ring; near the axis this bound becomes
    // the thin axis line.
    h = min(h, 4. - abs(p.x));
    r = vec4(p.x, h1(s + i * 100.), p.z, 1);
  }
  Az(d, h, m, r);
  Az(d, p.y, m, vec4(p, 2));
  return d;
}

// Surfaces by material id: crafts glow, towers are white with lit windows and
// roof lights, the ground is blue.
AA Ad(aE h, aP y) {
  vec4 r = h.d;
  vec3 p = h.b;
  if (r.w < 0.) return AA(vec3(0), r.xyz, 0., 0., 0.);
  if (r.w == 1.) {
    // Windows: four per unit along the tower's face, three per unit of height.
    vec3 g = Al(AT) * aY(vec2(r.z, p.y) * vec2(4, 3), r.y);
    // Roof lights: about 3 in 100 quarter-unit cells, plus the axis line.
    vec4 s = h4(floor(p.xz * 4.));
    float f = smoothstep(.97, 1., s.x) + (length(p.xz) <= .5 ? 1. : 0.);
    g += 30. * f * mix(vec3(1, 0, 1), vec3(0, 1, 1), s.y);
    return AA(vec3(1), g, 0., 0., 0.);
  }
  if (r.w == 2.) return AA(vec3(.1, .2, .4), vec3(0), 0., 0., 0.);
  return AA(vec3(.5), vec3(0), 0., 0., 0.);
}

// A cool directional light with soft shadow, and the crafts' glow.
vec3 aQ(Ax c) {
  vec3 b = DL(c, vec3(.5, .2, 1), vec3(.18, .2, .2), aM());
  aq(b, c, Ay);
  return b;
}

// Rain ripples lift the field vertically (seen on roofs and the ground).
float Ae(vec3 p, vec4 r) {
  p.y -= aK(p.xz * .1, 0.);
  return Aw(p);
}

#include "scenes/shared/normal.glsl"
