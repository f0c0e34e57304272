#!/usr/bin/env python3
"""The include graph of the DGN library's headers.

  scripts/dgn-includes.py cycles            header cycles, largest first (exit 1 if any)
  scripts/dgn-includes.py closure H [-v]    how many headers H brings in, from which areas
  scripts/dgn-includes.py names             header names used twice (exit 1 if any)

A quoted include is resolved as the compiler does: beside the including file
first, then through the area folders in the order of the include path.
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'Dgn', 'source')
ROOT = os.path.normpath(ROOT)
AREAS = sorted(os.path.join(ROOT, d) for d in os.listdir(ROOT) if os.path.isdir(os.path.join(ROOT, d)))
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def sources():
    for area in AREAS:
        for folder, _, names in os.walk(area):
            for name in names:
                if name.endswith(('.h', '.cpp', '.def')):
                    yield os.path.join(folder, name)


def resolve(source, name):
    for folder in [os.path.dirname(source)] + AREAS:
        path = os.path.normpath(os.path.join(folder, name))
        if os.path.isfile(path):
            return path
    return None


def graph():
    edges = {}
    for source in sources():
        with open(source, errors='replace') as f:
            found = (resolve(source, m.group(1)) for m in map(INCLUDE.match, f) if m)
            edges[source] = [p for p in found if p]
    return edges


def closure(edges, start):
    seen, stack = set(), [start]
    while stack:
        for nxt in edges.get(stack.pop(), []):
            if nxt not in seen:
                seen.add(nxt)
                stack.append(nxt)
    seen.discard(start)
    return seen


def cycles(edges):
    # Tarjan's strongly connected components, without recursion.
    index, low, on_stack, stack, found = {}, {}, set(), [], []
    for root in edges:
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
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1 or node in edges.get(node, []):
                    found.append(part)
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
    return sorted(found, key=len, reverse=True)


def main(args):
    rel = lambda p: os.path.relpath(p, ROOT)
    edges = graph()
    if args[:1] == ['cycles']:
        found = cycles(edges)
        print('cycles: %d, largest: %d headers' % (len(found), len(found[0]) if found else 0))
        for part in found:
            print('  ' + ' '.join(sorted(rel(p) for p in part)))
        return 1 if found else 0
    if args[:1] == ['closure'] and len(args) > 1:
        for name in [a for a in args[1:] if a != '-v']:
            headers = sorted(rel(p) for p in closure(edges, os.path.join(ROOT, name)) if p.endswith('.h'))
            areas = sorted({h.split(os.sep)[0] for h in headers})
            print('%s: %d headers from %d areas (%s)' % (name, len(headers), len(areas), ' '.join(areas)))
            if '-v' in args:
                print('\n'.join('  ' + h for h in headers))
        return 0
    if args[:1] == ['names']:
        by_name = {}
        for source in edges:
            if source.endswith('.h'):
                by_name.setdefault(os.path.basename(source), []).append(rel(source))
        twice = {k: v for k, v in by_name.items() if len(v) > 1}
        for name, paths in sorted(twice.items()):
            print(name, ' '.join(paths))
        return 1 if twice else 0
    print(__doc__.strip())
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
