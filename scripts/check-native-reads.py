#!/usr/bin/env python3
"""Fails when product code reads a native from a script value raw.

    scripts/check-native-reads.py SOURCE-ROOT

A native found in a page's value (an argument, a property, a callback's
result) may be freed by any script that runs before its last use: the
conversion of another argument, a getter, a handler. The binding layer's
holding reader (zqxJSNativeArg, zqxJSNativeOf in inc/ZQXJSBinding.h) keeps it
alive for the call; the classes' raw lookups (`static T* FooOf(JSObject*)`,
declared in the headers) only serve the classes' binding traits. This check
finds every call of a raw lookup outside its own definition in the sources
under the root (tests, fuzz targets and the build trees excepted, which may look natives
up to inspect them) and prints each as "file:line: ..."; it exits with 1
when there is one.

A page's list is read the same one way: its elements through
zqxJSEachElement, its length alone through zqxJSListLength (both in
js/ZQXJSArgs.cpp, which bound the list and log its refusals once a call).
A direct JS::GetArrayLength anywhere else is found and printed too.

>>> sorted(lookups('class ZQX3DNode {\\n    static ZQX3DNode* NodeOf(JSObject* obj);\\n    static int N(JSObject*);\\n'))
[('ZQX3DNode', 'NodeOf')]
>>> sorted(lookups('struct Foo {\\n  static Foo* ItemOf(JS::HandleValue v);\\n};\\nZQXJS_DEFINE_OF(ZQXBar, BarOf, kBar)\\n'))
[('Foo', 'ItemOf'), ('ZQXBar', 'BarOf')]
>>> raw_calls('ZQX3DNode* ZQX3DNode::NodeOf(JSObject* obj) {\\n', {('ZQX3DNode', 'NodeOf')})
[]
>>> raw_calls('    self->Attach(ZQX3DNode::NodeOf(zqxJSArgValue(args, 0)));\\n', {('ZQX3DNode', 'NodeOf')})
[1]
>>> raw_calls('// NodeOf(x)\\nf("ZQX3DNode::NodeOf(x)");\\nZQXJS_TRAITS(N, ZQXJSOfTraits<N, &ZQX3DNode::NodeOf, H>);\\n',
...           {('ZQX3DNode', 'NodeOf')})
[]
>>> raw_calls('int ZQXUIItem::F() {\\n  return ItemOf(obj) != nullptr;\\n}\\nNode n = NodeOf(json);\\n',
...           {('ZQXUIItem', 'ItemOf'), ('ZQX3DNode', 'NodeOf')})
[2]
>>> raw_lengths('  uint32_t n = 0;\\n  JS::GetArrayLength(cx, arr, &n);\\n')
[2]
>>> raw_lengths('// JS::GetArrayLength(cx, arr, &n)\\nzqxJSListLength(cx, arr, n);\\n')
[]
"""
import os
import re
import sys

# Folders whose files may look natives up raw: tests and fuzz targets
# inspect them.
_SKIPPED = {"tests", "fuzz", ".git"}

_CLASS = re.compile(r"^(?:class|struct)\s+(\w+)[^;]*$", re.MULTILINE)
_DECLARED = re.compile(r"^\s*static\s+[\w:<>]+\s*\*\s*(\w+Of)\s*\(\s*(?:const\s+)?(?:JSObject\s*\*|JS::HandleValue|"
                       r"JS::Value\s*&)", re.MULTILINE)
_DEFINED = re.compile(r"ZQXJS_DEFINE_OF\(\s*(\w+)\s*,\s*(\w+)\s*,")
_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"', re.DOTALL)


def lookups(text):
    """The raw lookups text declares, as (class, name): a static member
    declared in the class last opened before it, or one ZQXJS_DEFINE_OF
    defines."""
    found = set(_DEFINED.findall(text))
    for match in _DECLARED.finditer(text):
        classes = _CLASS.findall(text, 0, match.start())
        if classes:
            found.add((classes[-1], match.group(1)))
    return found


def raw_calls(text, pairs):
    """The lines of text that call one of the lookups pairs: qualified
    (`Class::Name(`) anywhere, unqualified in the class's own code (text
    that defines members of it); definitions (a line that opens
    `Type* Class::Name(`) excepted."""
    text = _NOISE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    patterns = []
    for cls, name in sorted(pairs):
        patterns.append(re.compile(r"\b" + cls + r"::" + name + r"\s*\("))
        if re.search(r"\b" + cls + r"::\w+\s*\(", text):
            patterns.append(re.compile(r"(?<![\w:])" + name + r"\s*\("))
    definition = re.compile(r"^\s*[\w:<>]+\s*\*\s*\w+::\w+\s*\(")
    found = []
    for at, line in enumerate(text.split("\n"), 1):
        if definition.match(line) or re.match(r"^\s*static\s", line):
            continue
        if any(p.search(line) for p in patterns):
            found.append(at)
    return found


# The one file that reads a list's length itself.
_LIST_READER = os.path.join("js", "ZQXJSArgs.cpp")
_LENGTH = re.compile(r"\bJS::GetArrayLength\s*\(")


def raw_lengths(text):
    """The lines of text that read a list's length directly."""
    text = _NOISE.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    return [at for at, line in enumerate(text.split("\n"), 1) if _LENGTH.search(line)]


def _sources(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in _SKIPPED and not d.startswith("build"))
        for name in sorted(files):
            if name.endswith((".cpp", ".h")):
                yield os.path.join(folder, name)


def main(root):
    texts = {}
    for path in _sources(root):
        with open(path, encoding="utf-8", errors="replace") as source:
            texts[path] = source.read()
    names = set()
    for path, text in texts.items():
        names |= lookups(text) if path.endswith(".h") else set(_DEFINED.findall(text))
    bad = 0
    for path, text in texts.items():
        for at in raw_calls(text, names):
            print(f"{path}:{at}: a native read raw from a script value: read it with zqxJSNativeArg or "
                  "zqxJSNativeOf (ZQXJSBinding.h), which hold it for the call")
            bad += 1
        if os.path.relpath(path, root) == _LIST_READER:
            continue
        for at in raw_lengths(text):
            print(f"{path}:{at}: a list's length read directly: read the list with zqxJSEachElement or its "
                  "length with zqxJSListLength (ZQXJSConvert.h), which bound it")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.split(">>>")[0].strip())
    sys.exit(main(sys.argv[1]))
