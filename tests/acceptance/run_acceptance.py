#!/usr/bin/env python3
"""Runs one acceptance program: writes its image, runs it with
`vorlin --headless` for each of its runs (each in a fresh directory, some
ended by a signal) and compares standard output, standard error, the exit
code and the files the run leaves with the expected ones, then checks that
`vorlin-dump` prints the image. Malformed images must end with exit code 251
and one line on standard error, and neither tool may crash on them.

    run_acceptance.py --list
    run_acceptance.py --vorlin PATH --dump PATH --work DIR NAME
"""

import argparse
import os
import shutil
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from programs import PROGRAMS, Case, Malformed  # noqa: E402
import programs_audio  # noqa: E402,F401  (registers its programs)
import programs_files  # noqa: E402,F401  (registers its programs)
import programs_graphics  # noqa: E402,F401
from vorimage import pe_executable  # noqa: E402

# Programs whose expected result the run-time does not give yet. Each is run
# and its differences are reported, but it does not fail; remove the entry
# once the run-time is fixed.
KNOWN_FAULTS = {
}

TIMEOUT = 60


def environment(work, extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "VORLIN_LANGUAGE", "DISPLAY",
                        "WAYLAND_DISPLAY")}
    config = os.path.join(work, "config")
    os.makedirs(config, exist_ok=True)
    # Drive C: lands in the program's own directory, under home/data.
    home = os.path.join(work, "home")
    env.update({"LANG": "en_US.UTF-8", "XDG_CONFIG_HOME": config, "HOME": home,
                "XDG_DATA_HOME": os.path.join(home, "data"),
                "XDG_CACHE_HOME": os.path.join(work, "cache"), "TZ": "UTC",
                "QT_QPA_PLATFORM": "offscreen", "SDL_AUDIODRIVER": "dummy"})
    env.update(extra)
    return env


def crashed(returncode):
    # A negative code is a signal; 128 and above is how shells and sanitizers
    # report one.
    return returncode < 0 or returncode >= 128 and returncode not in (251, 252, 253)


def run_tool(command, work, env, stdin=b""):
    try:
        return subprocess.run(command, cwd=work, env=env, input=stdin,
                              capture_output=True, timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        return None


def show(data):
    return repr(data.decode("utf-8", "replace"))


def windows_form(path):
    """A Linux path as the run-time reports it: under drive Z:, the root."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


def fresh_directory(work, image_name, data, setup):
    """Empties the program's directory, then writes the image and the run's
    files into it, so that every run starts from the same files."""
    if os.path.isdir(work):
        shutil.rmtree(work)
    os.makedirs(work)
    with open(os.path.join(work, image_name), "wb") as f:
        f.write(data)
    for path, content in setup.items():
        full = os.path.join(work, path)
        if path.endswith("/"):
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        mode = None
        if isinstance(content, tuple):  # (bytes, permission bits)
            content, mode = content
        with open(full, "wb") as f:
            f.write(content)
        if mode is not None:
            os.chmod(full, mode)


# Top-level entries of the program's directory that belong to the runner.
RUNNER_ENTRIES = ("config", "cache")


def left_files(work, image_name):
    found = {}
    for root, dirs, files in os.walk(work):
        rel_root = os.path.relpath(root, work)
        if rel_root == ".":
            dirs[:] = [d for d in dirs if d not in RUNNER_ENTRIES]
            files = [f for f in files if f != image_name]
        for name in files:
            rel = os.path.normpath(os.path.join(rel_root, name))
            with open(os.path.join(root, name), "rb") as f:
                found[rel] = f.read()
    return found


def compare_files(label, work, image_name, expected, problems):
    found = left_files(work, image_name)
    for path in sorted(set(found) | set(expected)):
        want = expected.get(path)
        if path not in expected:
            problems.append("%s: unexpected file %s: %r" % (label, path, found[path][:80]))
        elif path not in found:
            problems.append("%s: missing file %s" % (label, path))
        elif found[path] not in (want if isinstance(want, tuple) else (want,)):
            problems.append("%s: file %s\n  expected %r\n  actual   %r"
                            % (label, path, want, found[path]))


def run_signalled(command, work, env, signal_number, marker):
    """Runs the command, sends it the signal once standard output shows the
    marker, and returns what subprocess.run would (None on a timeout)."""
    process = subprocess.Popen(command, cwd=work, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    chunks = {"out": b"", "err": b""}

    def reader(name, stream):
        while True:
            data = stream.read1(4096)
            if not data:
                return
            chunks[name] += data

    threads = [threading.Thread(target=reader, args=(n, s), daemon=True)
               for n, s in (("out", process.stdout), ("err", process.stderr))]
    for thread in threads:
        thread.start()
    deadline = time.monotonic() + TIMEOUT
    while marker.encode() not in chunks["out"] and process.poll() is None:
        if time.monotonic() > deadline:
            process.kill()
            process.wait()
            return None
        time.sleep(0.01)
    if process.poll() is None:
        process.send_signal(signal_number)
    try:
        process.wait(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return None
    for thread in threads:
        thread.join()
    return subprocess.CompletedProcess(command, process.returncode, chunks["out"], chunks["err"])


def check_case(name, case, args, problems):
    data = case.image.build()
    image_name = name + ".vor"
    if case.windows_executable:
        data = pe_executable(data)
        image_name = name + ".exe"
    for number, run in enumerate(case.runs):
        label = "run %d (%s)" % (number, " ".join(run.options + run.args) or "no options")
        fresh_directory(args.work, image_name, data, run.setup)
        env = environment(args.work, run.env)
        config = os.path.join(env["XDG_CONFIG_HOME"], "vorlin", "vorlin.conf")
        if run.config is not None:
            os.makedirs(os.path.dirname(config), exist_ok=True)
            with open(config, "w") as f:
                f.write(run.config)
        command = [args.vorlin, "--headless", *run.options, image_name, *run.args]
        if run.signal:
            result = run_signalled(command, args.work, env, *run.signal)
        else:
            result = run_tool(command, args.work, env, run.stdin)
        if result is None:
            problems.append("%s: no end within %d s" % (label, TIMEOUT))
            continue
        expected = run.stdout.replace("{image}", image_name).replace(
            "{work_upper}", windows_form(args.work).upper()).replace(
            "{work}", windows_form(args.work)).encode("utf-8")
        if result.stdout != expected:
            problems.append("%s: standard output\n  expected %s\n  actual   %s"
                            % (label, show(expected), show(result.stdout)))
        if result.stderr != (run.stderr or "").encode("utf-8"):
            problems.append("%s: standard error\n  expected %r\n  actual   %s"
                            % (label, run.stderr, show(result.stderr)))
        if result.returncode != run.exit:
            problems.append("%s: exit code %d, expected %d (stderr %s)"
                            % (label, result.returncode, run.exit, show(result.stderr)))
        if run.files is not None:
            compare_files(label, args.work, image_name, run.files, problems)
    dump = run_tool([args.dump, image_name], args.work, environment(args.work, {}))
    if dump is None:
        problems.append("vorlin-dump: no end within %d s" % TIMEOUT)
    elif dump.returncode != 0 or not dump.stdout:
        problems.append("vorlin-dump: exit code %d, %d bytes of output, stderr %s"
                        % (dump.returncode, len(dump.stdout), show(dump.stderr)))


def check_malformed(name, case, args, problems):
    image_name = name + ".vor"
    path = os.path.join(args.work, image_name)
    if os.path.isdir(path):
        os.rmdir(path)
    elif os.path.exists(path):
        os.remove(path)
    if case.data == "directory":
        os.mkdir(path)
    elif case.data is not None:
        with open(path, "wb") as f:
            f.write(case.data)
    allowed = case.exit if isinstance(case.exit, tuple) else (case.exit,)
    env = environment(args.work, {})
    result = run_tool([args.vorlin, "--headless", image_name], args.work, env)
    if result is None:
        problems.append("vorlin: no end within %d s" % TIMEOUT)
    else:
        if result.returncode not in allowed:
            problems.append("vorlin: exit code %d, expected %s (stderr %s)"
                            % (result.returncode, " or ".join(map(str, allowed)),
                               show(result.stderr)))
        if result.returncode == 251:
            lines = result.stderr.decode("utf-8", "replace").splitlines()
            if len(lines) != 1 or image_name not in lines[0]:
                problems.append("vorlin: standard error must be one line naming %s, was %s"
                                % (image_name, show(result.stderr)))
    dump = run_tool([args.dump, image_name], args.work, env)
    if dump is None:
        problems.append("vorlin-dump: no end within %d s" % TIMEOUT)
    elif crashed(dump.returncode):
        problems.append("vorlin-dump: crashed with %d (stderr %s)"
                        % (dump.returncode, show(dump.stderr)))
    elif 0 not in allowed and dump.returncode == 0:
        problems.append("vorlin-dump: accepted the image")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--vorlin")
    parser.add_argument("--dump")
    parser.add_argument("--work")
    parser.add_argument("name", nargs="?")
    args = parser.parse_args()
    if args.list:
        print(";".join(PROGRAMS))
        return 0
    if args.name not in PROGRAMS:
        print("unknown program %s" % args.name, file=sys.stderr)
        return 2
    args.vorlin, args.dump = os.path.abspath(args.vorlin), os.path.abspath(args.dump)
    args.work = os.path.join(os.path.abspath(args.work), args.name)
    os.makedirs(args.work, exist_ok=True)
    case = PROGRAMS[args.name]()
    problems = []
    if isinstance(case, Case):
        check_case(args.name, case, args, problems)
    else:
        assert isinstance(case, Malformed)
        check_malformed(args.name, case, args, problems)
    for problem in problems:
        print(problem)
    if args.name in KNOWN_FAULTS:
        if problems:
            print("KNOWN FAULT (not counted as a failure): " + KNOWN_FAULTS[args.name])
        else:
            print("%s is listed in KNOWN_FAULTS but passes: remove it there" % args.name)
        return 0
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
