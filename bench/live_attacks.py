#!/usr/bin/env python3
"""Attacks on the live results of the real program, each for a bounded time:
2 000 idle connections, slowloris (a byte every 2 s on 500 connections),
endless headers (4 connections sending without end), and a flood of requests.
During each: the program's memory, threads, descriptors and processor use,
and whether a key press is journalled and Ctrl+S saves a file. Needs an X
server and xdotool:

    xvfb-run -a bench/live_attacks.py [build/talfix] [seconds per attack]
"""
import glob, os, socket, subprocess, sys, tempfile, threading, time

program = sys.argv[1] if len(sys.argv) > 1 else "build/talfix"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
port = 18088
ticks = os.sysconf("SC_CLK_TCK")


def status(pid):
    fields = dict(l.split(":", 1) for l in open(f"/proc/{pid}/status"))
    stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields["VmRSS"].split()[0]) // 1024, int(fields["Threads"]),
            len(os.listdir(f"/proc/{pid}/fd")), int(stat[11]) + int(stat[12]))


def connect():
    s = socket.socket()
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    return s


def idle(stop):
    held = []
    for _ in range(2000):
        try:
            held.append(connect())
        except OSError:
            pass
    stop.wait()
    for s in held:
        s.close()


def slowloris(stop):
    held = []
    for _ in range(500):
        try:
            s = connect()
            s.sendall(b"GET / HTTP/1.1\r\n")
            held.append(s)
        except OSError:
            pass
    while not stop.wait(2):
        for s in held:
            try:
                s.sendall(b"X")
            except OSError:
                pass


def endless(stop):
    def one():
        try:
            s = connect()
            s.sendall(b"GET / HTTP/1.1\r\nX: ")
            while not stop.is_set():
                s.sendall(b"x" * 65536)
        except OSError:
            pass
    threads = [threading.Thread(target=one) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def flood(stop):
    def one():
        while not stop.is_set():
            try:
                s = connect()
                while not stop.is_set():
                    s.sendall(b"GET /results.json HTTP/1.1\r\nHost: x\r\n\r\n")
                    if not s.recv(65536):
                        break
            except OSError:
                pass
    threads = [threading.Thread(target=one) for _ in range(50)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()


def main():
    home = tempfile.mkdtemp()
    config, data, docs = (os.path.join(home, d) for d in ("config", "data", "Dokumente"))
    for d in (config, data, docs):
        os.makedirs(d)
    with open(os.path.join(config, "Talfix.conf"), "w") as f:
        f.write(f"[General]\nCOM=-1\nLivePort={port}\n")
    with open(os.path.join(config, "user-dirs.dirs"), "w") as f:
        f.write(f'XDG_DOCUMENTS_DIR="{docs}"\n')
    env = dict(os.environ, XDG_CONFIG_HOME=config, XDG_DATA_HOME=data, HOME=home)
    child = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    time.sleep(5)
    print(f"{'attack':<14} {'RSS MB':>7} {'threads':>8} {'fds':>5} {'CPU %':>6}  key  save")
    for n, attack in enumerate((idle, slowloris, endless, flood)):
        stop = threading.Event()
        runner = threading.Thread(target=attack, args=(stop,))
        runner.start()
        time.sleep(seconds / 2)
        _, _, _, cpu0 = status(child.pid)
        began = time.time()
        # A key the journal records (the start barrier's lock), and a save.
        subprocess.run(["xdotool", "key", "F11"])
        time.sleep(1)
        journal = "".join(open(p, encoding="utf-8").read()
                          for p in glob.glob(os.path.join(data, "*", "Journal *.txt")))
        key = journal.count("Lichtschranke\tStart") > n
        subprocess.run(["xdotool", "key", "ctrl+s"])
        time.sleep(2)
        name = os.path.join(home, f"gespeichert{n}.txt")
        subprocess.run(["xdotool", "key", "ctrl+a", "type", name])
        subprocess.run(["xdotool", "key", "Return"])
        time.sleep(2)
        saved = os.path.exists(name)
        time.sleep(max(0, seconds / 2 - (time.time() - began)))
        rss, threads, fds, cpu1 = status(child.pid)
        cpu = (cpu1 - cpu0) / ticks / (time.time() - began) * 100
        print(f"{attack.__name__:<14} {rss:>7} {threads:>8} {fds:>5} {cpu:>6.1f}  "
              f"{'ja' if key else 'NEIN':<4} {'ja' if saved else 'NEIN'}")
        stop.set()
        runner.join()
        time.sleep(2)
    print("still running:", child.poll() is None)
    child.terminate()
    child.wait()


main()
