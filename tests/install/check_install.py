#!/usr/bin/env python3
"""Installs the built library to a temporary prefix and checks it as a client sees it.

  check_install.py install ...  installed headers (each alone in C99 and C++17, pedantic),
                                no test-only header, the installed gad on a token file
  check_install.py readme ...   the README's C and Fortran samples, built with pkg-config as
                                the README says, print the output the README shows
"""
import argparse
import concurrent.futures
import glob
import os
import re
import shlex
import subprocess
import sys
import tempfile

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def client_env():
    env = dict(os.environ)
    env.pop("LD_LIBRARY_PATH", None)  # the run path alone must find the library
    env["ASAN_OPTIONS"] = "detect_leaks=0"
    return env


def install(args, prefix):
    r = run([args.cmake, "--install", args.build, "--prefix", prefix])
    if r.returncode != 0:
        sys.exit("FAIL cmake --install:\n" + r.stdout + r.stderr)


def check_installed(args, prefix):
    inc = os.path.join(prefix, "include", "volmar")
    installed = sorted(os.listdir(inc))
    public = sorted(os.listdir(os.path.join(args.source, "include", "volmar")))
    check(installed == public, "the installed headers are the public ones: %s" % installed)
    check("uio_test.h" not in installed, "the test-only header is not installed")

    jobs = []
    for h in installed:
        if h.endswith(".h"):
            jobs.append((h, [args.cc, "-std=c99"]))
            jobs.append((h, [args.cxx, "-std=c++17", "-x", "c++"]))
        else:
            jobs.append((h, [args.cxx, "-std=c++20", "-x", "c++"]))

    def compile_alone(job):
        h, cmd = job
        with tempfile.NamedTemporaryFile("w", suffix=".c", dir=prefix, delete=False) as f:
            f.write("#include <volmar/%s>\n" % h)
        r = run(cmd + ["-pedantic", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-I",
                       os.path.join(prefix, "include"), f.name])
        return h, " ".join(cmd[1:]), r

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        for h, std, r in pool.map(compile_alone, jobs):
            check(r.returncode == 0 and not r.stderr, "%s compiles alone with %s -pedantic%s" %
                  (h, std, ("\n" + r.stderr) if r.stderr else ""))

    tokens = os.path.join(prefix, "tokens")
    with open(tokens, "w") as f:
        f.write("# site settings\nriver_site : KELM1   # the gauge\n")
    env = client_env()
    env.pop("river_site", None)
    env["APPS_DEFAULTS_USER"] = tokens
    r = run([os.path.join(prefix, "bin", "gad"), "river_site"], env=env)
    check(r.returncode == 0 and r.stdout == "KELM1\n",
          "the installed gad finds the library and prints a token from a file: %r %r" % (r.stdout, r.stderr))


def readme_blocks(path):
    """The fenced blocks of the README: (language, text) in order."""
    text = open(path).read()
    return [(m.group(1), m.group(2)) for m in re.finditer(r"^```(\w*)\n(.*?)^```$", text, re.M | re.S)]


def sample_with_output(blocks, lang):
    for i, (l, body) in enumerate(blocks):
        if l == lang:
            want = next((b for l2, b in blocks[i + 1:] if l2 == "text"), None)
            return body, want
    return None, None


def check_readme(args, prefix):
    pc = glob.glob(os.path.join(prefix, "**", "volmar.pc"), recursive=True)
    check(len(pc) == 1, "one pkg-config file installed")
    if not pc:
        return
    env = client_env()
    env["PKG_CONFIG_PATH"] = os.path.dirname(pc[0])
    pkg = lambda *a: shlex.split(run(["pkg-config"] + list(a) + ["volmar"], env=env).stdout)
    libdir = run(["pkg-config", "--variable=libdir", "volmar"], env=env).stdout.strip()
    rpath = ["-Wl,-rpath," + libdir]
    extra = shlex.split(args.flags)

    blocks = readme_blocks(os.path.join(args.source, "README.md"))
    for lang, name, compiler, flags, run_env in (
            ("c", "when.c", args.cc, pkg("--cflags", "--libs"), {"river_site": "KELM1"}),
            ("fortran", "stage.f90", args.fc, pkg("--libs"), {})):
        body, want = sample_with_output(blocks, lang)
        check(body is not None and want is not None, "the README has a %s sample and its output" % lang)
        if body is None or want is None:
            continue
        src = os.path.join(prefix, name)
        exe = os.path.join(prefix, name.split(".")[0])
        with open(src, "w") as f:
            f.write(body)
        r = run([compiler, "-Wall", "-Wextra", "-Werror", src] + flags + rpath + extra + ["-o", exe], env=env)
        check(r.returncode == 0, "the README's %s builds with pkg-config: %s" % (name, r.stderr))
        if r.returncode != 0:
            continue
        env2 = dict(env)
        env2.update(run_env)
        r = run([exe], env=env2, cwd=prefix)
        check(r.returncode == 0 and r.stdout == want,
              "the README's %s prints the output shown:\n%s--- want\n%s%s" % (name, r.stdout, want, r.stderr))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["install", "readme"])
    for opt in ("--build", "--source", "--cmake", "--cc", "--cxx", "--fc"):
        ap.add_argument(opt, required=True)
    ap.add_argument("--flags", default="", help="extra flags for building clients (sanitizers)")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory(prefix="volmar_install_") as prefix:
        install(args, prefix)
        (check_installed if args.mode == "install" else check_readme)(args, prefix)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
