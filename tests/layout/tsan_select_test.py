"""Cases of scripts/tsan-select on a small listing of cases."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.environ.get('QV_TSAN_SELECT') or os.path.join(
    os.path.dirname(__file__), '..', '..', 'scripts', 'tsan-select')
CMAKE = os.environ.get('QV_CMAKE', 'cmake')

# name -> test program
CASES = {
    'Pirella2Link.OpensTheRadio': 'test_a',
    'Pirella2Link.ClosesTheRadio': 'test_a',
    'PositionTest.ABusyLockGivesFour': 'test_b',
    'PositionTest.ABusyLock': 'test_b',
    'DriverSession.Starts': 'test_b',
    'DriverLink.Ends': 'test_c',
    'Driver.Plain': 'test_c',
    'Table/Deliveries.InOrder/0': 'test_c',
    'Table/Deliveries.InOrder/1': 'test_c',
    'Modes/Recompute.Writes/Keeping': 'test_c',
    'Modes/Recompute.Writes/Dropping': 'test_c',
    'ObsBar.ProducersOnWorkerThreads': 'test_d',
    'ObsBar.ProducersOnWorkerThreadsAtFiftyHertz': 'test_d',
    'ObsBar.Plain': 'test_d',
}


def listing(cases):
    return json.dumps({'tests': [{'name': n, 'command': ['/build/tests/' + p, '--gtest_filter=' + n]}
                                 for n, p in cases.items()]})


class TsanSelect(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def file(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
        return path

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, *args], capture_output=True, text=True)

    def selected(self, entries):
        rx = self.run_script('regex', self.file('list.txt', entries)).stdout.strip()
        return sorted(n for n in CASES if re.search(rx, n))

    def test_each_kind_of_entry_selects_what_it_names(self):
        cases = [
            ('a suite, every case of it', 'Pirella2Link.\n',
             ['Pirella2Link.ClosesTheRadio', 'Pirella2Link.OpensTheRadio']),
            ('a case, not the cases its name begins', 'PositionTest.ABusyLock\n',
             ['PositionTest.ABusyLock']),
            ('letters in a suite name', 'Driver*.\n',
             ['Driver.Plain', 'DriverLink.Ends', 'DriverSession.Starts']),
            ('letters in a case name', 'ObsBar.ProducersOnWorkerThreads*\n',
             ['ObsBar.ProducersOnWorkerThreads', 'ObsBar.ProducersOnWorkerThreadsAtFiftyHertz']),
            ('a parameterised suite by its prefix', 'Table/Deliveries.\n',
             ['Table/Deliveries.InOrder/0', 'Table/Deliveries.InOrder/1']),
            ('one parameter of a case', 'Modes/Recompute.Writes/Keeping\n',
             ['Modes/Recompute.Writes/Keeping']),
            ('comments and blank lines', '# heading\n\nDriverLink.Ends  # why\n', ['DriverLink.Ends']),
        ]
        for name, entries, expected in cases:
            with self.subTest(name):
                self.assertEqual(self.selected(entries), expected)

    def test_ctest_reads_the_expression_as_python_does(self):
        # ctest's -R and CMake's string(REGEX) share one engine.
        entries = 'Driver*.\nPositionTest.ABusyLock\nObsBar.ProducersOnWorkerThreads*\nTable/Deliveries.\n'
        rx = self.run_script('regex', self.file('list.txt', entries)).stdout.strip()
        quoted = rx.replace('\\', '\\\\')
        script = self.file('match.cmake', f'''
foreach(n IN ITEMS {' '.join(CASES)})
  if(n MATCHES "{quoted}")
    message(STATUS "hit ${{n}}")
  endif()
endforeach()
''')
        out = subprocess.run([CMAKE, '-P', script], capture_output=True, text=True, check=True).stdout
        hits = sorted(line.split('hit ', 1)[1] for line in out.splitlines() if 'hit ' in line)
        self.assertEqual(hits, self.selected(entries))

    def test_an_entry_that_matches_no_case_fails_the_targets(self):
        build = self.file('build.json', listing(CASES))
        good = self.file('good.txt', 'Pirella2Link.\nObsBar.Plain\n')
        out = self.run_script('targets', build, good)
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertEqual(out.stdout.split(), ['test_a', 'test_d'])

        renamed = self.file('renamed.txt', 'Pirella2Link.\n# a case renamed\nObsBar.PlainOld\nGone.\n')
        out = self.run_script('targets', build, good, renamed)
        self.assertNotEqual(out.returncode, 0)
        self.assertIn('renamed.txt:3: ObsBar.PlainOld', out.stderr)
        self.assertIn('renamed.txt:4: Gone.', out.stderr)
        self.assertNotIn('Pirella2Link', out.stderr)

    def test_a_sanitizer_build_short_of_a_case_fails_the_compare(self):
        entries = self.file('list.txt', 'Pirella2Link.\nDriver*.\n')
        full = self.file('full.json', listing(CASES))
        self.assertEqual(self.run_script('compare', full, full, entries).returncode, 0)
        fewer = dict(CASES)
        del fewer['DriverLink.Ends']
        out = self.run_script('compare', full, self.file('fewer.json', listing(fewer)), entries)
        self.assertNotEqual(out.returncode, 0)
        self.assertIn('list.txt:2: Driver*. (2 of 3 cases)', out.stderr)

    def test_a_line_of_another_shape_is_refused(self):
        out = self.run_script('regex', self.file('bad.txt', 'Pirella2Link\n'))
        self.assertNotEqual(out.returncode, 0)
        self.assertIn('bad.txt:1', out.stderr)


if __name__ == '__main__':
    unittest.main()
