#!/usr/bin/env python3
"""Compacts the readable GLSL sources into the stored fragment texts.

Every shaders/<group>/<name>.glsl becomes `extern const char shader_<group>_<name>[]`
in one generated C++ file. Files in deeper folders (shaders/<group>/<folder>/*.glsl)
are parts: a line `#include "<path>"` (path relative to shaders/) is replaced by
that file's text before compaction, so a stored fragment may be written as several
files and a piece shared by two fragments written once. The stored text has no
comments, preprocessor lines (macros, the version line) on lines of their own, all
other code joined on one line with white space removed wherever the grammar allows,
and it ends with a blank line so that fragments joined end to end never run into
each other.
"""
import pathlib
import re
import sys

PUNCT = r"[-+*/%=<>!&|^~?:;,.(){}\[\]]"
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]+"([^"]+)"[ \t]*$', re.M)


def expand_includes(text: str, root: pathlib.Path) -> str:
    """Replaces each `#include "<path>"` line by the file's text, recursively."""
    return INCLUDE.sub(lambda m: expand_includes((root / m.group(1)).read_text(), root), text)


def compact(text: str) -> str:
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    text = re.sub(r"//[^\n]*", "", text)
    out_lines = []
    code = []

    def flush():
        if code:
            joined = re.sub(r"\s+", " ", " ".join(code)).strip()
            # Drop spaces next to punctuation, but never glue two operator
            # characters that would form a different token ("- -" stays).
            joined = re.sub(r" (?=" + PUNCT + ")", "", joined)
            joined = re.sub(r"(?<=" + PUNCT + ") ", "", joined)
            out_lines.append(joined)
            code.clear()

    for line in text.split("\n"):
        s = line.strip()
        if not s:
            continue
        if s.startswith("#"):
            flush()
            out_lines.append(re.sub(r"\s+", " ", s))
        else:
            code.append(s)
    flush()
    return "\n".join(out_lines) + "\n\n"


def check_tokens(name: str, before: str, after: str) -> None:
    # Guard against the compactor gluing tokens: "a - -b" must not become "a--b".
    for bad in ("--", "++"):
        if after.count(bad) != before.count(bad):
            sys.exit(f"{name}: compaction would create '{bad}'; add parentheses in the source")


def main() -> None:
    src_dir = pathlib.Path(sys.argv[1])
    out = pathlib.Path(sys.argv[2])
    parts = [
        "// Generated from shaders/*.glsl by cmake/embed_shaders.py. Do not edit.\n",
    ]
    for path in sorted(src_dir.glob("*/*.glsl")):
        rel = path.relative_to(src_dir).with_suffix("")
        name = "shader_" + "_".join(rel.parts)
        raw = expand_includes(path.read_text(), src_dir)
        stripped = re.sub(r"//[^\n]*", "", re.sub(r"/\*.*?\*/", " ", raw, flags=re.S))
        text = compact(raw)
        check_tokens(str(path), stripped, text)
        parts.append(f'extern const char {name}[] = R"GLSL({text})GLSL";\n')
    out.parent.mkdir(parents=True, exist_ok=True)
    new = "".join(parts)
    if not out.exists() or out.read_text() != new:
        out.write_text(new)


if __name__ == "__main__":
    main()
