"""What the measuring scripts share: the client's command-line arguments, its own settings under a work
folder, and a process's CPU time."""
import os


def add_client_arguments(parser):
    parser.add_argument('--client', required=True, help='the tessavane program (release build)')
    parser.add_argument('--ca', required=True, help="the simulator's CA certificate")
    parser.add_argument('--port', type=int, default=4471)
    parser.add_argument('--workdir', required=True, help="the client's settings, log and projects")
    parser.add_argument('--user', default='admin')
    parser.add_argument('--password', default='admin')


def client_environment(args, log=None):
    """The environment of a client keeping its settings and projects under the work folder, trusting
    the simulator's CA; with a log path, its debug log is written there."""
    args.client = os.path.abspath(args.client)
    config = os.path.join(args.workdir, 'config')
    data = os.path.join(args.workdir, 'data')
    os.makedirs(os.path.join(config, 'TOLVARIN'), exist_ok=True)
    os.makedirs(os.path.join(config, 'Tolvarin'), exist_ok=True)
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(config, 'TOLVARIN', 'SentrovaClient.ini'), 'w') as f:
        f.write('[Remote]\nIp=127.0.0.1\nPort=%d\nRemember=true\nCaCertificates=%s\n' % (args.port, args.ca))
    if log:
        with open(os.path.join(config, 'Tolvarin', 'sentrovaclient.ini'), 'w') as f:
            f.write('[logging]\nfileName=%s\nmaxSize=100000000\nminLevel=0\n' % log)
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_DATA_HOME=data,
               XDG_CACHE_HOME=os.path.join(args.workdir, 'cache'), LC_ALL='C.UTF-8')
    if os.getuid() == 0:
        env['QTWEBENGINE_DISABLE_SANDBOX'] = '1'
    return env


def client_command(args, *extra):
    """The client logging in from its command line (five arguments or more: at once)."""
    return [args.client, '-user', args.user, '-password', args.password, '-server', '127.0.0.1', '-port',
            str(args.port)] + list(extra)


def _stat(pid):
    """The fields of /proc/PID/stat after the command, or None for a process gone."""
    try:
        with open('/proc/%d/stat' % pid) as stat:
            return stat.read().rsplit(')', 1)[1].split()
    except (OSError, IndexError):
        return None


def cpu_seconds(pid):
    """User and system time of every thread of the process and of the processes it started (the
    web engine's helpers are the client's too), those still running and those it has reaped, in
    seconds."""
    children = {}
    for entry in os.listdir('/proc'):
        if entry.isdigit():
            fields = _stat(int(entry))
            if fields:
                children.setdefault(int(fields[1]), []).append(int(entry))
    ticks = 0
    todo = [pid]
    while todo:
        current = todo.pop()
        todo.extend(children.get(current, []))
        fields = _stat(current)
        if fields:
            # utime, stime, and what the process's reaped children spent: cutime, cstime.
            ticks += sum(int(f) for f in fields[11:15])
    return ticks / os.sysconf('SC_CLK_TCK')
