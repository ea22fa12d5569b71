#version 410
// Edge anti-aliasing on the encoded picture, to the screen. Low-contrast
// neighbourhoods pass unchanged; elsewhere the edge direction is found, its
// two ends are searched along it (steps 1, 1.5, 2, 4, 12 texels) and the
// pixel is resampled shifted across the edge by the span's offset or the
// sub-pixel blend, whichever is larger.
// Thresholds: edge .166 of the local maximum, at least .083; sub-pixel .75.
uniform vec2 Y;
uniform sampler2D V[1];
out vec4 z;

// Luma of the picture at texture coordinate p.
float A(vec2 p) { return dot(texture(V[0], p).rgb, vec3(.299, .587, .114)); }

void main() {
  vec2 r = 1. / Y, p = gl_FragCoord.xy * r;
  vec4 c = texture(V[0], p);
  float m = dot(c.rgb, vec3(.299, .587, .114)), u = A(p + vec2(0, r.y)), x = A(p + vec2(r.x, 0)),
        d = A(p - vec2(0, r.y)), l = A(p - vec2(r.x, 0)), t = max(m, max(max(u, d), max(l, x))),
        a = t - min(m, min(min(u, d), min(l, x)));
  if (a < max(.083, .166 * t)) {
    z = c;
    return;
  }
  // Corners: down-left, up-right, down-right, up-left.
  float b = A(p - r), o = A(p + r), n = A(p + vec2(r.x, -r.y)), v = A(p + vec2(-r.x, r.y)), y = d + u, w = l + x,
        k = n + o, j = b + v;
  bool h = abs(j - 2. * l) + 2. * abs(y - 2. * m) + abs(k - 2. * x) >=
           abs(v + o - 2. * u) + 2. * abs(w - 2. * m) + abs(b + n - 2. * d);
  // Neighbour pair across the edge and the step length across it.
  float lo = h ? d : l, hi = h ? u : x, s = h ? r.y : r.x, gd = lo - m, gu = hi - m, g = max(abs(gd), abs(gu)),
        q = clamp(abs((2. * (y + w) + j + k) / 12. - m) / a, 0., 1.), e;
  // The side with the steeper gradient; a tie goes to the high side.
  if (abs(gu) < abs(gd)) {
    s = -s;
    e = .5 * (lo + m);
  } else
    e = .5 * (hi + m);
  vec2 f = h ? vec2(r.x, 0) : vec2(0, r.y), B = p + (h ? vec2(0, .5 * s) : vec2(.5 * s, 0)), N = B - f, P = B + f;
  float eN = A(N) - e, eP = A(P) - e, G = g / 4., sb = q * q * (3. - 2. * q);
  bool cb = m - e < 0.;
  // Walk both ends outward until each meets a luma change of a quarter of
  // the gradient; after the last step no luma is read.
  float S[4] = float[](1.5, 2., 4., 12.);
  for (int i = 0; i < 4; i++) {
    bool dN = abs(eN) >= G, dP = abs(eP) >= G;
    if (dN && dP) break;
    if (!dN) N -= f * S[i];
    if (!dP) P += f * S[i];
    if (i < 3) {
      if (!dN) eN = A(N) - e;
      if (!dP) eP = A(P) - e;
    }
  }
  float DN = h ? p.x - N.x : p.y - N.y, DP = h ? P.x - p.x : P.y - p.y;
  bool gs = ((DN < DP ? eN : eP) < 0.) != cb;
  float F = max(gs ? .5 - min(DN, DP) / (DN + DP) : 0., sb * sb * .75);
  z = texture(V[0], p + (h ? vec2(0, F * s) : vec2(F * s, 0)));
}
