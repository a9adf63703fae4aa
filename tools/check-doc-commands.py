#!/usr/bin/env python3
"""Runs the commands the docs show, as written, against a built tree.

Every fenced block of README.md and docs/*.md is read from the markdown
itself (a block marked xml, json, cpp or text is data, not commands); each
line of a block, backslash continuations joined and comment lines left out,
is a command. Each command is one of:

- run as written, in a copy of the sources whose build/release and
  build/sanitize are the tree under test, with no display (a command that
  shows a page says xvfb-run itself). The blocks run two side by side,
  each in a copy and a scratch folder of its own. Only these are changed on the way:
  a path under /tmp/ goes to the run's scratch folder; a command ending in
  "&" runs in the background until its block ends, and when it names
  "--port P" it listens on a free port instead (the server prints
  "port N") and the block's later commands say N where they said P; the
  home, data and temporary folders are the scratch folder's, and
  TARNWICK_PORT is 0 (tools/play.sh takes a free port). A trailing comment
  that starts with an XML tag ("# <root t=...") names the element the
  output must hold;
- a ctest command: only listed (-N), since it runs tests ctest runs itself;
  it must name at least one test;
- left out, as SKIPPED below says with its reason, or run by the ctest that
  COVERED names (which must exist in the tree), each keyed by its file and
  its exact text.

A command that is none of these (a new or changed line of a docs block)
fails the run, so that the docs show only commands that run. So does any
command that exits with an error, and any change a block's commands leave
in its copy of the sources (the sample art and sounds, made again, are the
committed bytes). Prints each command with its time; exits 1 on a failure.

Usage: python3 tools/check-doc-commands.py [BUILD [SCRATCH]]   (a built tree,
build/release of the repository by default; the scratch folder, a new
temporary one by default, is emptied first)
"""
import filecmp
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

DATA_BLOCKS = {'xml', 'json', 'cpp', 'c++', 'text'}
FENCE = re.compile(r'^(\s*)```(\S*)\s*$')
PORT = re.compile(r'--port (\d+)')
LISTENING = re.compile(r'^port (\d+)$', re.M)
EXPECTED = re.compile(r'\s#\s*<([A-Za-z][\w.-]*)')
COMMAND_SECONDS = 900

# Two blocks run side by side, each in its own copy of the sources and
# scratch folder, its servers on free ports.
LANES = 2

# The process groups of the commands running now, ended with the run when
# it is stopped (ctest's timeout).
running = set()
stopping = threading.Event()


def stop(signum, _frame):
    stopping.set()
    for group in list(running):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
    sys.exit(128 + signum)

# (file, command): why it is not run here.
SKIPPED = {
    ('README.md', 'bash tools/setup.sh && cmake -S . -B build/release -G Ninja '
     '-DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/release && '
     'bash tools/play.sh build/release'):
    'installs packages (root) and builds a whole tree; CI does both, and shell_tests '
    'runs tools/play.sh with no display',
    ('README.md', 'bash tools/setup.sh && cmake -S . -B build/play -G Ninja '
     '-DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCH=OFF && '
     'cmake --build build/play && bash tools/play.sh build/play'):
    'installs packages (root) and builds a whole tree without the tests',
    ('README.md', 'bash tools/test.sh'): 'is CI itself',
    ('docs/running.md', './build/release/tools/tarnwick --root .'):
    'the game window: it runs until the player closes it (shell_desktop_tests start it)',
    ('docs/testing.md', 'cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo '
     '&& cmake --build build/release'):
    'builds a whole tree; CI builds its own',
    ('docs/testing.md', 'CC=clang CXX=clang++ cmake -S . -B build/sanitize -G Ninja '
     '-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only '
     '-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_BENCH=ON'):
    "CI's own configure step (tools/test.sh)",
}

PLAY_SCRIPT = r'^PlayScriptTest\.PlaysATurnAgainstTheBotThroughThePageThenLogsInByTheStoredKey$'

# (file, command): the ctests (a pattern of their names) that run the same
# program with the same switches (only the output folder, the port and
# --root differ), too long to run twice.
COVERED = {
    ('docs/benchmarks.md', './build/release/bench/rules_bench'): '^rules_bench_once$',
    ('docs/benchmarks.md', 'xvfb-run -a ./build/release/bench/browser_bench'):
    '^browser_bench_once$',
    ('docs/running.md', 'xvfb-run -a -s "-screen 0 1600x1200x24" ./build/release/tools/tarnwick-demo '
     '--frames 60 --screenshot demo.png'): '^tarnwick_demo_page_screenshot$',
    ('docs/running.md', 'xvfb-run -a -s "-screen 0 1600x1200x24" ./build/release/tools/tarnwick-demo '
     '--tutorial shots --desktop 1600x1200x32'): '^tarnwick_demo_tutorial_shots_TutorialBasics$',
    ('docs/running.md', 'bash tools/play.sh build/release'): PLAY_SCRIPT,
    ('docs/running.md', 'bash tools/play.sh build/release --new-games'): PLAY_SCRIPT,
    ('README.md', 'bash tools/play.sh build/release --new-games'): PLAY_SCRIPT,
}


def blocks(root):
    """Yields (file, commands) for each command block, a command being
    (line number, text)."""
    files = ['README.md'] + sorted(os.path.join('docs', name)
                                   for name in os.listdir(os.path.join(root, 'docs'))
                                   if name.endswith('.md'))
    for name in files:
        with open(os.path.join(root, name), encoding='utf-8') as f:
            lines = f.read().split('\n')
        language = None
        commands = []
        pending = None
        for number, line in enumerate(lines, 1):
            fence = FENCE.match(line)
            if fence and language is None:
                language = fence.group(2).lower()
                commands = []
                continue
            if fence:
                if language not in DATA_BLOCKS and commands:
                    yield name, commands
                language = None
                continue
            if language is None or language in DATA_BLOCKS:
                continue
            text = line.strip()
            if pending is not None:
                pending = (pending[0], pending[1] + ' ' + text)
            elif not text or text.startswith('#'):
                continue
            else:
                pending = (number, text)
            if pending[1].endswith('\\'):
                pending = (pending[0], pending[1][:-1].rstrip())
                continue
            commands.append(pending)
            pending = None


def without_comment(command):
    """The command less a trailing "# ..." comment (outside quotes)."""
    quote = None
    for i, c in enumerate(command):
        if quote:
            if c == quote:
                quote = None
        elif c in '"\'':
            quote = c
        elif c == '#' and (i == 0 or command[i - 1].isspace()):
            return command[:i].rstrip()
    return command


def copy_sources(root, to, build):
    """The sources less their build trees and .git, with build/release and
    build/sanitize the tree under test."""
    def ignore(folder, names):
        if os.path.samefile(folder, root):
            return [n for n in names if n == '.git' or n.startswith('build')]
        return []
    shutil.copytree(root, to, symlinks=True, ignore=ignore)
    os.makedirs(os.path.join(to, 'build'))
    for name in ('release', 'sanitize'):
        os.symlink(build, os.path.join(to, 'build', name))


def changes(root, copy):
    """Files the commands changed, added or removed in the copy."""
    found = []

    def walk(a, b, relative):
        compare = filecmp.dircmp(a, b, ignore=['.git', 'build'] if not relative else [])
        for name in compare.left_only:
            if not relative and name.startswith('build'):
                continue
            found.append(f'removed {os.path.join(relative, name)}')
        for name in compare.right_only:
            found.append(f'added {os.path.join(relative, name)}')
        _, mismatch, errors = filecmp.cmpfiles(a, b, compare.common_files, shallow=False)
        found.extend(f'changed {os.path.join(relative, n)}' for n in mismatch + errors)
        for name in compare.common_dirs:
            walk(os.path.join(a, name), os.path.join(b, name), os.path.join(relative, name))
    walk(root, copy, '')
    return found


class Runner:
    """Runs one block in its own copy of the sources; what it prints is kept
    and printed whole once the block ends."""

    def __init__(self, root, build, scratch):
        self.build = build
        self.scratch = scratch
        self.copy = os.path.join(scratch, 'source')
        copy_sources(root, self.copy, build)
        self.failures = []
        self.report = []
        self.environment = dict(os.environ)
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'SDL_VIDEODRIVER'):
            self.environment.pop(name, None)
        home = os.path.join(scratch, 'home')
        temporary = os.path.join(scratch, 'tmp')
        for folder in (home, temporary):
            os.makedirs(folder, exist_ok=True)
        os.chmod(home, 0o700)
        self.environment.update({
            'HOME': home, 'XDG_DATA_HOME': os.path.join(home, 'data'),
            'XDG_RUNTIME_DIR': home, 'TMPDIR': temporary, 'TARNWICK_PORT': '0',
            # No session bus: D-Bus would start one through the X display.
            'DBUS_SESSION_BUS_ADDRESS': 'unix:path=/nonexistent', 'NO_AT_BRIDGE': '1'})
        if 'ASAN_OPTIONS' in os.environ:
            # What the toolkit and the web engine keep for the life of a
            # process, as the page tests read it.
            self.environment['LSAN_OPTIONS'] = (
                'suppressions=' + os.path.join(self.copy, 'tests/platform/browser_page/lsan.supp') +
                ':print_suppressions=0')

    def say(self, text):
        self.report.append(text)

    def fail(self, where, why, output=''):
        self.failures.append(f'{where}: {why}')
        self.say(f'FAILED {where}: {why}\n{output}')

    def ctest_names(self, pattern):
        listed = subprocess.run(['ctest', '--test-dir', self.build, '-N', '-R', pattern],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return re.search(r'Total Tests: ([1-9]\d*)', listed.stdout) is not None

    def run_block(self, root, name, commands):
        background = []
        ports = {}
        try:
            for number, command in commands:
                if stopping.is_set():
                    return
                self.run_command(f'{name}:{number}', name, command, background, ports)
        finally:
            for process, log in background:
                log.close()
                if process.poll() is None:
                    os.killpg(process.pid, signal.SIGTERM)
                    try:
                        process.wait(timeout=60)
                    except subprocess.TimeoutExpired:
                        os.killpg(process.pid, signal.SIGKILL)
                        process.wait()
                running.discard(process.pid)
        for change in changes(root, self.copy):
            self.fail(name, f'the commands left the sources {change}')
        if not self.failures:
            shutil.rmtree(self.copy)

    def run_command(self, where, name, command, background, ports):
        line = without_comment(command)
        key = (name, line)
        if key in SKIPPED:
            self.say(f'skipped {where}: {command}\n  ({SKIPPED[key]})')
            return
        if key in COVERED:
            if not self.ctest_names(COVERED[key]):
                self.fail(where, f'the ctest {COVERED[key]} that runs it is not in the tree')
            else:
                self.say(f'run by ctest {COVERED[key]} {where}: {command}')
            return
        expected = EXPECTED.search(command)
        line = line.replace('/tmp/', self.scratch + '/')
        for documented, actual in ports.items():
            line = re.sub(rf'\b{documented}\b', actual, line)
        if line.startswith('ctest '):
            line += ' -N'
        detached = line.endswith('&')
        if detached:
            line = line[:-1].rstrip()
            documented_port = PORT.search(line)
            if documented_port:
                line = PORT.sub('--port 0', line)
        self.say(f'running {where}: {line}')
        if detached:
            log_path = os.path.join(self.scratch, f'background-{len(background)}.log')
            log = open(log_path, 'w+', encoding='utf-8')
            process = subprocess.Popen(['bash', '-c', line], cwd=self.copy, env=self.environment,
                                       stdin=subprocess.DEVNULL, stdout=log,
                                       stderr=subprocess.STDOUT, start_new_session=True)
            background.append((process, log))
            running.add(process.pid)
            if documented_port:
                port = self.wait_for_port(log_path, process)
                if port is None:
                    with open(log_path, encoding='utf-8', errors='replace') as f:
                        self.fail(where, 'named no port', f.read())
                    return
                ports[documented_port.group(1)] = port
            return
        started = time.monotonic()
        process = subprocess.Popen(['bash', '-c', line], cwd=self.copy, env=self.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, text=True, errors='replace',
                                   start_new_session=True)
        running.add(process.pid)
        try:
            output, _ = process.communicate(timeout=COMMAND_SECONDS)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            output, _ = process.communicate()
            self.fail(where, f'still running after {COMMAND_SECONDS} s', output)
            return
        finally:
            running.discard(process.pid)
        seconds = time.monotonic() - started
        if process.returncode != 0:
            self.fail(where, f'exit code {process.returncode}', output)
        elif line.startswith('ctest ') and not re.search(r'Total Tests: [1-9]', output):
            self.fail(where, 'names no test', output)
        elif expected and f'<{expected.group(1)}' not in output:
            self.fail(where, f'no <{expected.group(1)} in the output', output)
        else:
            self.say(f'  done in {seconds:.1f} s')

    @staticmethod
    def wait_for_port(log_path, process):
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            with open(log_path, encoding='utf-8', errors='replace') as f:
                listening = LISTENING.search(f.read())
            if listening:
                return listening.group(1)
            if process.poll() is not None:
                return None
            time.sleep(0.1)
        return None


def main():
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    root = os.path.realpath(os.path.join(os.path.dirname(__file__), '..'))
    build = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else
                             os.path.join(root, 'build', 'release'))
    scratch = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix='doc-commands.')
    scratch = os.path.realpath(scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    started = time.monotonic()
    found = list(blocks(root))
    seen = {(name, without_comment(command)) for name, commands in found for _, command in commands}

    def run(index):
        name, commands = found[index]
        runner = Runner(root, build, os.path.join(scratch, f'block-{index}'))
        runner.run_block(root, name, commands)
        return runner

    failures = []
    with ThreadPoolExecutor(max_workers=LANES) as lanes:
        for runner in lanes.map(run, range(len(found))):
            print('\n'.join(runner.report), flush=True)
            failures += runner.failures
    for key in sorted(set(SKIPPED) | set(COVERED)):
        if key not in seen:
            failures.append(f'{key[0]}: lists a command the docs no longer show: {key[1]}')
            print(f'FAILED {failures[-1]}')
    print(f'{len(seen)} commands in {len(found)} blocks in {time.monotonic() - started:.0f} s, '
          f'{len(failures)} failed', flush=True)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
