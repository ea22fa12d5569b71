// Distance-field toolkit. A distance function returns the signed distance to a
// shape (negative inside) in the units of its argument; some are bounds, as
// noted. A shape "along y" has the y axis of its argument as its axis: feed a
// swizzled point (p.xzy) to turn it. "inout" operators replace their point.

// pR(p, a): turns the point p clockwise by angle a (a shape evaluated at the
// turned point appears turned anticlockwise).
void pR(inout vec2 p, float a) { p = cos(a) * p + sin(a) * vec2(p.y, -p.x); }

// Primitives.
// aF(p, r): circle of radius r (an infinite cylinder on two coordinates of a 3D point).
float aF(vec2 p, float r) { return length(p) - r; }
// ay(p, r): sphere of radius r.
float ay(vec3 p, float r) { return length(p) - r; }
// E(x, h): slab of half-thickness h.
float E(float x, float h) { return abs(x) - h; }
// az(p, h): cheap box of half sizes h: exact inside, an underestimate outside near
// edges and corners.
float az(vec2 p, vec2 h) { return aW(abs(p) - h); }
float az(vec3 p, vec3 h) { return aW(abs(p) - h); }
// X(p, r): octahedron (a bound).
float X(vec3 p, float r) { return dot(abs(p), normalize(vec3(1))) - r; }
// au(p, h): chamfered box of half sizes h.
float au(vec3 p, vec3 h) {
  vec3 q = abs(p) - h, m = max(q, 0);
  return (m.x + m.y + m.z) * sqrt(.5) + aW(q - m);
}
// As(p, h): exact box of half sizes h.
float As(vec3 p, vec3 h) {
  vec3 q = abs(p) - h;
  float d = aW(q);
  return d > 0 ? length(max(q, 0)) : d;
}
// As(p, h) in 2D: rectangle through the 3D box (inside distance never below -1).
float As(vec2 p, vec2 h) { return As(vec3(p, 0), vec3(h, 1)); }
// aH(p, r, h): capped cylinder along y, radius r, half-height h.
float aH(vec3 p, float r, float h) { return max(aF(p.xz, r), E(p.y, h)); }
// O(p, r, h): capsule along y from -h to h, radius r.
float O(vec3 p, float r, float h) {
  p.y = max(0, abs(p.y) - h);
  return length(p) - r;
}
// aJ(p, s): equilateral triangle of side s on its centroid, vertex towards -y.
float aJ(vec2 p, float s) {
  vec2 u = vec2(.25, -.144);
  return max(dot(vec2(abs(p.x), p.y) - u * s, normalize(u)), p.y - .289 * s);
}
// W(p, s): regular hexagon from two opposite triangles; flat sides face +x and -x.
float W(vec2 p, float s) {
  s *= sqrt(2);
  return max(aJ(p.yx, s), aJ(-p.yx, s));
}

// Domain operators.
// Ai(p, s): centred repetition of a float or a 2D point with period s; returns the
// cell index, leaves p the offset within the cell. Stamped out by the macro P.
P(float, float)
P(vec2, float)
// An(p, n): polar repetition into n sectors (n may be fractional) measured from +y
// towards +x; the sector's centre line maps to +x; returns the sector index 0..n-1.
float An(inout vec2 p, float n) {
  float a = atan(p.x, p.y), r = length(p), i = Ai(a, at / n);
  p = r * vec2(cos(a), sin(a));
  return mod(i, n);
}

// Combining operators. Az and aG carry the material record m of the winning shape.
// Az(d, d2, m, m2): union (ties keep the current shape).
void Az(inout float d, float d2, inout vec4 m, vec4 m2) {
  if (d2 < d) {
    d = d2;
    m = m2;
  }
}
// aG(d, d2, m, m2): intersection (ties keep the current shape).
void aG(inout float d, float d2, inout vec4 m, vec4 m2) {
  if (d2 > d) {
    d = d2;
    m = m2;
  }
}
// aC(a, b, r): rounded union, fillet radius r.
float aC(float a, float b, float r) { return max(r, min(a, b)) - length(max(vec2(r - a, r - b), 0)); }
// Ar(a, b, r): rounded intersection, radius r.
float Ar(float a, float b, float r) { return min(-r, max(a, b)) + length(max(vec2(r + a, r + b), 0)); }
// aA(a, b, k): polynomial smooth minimum of width k.
float aA(float a, float b, float k) { return min(a, b) - aR(max(k - abs(a - b), 0)) * .25 / k; }
// aV(p, s, f, l): repetition with period s limited to the cells f..l; outside, the
// end cell's copy continues. Returns the cell index.
float aV(inout float p, float s, float f, float l) {
  float i = floor(p / s + .5);
  p = (fract(p / s + .5) - .5) * s;
  if (i > l) {
    p += s * (i - l);
    return l;
  }
  if (i < f) {
    p += s * (i - f);
    return f;
  }
  return i;
}
