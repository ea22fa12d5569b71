// Ray-march main: sphere tracing with pixel-cone termination and
// over-relaxation, five-sample ambient occlusion, fog towards the background.
//
// A scene program joins, in this order: the common header; the far distance;
// the lighting library; the fog curve; the scene; this main.
//
// The scene interface. Every scene fragment defines:
//   float Aw(vec3 p, out vec4 m)  signed distance of the whole scene at p; m the
//                                 material record of the nearest surface (declared
//                                 by the lighting library, which adds Aw(p))
//   vec3 aT(aP r, float f)        background colour along the ray r (f, the fog
//                                 factor, is passed but no scene reads it)
//   float Ae(vec3 p, vec4 r)      the surface relief its aD uses, for the record r:
//                                 in the ring and city the field with relief at p
//                                 (r moved along with p, through the macro At), in
//                                 the tunnel the relief height at the offset p
//   vec3 aD(inout aE h)           unit normal at the hit h by central differences,
//                                 six evaluations (ring and city share
//                                 scenes/shared/normal.glsl)
//   AA Ad(aE h, aP r)             the surface at the hit (normal filled in) from its
//                                 record and position; id -1 gives albedo 0 and
//                                 emission = record xyz
//   vec3 aQ(Ax c)                 the light reflected towards the eye: the sum of
//                                 the scene's lights (DL, av, aO, and aq over its
//                                 emitter fields, which need both forms f(p, m), f(p))
// and may rely on, defined before it:
//   float ap                      far distance, 400 or 80 world units: the longest
//                                 ray and the distance where the fog is complete
//   float aU(float x)             fog curve on x in [0,1] (linear or square root)
//   the common header             uniforms, records, library, toolkit, craft, the
//                                 macros At (for aD) and aq (for aQ)
//   the lighting library          Ax, D, DL, av, aO, L, aM and Aw(p)
// This main calls aT for every pixel, and aD, Ad and aQ only for a ray that hits
// nearer than the complete fog; the hit's record is the one Aw gave at the hit.

// Marches ray r from t to at most T in n steps; a miss returns distance T and empty records.
aE F(aP r, float t, float T, int n) {
  // cone: a quarter pixel's height at distance 1; o: over-relaxation factor.
  float c = aZ.y / Y.y * .5, o = 1.6, pv = 0, s = 0;
  vec4 m;
  for (int i = 0; i < n; i++) {
    float d = Aw(r.a + r.b * t, m) - t * c, a = abs(d);
    // The relaxed step overshot when the two spheres no longer overlap: step back
    // by .6 of it and march unrelaxed from here on.
    bool f = o > 1 && a + pv < s;
    if (f) {
      s -= o * s;
      o = 1;
    } else
      s = d * o;
    pv = a;
    if (!f && a < t * c || t > T) break;
    t += s;
  }
  return t <= T ? aE(t, r.a + r.b * t, vec3(0), m) : aE(T, vec3(0), vec3(0), vec4(0));
}
// Ambient occlusion from five field samples along the normal.
float C(aE h) {
  float a = 1;
  vec2 k[5] = vec2[](vec2(.05, 1), vec2(.2, .5), vec2(.5, .3), vec2(1.5, .2), vec2(3, .1));
  for (int i = 0; i < 5; i++) a *= mix(1, Al(Aw(h.b + h.c * k[i].x) / k[i].x), k[i].y);
  return a;
}
// One pixel: (lit colour faded into the background by the fog, hit distance).
void main() {
  aP r = Ah();
  aE h = F(r, 0, ap, 400);
  float f = Al(aU(Al(h.a / ap)));
  Z[0] = vec4(aT(r, f), h.a);
  if (f == 1) return;
  h.c = aD(h);
  AA s = Ad(h, r);
  Z[0] = mix(vec4(C(h) * aQ(Ax(r, h, s)) + s.b, h.a), Z[0], f);
}
