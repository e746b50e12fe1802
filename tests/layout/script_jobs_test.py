"""The developer scripts build with as many jobs as JOBS says.

Each script is run from a copy of the tree's scripts folder with stand-ins
on PATH: install-deps does nothing, cmake notes its arguments and refuses
the build, which ends the script there (set -e) before anything is built.

Run with QV_SOURCE_ROOT naming the tree (default: the tree this file is in).
"""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

ROOT = os.environ.get('QV_SOURCE_ROOT',
                      os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..')))

FAKE_CMAKE = """#!/bin/sh
echo "$*" >> "$QV_CMAKE_CALLS"
case " $* " in *" --build "*) exit 3 ;; esac
exit 0
"""


def executable(path, text):
    with open(path, 'w') as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class ScriptJobs(unittest.TestCase):
    def build_calls(self, script, jobs):
        with tempfile.TemporaryDirectory() as tree:
            scripts = os.path.join(tree, 'scripts')
            os.makedirs(scripts)
            shutil.copy(os.path.join(ROOT, 'scripts', script), scripts)
            executable(os.path.join(scripts, 'install-deps'), '#!/bin/sh\nexit 0\n')
            tools = os.path.join(tree, 'tools')
            os.makedirs(tools)
            executable(os.path.join(tools, 'cmake'), FAKE_CMAKE)
            calls = os.path.join(tree, 'calls')
            env = {k: v for k, v in os.environ.items() if k not in ('JOBS', 'DISPLAY')}
            env['PATH'] = tools + os.pathsep + env.get('PATH', '')
            env['QV_CMAKE_CALLS'] = calls
            if jobs is not None:
                env['JOBS'] = jobs
            run = subprocess.run(['bash', os.path.join(scripts, script)], env=env, cwd=tree,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
            self.assertNotEqual(run.returncode, 0, run.stdout)
            with open(calls) as f:
                return [line.split() for line in f if '--build' in line.split()]

    def jobs_of(self, call):
        self.assertIn('-j', call)
        return call[call.index('-j') + 1]

    def test_each_script_builds_with_the_jobs_given(self):
        for script in ('run', 'test'):
            with self.subTest(script=script):
                builds = self.build_calls(script, '3')
                self.assertEqual(len(builds), 1, builds)
                self.assertEqual(self.jobs_of(builds[0]), '3')

    def test_without_jobs_every_core_builds(self):
        cores = str(os.cpu_count())
        nproc = subprocess.run(['nproc'], stdout=subprocess.PIPE, text=True).stdout.strip()
        for script in ('run', 'test'):
            with self.subTest(script=script):
                builds = self.build_calls(script, None)
                self.assertEqual(len(builds), 1, builds)
                self.assertIn(self.jobs_of(builds[0]), (nproc, cores))


if __name__ == '__main__':
    unittest.main()
