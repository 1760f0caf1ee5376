#!/usr/bin/env python3
"""Whole-client idle CPU share and input answers on one page, taken in turn with the bare floor
program doing the same job, each as its own program on the same display.

The simulator must already serve the plant (`simserver --large-plant DIR ...`) and a display must be
there (DISPLAY, for example an Xvfb); the window manager's ping needs no window manager. Each pair:
the client logs in from the command line straight onto the page (-pageid), settles, and its whole
process tree's CPU share (every thread of it and of the web engine's helper processes
it starts, user and system time from /proc) is taken over the window while
`xping` pings its window every INTERVAL ms; then the client ends, the floor starts on the same
display, settles, and is taken the same way. Load average beside each. Medians at the end.

The floor programs and the ping probe are the bare ones kept apart from the project:
    g++ -O2 -fPIC idlefloor.cpp -o idlefloor $(pkg-config --cflags --libs Qt5Widgets)
    gcc -O2 xping.c -o xping -lX11
(the sources lie in the shared outside/perf folder). The overview's job is `idlefloor 40 25 1`, the
2 000-value page's `idlefloor 2000 1100 0`:

    DISPLAY=:67 scripts/measure-idle.py --client build/release/Tessavane/tessavane --ca CA --port 4700 \\
        --workdir /tmp/idle --floor /tmp/idlefloor --floor-args '2000 1100 0' --xping /tmp/xping --page 9
"""
import argparse
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from clientrun import add_client_arguments, client_command, client_environment, cpu_seconds  # noqa: E402


def window_of(pid, timeout):
    """The visible window of the process, found as the operator's desktop would."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, universal_newlines=True).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.5)
    return None


def pings(path, skip_ms):
    """Answer times of the pings after the first skip_ms; an unanswered ping counts as very long."""
    rows = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2:
                t, v = float(parts[0]), float(parts[1])
                if t >= skip_ms:
                    rows.append(v if v >= 0 else 99999.0)
    return sorted(rows)


def quantile(values, p):
    return values[min(len(values) - 1, int(len(values) * p))]


def take(args, process, name):
    """CPU share and ping answers of a settled process over the window."""
    window = window_of(process.pid, 30)
    pingfile = os.path.join(args.workdir, name + '-pings.txt')
    probe = None
    if window and args.xping:
        probe = subprocess.Popen([args.xping, window, str(args.interval), str(args.seconds)],
                                 stdout=open(pingfile, 'w'), stderr=subprocess.DEVNULL)
    load0 = os.getloadavg()[0]
    c0, t0 = cpu_seconds(process.pid), time.monotonic()
    time.sleep(args.seconds)
    c1, t1 = cpu_seconds(process.pid), time.monotonic()
    load1 = os.getloadavg()[0]
    answers = []
    if probe:
        probe.wait()
        answers = pings(pingfile, 0)
    return 100 * (c1 - c0) / (t1 - t0), (load0, load1), answers


def stop(process):
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def describe(share, load, answers):
    text = 'cpu %.2f %% (load %.1f-%.1f)' % (share, load[0], load[1])
    if answers:
        text += '; pings %d: median %.1f, p99 %.1f, max %.1f ms' % (
            len(answers), quantile(answers, .5), quantile(answers, .99), answers[-1])
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_client_arguments(parser)
    parser.add_argument('--page', type=int, required=True, help='the page id shown (1 overview, 9 live values)')
    parser.add_argument('--floor', help='the idlefloor program')
    parser.add_argument('--floor-args', default='40 25 1', help="idlefloor's N K TICKER for the same job")
    parser.add_argument('--xping', help='the xping probe; without it no answers are taken')
    parser.add_argument('--interval', type=int, default=50, help='ping interval in ms')
    parser.add_argument('--pairs', type=int, default=3)
    parser.add_argument('--settle', type=float, default=25, help="seconds the client settles on the page")
    parser.add_argument('--floor-settle', type=float, default=5)
    parser.add_argument('--seconds', type=float, default=45, help='seconds each share is taken over')
    args = parser.parse_args()
    env = client_environment(args)

    ratios, ours_p99, ours_max = [], [], []
    for pair in range(args.pairs):
        client = subprocess.Popen(client_command(args, '-pageid', str(args.page)), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, env=env, cwd=args.workdir)
        time.sleep(args.settle)
        share, load, answers = take(args, client, 'client')
        stop(client)
        print('pair %d: client %s' % (pair + 1, describe(share, load, answers)), flush=True)
        if answers:
            ours_p99.append(quantile(answers, .99))
            ours_max.append(answers[-1])
        if not args.floor:
            continue
        floor = subprocess.Popen([args.floor] + args.floor_args.split(), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=env)
        time.sleep(args.floor_settle)
        fshare, fload, fanswers = take(args, floor, 'floor')
        stop(floor)
        ratios.append(share / fshare if fshare > 0 else float('nan'))
        print('        floor %s; ratio %.2f' % (describe(fshare, fload, fanswers), ratios[-1]), flush=True)
    if ratios:
        print('ratio median %.2f (%.2f-%.2f) over %d pairs' % (statistics.median(ratios), min(ratios), max(ratios),
                                                               len(ratios)))
    if ours_p99:
        print('client answers: p99 %.1f-%.1f ms, longest %.1f ms' % (min(ours_p99), max(ours_p99), max(ours_max)))


if __name__ == '__main__':
    main()
