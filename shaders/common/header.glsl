#version 410
// Common header: stands first in every program that ray-marches, makes textures
// or grades (programs 0, 1, 3, 4, 11, 13, 14, 15). The build joins the parts
// below, in this order, into one stored fragment: every function stands after
// the functions it calls, and the macros come before everything.
//
// Naming: identifiers are short and case-sensitive (aR and R differ) because the
// host and the other fragments call them by exactly these names. Each part
// explains every name it defines where it defines it; the table below says
// where to look.
//
//   macros.glsl     Al, ops, A, Ab, P, At, aq    clamping, powers, fractal sums,
//                                                repetition, the shading macros
//   globals.glsl    e, uniforms, Z, aP, aE, AA,  what the host sets, the outputs,
//                   PI, at                       the ray, hit and surface records
//   camera.glsl     ax, Ah                       the eye ray through a pixel
//   maths.glsl      aW, ar, aR, R, aN            component extremes, powers
//   colour.glsl     N, Ao                        RGB <-> HSV
//   hash.glsl       h4, h2, h1                   arithmetic hashes into [0,1)
//   noise.glsl      Av, G, Ap, Au, aL, aS        value and Voronoi noise, fractal sums
//   toolkit.glsl    pR, aF .. aV                 distance-field primitives and operators
//   patterns.glsl   aY, aK                       lit windows, rain ripples
//   craft.glsl      Ag, Ac                       the flying craft every scene shows
//
// Conventions: positions and distances are in world units; a "record" is a vec4
// whose xyz are material parameters and whose w is a material id (-1 for a pure
// emitter whose xyz is its colour); angles are in radians; time aI is in beats.
#include "common/header/macros.glsl"
#include "common/header/globals.glsl"
#include "common/header/camera.glsl"
#include "common/header/maths.glsl"
#include "common/header/colour.glsl"
#include "common/header/hash.glsl"
#include "common/header/noise.glsl"
#include "common/header/toolkit.glsl"
#include "common/header/patterns.glsl"
#include "common/header/craft.glsl"
