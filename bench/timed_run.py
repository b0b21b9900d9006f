#!/usr/bin/env python3
"""Runs a program and writes its wall-clock seconds, peak resident size and
CPU seconds.

    timed_run.py OUT PROGRAM [ARGUMENT...]

OUT receives one line, "SECONDS KILOBYTES CPU_SECONDS": the time from just before the
program is started to its end, to the microsecond (/usr/bin/time's elapsed
time stops at whole hundredths, cut off, too coarse for runs of a tenth of
a second, and its own start adds some milliseconds), and the peak resident
size the kernel reports for it. The kernel counts the starting process's
size into that peak: a program smaller than this script (about 14 MB) is
reported at the script's size. CPU_SECONDS is the user and system time
of the program and its children, which a loaded machine inflates far less
than the wall clock. Standard input, output and error are the
caller's. The exit status is the program's (128 + the signal's number when
a signal ended it).
"""
import os
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    out, argv = sys.argv[1], sys.argv[2:]
    started = time.monotonic()
    try:
        pid = os.posix_spawnp(argv[0], argv, os.environ)
    except OSError as e:
        sys.stderr.write("timed_run: cannot start %s: %s\n" % (argv[0], e))
        return 127
    _, status, usage = os.wait4(pid, 0)
    ended = time.monotonic()
    with open(out, "w") as f:
        f.write("%.6f %d %.6f\n" % (ended - started, usage.ru_maxrss, usage.ru_utime + usage.ru_stime))
    if os.WIFSIGNALED(status):
        return 128 + os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


if __name__ == "__main__":
    sys.exit(main())
