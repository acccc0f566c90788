#!/usr/bin/env python3
"""Whole-process comparison of tarpa32 with the graphical browsers a user
would pick instead (dillo, netsurf-gtk, links2 -g), on the same pages served
by one loopback nginx, all in one run.

For each page and browser it starts the browser on a fresh HOME under a
private Xvfb and measures, until the process tree goes idle (no CPU for
IDLE_SECONDS): the CPU it used, its peak resident size and the time until its
first window is mapped. A screenshot of the window must show more than a
blank page, or the figure is marked as not rendered. Runs are interleaved
(run 1 of every browser, then run 2, ...) and the medians are reported with
the ratio of tarpa32 to the best peer. A peer that is not installed is
skipped and named.

    bench/peers.py [--tarpa build/tarpa32] [--runs 5] [--pages a,b,...]
                   [--peers dillo,netsurf,links2] [--limit 240]

Needs nginx, Xvfb, xdotool, xwd and ImageMagick's convert; the peers come
from Debian's packages dillo, netsurf-gtk and links2.
"""
import argparse
import os
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib
import gzip

IDLE_SECONDS = 1.0
SAMPLE = 0.05
LIMIT = 240.0
CLK = os.sysconf("SC_CLK_TCK")


# ---------------------------------------------------------------- pages

def real_text(target):
    """Paragraphs of the plain-text documentation Debian packages ship."""
    out, seen, size = [], set(), 0
    root = "/usr/share/doc"
    for dirpath, _, files in sorted(os.walk(root)):
        for f in sorted(files):
            if not (f.endswith(".gz") or f in ("copyright", "README", "NEWS")):
                continue
            p = os.path.join(dirpath, f)
            try:
                data = gzip.open(p).read() if f.endswith(".gz") else open(p, "rb").read()
            except (OSError, EOFError, zlib.error):
                continue
            text = data.decode("latin-1")
            if text in seen or "\0" in text:
                continue
            seen.add(text)
            text = text.replace("&", "&amp;").replace("<", "&lt;")
            out.append("<H2>%s</H2>\n" % f)
            for para in text.split("\n\n"):
                para = " ".join(para.split())
                if para:
                    out.append("<P>%s\n" % para)
                    size += len(para) + 4
            if size >= target:
                return "<HTML><BODY BGCOLOR=#30A050>\n" + "".join(out) + "</BODY></HTML>\n"
    body = "".join(out)
    while size < target:
        out.append(body)
        size += len(body)
    return "<HTML><BODY BGCOLOR=#30A050>\n" + "".join(out) + "</BODY></HTML>\n"


def tables(target):
    words = "alpha beta gamma delta epsilon zeta theta kappa lambda omicron".split()
    out, size, n = [], 0, 0
    while size < target:
        rows = []
        for r in range(10):
            cells = "".join("<TD>%s %d %s</TD>" % (words[(n + r + c) % 10], n * 10 + r, words[c])
                            for c in range(5))
            rows.append("<TR>%s</TR>\n" % cells)
        t = "<TABLE BORDER=1><TR><TH>a</TH><TH>b</TH><TH>c</TH><TH>d</TH><TH>e</TH></TR>\n%s</TABLE>\n" % "".join(rows)
        out.append(t)
        size += len(t)
        n += 1
    return "<HTML><BODY BGCOLOR=#30A050>\n" + "".join(out) + "</BODY></HTML>\n"


def form_controls(n):
    parts = []
    for i in range(n):
        k = i % 4
        if k == 0:
            parts.append('Field %d <INPUT TYPE=text NAME=t%d VALUE="v%d"><BR>\n' % (i, i, i))
        elif k == 1:
            parts.append('<INPUT TYPE=checkbox NAME=c%d CHECKED> box %d<BR>\n' % (i, i))
        elif k == 2:
            parts.append('<SELECT NAME=s%d><OPTION>one<OPTION SELECTED>two<OPTION>three</SELECT><BR>\n' % i)
        else:
            parts.append('<INPUT TYPE=submit NAME=b%d VALUE="Go %d"><BR>\n' % (i, i))
    return "<HTML><BODY BGCOLOR=#30A050><FORM ACTION=/x>\n%s</FORM></BODY></HTML>\n" % "".join(parts)


def select_options(n):
    opts = "".join("<OPTION VALUE=%d>option %d\n" % (i, i) for i in range(n))
    return "<HTML><BODY BGCOLOR=#30A050><FORM>Pick <SELECT NAME=s>\n%s</SELECT></FORM></BODY></HTML>\n" % opts


def radio_group(n):
    r = "".join('<INPUT TYPE=radio NAME=g VALUE=%d> choice %d<BR>\n' % (i, i) for i in range(n))
    return "<HTML><BODY BGCOLOR=#30A050><FORM>\n%s</FORM></BODY></HTML>\n" % r


def frameset(n):
    rows = ",".join(["*"] * n)
    frames = "".join('<FRAME SRC="frame.html">\n' for _ in range(n))
    return "<HTML><FRAMESET ROWS=\"%s\">\n%s</FRAMESET></HTML>\n" % (rows, frames)


def png(width, height, seed):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(((x * 4 + seed * 13) & 255, (y * 4 + seed * 7) & 255, (seed * 37) & 255))
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


def make_pages(root):
    pages = {}
    def put(name, text):
        with open(os.path.join(root, name), "w", encoding="latin-1") as f:
            f.write(text)
        pages[name[:-5]] = name
    put("empty.html", "<HTML><BODY BGCOLOR=#30A050></BODY></HTML>\n")
    put("text-1mb.html", real_text(1 << 20))
    put("text-8mb.html", real_text(8 << 20))
    put("tables-2mb.html", tables(2 << 20))
    put("tables-8mb.html", tables(8 << 20))
    put("forms-2000.html", form_controls(2000))
    put("forms-8000.html", form_controls(8000))
    put("options-2000.html", select_options(2000))
    put("options-8000.html", select_options(8000))
    put("radios-2000.html", radio_group(2000))
    put("radios-8000.html", radio_group(8000))
    with open(os.path.join(root, "frame.html"), "w") as f:
        f.write("<HTML><BODY BGCOLOR=#30A050>frame</BODY></HTML>\n")
    put("frames-500.html", frameset(500))
    put("frames-2000.html", frameset(2000))
    os.mkdir(os.path.join(root, "pic"))
    imgs = []
    for i in range(200):
        with open(os.path.join(root, "pic", "p%d.png" % i), "wb") as f:
            f.write(png(60, 40, i))
        imgs.append('<IMG SRC="pic/p%d.png" WIDTH=60 HEIGHT=40>\n' % i)
    put("pictures-200.html", "<HTML><BODY BGCOLOR=#30A050>\n%s</BODY></HTML>\n" % "".join(imgs))
    return pages


# ---------------------------------------------------------------- servers

def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


def start_nginx(root, work):
    port = free_port()
    conf = os.path.join(work, "nginx.conf")
    with open(conf, "w") as f:
        f.write("""daemon off; worker_processes 1; pid %(w)s/nginx.pid;
error_log %(w)s/error.log; events { worker_connections 256; }
http { access_log off; default_type text/html; keepalive_requests 100000;
  types { text/html html; image/png png; }
  client_body_temp_path %(w)s/tmp; proxy_temp_path %(w)s/tmp; fastcgi_temp_path %(w)s/tmp;
  uwsgi_temp_path %(w)s/tmp; scgi_temp_path %(w)s/tmp;
  server { listen 127.0.0.1:%(p)d; root %(r)s; } }
""" % {"w": work, "p": port, "r": root})
    os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
    proc = subprocess.Popen(["nginx", "-c", conf, "-p", work], stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), 0.2).close()
            return proc, port
        except OSError:
            time.sleep(0.05)
    proc.kill()
    sys.exit("peers: nginx did not start")


def start_xvfb():
    for n in range(140, 200):
        if os.path.exists("/tmp/.X11-unix/X%d" % n) or os.path.exists("/tmp/.X%d-lock" % n):
            continue
        proc = subprocess.Popen(["Xvfb", ":%d" % n, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline:
            ready = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True,
                                   env=dict(os.environ, DISPLAY=":%d" % n))
            if ready.returncode == 0:
                return proc, ":%d" % n
            time.sleep(0.05)
        proc.kill()
    sys.exit("peers: no Xvfb display")


# ---------------------------------------------------------------- measuring

def tree(pid):
    """pid and its descendants (a browser may start helpers)."""
    kids = {}
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open("/proc/%s/stat" % d) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
                kids.setdefault(ppid, []).append(int(d))
            except (OSError, IndexError, ValueError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(kids.get(p, []))
    return out


def cpu_and_rss(pids):
    cpu, rss = 0.0, 0
    for p in pids:
        try:
            with open("/proc/%d/stat" % p) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            cpu += (int(fields[11]) + int(fields[12])) / CLK
            with open("/proc/%d/status" % p) as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        rss += int(line.split()[1])
        except (OSError, IndexError, ValueError):
            pass
    return cpu, rss


def visible_windows(env):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], env=env,
                       capture_output=True, text=True)
    return set(r.stdout.split())


def geometry(win, env):
    r = subprocess.run(["xdotool", "getwindowgeometry", "--shell", win], env=env,
                       capture_output=True, text=True)
    g = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
    return int(g.get("X", 0)), int(g.get("Y", 0)), int(g.get("WIDTH", 0)), int(g.get("HEIGHT", 0))


def page_colour_share(win, env):
    """The share of the window's pixels in the pages' background colour:
    every page sets it, so a browser that shows none did not render it."""
    x, y, w, h = geometry(win, env)
    if w < 50 or h < 50:
        return 0.0
    shot = subprocess.run(["xwd", "-root", "-silent"], env=env, capture_output=True).stdout
    r = subprocess.run(["/usr/bin/convert", "xwd:-", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                        "-format", "%c", "histogram:info:"], input=shot, capture_output=True)
    for line in r.stdout.decode("latin-1").splitlines():
        if "#30A050" in line.upper():
            return int(line.split(":")[0]) / float(w * h)
    return 0.0


def wait_idle(pid, started):
    """Samples the tree until it has used no CPU for IDLE_SECONDS."""
    last_cpu, last_change = -1.0, time.time()
    while time.time() - started < LIMIT:
        cpu, rss = cpu_and_rss(tree(pid))
        now = time.time()
        if cpu - last_cpu > 0.005:
            last_cpu, last_change = cpu, now
        elif now - last_change >= IDLE_SECONDS:
            return cpu, rss, True
        time.sleep(SAMPLE)
    cpu, rss = cpu_and_rss(tree(pid))
    return cpu, rss, False


def stop(pid):
    pids = tree(pid)
    for p in pids:
        try:
            os.kill(p, signal.SIGTERM)
        except OSError:
            pass
    deadline = time.time() + 3
    while time.time() < deadline and any(os.path.exists("/proc/%d" % p) for p in pids):
        try:
            os.waitpid(pid, os.WNOHANG)
        except ChildProcessError:
            pass
        time.sleep(0.05)
    for p in pids:
        try:
            os.kill(p, signal.SIGKILL)
        except OSError:
            pass
    try:
        os.waitpid(pid, 0)
    except ChildProcessError:
        pass


def run_one(argv, url, env, page, resize):
    home = tempfile.mkdtemp(prefix="peers-home-")
    e = dict(env, HOME=home, TMP=home, TEMP=home, TMPDIR=home, XDG_CONFIG_HOME=home + "/.config",
             XDG_CACHE_HOME=home + "/.cache", XDG_DATA_HOME=home + "/.local/share")
    before = visible_windows(e)
    started = time.time()
    proc = subprocess.Popen(argv + [url], env=e, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    first, win = None, None
    while time.time() - started < LIMIT and proc.poll() is None:
        new = visible_windows(e) - before
        if new:
            first = time.time() - started
            win = max(new, key=lambda w: geometry(w, e)[2] * geometry(w, e)[3])
            break
        time.sleep(0.02)
    if proc.poll() is not None:
        print("peers: %s exited with %d before it showed a window" % (argv[0], proc.returncode))
    cpu, rss, idle = wait_idle(proc.pid, started)
    shown = page_colour_share(win, e) if win else 0.0
    relayout = None
    if resize and win and idle:
        subprocess.run(["xdotool", "windowsize", win, "1000", "800"], env=e)
        cpu2, rss, _ = wait_idle(proc.pid, time.time())
        relayout = cpu2 - cpu
    stop(proc.pid)
    shutil.rmtree(home, ignore_errors=True)
    return {"cpu": cpu, "rss": rss / 1024.0, "first": first, "idle": idle,
            "shown": shown >= 0.02, "relayout": relayout}


# ---------------------------------------------------------------- main

def main():
    global LIMIT
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--tarpa", default=os.path.join(here, "..", "build", "tarpa32"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--pages", default="")
    ap.add_argument("--peers", default="dillo,netsurf,links2")
    ap.add_argument("--limit", type=float, default=LIMIT,
                    help="seconds after which a browser that is still busy is measured as it is")
    args = ap.parse_args()
    LIMIT = args.limit

    browsers = [("tarpa32", [os.path.abspath(args.tarpa)])]
    known = {"dillo": ["dillo"], "netsurf": ["netsurf-gtk"], "links2": ["links2", "-g", "-driver", "x"]}
    for name in [p for p in args.peers.split(",") if p]:
        if shutil.which(known[name][0]):
            browsers.append((name, known[name]))
        else:
            print("peers: %s is not installed: skipped (apt-get install %s)" % (name, known[name][0]))
    for tool in ("nginx", "Xvfb", "xdotool", "xwd"):
        if not shutil.which(tool):
            sys.exit("peers: %s is missing" % tool)

    work = tempfile.mkdtemp(prefix="peers-")
    root = os.path.join(work, "www")
    os.mkdir(root)
    os.chmod(work, 0o755)  # nginx's worker reads the pages as another user
    pages = make_pages(root)
    chosen = [p for p in args.pages.split(",") if p] or list(pages)
    nginx, port = start_nginx(root, work)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display, GDK_BACKEND="x11", NO_AT_BRIDGE="1")
    try:
        with open("/proc/loadavg") as f:
            print("peers: load before the run: %s" % " ".join(f.read().split()[:3]))
        results = {}
        for run in range(args.runs):
            for page in chosen:
                url = "http://127.0.0.1:%d/%s" % (port, pages[page])
                for name, argv in browsers:
                    r = run_one(argv, url, env, page, resize=(page == "text-8mb"))
                    results.setdefault((page, name), []).append(r)
                    print("  run %d %-16s %-8s cpu %6.2f s  rss %6.1f MB  window %s%s%s" % (
                        run + 1, page, name, r["cpu"], r["rss"],
                        "%.2f s" % r["first"] if r["first"] is not None else "none",
                        "" if r["idle"] else "  (not idle at %d s)" % LIMIT,
                        "" if r["shown"] else "  (blank)"), flush=True)
        with open("/proc/loadavg") as f:
            print("peers: load after the run: %s" % " ".join(f.read().split()[:3]))
        report(results, chosen, [b[0] for b in browsers])
    finally:
        xvfb.kill()
        nginx.terminate()
        nginx.wait()
        shutil.rmtree(work, ignore_errors=True)


def med(rows, key):
    vals = [r[key] for r in rows if r[key] is not None]
    return statistics.median(vals) if vals else None


def report(results, pages, names):
    def fmt(v, unit):
        return "—" if v is None else ("%.2f%s" % (v, unit))
    for key, unit, title in (("cpu", " s", "CPU until idle"), ("rss", " MB", "peak RSS"),
                             ("first", " s", "first window"), ("relayout", " s", "re-layout on resize")):
        print("\n%s (median)" % title)
        print("| page | " + " | ".join(names) + " | tarpa32 / best |")
        print("|---" * (len(names) + 2) + "|")
        for page in pages:
            vals = [med(results[(page, n)], key) for n in names]
            if all(v is None for v in vals):
                continue
            # A peer that did not show the page, or did not finish, did other work.
            peers = [v for n, v in zip(names[1:], vals[1:]) if v is not None and v > 0
                     and all(r["shown"] and r["idle"] for r in results[(page, n)])]
            ratio = (vals[0] / min(peers)) if vals[0] is not None and peers else None
            marks = []
            for n, v in zip(names, vals):
                rows = results[(page, n)]
                flag = "" if all(r["shown"] for r in rows) else " (blank)"
                flag += "" if all(r["idle"] for r in rows) else " (busy)"
                marks.append(fmt(v, unit) + flag)
            print("| %s | %s | %s |" % (page, " | ".join(marks), "—" if ratio is None else "%.2f×" % ratio))


if __name__ == "__main__":
    main()
