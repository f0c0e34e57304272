#!/usr/bin/env python3
"""The symbols a floor of the DGN library takes from a floor above it.

  scripts/dgn-links.py [--root CHECKOUT] BUILD_DIR [-v]

Reads the static libraries the build made for the floors (Dgn/source/Floors.txt
names each floor's library; lib<name>.a anywhere below BUILD_DIR/Dgn/source)
with nm: each symbol an object of one library uses and an object of the
library of a higher floor defines is one arrow up. A static library links
such a symbol as long as something else pulls the object in, so the build
alone does not catch it. The archives hold just what the build made of
today's sources, whatever older objects the build folder still keeps.
Floors that share a library are one library here; the include tool
(dgn-includes.py floors) looks inside it. Exit 1 if there is any arrow
(-v: each symbol), 2 if a library is missing."""
import collections
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load_floors(root):
    # The include tool reads the floor table; its file name is no module name.
    import runpy
    return runpy.run_path(os.path.join(HERE, 'dgn-includes.py'))['read_floors'](root)


def archive_symbols(path, *flags):
    """(member, symbol line) for each line nm prints of the archive."""
    out = subprocess.run(['nm', '-C', '-A'] + list(flags) + [path], stdout=subprocess.PIPE,
                         universal_newlines=True, check=True).stdout
    prefix = path + ':'
    for line in out.splitlines():
        # archive:member:value type name (the value blank for undefined ones)
        if line.startswith(prefix):
            member, _, rest = line[len(prefix):].partition(':')
            yield member, rest.strip()


def main(args):
    checkout = os.path.join(HERE, '..')
    if args[:1] == ['--root'] and len(args) > 1:
        checkout, args = args[1], args[2:]
    if not args or args[0].startswith('-'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, verbose = args[0], '-v' in args[1:]
    floors = load_floors(os.path.join(checkout, 'Dgn', 'source'))
    libraries = []  # bottom first, each once
    for _, library, _ in floors:
        if library not in libraries:
            libraries.append(library)
    found = {}
    for folder, _, names in os.walk(os.path.join(build, 'Dgn', 'source')):
        for library in libraries:
            if 'lib%s.a' % library in names:
                found.setdefault(library, os.path.join(folder, 'lib%s.a' % library))
    missing = [library for library in libraries if library not in found]
    if missing:
        print('no library %s under %s: build it first' % (' '.join(missing), build), file=sys.stderr)
        return 2
    defined = {}
    for library in libraries:
        for member, rest in archive_symbols(found[library], '--defined-only', '-g'):
            parts = rest.split(' ', 2)
            # Strong definitions only: an inline function or a template
            # instance (weak) is made by every object that uses it.
            if len(parts) == 3 and parts[1] in 'TDBR':
                defined.setdefault(parts[2], (library, member))
    up = collections.defaultdict(set)
    for level, library in enumerate(libraries):
        for member, rest in archive_symbols(found[library], '-u'):
            name = rest.split(None, 1)[-1]
            owner = defined.get(name)
            if owner and libraries.index(owner[0]) > level:
                up[(library, member, owner[0], owner[1])].add(name)
    print('%d symbols taken from a floor above, by %d objects' %
          (sum(len(v) for v in up.values()), len({k[:2] for k in up})))
    for (library, member, owner_library, owner_member), names in sorted(up.items()):
        print('  %s (%s) -> %s (%s): %d' % (member, library, owner_member, owner_library, len(names)))
        if verbose:
            for name in sorted(names):
                print('    ' + name)
    return 1 if up else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
