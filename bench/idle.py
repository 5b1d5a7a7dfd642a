#!/usr/bin/env python3
"""The program idle with its barrier port open: how often its threads wake and
how much processor it uses, from /proc over a span of seconds. The port is a
pseudo-terminal with modem lines from the tests' fakemodem library, once as a
driver that counts edges and wakes a waiting reader, once as one that cannot.
Run on an X server:

    xvfb-run -a bench/idle.py [build/talfix] [build/tests/libfakemodem.so] [seconds]
"""
import os, subprocess, sys, tempfile, time

program = sys.argv[1] if len(sys.argv) > 1 else "build/talfix"
shim = sys.argv[2] if len(sys.argv) > 2 else "build/tests/libfakemodem.so"
seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
ticks = os.sysconf("SC_CLK_TCK")


def sample(pid):
    """Context switches per thread (voluntary + not) and the process's processor ticks."""
    switches = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            fields = dict(line.split(":", 1) for line in open(f"/proc/{pid}/task/{tid}/status"))
        except OSError:
            continue
        name = fields["Name"].strip()
        switches[(tid, name)] = int(fields["voluntary_ctxt_switches"]) + int(
            fields["nonvoluntary_ctxt_switches"])
    stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return switches, int(stat[11]) + int(stat[12])


def measure(edges):
    master, slave = os.openpty()
    home = tempfile.mkdtemp()
    config = os.path.join(home, "config")
    os.makedirs(config)
    with open(os.path.join(config, "Talfix.conf"), "w") as f:
        f.write(f"[General]\nCOM=2\nComName={os.ttyname(slave)}\n")
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, "data"),
               LD_PRELOAD=os.path.abspath(shim), FAKEMODEM_EDGES="1" if edges else "0")
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    time.sleep(5)  # started and settled
    before, cpu_before = sample(child.pid)
    time.sleep(seconds)
    after, cpu_after = sample(child.pid)
    child.terminate()
    child.wait()
    os.close(master)
    os.close(slave)
    per_thread = {key: after[key] - before.get(key, 0) for key in after}
    total = sum(per_thread.values())
    cpu = (cpu_after - cpu_before) / ticks / seconds * 100
    print(f"{'edge counts' if edges else 'lines read every 0.5 ms'}: "
          f"{total / seconds:.1f} wakes/s in all, {cpu:.2f} % of a core over {seconds:.0f} s")
    for (tid, name), n in sorted(per_thread.items(), key=lambda item: -item[1]):
        if n:
            print(f"    {name:<16} {n / seconds:8.1f} /s")


measure(True)
measure(False)
