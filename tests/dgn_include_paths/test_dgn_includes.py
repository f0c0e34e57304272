#!/usr/bin/env python3
"""scripts/dgn-includes.py on checkouts of a few files made here."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'dgn-includes.py')

# A checkout in miniature: two areas, a platform header, a test and a
# converter file, a test reaching a header by a relative path, and a build
# tree whose copies must stay as they are.
TREE = {
    'Dgn/source/elements/DgElement.h': '#pragma once\n#include "OdString.h"\n#include "DgElementId.h"\n',
    'Dgn/source/elements/DgElement.cpp': '#include "DgElement.h"\n#include <vector>\n#include "DgDatabase.h"\n',
    'Dgn/source/elements/DgElementClasses.def': 'ROW(a)\n',
    'Dgn/source/storage/DgElementId.h': '#pragma once\n',
    'Dgn/source/database/DgDatabase.h': '#pragma once\n#  include  "DgElement.h"  // the element base\n'
                                        '#include "DgElementClasses.def"\n',
    'Dgn/source/database/DgDatabase.cpp': '#include "DgDatabase.h"\r\n#include "database/DgDatabase.h"\r\n',
    'platform/rx/OdString.h': '#pragma once\n',
    'tests/dgn_x/XTest.cpp': '#include "DgDatabase.h"\n#include "../../Dgn/source/storage/DgElementId.h"\n'
                             '#include "gtest/gtest.h"\n',
    'converter/Uses.cpp': '#include "Uses.h"\n#include "DgElement.h"\n',
    'converter/Uses.h': '#pragma once\n',
    'build/CMakeCache.txt': '',
    'build/gen/Copy.cpp': '#include "DgElement.h"\n',
}

REWRITTEN = {
    'Dgn/source/elements/DgElement.h': '#pragma once\n#include "OdString.h"\n#include "storage/DgElementId.h"\n',
    'Dgn/source/elements/DgElement.cpp': '#include "elements/DgElement.h"\n#include <vector>\n'
                                         '#include "database/DgDatabase.h"\n',
    'Dgn/source/database/DgDatabase.h': '#pragma once\n#  include  "elements/DgElement.h"  // the element base\n'
                                        '#include "elements/DgElementClasses.def"\n',
    'Dgn/source/database/DgDatabase.cpp': '#include "database/DgDatabase.h"\r\n#include "database/DgDatabase.h"\r\n',
    'tests/dgn_x/XTest.cpp': '#include "database/DgDatabase.h"\n#include "storage/DgElementId.h"\n'
                             '#include "gtest/gtest.h"\n',
    'converter/Uses.cpp': '#include "Uses.h"\n#include "elements/DgElement.h"\n',
}


class Checkout:
    def __init__(self, files):
        self.dir = tempfile.mkdtemp(prefix='dgn-includes-')
        for path, text in files.items():
            self.write(path, text)

    def path(self, rel):
        return os.path.join(self.dir, rel)

    def write(self, rel, text):
        os.makedirs(os.path.dirname(self.path(rel)), exist_ok=True)
        with open(self.path(rel), 'w', newline='') as f:
            f.write(text)

    def read(self, rel):
        with open(self.path(rel), newline='') as f:
            return f.read()

    def snapshot(self):
        found = {}
        for folder, _, names in os.walk(self.dir):
            for name in names:
                rel = os.path.relpath(os.path.join(folder, name), self.dir).replace(os.sep, '/')
                found[rel] = self.read(rel)
        return found

    def run(self, *args):
        done = subprocess.run([sys.executable, SCRIPT, '--root', self.dir] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        return done.returncode, done.stdout + done.stderr

    def remove(self):
        shutil.rmtree(self.dir)


class Rewrite(unittest.TestCase):
    def setUp(self):
        self.tree = Checkout(TREE)
        self.addCleanup(self.tree.remove)

    def test_every_dgn_include_becomes_its_path_and_nothing_else_changes(self):
        status, out = self.tree.run('rewrite')
        self.assertEqual(status, 0, out)
        expected = dict(TREE, **REWRITTEN)
        self.assertEqual(self.tree.snapshot(), expected)
        self.assertIn('rewrote 9 includes in 6 files', out)

    def test_a_second_run_changes_nothing(self):
        self.assertEqual(self.tree.run('rewrite')[0], 0)
        once = self.tree.snapshot()
        status, out = self.tree.run('rewrite')
        self.assertEqual(status, 0, out)
        self.assertIn('rewrote 0 includes in 0 files', out)
        self.assertEqual(self.tree.snapshot(), once)

    def test_check_lists_pending_files_without_writing_them(self):
        status, out = self.tree.run('rewrite', '--check')
        self.assertEqual(status, 1, out)
        self.assertEqual(self.tree.snapshot(), TREE)
        for rel in REWRITTEN:
            self.assertIn(rel, out.splitlines())
        self.assertEqual(self.tree.run('rewrite')[0], 0)
        self.assertEqual(self.tree.run('rewrite', '--check')[0], 0)

    def test_a_header_moved_after_a_rewrite_is_found_in_its_new_folder(self):
        self.assertEqual(self.tree.run('rewrite')[0], 0)
        os.makedirs(self.tree.path('Dgn/source/record'))
        os.rename(self.tree.path('Dgn/source/storage/DgElementId.h'), self.tree.path('Dgn/source/record/DgElementId.h'))
        status, out = self.tree.run('rewrite')
        self.assertEqual(status, 0, out)
        self.assertIn('rewrote 2 includes in 2 files', out)
        self.assertIn('#include "record/DgElementId.h"\n', self.tree.read('Dgn/source/elements/DgElement.h'))
        self.assertIn('#include "record/DgElementId.h"\n', self.tree.read('tests/dgn_x/XTest.cpp'))

    def test_a_name_used_twice_is_refused_and_listed(self):
        cases = [
            ('Dgn/source/storage/DgElement.h', 'DgElement.h: elements/DgElement.h storage/DgElement.h'),
            ('tests/dgn_x/DgDatabase.h', 'DgDatabase.h: database/DgDatabase.h tests/dgn_x/DgDatabase.h'),
        ]
        for extra, listed in cases:
            with self.subTest(extra=extra):
                tree = Checkout(dict(TREE, **{extra: '#pragma once\n'}))
                self.addCleanup(tree.remove)
                before = tree.snapshot()
                for command in (['rewrite'], ['rewrite', '--check'], ['floors']):
                    status, out = tree.run(*command)
                    self.assertEqual(status, 1, out)
                    self.assertIn(listed, out)
                status, out = tree.run('names')
                self.assertEqual(status, 1, out)
                self.assertIn(listed.replace(':', ''), out)
                self.assertEqual(tree.snapshot(), before)


class Classes(unittest.TestCase):
    def test_a_class_defined_in_two_headers_is_listed(self):
        cases = [
            # (second header, its text, listed)
            ('Dgn/source/database/DgLink2.h', 'class OdDgLink : public OdDgNode\n{\n};\n', 'database/DgLink2.h:1'),
            ('platform/db/OdDbLink.h', 'struct OdDgLink\n{\n};\n', 'platform/db/OdDbLink.h:1'),
            ('converter/Link.h', 'class OdDgLink final : public A, public B {\n', 'converter/Link.h:1'),
        ]
        for extra, text, listed in cases:
            with self.subTest(extra=extra):
                tree = Checkout(dict(TREE, **{'Dgn/source/elements/DgLink.h': '#pragma once\nclass OdDgLink\n{\n};\n',
                                              extra: text}))
                self.addCleanup(tree.remove)
                status, out = tree.run('classes')
                self.assertEqual(status, 1, out)
                line = out.strip()
                self.assertTrue(line.startswith('OdDgLink '), out)
                self.assertEqual(sorted(line.split()[1:]), sorted(['elements/DgLink.h:2', listed]))

    def test_declarations_nested_definitions_and_one_definition_pass(self):
        tree = Checkout(dict(TREE, **{
            'Dgn/source/elements/DgLink.h': '#pragma once\nclass OdDgLink\n{\n  struct Cache;\n};\n',
            'Dgn/source/database/DgLinkCache.h': 'class OdDgLink;\nstruct OdDgLink::Cache\n{\n};\n',
            'converter/Uses2.h': 'class OdDgLink;  // used by pointer only\n',
        }))
        self.addCleanup(tree.remove)
        status, out = tree.run('classes')
        self.assertEqual(status, 0, out)
        self.assertEqual(out.strip(), '')


class Floors(unittest.TestCase):
    def test_arrows_knots_and_upward_includes_with_their_lines(self):
        tree = Checkout({
            'Dgn/source/record/DgRecord.h': '#pragma once\n\n#include "elements/DgElement.h"\n',
            'Dgn/source/record/DgRecord.cpp': '#include "record/DgRecord.h"\n',
            'Dgn/source/elements/DgElement.h': '#pragma once\n#include "DgRecord.h"\n',
            'Dgn/source/text/DgText.h': '#pragma once\n#include "elements/DgElement.h"\n'
                                        '#include "record/DgRecord.h"\n',
            'Dgn/source/extra/DgExtra.h': '#pragma once\n',
            'Dgn/source/Floors.txt': '# floor library folders\n'
                                     'record   vt_r  record\n'
                                     'core     vt_x  elements  # the base\n'
                                     'kinds    vt_x  text\n'
                                     'services vt_s  drawing\n'
                                     'module   vt_s  module\n',
        })
        self.addCleanup(tree.remove)
        status, out = tree.run('floors', '-v')
        self.assertEqual(status, 0, out)
        lines = out.splitlines()
        self.assertIn('  elements:    record 1', lines)
        self.assertIn('  extra:       -', lines)
        self.assertIn('  text:        elements 1, record 1', lines)
        # record and elements reach each other, so only they make one library.
        self.assertIn('libraries whose arrows only point down, bottom first: 3', lines)
        self.assertIn('  elements record', lines)
        self.assertLess(lines.index('  elements record'), lines.index('  text'))
        self.assertIn('areas not in the floor table: extra', lines)
        self.assertIn('arrows up the floors (record -> core -> kinds -> services -> module): 1 include lines', lines)
        self.assertIn('  record (record) -> elements (core): 1', lines)
        # Floors that name one library are built as one; the list shows which.
        self.assertIn('libraries of the floors, bottom first: vt_r (record) <- vt_x (core kinds)'
                      ' <- vt_s (services module)', lines)
        self.assertIn('    record/DgRecord.h:3 elements/DgElement.h', lines)


LINKS = os.path.join(os.path.dirname(SCRIPT), 'dgn-links.py')


class Links(unittest.TestCase):
    """The link check on libraries compiled from a small tree: a function of
    a lower floor that calls one of a higher floor is found, a call down is
    not, and an object the library no longer holds does not count."""

    def build(self, sources, stale=None):
        tree = Checkout(dict(sources, **{
            'Dgn/source/Floors.txt': 'core  vt_c  elements\nkinds vt_k  text\n'}))
        self.addCleanup(tree.remove)
        objects = {'vt_c': [], 'vt_k': []}
        for rel in sources:
            folder, name = rel.split('/')[-2:]
            obj = tree.path('build/Dgn/source/CMakeFiles/%s.dir/%s/%s.o' %
                            ('vt_c' if folder == 'elements' else 'vt_k', folder, name))
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            subprocess.run(['c++', '-c', tree.path(rel), '-o', obj], check=True)
            objects['vt_c' if folder == 'elements' else 'vt_k'].append(obj)
        if stale:
            # An object of an older build, left beside the library's.
            tree.write('old/Old.cpp', stale)
            obj = tree.path('build/Dgn/source/CMakeFiles/vt_old.dir/elements/Base.cpp.o')
            os.makedirs(os.path.dirname(obj), exist_ok=True)
            subprocess.run(['c++', '-c', tree.path('old/Old.cpp'), '-o', obj], check=True)
        for library, objs in objects.items():
            subprocess.run(['ar', 'rcs', tree.path('build/Dgn/source/lib%s.a' % library)] + objs, check=True)
        done = subprocess.run([sys.executable, LINKS, '--root', tree.dir, tree.path('build'), '-v'],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        return done.returncode, done.stdout + done.stderr

    def test_a_call_up_the_floors_is_listed_with_its_symbol(self):
        status, out = self.build({
            'Dgn/source/elements/Base.cpp': 'int textWidth(int);\nint baseWidth(int n) { return textWidth(n); }\n',
            'Dgn/source/text/Text.cpp': 'int textWidth(int n) { return 2 * n; }\n',
        })
        self.assertEqual(status, 1, out)
        self.assertIn('1 symbols taken from a floor above, by 1 objects', out)
        self.assertIn('Base.cpp.o (vt_c) -> Text.cpp.o (vt_k): 1', out)
        self.assertIn('textWidth(int)', out)

    def test_calls_down_the_floors_pass_and_old_objects_are_not_read(self):
        status, out = self.build({
            'Dgn/source/elements/Base.cpp': 'int baseWidth(int n) { return n + 1; }\n',
            'Dgn/source/text/Text.cpp': 'int baseWidth(int);\nint textWidth(int n) { return baseWidth(n); }\n',
        }, stale='int textWidth(int);\nint baseWidth(int n) { return textWidth(n); }\n')
        self.assertEqual(status, 0, out)
        self.assertIn('0 symbols taken from a floor above, by 0 objects', out)

    def test_a_library_not_built_is_an_error(self):
        tree = Checkout({'Dgn/source/Floors.txt': 'core vt_c elements\n', 'build/Dgn/source/x.txt': ''})
        self.addCleanup(tree.remove)
        done = subprocess.run([sys.executable, LINKS, '--root', tree.dir, tree.path('build')],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        self.assertEqual(done.returncode, 2, done.stdout + done.stderr)
        self.assertIn('no library vt_c', done.stderr)


if __name__ == '__main__':
    unittest.main()
