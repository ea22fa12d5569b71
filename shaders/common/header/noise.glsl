// Noise: value noise and Voronoi (cellular) noise on the unit lattice, their
// periodic forms for textures that tile, and fractal sums of both.

// Av(x), Av(p): value noise, hashed lattice values interpolated with the cubic
// f^2 (3 - 2f); in [0,1), exactly 0 at the origin.
float Av(float x) {
  float i = floor(x), f = x - i;
  return mix(h1(i), h1(i + 1), f * f * (3 - 2 * f));
}
float Av(vec2 p) {
  vec2 i = floor(p), f = p - i, s = f * f * (3 - 2 * f);
  return mix(mix(h1(i), h1(i + vec2(1, 0)), s.x), mix(h1(i + vec2(0, 1)), h1(i + vec2(1, 1)), s.x), s.y);
}
// Av(x, k), Av(p, k): periodic value noise, k cells over a unit of x (period 1 in
// x); the wrapped lattice index is offset by 11 before hashing.
float Av(float x, float k) {
  x *= k;
  float i = floor(x), f = x - i;
  return mix(h1(mod(i, k) + 11.), h1(mod(i + 1, k) + 11.), f * f * (3 - 2 * f));
}
float Av(vec2 p, float k) {
  p *= k;
  vec2 i = floor(p), f = p - i, s = f * f * (3 - 2 * f);
  return mix(mix(h1(mod(i, k) + 11.), h1(mod(i + vec2(1, 0), k) + 11.), s.x),
             mix(h1(mod(i + vec2(0, 1), k) + 11.), h1(mod(i + vec2(1, 1), k) + 11.), s.x), s.y);
}

// G(a, k): wraps a neighbouring cell index a into the period k (per component:
// a + k below zero, else mod(a, k)).
vec2 G(vec2 a, vec2 k) { return mix(mod(a, k), a + k, lessThan(a, vec2(0))); }
// Ap(p, k): periodic Voronoi F1 with k cells per unit, one feature point per cell at
// cell + h2(cell): (squared distance to the nearest point, its wrapped cell index).
// Ties go to the first cell scanned (row offset -1 first, then column -1 first).
vec3 Ap(vec2 p, vec2 k) {
  p *= k;
  vec2 c = floor(p), f = fract(p), I = vec2(0);
  float b = 8;
  for (int m = -1; m < 2; m++)
    for (int l = -1; l < 2; l++) {
      vec2 o = vec2(l, m), w = G(c + o, k), r = o - f + h2(w);
      float d = dot(r, r);
      if (d < b) {
        b = d;
        I = w;
      }
    }
  return vec3(b, I);
}
vec3 Ap(vec2 p, float k) { return Ap(p, vec2(k)); }
// Ap(p): Voronoi F1 on the unit lattice: (squared distance, cell index).
vec3 Ap(vec2 p) {
  vec2 c = floor(p), f = fract(p), I = vec2(0);
  float b = 8;
  for (int m = -1; m < 2; m++)
    for (int l = -1; l < 2; l++) {
      vec2 o = vec2(l, m), w = c + o, r = o - f + h2(w);
      float d = dot(r, r);
      if (d < b) {
        b = d;
        I = w;
      }
    }
  return vec3(b, I);
}

// Fractal sums, stamped out by the macros A (plain) and Ab (tileable):
//   Au(vec2 v, n, a, g)           value noise, in [0,1)
//   aL(vec2 v, n, a, g)           Voronoi squared distance, in [0,8)
//   Au(float v, c, n, a, g)       tileable value noise over c cells
//   Au(vec2 v, c, n, a, g)        tileable value noise over c x c cells
//   aL(vec2 v, c, n, a, g)        tileable Voronoi over c x c cells
// (n octaves, a lacunarity, g gain; the two forms differ in argument count.)
A(Au, vec2, Av)
A(aL, vec2, Ap)
Ab(Au, float, Av)
Ab(Au, vec2, Av)
Ab(aL, vec2, Ap)

// aS(p): Voronoi with the distance to the cell border: (distance from p to the
// nearest cell border, cell index, squared F1 distance).
vec4 aS(vec2 p) {
  vec2 c = floor(p), f = fract(p), n = vec2(0), I = vec2(0);
  float b = 8, B = 8;
  for (int m = -1; m < 2; m++)
    for (int l = -1; l < 2; l++) {
      vec2 o = vec2(l, m), r = o + h2(c + o) - f;
      float d = dot(r, r);
      if (d < b) {
        b = d;
        n = r;
        I = c + o;
      }
    }
  for (int m = -1; m < 2; m++)
    for (int l = -1; l < 2; l++) {
      vec2 o = vec2(l, m), r = o + h2(c + o) - f;
      if (dot(n - r, n - r) > 0) B = min(B, dot(.5 * (n + r), normalize(r - n)));
    }
  return vec4(B, I, b);
}
