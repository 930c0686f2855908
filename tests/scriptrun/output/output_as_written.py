#!/usr/bin/env python3
"""The script runner's standard output reaches its reader as a command-line
program's does: on a terminal each line as it is written; to a pipe or a
file at the latest before the runner waits for input (a text file read from
standard input, an input query with no display, a form's message loop) and
when the run ends, also when SIGINT or SIGTERM ends it (what it had, each
line once, then the process ends by that signal) and when --max-records
halts it.

Every wait is bounded by a minute of wall time and every run by a minute of
processor time; a case that fails says which.

    output_as_written.py RUNNER
"""
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import tempfile
import threading
import time

WALL_SECONDS = 60
LINES = 30000   # lines_then_loop.pas: about four times the runner's buffer
# The scripts, written into each case's folder (kept out of the project's
# script folders, which the fuzzers and the line trace take their scripts
# from: the first one never ends by itself).
SCRIPTS = {
    "lines_then_loop.pas": """\
// Prints LINES lines, says it has by a file ("printed", in the folder it
// runs in), then runs until it is stopped.
const LINES = 30000;
var F: TextFile; i: Integer;
begin
  for i := 1 to LINES do
    WriteLn('line ' + IntToStr(i));
  AssignFile(F, 'printed');
  Rewrite(F);
  CloseFile(F);
  i := 0;
  while True do
    i := i + 1;
end.
""",
    "question.pas": """\
// Asks, then reads the answer from standard input as a text file.
var F: TextFile;
begin
  WriteLn('question');
  AssignFile(F, '/dev/stdin');
  Reset(F);
  WriteLn('answer: ' + ReadLn(F));
end.
""",
    "query.pas": """\
// Asks, then reads the answer by an input query (from standard input when
// there is no display).
var s;
begin
  WriteLn('question');
  s := '';
  InputQuery('Question', 'Answer:', s);
  WriteLn('answer: ' + s);
end.
""",
    "WaitUnit.pas": """\
{$FORM TWaitForm, Wait.dfm}
begin
end
""",
    "Wait.dfm": """\
object WaitForm: TWaitForm
  Caption = 'Waiting for the user'
  object Label1: TLabel
    Caption = 'Nothing closes this form'
  end
end
""",
    "before_form.pas": """\
// Prints a line, then waits for the user in a modal form.
uses WaitUnit;
var f;
begin
  WriteLn('before the form');
  f := TWaitForm.Create(nil);
  f.ShowModal;
end.
""",
}
PRINTED = b"".join(b"line %d\n" % i for i in range(1, LINES + 1))


def child_setup():
    # As a shell's foreground job: SIGINT as the system has it (a background
    # job's ignored SIGINT would be kept ignored).
    signal.signal(signal.SIGINT, signal.SIG_DFL)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_CPU, (WALL_SECONDS, WALL_SECONDS + 5))


def wait_for(what, condition):
    deadline = time.monotonic() + WALL_SECONDS
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("not within %d s of wall time: %s" % (WALL_SECONDS, what))
        time.sleep(0.01)


def read_until(fd, want, what):
    """Bytes read from fd until they end with want (a minute at most)."""
    got = b""
    deadline = time.monotonic() + WALL_SECONDS
    while not got.endswith(want):
        left = deadline - time.monotonic()
        ready = select.select([fd], [], [], max(0, left))[0] if left > 0 else []
        if not ready:
            raise AssertionError("not within %d s of wall time: %s (read so far: %r)"
                                 % (WALL_SECONDS, what, got[-200:]))
        try:
            chunk = os.read(fd, 65536)
        except OSError:   # (a terminal whose other side has closed)
            chunk = b""
        if not chunk:
            raise AssertionError("the output ended before %s (read: %r)" % (what, got[-200:]))
        got += chunk
    return got


def ended_by(status, sig):
    if status != -sig:
        raise AssertionError("expected the end by %s, got status %s" % (signal.Signals(sig).name, status))


class Collector(threading.Thread):
    """Reads a pipe to its end (so that the runner never waits on a full pipe)."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream, self.data = stream, b""

    def run(self):
        while chunk := self.stream.read1(65536):
            self.data += chunk


def terminal(runner, scripts, work):
    """Each line on a terminal as it is written: all of them are there while
    the script still runs (it has made the file "printed" after its last
    line and loops); SIGINT then ends it."""
    pid, fd = pty.fork()
    if pid == 0:
        try:
            os.chdir(work)
            child_setup()
            os.execv(runner, [runner, os.path.join(scripts, "lines_then_loop.pas")])
        finally:
            os._exit(127)
    try:
        got = read_until(fd, b"line %d\r\n" % LINES, "the last line on the terminal while the script runs")
        if got.replace(b"\r\n", b"\n") != PRINTED:
            raise AssertionError("the terminal shows other lines than the script printed")
        if os.waitpid(pid, os.WNOHANG) != (0, 0):
            raise AssertionError("the run ended by itself")
        os.kill(pid, signal.SIGINT)
        deadline = time.monotonic() + WALL_SECONDS
        while (done := os.waitpid(pid, os.WNOHANG)) == (0, 0):
            if time.monotonic() > deadline:
                raise AssertionError("not ended by SIGINT within %d s of wall time" % WALL_SECONDS)
            time.sleep(0.01)
        ended_by(-os.WTERMSIG(done[1]) if os.WIFSIGNALED(done[1]) else os.WEXITSTATUS(done[1]), signal.SIGINT)
    finally:
        os.close(fd)
        try:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass


def ended_by_signal(sig, to_file):
    """The lines printed before SIGINT or SIGTERM, each once, on a pipe or in
    a file; then the process ends by that signal."""

    def case(runner, scripts, work):
        out = open(os.path.join(work, "out.txt"), "w+b") if to_file else subprocess.PIPE
        p = subprocess.Popen([runner, os.path.join(scripts, "lines_then_loop.pas")], cwd=work, stdout=out,
                             stdin=subprocess.DEVNULL, preexec_fn=child_setup)
        try:
            reader = None
            if not to_file:
                reader = Collector(p.stdout)
                reader.start()
            wait_for("the script's file \"printed\"", lambda: os.path.exists(os.path.join(work, "printed")))
            if p.poll() is not None:
                raise AssertionError("the run ended by itself: %s" % p.returncode)
            p.send_signal(sig)
            status = p.wait(timeout=WALL_SECONDS)
            if reader:
                reader.join(WALL_SECONDS)
                got = reader.data
            else:
                out.seek(0)
                got = out.read()
            if got != PRINTED:
                raise AssertionError("%d bytes written, %d printed (first difference at byte %d)"
                                     % (len(got), len(PRINTED),
                                        next((i for i, (a, b) in enumerate(zip(got, PRINTED)) if a != b),
                                             min(len(got), len(PRINTED)))))
            ended_by(status, sig)
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
            if to_file:
                out.close()
    return case


def halted(runner, scripts, work):
    """Halted by --max-records inside its loop: every line, then the error."""
    p = subprocess.run([runner, "--max-records", "2000000", os.path.join(scripts, "lines_then_loop.pas")],
                       cwd=work, stdin=subprocess.DEVNULL, capture_output=True, preexec_fn=child_setup,
                       timeout=WALL_SECONDS)
    if p.returncode != 1 or not p.stderr.startswith(b"Halted after 2000000 records"):
        raise AssertionError("expected the halt, got %s: %r" % (p.returncode, p.stderr[:300]))
    if p.stdout != PRINTED:
        raise AssertionError("%d bytes written, %d printed" % (len(p.stdout), len(PRINTED)))


def question(script):
    """The question on the pipe before the script reads its answer from
    standard input (as a text file, or by an input query with no display)."""

    def case(runner, scripts, work):
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work)
        p = subprocess.Popen([runner, os.path.join(scripts, script)], cwd=work, env=env, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, preexec_fn=child_setup)
        try:
            got = read_until(p.stdout.fileno(), b"question\n", "the question before the answer is read")
            out, err = p.communicate(b"yes\n", timeout=WALL_SECONDS)
            if got + out != b"question\nanswer: yes\n" or p.returncode != 0:
                raise AssertionError("got %r, status %s: %r" % (got + out, p.returncode, err))
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()
    return case


def form(runner, scripts, work):
    """The line printed before a modal form on the pipe while the form waits
    for the user (offscreen); SIGTERM then ends the run."""
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work)
    p = subprocess.Popen([runner, os.path.join(scripts, "before_form.pas")], cwd=work, env=env,
                         stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         preexec_fn=child_setup)
    try:
        read_until(p.stdout.fileno(), b"before the form\n", "the line before the form while it waits")
        p.send_signal(signal.SIGTERM)
        p.communicate(timeout=WALL_SECONDS)
        ended_by(p.returncode, signal.SIGTERM)
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


CASES = [
    ("a terminal, line by line", terminal),
    ("a pipe, ended by SIGINT", ended_by_signal(signal.SIGINT, False)),
    ("a pipe, ended by SIGTERM", ended_by_signal(signal.SIGTERM, False)),
    ("a file, ended by SIGTERM", ended_by_signal(signal.SIGTERM, True)),
    ("a pipe, halted by --max-records", halted),
    ("a pipe, before reading standard input as a text file", question("question.pas")),
    ("a pipe, before an input query reads standard input", question("query.pas")),
    ("a pipe, before a form waits for the user", form),
]


def main():
    runner = os.path.abspath(sys.argv[1])
    failed = []
    for name, case in CASES:
        with tempfile.TemporaryDirectory(prefix="output_as_written_") as work:
            os.chmod(work, 0o700)
            for file_name, text in SCRIPTS.items():
                with open(os.path.join(work, file_name), "w") as f:
                    f.write(text)
            try:
                case(runner, work, work)
                print("passed: %s" % name)
            except (AssertionError, subprocess.TimeoutExpired) as e:
                failed.append(name)
                print("FAILED: %s: %s" % (name, e))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
