// The eye ray: from the camera position through a point of the target.

// ax(u): the camera ray through u in [0,1]^2 across the target. Origin uV[3];
// direction (aZ-scaled u mapped to [-1,1], 1) times uV's rotation, as a row
// vector (the rotation transposed).
aP ax(vec2 u) { return aP(uV[3].xyz, normalize(vec3(aZ * (u * 2 - 1), 1) * mat3(uV))); }
// Ah(s): the camera ray through the current pixel, pixel coordinates scaled by s.
aP Ah(float s) { return ax(gl_FragCoord.xy * s / Y); }
// Ah(): the camera ray through the centre of the current pixel.
aP Ah() { return Ah(1); }
