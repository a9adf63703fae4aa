#!/usr/bin/env python3
"""The layer order and tools/check-links.py on a configured copy of the
tree's sources: the clean copy configures and passes; each plant below,
made alone (or a few on libraries of their own, each with its own
finding), is refused by the configure step (a link against the layer order
that names a library of ours) or, once the one object it touches is built,
by the check with exactly its findings (a link only generation resolves, a
library named on a link line by its path, a flag or an option, an include
against the links); each legal plant passes both. Every planted include
compiles: only the configure step and the check stand between it and the
graph. Then the check must fail, saying why, on a built tree whose
dependency log names the objects of one library built and not another's,
on one whose log is gone and on one whose make program cannot run.

Usage: CheckLinksTest.py REPOSITORY C_COMPILER CXX_COMPILER
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROTOS_HEADER = '"content/protos/Database.h"'

PUZZLE_ROW = 'puzzle         10      rules widgets content engine scene settings protos enginerender'

# A link only generation resolves: steam (layer 1) linking audio (layer 2),
# which links nothing that reaches steam: no cycle; steam then depends on
# audio and on the engine that audio passes on.
GRAPH_FINDINGS = [f'steam depends on {other} once generated, which neither its row in '
                  'cmake/layers.txt nor the rows of the libraries it allows reach'
                  for other in ('audio', 'engine')]


def put_on_link_lines(place, caller, other, shown, cycle=False):
    """The finding of a link of a library its row does not reach, named by
    the call that made it: a pattern, for the line and the programs are not
    the test's to fix."""
    note = f' \\(the link that closes a cycle: {other}\'s row reaches {caller}\\)' if cycle else ''
    return re.compile(rf'{re.escape(place)}:\d+: {caller} puts {other} on the link line of \S+'
                      rf'( \(and \d+ more\))? \({re.escape(shown)}\), which its row in '
                      rf'cmake/layers\.txt does not reach{note}')


# rules linking scene closes a cycle, which CMake lays in a chain (rules
# before widgets before scene): the link that closed it is named, not the
# chain.
CYCLE_FINDINGS = [put_on_link_lines('rules/CMakeLists.txt', 'rules', 'scene', 'scene/libscene.a',
                                    cycle=True)]


# Each plant: what it does to files (a text is appended, a new file made; a
# pair (old, new) replaces old), the source whose object is built, and what
# must refuse it: ('configure', text the refusal holds) or ('check',
# [findings]); [] is a legal plant.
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
    # Names that only generation resolves: the configure step sees no word
    # of a library of ours in them.
    ('a link whose name a generator expression builds',
     {'platform/steam/CMakeLists.txt': 'target_link_libraries(steam PRIVATE "$<1:au>$<1:dio>")'}, None,
     ('check', GRAPH_FINDINGS + [put_on_link_lines('platform/steam/CMakeLists.txt', 'steam', 'audio',
                                                   'platform/audio/libaudio.a')])),
    ('a link read from a target property',
     {'platform/steam/CMakeLists.txt': 'set_property(TARGET steam PROPERTY PLANTED_LINK audio)\n'
                                       'target_link_libraries(steam PRIVATE "$<TARGET_PROPERTY:PLANTED_LINK>")'},
     None, ('check', GRAPH_FINDINGS)),
    ('a link an imported target passes on',
     {'platform/steam/CMakeLists.txt': 'add_library(planted_road INTERFACE IMPORTED)\n'
                                       'set_property(TARGET planted_road PROPERTY INTERFACE_LINK_LIBRARIES audio)\n'
                                       'target_link_libraries(steam PRIVATE planted_road)'}, None,
     ('check', GRAPH_FINDINGS)),
    ('a link a deferred call makes, upward',
     {'rules/CMakeLists.txt': 'cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} '
                              'CALL target_link_libraries rules PRIVATE scene)'}, None,
     ('check', CYCLE_FINDINGS)),
    ('an upward link whose name a generator expression builds',
     {'rules/CMakeLists.txt': 'target_link_libraries(rules PRIVATE "$<1:sce>$<1:ne>")'}, None,
     ('check', CYCLE_FINDINGS)),
    # Links that never become a dependency of the graph, each on its own
    # library (one configure step for the three): a link option naming an
    # archive, an archive's path and "-l" flags, their names built by
    # generator expressions. The option is named by the program whose link
    # line holds it, the others by the call that made them.
    ('links spelt as an option, a path and a flag',
     {'rules/CMakeLists.txt': 'target_link_options(rules INTERFACE $<TARGET_FILE:scene>)',
      'service/CMakeLists.txt':
          'target_link_libraries(service PRIVATE "${PROJECT_BINARY_DIR}/$<1:puz>$<1:zle>/$<1:libpuz>$<1:zle.a>")',
      'platform/steam/CMakeLists.txt':
          'target_link_libraries(steam INTERFACE -L${PROJECT_BINARY_DIR}/platform/$<1:au>$<1:dio> '
          '-l$<1:au>$<1:dio>)'}, None,
     ('check', [put_on_link_lines('platform/steam/CMakeLists.txt', 'steam', 'audio', '-laudio'),
                put_on_link_lines('service/CMakeLists.txt', 'service', 'puzzle', 'puzzle/libpuzzle.a'),
                re.compile(r'make-sample-art: its link line names scene \(scene/libscene\.a, from '
                           r'tools/CMakeLists\.txt:\d+\), which the rows of the libraries it links '
                           r'do not reach')])),
    # A new word in puzzle's row, the link and an include of it.
    ('a new link its row allows',
     {'cmake/layers.txt': (PUZZLE_ROW, PUZZLE_ROW + ' sound'),
      'puzzle/CMakeLists.txt': 'target_link_libraries(puzzle PRIVATE sound)',
      'puzzle/PuzzleArrow.cpp': '#include "scene/sound/SoundSet.h"'}, 'puzzle/PuzzleArrow.cpp',
     ('check', [])),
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
    # CMake's own sources: a precompiled header names the headers by their
    # paths, a unity build's source the library's sources.
    ('a precompiled header of a library not linked',
     {'puzzle/CMakeLists.txt':
          'target_precompile_headers(puzzle PRIVATE ${PROJECT_SOURCE_DIR}/scene/sound/SoundSet.h)'},
     'puzzle/PuzzleArrow.cpp',
     ('check', ['build/puzzle/CMakeFiles/puzzle.dir/cmake_pch.hxx: includes scene/sound/SoundSet.h but '
                'puzzle does not link sound'])),
    ('a unity build\'s source',
     {'puzzle/CMakeLists.txt': 'set_target_properties(puzzle PROPERTIES UNITY_BUILD ON '
                               'UNITY_BUILD_BATCH_SIZE 0)',
      'puzzle/PuzzleArrow.cpp': '#include <rules/core/RNG.h>'}, 'puzzle/Unity/unity_0_cxx.cxx',
     ('check', ['puzzle/PuzzleArrow.cpp: includes <rules/core/RNG.h> but puzzle does not link rulescore'])),
    ('a precompiled header of a linked library, in a unity build',
     {'puzzle/CMakeLists.txt':
          'target_precompile_headers(puzzle PRIVATE ${PROJECT_SOURCE_DIR}/rules/game/Game.h)\n'
          'set_target_properties(puzzle PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)'},
     'puzzle/Unity/unity_0_cxx.cxx', ('check', [])),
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


def touches_lists(appended):
    return any(path.endswith(('CMakeLists.txt', 'layers.txt')) for path in appended)


def try_plant(tree, name, appended, source, expected):
    """The failures of one plant, the tree restored after it."""
    originals = {}
    for path, text in appended.items():
        file = os.path.join(tree.root, path)
        originals[file] = open(file, encoding='utf-8').read() if os.path.exists(file) else None
        if isinstance(text, tuple) and text[0] not in (originals[file] or ''):
            return [f'{name}: {path} holds no "{text[0]}"']
    for path, text in appended.items():
        file = os.path.join(tree.root, path)
        if isinstance(text, tuple):
            with open(file, 'w', encoding='utf-8') as f:
                f.write(originals[file].replace(text[0], text[1]))
        else:
            with open(file, 'a', encoding='utf-8') as f:
                f.write('\n' + text + '\n')
    failures = []
    try:
        # The configure step runs when the plant or the one before it
        # touched the build's lists or the layer order.
        planted_lists = touches_lists(appended)
        code, output = tree.configure() if planted_lists or tree.lists_planted else (0, '')
        tree.lists_planted = planted_lists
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
        if code != (1 if expected[1] else 0) or len(findings) != len(expected[1]) or not all(
                found == wanted if isinstance(wanted, str) else wanted.fullmatch(found)
                for found, wanted in zip(findings, expected[1])):
            failures.append(f'{name}: the check exited {code}, expected only\n  ' +
                            '\n  '.join(getattr(e, 'pattern', e) for e in expected[1] or ['nothing']) +
                            f'\ngot:\n{output}')
        return failures
    finally:
        for file, text in originals.items():
            if text is None:
                os.remove(file)
            else:
                with open(file, 'w', encoding='utf-8') as f:
                    f.write(text)
        # The planted object's recorded includes go with it, and what CMake
        # wrote for a precompiled header or a unity build.
        if source and tree.object_of(source):
            object_file = os.path.join(tree.build, tree.object_of(source))
            if os.path.exists(object_file):
                os.remove(object_file)
        for here, folders, names in os.walk(tree.build):
            for folder in [f for f in folders if f == 'Unity']:
                shutil.rmtree(os.path.join(here, folder))
                folders.remove(folder)
            for file in [n for n in names if n.startswith('cmake_pch')]:
                os.remove(os.path.join(here, file))


def try_unread_tree(tree):
    """The failures of the check on a built tree it cannot read: a
    dependency log that names the objects of one library built and not
    another's, the log gone, then a make program that cannot run."""
    failures = []
    if tree.lists_planted:
        tree.configure()
        tree.lists_planted = False
    touched = tree.object_of('puzzle/PuzzleArrow.cpp')
    code, output = run(['ninja', '-C', tree.build, touched])
    if code != 0:
        return [f'puzzle/PuzzleArrow.cpp did not compile:\n{output}']
    log = os.path.join(tree.build, '.ninja_deps')
    # rulescore's object (one no plant built, so the log holds no older
    # entry of it) built after the log was taken: the log names puzzle's
    # object only.
    shutil.copyfile(log, log + '.puzzle')
    other = tree.object_of('rules/core/RNG.cpp')
    code, output = run(['ninja', '-C', tree.build, other])
    os.replace(log + '.puzzle', log)
    try:
        if code != 0:
            return [f'rules/core/RNG.cpp did not compile:\n{output}']
        code, output = tree.check()
        if code != 1 or 'names no object of rulescore' not in output or 'of puzzle:' in output:
            failures.append(f'a dependency log that names puzzle\'s objects and not rulescore\'s: '
                            f'the check exited {code}:\n{output}')
    finally:
        os.remove(os.path.join(tree.build, other))
    os.rename(log, log + '.away')
    try:
        code, output = tree.check()
        if code != 1 or 'names no object of puzzle' not in output:
            failures.append(f'a built tree with no dependency log: the check exited {code}:\n{output}')
    finally:
        os.rename(log + '.away', log)
    cache = os.path.join(tree.build, 'CMakeCache.txt')
    text = open(cache, encoding='utf-8').read()
    with open(cache, 'w', encoding='utf-8') as f:
        f.write(re.sub(r'(?m)^CMAKE_MAKE_PROGRAM:(\w+)=.*$',
                       lambda m: f'CMAKE_MAKE_PROGRAM:{m.group(1)}={tree.build}/no-such-ninja', text))
    try:
        code, output = tree.check()
        if code != 1 or 'cannot run' not in output:
            failures.append(f'a make program that cannot run: the check exited {code}:\n{output}')
    finally:
        with open(cache, 'w', encoding='utf-8') as f:
            f.write(text)
        os.remove(os.path.join(tree.build, touched))
    return failures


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
        # The plants that leave the lists alone first: each of them after
        # one that touched them would configure the tree again only to put
        # it back (a configure step is most of a plant's time).
        for name, appended, source, expected in sorted(PLANTS, key=lambda plant: touches_lists(plant[1])):
            failures += try_plant(tree, name, appended, source, expected)
        failures += try_unread_tree(tree)
    for failure in failures:
        print('FAILED:', failure)
    print(f'{len(PLANTS)} plants tried, {len(failures)} failure(s); clean tree and unread trees checked')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
