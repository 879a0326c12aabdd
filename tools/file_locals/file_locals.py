#!/usr/bin/env python3
"""Fails when two source files compiled into one library or test program define the same file-local
name.

The release build compiles a library's or a test program's files several at a time as one source,
and which files share a batch changes whenever a file is added: two files that each define their
own kPi compile today and fail the day a new file shifts them into one batch, in files the change
never touched.
This check reads every batch the build generated (CMakeFiles/<target>.dir/Unity/unity_*), takes
the union of each target's files, and lists every name defined at namespace scope that more than
one of those files defines for itself: in an anonymous namespace, static, const or constexpr
variables, inline and template functions, types, type aliases, unscoped enumerators, and macros
left defined at the end of the file. Functions with external linkage may share a name (overloads
a header declares); any other shared name is a clash, even where the two would overload, since
then a call in one file could silently take the other file's function. So is a file's own name
that a project header declares in the same namespace, when another file of the library includes
that header and this one does not, or when another file's "using namespace" brings it in.

    python3 file_locals.py BUILD_DIR SOURCE_DIR   exit 0: no clash; 1: clashes, listed; 2: nothing to check
"""
import os
import re
import sys
from collections import defaultdict

TOKEN = re.compile(r'''
    (?P<space>\s+)
  | (?P<comment>//[^\n]*|/\*.*?\*/)
  | (?P<raw>(?:u8|[uUL])?R"(?P<delim>[^()\\\s]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|[uUL])?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|[uUL])?'(?:\\.|[^'\\\n])+')
  | (?P<number>\.?[0-9](?:[eEpP][+-]|'[0-9A-Za-z]|[0-9A-Za-z_.])*)
  | (?P<ident>[A-Za-z_][A-Za-z_0-9]*)
  | (?P<punct>::|->|\.\.\.|.)
''', re.VERBOSE | re.DOTALL)

# Words that may stand before a name in a declaration without being its name.
KEYWORDS = set('''
    alignas alignof asm auto bool char char8_t char16_t char32_t class concept const consteval
    constexpr constinit const_cast decltype default delete double dynamic_cast enum explicit export
    extern false float friend inline int long mutable namespace noexcept nullptr operator private
    protected public register reinterpret_cast requires return short signed sizeof static
    static_assert static_cast struct template this thread_local throw true typedef typeid typename
    union unsigned using virtual void volatile wchar_t final override
'''.split())
ATTRIBUTES = {'__attribute__', '__declspec', 'alignas'}
MACRO = re.compile(r'[A-Z][A-Z0-9_]*')
CLASS_KEYS = {'class', 'struct', 'union', 'enum'}

# Each definition: (namespace path, name) -> kind. External functions are the one kind two files
# may share.
EXTERNAL_FUNCTION = 'external function'
DEFINED_TWICE = 'is defined by more than one of its files, which a unity batch may put together'
INCLUDED = "is one file's own name, and a header another file includes declares it"
BROUGHT_IN = ("is one file's own name, and another's \"using namespace\" brings a header's name "
              'beside it in a unity batch')


class Token:
    __slots__ = ('kind', 'text', 'line')

    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line


def split_preprocessor(source):
    """Returns the source with directive lines blanked (line numbers kept), the macros the file
    leaves defined and the files it includes in quotes."""
    lines = source.split('\n')
    defined = {}
    includes = []
    out = []
    i = 0
    while i < len(lines):
        line = lines[i]
        if re.match(r'\s*#', line):
            directive = [line]
            while directive[-1].endswith('\\') and i + 1 < len(lines):
                i += 1
                directive.append(lines[i])
            text = ' '.join(d.rstrip('\\') for d in directive)
            include = re.match(r'\s*#\s*include\s*"([^"]+)"', text)
            if include:
                includes.append(include.group(1))
            m = re.match(r'\s*#\s*(define|undef)\s+([A-Za-z_][A-Za-z_0-9]*)', text)
            if m and m.group(1) == 'define':
                defined.setdefault(m.group(2), len(out) + 1)
            elif m:
                defined.pop(m.group(2), None)
            out.extend([''] * len(directive))
        else:
            out.append(line)
        i += 1
    return '\n'.join(out), defined, includes


def tokenize(source):
    tokens = []
    line = 1
    for m in TOKEN.finditer(source):
        kind = m.lastgroup if m.lastgroup != 'delim' else 'raw'
        text = m.group()
        if kind not in ('space', 'comment'):
            tokens.append(Token('string' if kind in ('raw', 'char') else kind, text, line))
        line += text.count('\n')
    return tokens


def skip_group(tokens, i):
    """tokens[i] opens a (, [ or {: returns the index after its match."""
    depth = 0
    while i < len(tokens):
        t = tokens[i].text
        if t in '([{' and tokens[i].kind == 'punct':
            depth += 1
        elif t in ')]}' and tokens[i].kind == 'punct':
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return i


def skip_angles(tokens, i):
    """tokens[i] is a template's <: returns the index after its >."""
    depth = 0
    while i < len(tokens):
        t = tokens[i].text
        if t in '([{':
            i = skip_group(tokens, i)
            continue
        if t == '<':
            depth += 1
        elif t == '>':
            depth -= 1
            if depth == 0:
                return i + 1
        elif t == ';':
            return i
        i += 1
    return i


class FileScanner:
    def __init__(self, tokens):
        self.tokens = tokens
        self.names = {}   # (namespace, name) -> (kind, line)
        self.directives = []   # (namespace, the namespace named, line) of each "using namespace"
        self.group_at = {}   # id of a group's opening token in a statement's head -> its index

    def add(self, namespace, name, kind, line):
        key = ('::'.join(namespace), name)
        if key not in self.names or self.names[key][0] == EXTERNAL_FUNCTION:
            self.names[key] = (kind, line)

    def scan(self, i=0, namespace=(), anonymous=False):
        """Reads declarations at namespace scope until the scope's closing brace."""
        tokens = self.tokens
        while i < len(tokens):
            if tokens[i].text == '}':
                return i + 1
            if tokens[i].text == ';':
                i += 1
                continue
            i = self.statement(i, namespace, anonymous)
        return i

    def statement(self, i, namespace, anonymous):
        tokens = self.tokens
        start = i
        if tokens[i].text == 'namespace':
            j = i + 1
            path = []
            while tokens[j].text not in ('{', '=', ';'):
                if tokens[j].kind == 'ident' and tokens[j].text != 'inline':
                    path.append(tokens[j].text)
                j += 1
            if tokens[j].text == '=':   # a namespace alias
                self.add(namespace, path[0], 'namespace alias', tokens[i].line)
                while j < len(tokens) and tokens[j].text != ';':
                    j += 1
                return j + 1
            return self.scan(j + 1, namespace + tuple(path), anonymous or not path)
        if tokens[i].text == 'extern' and i + 2 < len(tokens) and tokens[i + 1].kind == 'string' \
                and tokens[i + 2].text == '{':
            return self.scan(i + 3, namespace, anonymous)
        templated = tokens[i].text == 'template'
        if templated:
            i = skip_angles(tokens, i + 1)
        if tokens[i].text == '{':   # a stray block: nothing is declared in it at this scope
            return skip_group(tokens, i)
        head = []   # the statement's tokens at depth 0, each group's opening token standing in for it
        body_seen = False
        while i < len(tokens):
            t = tokens[i]
            if t.text in ATTRIBUTES and i + 1 < len(tokens) and tokens[i + 1].text == '(':
                i = skip_group(tokens, i + 1)
                continue
            if t.text == '[' and i + 1 < len(tokens) and tokens[i + 1].text == '[':
                i = skip_group(tokens, i)
                continue
            if t.text in ('(', '[') and t.kind == 'punct':
                head.append(t)
                self.group_at[id(t)] = i
                i = skip_group(tokens, i)
                continue
            if t.text == ';':
                i += 1
                break
            if t.text == '}':
                break   # the enclosing scope ends: a statement without its semicolon
            if t.text == '{':
                texts = [h.text for h in head]
                key = next((k for k in texts if k in CLASS_KEYS), None)
                if key and '(' not in texts and '=' not in texts and not body_seen:
                    self.class_definition(head, texts, key, i, namespace)
                    i = skip_group(tokens, i)
                    head.append(Token('punct', '{}', t.line))
                    body_seen = True
                    continue
                function = '(' in texts and ('=' not in texts or 'operator' in texts)
                # A constructor's member initialised in braces: "T::T() : mA{1}, mB{2} {".
                member = function and ':' in texts[texts.index('('):] and head[-1].kind == 'ident'
                if not function or member:   # an initializer
                    head.append(Token('punct', '{}', t.line))
                    i = skip_group(tokens, i)
                    continue
                i = skip_group(tokens, i)
                self.declaration(head, namespace, anonymous, templated, has_body=True)
                return i
            head.append(t)
            i += 1
        if body_seen:
            rest = [h for h in head[[h.text for h in head].index('{}') + 1:]]
            if rest:
                self.declaration(self.specifiers(head) + rest, namespace, anonymous, templated, has_body=False)
        else:
            self.declaration(head, namespace, anonymous, templated, has_body=False, raw=tokens[start:i])
        return i

    @staticmethod
    def specifiers(head):
        return [h for h in head if h.text in ('typedef', 'static', 'const', 'constexpr', 'inline', 'extern')]

    def class_definition(self, head, texts, key, brace, namespace):
        k = texts.index(key)
        scoped = key == 'enum' and k + 1 < len(texts) and texts[k + 1] in ('class', 'struct')
        name = None
        arguments = ''
        for j in range(k + 1, len(head)):
            h = head[j]
            if h.text in (':', '{'):
                break
            if h.text == '<' and name is not None:   # a specialization: the template and its arguments
                end = skip_angles(head, j)
                arguments = ''.join(a.text for a in head[j:end])
                break
            if h.kind == 'ident' and h.text not in KEYWORDS:
                name = h
        qualified = name is not None and head.index(name) > 0 and head[head.index(name) - 1].text == '::'
        if name is not None and not qualified:
            self.add(namespace, name.text + arguments, 'specialization' if arguments else 'type', name.line)
        if key == 'enum' and not scoped:
            end = skip_group(self.tokens, brace) - 1
            j = brace + 1
            expect = True
            while j < end:
                t = self.tokens[j]
                if t.text in ('(', '[', '{'):
                    j = skip_group(self.tokens, j)
                    continue
                if expect and t.kind == 'ident':
                    self.add(namespace, t.text, 'enumerator', t.line)
                expect = t.text == ','
                j += 1

    def declaration(self, head, namespace, anonymous, templated, has_body, raw=None):
        texts = [h.text for h in head]
        if not texts or texts[0] in ('static_assert', 'friend'):
            return
        if texts[0] == 'using':
            if len(texts) > 2 and texts[1] == 'namespace':
                target = tuple(t for t in texts[2:] if t != '::')
                self.directives.append((namespace, target, head[0].line))
            elif len(texts) > 2 and texts[2] == '=':
                self.add(namespace, texts[1], 'type alias', head[1].line)
            return
        if texts[0] == 'typedef':
            name = self.typedef_name(raw or head)
            if name:
                self.add(namespace, name.text, 'type alias', name.line)
            return
        if 'extern' in texts and not has_body and '=' not in texts:
            return
        if 'operator' in texts:
            return
        if any(k in texts for k in CLASS_KEYS) and len(texts) <= 3 and not has_body:
            return   # a forward declaration
        name = self.declarator_name(head)
        if name is None:
            return
        at = head.index(name)
        if at > 0 and head[at - 1].text == '::':
            return   # defines what a header declared
        if MACRO.fullmatch(name.text) and not set(texts[:at]) & {'static', 'const', 'constexpr'}:
            return   # a macro's use, as TEST(...) { ... }
        after = head[at + 1].text if at + 1 < len(head) else ';'
        specifiers = set(texts[:at])
        # "const TVec4 kBlack(0, 0, 0, 1);" makes a variable: its parentheses hold values, not types.
        is_function = after == '(' and (has_body or not self.holds_values(head[at + 1]))
        local = anonymous or 'static' in specifiers or 'inline' in specifiers
        if is_function:
            local = local or 'constexpr' in specifiers or templated
            kind = 'function' if local else EXTERNAL_FUNCTION
        else:
            local = local or ('extern' not in specifiers and ('const' in texts[:at] or 'constexpr' in specifiers))
            kind = 'variable' if local else 'external variable'
        self.add(namespace, name.text, kind, name.line)
        # Further declarators: "int a = 1, b = 2;".
        if not is_function:
            for j in range(at + 1, len(head) - 1):
                if head[j].text == ',' and head[j + 1].kind == 'ident' and head[j + 1].text not in KEYWORDS:
                    self.add(namespace, head[j + 1].text, kind, head[j + 1].line)

    def holds_values(self, group):
        i = self.group_at.get(id(group))
        if i is None:
            return False
        inside = self.tokens[i + 1:skip_group(self.tokens, i) - 1]
        return any(t.kind in ('number', 'string') or t.text in ('true', 'false', 'nullptr') for t in inside)

    @staticmethod
    def typedef_name(tokens):
        """"typedef T Name;", "typedef T Name[4];" or "typedef R (*Name)(A);"."""
        kept = []
        j = 0
        while j < len(tokens):
            if tokens[j].text in ATTRIBUTES and j + 1 < len(tokens) and tokens[j + 1].text == '(':
                j = skip_group(tokens, j + 1)
                continue
            kept.append(tokens[j])
            j += 1
        tokens = kept
        for j in range(len(tokens) - 3):
            if [t.text for t in tokens[j:j + 2]] == ['(', '*'] and tokens[j + 2].kind == 'ident' \
                    and tokens[j + 3].text == ')':
                return tokens[j + 2]
        idents = [t for t in tokens if t.kind == 'ident' and t.text not in KEYWORDS]
        ends = [t for t in idents if tokens.index(t) + 1 < len(tokens) and tokens[tokens.index(t) + 1].text in (';', '[')]
        return ends[0] if ends else (idents[-1] if idents else None)

    @staticmethod
    def declarator_name(head):
        """The first name followed by what ends a declarator-id: (, [, =, {, ; or ,."""
        j = 0
        while j < len(head):
            h = head[j]
            if h.kind == 'ident' and h.text not in KEYWORDS:
                nxt = head[j + 1].text if j + 1 < len(head) else ';'
                if nxt == '<':
                    j = skip_angles(head, j + 1)
                    continue
                if nxt in ('(', '[', '=', '{', ';', ',', '{}'):
                    return h
            j += 1
        return None


class SourceFile:
    def __init__(self, path):
        with open(path, encoding='utf-8', errors='replace') as f:
            source, self.macros, self.includes = split_preprocessor(f.read())
        scanner = FileScanner(tokenize(source))
        scanner.scan()
        self.path = path
        self.names = scanner.names
        self.directives = scanner.directives


def library_files(build_dir):
    """(target, C or C++) -> the source files its generated batches include: every library's and
    every test program's (files built on their own, SEPARATE_TESTS, are in no batch)."""
    libraries = defaultdict(list)
    for root, dirs, files in os.walk(build_dir):
        if os.path.basename(root) != 'Unity' or not root.endswith('.dir' + os.sep + 'Unity'):
            continue
        target = os.path.basename(os.path.dirname(root))[:-len('.dir')]
        for name in sorted(files):
            if not re.fullmatch(r'unity_\d+_(cxx\.cxx|c\.c)', name):
                continue
            with open(os.path.join(root, name), encoding='utf-8') as f:
                for m in re.finditer(r'^#include "(.*)"$', f.read(), re.MULTILINE):
                    libraries[(target, name.endswith('.c'))].append(m.group(1))
    return libraries


class Headers:
    """The project's headers: what each declares and includes."""

    def __init__(self, source_dir):
        self.source_dir = source_dir
        self.files = {}
        self.names = defaultdict(dict)   # namespace -> {name: (header, line)}
        for root, dirs, files in os.walk(source_dir):
            dirs[:] = [d for d in dirs if not d.startswith('.') and d != 'build']
            for name in files:
                if name.endswith('.h'):
                    header = SourceFile(os.path.join(root, name))
                    self.files[os.path.normpath(header.path)] = header
                    for (namespace, declared), (_, line) in header.names.items():
                        self.names[namespace].setdefault(declared, (header.path, line))
        self.closures = {}

    def resolve(self, include, folder):
        for base in (self.source_dir, folder):
            path = os.path.normpath(os.path.join(base, include))
            if path in self.files:
                return path
        return None

    def included(self, source):
        """Every project header a file includes, directly or through another."""
        found = set()
        pending = [(include, os.path.dirname(source.path)) for include in source.includes]
        while pending:
            include, folder = pending.pop()
            path = self.resolve(include, folder)
            if path is None or path in found:
                continue
            found.add(path)
            header = self.files[path]
            pending.extend((i, os.path.dirname(path)) for i in header.includes)
        return found


def clashes(files, headers):
    """[(name, [(file, line, kind)...], how)] for the names more than one of the files defines, for
    a file's own name that a header another file includes declares, and for one that another file's
    "using namespace" brings a header's name beside."""
    sources = [SourceFile(path) for path in files if os.path.exists(path)]   # some are generated
    by_name = defaultdict(list)
    macros = defaultdict(list)
    for source in sources:
        for (namespace, name), (kind, line) in source.names.items():
            by_name[(namespace, name)].append((source.path, line, kind))
        for name, line in source.macros.items():
            macros[name].append((source.path, line, 'macro'))
    found = []
    for (namespace, name), where in sorted(by_name.items()):
        if len(where) > 1 and any(kind != EXTERNAL_FUNCTION for _, _, kind in where):
            found.append((f'{namespace}::{name}' if namespace else name, where, DEFINED_TWICE))
    for name, where in sorted(macros.items()):
        others = [w for (_, n), ws in by_name.items() if n == name for w in ws
                  if w[0] not in {m[0] for m in where}]
        if len(where) > 1 or others:
            found.append((name, where + others, DEFINED_TWICE))
    included = {source.path: headers.included(source) for source in sources}
    reported = set()
    for other in sources:
        for header in sorted(included[other.path]):
            for (namespace, name), (_, header_line) in headers.files[header].names.items():
                for path, own_line, kind in by_name.get((namespace, name), []):
                    if path != other.path and kind != EXTERNAL_FUNCTION and header not in included[path] \
                            and os.path.splitext(header)[0] != os.path.splitext(path)[0] \
                            and (path, name, header) not in reported:
                        reported.add((path, name, header))
                        found.append((f'{namespace}::{name}' if namespace else name,
                                      [(path, own_line, kind),
                                       (other.path, 0, 'includes ' + os.path.relpath(header, headers.source_dir)),
                                       (header, header_line, 'declared')], INCLUDED))
    for source in sources:
        for scope, named, line in source.directives:
            # The namespace named, looked for from the directive's scope outwards.
            for depth in range(len(scope), -1, -1):
                imported = scope[:depth] + named
                if '::'.join(imported) in headers.names:
                    break
            else:
                continue
            # Its names join the innermost namespace holding both it and the directive.
            common = []
            for a, b in zip(scope, imported):
                if a != b:
                    break
                common.append(a)
            into = '::'.join(common)
            for name, (header, header_line) in sorted(headers.names['::'.join(imported)].items()):
                for path, own_line, kind in by_name.get((into, name), []):
                    if path != source.path and kind != EXTERNAL_FUNCTION:
                        found.append((f'{into}::{name}' if into else name,
                                      [(path, own_line, kind), (source.path, line, 'using namespace ' + '::'.join(imported)),
                                       (header, header_line, 'declared')], BROUGHT_IN))
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    libraries = library_files(argv[1])
    if not libraries:
        print(f'file_locals: no unity batches under {argv[1]}', file=sys.stderr)
        return 2
    headers = Headers(argv[2])
    failed = False
    for (target, _), files in sorted(libraries.items()):
        for name, where, how in clashes(files, headers):
            failed = True
            print(f'{target}: "{name}" {how}:')
            for path, line, kind in where:
                print(f'    {os.path.relpath(path, argv[2])}' + (f':{line}' if line else '') + f': {kind}')
    if failed:
        print('Give a value one home (a header the files include) and a file\'s own name a name of its own.')
        return 1
    print(f'file_locals: {sum(len(f) for f in libraries.values())} files of {len(libraries)} batched '
          'targets, no file-local name defined twice')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
