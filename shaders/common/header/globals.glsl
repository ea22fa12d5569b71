// What every program with the common header shares: the finite-difference step,
// the uniforms the host sets by name, the outputs, the three records and the
// circle constants.

// Finite-difference step: e.xyy, e.yxy, e.yyx are offsets of .001 along x, y, z
// (used by the normals and by the emitter light aq).
vec2 e = vec2(.001, 0);

// Animated scene parameters. The host uploads only those the current timeline
// scene animates; the others keep their last value in this program (0 at first).
// Their meaning is per scene (each scene file lists its own):
//   AP  ring: craft height (0 hides them)       city: craft size
//   AT  ring: window brightness                 city: mood, -1 to 1 (rising above 0 it
//       fades signs, lights and windows and sinks the traffic; below 0 it shears
//       the buildings)
//   AH  tunnel: pipe wave (frequency and height)
//   AM  tunnel: lamp flicker (depth up to 1, and speed)
//   AK  tunnel: lamp brightness                 city: sign pattern speed
//   AR  tunnel: formation (0 none)              city: craft pitch, radians
//   AS  tunnel: formation position along z      city: 0 traffic, else craft position along z
//   AQ  city: crystals (-1 none)                lens: text page (0 none)
// aI: time, the timeline time in beats; the same for every pass of a frame, and
// 0 in the start-up passes that draw the fixed textures.
uniform float AP, AT, AH, AM, AK, AR, AS, AQ, aI;
// Y: size in pixels of the render target being drawn.
// aZ: camera aperture (t * width / height, t), t the tangent of half the field of view.
uniform vec2 Y, aZ;
// V: texture units 0..7; a pass binds its inputs to V[0], V[1], ... in order.
uniform sampler2D V[8];
// uV: camera matrix; column 3 is the camera position, the upper-left 3x3 block
// its rotation (the camera looks along its +z).
uniform mat4 uV;
// Z: fragment outputs, Z[k] goes to colour attachment k of the target. Scene
// programs write Z[0] only: linear colour in rgb, ray distance in w.
out vec4 Z[6];

// aP, a ray: a origin, b unit direction.
struct aP {
  vec3 a;
  vec3 b;
};
// aE, a hit: a distance along the ray (world units), b hit position, c unit surface
// normal (zero until the scene's aD fills it), d material record (xyz parameters
// chosen by the scene, w material id; -1 marks a pure emitter with xyz its colour).
struct aE {
  float a;
  vec3 b;
  vec3 c;
  vec4 d;
};
// AA, a surface: a albedo, b emitted radiance (added after lighting, never
// occluded), c specular weight 0..1 (blend from diffuse to specular), d roughness
// 0..1 (GGX width), e specular tint 0..1 (0 white highlight, 1 tinted by albedo).
struct AA {
  vec3 a;
  vec3 b;
  float c;
  float d;
  float e;
};

// PI: the circle constant as every shader uses it (3.142, deliberately short);
// at: a full turn, 2 PI.
float PI = 3.142, at = PI + PI;
