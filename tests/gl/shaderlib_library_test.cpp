// The common header's library, evaluated in real GLSL on Mesa: hashes, value
// noise, Voronoi, fractal sums, colour conversion, the camera ray and the
// window and ripple patterns.
#include "player/gl.h"
#include "tests/gl/shaderlib_support.h"

namespace shaderlib_test {
namespace {

TEST(ShaderLibHash, ZeroAndRanges) {
  runRows({
      // The hash of zero is exactly zero, and so is everything built on it at the origin.
      {"h4(vec4(0))", {0, 0, 0, 0}, 0},
      {"h4(0.)", {0, 0, 0, 0}, 0},
      {"h2(vec2(0))", {0, 0}, 0},
      {"h1(vec3(0))", {0}, 0},
      {"Av(0.)", {0}, 0},
      {"Av(vec2(0))", {0}, 0},
      {"Au(vec2(0),5,2.,.5)", {0}, 0},
      // The periodic forms hash index + 11, so they are not zero at the origin.
      {"Av(0.,4.)==h1(11.)&&h1(11.)>0.", {1}, 0},
      {"Av(vec2(0),4.)==h1(11.)", {1}, 0},
      // Value noise passes through the lattice hashes.
      {"Av(vec2(3,-5))==h1(vec2(3,-5))&&Av(7.)==h1(7.)", {1}, 0},
  });
}

// Minimum and maximum over many inputs, negative and large ones included.
TEST(ShaderLibHash, OutputsStayInUnitInterval) {
  const char* loop =
      "vec2 lo=vec2(1e9),hi=vec2(-1e9);"
      "for(int i=0;i<4096;i++){vec4 x=vec4(i-2048)*vec4(.37,-1.3,17.1,-123.7)+vec4(0,.5,-3.25,1e4);";
  std::vector<std::string> cases;
  for (const char* value : {"h4(x)", "vec4(h2(x.y),h2(x.xz))", "vec4(h1(x),h1(x.x),h1(x.zw),h1(x.xyz))",
                            "vec4(Av(x.x*.01),Av(x.zw*.01),Av(x.y,5.),Av(x.xw*.001,3.))"})
    cases.push_back(std::string(loop) + "vec4 v=" + value +
                    ";lo.x=min(lo.x,ar(min(v.xy,v.zw)));hi.x=max(hi.x,aW(max(v.xy,v.zw)));}vec2(lo.x,hi.x)");
  const auto values = evaluateAll(cases);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k]);
    EXPECT_GE(values[k].v[0], 0.f);
    EXPECT_LT(values[k].v[1], 1.f);
    EXPECT_GT(values[k].v[1] - values[k].v[0], .9f);  // spread over the interval, not a constant
  }
}

TEST(ShaderLibVoronoi, WrapAndRanges) {
  runRows({
      {"G(vec2(-1,3),vec2(4))", {3, 3}, 0},
      {"G(vec2(5,0),vec2(4))", {1, 0}, 0},
      {"G(vec2(-5,-4),vec2(4))", {-1, 0}, 0},  // adds the period only once
      // F1 of a point on its own cell's feature point is 0 (the feature of cell 0 is at 0).
      {"Ap(vec2(0))", {0, 0, 0}, 0},
      // The periodic form wraps the winning cell's index into the period.
      {"vec3 a=Ap(vec2(-.01,1.01),vec2(4));vec2(step(0.,a.y)*step(a.y,3.),step(0.,a.z)*step(a.z,3.))", {1, 1}, 0},
      // aS agrees with Ap on the nearest cell and its squared distance; the border distance is not negative.
      {"vec4 s=aS(vec2(3.3,-1.7));vec3 a=Ap(vec2(3.3,-1.7));vec4(s.w-a.x,s.yz-a.yz,step(0.,s.x))", {0, 0, 0, 1}, 1e-6f},
  });
}

// A tie of the nearest squared distance goes to the first cell scanned (row
// offset outer, -1 first; column offset inner, -1 first). The GLSL below walks
// a grid of points, one float step apart, around the midpoint of
// two neighbouring feature points, recomputes the nine distances the way the
// function under test does, and at each exact tie compares the function's cell
// with the first tied cell in scan order. Result: (ties seen, ties where the
// first and last tied cells differ, mismatches).
const char kTieScan[] = R"GLSL(
vec2 tieCell(vec2 p,int mode,out int ties,out vec2 last){
  vec2 k=vec2(4),c=floor(mode==1?p*k:p),f=fract(mode==1?p*k:p),first=vec2(0);
  float b=8.;ties=0;
  for(int m=-1;m<2;m++)for(int l=-1;l<2;l++){
    vec2 o=vec2(l,m),w=mode==1?G(c+o,k):c+o,r=mode==2?o+h2(c+o)-f:o-f+h2(w);
    float d=dot(r,r);
    if(d<b){b=d;first=w;last=w;ties=1;}else if(d==b){ties++;last=w;}
  }
  return first;
}
vec3 tieScan(int mode){
  vec3 n=vec3(0);
  for(int cell=0;cell<64;cell++){
    // Pairs in one row, one column, on a diagonal and on an anti-diagonal (which
    // tells row-major from column-major scanning).
    vec2 c=vec2(cell%4,cell/4%4)-1.,o1=cell<48?vec2(0):vec2(1,0),
         o2=cell<16?vec2(1,1):cell<32?vec2(1,0):cell<48?vec2(0,1):vec2(0,1);
    vec2 mid=(c+o1+h2(c+o1)+c+o2+h2(c+o2))*.5;
    if(mode==1)mid=(c+o1+h2(G(c+o1,vec2(4)))+c+o2+h2(G(c+o2,vec2(4))))*.5/4.;
    for(int i=-32;i<32;i++)for(int j=-32;j<32;j++){
      vec2 p=intBitsToFloat(floatBitsToInt(mid)+ivec2(i,j));
      int t;vec2 last;
      vec2 first=tieCell(p,mode,t,last);
      if(t<2)continue;
      vec2 got=mode==0?Ap(p).yz:mode==1?Ap(p,vec2(4)).yz:aS(p).yz;
      n+=vec3(1,any(notEqual(first,last))?1:0,any(notEqual(got,first))?1:0);
    }
  }
  return n;
}
)GLSL";

TEST(ShaderLibVoronoi, TiesGoToTheFirstCellScanned) {
  glsleval::Setup setup;
  setup.fragments = {kTieScan};
  const char* names[] = {"Ap plain", "Ap periodic", "aS"};
  const auto values = evaluateAll({"tieScan(0)", "tieScan(1)", "tieScan(2)"}, setup);
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(names[mode]);
    EXPECT_GT(values[size_t(mode)].v[1], 0.f) << "no tie between different cells found: the scan proves nothing";
    EXPECT_EQ(values[size_t(mode)].v[2], 0.f) << "ties won by a later cell, of " << values[size_t(mode)].v[0];
  }
}

TEST(ShaderLibFractal, SumsAndTiling) {
  runRows({
      // One octave is the noise itself; two are the weighted mean of v and lacunarity * v.
      // (The compiler folds constant calls but not loops, and the hash amplifies the
      // difference in rounding: hence 2e-5.)
      {"Au(vec2(.3,.7),1,2.,.5)-Av(vec2(.3,.7))", {0}, 2e-5f},
      {"Au(vec2(.3,.7),2,3.,.25)-(Av(vec2(.3,.7))+.25*Av(vec2(.9,2.1)))/1.25", {0}, 2e-5f},
      {"aL(vec2(.3,.7),2,2.,.5)-(Ap(vec2(.3,.7)).x+.5*Ap(vec2(.6,1.4)).x)/1.5", {0}, 2e-5f},
      // The tileable form scales the cell count, not v.
      {"Au(vec2(.3,.7),4.,2,3.,.5)-(Av(vec2(.3,.7),4.)+.5*Av(vec2(.3,.7),12.))/1.5", {0}, 2e-5f},
      {"aL(vec2(.3,.7),2.,2,2.,.5)-(Ap(vec2(.3,.7),2.).x+.5*Ap(vec2(.3,.7),4.).x)/1.5", {0}, 2e-5f},
      // Tileable sums repeat with period 1 for whole-number cells and lacunarity.
      {"Au(vec2(.3125,.6875),4.,5,2.,.5)-Au(vec2(1.3125,.6875),4.,5,2.,.5)", {0}, 1e-6f},
      {"Au(vec2(.3125,.6875),4.,5,2.,.5)-Au(vec2(.3125,1.6875),4.,5,2.,.5)", {0}, 1e-6f},
      {"Au(.40625,3.,4,3.,.5)-Au(1.40625,3.,4,3.,.5)", {0}, 1e-6f},
      {"aL(vec2(.3125,.6875),4.,3,2.,.5)-aL(vec2(1.3125,.6875),4.,3,2.,.5)", {0}, 1e-6f},
      {"aL(vec2(.3125,.6875),4.,3,2.,.5)-aL(vec2(-.6875,1.6875),4.,3,2.,.5)", {0}, 1e-6f},
      // ...and are not constant (the tiling above would then be trivial).
      {"abs(Au(vec2(.3125,.6875),4.,5,2.,.5)-Au(vec2(.5625,.6875),4.,5,2.,.5))>.01", {1}, 0},
  });
}

TEST(ShaderLibFractal, VoronoiSumStaysBelowEight) {
  runRows({{"float lo=9.,hi=-1.;for(int i=0;i<400;i++){float v=aL(vec2(i%20,i/20)*.37-3.,4,2.,.5);"
            "lo=min(lo,v);hi=max(hi,v);}vec2(step(0.,lo),step(hi,8.)-step(8.,hi))",
            {1, 1},
            0}});
}

TEST(ShaderLibColour, ConversionTable) {
  runRows({
      {"N(vec3(0))", {0, 0, 0}, 0},
      {"N(vec3(.6))", {0, 0, .6f}, 1e-9f},  // grey: hue 0, saturation 0
      {"N(vec3(1,0,0))", {0, 1, 1}, 1e-6f},
      {"N(vec3(0,1,0))", {1.f / 3, 1, 1}, 1e-6f},
      {"N(vec3(0,0,.5))", {2.f / 3, 1, .5f}, 1e-6f},
      {"Ao(2./3,1.,1.)", {0, 0, 1}, 1e-6f},
      {"Ao(vec3(1./6,1,1))", {1, 1, 0}, 1e-6f},
      // Saturation 0 is grey of value v whatever the hue.
      {"Ao(.37,0.,.8)", {.8f, .8f, .8f}, 0},
      {"Ao(.91,0.,.25)", {.25f, .25f, .25f}, 0},
      // Round trips.
      {"Ao(N(vec3(.2,.4,.6)))", {.2f, .4f, .6f}, 2e-6f},
      {"Ao(N(vec3(.9,.1,.5)))", {.9f, .1f, .5f}, 2e-6f},
      {"Ao(N(vec3(1,1,1)))", {1, 1, 1}, 2e-6f},
      {"Ao(N(vec3(.05,.7,.02)))", {.05f, .7f, .02f}, 2e-6f},
  });
}

// Camera: a rotation with distinct entries, so that a transposed product shows.
TEST(ShaderLibCamera, RayFromMatrix) {
  glsleval::Setup setup;
  // Columns: rotation about y by 90 degrees then about x; column 3 is the position.
  setup.uniforms = {uniform("uV", {0, 0, -1, 0,  //
                                   .6f, .8f, 0, 0,  //
                                   .8f, -.6f, 0, 0,  //
                                   1, 2, 3, 1}),
                    uniform("aZ", {2, .5f})};
  runRows({
      {"ax(vec2(.5)).a", {1, 2, 3}, 0},
      // Centre: the third component of each column.
      {"ax(vec2(.5)).b", {-1, 0, 0}, 1e-7f},
      // Right edge: q = (aZ.x, 0, 1) = (2, 0, 1), component k = dot(q, column k).
      {"ax(vec2(1,.5)).b", {-1 / std::sqrt(5.f), 1.2f / std::sqrt(5.f), 1.6f / std::sqrt(5.f)}, 1e-6f},
      // Top edge: q = (0, .5, 1).
      {"ax(vec2(.5,1)).b", {-1 / std::sqrt(1.25f), .4f / std::sqrt(1.25f), -.3f / std::sqrt(1.25f)}, 1e-6f},
  }, setup);
}


TEST(ShaderLibPattern, WindowsDarkOnBordersNeverNegative) {
  runRows({
      // Largest channel over the cell borders (whole x or whole y) of many buildings: exactly 0.
      {"float hi=0.;for(int i=0;i<2000;i++){float s=float(i%13)*.731,u=float(i)*.137;"
       "hi=max(hi,aW(aY(vec2(floor(u),u*.7),s)));hi=max(hi,aW(aY(vec2(u*1.3,floor(u*.5)),s)));}hi",
       {0},
       0},
      // Smallest channel anywhere: never negative; some windows are lit.
      {"float lo=1.,hi=0.;for(int i=0;i<4000;i++){vec3 c=aY(vec2(float(i%61)*.47+.3,float(i/61)*.83+.1),"
       "float(i%5));lo=min(lo,ar(c));hi=max(hi,aW(c));}vec2(step(0.,lo),step(.01,hi))",
       {1, 1},
       0},
  });
}

// Rain ripples read the cell map in V[1]: (25 x squared distance, phase, random number).
TEST(ShaderLibPattern, RainRipplesFromTheCellMap) {
  testgl::ensureContext();
  const gl::Core11 gl11 = gl::driverCore11();
  GLuint textures[4];
  gl11.genTextures(4, textures);
  // A crest (sin = 1 at time 0) at t.x = PI/2 of a cell with random number .3; the
  // same beyond the fade-out (t.x = 2.5); t.x = 0 with phase 2 (sin(-PI/2) = -1).
  const float texels[4][4] = {{0, 0, 0, 0}, {1.571f, 0, .3f, 0}, {2.5f, 0, .3f, 0}, {0, 2, .3f, 0}};
  for (int k = 0; k < 4; ++k) {
    gl11.bindTexture(GL_TEXTURE_2D, textures[k]);
    gl11.texImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 1, 1, 0, GL_RGBA, GL_FLOAT, texels[k]);
    gl11.texParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  }
  // smoothstep(2, 0, 1.571) = s s (3 - 2 s) with s = (1.571 - 2) / -2.
  const float s = (1.571f - 2) / -2, crest = s * s * (3 - 2 * s) * .025f;
  for (int map = 1; map < 4; ++map) {
    glsleval::Setup setup;
    setup.textures = {textures[0], textures[map]};
    const float here = map == 1 ? crest : 0;
    SCOPED_TRACE(map);
    runRows({{"aK(vec2(.5),0.)", {here}, 1e-6f},
             {"aK(vec2(.5),.3)", {here}, 1e-6f},   // the random number reaches the threshold
             {"aK(vec2(.5),.31)", {0}, 0},         // ... or does not
             {"aK(vec2(.5),1.5)", {0}, 0}},        // threshold above 1: flat everywhere
            setup);
  }
  glDeleteTextures(4, textures);
}

}  // namespace
}  // namespace shaderlib_test
