#!/usr/bin/env python3
"""tools/check-links.py on a copy of the tree's sources: the clean copy
passes, and each include below, planted alone, makes it fail with its own
finding. Each of them would compile (a public link hands the include roots
on, a quoted include finds its own folder's subfolders, ".." goes anywhere),
so only the check stands between them and the graph.

Usage: CheckLinksTest.py REPOSITORY
"""
import os
import shutil
import subprocess
import sys
import tempfile

# (file, include line, what the finding must say)
PLANTS = [
    # content's own folder holds protos' folder: a reversed edge, quoted.
    ('content/AvatarPack.cpp', '#include "protos/Database.h"',
     'content/AvatarPack.cpp: includes "protos/Database.h" but content does not link protos'),
    ('rules/game/Game.cpp', '#include "../../scene/views/ImagePaths.h"',
     'rules/game/Game.cpp: includes "../../scene/views/ImagePaths.h", which leaves the include roots'),
    # rulescore reaches puzzle only through rules' public link.
    ('puzzle/PuzzleArrow.cpp', '#include <rules/core/RNG.h>',
     'puzzle/PuzzleArrow.cpp: includes <rules/core/RNG.h> but puzzle does not link rulescore'),
    # A library of a plain add_library, its source and its header.
    ('tools/cli/CliSupport.cpp', '#include "platform/render/CCSprite.h"',
     'tools/cli/CliSupport.cpp: includes "platform/render/CCSprite.h" but clisupport does not link enginerender'),
    ('tools/cli/CliCommand.h', '#include "platform/engine/CCNode.h"',
     'tools/CMakeLists.txt: clisupport links engine PRIVATE but a header includes it'),
]


def copy_sources(source, target):
    def ignore(folder, names):
        if os.path.abspath(folder) == os.path.abspath(source):
            return [n for n in names if n.startswith('.') or n in ('build', 'data', 'html', 'vellix')]
        return [n for n in names if n.startswith('.') or n == 'build']
    shutil.copytree(source, target, ignore=ignore, symlinks=True)


def run_check(script, tree):
    result = subprocess.run([sys.executable, script, tree], capture_output=True, text=True)
    return result.returncode, result.stdout


def main():
    repository = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        tree = os.path.join(work, 'tree')
        copy_sources(repository, tree)
        script = os.path.join(tree, 'tools', 'check-links.py')
        code, output = run_check(script, tree)
        if code != 0:
            failures.append(f'the clean tree fails:\n{output}')
        for path, line, expected in PLANTS:
            file = os.path.join(tree, path)
            with open(file, encoding='utf-8') as f:
                original = f.read()
            with open(file, 'w', encoding='utf-8') as f:
                f.write(original + line + '\n')
            code, output = run_check(script, tree)
            with open(file, 'w', encoding='utf-8') as f:
                f.write(original)
            findings = output.splitlines() if code else []
            if code != 1 or findings != [expected]:
                failures.append(f'{path} with {line}: exit {code}, expected only\n  {expected}\n'
                                f'got:\n{output}')
    for failure in failures:
        print('FAILED:', failure)
    print(f'{len(PLANTS) - len(failures)} of {len(PLANTS)} planted includes caught, clean tree checked')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
