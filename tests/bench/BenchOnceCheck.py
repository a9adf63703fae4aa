#!/usr/bin/env python3
"""Runs a benchmark program once, briefly, to see that every benchmark in it
sets up and runs: one iteration each, the largest sizes (20,000 of a thing)
left out. Fails when the program exits with an error, runs no benchmark, or
reports one that stopped with an error (a set-up that did not load, a
missing display). No timing is judged, nor what a program keeps at exit:
a benchmark holds its set-up in statics for the whole run, so the leak
check is left to the tests; the sanitizers' other reports still fail it.

Usage: BenchOnceCheck.py PROGRAM REPORT.json
"""
import json
import os
import subprocess
import sys


def main():
    program, report = sys.argv[1:3]
    environment = dict(os.environ)
    asan = environment.get('ASAN_OPTIONS')
    environment['ASAN_OPTIONS'] = f'{asan}:detect_leaks=0' if asan else 'detect_leaks=0'
    run = subprocess.run([program, '--benchmark_min_time=0', '--benchmark_filter=-20000',
                          f'--benchmark_out={report}', '--benchmark_out_format=json'],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                         env=environment)
    print(run.stdout)
    if run.returncode != 0:
        print(f'FAILED: {program} exited {run.returncode}')
        return 1
    with open(report, encoding='utf-8') as f:
        benchmarks = json.load(f).get('benchmarks', [])
    failed = [b for b in benchmarks if b.get('error_occurred')]
    for benchmark in failed:
        print(f"FAILED: {benchmark['name']}: {benchmark.get('error_message', '')}")
    if not benchmarks:
        print(f'FAILED: {program} ran no benchmark')
        return 1
    print(f'{len(benchmarks) - len(failed)} of {len(benchmarks)} benchmarks ran')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
