#!/usr/bin/env python3
"""Fails when a test file has a `using namespace` at file scope.

    scripts/check-using-directives.py FOLDER...

A folder's test files are compiled in groups, one translation unit a group,
so a directive at file scope reaches every later file of the group: a name
clash or a different overload pick would then depend on which files happen
to share a group. The same holds inside an anonymous namespace, which is
one namespace for the whole translation unit. A directive belongs inside
the file's own named namespace (or a function or class); names used
outside it are qualified.

Checks every .cpp and .h under the folders; prints each offending line as
"file:line: ..." and exits with 1 when there is one.

>>> offending('using namespace a;\\nnamespace f_test {\\nusing namespace b;\\n}\\n')
[1]
>>> offending('namespace {\\nusing namespace a;\\n}\\nvoid f() { using namespace c; }\\n')
[2]
>>> offending('namespace x::y {\\nusing namespace a;\\n}\\nstruct S {\\n};\\nusing namespace d;\\n')
[6]
>>> offending('// using namespace a;\\n/* {\\nusing namespace b; */ const char* s = "{";\\nusing namespace c;\\n')
[4]
>>> offending('int n = 1\\'000; char c = \\'{\\'; auto r = R"x({)x";\\nusing namespace a;\\n')
[2]
>>> offending('#define OPEN {\\nextern "C" {\\nusing namespace a;\\n}\\nnamespace fs = std::filesystem;\\n')
[3]
"""
import os
import re
import sys

_TOKEN = re.compile(r"""
    (?P<directive>^[ \t]*\#(?:\\\n|[^\n])*)
  | (?P<space>\n|[ \t\r\f\v]+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?[0-9](?:'?[0-9A-Za-z_.]|[eEpP][+-])*)
  | (?P<word>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<other>.)
""", re.VERBOSE | re.DOTALL | re.MULTILINE)

# What an open brace opened.
_NAMED, _FILE_WIDE, _BODY = "named", "file-wide", "body"


def offending(text):
    """The lines of text's `using namespace` directives at file scope."""
    tokens = []  # (text, line) of the code's tokens
    line = 1
    for match in _TOKEN.finditer(text):
        kind = match.lastgroup
        value = match.group(kind)
        if kind not in ("space", "comment", "directive"):
            tokens.append((value, line))
        line += value.count("\n")
    found = []
    scopes = []
    for index, (value, at) in enumerate(tokens):
        following = [t for t, _ in tokens[index + 1:index + 3]]
        if value == "{":
            scopes.append(_opened(tokens, index))
        elif value == "}":
            if scopes:
                scopes.pop()
        elif value == "using" and following[:1] == ["namespace"]:
            if all(scope == _FILE_WIDE for scope in scopes):
                found.append(at)
    return found


def _opened(tokens, brace):
    """What the brace at tokens[brace] opens: a named namespace, a scope
    as wide as the file (an anonymous namespace, an extern "C" block) or a
    body (a function, a class, an initialiser)."""
    index = brace - 1
    name = False
    while index >= 0 and (re.match(r"[A-Za-z_]", tokens[index][0]) or tokens[index][0] == "::"
                          or tokens[index][0] == ":"):
        if tokens[index][0] == "namespace":
            return _NAMED if name else _FILE_WIDE
        name = name or tokens[index][0] not in (":", "::", "inline")
        index -= 1
    if index >= 1 and tokens[index][0] == '"C"' and tokens[index - 1][0] == "extern":
        return _FILE_WIDE
    return _BODY


def main(folders):
    bad = 0
    for folder in folders:
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith((".cpp", ".h")):
                    continue
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as source:
                    for at in offending(source.read()):
                        print(f"{path}:{at}: `using namespace` at file scope reaches the other files "
                              "of its test group: put it in the file's own namespace or qualify the names")
                        bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__.split(">>>")[0].strip())
    sys.exit(main(sys.argv[1:]))
