"""The file-local name check's own tests: two files of one library, each compiling alone, and the
names a unity batch of the two would find defined twice (or none).
  python3 -m unittest -v file_locals_test    (from tools/file_locals/tests)
"""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import file_locals  # noqa: E402

# Headers the files could include.
HEADERS = {
    'avx2.h': 'namespace tw::avx2 {\ninline int Lerp(int a, int b) { return a + b; }\n}\n',
    'clamp.h': '#pragma once\n#include "limits.h"\n',
    'limits.h': 'namespace tw {\nint Clamp(int v);\n}\n',
}

# (what the case is, first file, second file, the names found twice)
CASES = [
    ('a constant in both anonymous namespaces',
     'namespace {\nconstexpr float kPi = 3.14159265f;\n}\n',
     'namespace {\nconstexpr float kPi = 3.14159265358979f;\n}\n', {'kPi'}),
    ('static functions that would overload',
     'static int Helper(int v) { return v; }\n',
     'static double Helper(double v) { return v; }\n', {'Helper'}),
    ('const variables outside any anonymous namespace',
     'const char kTag[] = "ver030";\n',
     'constexpr const char* kTag = "ver030";\n', {'kTag'}),
    ('an unscoped enumerator and a constant',
     'namespace {\nenum Voice { kBusinessman, kGirl };\n}\n',
     'namespace {\nconstexpr int kGirl = 3;\n}\n', {'kGirl'}),
    ('a type and a type alias',
     'namespace {\nstruct Spot {\n    int x;\n};\n}\n',
     'namespace {\nusing Spot = int;\n}\n', {'Spot'}),
    ('a variable made by a constructor call',
     'const TVec4 kBlack(0, 0, 0, 1);\n',
     'const TVec4 kBlack(0.0f, 0.0f, 0.0f, 1.0f);\n', {'kBlack'}),
    ('a variable after its table type',
     'namespace {\nconst struct {\n    int a;\n} kTable[] = {{1}};\n}\n',
     'namespace {\nconst int kTable[] = {2};\n}\n', {'kTable'}),
    ('function templates',
     'template <typename T>\nT Twice(T v) { return v + v; }\n',
     'template <typename T>\nT Twice(T v) { return 2 * v; }\n', {'Twice'}),
    ('a macro left defined',
     '#define TW_ALWAYS_INLINE inline __attribute__((always_inline))\n',
     '#define TW_ALWAYS_INLINE inline\n', {'TW_ALWAYS_INLINE'}),
    ('a macro and a name',
     '#define Clamp(v) (v)\n',
     'namespace {\nint Clamp(int v) { return v; }\n}\n', {'Clamp'}),
    ('names in one named namespace',
     'namespace tw::platform {\nnamespace {\nstruct ClipVertex {};\n}\n}\n',
     'namespace tw {\nnamespace platform {\nnamespace {\nint ClipVertex = 0;\n}\n}\n}\n', {'tw::platform::ClipVertex'}),
    ('a file\'s own name that a header the other includes declares',
     '#include "clamp.h"\n',
     'namespace tw {\nnamespace {\nint Clamp(int v) { return v; }\n}\n}\n', {'tw::Clamp'}),
    ('one specialization twice',
     'template <>\nstruct LuaResult<TMessage*> {};\n',
     'template <>\nstruct LuaResult<TMessage*> {\n    int a;\n};\n', {'LuaResult<TMessage*>'}),
    ('a header\'s name brought in beside a file\'s own',
     'namespace tw {\nusing namespace avx2;\nint Mix(int a) { return Lerp(a, a); }\n}\n',
     'namespace tw {\nnamespace {\ndouble Lerp(double a) { return a; }\n}\n}\n', {'tw::Lerp'}),
    ('a name after a constructor with members set in braces',
     'T::T() : mA{1}, mB{2} {}\nstatic int Helper() { return 1; }\n',
     'static int Helper() { return 2; }\n', {'Helper'}),
    ('a name after braces in strings and comments',
     '// a lone } in a comment\nconst char* Open() { return "{"; }\nconst char* Close() { return R"x(" {{ )x"; }\n'
     'namespace {\nint gShared = 1;\n}\n',
     'namespace {\nint gShared = 2;\n}\n', {'gShared'}),
    # Names that may be shared.
    ('specializations for two types',
     'template <>\nstruct LuaResult<TMessage*> {};\n',
     'template <>\nstruct LuaResult<TWindow*> {};\n', set()),
    ('the same name in two namespaces',
     'namespace a {\nnamespace {\nint k = 1;\n}\n}\n',
     'namespace b {\nnamespace {\nint k = 2;\n}\n}\n', set()),
    ('overloads of a function a header declares',
     'void Save(const A& a) {}\n',
     'void Save(const B& b) {}\n', set()),
    ('members and what a header declares, defined',
     'void TFoo::Draw() {}\nint TFoo::sCount = 0;\nextern const char kName[];\n',
     'void TBar::Draw() {}\nint TBar::sCount = 0;\nextern const char kName[];\n', set()),
    ('locals and members',
     'void F() {\n    int k = 1;\n}\nstruct A {\n    static constexpr int kSize = 1;\n};\n',
     'void G() {\n    const int k = 2;\n}\nstruct B {\n    static constexpr int kSize = 2;\n};\n', set()),
    ('a macro undefined where its file ends, and a scoped enumerator',
     '#define CHECK(x) (x)\n#undef CHECK\nenum class Mode { kOn };\n',
     '#define CHECK(x) (!(x))\n#undef CHECK\nenum class Other { kOn };\n', set()),
    ('comments and strings',
     '// static int kHidden = 1;\nconst char* Text() { return "static int kHidden = 2;"; }\n',
     '/* namespace { int kHidden; } */\nconst char* Raw() { return R"(static int kHidden;)"; }\n', set()),
]


class ClashTest(unittest.TestCase):
    def test_names_two_files_define(self):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in HEADERS.items():
                with open(os.path.join(folder, name), 'w') as f:
                    f.write(text)
            headers = file_locals.Headers(folder)
            for what, first, second, expected in CASES:
                with self.subTest(what):
                    paths = []
                    for name, text in (('a.cpp', first), ('b.cpp', second)):
                        paths.append(os.path.join(folder, name))
                        with open(paths[-1], 'w') as f:
                            f.write(text)
                    found = {name for name, _, _ in file_locals.clashes(paths, headers)}
                    self.assertEqual(found, expected)

    def test_a_file_alone_never_clashes(self):
        # A file may declare a function before defining it, and define its macro's value twice.
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, 'a.cpp')
            with open(path, 'w') as f:
                f.write('namespace {\nint Helper(int);\nint Helper(int v) { return v; }\n}\n#define X 1\n')
            self.assertEqual(file_locals.clashes([path], file_locals.Headers(folder)), [])


class BatchTest(unittest.TestCase):
    def test_reads_every_batch_of_each_library_and_test_program(self):
        with tempfile.TemporaryDirectory() as build:
            batches = {
                'game/core/CMakeFiles/furrowdale_core.dir/Unity/unity_0_cxx.cxx': ['/src/a.cpp', '/src/b.cpp'],
                'game/core/CMakeFiles/furrowdale_core.dir/Unity/unity_1_cxx.cxx': ["/src/it's here/c.cpp"],
                'game/core/CMakeFiles/furrowdale_core.dir/Unity/unity_0_c.c': ['/src/d.c'],
                'game/core/CMakeFiles/furrowdale_core_tests.dir/Unity/unity_0_cxx.cxx': ['/src/e_test.cpp'],
            }
            for path, files in batches.items():
                os.makedirs(os.path.dirname(os.path.join(build, path)), exist_ok=True)
                with open(os.path.join(build, path), 'w') as f:
                    f.write('/* generated by CMake */\n\n' + ''.join(f'#include "{p}"\n\n' for p in files))
            self.assertEqual(dict(file_locals.library_files(build)), {
                ('furrowdale_core', False): ['/src/a.cpp', '/src/b.cpp', "/src/it's here/c.cpp"],
                ('furrowdale_core', True): ['/src/d.c'],
                ('furrowdale_core_tests', False): ['/src/e_test.cpp'],
            })


if __name__ == '__main__':
    unittest.main()
