"""The tree's documents stay short enough to read and sit where the code is.

The rules, as the tree keeps them:
  - docs/ARCHITECTURE.md, the one-page map, has at most 150 lines;
  - every README.md under src, bench, programs, scripts, tests, fuzz and docs
    has at most 80 lines (detail that belongs to a subfolder goes into the
    subfolder's own README);
  - every library folder of src/ (a folder below src/ with a CMakeLists.txt
    and sources in it) has a README.md in itself or in an ancestor up to its
    top folder src/<top>; src/README.md does not count;
  - bench, programs, scripts, tests and fuzz each have a README.md.

Run with QV_SOURCE_ROOT naming the tree (default: the tree this file is in).
"""

import os
import tempfile
import unittest

MAP = os.path.join('docs', 'ARCHITECTURE.md')
MAP_LINES = 150
README_LINES = 80
README_AREAS = ('src', 'bench', 'programs', 'scripts', 'tests', 'fuzz', 'docs')
TOP_FOLDERS_WITH_README = ('bench', 'programs', 'scripts', 'tests', 'fuzz')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.c')


def line_count(path):
    with open(path, 'rb') as f:
        return len(f.read().splitlines())


def is_library_folder(folder, names):
    return 'CMakeLists.txt' in names and any(n.endswith(SOURCE_SUFFIXES) for n in names)


def has_readme_up_to_top(root, rel):
    """rel is a folder below src/ ('gnss/drivers/other'); looks there and up to src/<top>."""
    parts = rel.split('/')
    while parts:
        if os.path.isfile(os.path.join(root, 'src', *parts, 'README.md')):
            return True
        parts.pop()
    return False


def faults(root):
    found = []
    map_path = os.path.join(root, MAP)
    if not os.path.isfile(map_path):
        found.append(f'{MAP}: missing')
    elif line_count(map_path) > MAP_LINES:
        found.append(f'{MAP}: {line_count(map_path)} lines, at most {MAP_LINES}')

    for area in README_AREAS:
        for folder, dirs, names in os.walk(os.path.join(root, area)):
            dirs.sort()
            if 'README.md' in names:
                path = os.path.join(folder, 'README.md')
                n = line_count(path)
                if n > README_LINES:
                    found.append(f'{os.path.relpath(path, root)}: {n} lines, at most {README_LINES}')

    src = os.path.join(root, 'src')
    for folder, dirs, names in os.walk(src):
        dirs.sort()
        rel = os.path.relpath(folder, src).replace(os.sep, '/')
        if rel != '.' and is_library_folder(folder, names) and not has_readme_up_to_top(root, rel):
            found.append(f'src/{rel}: a library folder with no README.md in it or above it up to src/{rel.split("/")[0]}')

    for top in TOP_FOLDERS_WITH_README:
        if os.path.isdir(os.path.join(root, top)) and not os.path.isfile(os.path.join(root, top, 'README.md')):
            found.append(f'{top}: no README.md')
    return found


class TreeTest(unittest.TestCase):
    maxDiff = None

    def test_tree_keeps_the_rules(self):
        root = os.environ.get('QV_SOURCE_ROOT') or os.path.join(os.path.dirname(__file__), '..', '..')
        self.assertEqual(faults(os.path.abspath(root)), [])


def write(root, rel, lines=1, text='x'):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(''.join(f'{text}\n' for _ in range(lines)))


class CheckTest(unittest.TestCase):
    """The check on small trees: one that keeps every rule, then one fault each."""

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = self.tmp.name
        write(self.root, MAP, MAP_LINES)
        for top in TOP_FOLDERS_WITH_README:
            write(self.root, f'{top}/README.md', 3)
        write(self.root, 'src/job/README.md', README_LINES)
        write(self.root, 'src/job/CMakeLists.txt')
        write(self.root, 'src/job/Job.cpp')
        # Covered by its top folder's README.
        write(self.root, 'src/job/points/db/CMakeLists.txt')
        write(self.root, 'src/job/points/db/Table.h')
        # src/onboard holds only library folders, each with its own README.
        write(self.root, 'src/onboard/scan/CMakeLists.txt')
        write(self.root, 'src/onboard/scan/README.md')
        write(self.root, 'src/onboard/scan/Scan.cpp')

    def tearDown(self):
        self.tmp.cleanup()

    def test_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(faults(self.root), [])

    def test_each_fault_is_found(self):
        cases = [
            ('map one line too long', lambda r: write(r, MAP, MAP_LINES + 1), MAP),
            ('map missing', lambda r: os.remove(os.path.join(r, MAP)), MAP),
            ('folder README one line too long',
             lambda r: write(r, 'src/job/README.md', README_LINES + 1), 'src/job/README.md'),
            ('README of a tests fixture folder too long',
             lambda r: write(r, 'tests/data/rawfile/README.md', README_LINES + 1),
             'tests/data/rawfile/README.md'),
            ('README of docs too long', lambda r: write(r, 'docs/README.md', README_LINES + 1), 'docs/README.md'),
            ('library folder with no README above it',
             lambda r: (write(r, 'src/frame/CMakeLists.txt'), write(r, 'src/frame/ToolBar.h')), 'src/frame'),
            ('README beside src does not cover a top folder',
             lambda r: (write(r, 'src/README.md'), write(r, 'src/messages/CMakeLists.txt'),
                        write(r, 'src/messages/Messages.cpp')), 'src/messages'),
            ('README of a sibling does not cover',
             lambda r: (write(r, 'src/onboard/gnss/CMakeLists.txt'), write(r, 'src/onboard/gnss/Gnss.cpp')),
             'src/onboard/gnss'),
            ('programs without README', lambda r: os.remove(os.path.join(r, 'programs', 'README.md')), 'programs'),
        ]
        for name, spoil, named in cases:
            with self.subTest(name):
                self.tearDown()
                self.setUp()
                spoil(self.root)
                found = faults(self.root)
                self.assertEqual(len(found), 1, found)
                self.assertTrue(found[0].startswith(named + ':'), found)

    def test_last_line_without_newline_counts(self):
        write(self.root, 'src/job/README.md', README_LINES)
        with open(os.path.join(self.root, 'src/job/README.md'), 'a') as f:
            f.write('one more line without its newline')
        self.assertEqual(len(faults(self.root)), 1)


if __name__ == '__main__':
    unittest.main()
