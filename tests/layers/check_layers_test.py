"""Cases of scripts/check-layers on small trees made for each fault."""

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

_path = os.environ.get('QV_CHECK_LAYERS') or os.path.join(
    os.path.dirname(__file__), '..', '..', 'scripts', 'check-layers')
_loader = importlib.machinery.SourceFileLoader('check_layers', _path)
_spec = importlib.util.spec_from_loader('check_layers', _loader)
check_layers = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_layers)

TABLE = """\
low     base            :
mid     mid mid2        : low
frame   frame       : low
top     top             : mid frame
app     app app/*       : *
"""

# folder -> (CMake DEPS, {file: [included headers]})
TREE = {
    'base': ('', {'B.h': [], 'B.cpp': ['base/B.h', 'B.h']}),
    'mid': ('qv_base', {'M.h': ['base/B.h']}),
    'mid2': ('qv_base', {'N.h': []}),
    'top': ('qv_mid qv_frame', {'T.h': [], 'T.cpp': ['mid/M.h', 'base/B.h', 'frame/F.h']}),
    'frame': ('qv_base', {'F.h': ['base/B.h']}),
    'app': ('qv_top qv_frame', {'A.h': [], 'A.cpp': ['top/T.h', 'frame/F.h']}),
}


def target(folder):
    return 'qv_' + folder.replace('/', '_')


def make_tree(root, table=TABLE, tree=TREE):
    src = os.path.join(root, 'src')
    os.makedirs(src)
    with open(os.path.join(src, 'layers.txt'), 'w') as f:
        f.write(table)
    for folder, (deps, files) in tree.items():
        d = os.path.join(src, folder)
        os.makedirs(d, exist_ok=True)
        sources = ' '.join(files)
        with open(os.path.join(d, 'CMakeLists.txt'), 'w') as f:
            f.write(f'qv_library({target(folder)} SOURCES {sources}\n    DEPS {deps} Qt6::Core)\n')
        for name, headers in files.items():
            with open(os.path.join(d, name), 'w') as f:
                f.write('#pragma once\n#include <QString>\n')
                # A header given as <...> is written in that form.
                f.writelines(f'#include {h}\n' if h.startswith('<') else f'#include "{h}"\n'
                             for h in headers)


def with_change(folder, deps=None, add=None):
    """The base tree with one folder's links or includes changed."""
    tree = {k: (v[0], {n: list(h) for n, h in v[1].items()}) for k, v in TREE.items()}
    old_deps, files = tree.get(folder, ('', {}))
    for name, headers in (add or {}).items():
        files.setdefault(name, []).extend(headers)
    tree[folder] = (old_deps if deps is None else deps, files)
    return tree


class CheckLayers(unittest.TestCase):
    def run_check(self, table=TABLE, tree=TREE):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, table, tree)
            return check_layers.check(root)

    def test_the_base_tree_is_clean(self):
        self.assertEqual(self.run_check(), [])

    def test_each_fault_is_named_with_its_file(self):
        cases = [
            ('upward include',
             with_change('base', add={'B.cpp': ['mid/M.h']}),
             ['upward include: base (low) includes mid (mid):', '    base/B.cpp -> mid/M.h']),
            ('upward include in angle brackets',
             with_change('base', add={'B.cpp': ['<mid/M.h>']}),
             ['upward include: base (low) includes mid (mid):', '    base/B.cpp -> mid/M.h']),
            ('a layer reaches only what it names, not its neighbours',
             with_change('mid', add={'M.h': ['frame/F.h']}),
             ['upward include: mid (mid) includes frame (frame):']),
            ('the composition root is closed to the layers below',
             with_change('top', add={'T.cpp': ['app/A.h']}),
             ['upward include: top (top) includes app (app):']),
            ('folders of one layer including each other',
             with_change('mid2', add={'N.h': ['mid/M.h']}) | {'mid': ('qv_base', {'M.h': ['base/B.h', 'mid2/N.h']})},
             ['cycle: mid <-> mid2:']),
            ('an include against the links',
             with_change('mid2', deps='qv_base qv_mid', add={'N.h': []}) | {
                 'mid': ('qv_base', {'M.h': ['base/B.h', 'mid2/N.h']})},
             ['cycle: mid <-> mid2:', '    mid -> mid2: mid/M.h -> mid2/N.h',
              '    mid2 -> mid: target_link_libraries']),
            ('links alone',
             with_change('mid2', deps='qv_base qv_mid') | {'mid': ('qv_base qv_mid2', {'M.h': ['base/B.h']})},
             ['cycle: mid <-> mid2:']),
            ('a library that the table does not place',
             with_change('extra', deps='qv_base', add={'E.h': ['base/B.h']}),
             ['extra: in no layer of src/layers.txt']),
        ]
        for name, tree, expected in cases:
            with self.subTest(name):
                problems = self.run_check(tree=tree)
                for line in expected:
                    self.assertIn(line, problems)

    def test_the_most_specific_pattern_places_a_folder(self):
        table = check_layers.Table()
        table.layers['app'] = (['app', 'app/*'], ['*'])
        table.layers['frame'] = (['frame'], [])
        table.layers['deep'] = (['frame/*'], [])
        self.assertEqual(table.layer_of('frame'), 'frame')
        self.assertEqual(table.layer_of('frame/x'), 'deep')
        self.assertEqual(table.layer_of('app/project'), 'app')
        self.assertIsNone(table.layer_of('apps'))

    def test_a_broken_table_is_reported(self):
        problems = self.run_check(table=TABLE + 'more   more   : nowhere\nlow base :\nbare\n')
        self.assertTrue(any('layer more names unknown layer nowhere' in p for p in problems), problems)
        self.assertTrue(any('layer low given twice' in p for p in problems), problems)
        self.assertTrue(any('want "layer folders... : layers..."' in p for p in problems), problems)


if __name__ == '__main__':
    unittest.main()
