#!/usr/bin/env python3
"""Sorts each target's sources into unity groups that cannot change meaning.

Usage: unity-groups.py <ctags> <max sources a group> <listing> <include dir>...
The listing has a line "<target>|<source>" for each source of each target.
Prints "<target>|<group>|<source>" for each source compiled in a group; a
source not printed compiles alone.

In one unity file, what a source declares at file scope (in an anonymous
namespace, static, a using-declaration, a macro) is seen by every source
after it, and so is a using-directive or a macro of a header it includes.
A header the group parses first inside a later source sees all of that too.
So two sources share a group only when:
- neither's file-scope names occur anywhere in the other or in the project
  headers it includes (a clash would be an error or, worse, another
  overload chosen in silence);
- a macro of a header one of them includes alone occurs nowhere in the other;
- the using-directives of each, with those of its headers, are the same.
The names come from ctags; if ctags cannot read the sources, each compiles
alone.
"""
import json
import os
import re
import subprocess
import sys

# A name after "." or "->" or a qualifier cannot be found by plain lookup.
TOKEN = re.compile(rb"(?<![A-Za-z0-9_])(?<!\.)(?<!->)(?<![A-Za-z0-9_]::)[A-Za-z_][A-Za-z0-9_]*")
NOISE = re.compile(rb'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
INCLUDE = re.compile(rb'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
DIRECTIVE = re.compile(rb"^[ \t]*using[ \t]+namespace[ \t]+([A-Za-z0-9_:]+)[ \t]*;", re.M)
MACRO = re.compile(rb"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)", re.M)
# File-scope names ctags does not tag: using-declarations, namespace aliases.
DECLARATION = re.compile(rb"^using[ \t]+(?:typename[ \t]+)?[A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*)[ \t]*;"
                         rb"|^namespace[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*=", re.M)
CALLED_MACRO = re.compile(r"^[A-Z][A-Z0-9_]*$")
KINDS = {"function", "prototype", "variable", "externvar", "class", "struct", "union",
         "enum", "enumerator", "typedef", "alias", "macro"}


def tokens(text):
    return set(TOKEN.findall(NOISE.sub(b" ", text)))


def file_scope_names(ctags, sources):
    names = {s: set() for s in sources}
    out = subprocess.run(
        [ctags, "--output-format=json", "--fields=+sZK", "--c++-kinds=+px",
         "--extras=-q", "--language-force=C++", "-L", "-", "-o", "-"],
        input="\n".join(sources).encode(), check=True, capture_output=True).stdout
    for line in out.splitlines():
        tag = json.loads(line)
        path, kind = tag.get("path"), tag.get("kind")
        if tag.get("_type") != "tag" or path not in names or kind not in KINDS:
            continue
        # Every enumerator counts: an unscoped enum's values live where the
        # enum does, and telling the kinds apart is not worth the risk.
        if kind != "enumerator" and tag.get("scope") and tag.get("scopeKind") != "namespace":
            continue
        # ctags reads a macro called at file scope (a test case) as a
        # function without a type.
        if kind == "function" and "typeref" not in tag and CALLED_MACRO.match(tag["name"]):
            continue
        names[path].add(tag["name"].encode())
    return names


class Headers:
    """The project headers a file includes, read once each."""

    def __init__(self, include_dirs):
        self.dirs = include_dirs
        self.seen = {}
        self.words = {}

    def read(self, path):
        if path not in self.seen:
            with open(path, "rb") as f:
                text = f.read()
            self.seen[path] = (text, [p for p in (self.find(path, i) for i in INCLUDE.findall(text)) if p])
        return self.seen[path]

    def find(self, includer, name):
        name = name.decode()
        for d in [os.path.dirname(includer)] + self.dirs:
            p = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(p):
                return p
        return None  # a generated or system header

    def tokens(self, path):
        if path not in self.words:
            self.words[path] = tokens(self.read(path)[0])
        return self.words[path]

    def macros(self, paths):
        found = set()
        for h in paths:
            found |= set(MACRO.findall(self.read(h)[0]))
        return found

    def closure(self, path):
        todo, found = list(self.read(path)[1]), set()
        while todo:
            h = todo.pop()
            if h not in found:
                found.add(h)
                todo.extend(self.read(h)[1])
        return found


class Unit:
    """A group of sources, in the order the unity file includes them."""

    def __init__(self, headers, path, own):
        text = headers.read(path)[0]
        self.sources = [path]
        self.headers = headers.closure(path)
        self.tokens = tokens(text)
        directives = set(DIRECTIVE.findall(text))
        for h in self.headers:
            directives |= set(DIRECTIVE.findall(headers.read(h)[0]))
        self.directives = frozenset(directives)
        self.own = set(own) | set(MACRO.findall(text))
        for m in DECLARATION.findall(text):
            self.own.add(m[0] or m[1])

    def fits(self, headers, later, limit):
        if self.directives != later.directives or len(self.sources) + len(later.sources) > limit:
            return False
        # The later source and the headers first parsed inside it see all
        # this group declared, and the macros of the headers it has alone.
        seen = set(later.tokens)
        for h in later.headers - self.headers:
            seen |= headers.tokens(h)
        if (self.own | headers.macros(self.headers - later.headers)) & seen:
            return False
        # The other way only through templates instantiated at the end of the
        # file, which may find later functions by their arguments' namespace.
        return not (later.own & self.tokens)

    def take(self, later):
        self.sources += later.sources
        self.headers |= later.headers
        self.tokens |= later.tokens
        self.own |= later.own


def group(headers, names, sources, limit):
    groups = []
    for s in sources:
        unit = Unit(headers, s, names[s])
        for g in groups:
            if g.fits(headers, unit, limit):
                g.take(unit)
                break
        else:
            groups.append(unit)
    return [g.sources for g in groups]


def main():
    ctags, limit, listing = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    include_dirs = sys.argv[4:]
    targets = {}
    with open(listing) as f:
        for line in f.read().splitlines():
            target, source = line.split("|", 1)
            targets.setdefault(target, []).append(source)
    every = sorted({s for sources in targets.values() for s in sources})
    try:
        names = file_scope_names(ctags, every)
    except (OSError, subprocess.CalledProcessError, ValueError):
        return  # each source compiles alone
    headers = Headers(include_dirs)
    for target, sources in targets.items():
        n = 0
        for g in group(headers, names, sources, limit):
            if len(g) > 1:
                for s in g:
                    print("%s|%d|%s" % (target, n, s))
                n += 1


if __name__ == "__main__":
    main()
