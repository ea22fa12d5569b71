// Lighting library: shading context, the specular BRDF, soft shadows and the
// three light kinds (directional with shadow, point, emissive geometry via aq).
// Needs the scene's field Aw(p, out m), declared here and defined by the scene.

// Shading context: eye ray a, its hit b (with normal), surface c.
struct Ax {
  aP a;
  aE b;
  AA c;
};
// Specular term: GGX distribution, Fresnel with base .5 and a fourth power,
// Smith-Schlick visibility; no factor 1/4.
float aw(float nv, float nl, vec3 n, vec3 l, vec3 v, float r) {
  vec3 h = normalize(v + l);
  float f = .5 + .5 * aN(1 - Al(dot(l, h))), a = r * r, k = a / 2, d = a / (PI * aR(aR(Al(dot(n, h))) * (a - 1) + 1));
  return nl * d * f / ((nl * (1 - k) + k) * (nv * (1 - k) + k));
}
// Soft-shadow settings: first sample distance, far limit, sharpness, step count.
struct Ak {
  float a;
  float b;
  float c;
  int d;
};
// The shadow settings every light uses.
Ak aM() { return Ak(.1, 100, 128, 32); }
// The scene's distance field with the material record of the nearest surface.
float Aw(vec3 p, out vec4 m);
// The scene's distance field alone.
float Aw(vec3 p) {
  vec4 m;
  return Aw(p, m);
}
// Soft shadow along ray r: 0 inside geometry, 1 in empty space.
float L(aP r, Ak k) {
  float t = k.a, s = 1;
  for (int i = 0; i < k.d; i++) {
    float h = Aw(r.a + r.b * t);
    if (h < 0) return 0.;
    if (t > k.b) return s;
    s = min(s, k.c * h / t);
    t += h;
  }
  return s;
}
// Response of the surface of x to light of colour c and intensity i arriving from
// direction l; roughness blends the specular intensity towards 1.
vec3 D(Ax x, vec3 l, vec3 c, float i) {
  AA s = x.c;
  vec3 n = x.b.c, v = -x.a.b;
  l = normalize(l);
  float nv = Al(dot(n, v)), nl = Al(dot(n, l));
  return c * mix(i * s.a * nl, mix(i, 1, s.d) * mix(vec3(1), s.a, s.e) * aw(nv, nl, n, l, v, max(.001, s.d)), s.c);
}
// Directional light towards l with a soft shadow from the hit.
vec3 DL(Ax x, vec3 l, vec3 c, Ak k) { return D(x, l, c, L(aP(x.b.b, normalize(l)), k)); }
// Point light at p: falloff 1/(1+d/r)^2 for radius r > 0, else 1/d^2; no shadow.
vec3 av(Ax x, vec3 p, vec3 c, float r, float i) {
  float d = length(p - x.b.b);
  i /= r > 0 ? 1 + 2 * d / r + d * d / (r * r) : d * d;
  return D(x, p - x.b.b, c, i);
}
// Inverse-square point light of unit intensity.
vec3 aO(Ax x, vec3 p, vec3 c) { return av(x, p, c, 0, 1); }
