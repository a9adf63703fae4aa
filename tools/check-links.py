#!/usr/bin/env python3
"""Compares each library's includes with its links.

A library is every library target of the tree: a folder whose CMakeLists.txt
calls tarnwick_library(NAME), whose files are the folder's and its
subfolders', less any subfolder with a CMakeLists.txt of its own; and a
target made with a plain add_library(NAME ...), whose files are the ones it
lists.

Each include is resolved as the compiler would: a quoted one in the including
file's own folder first, then, like one in angle brackets, under the include
roots, which hold the repository's folders by their repository paths. An
include that names a file of another library must be covered by a link of
the including library to that one, whatever form it takes: a library a header
includes must be linked PUBLIC (its users compile that header too), and one
only the sources include PRIVATE. A link nothing includes is reported too. An
include that climbs with ".." or names an absolute path is refused outright:
it leaves the include roots, so the links cannot say what it reaches.

The build alone lets through what a target reaches by other roads (a
library's public links hand its include roots on to every user, and a quoted
include finds a subfolder of its own folder), which is why this check runs
before anything is built. Exits 1 on any finding, printing each; 0 when the
links and the includes agree.

Run from anywhere: python3 tools/check-links.py [REPOSITORY]
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"\n]+)"|<([^>\n]+)>)', re.M)
TARNWICK_LIBRARY = re.compile(r'\btarnwick_library\(\s*([\w-]+)\s*\)')
ADD_LIBRARY = re.compile(r'\badd_library\(\s*([\w-]+)([^)]*)\)', re.S)
LINKS = re.compile(r'\btarget_link_libraries\(\s*([\w-]+)\s+([^)]*)\)', re.S)
LIBRARY_KINDS = ('STATIC', 'SHARED', 'OBJECT', 'MODULE', 'INTERFACE', 'EXCLUDE_FROM_ALL')
SOURCE = ('.h', '.hpp', '.cpp', '.cc', '.c')


def strip_comments(text):
    return re.sub(r'#[^\n]*', '', text)


def relative(path, root):
    return os.path.relpath(path, root).replace(os.sep, '/')


def cmake_lists(root):
    """(folder relative to the root, text without comments) of each CMakeLists.txt."""
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and d != 'build')
        if 'CMakeLists.txt' in files:
            with open(os.path.join(folder, 'CMakeLists.txt'), encoding='utf-8') as f:
                yield relative(folder, root), strip_comments(f.read())


def folder_files(root, folder, other_folders):
    """The source files of a folder and its subfolders, less other libraries' folders."""
    for here, dirs, files in os.walk(os.path.join(root, folder)):
        rel = relative(here, root)
        dirs[:] = [d for d in dirs if (f'{rel}/{d}' if rel != '.' else d) not in other_folders]
        for file in files:
            if file.endswith(SOURCE):
                yield relative(os.path.join(here, file), root)


def listed_files(root, folder, arguments):
    """The files an add_library call lists, relative to the root."""
    for word in arguments.split():
        if word in LIBRARY_KINDS or word.startswith('$<'):
            continue
        word = word.replace('${CMAKE_CURRENT_SOURCE_DIR}', os.path.join(root, folder))
        word = word.replace('${PROJECT_SOURCE_DIR}', root)
        if '${' in word:
            continue
        path = os.path.normpath(os.path.join(root, folder, word))
        if path.endswith(SOURCE) and os.path.isfile(path):
            yield relative(path, root)


def find_libraries(root):
    """({library: [file, ...]}, {library: {library: (scope, CMakeLists.txt)}})."""
    lists = list(cmake_lists(root))
    folders = {}  # tarnwick_library folder -> name
    plain = {}  # add_library name -> [file, ...]
    links = {}
    for folder, text in lists:
        match = TARNWICK_LIBRARY.search(text)
        if match:
            folders[folder] = match.group(1)
        for name, arguments in ADD_LIBRARY.findall(text):
            if '$' not in name:
                plain[name] = sorted(listed_files(root, folder, arguments))
    names = set(folders.values()) | set(plain)
    for folder, text in lists:
        for target, arguments in LINKS.findall(text):
            if target not in names:
                continue
            scope = 'PUBLIC'
            for word in arguments.split():
                if word in ('PUBLIC', 'PRIVATE', 'INTERFACE'):
                    scope = 'PUBLIC' if word == 'INTERFACE' else word
                elif word in names:
                    target_links = links.setdefault(target, {})
                    if target_links.get(word, ('PRIVATE',))[0] != 'PUBLIC':
                        where = f'{folder}/CMakeLists.txt' if folder != '.' else 'CMakeLists.txt'
                        target_links[word] = (scope, where)
    files = {name: sorted(folder_files(root, folder, folders)) for folder, name in folders.items()}
    files.update(plain)
    return files, links


def resolve(root, including, include, quoted):
    """The repository file an include names (relative to the root), or None."""
    candidates = []
    if quoted:
        candidates.append(os.path.join(root, os.path.dirname(including), include))
    candidates.append(os.path.join(root, include))
    for candidate in candidates:
        if os.path.isfile(candidate):
            return relative(os.path.realpath(candidate), os.path.realpath(root))
    return None


def check(root):
    files, links = find_libraries(root)
    owner = {path: name for name, paths in files.items() for path in paths}
    findings = []
    for name in sorted(files):
        declared = links.get(name, {})
        used = {}  # library -> 'PUBLIC' when a header includes it, else 'PRIVATE'
        undeclared = {}  # library -> [(file, include), ...]
        for path in files[name]:
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as f:
                text = f.read()
            for quoted_include, angled_include in INCLUDE.findall(text):
                include = quoted_include or angled_include
                shown = f'"{include}"' if quoted_include else f'<{include}>'
                if '..' in re.split(r'[/\\]', include) or os.path.isabs(include):
                    findings.append(f'{path}: includes {shown}, which leaves the include roots')
                    continue
                target = resolve(root, path, include, bool(quoted_include))
                library = owner.get(target)
                if library is None or library == name:
                    continue
                if library not in declared:
                    undeclared.setdefault(library, []).append((path, shown))
                if path.endswith(('.h', '.hpp')):
                    used[library] = 'PUBLIC'
                else:
                    used.setdefault(library, 'PRIVATE')
        for library, places in sorted(undeclared.items()):
            where, shown = places[0]
            more = f' (and {len(places) - 1} more)' if len(places) > 1 else ''
            findings.append(f'{where}: includes {shown}{more} but {name} does not link {library}')
        for library, (scope, where) in sorted(declared.items()):
            if library not in used:
                findings.append(f'{where}: {name} links {library} but includes none of it')
            elif scope == 'PRIVATE' and used[library] == 'PUBLIC':
                findings.append(f'{where}: {name} links {library} PRIVATE but a header includes it')
            elif scope == 'PUBLIC' and used[library] == 'PRIVATE':
                findings.append(f'{where}: {name} links {library} PUBLIC but only its sources include it')
    return findings


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..'))
    findings = check(root)
    for finding in findings:
        print(finding)
    if findings:
        print(f'check-links: {len(findings)} finding(s)', file=sys.stderr)
        return 1
    print('check-links: every library links what it includes')
    return 0


if __name__ == '__main__':
    sys.exit(main())
