// Lens effects on the scene picture: rain drops running down the lens that
// refract the image, a text screen standing in the world, and distance haze.
// Reads V[0] = scene colour (w = ray distance), V[1] = drop/haze map,
// V[2] = the four text pages (one per channel).

// Screen window height and width (AJ), row jitter (AG), flicker and fade (AN),
// chromatic split of red and blue (AI).
uniform float AJ, AG, AN, AI;

// Adds the text screen, a window in the plane z = -24 centred on x = -20.25,
// to colour c as seen along ray r. Page AQ (truncated) of V[2] is shown;
// AQ <= 0 shows nothing. The screen is added, never blended.
void M(aP r, inout vec4 c) {
  if (AQ <= 0.) return;
  float o = r.a.z + 24.;
  // Rays leaving the plane miss it. A ray parallel to the plane never meets
  // it in one point; it is rejected outright so that a camera lying in the
  // plane (0/0) cannot produce a NaN hit.
  if (o * r.b.z > 0. || r.b.z == 0.) return;
  float t = abs(o / r.b.z);
  // A scene surface in front of the plane hides the screen.
  if (c.w < t) return;
  vec3 h = r.a + r.b * t;
  vec2 p = vec2(h.x + 20.25, h.y);
  p.y -= AJ;
  // 1 unit wide at AJ <= -1, 3 units at AJ >= 0.
  p.x *= mix(1., .333, Al(AJ + 1.));
  // Horizontal jitter, one hash per 1/100 unit row.
  p.x += AG * (h1(floor(100. * p.y)) - .5);
  p.y *= .5;
  p.x += .5;
  if (max(abs(p.x - .5), abs(p.y - .5)) > .5) return;
  // Texture coordinate: v = 0 at the top of the window.
  p.y = 1. - p.y;
  p *= .995;
  // Block flicker on 40 x 40 blocks; AN above 4 fades the whole screen.
  vec3 k = vec3(1, 2, 1.5) * Al(1. - Av(h1(floor(40. * p)) * 10. + aI) * AN - max(0., AN - 4.));
  // Red and blue shift sideways, one offset per band of 1/40 of the height.
  vec2 s = vec2((Av(h1(floor(40. * p.y)) + 4. * aI) - .5) * AI, 0);
  // The page index is clamped to the four channels that exist.
  int n = int(min(AQ, 3.));
  c.r += k.r * texture(V[2], p - s)[n];
  c.g += k.g * texture(V[2], p)[n];
  c.b += k.b * texture(V[2], p + s)[n];
}

// Applies drops, the text screen and haze to colour c; c is replaced by the
// scene picture read at the (possibly refracted) pixel position.
void aX(inout vec4 c) {
  aP r = Ah();
  vec2 u = gl_FragCoord.xy / Y;
  // Drop map: one texture width spans the screen width, sliding down and
  // slightly left over time. x trail, y random, z strength.
  vec4 d = texture(V[1], fract(gl_FragCoord.xy / Y.x + aI * vec2(.002, .02)));
  // 20-beat cycle per drop; visible only during its last 5 beats.
  float f = Al(fract(-.05 * aI + 100. * d.y) * 4.);
  float m = step(f, d.x) * smoothstep(1., .9, f) * smoothstep(0., .9, f) * d.z * d.z;
  // Derivatives are taken over the whole field, before any branch.
  vec3 n = normalize(vec3(dFdx(m), dFdy(m), d.y * d.y + .2));
  if (d.x != 0. && d.z != 0.) u += .25 * n.xy;
  c = texture(V[0], u);
  M(r, c);
  // Haze: direction sheared (not renormalised), mapped to sky coordinates.
  vec3 s = r.b;
  s.x += .1 * s.y;
  vec2 k = vec2(atan(s.x, s.z) / at + .5, acos(s.y) / PI);
  // Three haze layers, each moving e toward its target where the surface
  // lies beyond near..far, weighted, and gated by a band lo..hi of the
  // scrolling sky noise sampled at k times the layer's scale. q holds
  // (target, near, far, weight), w holds (lo, hi, scale).
  vec4 q[3] = vec4[](vec4(.5, 50, 100, .3), vec4(.7, 10, 50, .5), vec4(1, 0, 10, .7));
  vec4 w[3] = vec4[](vec4(.2, .8, 20, .5), vec4(.4, .7, 8, .25), vec4(.5, 1, 3, .1));
  float e = 0.;
  for (int i = 0; i < 3; i++)
    e = mix(e, q[i].x,
            smoothstep(q[i].y, q[i].z, c.w) * q[i].w *
                smoothstep(w[i].x, w[i].y, texture(V[1], k * w[i].zw - vec2(0, .1 * aI)).w));
  // No haze looking straight up or down.
  e *= smoothstep(1., .9, abs(s.y));
  // Lift and compress the brightness (HSV value) toward its mirror.
  vec3 h = N(c.rgb);
  h.z = mix(h.z, 1. - h.z, .25 * e);
  c.rgb = Ao(h);
}
