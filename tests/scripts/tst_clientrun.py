#!/usr/bin/env python3
"""The measuring scripts' CPU time of a client: every thread of its whole process tree, so that the
helper processes it starts (the web engine's) count as the client's."""
import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'lib'))
from clientrun import cpu_seconds  # noqa: E402

# A helper that spends CPU_SECONDS of processor time, marks the file and then (alive) waits.
HELPER = '''
import sys, time
t = time.process_time()
while time.process_time() - t < %f:
    pass
open(sys.argv[1], "w").close()
if sys.argv[2] == "alive":
    time.sleep(600)
'''
CPU_SECONDS = 0.6
# The parent starts the helper and, for an ended one, reaps it; either way it then sleeps.
PARENT = '''
import subprocess, sys, time
helper = subprocess.Popen([sys.executable, "-c", sys.argv[1], sys.argv[2], sys.argv[3]])
if sys.argv[3] == "ended":
    helper.wait()
time.sleep(600)
'''


class TstClientRun(unittest.TestCase):
    def test_a_helper_process_counts_as_the_clients(self):
        for case in ('alive', 'ended'):
            with self.subTest(helper=case), tempfile.TemporaryDirectory() as folder:
                mark = os.path.join(folder, 'spent')
                parent = subprocess.Popen([sys.executable, '-c', PARENT, HELPER % CPU_SECONDS, mark, case],
                                          start_new_session=True)
                try:
                    before = cpu_seconds(parent.pid)
                    deadline = time.monotonic() + 120
                    while not os.path.exists(mark) and time.monotonic() < deadline:
                        time.sleep(0.05)
                    self.assertTrue(os.path.exists(mark), 'the helper never spent its time')
                    # An ended helper is counted once its parent has reaped it.
                    while case == 'ended' and time.monotonic() < deadline and \
                            cpu_seconds(parent.pid) - before < CPU_SECONDS / 2:
                        time.sleep(0.05)
                    self.assertGreaterEqual(cpu_seconds(parent.pid) - before, CPU_SECONDS / 2)
                finally:
                    os.killpg(parent.pid, 9)
                    parent.wait()


if __name__ == '__main__':
    unittest.main()
