#!/usr/bin/env python3
"""The symbols an object of the DGN library takes from an object on a higher floor.

  scripts/dgn-links.py [--root CHECKOUT] BUILD_DIR [-v]

Reads the objects the build made under BUILD_DIR/Dgn/source with nm: each
symbol an object uses but does not define, and that an object of a folder on
a higher floor (Dgn/source/Floors.txt) defines, is one arrow up. A static
library links such a symbol only when something else pulls the object in,
so the build alone does not catch it. Exit 1 if there is any (-v: each
symbol). Objects whose source file is gone (moved since the last build) are
left out."""
import collections
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


def load_floors(root):
    import importlib.util
    spec = importlib.util.spec_from_file_location('dgn_includes', os.path.join(HERE, 'dgn-includes.py'))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module.read_floors(root)


def symbols(obj, *flags):
    out = subprocess.run(['nm', '-C'] + list(flags) + [obj], stdout=subprocess.PIPE,
                         universal_newlines=True, check=True).stdout
    return out.splitlines()


def main(args):
    checkout = os.path.join(HERE, '..')
    if args[:1] == ['--root'] and len(args) > 1:
        checkout, args = args[1], args[2:]
    if not args or args[0].startswith('-'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build, verbose = args[0], '-v' in args[1:]
    source_root = os.path.normpath(os.path.join(checkout, 'Dgn', 'source'))
    floor_of = {folder: i for i, (_, _, folders) in enumerate(load_floors(source_root)) for folder in folders}
    objects = {}
    for folder, _, names in os.walk(os.path.join(build, 'Dgn', 'source')):
        for name in names:
            path = os.path.join(folder, name)
            if not name.endswith('.cpp.o') or '.dir' + os.sep not in path:
                continue
            rel = path.split('.dir' + os.sep, 1)[1][:-2].replace(os.sep, '/')
            area = rel.split('/')[0]
            if area in floor_of and os.path.isfile(os.path.join(source_root, rel)):
                objects[rel] = path
    if not objects:
        print('no objects of the library under %s: build it first' % build, file=sys.stderr)
        return 2
    defined = {}
    for rel, path in objects.items():
        for line in symbols(path, '--defined-only', '-g'):
            parts = line.split(' ', 2)
            # Strong definitions only: an inline function or a template
            # instance (weak) is made by every object that uses it.
            if len(parts) == 3 and parts[1] in 'TDBR':
                defined.setdefault(parts[2], rel)
    up = collections.defaultdict(set)
    for rel, path in objects.items():
        mine = floor_of[rel.split('/')[0]]
        for line in symbols(path, '-u'):
            name = line.strip().split(None, 1)[-1]
            owner = defined.get(name)
            if owner and floor_of[owner.split('/')[0]] > mine:
                up[(rel, owner)].add(name)
    print('%d symbols taken from a floor above, by %d objects' %
          (sum(len(v) for v in up.values()), len({a for a, _ in up})))
    for (user, owner), names in sorted(up.items()):
        print('  %s -> %s: %d' % (user, owner, len(names)))
        if verbose:
            for name in sorted(names):
                print('    ' + name)
    return 1 if up else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
