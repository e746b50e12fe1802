"""bench/rows judging canned bench outputs: met, missed and failed rows, the
table it prints and its exit status."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

ROWS = os.environ.get('QV_BENCH_ROWS') or os.path.join(os.path.dirname(__file__), '..', '..', 'bench', 'rows')
CPU = '3'


def result(name, reps=1, **counters):
    """Entries of one benchmark as --benchmark_out writes them."""
    out = []
    for i in range(reps):
        e = {'name': name, 'run_name': name, 'run_type': 'iteration', 'repetitions': reps, 'repetition_index': i,
             'iterations': 5, 'real_time': 10.0, 'cpu_time': 9.0, 'time_unit': 'ms'}
        e.update({k: (v[i] if isinstance(v, list) else v) for k, v in counters.items()})
        out.append(e)
    if reps > 1:
        out.append({'name': name + '_median', 'run_name': name, 'run_type': 'aggregate', 'aggregate_name': 'median',
                    'real_time': 1.0, 'time_unit': 'ms', 'ratio': 0.0, 'ours_ms': 0.0, 'anchor_ms': 0.0})
    return out


def error(name, message):
    return [{'name': name, 'run_name': name, 'run_type': 'iteration', 'error_occurred': True,
             'error_message': message}]


class Rows(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()

    def tearDown(self):
        self.dir.cleanup()

    def bench(self, bench, entries, rc=0, load='2.50 3.00 4.00 1/100 1', cpu=CPU):
        base = os.path.join(self.dir.name, f'{bench}@{cpu}')
        if entries is not None:
            with open(base + '.json', 'w') as f:
                json.dump({'context': {}, 'benchmarks': entries}, f)
        if rc is not None:
            with open(base + '.rc', 'w') as f:
                f.write(f'{rc}\n')
        with open(base + '.load', 'w') as f:
            f.write(load + '\n')

    def judge(self, only, cpu=CPU):
        p = subprocess.run([sys.executable, ROWS, '--from', self.dir.name, '--cpu', cpu, '--only', only],
                           capture_output=True, text=True)
        table = {}
        for line in p.stdout.splitlines():
            cells = [c.strip() for c in line.strip().strip('|').split('|')]
            if len(cells) == 7 and cells[0] not in ('row', '---'):
                table[cells[0]] = dict(zip(('goal', 'ours', 'anchor', 'ratio', 'load', 'met'), cells[1:]))
        return p.returncode, table

    def test_met_missed_and_failed_rows(self):
        nmea = 'BM_NmeaHour/iterations:5/real_time'
        self.bench('bench_nmea_hour', result(nmea, ours_ms=1000.0, anchor_ms=2500.0, ratio=0.4))
        self.bench('bench_orthophoto', error('BM_LoadIntoALayer/iterations:5/real_time', 'the anchor failed'), rc=1)
        rc, t = self.judge(r'NMEA|orthophoto')
        self.assertEqual(rc, 1)
        # One measurement, two goals: 0.4 misses 0.35 and meets 0.5.
        self.assertEqual(t['6 NMEA hour through the frame collector'],
                         dict(goal='≤ 0.35', ours='1,000 ms', anchor='2,500 ms', ratio='0.400', load='2.50',
                              met='not met'))
        self.assertEqual(t['NMEA hour against gpsdecode']['met'], 'met')
        self.assertEqual(t['orthophoto 8,000 x 8,000 against djpeg']['met'],
                         'FAILED: BM_LoadIntoALayer/iterations:5/real_time: the anchor failed')
        self.assertEqual(t['orthophoto 8,000 x 8,000 against djpeg']['ratio'], '—')

    def test_met_and_missed_alone_exit_zero(self):
        self.bench('bench_nmea_hour', result('BM_NmeaHour/iterations:5/real_time', ours_ms=1.0, anchor_ms=3.0,
                                             ratio=1 / 3))
        self.bench('bench_replay', result('BM_PxlExportAgainstAwk/iterations:5/real_time', ours_ms=2.0,
                                          anchor_ms=1.0, ratio=2.0))
        rc, t = self.judge(r'NMEA|PXL')
        self.assertEqual(rc, 0)
        self.assertEqual(t['6 NMEA hour through the frame collector']['met'], 'met')
        self.assertEqual(t['replay, PXL export 100k against awk']['met'], 'not met')

    def test_every_kind_of_failure_is_failed_never_met(self):
        good = dict(ours_ms=1.0, anchor_ms=10.0, ratio=0.1)
        cases = [
            # bench, its entries, exit status, row, what the row says
            ('bench_recompute', result('BM_RecomputeVsStorePlusIdlePass/iterations:3/real_time', **good), -11,
             'recompute 100k side shots', 'FAILED: bench exited -11'),
            ('bench_orthophoto', None, None, 'orthophoto 8,000 x 8,000 against djpeg', 'FAILED: no output'),
            ('bench_replay', result('BM_PxlExportAgainstAwk/iterations:5/real_time', ours_ms=1.0, ratio=0.1), 0,
             'replay, PXL export 100k against awk', 'FAILED: no anchor'),
            ('bench_points', result('BM_Store100kVsOgr2ogrDbf/iterations:5/real_time', ours_ms=1.0, anchor_ms=0.0,
                                    ratio=0.0), 0, 'store 100k', 'FAILED: no anchor'),
            ('bench_ntrip_sourcetable', result('BM_ParseSourcetable', **good), 0, 'source table against curl',
             'FAILED: no result for ^BM_FetchVsCurl/'),
            ('bench_shapefile', result('BM_ShapeExportPoints/100000/iterations:3/real_time'), 0,
             'Shapefile export 100k points against ogr2ogr', 'FAILED: no anchor'),
        ]
        for bench, entries, rc, _, _ in cases:
            self.bench(bench, entries, rc)
        code, t = self.judge(r'^(recompute|orthophoto|replay|store 100k|source table|Shapefile export)')
        self.assertEqual(code, 1)
        for _, _, _, row, said in cases:
            with self.subTest(row=row):
                self.assertTrue(t[row]['met'].startswith(said), t[row]['met'])

    def test_median_of_nine_and_spread(self):
        ratios = [0.95, 0.70, 0.85, 1.20, 0.88, 0.91, 0.60, 0.99, 0.89]  # median 0.89, mean 0.886
        self.bench('bench_rawfile', result('BM_ReadBackVsAwk/0/iterations:7/real_time', reps=9, ours_ms=15.0,
                                           anchor_ms=17.0, ratio=ratios) +
                   result('BM_ReadBackVsAwk/1/iterations:7/real_time', reps=9, ours_ms=26.0, anchor_ms=17.0,
                          ratio=[1.6] * 8 + [1.0]))
        rc, t = self.judge(r'raw read')
        self.assertEqual(rc, 0)
        plain = t['4 plain raw read, median of nine']
        self.assertEqual(plain['ratio'], '0.890 (0.600–1.20, median of 9)')
        self.assertEqual(plain['met'], 'met')
        self.assertEqual(t['5 enciphered raw read, one core']['met'], 'not met')

    def test_a_goal_on_one_core_takes_the_first_core_of_a_list(self):
        name = 'BM_ReadBackVsAwk/1/iterations:7/real_time'
        self.bench('bench_rawfile', result(name, ours_ms=30.0, anchor_ms=15.0, ratio=2.0), cpu='3')
        self.bench('bench_rawfile', result(name, ours_ms=21.0, anchor_ms=15.0, ratio=1.4), cpu='3-6')
        rc, t = self.judge(r'enciphered', cpu='3-6')
        self.assertEqual(rc, 0)
        self.assertEqual(t['5 enciphered raw read, one core']['ratio'], '2.00')
        self.assertEqual(t['enciphered raw read']['ratio'], '1.40')

    def test_linear_and_cost_a_vertex(self):
        entries = []
        for n, ours, anchor in ((25000, 50.0, 40.0), (100000, 200.0, 60.0), (200000, 400.0, 80.0),
                                (400000, 900.0, 100.0)):
            entries += result(f'BM_ShapeImportLines/{n}/iterations:5/real_time', ours_ms=ours, anchor_ms=anchor,
                              ratio=ours / anchor, ours_us_per_vertex=ours * 1000 / n)
        self.bench('bench_shapefile', entries)
        rc, t = self.judge(r'^3 Shapefile import, cost|Shapefile import 25k')
        self.assertEqual(rc, 0)
        # 500 ms over 200,000 vertices against 20 ms: 2.5 us against 0.1.
        slope = t['3 Shapefile import, cost a vertex 200k-400k']
        self.assertEqual((slope['ours'], slope['anchor'], slope['ratio'], slope['met']),
                         ('2.50 µs', '0.100 µs', '25.0', 'not met'))
        lin = t['Shapefile import 25k-400k: linear']
        self.assertEqual(lin['ratio'], '1.12 (400k / 25k)')
        self.assertEqual(lin['met'], 'not met')

    def test_a_row_without_bench_is_listed_and_not_failed(self):
        self.bench('bench_stakeout', result('BM_OpenProject100k/iterations:5/real_time'))
        rc, t = self.judge(r'open a 100k')
        self.assertEqual(rc, 0)
        self.assertEqual(t['open a 100k-point project, in the program from Open to the first paint']['met'],
                         'no bench')
        self.assertEqual(t['open a 100k-point project (bench: to the loaded project, no paint)']['ours'], '10.0 ms')


if __name__ == '__main__':
    unittest.main()
