#!/usr/bin/env python3
"""Measures how long the release client holds its GUI thread while an operator acts on it: the
longest answer of its window to the window manager's ping (xping, one ping every 50 ms) in the
seconds after each action, with the client's own long steps from its debug log beside it.

It starts an Xvfb (with GLX) on DISPLAY, the simulator with the large plant (`simserver
--large-plant`) on PORT and PORT + 1 with a control FIFO, a saved report query of 32 pens over
the last 14 days in the simulator's state, and, for every round, a new client process, which it
logs in through the login page, sizes to 1600 x 1000 and drives with xdotool at fixed places of
that window:

  live      the page selector's "Live values" page, its first showing in the process
  map       the "Map" page, its first showing (the web engine's start included)
  taglogs   Tools > Reports, then TagLogs: the report window's first showing
  saved     the saved query "Pens32" chosen in the tag page's saved-query panel: its chart's
            first display
  apply     "Apply" of that chart, APPLIES times (each a new 14-day answer, drawn)
  reload    the simulator's `bump-version`: the project reloaded and its page shown again

Each action's window is from its click to WAIT seconds later (the reload's until the client runs
again, plus WAIT); the longest answer in it is the action's hold. Needs xdotool, Xvfb and the
probes of ../shared/outside/perf (xping is compiled into WORKDIR when missing).

    ./scripts/measure-holds.py --build build/release --workdir /tmp/holds --rounds 2
"""
import argparse
import datetime
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PENS_QUERY = 'Pens32'
DAY_MS = 86400 * 1000

# Places in the 1600 x 1000 window (its top-left corner at the screen's).
AT = {
    'user': (795, 473),
    'menu_tools': (288, 18),
    'item_reports': (325, 46),
    'tile_taglogs': (632, 525),
    'saved_panel': (1590, 505),
    'saved_first': (1479, 79),
    'apply': (1225, 147),
    'tab_overview': (35, 86),
    'tab_map': (35, 311),
    'tab_live': (35, 357),
}


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, universal_newlines=True, **kw).stdout


class Session:
    def __init__(self, args):
        self.args = args
        self.work = os.path.abspath(args.workdir)
        self.env = dict(os.environ, DISPLAY=args.display)
        self.procs = []
        self.log = os.path.join(self.work, 'client-debug.txt')

    # ---- the set-up

    def start_display(self):
        probe = subprocess.run(['xdpyinfo'], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if probe.returncode == 0:
            return
        xvfb = subprocess.Popen(['Xvfb', self.args.display, '-screen', '0', '1920x1200x24', '+extension', 'GLX',
                                 '-nolisten', 'tcp'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.procs.append(xvfb)
        for _ in range(50):
            time.sleep(0.1)
            if subprocess.run(['xdpyinfo'], env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                return
        sys.exit('Xvfb did not start on %s' % self.args.display)

    def xping(self):
        path = os.path.join(self.work, 'xping')
        if not os.path.exists(path):
            run(['gcc', '-O2', os.path.join(self.args.perf, 'xping.c'), '-o', path, '-lX11'])
        return path

    def start_simulator(self):
        certs = os.path.join(self.work, 'certs')
        if not os.path.exists(os.path.join(certs, 'server.pem')):
            run([os.path.join(HERE, 'make-certs.sh'), certs])
        state = os.path.join(self.work, 'state')
        os.makedirs(state, exist_ok=True)
        query = {'queryname': PENS_QUERY, 'contentType': 0, 'reservedVal': 0, 'limitRowCount': 10000, 'vtype': 1,
                 'reptypedef': {'periodTip': 0, 'repTip': 0, 'targetDatetime': '0', 'timeFactor': 0},
                 'timeinterval': {'intervaltip': 0, 'startTime': '0', 'endTime': '0',
                                  'timeValue': str(14 * DAY_MS), 'timePeriod': '3'},
                 'datarange': {'ftip': 0, 'higherBound': 0, 'lowerBound': 0, 'limitVal': 0},
                 'tagfilter': {'ftip': 0, 'parentChannel': '', 'parentStation': '', 'keywords': '',
                               'itemIdList': list(range(10000, 10032))},
                 'alarmfilter': {'alarmclass': '', 'itemIdList': []}}
        with open(os.path.join(state, 'saved-queries.json'), 'w') as f:
            json.dump([json.dumps(query)], f)
        self.control = os.path.join(self.work, 'control')
        if os.path.exists(self.control):
            os.remove(self.control)
        os.mkfifo(self.control)
        # Held open for writing here, so the simulator never reads an end of its commands.
        self.control_fd = os.open(self.control, os.O_RDWR)
        simlog = open(os.path.join(self.work, 'simserver.log'), 'w')
        sim = subprocess.Popen([os.path.join(self.args.build, 'tools/simserver/simserver'), '--large-plant',
                                os.path.join(self.work, 'plant'), '--state', state, '--cert',
                                os.path.join(certs, 'server.pem'), '--key', os.path.join(certs, 'server.key'),
                                '--port', str(self.args.port)], stdin=self.control_fd, stdout=simlog,
                               stderr=subprocess.STDOUT)
        self.procs.append(sim)
        deadline = time.monotonic() + 300
        while time.monotonic() < deadline:
            with open(os.path.join(self.work, 'simserver.log'), errors='replace') as f:
                if 'listening on' in f.read():
                    return
            time.sleep(0.5)
        sys.exit('the simulator did not start')

    def command(self, text):
        os.write(self.control_fd, (text + '\n').encode())

    def start_client(self):
        config = os.path.join(self.work, 'config')
        data = os.path.join(self.work, 'data')
        os.makedirs(os.path.join(config, 'TOLVARIN'), exist_ok=True)
        os.makedirs(os.path.join(config, 'Tolvarin'), exist_ok=True)
        os.makedirs(data, exist_ok=True)
        with open(os.path.join(config, 'TOLVARIN', 'SentrovaClient.ini'), 'w') as f:
            f.write('[Remote]\nIp=127.0.0.1\nPort=%d\nRemember=true\nCaCertificates=%s\n'
                    % (self.args.port, os.path.join(self.work, 'certs', 'ca.pem')))
        with open(os.path.join(config, 'Tolvarin', 'sentrovaclient.ini'), 'w') as f:
            f.write('[logging]\nfileName=%s\nmaxSize=100000000\nminLevel=0\n' % self.log)
        if os.path.exists(self.log):
            os.remove(self.log)
        env = dict(self.env, XDG_CONFIG_HOME=config, XDG_DATA_HOME=data,
                   XDG_CACHE_HOME=os.path.join(self.work, 'cache'), LC_ALL='C.UTF-8')
        if os.getuid() == 0:
            env['QTWEBENGINE_DISABLE_SANDBOX'] = '1'
        # With TESSAVANE_GUI_PROBE_MS set (a client built with tests/support/guiprobe.h), the
        # client prints what held its thread when the stop file appears.
        self.stop_file = os.path.join(self.work, 'stop-client')
        if os.path.exists(self.stop_file):
            os.remove(self.stop_file)
        env['TESSAVANE_GUI_PROBE_STOP'] = self.stop_file
        self.client = subprocess.Popen([self.args.client or os.path.join(self.args.build, 'Tessavane/tessavane'),
                                        '-debug'], cwd=self.work, env=env, stdout=subprocess.DEVNULL,
                                       stderr=open(os.path.join(self.work, 'client-stderr.txt'), 'w'))
        self.window = None
        for _ in range(300):
            time.sleep(0.1)
            found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(self.client.pid)],
                                   env=self.env, stdout=subprocess.PIPE, universal_newlines=True).stdout.split()
            if found:
                self.window = found[0]
                break
        if not self.window:
            sys.exit('the client showed no window')
        self.xdo('windowmove', self.window, '0', '0')
        self.xdo('windowsize', self.window, '1600', '1000')
        time.sleep(1)
        self.click('user')
        self.xdo('type', '--delay', '20', self.args.user)
        self.xdo('key', 'Tab')
        self.xdo('type', '--delay', '20', self.args.password)
        self.xdo('key', 'Return')
        if not self.wait_log('ApplicationState: A_RUNNING', 0, 180):
            sys.exit('the client did not log in')
        time.sleep(self.args.settle)

    def stop_client(self):
        if os.environ.get('TESSAVANE_GUI_PROBE_MS'):
            open(self.stop_file, 'w').close()
            try:
                self.client.wait(20)
                return
            except subprocess.TimeoutExpired:
                pass
        self.client.terminate()
        try:
            self.client.wait(15)
        except subprocess.TimeoutExpired:
            self.client.kill()
            self.client.wait()

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                if proc is self.procs[-1]:
                    self.command('quit')
                    try:
                        proc.wait(5)
                        continue
                    except subprocess.TimeoutExpired:
                        pass
                proc.terminate()
                proc.wait()

    # ---- driving and watching

    def xdo(self, *args):
        subprocess.run(('xdotool',) + args, env=self.env, check=True)

    def click(self, place, double=False):
        x, y = AT[place]
        self.xdo('mousemove', '--window', self.window, str(x), str(y))
        self.xdo('click', '--repeat', '2' if double else '1', '1')

    def log_lines(self):
        with open(self.log, errors='replace') as f:
            return f.read().splitlines()

    def wait_log(self, text, after_lines, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            lines = self.log_lines()
            if any(text in line for line in lines[after_lines:]):
                return True
            time.sleep(0.2)
        return False

    def start_pings(self):
        self.pings = os.path.join(self.work, 'pings.txt')
        out = open(self.pings, 'w')
        self.ping_start = time.monotonic()
        self.pinger = subprocess.Popen([self.xping(), self.window, '50', '3600'], env=self.env, stdout=out)

    def stop_pings(self):
        self.pinger.terminate()
        self.pinger.wait()

    def longest(self, since, until):
        """The longest answer (ms) of the pings answered after since and sent before until (monotonic seconds)."""
        a = (since - self.ping_start) * 1000
        b = (until - self.ping_start) * 1000
        rows = []
        with open(self.pings) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 2:
                    t, v = float(parts[0]), float(parts[1])
                    # A ping sent just before the action and answered during it
                    # waited for what the action held too.
                    if a <= t + max(v, 0) and t < b:
                        rows.append(v if v >= 0 else 99999.0)
        return (max(rows), len(rows)) if rows else (float('nan'), 0)

    def action(self, name, do, wait, until_log=None):
        lines = len(self.log_lines())
        load = os.getloadavg()[0]
        t0 = time.monotonic()
        do()
        if until_log and not self.wait_log(until_log, lines, 180):
            print('  %s: "%s" not seen' % (name, until_log))
        time.sleep(wait)
        hold, count = self.longest(t0 - 0.05, time.monotonic())
        steps = [l for l in self.log_lines()[lines:] if 'Long step' in l]
        longest_step = max((float(m.group(1)) for m in (re.search(r'(\d+(?:\.\d+)?) ms', l) for l in steps) if m),
                           default=0.0)
        print('  %-8s longest answer %6.0f ms (%d pings from %.0f ms); longest logged step %s; load %.1f; at %s'
              % (name, hold, count, (t0 - self.ping_start) * 1000, '%.0f ms' % longest_step if steps else 'none',
                 load,
                 datetime.datetime.fromtimestamp(time.time() - (time.monotonic() - t0)).strftime('%H:%M:%S.%f')[:-3]),
              flush=True)
        return hold

    def shot(self, name):
        if self.args.shots:
            subprocess.run(['import', '-window', 'root', os.path.join(self.work, name + '.png')], env=self.env)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--build', default=os.path.join(ROOT, 'build/release'), help='the release build folder')
    parser.add_argument('--client', help='the client program (default: the build\'s)')
    parser.add_argument('--perf', default=os.path.join(ROOT, '..', 'shared', 'outside', 'perf'))
    parser.add_argument('--workdir', required=True)
    parser.add_argument('--display', default=':66')
    parser.add_argument('--port', type=int, default=4600)
    parser.add_argument('--user', default='admin')
    parser.add_argument('--password', default='admin')
    parser.add_argument('--rounds', type=int, default=2)
    parser.add_argument('--applies', type=int, default=5)
    parser.add_argument('--wait', type=float, default=4.0, help='seconds watched after each action')
    parser.add_argument('--settle', type=float, default=8.0, help='seconds after the login before acting')
    parser.add_argument('--actions', default='live,map,taglogs,saved,apply,reload')
    parser.add_argument('--shots', action='store_true', help='a screenshot after each action')
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.perf = os.path.abspath(args.perf)
    actions = args.actions.split(',')
    os.makedirs(args.workdir, exist_ok=True)

    s = Session(args)
    results = {}
    try:
        s.start_display()
        s.start_simulator()
        for round_no in range(args.rounds):
            print('round %d (%s)' % (round_no + 1, datetime.datetime.now().strftime('%H:%M:%S')), flush=True)
            s.start_client()
            s.start_pings()
            time.sleep(1)
            for name in actions:
                if name == 'live':
                    hold = s.action('live', lambda: s.click('tab_live'), args.wait)
                elif name == 'map':
                    hold = s.action('map', lambda: s.click('tab_map'), args.wait + 4)
                    s.click('tab_overview')
                    time.sleep(2)
                elif name == 'taglogs':
                    s.click('menu_tools')
                    time.sleep(1)
                    hold = s.action('reports', lambda: s.click('item_reports'), args.wait)
                    results.setdefault('reports', []).append(hold)
                    hold = s.action('taglogs', lambda: s.click('tile_taglogs'), args.wait)
                elif name == 'saved':
                    s.click('saved_panel')
                    time.sleep(1.5)
                    hold = s.action('saved', lambda: s.click('saved_first'), args.wait + 2)
                    s.click('saved_panel')
                    time.sleep(1.5)
                elif name == 'apply':
                    for n in range(args.applies):
                        hold = s.action('apply', lambda: s.click('apply'), args.wait)
                        results.setdefault('apply', []).append(hold)
                    hold = None
                elif name == 'reload':
                    hold = s.action('reload', lambda: s.command('bump-version'), args.wait,
                                    until_log='ApplicationState: A_RUNNING')
                else:
                    sys.exit('unknown action ' + name)
                if hold is not None:
                    results.setdefault(name, []).append(hold)
                s.shot('%s-%d' % (name, round_no + 1))
            s.stop_pings()
            s.stop_client()
    finally:
        s.stop()
    print('longest answers (ms), every round:')
    for name, holds in results.items():
        print('  %-8s %s; longest %.0f, median %.0f' % (name, ', '.join('%.0f' % h for h in holds), max(holds),
                                                        statistics.median(holds)))


if __name__ == '__main__':
    main()
