#!/usr/bin/env python3
"""The layer order and tools/check-links.py on a configured copy of the
tree's sources: the clean copy configures and passes; each plant below,
made alone, is refused by the configure step (a link against the layer
order, however spelt) or, once the one object it touches is built, by the
check with exactly its findings; each legal plant passes both. Every
planted include compiles: only the configure step and the check stand
between it and the graph.

Usage: CheckLinksTest.py REPOSITORY C_COMPILER CXX_COMPILER
"""
import os
import shutil
import subprocess
import sys
import tempfile

PROTOS_HEADER = '"content/protos/Database.h"'

# Each plant: what it appends to files (a new file is made), the source whose
# object is built, and what must refuse it: ('configure', text the refusal
# holds) or ('check', [findings]); [] is a legal plant.
PLANTS = [
    ('a private link upward',
     {'rules/CMakeLists.txt': 'target_link_libraries(rules PRIVATE scene)'}, None,
     ('configure', 'rules (layer 7) links scene (layer 9), which its row in cmake/layers.txt does not allow')),
    ('a link in a generator expression',
     {'rules/CMakeLists.txt': 'target_link_libraries(rules PRIVATE $<$<BOOL:0>:scene>)'}, None,
     ('configure', 'rules (layer 7) links scene (layer 9), which its row in cmake/layers.txt does not allow')),
    ('a link through an alias',
     {'service/CMakeLists.txt': 'add_library(planted_scene ALIAS scene)\n'
                                'target_link_libraries(service PRIVATE planted_scene)'}, None,
     ('configure', 'service (layer 8) links scene (layer 9), which its row in cmake/layers.txt does not allow')),
    ('a road through an interface library',
     {'rules/CMakeLists.txt': 'add_library(road INTERFACE)\ntarget_link_libraries(road INTERFACE scene)\n'
                              'target_link_libraries(rules PRIVATE road)'}, None,
     ('configure', 'road: a library of ours without a row in cmake/layers.txt')),
    ('a link its row allows',
     {'puzzle/CMakeLists.txt': 'target_link_libraries(puzzle PRIVATE protos)'}, None, ('check', [])),
    # content's own folder holds protos' folder: a reversed edge, quoted.
    ('a nested library beside its file',
     {'content/AvatarPack.cpp': '#include "protos/Database.h"'}, 'content/AvatarPack.cpp',
     ('check', ['content/AvatarPack.cpp: includes "protos/Database.h" but content does not link protos'])),
    # puppet reaches content/protos through content's include root.
    ('a nested library through the outer one\'s root',
     {'puppet/AnimState.cpp': f'#include {PROTOS_HEADER}'}, 'puppet/AnimState.cpp',
     ('check', [f'puppet/AnimState.cpp: includes {PROTOS_HEADER} but puppet does not link protos'])),
    ('a climb out of the include roots',
     {'rules/game/Game.cpp': '#include "../../scene/views/ImagePaths.h"'}, 'rules/game/Game.cpp',
     ('check', ['rules/game/Game.cpp: includes "../../scene/views/ImagePaths.h", which leaves the include roots',
                'rules/game/Game.cpp: reads scene/views/ImagePaths.h of views, which rules reaches by no link'])),
    # rulescore reaches puzzle only through rules' public link.
    ('a library reached through a public link',
     {'puzzle/PuzzleArrow.cpp': '#include <rules/core/RNG.h>'}, 'puzzle/PuzzleArrow.cpp',
     ('check', ['puzzle/PuzzleArrow.cpp: includes <rules/core/RNG.h> but puzzle does not link rulescore'])),
    ('a header named by a macro',
     {'puzzle/PuzzleArrow.cpp': '#define PLANTED_HEADER <rules/core/RNG.h>\n#include PLANTED_HEADER'},
     'puzzle/PuzzleArrow.cpp',
     ('check', ['puzzle/PuzzleArrow.cpp: includes PLANTED_HEADER, a macro, which the check cannot '
                'follow: name the header'])),
    ('an .inl file',
     {'puzzle/PuzzlePlanted.inl': '#include <rules/core/RNG.h>',
      'puzzle/PuzzleArrow.cpp': '#include "puzzle/PuzzlePlanted.inl"'}, 'puzzle/PuzzleArrow.cpp',
     ('check', ['puzzle/PuzzlePlanted.inl: includes <rules/core/RNG.h> but puzzle does not link rulescore'])),
    ('a source added with target_sources',
     {'tools/PuzzlePlanted.cpp': '#include <rules/core/RNG.h>',
      'puzzle/CMakeLists.txt': 'target_sources(puzzle PRIVATE ${PROJECT_SOURCE_DIR}/tools/PuzzlePlanted.cpp)'},
     'tools/PuzzlePlanted.cpp',
     ('check', ['tools/PuzzlePlanted.cpp: includes <rules/core/RNG.h> but puzzle does not link rulescore'])),
    ('an include folder of another library',
     {'content/CMakeLists.txt': 'target_include_directories(content PRIVATE ${PROJECT_SOURCE_DIR}/scene/views)',
      'content/AvatarPack.cpp': '#include "ImagePaths.h"'}, 'content/AvatarPack.cpp',
     ('check', ['content/AvatarPack.cpp: includes "ImagePaths.h" but content does not link views'])),
    ('a header another library generates',
     {'scene/views/CMakeLists.txt':
          'file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/planted/ViewsPlanted.h "#pragma once\\n")',
      'content/CMakeLists.txt':
          'target_include_directories(content PRIVATE ${PROJECT_BINARY_DIR}/scene/views/planted)',
      'content/AvatarPack.cpp': '#include "ViewsPlanted.h"'}, 'content/AvatarPack.cpp',
     ('check', ['content/AvatarPack.cpp: includes "ViewsPlanted.h" but content does not link views'])),
    # A plain add_library's source, a header it lists and one it does not.
    ('a plain library\'s source',
     {'tools/cli/CliSupport.cpp': '#include "platform/render/CCSprite.h"'}, 'tools/cli/CliSupport.cpp',
     ('check', ['tools/cli/CliSupport.cpp: includes "platform/render/CCSprite.h" but clisupport does not '
                'link enginerender'])),
    ('a plain library\'s listed header',
     {'tools/cli/CliCommand.h': '#include "platform/engine/CCNode.h"'}, 'tools/cli/CliSupport.cpp',
     ('check', ['clisupport links engine PRIVATE but a header includes it (tools/cli/CliCommand.h)'])),
    ('a plain library\'s header it does not list',
     {'tools/cli/CliPlanted.h': '#pragma once\n#include "platform/render/CCSprite.h"',
      'tools/cli/CliSupport.cpp': '#include "tools/cli/CliPlanted.h"'}, 'tools/cli/CliSupport.cpp',
     ('check', ['tools/cli/CliPlanted.h: includes "platform/render/CCSprite.h" but clisupport does not '
                'link enginerender'])),
    ('an include of a linked library',
     {'puzzle/PuzzleArrow.cpp': '#include "rules/game/Game.h"'}, 'puzzle/PuzzleArrow.cpp', ('check', [])),
    ('an .inl of a linked library\'s header',
     {'puzzle/PuzzlePlanted.inl': '#include "rules/game/Game.h"',
      'puzzle/PuzzleArrow.cpp': '#include "puzzle/PuzzlePlanted.inl"'}, 'puzzle/PuzzleArrow.cpp',
     ('check', [])),
    ('a header the library generates itself',
     {'puzzle/CMakeLists.txt':
          'file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/planted/PuzzlePlanted.h "#pragma once\\n")\n'
          'target_include_directories(puzzle PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/planted)',
      'puzzle/PuzzleArrow.cpp': '#include "PuzzlePlanted.h"'}, 'puzzle/PuzzleArrow.cpp', ('check', [])),
]


def copy_sources(source, target):
    def ignore(folder, names):
        if os.path.abspath(folder) == os.path.abspath(source):
            return [n for n in names if n.startswith('.') or n in ('build', 'data', 'html', 'vellix')]
        return [n for n in names if n.startswith('.') or n == 'build']
    shutil.copytree(source, target, ignore=ignore, symlinks=True)
    for folder in ('data', 'html', 'vellix'):
        os.symlink(os.path.join(source, folder), os.path.join(target, folder))


def run(command, **options):
    result = subprocess.run(command, capture_output=True, text=True, **options)
    return result.returncode, result.stdout + result.stderr


class Tree:
    def __init__(self, repository, work, compilers):
        self.root = os.path.join(work, 'tree')
        self.build = os.path.join(self.root, 'build')
        copy_sources(repository, self.root)
        self.environment = dict(os.environ, CC=compilers[0], CXX=compilers[1])
        self.lists_planted = False

    def configure(self):
        return run(['cmake', '-S', self.root, '-B', self.build, '-G', 'Ninja',
                    '-DCMAKE_BUILD_TYPE=Debug', '-DCMAKE_C_FLAGS_DEBUG=-O0', '-DCMAKE_CXX_FLAGS_DEBUG=-O0',
                    '-DTARNWICK_BUILD_TESTS=OFF', '-DTARNWICK_BUILD_BENCH=OFF',
                    # Each planted file builds as an object of its own.
                    '-DCMAKE_UNITY_BUILD=OFF'], env=self.environment)

    def object_of(self, source):
        code, output = run(['ninja', '-C', self.build, '-t', 'targets', 'all'])
        name = source.replace('/', os.sep).split(os.sep)[-1] + '.o'
        for line in output.splitlines():
            path = line.split(':', 1)[0]
            if path.endswith(os.sep + name) and os.path.dirname(source).split('/')[-1] in path:
                return path
        return None

    def check(self):
        return run([sys.executable, os.path.join(self.root, 'tools', 'check-links.py'), self.build])


def try_plant(tree, name, appended, source, expected):
    """The failures of one plant, the tree restored after it."""
    originals = {}
    for path, text in appended.items():
        file = os.path.join(tree.root, path)
        originals[file] = open(file, encoding='utf-8').read() if os.path.exists(file) else None
        with open(file, 'a', encoding='utf-8') as f:
            f.write('\n' + text + '\n')
    failures = []
    try:
        # The configure step runs when the plant or the one before it
        # touched the build's lists.
        touches_lists = any(path.endswith('CMakeLists.txt') for path in appended)
        code, output = tree.configure() if touches_lists or tree.lists_planted else (0, '')
        tree.lists_planted = touches_lists
        if expected[0] == 'configure':
            if code == 0 or expected[1] not in output:
                failures.append(f'{name}: the configure step did not refuse it (exit {code}):\n{output}')
            return failures
        if code != 0:
            return [f'{name}: the configure step failed:\n{output}']
        touched = tree.object_of(source) if source else None
        if source:
            if touched is None:
                return [f'{name}: no object of {source}']
            code, output = run(['ninja', '-C', tree.build, touched])
            if code != 0:
                return [f'{name}: {source} did not compile:\n{output}']
        code, output = tree.check()
        findings = output.splitlines()[:-1] if code == 1 else []
        if code != (1 if expected[1] else 0) or findings != expected[1]:
            failures.append(f'{name}: the check exited {code}, expected only\n  ' +
                            '\n  '.join(expected[1] or ['nothing']) + f'\ngot:\n{output}')
        return failures
    finally:
        for file, text in originals.items():
            if text is None:
                os.remove(file)
            else:
                with open(file, 'w', encoding='utf-8') as f:
                    f.write(text)
        # The planted object's recorded includes go with it.
        if source and tree.object_of(source):
            object_file = os.path.join(tree.build, tree.object_of(source))
            if os.path.exists(object_file):
                os.remove(object_file)


def main():
    repository = os.path.abspath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(repository, work, sys.argv[2:4])
        code, output = tree.configure()
        if code != 0:
            print(f'FAILED: the clean tree does not configure:\n{output}')
            return 1
        code, output = tree.check()
        if code != 0:
            failures.append(f'the clean tree fails the check:\n{output}')
        for name, appended, source, expected in PLANTS:
            failures += try_plant(tree, name, appended, source, expected)
    for failure in failures:
        print('FAILED:', failure)
    print(f'{len(PLANTS)} plants tried, {len(failures)} failure(s); clean tree checked')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
