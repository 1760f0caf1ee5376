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


def cpu_seconds(pid):
    """User and system time of every thread of the process, in seconds."""
    with open('/proc/%d/stat' % pid) as stat:
        fields = stat.read().split(')')[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')
