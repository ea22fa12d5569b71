// stage_view.h: pictures of the linear stages for the developer tools.
//
// The scene, lens and composite stages leave linear, unbounded colour in a
// render target. To be looked at, such a target is drawn through the scene's
// own grade program with no fade and no slide, which leaves the grade's tone
// curve and display encoding alone: the tools show exactly the curve the
// show applies, from the one place it is written.
#pragma once
#include <cstdint>

namespace stage_view {

// Draws attachment 0 of render target `target` through the grade
// program of `scene`'s pass list into a scratch RGBA32F framebuffer of the
// target's size, so that each fragment reads one texel centre and nothing is
// resampled. Uploads Y (that size), aI = time and zero to every animated
// uniform the grade uses (its fades and slide), and no track. Returns the
// scratch framebuffer's name; its attachment 0 holds the encoded picture
// until the next call. Like a pass it leaves its program, framebuffer and
// viewport bound; it restores the active texture unit, the texture of unit 0
// and the values of the grade's animated uniforms. Needs the programs built
// and the render targets created.
uint32_t drawThroughGrade(int target, int scene, float time);

}  // namespace stage_view
