// Seven taps f texels apart along g. The weights sum to 1.002 and are used
// as they are, unnormalised.
float e[7] = float[](.021, .086, .232, .324, .232, .086, .021);
void main() {
  vec2 s = g / Y * f, p = gl_FragCoord.xy / Y - 3. * s;
  vec4 c = vec4(0);
  for (int k = 0; k < 7; k++) {
    c += texture(V[0], p) * e[k];
    p += s;
  }
  Z = c;
}
