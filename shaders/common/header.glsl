#version 410
// Common header: stands first in every program that ray-marches, makes textures
// or grades. Shared uniforms, the output array, the record types and a library
// of small pure functions: camera ray, colour conversion, hashes, value and
// Voronoi noise, fractal sums, distance-field primitives and operators, the
// lit-window and rain-ripple patterns, and the craft.
//
// Macros stay on their own lines (the build joins everything else onto one).
// Al(x): clamp to [0, 1].
#define Al(x) clamp(x,0,1)
// ops(T): square aR, cube R and fourth power aN for type T.
#define ops(T) T aR(T x){return x*x;}T R(T x){return aR(x)*x;}T aN(T x){return aR(aR(x));}
// A(l,T,q): plain fractal sum l(v, octaves, lacunarity, gain) over noise q; the
// noise is sampled at v, then v grows by the lacunarity. vec3(..).x takes the
// first component of a float or a vector result alike.
#define A(l,T,q) float l(T v,int n,float a,float g){float t=0,s=0,w=1;for(int i=0;i<n;i++){t+=w*vec3(q(v)).x;s+=w;w*=g;v*=a;}return t/s;}
// Ab(l,T,q): tileable fractal sum l(v, cells, octaves, lacunarity, gain) over the
// periodic noise q(v, cells); the cell count grows by the lacunarity, v stays.
#define Ab(l,T,q) float l(T v,float c,int n,float a,float g){float t=0,s=0,w=1;v=mod(v,c);for(int i=0;i<n;i++){t+=w*vec3(q(v,c)).x;s+=w;w*=g;c*=a;}return t/s;}
// P(T,S): centred repetition Ai for a point of type T with a period of type S.
#define P(T,S) T Ai(inout T p,S s){T i=floor(p/s+.5);p=(fract(p/s+.5)-.5)*s;return i;}
// At(J): the displaced field at hit position U + J with the hit record K moved along.
#define At(J) Ae(U+J,K.d+vec4(J,0))
// aq(r,x,f): adds to r the light of emitter field f at the hit of context x.
// A constant field (no emitter) has no gradient and adds exactly nothing.
// Its locals are qM, qD and qG.
#define aq(r,x,f) {vec4 qM;float qD=f(x.b.b,qM);vec3 qG=vec3(f(x.b.b+e.xyy),f(x.b.b+e.yxy),f(x.b.b+e.yyx))-qD;if(dot(qG,qG)>0)r+=D(x,-normalize(qG),qM.xyz,1)/max(1,1+R(qD));}

// Finite-difference step: e.xyy, e.yxy, e.yyx step .001 along x, y, z.
vec2 e=vec2(.001,0);
// Animated scene parameters, time in beats, target size, aperture, inputs, camera.
uniform float AP,AT,AH,AM,AK,AR,AS,AQ,aI;
uniform vec2 Y,aZ;
uniform sampler2D V[8];
uniform mat4 uV;
out vec4 Z[6];

// Ray: origin a, unit direction b.
struct aP{vec3 a;vec3 b;};
// Hit: distance a, position b, normal c, material record d (xyz parameters, w id).
struct aE{float a;vec3 b;vec3 c;vec4 d;};
// Surface: albedo a, emission b, specular weight c, roughness d, specular tint e.
struct AA{vec3 a;vec3 b;float c;float d;float e;};

float PI=3.142,at=PI+PI;

// Camera ray through uv in [0,1]^2: origin uV[3], direction (aperture-scaled uv, 1) times uV's rotation transposed.
aP ax(vec2 u){return aP(uV[3].xyz,normalize(vec3(aZ*(u*2-1),1)*mat3(uV)));}
// Camera ray through the current pixel, with pixel coordinates scaled by s.
aP Ah(float s){return ax(gl_FragCoord.xy*s/Y);}
// Camera ray through the centre of the current pixel.
aP Ah(){return Ah(1);}

// Largest component.
float aW(vec2 v){return max(v.x,v.y);}
float aW(vec3 v){return max(v.x,aW(v.yz));}
// Smallest component.
float ar(vec2 v){return min(v.x,v.y);}
float ar(vec3 v){return min(v.x,ar(v.yz));}

ops(float)
ops(vec3)

// RGB to HSV without branches (hue in [0,1)).
vec3 N(vec3 c){
  vec4 K=vec4(0,-1./3,2./3,-1),
       p=mix(vec4(c.bg,K.wz),vec4(c.gb,K.xy),step(c.b,c.g)),
       q=mix(vec4(p.xyw,c.r),vec4(c.r,p.yzx),step(p.x,c.r));
  float d=q.x-min(q.w,q.y);
  return vec3(abs(q.z+(q.w-q.y)/(6*d+1e-10)),d/(q.x+1e-10),q.x);
}
// HSV to RGB.
vec3 Ao(vec3 c){return c.z*mix(vec3(1),Al(abs(fract(vec3(1,2./3,1./3)+c.x)*6-3)-1),c.y);}
vec3 Ao(float h,float s,float v){return Ao(vec3(h,s,v));}

// Arithmetic hash to four values in [0,1); zero maps to zero.
vec4 h4(vec4 p){
  p=fract(p*vec4(1031,.103,.097,.11));
  p+=dot(p,p.wzxy+19.19);
  return fract((p.xxyz+p.yzzw)*p.zywx);
}
vec4 h4(float x){return h4(vec4(x));}
vec4 h4(vec2 v){return h4(v.xyxy);}
// Two hash values.
vec2 h2(float x){return h4(x).xy;}
vec2 h2(vec2 v){return h4(v.xyxy).xy;}
// One hash value.
float h1(vec4 p){return h4(p).x;}
float h1(float x){return h1(vec4(x));}
float h1(vec2 v){return h1(v.xyxy);}
float h1(vec3 v){return h1(v.xyzx);}

// Value noise on the unit lattice, cubic interpolation.
float Av(float x){
  float i=floor(x),f=x-i;
  return mix(h1(i),h1(i+1),f*f*(3-2*f));
}
float Av(vec2 p){
  vec2 i=floor(p),f=p-i,s=f*f*(3-2*f);
  return mix(mix(h1(i),h1(i+vec2(1,0)),s.x),mix(h1(i+vec2(0,1)),h1(i+vec2(1,1)),s.x),s.y);
}
// Periodic value noise: k cells over a unit of x, lattice index wrapped and offset by 11.
float Av(float x,float k){
  x*=k;
  float i=floor(x),f=x-i;
  return mix(h1(mod(i,k)+11.),h1(mod(i+1,k)+11.),f*f*(3-2*f));
}
float Av(vec2 p,float k){
  p*=k;
  vec2 i=floor(p),f=p-i,s=f*f*(3-2*f);
  return mix(mix(h1(mod(i,k)+11.),h1(mod(i+vec2(1,0),k)+11.),s.x),
             mix(h1(mod(i+vec2(0,1),k)+11.),h1(mod(i+vec2(1,1),k)+11.),s.x),s.y);
}

// Wraps a neighbouring cell index into the period k (adds k once below zero).
vec2 G(vec2 a,vec2 k){return mix(mod(a,k),a+k,lessThan(a,vec2(0)));}
// Periodic Voronoi F1 with k cells per unit: (squared distance, wrapped cell index).
vec3 Ap(vec2 p,vec2 k){
  p*=k;
  vec2 c=floor(p),f=fract(p),I=vec2(0);
  float b=8;
  for(int m=-1;m<2;m++)for(int l=-1;l<2;l++){
    vec2 o=vec2(l,m),w=G(c+o,k),r=o-f+h2(w);
    float d=dot(r,r);
    if(d<b){b=d;I=w;}
  }
  return vec3(b,I);
}
vec3 Ap(vec2 p,float k){return Ap(p,vec2(k));}
// Voronoi F1 on the unit lattice: (squared distance, cell index).
vec3 Ap(vec2 p){
  vec2 c=floor(p),f=fract(p),I=vec2(0);
  float b=8;
  for(int m=-1;m<2;m++)for(int l=-1;l<2;l++){
    vec2 o=vec2(l,m),w=c+o,r=o-f+h2(w);
    float d=dot(r,r);
    if(d<b){b=d;I=w;}
  }
  return vec3(b,I);
}

// Fractal sums: value noise and Voronoi, plain then tileable.
A(Au,vec2,Av)
A(aL,vec2,Ap)
Ab(Au,float,Av)
Ab(Au,vec2,Av)
Ab(aL,vec2,Ap)

// Voronoi with the distance to the cell border: (border, cell index, squared F1).
vec4 aS(vec2 p){
  vec2 c=floor(p),f=fract(p),n=vec2(0),I=vec2(0);
  float b=8,B=8;
  for(int m=-1;m<2;m++)for(int l=-1;l<2;l++){
    vec2 o=vec2(l,m),r=o+h2(c+o)-f;
    float d=dot(r,r);
    if(d<b){b=d;n=r;I=c+o;}
  }
  for(int m=-1;m<2;m++)for(int l=-1;l<2;l++){
    vec2 o=vec2(l,m),r=o+h2(c+o)-f;
    if(dot(n-r,n-r)>0)B=min(B,dot(.5*(n+r),normalize(r-n)));
  }
  return vec4(B,I,b);
}

// Turns p clockwise by angle a.
void pR(inout vec2 p,float a){p=cos(a)*p+sin(a)*vec2(p.y,-p.x);}
// Circle (infinite cylinder on two coordinates of a 3D point).
float aF(vec2 p,float r){return length(p)-r;}
// Sphere.
float ay(vec3 p,float r){return length(p)-r;}
// Slab of half-thickness h.
float E(float x,float h){return abs(x)-h;}
// Cheap box: exact inside, an underestimate near edges and corners outside.
float az(vec2 p,vec2 h){return aW(abs(p)-h);}
float az(vec3 p,vec3 h){return aW(abs(p)-h);}
// Octahedron (a bound).
float X(vec3 p,float r){return dot(abs(p),normalize(vec3(1)))-r;}
// Chamfered box.
float au(vec3 p,vec3 h){
  vec3 q=abs(p)-h,m=max(q,0);
  return (m.x+m.y+m.z)*sqrt(.5)+aW(q-m);
}
// Exact box.
float As(vec3 p,vec3 h){
  vec3 q=abs(p)-h;
  float d=aW(q);
  return d>0?length(max(q,0)):d;
}
// Rectangle through the 3D box (inside distance never below -1).
float As(vec2 p,vec2 h){return As(vec3(p,0),vec3(h,1));}
// Capped cylinder along y, radius r, half-height h.
float aH(vec3 p,float r,float h){return max(aF(p.xz,r),E(p.y,h));}
// Capsule along y from -h to h, radius r.
float O(vec3 p,float r,float h){
  p.y=max(0,abs(p.y)-h);
  return length(p)-r;
}
// Equilateral triangle of side s on its centroid, vertex towards -y.
float aJ(vec2 p,float s){
  vec2 u=vec2(.25,-.144);
  return max(dot(vec2(abs(p.x),p.y)-u*s,normalize(u)),p.y-.289*s);
}
// Regular hexagon from two opposite triangles; flat sides face +x and -x.
float W(vec2 p,float s){
  s*=sqrt(2);
  return max(aJ(p.yx,s),aJ(-p.yx,s));
}
// Centred repetition of a float or a 2D point: returns the cell index, p the offset within.
P(float,float)
P(vec2,float)
// Polar repetition into n sectors measured from +y; sector centre maps to +x; returns the sector index.
float An(inout vec2 p,float n){
  float a=atan(p.x,p.y),r=length(p),i=Ai(a,at/n);
  p=r*vec2(cos(a),sin(a));
  return mod(i,n);
}
// Union carrying the material record (ties keep the current one).
void Az(inout float d,float d2,inout vec4 m,vec4 m2){if(d2<d){d=d2;m=m2;}}
// Intersection carrying the material record (ties keep the current one).
void aG(inout float d,float d2,inout vec4 m,vec4 m2){if(d2>d){d=d2;m=m2;}}
// Rounded union, fillet radius r.
float aC(float a,float b,float r){return max(r,min(a,b))-length(max(vec2(r-a,r-b),0));}
// Rounded intersection, radius r.
float Ar(float a,float b,float r){return min(-r,max(a,b))+length(max(vec2(r+a,r+b),0));}
// Polynomial smooth minimum of width k.
float aA(float a,float b,float k){return min(a,b)-aR(max(k-abs(a-b),0))*.25/k;}
// Repetition limited to cells f..l; outside, the end cell continues. Returns the cell index.
float aV(inout float p,float s,float f,float l){
  float i=floor(p/s+.5);
  p=(fract(p/s+.5)-.5)*s;
  if(i>l){p+=s*(i-l);return l;}
  if(i<f){p+=s*(i-f);return f;}
  return i;
}

// Lit-window colour at facade coordinate p (one window per unit cell) for building seed s.
vec3 aY(vec2 p,float s){
  float r=h1(mix(s,floor(p.y),.5));
  vec3 c=mix(vec3(1,.5,0),vec3(0,1,1),r*r);
  c*=h1(floor(p))*h1(floor(p/vec2(4,1)))*h1(floor(p/vec2(8,2)));
  c*=aR(h1(r));
  c*=smoothstep(.1,.2,ar(abs(fract(p+.5)*2-1)));
  c+=c;
  return c*(1+40*smoothstep(.7,1,aW(c)));
}
// Rain-ripple height from the ripple cell map in V[1]; cells below threshold h stay flat.
float aK(vec2 u,float h){
  vec3 t=texture(V[1],u).xyz;
  return smoothstep(.85,1,sin(t.x-(aI+t.y)*PI*.25))*smoothstep(2,0,t.x)*step(h,t.z)*.025;
}

// Tube of radius r along y from 0 to l, capped above, its tail tapering .004 per unit below 0.
float Ag(vec3 p,float r,float l){
  r+=.004*min(0,p.y);
  p.y=max(0,p.y-l);
  return length(p)-r;
}
// The craft (nose +z, y up). Variant 0: nose, body, glowing fin and lamps (they set m
// to the emitter record); variant 1: the body alone, m untouched.
float Ac(vec3 p,inout vec4 m,int v){
  float h=100,s;
  vec3 q;
  if(v==0){
    q=p-vec3(0,.1,0);
    s=Ar(-q.y-.1,Ag(q.xzy,.28,1.05),.1);
    q=vec3(p.x,p.y+.05,p.z-.4);
    h=min(s,Ar(q.y,Ag(q.xzy,.25,.6),.1));
    q=vec3(p.xy,p.z+.25);
    h=aA(h,Ag(q.xzy,.55,.45),.1);
  }
  // Above p.y = 1 the slice shift has no real value: q.z = 0 there, which makes the
  // body the infinite cylinder length(p.xy) - .8 and keeps the field finite.
  q=vec3(abs(p.x),p.y,p.y>1?0:p.z+11-.5*sqrt(1-p.y));
  s=Ag(q.xzy,.8,10);
  h=min(h,s);
  if(v==0){
    q.z=max(q.z,0);
    Az(h,max(As(q,vec3(.11,.85-.1*sin(2*p.z+aI*at),10)),s-.2),m,vec4(3,2,1,-1));
    q=vec3(abs(p.x),p.yz);
    Az(h,ay(q-vec3(.32,.2,.5),.1),m,vec4(3,2,1,-1));
    h=max(h,p.z-1.5);
  }
  return h;
}
