#!/usr/bin/env python3
"""Compares each library's includes with its links, after the build.

The libraries, their folders and their direct links with their scope are
what the configure step read from the targets themselves
(BUILD/tarnwick-libraries.txt, written by cmake/TarnwickLayers.cmake, which
has already refused a link against the layer order). A folder library owns
its folder, less the folders of libraries nested in it, and its build folder
(the files it generates); a plain add_library one the folders of the files
it lists.

What each object of a library read is taken from the dependencies the build
recorded (ninja -t deps), each path through its real path, so that an
include reaches the check however it was spelt or found: beside its file,
through any include folder, as a generated header, an .inl, a source added
with target_sources or a header no list names.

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

Without recorded dependencies (a tree configured but not built) the
includes are resolved as text: a quoted one beside its file first, then
under the repository's root. Exits 1 on any finding, printing each; 0 when
the links and the includes agree.

Usage: python3 tools/check-links.py [BUILD]   (a configured, built tree;
build/sanitize of the repository by default)
"""
import functools
import os
import re
import subprocess
import sys

real_path = functools.lru_cache(maxsize=None)(os.path.realpath)

DIRECTIVE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*(.*?)[ \t]*(?://.*|/\*.*)?$', re.M)
SOURCE = ('.h', '.hpp', '.inl', '.ipp', '.cpp', '.cc', '.cxx', '.c')
COMPILED = ('.cpp', '.cc', '.cxx', '.c')
OBJECT = re.compile(r'(?:^|/)CMakeFiles/([^/]+)\.dir/')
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
    """({name: {kind, binary, folders, listed}}, {name: {library: scope}})."""
    libraries, links = {}, {}
    with open(os.path.join(build, 'tarnwick-libraries.txt'), encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'library':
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
    return libraries, links


def read_deps(build):
    """{library target: [(object, [recorded path, ...]), ...]} from ninja's log."""
    ninja = cache_value(build, 'CMAKE_MAKE_PROGRAM') or 'ninja'
    try:
        text = subprocess.run([ninja, '-C', build, '-t', 'deps'], capture_output=True,
                              text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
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
    libraries, links = read_libraries(build)
    owner = Owners(libraries)
    deps = read_deps(build)
    shown_path = lambda path: os.path.relpath(path, root).replace(os.sep, '/')
    findings = []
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
        own.update(own_files(root, name, libraries[name], libraries, owner))

        used, undeclared = {}, {}
        for path in sorted(own):
            seen_by = recorded.get(path)
            for argument in directives(path):
                quoted = re.fullmatch(r'"([^"]+)"', argument)
                angled = re.fullmatch(r'<([^>]+)>', argument)
                if not quoted and not angled:
                    findings.append(f'{shown_path(path)}: includes {argument}, a macro, which '
                                    'the check cannot follow: name the header')
                    continue
                include = (quoted or angled).group(1)
                if '..' in re.split(r'[/\\]', include) or os.path.isabs(include):
                    findings.append(f'{shown_path(path)}: includes {argument}, which leaves '
                                    'the include roots')
                    continue
                target = None
                if seen_by:
                    beside = os.path.normpath(os.path.join(os.path.dirname(path), include))
                    matches = [p for p in seen_by if p == beside] if quoted else []
                    matches = matches or [p for p in seen_by if p.endswith(os.sep + include)]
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
                if not path.endswith(COMPILED):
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
    print('check-links: every library links what it includes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
