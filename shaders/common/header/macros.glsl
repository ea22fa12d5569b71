// Macros of the common header. They come first because the parts below use
// them; each stays on a line of its own (the preprocessor needs that, and the
// build stores them as written, so the formatter leaves them alone).
// clang-format off

// Al(x): x clamped to [0, 1] ("saturate"); x a float or a vector.
#define Al(x) clamp(x,0,1)

// ops(T): stamps out three powers for type T (instantiated for float and vec3 in
// maths.glsl): aR(x) = x^2 (square), R(x) = x^3 (cube), aN(x) = x^4 (fourth power).
#define ops(T) T aR(T x){return x*x;}T R(T x){return aR(x)*x;}T aN(T x){return aR(aR(x));}

// A(l,T,q): stamps out the plain fractal sum ("fbm") named l over argument type T
// built on the noise q: l(v, n octaves, a lacunarity, g gain) is the weighted mean
// of q at v, v*a, v*a^2, ... with weights 1, g, g^2, ...; its range is that of q.
// vec3(q(v)).x takes the first component of a float or a vector noise alike.
// Instances in noise.glsl: Au (value noise), aL (Voronoi).
#define A(l,T,q) float l(T v,int n,float a,float g){float t=0,s=0,w=1;for(int i=0;i<n;i++){t+=w*vec3(q(v)).x;s+=w;w*=g;v*=a;}return t/s;}

// Ab(l,T,q): stamps out the tileable fractal sum named l over the periodic noise
// q(v, cells): l(v, c cells, n octaves, a lacunarity, g gain). v stays, the cell
// count grows by the lacunarity; with whole-number c and a the sum repeats with
// period 1 in v. Instances in noise.glsl: Au (float and vec2), aL (vec2).
#define Ab(l,T,q) float l(T v,float c,int n,float a,float g){float t=0,s=0,w=1;v=mod(v,c);for(int i=0;i<n;i++){t+=w*vec3(q(v,c)).x;s+=w;w*=g;c*=a;}return t/s;}

// P(T,S): stamps out the centred repetition Ai(inout T p, S period) for a point
// of type T (instantiated in toolkit.glsl): returns the index of the nearest
// multiple of the period and leaves in p the offset from it, in [-s/2, s/2).
#define P(T,S) T Ai(inout T p,S s){T i=floor(p/s+.5);p=(fract(p/s+.5)-.5)*s;return i;}

// At(J): the scene's displaced field Ae at the hit position U moved by the small
// offset J, with the hit record K's parameters moved along. Used by a scene's
// normal aD, which must have U (position) and K (hit) in scope.
#define At(J) Ae(U+J,K.d+vec4(J,0))

// aq(r,x,f): adds to the vec3 r the light of the emitter field f at the hit of the
// shading context x: colour from f's record, direction from f's gradient, falling
// off with the cube of the distance (undivided inside the emitter). f names a
// function with both forms f(vec3, out vec4) and f(vec3). A constant field (no
// emitter) has no gradient and adds exactly nothing. Locals: qM, qD, qG.
#define aq(r,x,f) {vec4 qM;float qD=f(x.b.b,qM);vec3 qG=vec3(f(x.b.b+e.xyy),f(x.b.b+e.yxy),f(x.b.b+e.yyx))-qD;if(dot(qG,qG)>0)r+=D(x,-normalize(qG),qM.xyz,1)/max(1,1+R(qD));}

// clang-format on
