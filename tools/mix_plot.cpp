/*
 * Renders a fixed 1600 x 900 report picture with cairo and saves it as a PNG. The upper panel
 * holds the momentary loudness curve on a LUFS grid with a dashed target line. The lower panel is
 * a heat map of third-octave band levels per beat, and both panels share beat ticks and
 * scene-start lines, with a legend and a colour scale at the right. Everything is placed through
 * two mappings built in writePlot: beat to x over kLeft..kRight, and LUFS to y over the loudness
 * panel, so the columns of both panels line up. The band map is painted into a tiny image surface
 * and scaled up.
 */
#include "tools/mix_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "tools/support/canvas.h"

namespace mix {

namespace {

// kRight stops 220 pixels short of the right edge, leaving room for the legend and the colour
// scale, which start 24 pixels past it.
constexpr int kWidth = 1600, kHeight = 900;
// Plot area and panels, in pixels.
constexpr double kLeft = 90, kRight = 1380, kTitleBottom = 44;
// Both panels share the x range; y grows downwards, so each Top is smaller than its Bottom.
constexpr double kLoudTop = 70, kLoudBottom = 330, kBandTop = 390, kBandBottom = 820;
// Levels outside this range are clamped to the panel's edge by yOfLufs.
constexpr double kLufsLow = -40, kLufsHigh = 0;
// Band levels map to heat(0) at -80 dB and heat(1) at -10 dB; heat clamps anything beyond these.
constexpr double kDbLow = -80, kDbHigh = -10;  // the band colour scale
constexpr double kFontPx = 15, kSmallPx = 13;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kBackground{0.07, 0.07, 0.09}, kPanel{0.03, 0.03, 0.05}, kText{0.88, 0.88, 0.88},
    kGrid{0.22, 0.22, 0.27}, kLoudness{1.0, 0.78, 0.24}, kTarget{0.35, 0.8, 0.35}, kScene{0.47, 0.86, 1.0};

// Sets the cairo source colour; alpha defaults to opaque.
void source(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

// Black through blue, red and yellow to white as v goes from 0 to 1.
Rgb heat(double v) {
  // The stops are in 0 to 255 units; mixOf divides by 255.
  static const Rgb stops[5] = {{0, 0, 0}, {30, 30, 160}, {200, 30, 60}, {250, 200, 40}, {255, 255, 255}};
  // Example: v = 0.6 gives p = 2.4, so i = 2 and t = 0.4, which is 40% of the way from the third
  // stop to the fourth. v = 1 gives p = 4, and the min keeps i at 3 with t = 1, so stops[i + 1]
  // stays inside the table.
  const double p = std::clamp(v, 0.0, 1.0) * 4.0;
  const int i = std::min(3, int(p));
  const double t = p - i;
  auto mixOf = [&](double a, double b) { return (a + (b - a) * t) / 255.0; };
  return {mixOf(stops[i].r, stops[i + 1].r), mixOf(stops[i].g, stops[i + 1].g), mixOf(stops[i].b, stops[i + 1].b)};
}

// snprintf cuts results longer than 31 characters instead of writing past the buffer.
std::string format(const char* fmt, double v) {
  char text[32];
  std::snprintf(text, sizeof text, fmt, v);
  return text;
}

// Each segment is stroked on its own, so it takes the colour, width and dash in force at the call.
void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

// The title of a panel's vertical axis, turned to read upwards, centred on y.
void axisTitle(const demotool::Canvas& canvas, const std::string& text, double y) {
  cairo_t* cr = canvas.cr();
  // The save and restore keep the translation and rotation to this one title.
  cairo_save(cr);
  cairo_translate(cr, 28, y);
  // After turning by -pi/2 the text runs bottom to top, centred at x = 28 and at height y.
  cairo_rotate(cr, -std::numbers::pi / 2);
  canvas.setFont(kFontPx);
  source(cr, kText);
  canvas.text(text, 0, 0, .5, .5);
  cairo_restore(cr);
}

}  // namespace

bool writePlot(const std::string& path, const PlotData& data, std::string* error) {
  const demotool::Canvas canvas(kWidth, kHeight);
  cairo_t* cr = canvas.cr();
  const std::vector<Band>& thirds = thirdOctaveBands();
  const int bandCount = int(thirds.size());
  // Clamping to at least one beat keeps xOf from dividing by zero when data.beats is 0 or
  // negative.
  const double beats = std::max(data.beats, 1.0);
  // Example: with 200 beats, beat 100 maps to 90 + 0.5 * 1290 = 735.
  auto xOf = [&](double beat) { return kLeft + beat / beats * (kRight - kLeft); };
  auto yOfLufs = [&](double lufs) {
    // Example: -20 LUFS gives v = 0.5 and y = 330 - 0.5 * 260 = 200; -50 clamps to v = 0 and lands
    // on the panel bottom at 330.
    const double v = std::clamp((lufs - kLufsLow) / (kLufsHigh - kLufsLow), 0.0, 1.0);
    return kLoudBottom - v * (kLoudBottom - kLoudTop);
  };
  // Each third-octave band gets an equal share of the band panel's 430 pixels.
  const double rowH = (kBandBottom - kBandTop) / bandCount;

  source(cr, kBackground);
  cairo_paint(cr);
  source(cr, kPanel);
  cairo_rectangle(cr, kLeft, kLoudTop, kRight - kLeft, kLoudBottom - kLoudTop);
  cairo_fill(cr);

  canvas.setFont(18, true);
  source(cr, kText);
  canvas.text("Mix: momentary loudness and third-octave band levels over the song", kLeft, 30, 0, 1);

  // Loudness panel: grid and ticks every 10 LUFS, the target, the curve.
  cairo_set_line_width(cr, 1);
  canvas.setFont(kSmallPx);
  // Levels run from -40 to 0 in steps of 10, giving five grid lines.
  for (double l = kLufsLow; l <= kLufsHigh; l += 10) {
    // Rounding to a whole pixel and adding .5 centres the 1-pixel line on a pixel row, so it draws
    // sharp instead of smeared over two rows.
    const double y = std::round(yOfLufs(l)) + .5;
    source(cr, kGrid);
    line(cr, kLeft, y, kRight, y);
    source(cr, kText);
    line(cr, kLeft - 6, y, kLeft, y);
    canvas.text(format("%.0f", l), kLeft - 10, y, 1, .5);
  }
  cairo_save(cr);
  // The dash pattern is 6 pixels on, 4 off; the save and restore around it confine the dash and
  // the wider line to the target.
  cairo_set_dash(cr, std::vector<double>{6, 4}.data(), 2, 0);
  cairo_set_line_width(cr, 1.5);
  source(cr, kTarget);
  line(cr, kLeft, yOfLufs(data.targetLufs), kRight, yOfLufs(data.targetLufs));
  cairo_restore(cr);
  cairo_save(cr);
  cairo_rectangle(cr, kLeft, kLoudTop, kRight - kLeft, kLoudBottom - kLoudTop);
  // The clip keeps points past the song's last beat from drawing into the legend area.
  cairo_clip(cr);
  source(cr, kLoudness);
  cairo_set_line_width(cr, 1.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (size_t i = 0; i < data.momentary.size(); ++i) {
    // Non-finite values such as -infinity are replaced by a level below the range, which yOfLufs
    // clamps to the panel floor, so the curve drops there instead of breaking.
    const double lufs = std::isfinite(data.momentary[i]) ? data.momentary[i] : kLufsLow - 10;
    // Sample i belongs to the end of step i + 1: with a step of 0.5 beats the first point sits at
    // beat 0.5.
    const double x = xOf(double(i + 1) * data.momentaryStepBeats), y = yOfLufs(lufs);
    // The first point starts the path and the rest extend it, so the curve is one polyline stroked
    // once.
    if (i == 0) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  axisTitle(canvas, "momentary loudness (LUFS)", (kLoudTop + kLoudBottom) / 2);

  // Band panel: one column a beat, one row a third octave (low at the
  // bottom), coloured by level, drawn as a small picture scaled up.
  if (data.bands && data.ticksPerBeat > 0) {
    // Ceiling division: 1001 ticks at 8 per beat give 126 columns, the last covering a partial
    // beat.
    const int columns = (data.bands->ticks + data.ticksPerBeat - 1) / data.ticksPerBeat;
    // The width is at least 1 so the surface is valid even with no ticks; there is one pixel row
    // per band.
    cairo_surface_t* cells = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(columns, 1), bandCount);
    unsigned char* pixels = cairo_image_surface_get_data(cells);
    const int stride = cairo_image_surface_get_stride(cells);
    for (int b = 0; b < columns; ++b)
      for (int band = 0; band < bandCount; ++band) {
        // Each cell is the band's mean over the ticks of beat b, converted by toDb and mapped to
        // the heat scale.
        const double db = toDb(data.bands->mean(band, b * data.ticksPerBeat, (b + 1) * data.ticksPerBeat));
        const Rgb c = heat((db - kDbLow) / (kDbHigh - kDbLow));
        // RGB24 pixels are 32-bit words 0x00RRGGBB in native byte order, so the channels are
        // packed by shifting.
        const uint32_t pixel = uint32_t(std::lround(c.r * 255)) << 16 | uint32_t(std::lround(c.g * 255)) << 8 |
                               uint32_t(std::lround(c.b * 255));
        // Rows are flipped so band 0 lands in the bottom row; the row offset uses the stride,
        // which may exceed four bytes times the width.
        reinterpret_cast<uint32_t*>(pixels + size_t(bandCount - 1 - band) * size_t(stride))[b] = pixel;
      }
    // Pixels written directly into the surface must be marked dirty before cairo reads it as a
    // source.
    cairo_surface_mark_dirty(cells);
    cairo_save(cr);
    cairo_rectangle(cr, kLeft, kBandTop, xOf(columns) - kLeft, kBandBottom - kBandTop);
    cairo_clip(cr);
    cairo_translate(cr, kLeft, kBandTop);
    // One image pixel becomes one beat wide and one band row high; with 200 beats a column is 6.45
    // pixels.
    cairo_scale(cr, (xOf(1) - kLeft), rowH);
    cairo_set_source_surface(cr, cells, 0, 0);
    // Nearest filtering keeps the cells as crisp blocks instead of blending neighbouring beats and
    // bands.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(cells);
  }
  canvas.setFont(kFontPx);
  source(cr, kText);
  canvas.text("third-octave band levels per beat", kLeft, kBandTop - 10, 0, 1);
  canvas.setFont(kSmallPx);
  // Every third band is labelled, at the middle of its row, counted up from the bottom.
  for (int band = 0; band < bandCount; band += 3) {
    const double y = kBandBottom - (band + .5) * rowH;
    line(cr, kLeft - 6, y, kLeft, y);
    canvas.text(thirds[size_t(band)].name, kLeft - 10, y, 1, .5);
  }
  axisTitle(canvas, "third-octave band centre (Hz)", (kBandTop + kBandBottom) / 2);

  // Scene starts across both panels, numbered above the loudness panel.
  cairo_set_line_width(cr, 1);
  canvas.setFont(11);
  // Each start draws a line through both panels; the numbers step up 11 pixels on odd indices so
  // that neighbouring labels do not overlap.
  for (size_t i = 0; i < data.sceneStarts.size(); ++i) {
    const double x = std::round(xOf(data.sceneStarts[i])) + .5;
    source(cr, kScene, .7);
    line(cr, x, kLoudTop, x, kLoudBottom);
    line(cr, x, kBandTop, x, kBandBottom);
    source(cr, kScene);
    // The last start gets a line but no number.
    if (i + 1 < data.sceneStarts.size())
      canvas.text(std::to_string(i), x + 2, kLoudTop - 4 - (i % 2) * 11, 0, 1);
  }
  source(cr, kText);
  canvas.setFont(kSmallPx);
  canvas.text("scene", kLeft - 10, kLoudTop - 4, 1, 1);

  // The beat axis under both panels: a tick every 16 beats, labelled every 32.
  source(cr, kText);
  cairo_set_line_width(cr, 1);
  // The half-pixel offset keeps each panel's baseline sharp.
  for (double panelBottom : {kLoudBottom, kBandBottom}) line(cr, kLeft, panelBottom + .5, kRight, panelBottom + .5);
  // Ticks fall on multiples of 16 up to the whole number of beats, with longer, labelled ticks on
  // multiples of 32. For 100 beats there are ticks at 0, 16 ... 96 and labels at 0, 32, 64 and 96.
  for (int b = 0; b <= int(beats); b += 16) {
    const double x = std::round(xOf(b)) + .5;
    const double len = b % 32 == 0 ? 7 : 4;
    line(cr, x, kLoudBottom, x, kLoudBottom + len);
    line(cr, x, kBandBottom, x, kBandBottom + len);
    if (b % 32 == 0) {
      canvas.text(std::to_string(b), x, kLoudBottom + 10, .5, 0);
      canvas.text(std::to_string(b), x, kBandBottom + 10, .5, 0);
    }
  }
  canvas.setFont(kFontPx);
  canvas.text("beat", (kLeft + kRight) / 2, kBandBottom + 32, .5, 0);

  // Legend beside the loudness panel.
  const double lx = kRight + 24;
  canvas.setFont(kSmallPx);
  struct Entry {
    const char* label;
    Rgb colour;
    bool dashed;
  };
  const std::string target = format("target %.0f LUFS", data.targetLufs);
  // entries holds a pointer into target, which lives until the end of the function.
  const Entry entries[] = {{"momentary (400 ms)", kLoudness, false}, {target.c_str(), kTarget, true},
                           {"scene start", kScene, false}};
  // The count 3 matches the entries.
  for (int i = 0; i < 3; ++i) {
    const double y = kLoudTop + 12 + i * 24;
    cairo_save(cr);
    if (entries[i].dashed) cairo_set_dash(cr, std::vector<double>{6, 4}.data(), 2, 0);
    cairo_set_line_width(cr, 2);
    source(cr, entries[i].colour);
    line(cr, lx, y, lx + 28, y);
    cairo_restore(cr);
    source(cr, kText);
    canvas.text(entries[i].label, lx + 36, y, 0, .5);
  }

  // The colour scale beside the band panel.
  const double sx = kRight + 24, sw = 22;
  // The scale is drawn as 140 strips from the bottom up, each coloured at its midpoint value.
  const int steps = 140;
  for (int i = 0; i < steps; ++i) {
    const double v0 = double(i) / steps;
    source(cr, heat(v0 + .5 / steps));
    const double y = kBandBottom - (i + 1) * (kBandBottom - kBandTop) / steps;
    // Each strip is half a pixel taller than its step, so the fractional rectangles overlap and
    // leave no seams.
    cairo_rectangle(cr, sx, y, sw, (kBandBottom - kBandTop) / steps + .5);
    cairo_fill(cr);
  }
  source(cr, kText);
  for (double db = kDbLow; db <= kDbHigh; db += 10) {
    // This is the same dB mapping the heat map uses. Example: -50 dB is 30/70 of the way up, 820 -
    // 184.3 = 635.7, drawn at 636.5.
    const double y = std::round(kBandBottom - (db - kDbLow) / (kDbHigh - kDbLow) * (kBandBottom - kBandTop)) + .5;
    line(cr, sx + sw, y, sx + sw + 5, y);
    canvas.text(format("%.0f", db), sx + sw + 8, y, 0, .5);
  }
  canvas.text("band level", sx, kBandTop - 22, 0, 1);
  canvas.text("(dB of full scale)", sx, kBandTop - 8, 0, 1);

  // The result is writePng's, which also fills error on failure.
  return demotool::writePng(path, canvas.image(), error);
}

}  // namespace mix
