// Street frame, first half: into the street. Takes the point p (changed in
// place) and declares k, the quarter index 0..3. Then p.x runs across the
// street (a street every 40 units across the quarter) and p.z along it.
float k = An(p.zx, 4.);
p.x = -p.x;
Ai(p.x, 40.);
