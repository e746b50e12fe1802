"""Cases of cmake/unity-groups.py on small sources made for each clash."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

_path = os.environ.get('QV_UNITY_GROUPS') or os.path.join(
    os.path.dirname(__file__), '..', '..', 'cmake', 'unity-groups.py')

CTAGS = shutil.which('ctags-universal') or shutil.which('ctags')

HELPER = 'namespace {\nint helper(int x) { return x; }\n}\nint a() { return helper(1); }\n'
PLAIN = 'int b(int y) { return y * 2; }\n'

# name, {file: text}, the sources one group holds (the rest compile alone)
CASES = [
    ('clean sources share a group', {'a.cpp': HELPER, 'b.cpp': PLAIN}, {'a.cpp', 'b.cpp'}),
    ('an anonymous helper the later source calls',
     {'a.cpp': HELPER, 'b.cpp': 'double helper(double);\nint b() { return helper(2.5); }\n'}, set()),
    ('a static variable the earlier source names too',
     {'a.cpp': 'int a(int total) { return total; }\n', 'b.cpp': 'static int total = 3;\nint b() { return total; }\n'},
     set()),
    ('a name met only after a dot, in a comment or a string',
     {'a.cpp': HELPER, 'b.cpp': '// helper\ntemplate <typename T> int b(T t) { return t.helper + t->helper() + sizeof("helper"); }\n'},
     {'a.cpp', 'b.cpp'}),
    ('a using-directive only one source has',
     {'a.cpp': 'namespace n { int f(); }\nusing namespace n;\nint a() { return f(); }\n', 'b.cpp': PLAIN}, set()),
    ('the same using-directive in both',
     {'a.cpp': 'namespace n { int f(); }\nusing namespace n;\nint a() { return f(); }\n',
      'b.cpp': 'namespace n { int g(); }\nusing namespace n;\nint b() { return g(); }\n'}, {'a.cpp', 'b.cpp'}),
    ('a using-directive in a header only one includes',
     {'h.h': '#pragma once\nnamespace n { int f(); }\nusing namespace n;\n', 'a.cpp': '#include "h.h"\nint a() { return f(); }\n',
      'b.cpp': PLAIN}, set()),
    ('a using-declaration',
     {'a.cpp': 'namespace n { int value(); }\nusing n::value;\nint a() { return value(); }\n',
      'b.cpp': 'int value(int);\nint b() { return value(1); }\n'}, set()),
    ('a macro of a header only the earlier source includes',
     {'m.h': '#pragma once\n#define LIMIT 4\n', 'a.cpp': '#include "m.h"\nint a() { return LIMIT; }\n',
      'b.cpp': 'int b(int LIMIT) { return LIMIT; }\n'}, set()),
    ('a macro of a header both include',
     {'m.h': '#pragma once\n#define LIMIT 4\n', 'a.cpp': '#include "m.h"\nint a() { return LIMIT; }\n',
      'b.cpp': '#include "m.h"\nint b() { return LIMIT + 1; }\n'}, {'a.cpp', 'b.cpp'}),
    ('a header first read inside the later source names the earlier helper',
     {'h.h': '#pragma once\ninline int twice(int v) { return helper(v) * 2; }\n', 'a.cpp': HELPER,
      'b.cpp': '#include "h.h"\nint b() { return twice(1); }\n'}, set()),
    ('an unscoped enumerator in an anonymous namespace',
     {'a.cpp': 'namespace {\nenum Mode { Fast, Slow };\n}\nint a() { return Fast; }\n',
      'b.cpp': 'int Slow(int);\nint b() { return Slow(1); }\n'}, set()),
    ('test cases are no file-scope names',
     {'a.cpp': '#include "t.h"\nTEST(Suite, One) { ok(); }\n', 'b.cpp': '#include "t.h"\nTEST(Other, One) { ok(); }\n',
      't.h': '#pragma once\n#define TEST(s, n) void s##_##n()\ninline void ok() {}\n'}, {'a.cpp', 'b.cpp'}),
]


def groups(files, limit=8, ctags=CTAGS):
    with tempfile.TemporaryDirectory() as root:
        for name, text in files.items():
            with open(os.path.join(root, name), 'w') as f:
                f.write(text)
        listing = os.path.join(root, 'listing.txt')
        sources = sorted(n for n in files if n.endswith('.cpp'))
        with open(listing, 'w') as f:
            f.writelines('t|%s\n' % os.path.join(root, s) for s in sources)
        out = subprocess.run([sys.executable, _path, ctags, str(limit), listing, root],
                             check=True, capture_output=True, text=True).stdout
        found = {}
        for line in out.splitlines():
            target, group, source = line.split('|')
            found.setdefault(group, set()).add(os.path.basename(source))
        return list(found.values())


@unittest.skipUnless(CTAGS, 'universal-ctags is not installed')
class GroupTest(unittest.TestCase):
    def test_each_kind_of_clash(self):
        for name, files, together in CASES:
            with self.subTest(name):
                self.assertEqual(groups(files), [together] if together else [])

    def test_a_group_holds_no_more_than_the_limit(self):
        files = {'%s.cpp' % c: 'int %s() { return 1; }\n' % c for c in 'abcde'}
        self.assertEqual(groups(files, limit=2), [{'a.cpp', 'b.cpp'}, {'c.cpp', 'd.cpp'}])

    def test_a_source_that_fits_no_group_starts_one_and_later_ones_join_the_first_they_fit(self):
        files = {'a.cpp': HELPER, 'b.cpp': 'int helper(int);\nint b() { return helper(3); }\n', 'c.cpp': PLAIN}
        self.assertEqual(groups(files), [{'a.cpp', 'c.cpp'}])

    def test_without_a_working_ctags_every_source_compiles_alone(self):
        self.assertEqual(groups({'a.cpp': HELPER, 'b.cpp': PLAIN}, ctags='/bin/false'), [])


if __name__ == '__main__':
    unittest.main()
