#version 410
// Separable blur: followed by the direction g, the tap spacing f and the main.
out vec4 Z;
uniform vec2 Y;
uniform sampler2D V[1];
