// Colour conversion between RGB and HSV, all channels in [0,1].

// N(c): RGB to HSV without branches; hue in [0,1), 1e-10 guards the divisions.
vec3 N(vec3 c) {
  vec4 K = vec4(0, -1. / 3, 2. / 3, -1), p = mix(vec4(c.bg, K.wz), vec4(c.gb, K.xy), step(c.b, c.g)),
       q = mix(vec4(p.xyw, c.r), vec4(c.r, p.yzx), step(p.x, c.r));
  float d = q.x - min(q.w, q.y);
  return vec3(abs(q.z + (q.w - q.y) / (6 * d + 1e-10)), d / (q.x + 1e-10), q.x);
}
// Ao(hsv), Ao(h, s, v): HSV to RGB.
vec3 Ao(vec3 c) { return c.z * mix(vec3(1), Al(abs(fract(vec3(1, 2. / 3, 1. / 3) + c.x) * 6 - 3) - 1), c.y); }
vec3 Ao(float h, float s, float v) { return Ao(vec3(h, s, v)); }
