// Final grade: vertical slide with column jitter, fades, filmic tone curve and
// display encoding.
// Fade to black (AC), fade to white (AD), vertical slide in screen heights (AO).
uniform float AC, AD, AO;
void main() {
  vec2 u = gl_FragCoord.xy / Y;
  // 100 columns, each sliding a further 0..AO along its own noise curve.
  u.y += AO + AO * aN(Av(8. * aI + 100. * floor(100. * u.x)));
  vec3 k = texture(V[0], u).rgb;
  k = mix(k, vec3(0), 1. - aR(1. - AC));
  k = mix(k, vec3(1), AD * AD);
  k = max(k, 0.);
  // Fitted filmic curve; the clamp cuts its overshoot above about 7.24.
  k = Al(k * (2.51 * k + .03) / (k * (2.43 * k + .59) + .14));
  // Power-law encoding (exponent .417, no linear segment), never negative.
  Z[0] = vec4(max(1.055 * pow(k, vec3(.417)) - .055, 0.), 1);
}
