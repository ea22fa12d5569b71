#version 410
// Text rasteriser: four pages of text, one per output channel, in a 400 x 400
// target. A cell is 50 x 40 texels (8 columns, 10 rows); a glyph is 4 x 4 tiles
// of 10 x 8 texels, the fifth tile column and row of a cell are spacing.
// h: the font, 28 glyphs of 16 tile words (bit 0: triangle x <= y, bit 1:
// triangle x > y, bit 2: mirror x first). i: the grid, glyph numbers by
// page, row and column; 28 is an empty cell.
uniform int h[448];
uniform int i[320];
uniform vec2 Y;
out vec4 g;
void main() {
  g = vec4(0);
  for (int k = 0; k < 4; k++) {
    // b: position in units where a cell is 40 x 40.
    vec2 b = vec2(gl_FragCoord.x * .8, gl_FragCoord.y);
    ivec2 c = ivec2(b) / 40;
    int n = i[c.x + 8 * c.y + 80 * k];
    if (n == 28) continue;
    // t: position in tiles within the cell; s: the tile.
    vec2 t = b / 8 - 5 * vec2(c);
    ivec2 s = ivec2(t);
    if (s.x == 4 || s.y == 4) continue;
    t -= vec2(s);
    int w = h[16 * n + s.x + 4 * s.y];
    if ((w & 4) != 0) t.x = 1 - t.x;
    if (((t.x > t.y ? w >> 1 : w) & 1) != 0) g[k] = 1;
  }
}
