// Street frame, second half: onto the building plot. Follows street.glsl on the
// same p and declares c, the plot index along the street (every 10 units, counted
// outward from the centre), i, the side of the street (-1 or 1), and r, the plot's
// four random values in [0,1). p becomes the plot's frame: its centre line lies 4
// to 6 units from the street's centre line.
float c = Ai(p.z, 10.);
float i = sign(p.x);
p.x = abs(p.x) - 4. - 2. * h1(c);
vec4 r = h4(vec2(i, c));
