#!/usr/bin/env python3
"""The include graph of the DGN library's headers.

  scripts/dgn-includes.py cycles            header cycles, largest first (exit 1 if any)
  scripts/dgn-includes.py closure H [-v]    how many headers H brings in, from which areas
  scripts/dgn-includes.py names             header names used twice (exit 1 if any)
  scripts/dgn-includes.py classes           classes defined in two headers of the library, the
                                            platform or the converter (exit 1 if any)
  scripts/dgn-includes.py rewrite [--check] every include of a DGN header, anywhere in the
                                            checkout, written as its path below Dgn/source
                                            (--check: only list what would change, exit 1 if any)
  scripts/dgn-includes.py floors [-v]       which areas each area includes, the knots among
                                            them, and the arrows that point up the floor table
                                            (-v: each such include as file:line)

  --root DIR (before the command) works on another checkout.

The library's only include directory is Dgn/source, so an include names its
header by path (`elements/DgElement.h`), also beside it in the same folder:
a file moved to another folder then needs no include of its neighbours kept
short. Which path a name stands for is taken from the tree the script runs
on, so it can be run again after headers moved; it refuses while two headers
share a name, because a short include could then mean either.
"""
import os
import re
import sys

HEADER_ENDINGS = ('.h', '.hpp', '.def', '.inc')
SOURCE_ENDINGS = HEADER_ENDINGS + ('.c', '.cc', '.cpp', '.cxx')
INCLUDE = re.compile(r'^(\s*#\s*include\s*")([^"]+)(")')

# The floors the library is being layered into, bottom first; an area may
# include its own floor and those below it. Areas not named here are listed
# as unplaced by `floors`.
FLOORS = [
    ('record', ['record']),
    ('core', ['database', 'elements', 'registry', 'storage', 'tables', 'xml']),
    ('kinds', ['cells', 'dimensions', 'extensions', 'geometry', 'levels', 'lights',
               'linestyles', 'linkages', 'models', 'references', 'remapping', 'rsc', 'symbology',
               'text']),
    ('services', ['cloning', 'compaction', 'drawing', 'hosting']),
    # The lists of every kind (class registration, the module's start-up):
    # the one place allowed to name them all.
    ('module', ['module']),
]


class Tree:
    def __init__(self, checkout):
        self.checkout = os.path.normpath(os.path.abspath(checkout))
        self.root = os.path.join(self.checkout, 'Dgn', 'source')
        self.areas = sorted(d for d in os.listdir(self.root) if os.path.isdir(os.path.join(self.root, d)))
        self.by_name = {}
        for source in self.library_sources():
            if source.endswith(HEADER_ENDINGS):
                self.by_name.setdefault(os.path.basename(source), []).append(source)

    def rel(self, path):
        return os.path.relpath(path, self.root if self.inside(path) else self.checkout).replace(os.sep, '/')

    def inside(self, path):
        return path.startswith(self.root + os.sep)

    def library_sources(self):
        for area in self.areas:
            for folder, dirs, names in os.walk(os.path.join(self.root, area)):
                dirs.sort()
                for name in sorted(names):
                    if name.endswith(SOURCE_ENDINGS):
                        yield os.path.join(folder, name)

    def checkout_sources(self):
        # Build trees (a CMakeCache.txt marks them) hold copies and generated
        # files that are not ours to edit; dot folders are tools' own.
        for folder, dirs, names in os.walk(self.checkout):
            if folder != self.checkout and 'CMakeCache.txt' in names:
                dirs[:] = []
                continue
            dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != '__pycache__')
            for name in sorted(names):
                if name.endswith(SOURCE_ENDINGS):
                    yield os.path.join(folder, name)

    def shared_names(self):
        """DGN header names used twice, also by a header elsewhere in the
        checkout: a short include of the name could mean either."""
        found = {k: list(v) for k, v in self.by_name.items()}
        for source in self.checkout_sources():
            name = os.path.basename(source)
            if name in found and not self.inside(source):
                found[name].append(source)
        return {k: v for k, v in found.items() if len(v) > 1}

    def target(self, source, name):
        """The DGN header an include names, or None for any other header.

        As the compiler does, a file beside the including one comes first, so
        another library's header of the same name is left to it; then the
        path below Dgn/source; then the name alone, which is how a short
        include or one whose header has since moved is found."""
        beside = os.path.normpath(os.path.join(os.path.dirname(source), name))
        if os.path.isfile(beside):
            return beside if self.inside(beside) else None
        below = os.path.normpath(os.path.join(self.root, name))
        if self.inside(below) and os.path.isfile(below):
            return below
        found = self.by_name.get(os.path.basename(name), [])
        return found[0] if len(found) == 1 else None

    def includes(self, source):
        """(line number, start, end, DGN header) for each include of a DGN header."""
        with open(source, encoding='utf-8', errors='surrogateescape', newline='') as f:
            lines = f.read().splitlines(keepends=True)
        found = []
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if m:
                header = self.target(source, m.group(2))
                if header:
                    found.append((number, m.start(2), m.end(2), header))
        return lines, found

    def graph(self):
        return {s: [h for _, _, _, h in self.includes(s)[1]] for s in self.library_sources()}


def refuse_shared_names(tree):
    twice = tree.shared_names()
    if twice:
        print('header names used twice (rename one of each before including by path):', file=sys.stderr)
        for name, paths in sorted(twice.items()):
            print('  %s: %s' % (name, ' '.join(tree.rel(p) for p in paths)), file=sys.stderr)
    return bool(twice)


def rewrite(tree, check):
    if refuse_shared_names(tree):
        return 1
    changed_files, changed_lines = [], 0
    for source in tree.checkout_sources():
        lines, found = tree.includes(source)
        edits = 0
        for number, start, end, header in found:
            line = lines[number - 1]
            wanted = tree.rel(header)
            if line[start:end] != wanted:
                lines[number - 1] = line[:start] + wanted + line[end:]
                edits += 1
        if not edits:
            continue
        changed_files.append(os.path.relpath(source, tree.checkout))
        changed_lines += edits
        if check:
            continue
        # Written beside and renamed over, so an interrupted run leaves each
        # file either as it was or whole.
        temporary = source + '.dgn-includes'
        with open(temporary, 'w', encoding='utf-8', errors='surrogateescape', newline='') as f:
            f.write(''.join(lines))
        os.chmod(temporary, os.stat(source).st_mode)
        os.replace(temporary, source)
    if check:
        for name in changed_files:
            print(name)
    print('%s %d includes in %d files' % ('would rewrite' if check else 'rewrote', changed_lines,
                                         len(changed_files)))
    return 1 if check and changed_files else 0


def components(nodes, edges):
    """Strongly connected components (Tarjan's, without recursion), each
    listed after every component it reaches: the bottom comes first."""
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for root in nodes:
        if root in index:
            continue
        work = [(root, 0)]
        while work:
            node, i = work.pop()
            if i == 0:
                index[node] = low[node] = len(index)
                stack.append(node)
                on_stack.add(node)
            nexts = edges.get(node, [])
            if i < len(nexts):
                work.append((node, i + 1))
                nxt = nexts[i]
                if nxt not in index:
                    work.append((nxt, 0))
                elif nxt in on_stack:
                    low[node] = min(low[node], index[nxt])
                continue
            if low[node] == index[node]:
                members = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    members.append(member)
                    if member == node:
                        break
                found.append(members)
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
    return found


def cycles(edges):
    found = [p for p in components(list(edges), edges) if len(p) > 1 or p[0] in edges.get(p[0], [])]
    return sorted(found, key=len, reverse=True)


def closure(edges, start):
    seen, stack = set(), [start]
    while stack:
        for nxt in edges.get(stack.pop(), []):
            if nxt not in seen:
                seen.add(nxt)
                stack.append(nxt)
    seen.discard(start)
    return seen


def floors(tree, verbose):
    area_of = lambda path: tree.rel(path).split('/')[0]
    arrows = {}  # (from area, to area) -> [(file, line, header)]
    for source in tree.library_sources():
        for number, _, _, header in tree.includes(source)[1]:
            a, b = area_of(source), area_of(header)
            if a != b:
                arrows.setdefault((a, b), []).append((tree.rel(source), number, tree.rel(header)))
    print('area: the areas it includes (include lines)')
    for area in tree.areas:
        outs = sorted((b, len(v)) for (a, b), v in arrows.items() if a == area)
        print('  %-12s %s' % (area + ':', ', '.join('%s %d' % o for o in outs) or '-'))

    edges = {a: sorted(b for (x, b) in arrows if x == a) for a in tree.areas}
    libraries = components(tree.areas, edges)
    print('libraries whose arrows only point down, bottom first: %d' % len(libraries))
    for library in libraries:
        print('  ' + ' '.join(sorted(library)))

    floor_of = {a: i for i, (_, areas) in enumerate(FLOORS) for a in areas}
    unplaced = [a for a in tree.areas if a not in floor_of]
    if unplaced:
        print('areas not in the floor table: ' + ' '.join(unplaced))
    up = sorted((k, v) for k, v in arrows.items()
                if k[0] in floor_of and k[1] in floor_of and floor_of[k[1]] > floor_of[k[0]])
    print('arrows up the floors (%s): %d include lines' % (' -> '.join(f for f, _ in FLOORS),
                                                          sum(len(v) for _, v in up)))
    for (a, b), lines in up:
        print('  %s (%s) -> %s (%s): %d' % (a, FLOORS[floor_of[a]][0], b, FLOORS[floor_of[b]][0], len(lines)))
        if verbose:
            for source, number, header in lines:
                print('    %s:%d %s' % (source, number, header))
    return 0


CLASS_DEFINITION = re.compile(r'^(?:class|struct)\s+([A-Za-z_]\w*)(?!\w|\s*::)(?:\s+final)?\s*(?::[^;{]*)?(?:\{.*)?$')


def classes_defined_twice(tree):
    """Classes of global scope defined in two headers of the library, the
    platform or the converter: a program holding both has one of them, and
    whichever inline members it keeps may not match the layout in hand."""
    found = {}
    for folder in ('Dgn/source', 'platform', 'converter'):
        top = os.path.join(tree.checkout, folder)
        for base, dirs, names in os.walk(top):
            dirs[:] = sorted(d for d in dirs if not os.path.exists(os.path.join(base, d, 'CMakeCache.txt')))
            for name in sorted(names):
                if not name.endswith('.h'):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding='utf-8', errors='surrogateescape') as f:
                    for number, line in enumerate(f, 1):
                        m = CLASS_DEFINITION.match(line.rstrip('\n'))
                        if m:
                            found.setdefault(m.group(1), []).append('%s:%d' % (tree.rel(path), number))
    return {k: v for k, v in found.items() if len(v) > 1}


def main(args):
    checkout = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    if args[:1] == ['--root'] and len(args) > 1:
        checkout, args = args[1], args[2:]
    tree = Tree(checkout)
    if args[:1] == ['rewrite']:
        return rewrite(tree, '--check' in args[1:])
    if args[:1] == ['floors']:
        if refuse_shared_names(tree):
            return 1
        return floors(tree, '-v' in args[1:])
    if args[:1] == ['names']:
        twice = tree.shared_names()
        for name, paths in sorted(twice.items()):
            print(name, ' '.join(tree.rel(p) for p in paths))
        return 1 if twice else 0
    if args[:1] == ['classes']:
        twice = classes_defined_twice(tree)
        for name, places in sorted(twice.items()):
            print(name, ' '.join(places))
        return 1 if twice else 0
    edges = tree.graph()
    if args[:1] == ['cycles']:
        found = cycles(edges)
        print('cycles: %d, largest: %d headers' % (len(found), len(found[0]) if found else 0))
        for cycle in found:
            print('  ' + ' '.join(sorted(tree.rel(p) for p in cycle)))
        return 1 if found else 0
    if args[:1] == ['closure'] and len(args) > 1:
        for name in [a for a in args[1:] if a != '-v']:
            headers = sorted(tree.rel(p) for p in closure(edges, os.path.join(tree.root, name)) if p.endswith('.h'))
            areas = sorted({h.split('/')[0] for h in headers})
            print('%s: %d headers from %d areas (%s)' % (name, len(headers), len(areas), ' '.join(areas)))
            if '-v' in args:
                print('\n'.join('  ' + h for h in headers))
        return 0
    print(__doc__.strip())
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
