// Arithmetic hashes (no trigonometry, so every driver gives the same values):
// any input to values in [0,1). The zero input maps to exactly zero.

// h4(p): four hash values of p; floats and vec2s are spread to a vec4 first.
vec4 h4(vec4 p) {
  p = fract(p * vec4(1031, .103, .097, .11));
  p += dot(p, p.wzxy + 19.19);
  return fract((p.xxyz + p.yzzw) * p.zywx);
}
vec4 h4(float x) { return h4(vec4(x)); }
vec4 h4(vec2 v) { return h4(v.xyxy); }
// h2(p): two hash values of p.
vec2 h2(float x) { return h4(x).xy; }
vec2 h2(vec2 v) { return h4(v.xyxy).xy; }
// h1(p): one hash value of p.
float h1(vec4 p) { return h4(p).x; }
float h1(float x) { return h1(vec4(x)); }
float h1(vec2 v) { return h1(v.xyxy); }
float h1(vec3 v) { return h1(v.xyzx); }
