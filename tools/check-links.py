#!/usr/bin/env python3
"""Compares the generated graph with the layer order, and each library's
includes with its links, after the build.

The libraries, the rows of the layer order (cmake/layers.txt), each
library's folders and its direct links with their scope are what the
configure step read from the targets themselves
(BUILD/tarnwick-libraries.txt, written by cmake/TarnwickLayers.cmake, which
has already refused each link that names a library of ours against the
layer order). A folder library owns its folder, less the folders of
libraries nested in it, and its build folder (the files it generates); a
plain add_library one the folders of the files it lists.

- The generated graph: each library's dependencies in the graph CMake
  generated (the file API's codemodel-v2: its links as they resolved, those
  passed on by the libraries and IMPORTED targets it links, its
  add_dependencies) must be libraries that its row's libraries reach, on and
  on through their rows. So a link whose name a generator expression builds
  or reads from a property, one an IMPORTED target passes on and one a
  deferred call makes are refused too. The file API answers a question that
  was there when CMake started: the configure step leaves it in the tree
  (BUILD/.cmake/api/v1/query/codemodel-v2), and when the last run left it
  unanswered (a tree's first run) this runs CMake on the tree once more.
- The link lines: a library linked by its archive's path, by "-l" or by a
  link option is no dependency of the graph, so every link line of the
  codemodel is read too (a program's or shared library's
  link.commandFragments, a static library's archiver line). Each library
  of ours a fragment names (its archive or an object of it by path, its
  archive's file name, "-lNAME", "-l:FILE", within options split at ","
  and "=") must be reached by the row of the library whose call put it
  there (the fragment's backtrace: the first target that call names); on a
  program's line, by the rows of the libraries the program links (a link
  option's backtrace is the program's own link call). A cycle CMake chains
  is reported by the link that closed it, when a link line names it.

What each object of a library read is taken from the dependencies the build
recorded (ninja -t deps), each path through its real path, so that an
include reaches the check however it was spelt or found: beside its file,
through any include folder, as a generated header, an .inl, a source added
with target_sources or a header no list names. What CMake writes for a
target counts as the target's: a unity build's source (the sources it
includes by their paths are the library's own), a precompiled header (the
headers it names by their paths are included by the library's sources).

- Reach: every file an object of a library read that another library owns
  must be of a library it reaches by its links (its own, and the public links
  of those, on and on). A file of the repository that no library owns is no
  library's to read.
- Direct includes: each include of a library's own files (those its objects
  read, and every file of its folder, even one nothing includes) is matched
  with the file the compiler read for it. A library it names must be linked
  directly: PUBLIC when a header includes it (its users compile that header
  too), PRIVATE when only sources do; a link that nothing includes is
  reported too. An include that climbs with ".." or names an absolute path,
  and one whose header is named by a macro, are refused outright.

Without built objects (a tree configured but not built) the includes are
resolved as text: a quoted one beside its file first, then under the
repository's root. The check fails, saying why, when the make program (it
must be Ninja) cannot run or fails, or when a library has objects built but
the dependency log names none of its objects (each library on its own).
Exits 1 on any finding, printing each; 0 when the graph, the link lines,
the links and the includes agree.

Usage: python3 tools/check-links.py [BUILD]   (a configured, built tree;
build/sanitize of the repository by default)
"""
import functools
import json
import os
import re
import subprocess
import sys

real_path = functools.lru_cache(maxsize=None)(os.path.realpath)

DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(.*?)[ \t]*(?://.*|/\*.*)?$', re.M)
SOURCE = ('.h', '.hpp', '.inl', '.ipp', '.cpp', '.cc', '.cxx', '.c')
COMPILED = ('.cpp', '.cc', '.cxx', '.c')
OBJECT = re.compile(r'(?:^|/)CMakeFiles/([^/]+)\.dir/')
# What CMake writes for a target: a unity build's sources, and the
# precompiled header with its source.
UNITY = re.compile(r'/CMakeFiles/[^/]+\.dir/Unity/unity_[^/]+$')
PCH = re.compile(r'/CMakeFiles/[^/]+\.dir/cmake_pch[^/]*$')
# The source a unity build compiles for a batch: it only includes the batch's
# own sources, each of which the object records and the check reads.
UNITY_SOURCE = re.compile(r'/CMakeFiles/[^/]+\.dir/Unity/unity_\d+_(?:c|cxx)\.(?:c|cxx)$')


def cache_value(build, name):
    with open(os.path.join(build, 'CMakeCache.txt'), encoding='utf-8') as f:
        for line in f:
            if line.startswith(name + ':'):
                return line.split('=', 1)[1].strip()
    return ''


def read_libraries(build):
    """({name: {kind, binary, folders, listed}}, {name: {library: scope}},
    {name: [libraries its row allows]})."""
    libraries, links, rows = {}, {}, {}
    with open(os.path.join(build, 'tarnwick-libraries.txt'), encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'row':
                _, name, allowed = fields
                rows[name] = [other for other in allowed.split(';') if other]
            elif fields[0] == 'library':
                _, name, kind, binary, folders, listed = fields
                libraries[name] = {
                    'kind': kind,
                    'binary': os.path.realpath(binary),
                    'folders': [os.path.realpath(p) for p in folders.split(';') if p],
                    'listed': [os.path.realpath(p) for p in listed.split(';') if p],
                }
                links.setdefault(name, {})
            elif fields[0] == 'link':
                _, name, other, scope = fields
                links.setdefault(name, {})[other] = scope
    return libraries, links, rows


class Failure(Exception):
    """The check could not read what it checks."""


def read_deps(build):
    """{library target: [(object, [recorded path, ...]), ...]} from ninja's log."""
    ninja = cache_value(build, 'CMAKE_MAKE_PROGRAM') or 'ninja'
    try:
        result = subprocess.run([ninja, '-C', build, '-t', 'deps'], capture_output=True, text=True)
    except OSError as error:
        raise Failure(f'the make program {ninja} cannot run ({error.strerror}): '
                      'the check reads the build\'s dependency log with Ninja')
    if result.returncode != 0:
        raise Failure(f'{ninja} -t deps failed (exit {result.returncode}): '
                      f'{result.stderr.strip() or result.stdout.strip()}')
    text = result.stdout
    deps, current = {}, None
    for line in text.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(' '):
            target = line.split(':', 1)[0]
            # An object no longer there (its source gone, or removed) says
            # nothing of the sources as they are.
            match = OBJECT.search(target) if os.path.exists(os.path.join(build, target)) else None
            current = [] if match else None
            if match:
                deps.setdefault(match.group(1), []).append((target, current))
        elif current is not None:
            path = line.strip()
            current.append(os.path.normpath(os.path.join(build, path)))
    return deps


def built_objects(libraries):
    """(library, the first object file found in its object folder), for
    each library with one."""
    found = []
    for name, library in sorted(libraries.items()):
        folder = os.path.join(library['binary'], 'CMakeFiles', name + '.dir')
        for here, _, names in os.walk(folder):
            objects = [n for n in names if n.endswith(('.o', '.obj'))]
            if objects:
                found.append((name, os.path.join(here, sorted(objects)[0])))
                break
    return found


def read_codemodel(build):
    """{target: (type, [the targets it depends on])} of the graph CMake
    generated, from the file API's codemodel. Runs CMake on the tree once
    more when its last run left the question unanswered (the first run of a
    tree, or one that failed after an answered one)."""
    api = os.path.join(build, '.cmake', 'api', 'v1')
    query = os.path.join(api, 'query', 'codemodel-v2')
    written = os.path.getmtime(os.path.join(build, 'tarnwick-libraries.txt'))

    def answer():
        reply = os.path.join(api, 'reply')
        try:
            indexes = sorted(n for n in os.listdir(reply) if re.fullmatch(r'index-.*\.json', n))
        except OSError:
            return None
        if not indexes or os.path.getmtime(os.path.join(reply, indexes[-1])) < written:
            return None
        with open(os.path.join(reply, indexes[-1]), encoding='utf-8') as f:
            found = json.load(f).get('reply', {}).get('codemodel-v2')
        return (reply, found['jsonFile']) if found and 'jsonFile' in found else None

    found = answer()
    if found is None:
        os.makedirs(os.path.dirname(query), exist_ok=True)
        open(query, 'a').close()
        cmake = cache_value(build, 'CMAKE_COMMAND') or 'cmake'
        try:
            # The tree's real folder: run through a link to it (a copy of
            # the sources whose build folder links to this tree), CMake
            # would write the link's path into the tree's generated files.
            result = subprocess.run([cmake, os.path.realpath(build)], capture_output=True,
                                    text=True)
        except OSError as error:
            raise Failure(f'{cmake} cannot run ({error.strerror}) to generate the tree')
        if result.returncode != 0:
            raise Failure(f'{cmake} {build} failed (exit {result.returncode}):\n'
                          f'{result.stdout}{result.stderr}'.rstrip())
        written = os.path.getmtime(os.path.join(build, 'tarnwick-libraries.txt'))
        found = answer()
        if found is None:
            raise Failure(f'{cmake} {build} wrote no codemodel for the file API\'s question')
    reply, name = found
    with open(os.path.join(reply, name), encoding='utf-8') as f:
        configurations = json.load(f)['configurations']
    graph = {}
    for configuration in configurations:
        names = {target['id']: target['name'] for target in configuration['targets']}
        for target in configuration['targets']:
            with open(os.path.join(reply, target['jsonFile']), encoding='utf-8') as f:
                detail = json.load(f)
            nodes = detail.get('backtraceGraph', {})

            def origin(backtrace, nodes=nodes):
                # The call that made an item: the innermost node of its
                # backtrace, a file of the sources and a line.
                if backtrace is None:
                    return None
                node = nodes['nodes'][backtrace]
                if 'line' not in node:
                    return None
                return nodes['files'][node['file']], node['line']

            # Its link line (a program's or a shared library's) or the
            # archiver's (a static library's): each fragment with the call
            # that put it there.
            fragments = [(fragment['fragment'], origin(fragment.get('backtrace')))
                         for step in ('link', 'archive')
                         for fragment in detail.get(step, {}).get('commandFragments', [])]
            graph[target['name']] = {
                'type': detail['type'],
                'dependencies': sorted({names[d['id']] for d in detail.get('dependencies', [])}),
                'fragments': fragments,
                'artifacts': [a['path'] for a in detail.get('artifacts', [])],
                'file': detail.get('nameOnDisk'),
            }
    return graph


def check_graph(graph, rows, planted):
    """Each library's dependencies in the generated graph against what its
    row's libraries reach, on and on: whatever spelt it, a library of ours
    that the table does not reach from the row is refused. A program or a
    custom target a library waits for only orders the build. CMake lays the
    libraries of a cycle in a chain; a cycle closed by a link that the link
    lines name (planted: (library, library it links)) is reported there, by
    that link, and not by the chain."""
    findings = []
    for name, target in sorted(graph.items()):
        if not target['type'].endswith('_LIBRARY'):
            continue
        if name not in rows:
            findings.append(f'{name}: a library of ours without a row in cmake/layers.txt '
                            '(in the generated graph)')
            continue
        reached = row_reach(rows, name)
        for other in target['dependencies']:
            if not graph[other]['type'].endswith('_LIBRARY') or other in reached:
                continue
            cycle = name in row_reach(rows, other)
            if cycle and any({name, other} <= row_reach(rows, linked) | {linked}
                             for _, linked in planted):
                continue
            # The link that closed the cycle may be another of the chain's.
            note = (f' (a cycle: {other}\'s row reaches {name}, and CMake chains a cycle\'s '
                    'libraries, so the link may lie elsewhere in it)' if cycle else '')
            findings.append(f'{name} depends on {other} once generated, which neither its row in '
                            f'cmake/layers.txt nor the rows of the libraries it allows reach{note}')
    return findings


def linked_names(fragment, build, libraries):
    """The libraries of ours one fragment of a link line names: an archive
    or an object of theirs by its path (or an archive by its file name),
    "-lNAME", "-l:FILE", with the linker's options split at "," and "="."""
    names, previous = [], ''
    for word in re.split(r'[\s,=]+', fragment):
        word = word.strip('"\'')
        if previous in ('-l', '--library'):
            named = libraries['by_file'].get(f'lib{word}.a') or libraries['by_file'].get(f'lib{word}.so')
        elif word.startswith('-l:'):
            named = libraries['by_file'].get(os.path.basename(word[3:]))
        elif word.startswith('-l'):
            named = libraries['by_file'].get(f'lib{word[2:]}.a') or \
                libraries['by_file'].get(f'lib{word[2:]}.so')
        elif word:
            path = real_path(os.path.join(build, word))
            match = OBJECT.search(path)
            named = (libraries['by_path'].get(path) or libraries['by_file'].get(os.path.basename(word))
                     or (match.group(1) if match and path.startswith(build + os.sep)
                         and match.group(1) in libraries['by_file'].values() else None))
        else:
            named = None
        if named:
            names.append(named)
        previous = word
    return names


def call_target(root, place):
    """The target a call names first (target_link_libraries(rules ...), a
    deferred one's too, set_property(TARGET rules ...)), read from the line
    of the sources that made it."""
    path = place[0] if os.path.isabs(place[0]) else os.path.join(root, place[0])
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = ''.join(f.readlines()[place[1] - 1:place[1] + 4])
    except OSError:
        return None
    match = re.match(r'\s*(?:cmake_language\s*\(.*?\bCALL\s+)?\w+\s*\(?\s*(?:TARGET\s+)?'
                     r'([A-Za-z0-9_.+-]+)[\s)]', text, re.S)
    return match.group(1) if match else None


def check_link_lines(graph, rows, root, build):
    """Each link line of the generated tree (a program's, a shared
    library's; the archiver's line of a static one) against the rows: a
    library of ours it names, however spelt (a path, "-l", an option), must
    be one that the row of the library whose call put it there reaches, and
    one the rows of the libraries a program links reach. ([findings],
    {(library, library its call named)})."""
    build = real_path(build)
    libraries = {'by_path': {}, 'by_file': {}}
    for name, target in graph.items():
        if name in rows and target['file']:
            libraries['by_file'][target['file']] = name
            for artifact in target['artifacts']:
                libraries['by_path'][real_path(os.path.join(build, artifact))] = name
    made, unreached = {}, {}
    for name, target in sorted(graph.items()):
        if name in rows:
            allowed = row_reach(rows, name) | {name}
        elif target['type'].endswith('_LIBRARY'):
            continue  # a library without a row, which the graph's check reports
        else:
            allowed = set()
            for other in target['dependencies']:
                if other in rows:
                    allowed |= row_reach(rows, other) | {other}
        for fragment, place in target['fragments']:
            for other in linked_names(fragment, build, libraries):
                caller = call_target(root, place) if place else None
                shown = os.path.relpath(fragment, build) if os.path.isabs(fragment) else fragment
                if caller in rows and other != caller and other not in row_reach(rows, caller):
                    made.setdefault((place, caller, other), (shown, []))[1].append(name)
                elif other not in allowed:
                    unreached.setdefault((name, other), (shown, place))
    findings = []
    for (place, caller, other), (shown, lines) in sorted(made.items()):
        cycle = (f' (the link that closes a cycle: {other}\'s row reaches {caller})'
                 if caller in row_reach(rows, other) and other in graph_reach(graph, caller) else '')
        more = f' (and {len(lines) - 1} more)' if len(lines) > 1 else ''
        findings.append(f'{place[0]}:{place[1]}: {caller} puts {other} on the link line of '
                        f'{lines[0]}{more} ({shown}), which its row in cmake/layers.txt does '
                        f'not reach{cycle}')
    for (name, other), (shown, place) in sorted(unreached.items()):
        # What a link named above brings along is that link's.
        if any(name in lines and other in row_reach(rows, linked) | {linked}
               for (_, _, linked), (_, lines) in made.items()):
            continue
        where = f', from {place[0]}:{place[1]}' if place else ''
        findings.append(f'{name}: its link line names {other} ({shown}{where}), which the rows of '
                        'the libraries it links do not reach')
    return findings, {(caller, other) for _, caller, other in made}


def graph_reach(graph, name):
    """The targets a target depends on in the generated graph, on and on."""
    reached, todo = set(), list(graph[name]['dependencies'])
    while todo:
        other = todo.pop()
        if other not in reached:
            reached.add(other)
            todo.extend(graph[other]['dependencies'])
    return reached


def row_reach(rows, name):
    """The libraries a library's row allows, and theirs, on and on."""
    reached, todo = set(), list(rows.get(name, []))
    while todo:
        other = todo.pop()
        if other not in reached:
            reached.add(other)
            todo.extend(rows.get(other, []))
    return reached


class Owners:
    """The library that owns a real path: the longest folder that holds it."""

    def __init__(self, libraries):
        self.folders = sorted(((folder, name) for name, library in libraries.items()
                               for folder in library['folders'] + [library['binary']]),
                              key=lambda entry: -len(entry[0]))

    @functools.lru_cache(maxsize=None)
    def __call__(self, path):
        for folder, name in self.folders:
            if path.startswith(folder + os.sep):
                return name
        return None


def reach(links, name):
    """The libraries a library reaches: its links, then their public ones, on and on."""
    reached, todo = set(), list(links.get(name, {}))
    while todo:
        other = todo.pop()
        if other not in reached:
            reached.add(other)
            todo.extend(o for o, scope in links.get(other, {}).items() if scope == 'PUBLIC')
    return reached


def directives(path):
    try:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
    except OSError:
        return []
    return [m.group(1) for m in DIRECTIVE.finditer(text)]


def own_files(root, name, library, libraries, owner):
    """Every file of a library by its folders (or its list), compiled or not."""
    if library['kind'] == 'listed':
        return [p for p in library['listed'] if p.endswith(SOURCE)]
    files = []
    for folder in library['folders']:
        for here, dirs, names in os.walk(folder):
            dirs[:] = [d for d in dirs if owner(os.path.join(here, d, 'x')) == name]
            files += [os.path.realpath(os.path.join(here, n)) for n in names if n.endswith(SOURCE)]
    return files


def check(build):
    root = real_path(cache_value(build, 'CMAKE_HOME_DIRECTORY') or '.')
    libraries, links, rows = read_libraries(build)
    if not rows:
        return [f'check-links: {build}/tarnwick-libraries.txt holds no row of the layer order: '
                'configure the tree again']
    owner = Owners(libraries)
    shown_path = lambda path: os.path.relpath(path, root).replace(os.sep, '/')
    try:
        graph = read_codemodel(build)
        findings, planted = check_link_lines(graph, rows, root, build)
        findings = check_graph(graph, rows, planted) + findings
        deps = read_deps(build)
    except Failure as failure:
        return [f'check-links: {failure}']
    unread = [(name, built) for name, built in built_objects(libraries) if name not in deps]
    if unread:
        return [f'check-links: {os.path.relpath(built, build)} of {name} is built, but the '
                f'dependency log (ninja -t deps) names no object of {name}: build the tree with '
                'Ninja again, or remove its objects, so that what each object read can be '
                'checked' for name, built in unread]
    for name in sorted(libraries):
        declared = links.get(name, {})
        reached = reach(links, name)
        # For each real path read, the paths recorded by the first object
        # that read it (the library's include folders are the same for all of
        # its objects); and the library's own files among them (an object's
        # source is its own wherever it lies).
        recorded = {}
        own = set()
        for _, paths in deps.get(name, []):
            for index, path in enumerate(paths):
                real = real_path(path)
                recorded.setdefault(real, paths)
                if (index == 0 or owner(real) == name) and not UNITY_SOURCE.search(real):
                    own.add(real)
                # A unity build's source includes the library's sources by
                # their paths: each is its own, wherever it lies.
                if index == 0 and UNITY.search(path):
                    own.update(real_path(argument[1:-1]) for argument in directives(path)
                               if os.path.isabs(argument[1:-1]))
        own.update(own_files(root, name, libraries[name], libraries, owner))

        # An object's recorded paths by file name: an object reads a
        # thousand headers or more, and each of its sources' includes is
        # looked up among them.
        indexes = {}

        def by_file_name(paths):
            index = indexes.get(id(paths))
            if index is None:
                index = indexes[id(paths)] = {}
                for recorded_path in paths:
                    index.setdefault(os.path.basename(recorded_path), []).append(recorded_path)
            return index

        used, undeclared = {}, {}
        for path in sorted(own):
            seen_by = recorded.get(path)
            if UNITY.search(path):
                continue
            # CMake's precompiled header names the headers it was given by
            # their paths; they are included like any other, by sources.
            generated_header = bool(PCH.search(path))
            for argument in directives(path):
                quoted = re.fullmatch(r'"([^"]+)"', argument)
                angled = re.fullmatch(r'<([^>]+)>', argument)
                if not quoted and not angled:
                    findings.append(f'{shown_path(path)}: includes {argument}, a macro, which '
                                    'the check cannot follow: name the header')
                    continue
                include = (quoted or angled).group(1)
                if generated_header and os.path.isabs(include):
                    target = real_path(include)
                    library = owner(target)
                    if library is not None and library != name:
                        if library not in declared:
                            undeclared.setdefault(library, []).append((shown_path(path),
                                                                       shown_path(target)))
                        used.setdefault(library, ('PRIVATE', shown_path(path)))
                    continue
                if '..' in re.split(r'[/\\]', include) or os.path.isabs(include):
                    findings.append(f'{shown_path(path)}: includes {argument}, which leaves '
                                    'the include roots')
                    continue
                target = None
                if seen_by:
                    beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
                    candidates = by_file_name(seen_by).get(os.path.basename(include), [])
                    matches = [p for p in candidates if p == beside] if quoted else []
                    matches = matches or [p for p in candidates if p.endswith(os.sep + include)]
                    target = real_path(matches[0]) if matches else None
                if target is None:
                    for candidate in ([os.path.join(os.path.dirname(path), include)] if quoted else []) + \
                            [os.path.join(root, include)]:
                        if os.path.isfile(candidate):
                            target = real_path(candidate)
                            break
                library = owner(target) if target else None
                if library is None or library == name:
                    continue
                if library not in declared:
                    undeclared.setdefault(library, []).append((shown_path(path), argument))
                if not path.endswith(COMPILED) and not generated_header:
                    used[library] = ('PUBLIC', shown_path(path))
                else:
                    used.setdefault(library, ('PRIVATE', shown_path(path)))
        for library, places in sorted(undeclared.items()):
            where, argument = places[0]
            more = f' (and {len(places) - 1} more)' if len(places) > 1 else ''
            findings.append(f'{where}: includes {argument}{more} but {name} does not link {library}')
        for library, scope in sorted(declared.items()):
            if library not in used:
                findings.append(f'{name} links {library} but includes none of it')
            elif scope == 'PRIVATE' and used[library][0] == 'PUBLIC':
                findings.append(f'{name} links {library} PRIVATE but a header includes it '
                                f'({used[library][1]})')
            elif scope == 'PUBLIC' and used[library][0] == 'PRIVATE':
                findings.append(f'{name} links {library} PUBLIC but only its sources include it')

        # Whatever the spelling, what the compiler read must be in reach.
        reported = set(undeclared)
        for _, paths in deps.get(name, []):
            for path in paths[1:]:
                real = real_path(path)
                library = owner(real)
                if library == name or library in reached:
                    continue
                if library is None:
                    if not real.startswith(root + os.sep) or real.startswith(
                            real_path(build) + os.sep):
                        continue
                    key, text = real, f'{shown_path(real)}, which no library owns'
                else:
                    key, text = library, f'{shown_path(real)} of {library}, which {name} reaches by no link'
                if key not in reported:
                    reported.add(key)
                    findings.append(f'{shown_path(paths[0])}: reads {text}')
    return findings


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..',
                                                                 'build', 'sanitize')
    if len(sys.argv) > 2 or not os.path.isfile(os.path.join(build, 'tarnwick-libraries.txt')):
        print('usage: check-links.py [BUILD] (a tree configured by CMake and built; '
              'build/sanitize by default)', file=sys.stderr)
        return 2
    findings = check(os.path.abspath(build))
    for finding in findings:
        print(finding)
    if findings:
        print(f'check-links: {len(findings)} finding(s)', file=sys.stderr)
        return 1
    print('check-links: the generated graph and its link lines keep the layer order; every library '
          'links what it includes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
