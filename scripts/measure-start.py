#!/usr/bin/env python3
"""Times starts of the client against a running simulator, from the process start to the first
page showing live values, with the client's peak resident memory and CPU time.

The simulator must already serve the plant, for example:
    build/release/tools/simserver/simserver --large-plant /tmp/plant --cert C --key K --port 4471
and a display must be there (DISPLAY, for example an Xvfb). The client logs in from the command
line with -debug; its settings, log and downloaded projects stay under WORKDIR. The first start
downloads the project (a cold start); the ones after it read the cached project (warm starts).
Times come from the timestamps of the client's debug log; the last mark is logged when the page's
view has painted the first values.

With --floor, each warm start is followed by two starts of the floor program (bench_barestart: a bare
QSslSocket login and the page's texts as plain QGraphicsSimpleTextItems, painted live), timed the
same way: one that keeps the polling runs as the client does (its first run 1000 ms after its
application object exists), the floor of the figure, and one that asks at once, shown beside it. The medians and their
ratios are printed at the end, with the client's own path to running (logged in, its first page built)
beside the floor asking at once: a part of the client's start, shown to tell where its time goes.

Both of those floors do more than the bare start floor of the shared outside perf folder
(`floorstart2 HOST PORT CA PAGEFILE`: a TLS connection, one stream pass over the page file, plain
items, one paint, then it ends), so neither is the figure's floor: with --bare-floor that program is
started after each warm start too, timed from its process start to its end, and ours / its median
is the figure.
"""
import argparse
import datetime
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'lib'))
from clientrun import add_client_arguments, client_command, client_environment, cpu_seconds  # noqa: E402

MARKS = [('loadChTgData  starts', 'definitions read starts'),
         ('Definitions read from the cache', 'binary copy read'),
         ('ApplicationState: A_RUNNING', 'running'),
         ('First live values shown on a page', 'first live page')]
# The client's own path: logged in, its first page built and its tags waiting for the first polling run.
RUNNING = 'ApplicationState: A_RUNNING'


def proc_field(pid, name):
    try:
        with open('/proc/%d/status' % pid) as status:
            for line in status:
                if line.startswith(name):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def stamp_of(line):
    return datetime.datetime.strptime(line[:23], '%Y-%m-%d %H:%M:%S.%f').timestamp()


def floor_start(args, env, at_once):
    """The floor program's time from its process start to its values painted, or None."""
    wall0 = time.time()
    try:
        done = subprocess.run([args.floor] + (['--at-once'] if at_once else []) + [str(args.port), args.ca, args.user, args.password, args.floor_page],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, timeout=args.timeout,
                              universal_newlines=True)
    except subprocess.TimeoutExpired:
        return None
    for line in done.stdout.splitlines():
        if MARKS[-1][0] in line:
            return stamp_of(line) - wall0
    return None


def bare_floor_start(args, env):
    """The outside floor program's time from its process start to its end (it ends after its first
    paint), or None when it failed."""
    floor_env = dict(env)
    floor_env.pop('FLOOR_DEFS', None)
    wall0 = time.time()
    try:
        done = subprocess.run([args.bare_floor, '127.0.0.1', str(args.port), args.ca, args.floor_page],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=floor_env,
                              timeout=args.timeout)
    except subprocess.TimeoutExpired:
        return None
    return time.time() - wall0 if done.returncode == 0 else None


def one_start(args, env, log):
    if os.path.exists(log):
        os.remove(log)
    wall0 = time.time()
    client = subprocess.Popen(client_command(args, '-debug'), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              env=env, cwd=args.workdir)
    deadline = time.monotonic() + args.timeout
    shown = False
    while time.monotonic() < deadline and not shown and client.poll() is None:
        time.sleep(0.2)
        if os.path.exists(log):
            with open(log, errors='replace') as f:
                shown = MARKS[-1][0] in f.read()
    peak = proc_field(client.pid, 'VmHWM:')
    cpu = cpu_seconds(client.pid) if client.poll() is None else float('nan')
    client.terminate()
    try:
        client.wait(10)
    except subprocess.TimeoutExpired:
        client.kill()
    parts = []
    live = None
    running = None
    with open(log, errors='replace') as f:
        for line in f:
            for key, name in MARKS:
                if key in line:
                    parts.append('%s %.2f s' % (name, stamp_of(line) - wall0))
                    if key == MARKS[-1][0]:
                        live = stamp_of(line) - wall0
                    if key == RUNNING and running is None:
                        running = stamp_of(line) - wall0
    if not shown:
        parts.append('no live page within %d s' % args.timeout)
    return '; '.join(parts) + '; peak resident %.0f MiB; CPU %.2f s' % (peak / 1024, cpu), live, running


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    add_client_arguments(parser)
    parser.add_argument('--runs', type=int, default=3)
    parser.add_argument('--timeout', type=int, default=90)
    parser.add_argument('--cold', action='store_true', help='remove the cached projects before each start')
    parser.add_argument('--floor', help='the floor program (bench_barestart), started after each warm start')
    parser.add_argument('--floor-page', help="the first page's file, for the floor to show")
    parser.add_argument('--bare-floor', help='the floorstart2 program of the shared perf folder: the floor of the '
                        'figure, started after each warm start')
    args = parser.parse_args()

    log = os.path.join(args.workdir, 'client-debug.txt')
    env = client_environment(args, log)
    ours, floors, at_once, own, bare, loads = [], [], [], [], [], []
    for run in range(args.runs):
        if args.cold:
            subprocess.run(['rm', '-rf', os.path.join(args.workdir, 'data', 'tessavane', 'ScadaProjects')], check=True)
        loads.append(os.getloadavg()[0])
        text, live, running = one_start(args, env, log)
        print('start %d (load %.1f): %s' % (run + 1, loads[-1], text), flush=True)
        if args.floor and run > 0 and not args.cold:  # the first start downloads the project
            floor = floor_start(args, env, False)
            eager = floor_start(args, env, True)
            print('  floor: %s; asking at once: %s' % tuple('%.2f s' % f if f is not None else 'no values painted'
                                                         for f in (floor, eager)), flush=True)
            if live is not None and floor is not None:
                ours.append(live)
                floors.append(floor)
            if live is not None and eager is not None:
                at_once.append((live, eager))
            if running is not None and eager is not None:
                own.append((running, eager))
        if args.bare_floor and run > 0 and not args.cold:
            floor = bare_floor_start(args, env)
            print('  bare floor: %s' % ('%.2f s' % floor if floor is not None else 'failed'), flush=True)
            if live is not None and floor is not None:
                bare.append((live, floor))
    if bare:
        floor_times = [f for _, f in bare]
        print('the figure: warm starts against the bare floor (%.2f-%.2f s, median %.2f s): ratio of the medians '
              '%.2f (goal <= 2); load %.1f-%.1f' % (min(floor_times), max(floor_times), statistics.median(floor_times),
                                                    statistics.median([l for l, _ in bare]) /
                                                    statistics.median(floor_times), min(loads), max(loads)))
    if ours:
        print('warm starts %.2f-%.2f s, median %.2f s; floor keeping the polling runs %.2f-%.2f s, median %.2f s '
              '(costlier than the bare floor: not the figure); ratio of the medians %.2f; load %.1f-%.1f' % (min(ours), max(ours), statistics.median(ours), min(floors), max(floors),
                                        statistics.median(floors), statistics.median(ours) / statistics.median(floors),
                                        min(loads), max(loads)))
    if at_once:
        eager = [e for _, e in at_once]
        print('against the floor asking at once: %.2f-%.2f s, median %.2f s; ratio of the medians %.2f'
              % (min(eager), max(eager), statistics.median(eager),
                 statistics.median([l for l, _ in at_once]) / statistics.median(eager)))
    if own:
        # Where the start's time goes: the client's path to running (no live values, no paint yet)
        # beside the floor's whole start. A part of ours, so no figure against the goal.
        print('own path to running %.2f-%.2f s, median %.2f s; beside the floor asking at once: ratio of the '
              'medians %.2f (a part of the start, not the figure)' % (min(r for r, _ in own), max(r for r, _ in own),
                                              statistics.median([r for r, _ in own]),
                                              statistics.median([r for r, _ in own]) /
                                              statistics.median([e for _, e in own])))


if __name__ == '__main__':
    main()
