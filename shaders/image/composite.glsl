#version 410
// Bloom composite: the lens image V[0] under a fixed 15 % glow of the four
// levels V[1..4], then a stronger glow wherever the lens dirt V[5] is bright
// (its colour times .2, clamped, is the per-channel mix). w keeps the distance.
uniform vec2 Y;
uniform sampler2D V[6];
out vec4 g;
void main() {
  vec2 u = gl_FragCoord.xy / Y;
  g = texture(V[0], u);
  vec3 a = texture(V[1], u).rgb, b = .6 * texture(V[2], u).rgb, c = .3 * texture(V[3], u).rgb, d = texture(V[4], u).rgb;
  g.rgb = mix(g.rgb, (.5 * a + .6 * b + .6 * c + d) / 2.2, .15);
  g.rgb = mix(g.rgb, (a + .8 * b + .6 * c + d) / 3.2, clamp(.2 * texture(V[5], u).rgb, 0., 1.));
}
