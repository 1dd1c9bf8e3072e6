#!/usr/bin/env python3
"""Fails when product code reads a native from a script value raw.

    scripts/check-native-reads.py SOURCE-ROOT

A native found in a page's value (an argument, a property, a callback's
result) may be freed by any script that runs before its last use: the
conversion of another argument, a getter, a handler. The binding layer's
holding reader (zqxJSNativeArg, zqxJSNativeOf in inc/ZQXJSBinding.h) keeps it
alive for the call; the classes' raw lookups (`static T* FooOf(JSObject*)`,
declared in the headers, and `From…` alike) only serve the classes' binding
traits. The lookups are private with the traits as friend, so the compiler
refuses a call from other code (tests/script/raw-forms shows it); what it
cannot see is a call inside the class's own code. This check finds every call of a raw lookup outside its
own definition in the sources under the root (tests, fuzz targets and the
build trees excepted) and prints each as "file:line: ..."; it exits with 1
when there is one.

The other raw forms are found the same way: the raw reader a lookup is
written with (`ZQXJSLookup<C>::Of<T>(obj, clasp)`, private to class C, and
`ZQXJSRawNative`, private to the binding layer; the old generic names
`zqxJSNative<T>`, `zqxJSGetNative` too) outside the binding layer's own
files (js/, inc/ZQXJSBinding.h, inc/ZQXJSOwned.h), and
a lookup handed over as a function pointer and called through it
(`pages.lpPageOf(obj)`). Each may stand only inside the definition of a
raw lookup (a function the traits name) or of a collector hook (an object
moved or finalized: no page value reaches it). A call is found however it
is written: split across lines, or after a character literal (`'"'`).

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
>>> raw_calls('  auto* c = ZQXJSDataChannel::\\n      FromObject(obj);\\n', {('ZQXJSDataChannel', 'FromObject')})
[1]
>>> raw_calls("  if (c == '\\"') return;\\n  Foo::ItemOf(obj)->Run();\\n", {('Foo', 'ItemOf')})
[2]
>>> raw_calls('size_t Moved(JSObject* obj, JSObject*) {\\n  if (auto* n = Foo::ItemOf(obj)) n->p = obj;\\n}\\n',
...           {('Foo', 'ItemOf')})
[]
>>> sorted(lookups('class ZQXJSDataChannel {\\n    static ZQXJSDataChannel* FromObject(JSObject* obj);\\n'))
[('ZQXJSDataChannel', 'FromObject')]
>>> generic_reads('int F(JSObject* o) {\\n  auto* a = zqxJSNative<Audio>(\\n      o, kClass);\\n  return a != 0;\\n}\\n')
[2]
>>> generic_reads('namespace {\\nT* T::ItemOf(JSObject* obj) {\\n  return zqxJSNative<T>(obj, kClass);\\n}\\n}\\n')
[]
>>> generic_reads('void G(JSObject* o) { if (zqxJSGetNative(o, kC)) f(); }\\n')
[1]
>>> generic_reads('void Foo::Run() {\\n  if (auto* f = ZQXJSLookup<Foo>::Of<Foo>(\\n      lpObj, kFoo)) f->Go();\\n}\\n')
[2]
>>> generic_reads('Foo* Foo::FooOf(JSObject* obj) {\\n  return ZQXJSLookup<Foo>::Of<Foo>(obj, kFoo);\\n}\\n')
[]
>>> generic_reads('int H(JSObject* o) { return ZQXJSRawNative :: Of<E>(o, kG) != 0; }\\n')
[1]
>>> pointer_reads('  if (ZQXUIPage* page = pages.lpPageOf(obj)) self->SetPage(page);\\n  p->lpItemOf (o);\\n')
[1, 2]
>>> pointer_reads('  ZQXUIPage* (*lpPageOf)(JSObject* obj);\\n  access.lpPageOf = PageOf;\\n')
[]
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
_DECLARED = re.compile(r"^\s*static\s+[\w:<>]+\s*\*\s*(\w+Of|From\w*)\s*\(\s*(?:const\s+)?(?:JSObject\s*\*|JS::HandleValue|"
                       r"JS::Value\s*&)", re.MULTILINE)
_DEFINED = re.compile(r"ZQXJS_DEFINE_OF\(\s*(\w+)\s*,\s*(\w+)\s*,")
_NOISE = re.compile(r"""//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|'(?:\\.|[^'\\\n])+'""", re.DOTALL)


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


def _quiet(text):
    """text with its comments and literals blanked, its lines kept."""
    return _NOISE.sub(lambda m: "\n" * m.group(0).count("\n"), text)


# Where a raw read may stand: the definition of a raw lookup, or a
# collector hook (an object moved or finalized), which no page value reaches.
_HOOKS = re.compile(r"(?:Moved|Finalize|Trace)$")
_SCOPE = re.compile(r"^\s*(?:(?:template\s*<[^>]*>\s*)?(?:class|struct|union|enum)\b|namespace\b|extern\s)")


def _functions(text):
    """For each offset of the quiet text, the name of the outermost function
    whose body holds it ("" outside any): a list of (start, end, name)."""
    spans, stack, boundary = [], [], 0
    for at, c in enumerate(text):
        if c == ";" and not any(kind == "function" for kind, _, _ in stack):
            boundary = at + 1
        elif c == "{":
            header = text[boundary:at]
            inside = any(kind == "function" for kind, _, _ in stack)
            if not inside and "(" in header and not _SCOPE.match(header):
                names = re.findall(r"(\w+)\s*\(", header)
                stack.append(("function", at, names[0] if names else ""))
            else:
                stack.append(("block", at, ""))
            boundary = at + 1
        elif c == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "function":
                    spans.append((start, at, name))
            boundary = at + 1
    return spans


def _allowed(spans, at, names):
    for start, end, name in spans:
        if start < at < end:
            return name in names or name.endswith("Of") or bool(_HOOKS.search(name))
    return False


def _line(text, at):
    return text.count("\n", 0, at) + 1


def raw_calls(text, pairs):
    """The lines of text that call one of the lookups pairs: qualified
    (`Class::Name(`) anywhere, unqualified in the class's own code (text
    that defines members of it); definitions (`Type* Class::Name(`), and
    calls inside a lookup's or a collector hook's definition, excepted."""
    text = _quiet(text)
    patterns = []
    for cls, name in sorted(pairs):
        patterns.append(re.compile(r"\b" + cls + r"\s*::\s*" + name + r"\s*\("))
        if re.search(r"\b" + cls + r"::\w+\s*\(", text):
            patterns.append(re.compile(r"(?<![\w:])" + name + r"\s*\("))
    definition = re.compile(r"^\s*[\w:<>]+\s*\*\s*\w+::\w+\s*\(")
    spans = _functions(text)
    lines = text.split("\n")
    found = set()
    for pattern in patterns:
        for match in pattern.finditer(text):
            at = _line(text, match.start())
            line = lines[at - 1]
            if definition.match(line) or re.match(r"^\s*static\s", line):
                continue
            if _allowed(spans, match.start(), {name for _, name in pairs}):
                continue
            found.add(at)
    return sorted(found)


_GENERIC = re.compile(r"\b(?:ZQXJSLookup\s*<|ZQXJSRawNative\s*::|zqxJSNative\s*<|zqxJSGetNative\s*\()")


def generic_reads(text, lookups=frozenset()):
    """The lines of text that read a native with a raw reader outside a
    lookup's or a collector hook's definition."""
    text = _quiet(text)
    spans = _functions(text)
    return sorted({_line(text, m.start()) for m in _GENERIC.finditer(text) if not _allowed(spans, m.start(), lookups)})


_THROUGH = re.compile(r"(?:\.|->)\s*(lp\w*Of)\s*\(")


def pointer_reads(text):
    """The lines of text that call a lookup handed over as a function pointer."""
    text = _quiet(text)
    return sorted({_line(text, m.start()) for m in _THROUGH.finditer(text)})


# The binding layer's own files, where the raw reader lives.
_BINDING_FILES = {os.path.join("inc", "ZQXJSBinding.h"), os.path.join("inc", "ZQXJSOwned.h")}

# The one file that reads a list's length itself.
_LIST_READER = os.path.join("js", "ZQXJSArgs.cpp")
_LENGTH = re.compile(r"\bJS::GetArrayLength\s*\(")


def raw_lengths(text):
    """The lines of text that read a list's length directly."""
    text = _quiet(text)
    return sorted({_line(text, m.start()) for m in _LENGTH.finditer(text)})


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
    lookup_names = {name for _, name in names}
    bad = 0
    for path, text in texts.items():
        where = os.path.relpath(path, root)
        raw = raw_calls(text, names) + pointer_reads(text)
        if not where.startswith("js" + os.sep) and where not in _BINDING_FILES:
            raw += generic_reads(text, lookup_names)
        for at in sorted(set(raw)):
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
