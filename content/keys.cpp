// keys.cpp: the show's keyframes, authored as text and packed at compile time.
//
// Format (see content/timeline_data.h): `scene N WORLD` starts a scene set in
// WORLD (ring, tunnel or city); each track is its name followed by its keys,
// `time: value (flags)`, keys separated by ';' and components by '|'. Times
// are local beats (0 = the scene's start); keys outside the scene only shape
// the curve inside it. Tracks must appear in the order of the scene's Track
// table: the uniforms first or last as listed, camera position, rotation and
// field of view together.
//
// The track names and what each animates, per world, are the show record's
// names table (showrecord::kTrackNameRows in content/show_record.h): the
// camera's `position`, `rotation` and `fov` and the grade's `fade-to-black`,
// `fade-to-white` and `slide` in every world, and each world's own, such as
// `window-glow` (ring), `lamp-flicker` (tunnel) or `craft-z` (city). A name
// the scene's world does not have stops the build; the tracks tests and the
// developer mode's reload print the world's names or the one meant.
// Worlds: tunnel of radius 4 along z with water at y = -3; city streets along
// the x and z axes and every 40 units, at least 2 wide (keep a low camera
// within 1 of the centre line), buildings 9 to 15 high, the cover plate at
// (-20.25, 0, -24); ring of towers around the y axis, radius up to 32.
#include "content/show_checks.h"
#include "content/timeline_data.h"

namespace {

// File line of the authored text's first line (the raw string opens on the next line).
constexpr int kAuthoredKeysLine = __LINE__ + 1;
// The opening R"( is followed at once by a newline, so the text's first line is empty and sits on
// the file line stored in kAuthoredKeysLine. Text line n is therefore file line kAuthoredKeysLine
// + n - 1, the mapping the error check below relies on. Backslashes and quotes inside the raw
// string reach the packer unchanged, and the array is constexpr so packShow can read it while
// compiling.
constexpr const char kAuthoredKeys[] = R"(
scene 0 ring  # beats 0 to 22: far out over the ground, tilting down towards the towers
position        0: 0 (ease) | 0: 1.796875 (ease) | 0: -80 (ease)
rotation        0: 0.6875 (ease); 22: 0.150390625 | 0: 0 (ease) | 0: 0 (ease)
fov             0: 0.2578125 (ease)
fade-to-black   3.5: 1 (ease); 5: 0 (ease); 10: 1 (ease); 11: 1 (ease); 13.5: 0 (ease);
                16: 0.4296875 (ease); 17: 0 (ease); 19: 0.5 (ease)
fade-to-white   0: 0 (ease)
slide           20.5: 0; 22: -0.5 (ease)
window-glow     0: 1 (ease)
craft-height    0: 0

scene 1 tunnel  # 22 to 60: the slow drift down the tube, one flash of the lamps
formation       0: 0
pipe-wave       0: 0 (ease)
lamp-flicker    14: 1 (ease); 16.25: 2 (hold, ease); 23: 1 (ease); 24: 2; 25: 1 (ease)
formation-z     0: 0 (ease)
lamp-brightness 0: 1; 26: 1 (ease); 30: 40; 31: 1 (ease)
position        0: 0; 38: 0.8828125 | 0: 0; 38: -0.65625 | 0: 0; 38: 31.5
rotation        0: 0; 38: 0.1240234375 | 0: 0; 38: -0.10546875 | 0: -0.19921875; 38: 0.19921875
fov             0: 0.21875
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0.5 (ease); 1: 0

scene 2 tunnel  # 60 to 64: still shot low over the water at a cross tunnel under bright lamps, in a
         # light haze (fade-to-white); the pipes start to ripple. Cuts in on the noise crash at 60,
         # fades to black as the buzz swell cuts at 64.
formation       0: 0
pipe-wave       0: 0 (ease); 4: 1
lamp-flicker    0: 0.5
formation-z     0: 0
lamp-brightness 0: 4
position        0: -1.5 | 0: -1.75 | 0: 40
rotation        0: 0.125 | 0: 0.25 | 0: 0.0625
fov             0: 0.3125
fade-to-black   0: 0 (ease); 3.5: 0 (ease); 4: 1; 8: 1
fade-to-white   0: 0.150390625
slide           0: 0

scene 3 tunnel  # 64 to 92: onwards under rippling pipes. The lamps steady over the B chord (72 to
         # 80), flicker with the buzz pulses from 80.5, burn unsteady through the swell from 90 and
         # stop flickering as it cuts at 92. Bright lamps in a light haze (fade-to-white).
formation       0: 0
pipe-wave       0: 1
lamp-flicker    0: 0.5 (ease); 4.5: 0.25 (ease); 8: 0 (hold); 16: 0; 16.5: 1.25 (ease); 20: 1.5 (ease);
                24: 0.5 (ease); 26: 2 (hold); 28: 0
formation-z     0: 0
lamp-brightness 0: 4
position        0: 1; 28: -1 | 0: -1 (ease); 28: 0.5 (ease) | 0: 40; 28: 76
rotation        0: -0.0625 (ease); 28: 0.125 (ease) | 0: 0.125; 28: -0.25 | 0: 0; 28: 0.125
fov             0: 0.25
fade-to-black   0: 0
fade-to-white   0: 0.150390625
slide           0: 0

scene 4 tunnel  # 92 to 96: a black craft hangs rolling on the axis under a lamp, seen nose
         # on from 7 units ahead and above, against the water under a bright lamp. Same cut as
         # scene 2: straight in on the crash at 92, fades to black for 96.
formation       0: -2
pipe-wave       0: 1 (ease); 4: 0
lamp-flicker    0: 0
formation-z     0: 480
lamp-brightness 0: 5
position        0: 0.75 | 0: 2 | 0: 127
rotation        0: -0.27734375 | 0: 3.25 | 0: 0
fov             0: 0.1875
fade-to-black   0: 0 (ease); 3.5: 0 (ease); 4: 1; 8: 1
fade-to-white   0: 0.150390625
slide           0: 0

scene 5 city  # 96 to 124: along the +x street between the traffic lanes at 4 and 12, towards the
         # glow of the sky, the traffic coming at us; a light haze (fade-to-white). A hard cut in
         # the clear on the crash at 96 out of the tunnel's dip to black; black for the last quarter
         # beat before 124.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -2
position        0: 16; 28: 72 | 0: 8; 28: 9 | 0: 0.25; 28: 0
rotation        0: 0.125; 28: 0.1875 | 0: 1.5625; 28: 1.5 | 0: 0.0625; 28: -0.0625
fov             0: 0.3125
fade-to-black   -1: 1 (ease); 0: 0 (ease); 27: 0 (ease); 27.75: 1
fade-to-white   0: 0.099609375
slide           0: 0; 0.5: 0
mood            0: 0
craft-size      0: 0.25

scene 6 city  # 124 to 168: over the +x street between the lanes at 12 and 20, just above the
         # roofs, looking down on them with the sky's band above the frame until the pitch lifts
         # late. In the clear on the crash at 124; dims through the riser from 160; the picture jumps on
         # the two pickup kicks (165.5, 167) and slides away into the drive at 168.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -2
position        0: 12; 44: 100 | 0: 15.5 (ease); 44: 17.5 (ease) | 0: 0.5; 44: -0.5
rotation        0: -0.5; 44: -0.375 | 0: 1.5625; 44: 1.5625 | 0: 0.125 (ease); 44: -0.125 (ease)
fov             0: 0.34375
fade-to-black   -1: 1 (ease); 0: 0 (ease); 36: 0 (ease); 44: 0.875 (ease)
fade-to-white   0: 0.125
slide           0: 0 (hold); 41.5: -0.125 (hold); 43: -0.25; 44: -0.5 (ease)
mood            0: 0
craft-size      0: 0.25

scene 7 tunnel  # 168 to 200: the drive opens onto light: backing down the tube ahead of the
         # glowing pair that chases us 8 to 10 units away (aglow from the first frame: its
         # formation-z is above 0 throughout), a lamp passing every second beat, cut
         # on the phrase hits into four views: from above against the lit water (168), low over
         # the water looking level (176), at the left wall looking across at it (184), the same
         # rolled over (192).
formation       0: 3
pipe-wave       0: 0
lamp-flicker    0: 0.25
formation-z     0: 28; 16: 500; 32: 984
lamp-brightness 0: 1.25
position        0: 0.5 (hold); 16: -2.25 | 0: 2 (hold); 8: -1.75 | -2: 0; 46: 360
rotation        0: -0.21875 (hold); 8: 0.125 | 0: 3.15625 (hold); 16: 2.875 | 0: -0.0625 (hold); 24: 0.4375
fov             0: 0.28125
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0

scene 8 tunnel  # 200 to 208: a mirrored pair spirals towards us; we back away low over the
         # water under bright lamps, looking up the tube.
formation       0: 2
pipe-wave       0: 0
lamp-flicker    0: 0
formation-z     0: 176; 8: 272
lamp-brightness 0: 5
position        0: 0.25; 8: -0.25 | 0: -1.25; 8: -1 | 0: 56; 8: 80
rotation        0: 0.0625; 8: 0.09375 | 0: 3.125; 8: 3.1875 | 0: 0.125; 8: -0.125
fov             0: 0.25
fade-to-black   0: 0
fade-to-white   0: 0.150390625
slide           0: 0

scene 9 tunnel  # 208 to 216: low by the wall, looking back down the tube through a wide lens
         # as the glowing pair comes up it towards us; it stays 8 units off by the cut.
formation       0: 3
pipe-wave       0: 0
lamp-flicker    0: 0.5
formation-z     0: 240; 8: 368
lamp-brightness 0: 1
position        0: -2.75; 8: -2.75 | 0: -1.25; 8: -1.125 | 0: 100; 8: 102
rotation        0: 0.125; 8: 0.0625 | 0: 3; 8: 2.75 | 0: 0; 8: 0.0625
fov             0: 0.4375
fade-to-black   0: 0
fade-to-white   0: 0.125
slide           0: 0

scene 10 tunnel  # 216 to 224: from just above the water we look up the tube after the glowing
          # pair, far ahead: the end of its trail stays a few units ahead of the lens, so the
          # trail reads as a thin shaded line, under dimmed lamps, while the view rolls.
formation       0: 3
pipe-wave       0: 0
lamp-flicker    0: 0.5
formation-z     0: 640; 2: 648; 4: 656; 6: 664; 8: 672
lamp-brightness 0: 0.75
position        0: 0; 4: 0.25; 8: 0 | 0: -2.625; 4: -2.5; 8: -2.625 | 0: 104; 4: 108; 8: 112
rotation        0: 0.25; 4: 0.375; 8: 0.25 | 0: 0; 4: 0.125; 8: 0 | 0: 0 (ease); 4: 0.25; 8: 0 (ease)
fov             0: 0.375
fade-to-black   0: 0
fade-to-white   0: 0.125
slide           0: 0

scene 11 tunnel  # 224 to 232: backing away ahead of the glowing pair, strobing half white on the
          # snares at 225, 227, 229, the kick at 230.5 and the snare at 231 (that one gone within
          # half a beat), then half white on the cut at 232; between the flashes a light haze
          # (fade-to-white).
formation       0: 3
pipe-wave       0: 0
lamp-flicker    0: 2
formation-z     0: 496; 8: 624
lamp-brightness 0: 1.5
position        0: 0; 8: 0.25 | 0: -0.5; 8: 0.5 | 0: 132; 8: 164
rotation        0: 0.0625; 8: -0.0625 | 0: 3.15625; 8: 3.125 | 0: 0; 8: 0.5 (ease)
fov             0: 0.3125
fade-to-black   0: 0
fade-to-white   0: 0.150390625 (hold); 1: 0.375; 1.5: 0.150390625 (hold); 3: 0.4375; 3.5: 0.150390625 (hold); 5: 0.5; 5.5: 0.150390625 (hold);
                6.5: 0.5; 6.75: 0.150390625 (hold); 7: 0.5625; 7.5: 0.150390625 (hold); 8: 0.5
slide           0: 0

scene 12 city  # 232 to 264: out of the white, over the roofs of the -z street looking down
          # ahead along it, low enough over the roofs that the near ones and their lights fill the
          # frame, the sky's band above it; no haze, so the blacks stay black under the rain. A faint
          # flash over the picture on the crash at 232 and the snare at 233, each gone within a
          # quarter beat, small sparks on the snares at 235 and 237, a faint flash again on the
          # crash at 248; the picture whitens over the last beat into the cut at 264.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -2
position        0: -4; 32: 3 | 0: 17 (ease); 32: 15.5 (ease) | 0: -120; 32: -40
rotation        0: -0.4375; 32: -0.375 | 0: 0.03125; 32: -0.03125 | 0: 0.0625; 32: 0
fov             0: 0.3125
fade-to-black   31: 0 (ease); 32: 0
fade-to-white   0: 0.1875; 0.25: 0 (hold); 1: 0.125; 1.25: 0 (hold); 3: 0.125; 3.25: 0 (hold); 5: 0.125;
                5.25: 0 (hold); 16: 0.1875; 16.25: 0 (hold); 20: 0; 24: 0; 28: 0; 31: 0 (ease); 32: 0.6875
slide           31: 0; 32: 0
mood            0: 0
craft-size      0: 0.25

scene 13 city  # 264 to 296: low in the -x street, backing away from the glow over the centre,
          # the traffic passing overhead. A hard cut
          # out of the white on the crash at 264; fades to black through the break (288 to 296) for the drop.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -2
position        0: -24; 32: -88 | 0: 1.25; 32: 1.5 | 0: 0; 32: 0.25
rotation        0: 0.125; 32: 0.1875 | 0: 1.5625; 32: 1.5625 | 0: 0; 32: 0.0625
fov             0: 0.28125
fade-to-black   24: 0 (ease); 32: 1 (ease)
fade-to-white   0: 0.125
slide           0: 0; 1: 0
mood            0: 0
craft-size      0: 0.25

scene 14 city  # 296 to 312: the crystals grow, the screen rises over the cover plate
craft-pitch     0: 0 (ease)
craft-z         0: 0 (ease)
sign-speed      0: 0 (ease)
screen-height   0: -2; 5: 0 (ease)
crystals-page   0: 0.099609375
screen-jitter   15: 0 (ease); 16: 32
screen-flicker  6: 0 (ease); 8: 1; 10: 0.59375 (ease)
screen-split    0: 0.099609375; 8: 0.019775390625
position        0: -18.75; 16: -17.5 | 0: 1.109375; 16: 1.1875 | 0: -27.25; 16: -26.75
rotation        0: -0.115234375; 16: -0.02587890625 | 0: -0.31640625 (ease); 16: -0.765625 | 0: 0; 16: 0
fov             0: 0.31640625 (ease)
fade-to-black   0: 0
fade-to-white   0: 0 (ease)
slide           0: -0.5; 0.5: 0 (ease)
mood            0: 0 (ease)
craft-size      0: 0 (ease)

scene 15 city  # 312 to 328: the second page. The view swoops down in front of the screen to just
          # over the paving and looks up at it, less steeply than the next two, so that the page
          # stands against the dark buildings and the sky, the crystals and the cover plate below
          # its last line; windows and signs dimmed (mood 0.75), a faint haze (fade-to-white); the screen stands high enough (screen-height)
          # that its last line clears the plate. The jitter of the impact at 312 settles by 314; the page
          # stays still and clean until 324 and flickers away into the next impact.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -0.375
crystals-page   0: 1
screen-jitter   0: 0.5 (ease); 2: 0
screen-flicker  0: 2 (ease); 1.5: 0 (hold); 12: 0; 14: 1.5 (ease); 16: 3
screen-split    0: 0.0625; 2: 0
position        0: -19.5 (ease); 2: -20.25 (ease) | 0: 1 (ease); 2: 0.25 (ease) | 0: -27.5 (ease); 2: -25.5 (ease)
rotation        0: 0 (ease); 2: 0.4375 (ease) | 0: -0.25 (ease); 2: 0 (ease) | 0: 0; 16: 0
fov             0: 0.5
fade-to-black   0: 0
fade-to-white   0: 0.0625
slide           0: 0
mood            0: 0.75
craft-size      0: 0.25

scene 16 city  # 328 to 344: the third page, its own view: the screen springs up on the impact
          # at 328 while the view swings in from the right and settles just over the paving close
          # in at the page's right, looking up: the crystals stay below its last line, the dark
          # buildings above it, windows and signs dimmed; still and clean from 331 to 344.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -1 (ease); 1: -0.375 (ease); 16: -0.375
crystals-page   0: 2
screen-jitter   0: 0
screen-flicker  0: 2 (ease); 2.5: 0 (hold); 16: 2
screen-split    0: 0.0625; 2: 0
position        0: -18 (ease); 3: -19 (ease); 12: -19 (ease); 16: -19 | 0: 1 (ease); 3: 0.125 (ease); 16: 0.125 |
                0: -27 (ease); 3: -25.5 (ease); 12: -25.5 (ease); 16: -25.5
rotation        0: 0.25 (ease); 3: 0.5 (ease); 16: 0.5 | 0: -0.75 (ease); 3: -0.5 (ease); 16: -0.5 | 0: -0.125 (ease); 3: 0 (ease); 16: 0
fov             0: 0.5
fade-to-black   0: 0
fade-to-white   0: 0.0625
slide           0: 0
mood            0: 0.75
craft-size      0: 0.25

scene 17 city  # 344 to 360: the last page, its own view: from just over the paving close in at
          # the page's left, looking up, the crystals below its last line (windows and signs
          # dimmed, faint haze), still and clean until 355; then the camera cranes straight up over the
          # crystals, tilting down with it, while the page flickers out into the kick roll from 356.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -0.375
crystals-page   0: 3
screen-jitter   0: 0
screen-flicker  0: 2 (ease); 1: 0 (hold); 11: 0 (ease); 12: 1 (ease); 13: 2.5; 14: 5
screen-split    11: 0; 16: 0.25 (ease)
position        11: -21 (ease); 16: -21 | 11: 0.125 (ease); 16: 6 | 11: -25.75 (ease); 16: -27.5
rotation        11: 0.5; 16: -0.1875 | 11: 0.375 (ease); 16: -0.0625 | 11: 0 (ease); 16: 0.0625
fov             0: 0.4375
fade-to-black   0: 0
fade-to-white   0: 0.0625
slide           0: 0
mood            0: 0.75
craft-size      0: 0.25

scene 18 city  # 360 to 391: the break. A light flash over the picture on its first stab,
          # gone within a third of a beat; a crane shot along the wet road of the x = 40 street (no traffic
          # lanes there), from just over the paving up to the middle storeys between the lit
          # walls, while the lights answer the chords: on 368 the signs and windows drop to half,
          # on 376 they come back, on 384 they go out again, and fade to nothing by 391.
craft-pitch     0: 0
craft-z         0: 0
sign-speed      0: 1
screen-height   0: -2
position        0: 40; 31: 40 | 0: 1.5 (ease); 31: 9 (ease) | 0: 52; 31: 84
rotation        0: 0.0625; 31: -0.125 | 0: 0; 31: 0 | 0: 0.0625; 31: -0.03125
fov             0: 0.3125
fade-to-black   0: 0
fade-to-white   0: 0.1875; 0.375: 0.125 (ease)
slide           0: 0
mood            0: 0.3125 (hold); 8: 0.4375 (hold); 16: 0 (hold); 24: 0.625 (hold); 31: 1 (ease)
craft-size      0: 0.25

scene 19 city  # 391 to 408: the lights are back with the snare fill; the craft pair races up
          # the -z street towards us, seen from street level ahead of it; on the kick at 400 a cut
          # to high over the street ahead of it, looking steeply back down the street at it. The
          # buildings glitch on the riff's entry at 392 and on the kicks at 400 and 404. Between
          # the glitches the mood rests at 0.1875, which dims the pair's glow (to 0 at 0.45) so that
          # its core keeps its shading; the streets keep most of their lights. So through 472.
craft-pitch     0: 0
craft-z         0: -250; 8: -160; 17: -64
sign-speed      0: 1
screen-height   0: -2
position        0: 0.5 (hold); 9: 0; 17: -0.5 | 0: 2.5 (hold); 9: 22; 17: 20 | 0: -224; 8.875: -123 (hold); 9: -132; 17: -48
rotation        0: 0.0625 (hold); 9: -0.875 | 0: 3.1875 (hold); 9: 3.125 | 0: 0 (hold); 9: 0.125
fov             0: 0.25
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0
mood            0: 0.1875 (hold); 1: -0.5 (hold); 1.5: 0.1875 (hold); 9: -0.375 (hold); 9.5: 0.1875 (hold); 13: -0.5 (hold); 13.5: 0.1875
craft-size      0: 0.25

scene 20 city  # 408 to 424: the drums are back; chasing the pair from behind and above it
          # up the street, then on 416 a cut to a still view from the kerb ahead of it, low and
          # tilted, the pair coming up the street at us. The city stutters on the kicks.
craft-pitch     0: 0
craft-z         0: -220; 5: -170; 10: -110; 16: -40
sign-speed      0: 1
screen-height   0: -2
position        0: 0.5 (hold); 8: 0.875; 16: 0.875 | 0: 9 (hold); 8: 1.25; 16: 1.25 | 0: -250; 7.875: -166 (hold); 8: -24
rotation        0: -0.25 (hold); 8: 0.125; 16: 0.1875 | 0: 0 (hold); 8: 3.125; 16: 3.125 | 0: 0 (hold); 8: -0.125; 16: -0.0625
fov             0: 0.28125
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0
mood            0: -0.75 (hold); 0.5: 0.1875 (hold); 2.5: -0.375 (hold); 3: 0.1875 (hold); 4: -0.5625 (hold); 4.5: 0.1875 (hold);
                8: -0.75 (hold); 8.5: 0.1875 (hold); 10.5: -0.375 (hold); 11: 0.1875 (hold); 12: -0.5625 (hold); 12.5: 0.1875 (hold);
                14.5: -0.75 (hold); 15: 0.1875
craft-size      0: 0.25

scene 21 city  # 424 to 440: the pair pitches up and climbs out of the street; from above the
          # roofs beside it we turn to follow, looking down on it with the city below it in the
          # frame, the sky's band coming in at the top at the end. The buildings slice on the grid
          # of quarter beats: hardest on the kicks, less on the snares, least on the metal hits.
craft-pitch     0: 0.3125
craft-z         0: -200; 16: -100
sign-speed      0: 1
screen-height   0: -2
position        0: -30; 8: -28; 16: -26 | 0: 22; 8: 26; 16: 32 | 0: -176; 8: -170; 16: -164
rotation        0: -0.625; 8: -0.4375; 16: -0.3125 | 0: 2.25; 8: 1.03125; 16: 0.4375 | 0: 0; 8: -0.125; 16: 0
fov             0: 0.3125
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0
mood
                0: -0.375 (hold); 0.25: 0.1875 (hold); 0.5: 0.1875 (hold); 0.75: 0.1875 (hold); 1: -0.28125 (hold); 1.25: 0.1875 (hold); 1.5: 0.1875 (hold); 1.75: -0.375 (hold);
                2: 0.1875 (hold); 2.25: 0.1875 (hold); 2.5: -0.375 (hold); 2.75: 0.1875 (hold); 3: -0.28125 (hold); 3.25: 0.1875 (hold); 3.5: 0.1875 (hold); 3.75: -0.1875 (hold);
                4: -0.375 (hold); 4.25: 0.1875 (hold); 4.5: 0.1875 (hold); 4.75: 0.1875 (hold); 5: -0.28125 (hold); 5.25: 0.1875 (hold); 5.5: 0.1875 (hold); 5.75: 0.1875 (hold);
                6: 0.1875 (hold); 6.25: 0.1875 (hold); 6.5: -0.375 (hold); 6.75: 0.1875 (hold); 7: -0.28125 (hold); 7.25: -0.375 (hold); 7.5: -0.1875 (hold); 7.75: 0.1875 (hold);
                8: -0.375 (hold); 8.25: 0.1875 (hold); 8.5: 0.1875 (hold); 8.75: 0.1875 (hold); 9: -0.28125 (hold); 9.25: 0.1875 (hold); 9.5: 0.1875 (hold); 9.75: -0.375 (hold);
                10: 0.1875 (hold); 10.25: 0.1875 (hold); 10.5: -0.375 (hold); 10.75: 0.1875 (hold); 11: -0.28125 (hold); 11.25: 0.1875 (hold); 11.5: 0.1875 (hold); 11.75: -0.1875 (hold);
                12: -0.375 (hold); 12.25: 0.1875 (hold); 12.5: 0.1875 (hold); 12.75: 0.1875 (hold); 13: -0.28125 (hold); 13.25: 0.1875 (hold); 13.5: 0.1875 (hold); 13.75: 0.1875 (hold);
                14: 0.1875 (hold); 14.25: 0.1875 (hold); 14.5: -0.375 (hold); 14.75: -0.1875 (hold); 15: -0.28125 (hold); 15.25: -0.375 (hold); 15.5: -0.1875 (hold); 15.75: -0.375 (hold)
craft-size      0: 0.25

scene 22 city  # 440 to 472: the full band. High behind the pair, following it up the street;
          # on 456 a cut to street level ahead of it, backing up the street and rising, the
          # crafts growing; the city and the pair dim a little from 456.
craft-pitch     0: 0
craft-z         0: -180; 32: -20
sign-speed      0: 0
screen-height   0: -2
position        0: 0.5 (hold); 16: 0; 24: -0.5; 32: 0 | 0: 12 (hold); 16: 3; 24: 5; 32: 8 |
                0: -202; 15.875: -122 (hold); 16: -80; 32: 0
rotation        0: -0.375 (hold); 16: 0.125; 24: 0.0625; 32: 0 | 0: 0 (hold); 16: 3.15625; 24: 3.125; 32: 3.15625 |
                0: 0 (hold); 16: 0.0625; 24: -0.0625; 32: 0
fov             0: 0.3125 (hold); 16: 0.375
fade-to-black   0: 0
fade-to-white   0: 0.125
slide           0: 0
mood            0: 0.1875; 16: 0.1875 (ease); 24: 0.25 (ease); 32: 0.3125
craft-size      0: 0.25; 32: 0.4375 (ease)

scene 23 city  # 472 to 488: the crafts, grown and still glowing, come up the street towards
          # us, far enough off to keep their shading; fade to black from 484 for the ring at 488.
craft-pitch     0: 0
craft-z         0: -60; 16: -10
sign-speed      0: 0
screen-height   0: -2
position        0: 0.5; 16: 0.25 | 0: 4 (ease); 16: 5 | 0: -30; 16: 14
rotation        0: -0.125; 16: -0.125 | 0: 3.15625; 16: 3.125 | 0: 0; 16: 0.0625
fov             0: 0.25
fade-to-black   12: 0 (ease); 16: 1 (ease)
fade-to-white   0: 0.125
slide           0: 0
mood            0: 0.25; 16: 0.375 (ease)
craft-size      0: 0.5; 16: 0.75 (ease)

scene 24 ring  # 488 to 504: back at the towers, their windows dark; only the roof lights and the
          # axis line glow. Cut in from black on the returning pad at 488.
position        0: -70; 16: -50 | 0: 4; 16: 8 | 0: -70; 16: -50
rotation        0: 0.0625; 16: 0.125 | 0: 0.78125; 16: 0.78125 | 0: 0; 16: 0
fov             0: 0.2578125
fade-to-black   0: 0
fade-to-white   0: 0
slide           0: 0
window-glow     0: 0
craft-height    0: 0

scene 25 ring  # 504 to 560: cuts in on the last impact in three shots: the wide view with the
          # horizon low in the frame (504), high over the ring as its windows light up by the
          # return home (520), the whole spire from far out on the side away from the sky's glow
          # as the crafts climb to 50 (536), the horizon on the lower third: small enough in the
          # frame, against the dark sky, that as little of their braid as may burns white. The
          # picture steps down to a dim hold as the music drops away at 552, flares white on the
          # last stab at 558 and fades with its tail, black by 559.5.
position        0: -44 (hold); 16: -40 (hold); 32: 96 | 0: 5 (hold); 16: 90 (hold); 32: 2 | 0: -60 (hold); 16: -40 (hold); 32: -117
rotation        0: 0.1875 (hold); 16: -1 (hold); 32: 0.171875 | 0: 0.625 (hold); 16: 0.78125 (hold); 32: -0.6875 | 0: 0 (hold); 16: 0 (hold); 32: 0
fov             0: 0.28125
fade-to-black   0: 0 (hold); 48: 0.375 (hold); 54: -1 (ease); 55.5: 1
fade-to-white   0: 0
slide           0: 0
window-glow     0: 0 (ease); 16: 1 (ease)
craft-height    0: 0; 16: 0 (ease); 48: 50 (ease)

)";

// packShow is constexpr and its result initializes a constexpr object, so the whole text is parsed
// during compilation and none of the parse runs when the program starts. The result is read here
// only through errorLine, sceneCount, trackCount, the per-scene arrays, tracks, keys and keyCount.
// errorLine is zero when the text parsed; any other value is the text's line that failed, counted
// from the empty first line, which the check below turns into a file line.
constexpr keys::PackedShow kPacked = keys::packShow(kAuthoredKeys);

// An authoring error stops the build here; the template argument in the
// compiler's message is the line of this file where it was found (run the
// tracks tests for the error's text).
template <int Line>
struct AuthoredKeysErrorAtLine {
  // The condition depends on Line, so it is tested only when the template is instantiated, and
  // with any nonzero Line it fails. The compiler's diagnostic then names the instantiation,
  // AuthoredKeysErrorAtLine<N>, which carries the file line that the fixed message text cannot
  // hold.
  static_assert(Line == 0, "error in the authored keys: see the line number in this type's name");
  // Naming ok at namespace scope needs the class to be complete, which forces its instantiation
  // and with it the check above. A template that was only declared and never used this way would
  // never be checked.
  static constexpr bool ok = true;
};
static_assert(AuthoredKeysErrorAtLine<kPacked.errorLine == 0 ? 0 : kAuthoredKeysLine + kPacked.errorLine - 1>::ok);
// The tables below are sized by kSceneCount and kTrackCount, but their loops run to
// kPacked.sceneCount or copy kPacked.tracks up to kTrackCount. With the counts equal, every slot
// is filled from packed data. A text that parses cleanly but leaves out a scene, adds one, or
// leaves a scene with a different set of tracks stops the build here rather than in the player.
static_assert(kPacked.sceneCount == showdata::kSceneCount && kPacked.trackCount == showdata::kTrackCount,
              "the authored keys must cover all scenes and tracks");

// Walks the packed scenes in order and returns false at the first one whose world, as named on its
// scene line, differs from the world the show record lists at the same index. For example,
// changing the header of scene 2 from tunnel to city stops the build here unless the record
// changes with it.
constexpr bool kindsAsRecorded() {
  // The bound is kPacked.sceneCount, which the assert above has already tied to kSceneCount, so
  // every scene of the show is compared and none is skipped.
  for (int s = 0; s < kPacked.sceneCount; ++s)
    if (kPacked.sceneWorld[s] != showrecord::kScenes[s].world) return false;
  // Reached only when every scene matched, so a single wrong world anywhere fails the whole check.
  return true;
}
// Being a constexpr call inside static_assert, the comparison is made while compiling and costs
// nothing at run time.
static_assert(kindsAsRecorded(), "each scene line names the world the show record gives the scene");
// textPageMismatch is given the whole packed result, and the build goes on only when it returns
// -1; any other return value stops the build with the message below.
static_assert(showchecks::textPageMismatch(kPacked) == -1,
              "the text-page tracks show the show record's pages, and only the scenes with a page have one");

// The scenes' track ranges and pass lists, as the packer placed them.
struct SceneTables {
  // One entry per scene. The first member is the scene's first track index scaled by
  // kIntsPerTrack, the second is the number of tracks the scene has. Example: a scene whose tracks
  // start at packed index 4 gets 4 * kIntsPerTrack as its first member, an offset counted in ints
  // rather than in tracks.
  SceneTracks tracks[showdata::kSceneCount];
  // Holds the packer's per-scene pass list value, copied as it is; nothing in this file reads or
  // changes it.
  int32_t passLists[showdata::kSceneCount];
};
// The lambda is called where it is defined, so a loop can fill a table that must itself be
// constexpr. Because kScenes is constexpr, the filled table becomes constant data in the program
// and the loop never runs at run time.
constexpr SceneTables kScenes = [] {
  // t{} value-initializes both arrays, so a slot the loop did not write would be zero rather than
  // indeterminate, which a constant expression would not allow.
  SceneTables t{};
  // Runs over kPacked.sceneCount, equal to kSceneCount by the assert above, so every slot of both
  // arrays is written.
  for (int s = 0; s < kPacked.sceneCount; ++s) {
    // Scaling by kIntsPerTrack converts the packer's track index into the units in which the first
    // member is kept. The scene's range then runs from there over sceneTrackCount tracks.
    t.tracks[s] = {kPacked.sceneFirstTrack[s] * kIntsPerTrack, kPacked.sceneTrackCount[s]};
    // Copied index for index, so scene s here is scene s of the authored text, in the order the
    // scene lines appear.
    t.passLists[s] = kPacked.scenePassList[s];
  }
  return t;
}();

// The tracks and keys the player reads, cut to their sizes out of the
// packer's storage (the packer's capacity and reports stay out of the exe).
struct StoredKeys {
  // Sized by kTrackCount, which the assert tied to kPacked.trackCount, so the array holds exactly
  // the tracks the text defines, in the order the packer stored them.
  Track tracks[showdata::kTrackCount];
  // kPacked is constexpr, so its keyCount is a constant expression and can size this array. Adding
  // or removing keys in the text changes the size here with no other edit.
  uint32_t keys[kPacked.keyCount];
};
// A function is used rather than a copy of kPacked because the packer's arrays are larger than
// what the text fills, while these arrays are sized to the used counts. Each loop copies only the
// used prefix.
constexpr StoredKeys storedKeys() {
  StoredKeys t{};
  for (int i = 0; i < showdata::kTrackCount; ++i) t.tracks[i] = kPacked.tracks[i];
  // Keys land at the same indices they had in kPacked.keys, so any index into the packer's key
  // array that the tracks carry stays valid for keyTable.
  for (int i = 0; i < kPacked.keyCount; ++i) t.keys[i] = kPacked.keys[i];
  return t;
}
// Evaluated once at compile time, like kScenes. These two, not kPacked, are what the exported
// pointers below point into.
constexpr StoredKeys kStored = storedKeys();

}  // namespace

namespace showdata {

// These pointers let code outside this translation unit reach tables kept in the unnamed
// namespace, whose names have internal linkage. Each pointer is itself const, so it cannot be
// redirected at run time, and it points to const data. None of them carries a length: the scene
// and track tables are read by the showdata counts.
const SceneTracks* const sceneTrackRanges = kScenes.tracks;
const int32_t* const scenePassLists = kScenes.passLists;
const Track* const trackTable = kStored.tracks;
// The key array's length is known only here, so it is exported beside it as keyTableSize.
const uint32_t* const keyTable = kStored.keys;
// Equals kPacked.keyCount, the same value that sized kStored.keys, so it is exactly the number of
// entries keyTable points to.
const int32_t keyTableSize = kPacked.keyCount;
// The authored text itself, leading empty line included, is kept for use at run time. Together
// with authoredKeysLine, a line within it maps to a line of this file the same way the
// compile-time check maps it: file line = authoredKeysLine + text line - 1.
const char* const authoredKeys = kAuthoredKeys;
// Same value as kAuthoredKeysLine: the file line on which the raw string opens, which is where the
// text's empty first line sits.
const int32_t authoredKeysLine = kAuthoredKeysLine;

}  // namespace showdata
