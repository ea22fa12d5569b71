// Small scalar helpers: component extremes and powers.

// aW(v): the largest component of v.
float aW(vec2 v) { return max(v.x, v.y); }
float aW(vec3 v) { return max(v.x, aW(v.yz)); }
// ar(v): the smallest component of v.
float ar(vec2 v) { return min(v.x, v.y); }
float ar(vec3 v) { return min(v.x, ar(v.yz)); }

// aR (square), R (cube) and aN (fourth power), for floats and vec3s: stamped out
// by the macro ops.
ops(float)
ops(vec3)
