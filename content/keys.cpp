// keys.cpp: the show's keyframes, authored as text and packed at compile time.
//
// Format (see content/timeline_data.h): `scene N` starts a scene; each track is
// its name followed by its keys, `time: value (flags)`, keys separated by ';'
// and components by '|'. Times are local beats (0 = the scene's start); keys
// outside the scene only shape the curve inside it. Tracks must appear in the
// order of the scene's Track table: the uniforms first or last as listed,
// camera position, rotation and field of view together.
//
// What the tracks drive:
//   position   camera position (x, y, z); y is up
//   rotation   pitch (up), yaw (0 looks along +z, positive turns towards +x), roll, radians
//   fov        half the vertical opening angle, radians
//   AC AD AO   grade: fade to black, fade to white, vertical slide (screen heights)
//   ring:      AT window brightness, AP height of the rising crafts (0 hides them)
//   tunnel:    AR craft formation, AS its position (craft units, a quarter of a world unit),
//              AH pipe wave, AM lamp flicker, AK lamp brightness
//   city:      AS 0 = traffic, else the craft pair's z; AR their pitch; AP their size;
//              AT mood (>0 fades the city out, <0 glitches it); AK sign pattern speed;
//              AQ the crystals and the screen page; AJ AG AN AI screen height, jitter,
//              flicker and colour split
// Worlds: tunnel of radius 4 along z with water at y = -3; city streets along
// the x and z axes and every 40 units, at least 2 wide (keep a low camera
// within 1 of the centre line), buildings 9 to 15 high, the cover plate at
// (-20.25, 0, -24); ring of towers around the y axis, radius up to 32.
#include "content/timeline_data.h"

namespace {

// File line of the authored text's first line (the raw string opens on the next line).
constexpr int kAuthoredKeysLine = __LINE__ + 1;
constexpr const char kAuthoredKeys[] = R"(
scene 0  # ring, beats 0 to 22: far out over the ground, tilting down towards the towers
position  0: 0 (ease) | 0: 1.796875 (ease) | 0: -80 (ease)
rotation  0: 0.6875 (ease); 22: 0.150390625 | 0: 0 (ease) | 0: 0 (ease)
fov       0: 0.2578125 (ease)
AC        3.5: 1 (ease); 5: 0 (ease); 10: 1 (ease); 11: 1 (ease); 13.5: 0 (ease);
          16: 0.4296875 (ease); 17: 0 (ease); 19: 0.5 (ease)
AD        0: 0 (ease)
AO        20.5: 0; 22: -0.5 (ease)
AT        0: 1 (ease)
AP        0: 0

scene 1  # tunnel, 22 to 60: the slow drift down the tube, one flash of the lamps
AR        0: 0
AH        0: 0 (ease)
AM        14: 1 (ease); 16.25: 2 (hold, ease); 23: 1 (ease); 24: 2; 25: 1 (ease)
AS        0: 0 (ease)
AK        0: 1; 26: 1 (ease); 30: 40; 31: 1 (ease)
position  0: 0; 38: 0.8828125 | 0: 0; 38: -0.65625 | 0: 0; 38: 31.5
rotation  0: 0; 38: 0.1240234375 | 0: 0; 38: -0.10546875 | 0: -0.19921875; 38: 0.19921875
fov       0: 0.21875
AC        0: 0
AD        0: 0
AO        0: 0.5 (ease); 1: 0

scene 2  # tunnel, 60 to 64: still shot low over the water, the pipes start to ripple
AR        0: 0
AH        0: 0 (ease); 4: 1
AM        0: 0.5
AS        0: 0
AK        0: 1
position  0: -1.5 | 0: -1.75 | 0: 40
rotation  0: 0.125 | 0: 0.25 | 0: 0.0625
fov       0: 0.3125
AC        0: 1 (ease); 0.5: 0 (ease); 3.5: 0 (ease); 4: 1
AD        0: 0
AO        0: 0

scene 3  # tunnel, 64 to 92: onwards, the lamps stutter
AR        0: 0
AH        0: 1
AM        0: 0; 4: 0.5 (ease); 8: 0 (ease); 12: 1 (hold); 13: 0; 16: 1.5 (ease); 20: 0.25 (ease);
          24: 2 (hold, ease); 26: 0
AS        0: 0
AK        0: 1
position  0: 1; 28: -1 | 0: -1 (ease); 28: 0.5 (ease) | 0: 40; 28: 76
rotation  0: -0.0625 (ease); 28: 0.125 (ease) | 0: 0.125; 28: -0.25 | 0: 0; 28: 0.125
fov       0: 0.25
AC        0: 0
AD        0: 0
AO        0: 0

scene 4  # tunnel, 92 to 96: a black craft rolls on the axis ahead
AR        0: -2
AH        0: 1 (ease); 4: 0
AM        0: 0
AS        0: 480
AK        0: 2
position  0: 0.5 | 0: 0.25 | 0: 110
rotation  0: 0.0625 | 0: -0.0625 | 0: 0
fov       0: 0.1875
AC        0: 1 (ease); 0.5: 0 (ease); 3.5: 0 (ease); 4: 1
AD        0: 0
AO        0: 0

scene 5  # city, 96 to 124: down the street along +z among the traffic
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: -2
position  0: 0; 28: 0.5 | 0: 3 (ease); 28: 6 (ease) | 0: 20; 28: 76
rotation  0: 0.0625; 28: 0.1875 | 0: 0; 28: 0.125 | 0: 0; 28: -0.0625
fov       0: 0.3125
AC        0: 1 (ease); 2: 0 (ease); 26: 0 (ease); 28: 1
AD        0: 0
AO        0: 0.5 (ease); 1: 0
AT        0: 0
AP        0: 0.25

scene 6  # city, 124 to 168: along the +x street, rising towards the roofs
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: -2
position  0: 20; 44: 100 | 0: 8 (ease); 44: 16 (ease) | 0: 0; 44: 0.5
rotation  0: -0.125; 44: 0 | 0: 1.5625; 44: 1.5625 | 0: 0.125 (ease); 44: -0.125 (ease)
fov       0: 0.34375
AC        0: 1 (ease); 2: 0 (ease); 42: 0 (ease); 44: 1
AD        0: 0
AO        0: 0; 20: 0; 20.5: -0.25 (ease); 21.5: 0 (ease)
AT        0: 0
AP        0: 0.25

scene 7  # tunnel, 168 to 200: following one swaying craft
AR        0: 1
AH        0: 0
AM        0: 0.25
AS        0: 40; 16: 240; 32: 440
AK        0: 1
position  0: 0; 32: 0.5 | 0: 0.5; 32: -0.5 | 0: 0; 32: 100
rotation  0: 0; 32: 0.0625 | 0: 0; 32: 0.0625 | 0: -0.125 (ease); 32: 0.125 (ease)
fov       0: 0.28125
AC        0: 0
AD        0: 0
AO        0: 0

scene 8  # tunnel, 200 to 208: a mirrored pair spirals ahead
AR        0: 2
AH        0: 0
AM        0: 0
AS        0: 200; 8: 328
AK        0: 2
position  0: 0.5; 8: -0.5 | 0: 0; 8: 0.25 | 0: 40; 8: 72
rotation  0: 0; 8: 0.0625 | 0: -0.125; 8: 0.125 | 0: 0.125; 8: -0.125
fov       0: 0.25
AC        0: 0
AD        0: 0
AO        0: 0

scene 9  # tunnel, 208 to 216: the pair starts to glow
AR        0: 3
AH        0: 0
AM        0: 1
AS        0: 320; 8: 448
AK        0: 2
position  0: -1; 8: 1 | 0: -0.5; 8: 0.5 | 0: 70; 8: 102
rotation  0: 0.0625; 8: -0.0625 | 0: 0.25; 8: -0.25 | 0: 0; 8: 0.25
fov       0: 0.25
AC        0: 0
AD        0: 0
AO        0: 0

scene 10  # tunnel, 216 to 224: the glowing pair flies past the camera
AR        0: 3
AH        0: 0
AM        0: 0.5
AS        0: 0; 2: 64; 4: 128; 6: 192; 8: 256
AK        0: 2
position  0: 1.5; 4: 0; 8: -1.5 | 0: -1; 4: 0.5; 8: -0.5 | 0: 28; 4: 32; 8: 36
rotation  0: 0; 4: 0.125; 8: 0 | 0: 3.15625 (ease); 4: 1.5625; 8: 0 (ease) | 0: 0; 4: 0.25; 8: 0
fov       0: 0.28125
AC        0: 0
AD        0: 0
AO        0: 0

scene 11  # tunnel, 224 to 232: chasing the pair, strobing to white
AR        0: 3
AH        0: 0
AM        0: 2
AS        0: 256; 8: 384
AK        0: 2
position  0: 0; 8: 0.5 | 0: 0.25; 8: -0.25 | 0: 56; 8: 88
rotation  0: 0; 8: 0.0625 | 0: 0; 8: -0.0625 | 0: 0; 8: 0.5 (ease)
fov       0: 0.3125
AC        0: 0
AD        0: 0; 4: 0 (ease); 4.5: 0.5 (ease); 5: 0 (ease); 5.5: 0.625 (ease); 6: 0 (ease);
          6.5: 0.75 (ease); 7: 0 (ease); 7.25: 0.875 (ease); 7.5: 0.25 (ease); 7.75: 1 (ease); 8: 1
AO        0: 0

scene 12  # city, 232 to 264: out of the white, high over the -z street
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: -2
position  0: -2; 32: 2 | 0: 24 (ease); 32: 18 (ease) | 0: -120; 32: -40
rotation  0: -0.25; 32: -0.125 | 0: 0; 32: 0.125 | 0: 0.0625; 32: 0
fov       0: 0.3125
AC        28: 0 (ease); 32: 1 (ease)
AD        0: 1 (ease); 0.5: 0 (ease); 1: 0.75 (ease); 1.5: 0 (ease); 2: 0.5 (ease); 2.5: 0 (ease);
          3: 0.375 (ease); 3.5: 0 (ease); 4: 0.25 (ease); 4.5: 0 (ease); 5: 0.125 (ease);
          5.5: 0 (ease); 6: 0.0625 (ease); 6.5: 0 (ease); 8: 0
AO        30: 0; 32: 0.5 (ease)
AT        0: 0
AP        0: 0.25

scene 13  # city, 264 to 296: at street level along the -x street
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: -2
position  0: -30; 32: -90 | 0: 2.5; 32: 3 | 0: 0; 32: 0.5
rotation  0: 0.125; 32: 0.25 | 0: -1.5625; 32: -1.5 | 0: 0; 32: 0
fov       0: 0.28125
AC        0: 1 (ease); 2: 0 (ease)
AD        0: 0
AO        0: 0.5 (ease); 1: 0
AT        0: 0
AP        0: 0.25

scene 14  # city, 296 to 312: the crystals grow, the screen rises over the cover plate
AR        0: 0 (ease)
AS        0: 0 (ease)
AK        0: 0 (ease)
AJ        0: -2; 5: 0 (ease)
AQ        0: 0.099609375
AG        15: 0 (ease); 16: 32
AN        6: 0 (ease); 8: 1; 10: 0.59375 (ease)
AI        0: 0.099609375; 8: 0.019775390625
position  0: -18.75; 16: -17.5 | 0: 1.109375; 16: 1.1875 | 0: -27.25; 16: -26.75
rotation  0: -0.115234375; 16: -0.02587890625 | 0: -0.31640625 (ease); 16: -0.765625 | 0: 0; 16: 0
fov       0: 0.31640625 (ease)
AC        0: 0
AD        0: 0 (ease)
AO        0: -0.5; 0.5: 0 (ease)
AT        0: 0 (ease)
AP        0: 0 (ease)

scene 15  # city, 312 to 328: the screen's second page, circling the plate
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: 0
AQ        0: 1
AG        0: 0.5 (ease); 2: 0
AN        0: 2 (ease); 2: 0 (ease); 8: 0; 10: 1 (ease); 12: 0.25 (ease)
AI        0: 0.0625; 4: 0.015625
position  0: -16.5; 16: -23.5 | 0: 1.5; 16: 2 | 0: -29; 16: -30
rotation  0: -0.078125; 16: -0.15625 | 0: -0.640625 (ease); 16: 0.5 (ease) | 0: 0; 16: 0
fov       0: 0.28125
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0
AP        0: 0.25

scene 16  # city, 328 to 344: page three, the screen dips and the view swings round
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: 0 (ease); 8: -1 (ease); 16: 0 (ease)
AQ        0: 2
AG        0: 0.0625
AN        0: 0.5; 8: 1.5 (ease); 16: 0.5 (ease)
AI        0: 0.03125; 16: 0.125
position  0: -14; 5: -17; 11: -23; 16: -26 | 0: 3; 8: 1.5; 16: 2.5 |
          0: -32; 5: -33.5; 11: -32; 16: -28
rotation  0: -0.1875; 8: -0.0625; 16: -0.125 | 0: -0.65625; 8: 0.125; 16: 0.96875 |
          0: 0; 8: 0.0625; 16: 0
fov       0: 0.3125
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0
AP        0: 0.25

scene 17  # city, 344 to 360: the last page flickers out as the camera pulls back
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: 0
AQ        0: 3
AG        0: 0
AN        0: 0 (ease); 4: 0.5 (ease); 8: 1 (ease); 12: 2 (ease); 14: 4 (ease); 16: 5
AI        0: 0.015625; 16: 0.25 (ease)
position  0: -20.25; 16: -20 | 0: 2; 16: 10 | 0: -34; 16: -56
rotation  0: 0; 16: -0.25 | 0: 0; 16: 0 | 0: 0; 16: 0.0625
fov       0: 0.25
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0
AP        0: 0.25

scene 18  # city, 360 to 391: a flash, then up the +z street as the mood turns
AR        0: 0
AS        0: 0
AK        0: 1
AJ        0: -2
position  0: 0.5; 31: -0.5 | 0: 6; 31: 12 | 0: 40; 31: 120
rotation  0: 0.0625; 31: -0.125 | 0: 0; 31: 0.25 | 0: 0.125; 31: -0.0625
fov       0: 0.3125
AC        0: 0
AD        0: 0.5 (ease); 2: 0 (ease)
AO        0: 0
AT        0: 0; 16: 0 (ease); 24: 0.375 (ease); 28: -0.5 (hold); 31: 0
AP        0: 0.25

scene 19  # city, 391 to 408: behind the craft pair down the z street, first glitches
AR        0: 0
AS        0: -250; 8: -160; 17: -64
AK        0: 1
AJ        0: -2
position  0: 0.5; 8: -0.5; 17: 0.25 | 0: 2.5; 8: 4; 17: 3 | 0: -272; 6: -190; 12: -120; 17: -84
rotation  0: -0.0625; 17: 0 | 0: -0.125; 17: 0.0625 | 0: 0.125; 17: -0.125
fov       0: 0.25
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0; 2: -0.25 (hold); 2.5: 0; 8: 0; 9: -0.5 (hold); 9.5: 0; 16: -1
AP        0: 0.25

scene 20  # city, 408 to 424: ahead of the crafts looking back, the city stutters
AR        0: 0
AS        0: -220; 5: -170; 10: -110; 16: -40
AK        0: 1
AJ        0: -2
position  0: -0.5; 8: 0; 16: 0.5 | 0: 3; 8: 6; 16: 3 | 0: -200; 8: -120; 16: -20
rotation  0: -0.125; 8: -0.25; 16: -0.125 | 0: 3; 8: 3.15625; 16: 3.25 | 0: 0; 8: 0.25; 16: 0
fov       0: 0.28125
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0 (hold); 1: -0.5 (hold); 1.5: 0 (hold); 3: -0.75 (hold); 3.5: 0 (hold); 5: -0.5 (hold);
          5.5: 0 (hold); 7: -1 (hold); 7.5: 0 (hold); 9: -0.5 (hold); 9.5: 0 (hold);
          11: -0.75 (hold); 11.5: 0 (hold); 13: -1
AP        0: 0.25

scene 21  # city, 424 to 440: the pair climbs, the buildings slice on every quarter beat
AR        0: 0.3125
AS        0: -200; 16: -100
AK        0: 1
AJ        0: -2
position  0: 0.75; 8: 0; 16: -0.5 | 0: 1; 8: 8; 16: 14 | 0: -230; 8: -190; 16: -140
rotation  0: 0.25; 8: 0.3125; 16: 0.375 | 0: -0.25; 8: 0; 16: 0.25 | 0: 0; 8: -0.125; 16: 0
fov       0: 0.3125
AC        0: 0
AD        0: 0
AO        0: 0
AT
          0: -1 (hold); 0.25: 0 (hold); 0.5: 0 (hold); 0.75: -0.5 (hold); 1: 0 (hold); 1.25: 0 (hold); 1.5: -0.75 (hold); 1.75: 0 (hold);
          2: -1 (hold); 2.25: 0 (hold); 2.5: -0.5 (hold); 2.75: 0 (hold); 3: 0 (hold); 3.25: -1 (hold); 3.5: 0 (hold); 3.75: -0.25 (hold);
          4: -1 (hold); 4.25: 0 (hold); 4.5: 0 (hold); 4.75: -0.5 (hold); 5: 0 (hold); 5.25: 0 (hold); 5.5: -0.75 (hold); 5.75: 0 (hold);
          6: -1 (hold); 6.25: 0 (hold); 6.5: -0.5 (hold); 6.75: 0 (hold); 7: 0 (hold); 7.25: -1 (hold); 7.5: 0 (hold); 7.75: -0.25 (hold);
          8: -1 (hold); 8.25: 0 (hold); 8.5: 0 (hold); 8.75: -0.5 (hold); 9: 0 (hold); 9.25: 0 (hold); 9.5: -0.75 (hold); 9.75: 0 (hold);
          10: -1 (hold); 10.25: 0 (hold); 10.5: -0.5 (hold); 10.75: 0 (hold); 11: 0 (hold); 11.25: -1 (hold); 11.5: 0 (hold); 11.75: -0.25 (hold);
          12: -1 (hold); 12.25: 0 (hold); 12.5: 0 (hold); 12.75: -0.5 (hold); 13: 0 (hold); 13.25: 0 (hold); 13.5: -0.75 (hold); 13.75: 0 (hold);
          14: -1 (hold); 14.25: 0 (hold); 14.5: -0.5 (hold); 14.75: 0 (hold); 15: 0 (hold); 15.25: 0 (hold); 15.5: 0 (hold); 15.75: 0 (hold)
AP        0: 0.25

scene 22  # city, 440 to 472: the crafts grow as the city fades, the lens closes in
AR        0: 0
AS        0: -180; 32: -20
AK        0: 0
AJ        0: -2
position  0: 0.75; 10: 0.25; 22: -0.25; 32: 0 | 0: 4; 10: 6; 22: 10; 32: 16 |
          0: -150; 10: -110; 22: -50; 32: 0
rotation  0: -0.125; 10: -0.1875; 22: -0.25; 32: -0.375 | 0: 3.53125; 10: 3.25; 22: 3.15625; 32: 3 |
          0: 0; 10: 0.125; 22: -0.125; 32: 0
fov       0: 0.3125; 32: 0.1875 (ease)
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0; 16: 0 (ease); 28: 0.5 (ease); 32: 0.75
AP        0: 0.25; 32: 0.5 (ease)

scene 23  # city, 472 to 488: crane up over the street, fade to black
AR        0: 0
AS        0: -60; 16: -10
AK        0: 0
AJ        0: -2
position  0: 0; 16: 0.5 | 0: 2 (ease); 16: 30 | 0: -30; 16: 0
rotation  0: 0; 16: -0.75 | 0: 3.15625; 16: 3.15625 | 0: 0; 16: 0.25
fov       0: 0.3125
AC        12: 0 (ease); 16: 1 (ease)
AD        0: 0
AO        0: 0
AT        0: 0.75; 16: 1 (ease)
AP        0: 0.5; 16: 1 (ease)

scene 24  # ring, 488 to 504: back at the towers, their windows dark
position  0: -70; 16: -50 | 0: 4; 16: 8 | 0: -70; 16: -50
rotation  0: 0.125; 16: 0.25 | 0: 0.78125; 16: 0.78125 | 0: 0; 16: 0
fov       0: 0.2578125
AC        0: 0
AD        0: 0
AO        0: 0
AT        0: 0
AP        0: 0

scene 25  # ring, 504 to 560: the windows light up, the crafts rise to 50, fade out
position  0: -45; 28: -20; 56: 0 | 0: 8; 28: 20; 56: 70 | 0: -45; 28: -60; 56: -100
rotation  0: 0.125; 28: 0.25; 56: -0.1875 | 0: 0.78125; 28: 0.3125; 56: 0 | 0: 0; 28: -0.0625; 56: 0
fov       0: 0.28125
AC        0: 0; 40: 0 (ease); 52: 1 (ease); 56: 1
AD        0: 0
AO        0: 0
AT        0: 0 (ease); 16: 1 (ease)
AP        0: 0; 12: 0; 56: 50 (ease)

)";

constexpr keys::PackedShow kPacked = keys::packShow(kAuthoredKeys);

// An authoring error stops the build here; the template argument in the
// compiler's message is the line of this file where it was found (run the
// tracks tests for the error's text).
template <int Line>
struct AuthoredKeysErrorAtLine {
  static_assert(Line == 0, "error in the authored keys: see the line number in this type's name");
  static constexpr bool ok = true;
};
static_assert(AuthoredKeysErrorAtLine<kPacked.errorLine == 0 ? 0 : kAuthoredKeysLine + kPacked.errorLine - 1>::ok);
static_assert(kPacked.sceneCount == showdata::kSceneCount && kPacked.trackCount == showdata::kTrackCount,
              "the authored keys must cover all scenes and tracks");

}  // namespace

namespace showdata {

const Track* const trackTable = kPacked.tracks;
const uint32_t* const keyTable = kPacked.keys;
const int32_t keyTableSize = kPacked.keyCount;
const char* const authoredKeys = kAuthoredKeys;
const int32_t authoredKeysLine = kAuthoredKeysLine;

}  // namespace showdata
