#!/usr/bin/env python3
"""Translates the show's programs to GLSL ES 3.00 for the web edition.

usage: translate_programs.py PROGRAM_SOURCES GLSLANG SPIRV_CROSS OUT_JSON

PROGRAM_SOURCES (the build's program_sources) writes each program as the one
text the GL is handed; glslang compiles it to SPIR-V for OpenGL and
SPIRV-Cross writes it back as GLSL ES 3.00 with high precision by default.
OUT_JSON gets {"programs": [{"program": K, "key": KEY, "glsl": TEXT}, ...]}, and
the folder glsl_es/ beside it each TEXT as program_K.frag (for the GL tests).
Any program that does not translate fails the build with the tools' messages.
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def run(command, what):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(f"translate_programs: {what} failed:\n{result.stdout}{result.stderr}\n")
        sys.exit(1)


OUTPUT = re.compile(r"^layout\(location = (\d+)\) out (highp )?(\w+) (\w+)(?:\[(\d+)\])?;$", re.M)


def private_outputs(text):
    """GLSL ES 3.00 indexes fragment outputs only by constants, and the
    programs pick a component or a target by a loop counter: each output is
    written through a private variable of its name, copied out as main ends."""
    outputs = OUTPUT.findall(text)
    if not outputs:
        return text
    for taken in ["body"] + [name + "_out" for _, _, _, name, _ in outputs]:
        if re.search(rf"\b{taken}\b", text):
            raise ValueError(f"the program already names {taken}")
    copies = []
    for location, precision, kind, name, count in outputs:
        size = f"[{count}]" if count else ""
        declaration = f"layout(location = {location}) out {precision}{kind} {name}{size};"
        text = text.replace(declaration, f"layout(location = {location}) out {precision}{kind} {name}_out{size};\n"
                                         f"{precision}{kind} {name}{size};", 1)
        if count:
            copies += [f"    {name}_out[{k}] = {name}[{k}];" for k in range(int(count))]
        else:
            copies.append(f"    {name}_out = {name};")
    if len(re.findall(r"^void main\(\)$", text, flags=re.M)) != 1:
        raise ValueError("no single main()")
    text = re.sub(r"^void main\(\)$", "void body()", text, flags=re.M)
    return text + "\nvoid main()\n{\n    body();\n" + "\n".join(copies) + "\n}\n"


# GL_CLAMP with linear filtering, which the per-frame targets sample with and
# WebGL lacks: the coordinate clamped to [0, 1], and the four texels of the
# bilinear footprint, those outside the texture being the border colour 0.
CLAMPED_TEXTURE = """
highp vec4 clampedTexel(highp sampler2D t, ivec2 p, ivec2 size)
{
    return (any(lessThan(p, ivec2(0))) || any(greaterThanEqual(p, size))) ? vec4(0.0) : texelFetch(t, p, 0);
}

highp vec4 clampedTexture(highp sampler2D t, highp vec2 s)
{
    ivec2 size = textureSize(t, 0);
    highp vec2 u = clamp(s, 0.0, 1.0) * vec2(size) - 0.5;
    highp vec2 i = floor(u);
    highp vec2 f = u - i;
    ivec2 p = ivec2(i);
    return mix(mix(clampedTexel(t, p, size), clampedTexel(t, p + ivec2(1, 0), size), f.x),
               mix(clampedTexel(t, p + ivec2(0, 1), size), clampedTexel(t, p + ivec2(1, 1), size), f.x), f.y);
}
"""


def clamped_samplers(text, samplers):
    """Samplers V[k] of `samplers` read through clampedTexture."""
    if not samplers:
        return text
    for taken in ("clampedTexel", "clampedTexture"):
        if re.search(rf"\b{taken}\b", text):
            raise ValueError(f"the program already names {taken}")
    for k in samplers:
        text = text.replace(f"texture(V[{k}], ", f"clampedTexture(V[{k}], ")
    if re.search(r"\btexture\w*\(V\[(" + "|".join(str(k) for k in samplers) + r")\]", text):
        raise ValueError("a clamped sampler is read by another texture function")
    # The helpers stand after the declarations, before the first function.
    at = re.search(r"^\w[\w ]* \w+\(.*\)$", text, flags=re.M)
    if not at:
        raise ValueError("no function")
    return text[:at.start()] + CLAMPED_TEXTURE.lstrip("\n") + "\n" + text[at.start():]


def main():
    if len(sys.argv) != 5:
        sys.stderr.write(__doc__)
        return 2
    sources, glslang, cross, out_json = sys.argv[1:]
    programs = []
    with tempfile.TemporaryDirectory() as work:
        run([sources, work], "writing the program texts")
        with open(os.path.join(work, "programs.txt")) as listing:
            entries = [line.split() for line in listing if line.strip()]
        for number, key, clamped in entries:
            frag = os.path.join(work, f"program_{number}.frag")
            spv = os.path.join(work, f"program_{number}.spv")
            es = os.path.join(work, f"program_{number}.es")
            # OpenGL SPIR-V keeps plain uniforms; their locations and bindings
            # are assigned here and not written into the GLSL ES text.
            run([glslang, "-G", "--auto-map-locations", "--auto-map-bindings", "-S", "frag", "-o", spv, frag],
                f"program {number}: glslang")
            run([cross, "--es", "--version", "300", "--remove-unused-variables", spv, "--output", es],
                f"program {number}: SPIRV-Cross")
            with open(es) as f:
                text = f.read()
            try:
                text = private_outputs(text)
                text = clamped_samplers(text, [] if clamped == "-" else [int(k) for k in clamped.split(",")])
            except ValueError as e:
                sys.stderr.write(f"translate_programs: program {number}: {e}\n")
                return 1
            # Every value at high precision, as on the desktop.
            text, n = re.subn(r"^precision mediump float;$", "precision highp float;", text, flags=re.M)
            if "precision highp float;" not in text:
                sys.stderr.write(f"translate_programs: program {number}: no default float precision\n")
                return 1
            if "mediump" in text or "lowp" in text:
                sys.stderr.write(f"translate_programs: program {number}: a value below high precision\n")
                return 1
            programs.append({"program": int(number), "key": key, "glsl": text})
    files = os.path.join(os.path.dirname(os.path.abspath(out_json)), "glsl_es")
    os.makedirs(files, exist_ok=True)
    for p in programs:
        with open(os.path.join(files, f"program_{p['program']}.frag"), "w") as f:
            f.write(p["glsl"])
    with open(out_json + ".tmp", "w") as f:
        json.dump({"programs": programs}, f, separators=(",", ":"))
    os.replace(out_json + ".tmp", out_json)
    print(f"translate_programs: {len(programs)} programs translated to GLSL ES 3.00")
    return 0


if __name__ == "__main__":
    sys.exit(main())
