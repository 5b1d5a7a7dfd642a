#!/usr/bin/env python3
"""Attacks on the live results of the real program, each for a bounded time:
2 000 idle connections, slowloris (a byte every 2 s on 500 connections),
endless headers (4 connections sending without end), a flood of requests,
and 64 clients from 16 loopback addresses that pipeline requests and never
read. During each: the program's memory, threads, descriptors and processor
use, and whether a key press is journalled and Ctrl+S saves a file.

Then side by side with nginx (as Debian ships it: a worker per core) serving the same bytes: what a 20 kB
head brings back, what requests that could be read two ways are answered,
how long a spectator waits while 256 idle or slowloris connections from 16
addresses are held and after the pipelining clients are gone, and the
memory a minute later, requests per second of 50 clients under
`stress-ng --cpu 4` (build/bench/talfix_http_load: from 16 addresses, as
phones come from addresses of their own), and how long a booking takes to
reach the JSON then. Needs an X server, xdotool, nginx and stress-ng:

    xvfb-run -a bench/live_attacks.py [build/talfix] [seconds per attack] [beside]

With "beside", only the comparison with nginx.
"""
import glob, json, os, re, shutil, socket, subprocess, sys, tempfile, threading, time

program = sys.argv[1] if len(sys.argv) > 1 else "build/talfix"
seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 20
only_beside = sys.argv[3:4] == ["beside"]
port = 18088
ticks = os.sysconf("SC_CLK_TCK")


def status(pid):
    fields = dict(l.split(":", 1) for l in open(f"/proc/{pid}/status"))
    stat = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields["VmRSS"].split()[0]) // 1024, int(fields["Threads"]),
            len(os.listdir(f"/proc/{pid}/fd")), int(stat[11]) + int(stat[12]))


def connect(to=None, source="127.0.0.1"):
    s = socket.socket()
    s.settimeout(5)
    s.bind((source, 0))
    s.connect(("127.0.0.1", to or port))
    return s


def pipelining(stop, to=None):
    """64 clients from 16 addresses send pipelined requests and never read."""
    held = []
    for i in range(64):
        try:
            s = connect(to, f"127.0.0.{2 + i % 16}")
            s.setblocking(False)
            held.append(s)
        except OSError:
            pass
    requests = b"GET / HTTP/1.1\r\nHost: x\r\n\r\n" * 200
    while not stop.wait(0.05):
        for s in held:
            try:
                s.send(requests)
            except OSError:
                pass
    for s in held:
        s.close()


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
    attacks = () if only_beside else (idle, slowloris, endless, flood, pipelining)
    for n, attack in enumerate(attacks):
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
    beside_nginx(child.pid, home)
    child.terminate()
    child.wait()


def exchange(to, data, seconds=3):
    """All a connection gets for `data` until it is closed (or `seconds` pass)."""
    s = connect(to)
    s.sendall(data)
    got, end = b"", time.time() + seconds
    try:
        while time.time() < end:
            chunk = s.recv(65536)
            if not chunk:
                break
            got += chunk
    except OSError:
        pass
    s.close()
    return got


def get(to, path):
    return exchange(to, f"GET {path} HTTP/1.0\r\nHost: x\r\n\r\n".encode())


GET = b"GET / HTTP/1.1\r\nHost: x\r\n"
SHAPES = {
    "Content-Length twice": GET + b"Content-Length: 5\r\nContent-Length: 5\r\n\r\nhallo",
    "Content-Length 5, 5": GET + b"Content-Length: 5, 5\r\n\r\nhallo",
    "Content-Length abc": GET + b"Content-Length: abc\r\n\r\n",
    "Connection: close": GET + b"Connection: close\r\n\r\n",
    "Host : x": b"GET / HTTP/1.1\r\nHost : x\r\n\r\n",
    "HTTP/1.9": b"GET / HTTP/1.9\r\nHost: x\r\n\r\n",
    "Content-Length : 36": GET + b"Content-Length : 36\r\n\r\n",
    "Content-Length folded": GET + b"Content-Length:\r\n 36\r\n\r\n",
    "a line folded": GET + b"X-Zusatz: a\r\n\tb\r\n\r\n",
    "bare CR": GET + b"X-Zusatz: a\rContent-Length: 36\r\n\r\n",
    "NUL in a value": GET + b"X-Zusatz: a\x00b\r\n\r\n",
    "Host: x y": b"GET / HTTP/1.1\r\nHost: x y\r\n\r\n",
    "Host empty": b"GET / HTTP/1.1\r\nHost: \r\n\r\n",
    "Host: <script>": b"GET / HTTP/1.1\r\nHost: <script>\r\n\r\n",
    "/results.json%00.html": b"GET /results.json%00.html HTTP/1.1\r\nHost: x\r\n\r\n",
    "300 parameters": b"GET /?" + b"&".join(b"a%d=1" % i for i in range(300))
                      + b" HTTP/1.1\r\nHost: x\r\n\r\n",
    "Expect: 100-continue": GET + b"Expect: 100-continue\r\n\r\n",
    "Content-Length: +0": GET + b"Content-Length: +0\r\n\r\n",
    "HTTP/1.1 without Host": b"GET / HTTP/1.1\r\n\r\n",
}


def answers_of(got):
    """The status lines of what came back, in order."""
    return re.findall(rb"HTTP/1\.[01] (\d{3}) ", got)


def spectator_while_held(to, sent):
    """Seconds until a spectator is answered while 256 connections from 16
    addresses are held open, each having sent `sent`; None if not in 30 s."""
    held = []
    for i in range(256):
        try:
            s = connect(to, f"127.0.0.{2 + i % 16}")
            s.sendall(sent)
            held.append(s)
        except OSError:
            pass
    time.sleep(1)
    began = time.time()
    waited = None
    while time.time() - began < 30:
        if b" 200 " in get(to, "/results.json")[:20]:
            waited = time.time() - began
            break
    for s in held:
        s.close()
    time.sleep(1)
    return waited


def after_pipelining(pid, to):
    """Seconds until a spectator is answered once the clients are gone; RSS a minute later."""
    before = status(pid)[0] if pid else 0
    stop = threading.Event()
    runner = threading.Thread(target=pipelining, args=(stop, to))
    runner.start()
    time.sleep(10)
    stop.set()
    runner.join()
    began = time.time()
    while b" 200 " not in get(to, "/")[:20] and time.time() - began < 120:
        time.sleep(0.05)
    waited = time.time() - began
    if pid:
        time.sleep(60)
    return waited, before, status(pid)[0] if pid else 0


def load(to):
    """Answers per second for 50 clients from 16 addresses, 10 s long."""
    tool = os.path.join(os.path.dirname(program), "bench", "talfix_http_load")
    out = subprocess.run([tool, str(to), "/results.json", "50", "16", "10"],
                         capture_output=True, text=True).stdout
    return float(out)


def json_now():
    return json.loads(get(port, "/results.json").split(b"\r\n\r\n", 1)[1])


def open_protocol(home):
    """A protocol with one participant opened by Ctrl+O: START is then possible."""
    path = os.path.join(home, "protokoll.txt")
    with open(path, "wb") as f:
        f.write(b"StNr.Name, Vorname                 Klasse Verein                   Vorlauf   "
                b"Lauf1     Lauf2     Ges.-Zeit Platz     \r\n7" + b" " * 116 + b"\r\n")
    subprocess.run(["xdotool", "key", "ctrl+o"])
    time.sleep(1.5)
    subprocess.run(["xdotool", "key", "ctrl+a", "type", path])
    subprocess.run(["xdotool", "key", "Return"])
    time.sleep(1.5)


def until(key, check, lock):
    """`key` pressed until `check` holds; the barrier's lock key (F11, F12) toggled if
    it does not (the attacks above toggle F11). The seconds from the press that worked."""
    for _ in range(2):
        subprocess.run(["xdotool", "key", key])
        began = time.time()
        while time.time() - began < 3:
            if check():
                return time.time() - began
            time.sleep(0.02)
        subprocess.run(["xdotool", "key", lock])
        time.sleep(0.3)
    return None


def booking_latency():
    """Seconds from the finish key (F7) to the JSON that shows its time; none if no booking."""
    if until("F5", lambda: json_now()["running"], "F11") is None:
        return None
    time.sleep(0.5)
    last = json_now()["lastTime"]
    return until("F7", lambda: json_now()["lastTime"] != last, "F12")


def beside_nginx(pid, home):
    nginx_port = port + 1
    root = os.path.join(home, "nginx")
    os.makedirs(os.path.join(root, "www"))
    for path, name in (("/", "index.html"), ("/results.json", "results.json")):
        with open(os.path.join(root, "www", name), "wb") as f:
            f.write(get(port, path).split(b"\r\n\r\n", 1)[1])
    with open(os.path.join(root, "nginx.conf"), "w") as f:
        f.write(f"""daemon off; user root; worker_processes auto; pid {root}/nginx.pid; error_log {root}/error.log;
events {{ worker_connections 1024; }}
http {{ access_log off; client_body_temp_path {root}; proxy_temp_path {root};
  fastcgi_temp_path {root}; uwsgi_temp_path {root}; scgi_temp_path {root};
  server {{ listen {nginx_port}; root {root}/www; }} }}
""")
    nginx = subprocess.Popen(["nginx", "-c", os.path.join(root, "nginx.conf")])
    open_protocol(home)
    time.sleep(1)
    servers = (("Talfix", port, pid), ("nginx", nginx_port, nginx.pid))
    print(f"\n{'side by side':<34} {'Talfix':>14} {'nginx':>14}")
    row = lambda what, a, b: print(f"{what:<34} {a:>14} {b:>14}")
    head = b"GET / HTTP/1.1\r\nHost: x\r\nX: " + b"x" * 20000 + b"\r\n\r\n"
    row("20 kB head: bytes back", *(len(exchange(to, head)) for _, to, _ in servers))
    follow = b"GET /danach HTTP/1.1\r\nHost: x\r\n\r\n"
    print("(a request that could be read two ways, then one for /danach)")
    for name, request in SHAPES.items():
        answers = [exchange(to, request + follow) for _, to, _ in servers]
        # The request behind it asks for a page neither has: a 404 means it was answered.
        row(name, *(f"{','.join(x.decode() for x in answers_of(a) if x != b'404') or 'zu'}, "
                    f"danach {'JA' if b' 404 ' in a else 'nein'}" for a in answers))
    for what, sent in (("idle", b""), ("slowloris", b"GET / HTTP/1.1\r\nHost: x\r\nX: a")):
        waits = [spectator_while_held(to, sent) for _, to, _ in servers]
        row(f"256 {what}, 16 addresses: spectator (s)",
            *("keine Antwort" if w is None else f"{w:.2f}" for w in waits))
    waits = [after_pipelining(p, to) for _, to, p in servers]
    row("pipelining: spectator after (s)", *(f"{w[0]:.2f}" for w in waits))
    row("pipelining: RSS before/after MB", *(f"{w[1]}/{w[2]}" for w in waits))
    stress = subprocess.Popen(["stress-ng", "--cpu", "4", "--quiet"])
    time.sleep(2)
    rates = [load(to) for _, to, _ in servers]
    row("stress-ng --cpu 4: requests/s", *(f"{r:.0f}" for r in rates))
    latency = booking_latency()
    row("stress-ng --cpu 4: booking to JSON", "keine Buchung" if latency is None else f"{latency:.2f} s", "")
    stress.terminate()
    stress.wait()
    nginx.terminate()
    nginx.wait()


main()
