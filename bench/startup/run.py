#!/usr/bin/env python3
"""Start-up benchmark: Glimmerwick against GNOME Web (epiphany-browser) on the same engine.

For each run, each browser is started on the same Xvfb screen with a fresh profile and opens the same
local start page, served by a small HTTP server on 127.0.0.1 that this script runs. The page requests
a beacon address from its `load` event; the moment the server sees the beacon is "page loaded". After
a short settle the memory (PSS and RSS) of the browser's whole process tree (the program, the engine's
web and network processes and their sandbox helpers) is read from /proc, then the tree is killed.

Prints the per-run figures, the medians and the ratios Glimmerwick / GNOME Web. Exits 0 when the
measurements ran (whether or not the target is met); 2 when nothing could be measured at all.
See README.md beside this file.
"""

import argparse
import array
import http.server
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

# Glimmerwick / GNOME Web: start-to-page at most half, memory of the tree at most 0.8 and 400 MB.
TARGET_LOAD_RATIO = 0.5
TARGET_MEMORY_RATIO = 0.8
TARGET_MEMORY_MB = 400
# A blacklist of generated hosts against the empty one, in the same run: start-to-page ratio and the
# memory above the empty case (MB), for 1,000,000 and 5,000,000 hosts.
BLACKLIST_TARGETS = {1000000: (1.15, 60), 5000000: (1.3, 250)}
# The page-change case: the tree after all the page changes, at most (MB).
TARGET_PAGE_CHANGES_MB = 700

START_PAGE = """<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Start page</title>
<style>
  body { font-family: sans-serif; background: #fff8e7; color: #333; margin: 0; }
  header { background: #ffb347; padding: 24px; font-size: 32px; font-weight: bold; }
  main { display: grid; grid-template-columns: repeat(4, 1fr); gap: 24px; padding: 24px; }
  a.tile { display: block; background: #fff; border-radius: 16px; padding: 16px; text-align: center;
           color: #225; text-decoration: none; box-shadow: 0 2px 6px rgba(0,0,0,.2); font-size: 20px; }
  svg { width: 96px; height: 96px; }
  footer { padding: 24px; font-size: 14px; }
</style>
</head>
<body>
<header>Welcome! Pick a place to play</header>
<main>
__TILES__
</main>
<footer>This page stands for a child's start page: some text, a style sheet, pictures drawn in SVG.</footer>
<script>
  window.addEventListener("load", function () {
    fetch("/loaded?run=__TOKEN__", { cache: "no-store", keepalive: true });
  });
</script>
</body>
</html>
"""

TILE = """<a class="tile" href="/start.htm#tile{n}"><svg viewBox="0 0 100 100">
<circle cx="50" cy="50" r="45" fill="hsl({hue},70%,60%)"/><circle cx="35" cy="40" r="6" fill="#fff"/>
<circle cx="65" cy="40" r="6" fill="#fff"/><path d="M30 65 Q50 85 70 65" stroke="#fff" stroke-width="6"
fill="none"/></svg><br>Place {n}</a>"""


PAGE_CHANGE_SITES = ("site-a.example", "site-b.example")

PAGE_CHANGE_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Page __N__</title>
<style>body { font-family: sans-serif; background: #eef; } img { width: 120px; height: 120px; margin: 4px; }</style>
</head><body><h1>Page __N__ on __HOST__</h1>
__PICTURES__
<script>
  var n = __N__, last = __LAST__, token = "__TOKEN__";
  var nav = performance.getEntriesByType("navigation")[0];
  window.addEventListener("pageshow", function (e) {
    if (e.persisted) {  // back from the engine's page cache: no new load
      fetch("/pc/back?run=" + token, { cache: "no-store" });
    }
  });
  window.addEventListener("load", function () {
    if (nav && nav.type === "back_forward") {
      fetch("/pc/back?run=" + token, { cache: "no-store" });
    } else if (n < last) {
      setTimeout(function () { location.href = "http://__OTHER__/pc/page?run=" + token + "&n=" + (n + 1); }, 20);
    } else {
      fetch("/pc/going-back?run=" + token, { cache: "no-store" }).finally(function () { history.back(); });
    }
  });
</script></body></html>
"""


def picture(i, n):
    hue = (int(i) * 37 + int(n) * 11) % 360
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect width="100" height="100" '
            f'fill="hsl({hue},60%,70%)"/><circle cx="50" cy="50" r="35" fill="hsl({(hue + 180) % 360},70%,50%)"/>'
            f'<text x="50" y="58" font-size="24" text-anchor="middle">{i}</text></svg>').encode()


def page_change_page(token, host, n, last):
    site = host.split(":")[0]
    other = PAGE_CHANGE_SITES[1] if site == PAGE_CHANGE_SITES[0] else PAGE_CHANGE_SITES[0]
    pictures = "\n".join(f'<img src="/pc/pic.svg?i={i}&n={n}&run={token}">' for i in range(20))
    return (PAGE_CHANGE_PAGE.replace("__PICTURES__", pictures).replace("__N__", str(n))
            .replace("__LAST__", str(last)).replace("__TOKEN__", token).replace("__HOST__", host)
            .replace("__OTHER__", other)).encode("utf-8")


def start_page(token):
    tiles = "\n".join(TILE.format(n=n, hue=(n * 37) % 360) for n in range(1, 13))
    return START_PAGE.replace("__TILES__", tiles).replace("__TOKEN__", token).encode("utf-8")


# --- The local page server -------------------------------------------------------------------------


class PageServer:
    """Serves /start.htm?run=TOKEN and records when /start.htm and /loaded?run=TOKEN arrive."""

    def __init__(self, verbose, last_page=0):
        self.verbose = verbose
        self.last_page = last_page
        self.lock = threading.Lock()
        self.events = {}  # (token, "page"|"loaded") -> monotonic time of the first request
        self.loaded = threading.Condition(self.lock)
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, fmt, *args):
                if owner.verbose:
                    sys.stderr.write("  server: " + (fmt % args) + "\n")

            def do_GET(self):
                now = time.monotonic()
                target = self.path
                host = ""
                if target.startswith("http://"):
                    # Sent through the server as a proxy (the page-change case): the host is in the target.
                    host, _, rest = target[len("http://"):].partition("/")
                    target = "/" + rest
                path, _, query = target.partition("?")
                token = query[len("run="):] if query.startswith("run=") else ""
                if path.startswith("/pc/"):
                    owner.page_change(self, host, path, query, now)
                elif path == "/start.htm":
                    owner.record(token, "page", now)
                    self.reply(200, "text/html; charset=utf-8", start_page(token))
                elif path == "/loaded":
                    owner.record(token, "loaded", now)
                    self.reply(204, None, b"")
                else:
                    self.reply(404, "text/plain", b"not here")

            def reply(self, status, content_type, body):
                self.send_response(status)
                if content_type:
                    self.send_header("Content-Type", content_type)
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "no-store")
                self.end_headers()
                if body:
                    self.wfile.write(body)

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def page_change(self_, handler, host, path, query, now):
        """The page-change case: /pc/page?run=TOKEN&n=N pages alternate between two sites; each shows
        twenty pictures and, once loaded, opens the next page on the other site. Page number `last`
        goes Back instead; the page it comes back to reports /pc/back."""
        params = dict(p.partition("=")[::2] for p in query.split("&") if p)
        token = params.get("run", "")
        if path == "/pc/page":
            n = int(params.get("n", "0"))
            self_.record(token, f"page{n}", now)
            handler.reply(200, "text/html; charset=utf-8", page_change_page(token, host, n, self_.last_page))
        elif path == "/pc/pic.svg":
            handler.reply(200, "image/svg+xml", picture(params.get("i", "0"), params.get("n", "0")))
        elif path in ("/pc/going-back", "/pc/back"):
            self_.record(token, path[len("/pc/"):], now)
            handler.reply(204, None, b"")
        else:
            handler.reply(404, "text/plain", b"not here")

    def wait_event(self, token, what, deadline, still_running):
        with self.lock:
            while (token, what) not in self.events:
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not still_running():
                    return None
                self.loaded.wait(min(remaining, 0.05))
            return self.events[(token, what)]

    def record(self, token, what, when):
        with self.lock:
            self.events.setdefault((token, what), when)
            self.loaded.notify_all()

    def wait_loaded(self, token, deadline, still_running):
        with self.lock:
            while (token, "loaded") not in self.events:
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not still_running():
                    return None
                self.loaded.wait(min(remaining, 0.05))
            return self.events[(token, "loaded")]

    def page_requested(self, token):
        with self.lock:
            return self.events.get((token, "page"))

    def url(self, token):
        return f"http://127.0.0.1:{self.port}/start.htm?run={token}"

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# --- Process trees and memory ----------------------------------------------------------------------


def process_table():
    """pid -> (ppid, name) for every process visible now."""
    table = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("utf-8", "replace")
        except OSError:
            continue
        # The name stands in parentheses and may itself hold blanks and parentheses.
        name = stat[stat.find("(") + 1 : stat.rfind(")")]
        fields = stat[stat.rfind(")") + 2 :].split()
        table[int(entry)] = (int(fields[1]), name)
    return table


def process_tree(root):
    table = process_table()
    children = {}
    for pid, (ppid, _) in table.items():
        children.setdefault(ppid, []).append(pid)
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        if pid in table:
            tree.append(pid)
            todo.extend(children.get(pid, []))
    return [(pid, table[pid][1]) for pid in sorted(tree)]


def memory_of(pid):
    """(PSS, RSS) in kB from smaps_rollup; None when the process has gone."""
    values = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0] in ("Pss:", "Rss:"):
                    values[parts[0]] = int(parts[1])
    except OSError:
        return None
    if "Pss:" not in values:
        return None
    return values["Pss:"], values.get("Rss:", 0)


PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
PFN_MASK = (1 << 55) - 1
PRESENT = 1 << 63


def resident_frames(pid):
    """The physical frames of every resident page of the process: a set of page-frame numbers, or
    None when they cannot be read (frame numbers need root: the kernel shows others zero)."""
    frames = set()
    ranges = []
    try:
        with open(f"/proc/{pid}/smaps") as f:
            current = None
            for line in f:
                head = line.split(None, 1)[0]
                if "-" in head and not head.endswith(":"):
                    low, high = head.split("-")
                    current = (int(low, 16), int(high, 16))
                elif head == "Rss:" and current is not None and int(line.split()[1]) > 0:
                    ranges.append(current)
        with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
            for low, high in ranges:
                pagemap.seek(low // PAGE_SIZE * 8)
                entries = array.array("Q")
                entries.frombytes(pagemap.read((high - low) // PAGE_SIZE * 8))
                for entry in entries:
                    if entry & PRESENT:
                        frame = entry & PFN_MASK
                        if frame == 0:
                            return None
                        frames.add(frame)
    except (OSError, ValueError):
        return None
    return frames


def tree_memory(root):
    """PSS and RSS sums of the tree, and its unique resident memory: every physical page that a
    process of the tree maps, counted once however many of them map it. Unlike PSS, the latter does
    not depend on other programs that happen to map the same libraries at the same time."""
    total_pss = total_rss = 0
    parts = []
    frames = set()
    kind_frames = {}
    unique_known = True
    for pid, name in process_tree(root):
        mem = memory_of(pid)
        if mem is None:
            continue
        total_pss += mem[0]
        total_rss += mem[1]
        parts.append((pid, name, mem[0], mem[1]))
        own = resident_frames(pid) if unique_known else None
        if own is None:
            unique_known = False
        else:
            frames |= own
            kind_frames.setdefault(process_kind(name), set()).update(own)
    unique = len(frames) * PAGE_SIZE // 1024 if unique_known else None
    kinds = {}
    for pid, name, pss, rss in parts:
        k = kinds.setdefault(process_kind(name), {"pss": 0, "rss": 0, "count": 0, "unique": None})
        k["pss"] += pss
        k["rss"] += rss
        k["count"] += 1
    if unique_known:
        for kind, f in kind_frames.items():
            kinds[kind]["unique"] = len(f) * PAGE_SIZE // 1024
    return total_pss, total_rss, unique, parts, kinds


KINDS = ("browser", "web", "network", "sandbox")


def process_kind(name):
    """The part a process plays: the program itself, a web process, the network process, or a helper
    of the engine's sandbox."""
    if name.startswith("WebKitWebProces"):
        return "web"
    if name.startswith("WebKitNetworkPr"):
        return "network"
    if name in ("bwrap", "xdg-dbus-proxy"):
        return "sandbox"
    return "browser"


def kill_tree(proc):
    """Ends the browser's process group, then anything of its tree that left the group."""
    tree = [pid for pid, _ in process_tree(proc.pid)]
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        for pid in tree:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        try:
            proc.wait(timeout=2)
        except subprocess.TimeoutExpired:
            continue
        if sig == signal.SIGTERM:
            time.sleep(0.2)
    # Sandboxed helpers die with their parent; give them a moment and make sure.
    deadline = time.monotonic() + 3
    while time.monotonic() < deadline:
        alive = [pid for pid in tree if Path(f"/proc/{pid}").exists() and not is_zombie(pid)]
        if not alive:
            return
        time.sleep(0.05)
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def is_zombie(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read().decode("utf-8", "replace")
        return stat[stat.rfind(")") + 2 :].split()[0] in ("Z", "X")
    except OSError:
        return True


# --- Helper processes: X server and session bus ----------------------------------------------------


def start_xvfb(screen):
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def start_session_bus(env):
    proc = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                            start_new_session=True, text=True)
    address = proc.stdout.readline().strip()
    if not address:
        proc.kill()
        raise RuntimeError("dbus-daemon did not start")
    return proc, address


# --- The two browsers ------------------------------------------------------------------------------

# Applied to both browsers. GNOME Web would otherwise fetch ad-block lists and safe-browsing data from
# the internet, ask to become the default browser and restore an old session.
SETTINGS_KEYFILE = """[org/gnome/epiphany]
content-filters=@as []
ask-for-default=false
restore-session-policy='never'

[org/gnome/epiphany/web]
enable-adblock=false
enable-safe-browsing=false

[org/gnome/epiphany/state]
window-size=({width}, {height})
"""


def write_text(path, text, crlf=False):
    path.parent.mkdir(parents=True, exist_ok=True)
    data = text.replace("\n", "\r\n") if crlf else text
    path.write_bytes(data.encode("cp1252"))


def base_environment(run_dir, shared_dir, display, bus, screen_size, extra):
    env = {k: v for k, v in os.environ.items()
           if k.lower() not in ("http_proxy", "https_proxy", "all_proxy", "no_proxy", "ftp_proxy")}
    home = run_dir / "home"
    runtime = run_dir / "runtime"
    for folder in (home, runtime):
        folder.mkdir(parents=True, exist_ok=True)
    runtime.chmod(0o700)
    env.update({
        "DISPLAY": display,
        "DBUS_SESSION_BUS_ADDRESS": bus,
        "HOME": str(home),
        "XDG_CONFIG_HOME": str(home / ".config"),
        "XDG_DATA_HOME": str(home / ".local/share"),
        "XDG_CACHE_HOME": str(home / ".cache"),
        "XDG_RUNTIME_DIR": str(runtime),
        "GSETTINGS_BACKEND": "keyfile",
        # Machine-wide caches stay warm between runs, as on a real machine: GStreamer's plug-in
        # registry and Mesa's shader cache.
        "GST_REGISTRY": str(shared_dir / "gst-registry.bin"),
        "MESA_SHADER_CACHE_DIR": str(shared_dir / "mesa-shader-cache"),
        "GST_PLUGIN_FEATURE_RANK": "openalsink:NONE,pulsesink:NONE,jackaudiosink:NONE",
        # No accessibility bus for either toolkit (GTK 4 and GTK 3 spell it differently).
        "GTK_A11Y": "none",
        "NO_AT_BRIDGE": "1",
        "LANG": "C.UTF-8",
    })
    env.pop("WAYLAND_DISPLAY", None)
    env["GDK_BACKEND"] = "x11"
    write_text(home / ".config/glib-2.0/settings/keyfile",
               SETTINGS_KEYFILE.format(width=screen_size[0], height=screen_size[1]))
    env.update(extra)
    return env


def blacklist_file(shared_dir, hosts):
    """A blacklist of `hosts` generated hosts, as parents load public lists: written once per run of the
    script and linked into each run's theme."""
    path = shared_dir / f"blacklist-{hosts}.zou"
    if not path.exists():
        with open(path, "wb") as f:
            chunk = []
            for i in range(hosts):
                chunk.append(b"http://blocked%07d.example\r\n" % i)
                if len(chunk) == 100000:
                    f.write(b"".join(chunk))
                    chunk = []
            f.write(b"".join(chunk))
    return path


def kept_folder(shared_dir, blacklist_hosts):
    """Where a normal start of the case keeps what lasts from one start to the next: the data folder and
    the compiled lists of the program's cache folder."""
    return shared_dir / f"kept-{blacklist_hosts}"


def glimmerwick_command(program, run_dir, url, env, blacklist_hosts=0, shared_dir=None, keep=False):
    # A normal start (keep) uses the data folder of the case's earlier starts and the lists they compiled
    # into the cache folder; a first start has everything fresh.
    common = (kept_folder(shared_dir, blacklist_hosts) if keep else run_dir) / "appdata"
    data = common / "zoobrix2"
    user = "bench"
    # Only the start page and the theme are given: every other setting takes its default, so the filter
    # rules are on and the start page passes them as the profile's own home address. The theme holds the
    # blacklist of the case (empty, or generated hosts) and whitelists the two sites of the page-change
    # case.
    themes = data / "themas"
    if not (themes / "Bench.llt").exists():
        themes.mkdir(parents=True, exist_ok=True)
        (themes / "Bench.llt").write_bytes(b"")
        write_text(themes / "Bench.zvu", "\n".join(PAGE_CHANGE_SITES) + "\n", crlf=True)
        if blacklist_hosts:
            os.link(blacklist_file(shared_dir, blacklist_hosts), themes / "Bench.zou")
        else:
            (themes / "Bench.zou").write_bytes(b"")
    if keep:
        compiled = kept_folder(shared_dir, blacklist_hosts) / "cache-zoobrix"
        if compiled.exists():
            # Linked, not copied: the program replaces its files, never writes into them.
            cache = Path(env["XDG_CACHE_HOME"])
            cache.mkdir(parents=True, exist_ok=True)
            subprocess.run(["cp", "-al", str(compiled), str(cache / "zoobrix")], check=True)
    write_text(data / "gebruikers" / f"{user}.usr", f"[Favorieten]\nStartURL={url}\ngebruikfav=Bench*\n",
               crlf=True)
    write_text(data / "start.zst", f"{user}\n", crlf=True)
    # Not the first run on this machine: no first-run wizard timer.
    write_text(data / "gestart.zst", "gestart\n", crlf=True)
    env["ZOOBRIX_COMMON_APPDATA"] = str(common)
    return [str(program)]


def epiphany_command(program, run_dir, url, env):
    profile = run_dir / "epiphany-profile"
    profile.mkdir(parents=True, exist_ok=True)
    return [str(program), f"--profile={profile}", url]


def bare_view_command(program, run_dir, url, env):
    return [str(program), url]


def keep_compiled_lists(run_dir, env, shared_dir, blacklist_hosts):
    """After the first normal start of a case: what it compiled into its cache folder, for the next."""
    compiled = kept_folder(shared_dir, blacklist_hosts) / "cache-zoobrix"
    made = Path(env["XDG_CACHE_HOME"]) / "zoobrix"
    if not compiled.exists() and made.exists():
        shutil.copytree(made, compiled)


def measure(name, command_for, program, run_dir, shared_dir, server, token, opts, display, bus,
            screen_size, extra_env, blacklist_hosts=0):
    env = base_environment(run_dir, shared_dir, display, bus, screen_size, extra_env)
    if opts.page_changes:
        return measure_page_changes(name, command_for, program, run_dir, shared_dir, server, token, opts, env)
    url = server.url(token)
    keep = opts.normal_starts and command_for is glimmerwick_command
    command = command_for(program, run_dir, url, env, blacklist_hosts, shared_dir, keep) if keep or \
        blacklist_hosts else command_for(program, run_dir, url, env)
    log_file = run_dir / "browser.log"
    log = open(log_file, "wb")
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            start_new_session=True, cwd=run_dir)
    try:
        loaded = server.wait_loaded(token, start + opts.timeout, lambda: proc.poll() is None)
        if loaded is None:
            why = "exited with status %s" % proc.returncode if proc.poll() is not None else "timed out"
            return {"ok": False, "why": why, "log": log_file}
        page = server.page_requested(token)
        time.sleep(opts.settle)
        pss, rss, unique, parts, kinds = tree_memory(proc.pid)
        if opts.screenshots:
            # After the figures: a picture of the screen, to see that the page really shows.
            opts.screenshots.mkdir(parents=True, exist_ok=True)
            subprocess.run(["import", "-window", "root", str(opts.screenshots / f"{token}.png")],
                           env={**os.environ, "DISPLAY": display}, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30, check=False)
        return {"ok": True, "load": loaded - start, "request": (page - start) if page else None,
                "pss": pss, "rss": rss, "unique": unique, "parts": parts, "kinds": kinds}
    finally:
        kill_tree(proc)
        log.close()
        if keep:
            keep_compiled_lists(run_dir, env, shared_dir, blacklist_hosts)


def measure_page_changes(name, command_for, program, run_dir, shared_dir, server, token, opts, env):
    """Starts the browser on page 0 of the page-change case and reads the tree's memory after every
    `opts.sample_every` page changes; at the end the last page goes Back and the time until the page
    before it has loaded again is taken."""
    # Both sites' host names reach the script's server through the proxy variables, which both browsers
    # (the engine, and Glimmerwick's network guard in front of it) honour.
    proxy = f"http://127.0.0.1:{server.port}"
    env.update({"http_proxy": proxy, "HTTP_PROXY": proxy, "no_proxy": "", "NO_PROXY": ""})
    url = f"http://{PAGE_CHANGE_SITES[0]}/pc/page?run={token}&n=0"
    command = command_for(program, run_dir, url, env)
    log_file = run_dir / "browser.log"
    log = open(log_file, "wb")
    start = time.monotonic()
    proc = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                            start_new_session=True, cwd=run_dir)
    samples = []
    try:
        alive = lambda: proc.poll() is None
        for n in [0] + list(range(opts.sample_every, opts.page_changes + 1, opts.sample_every)):
            seen = server.wait_event(token, f"page{n}", start + opts.timeout + n * 2.0, alive)
            if seen is None:
                return {"ok": False, "why": f"page {n} not reached", "log": log_file, "samples": samples}
            pss, rss, unique, parts, kinds = tree_memory(proc.pid)
            samples.append({"n": n, "time": seen - start, "unique": unique, "pss": pss, "rss": rss,
                            "procs": len(parts), "kinds": kinds})
            print(f"    {name:<12} page {n:4d} at {seen - start:7.1f} s: tree {mb(unique or 0):7.1f} MB, "
                  f"PSS {mb(pss):7.1f} MB, {len(parts)} processes "
                  + " ".join(f"{k} {mb(v['unique'] or v['rss']):.0f}" for k, v in sorted(kinds.items())),
                  flush=True)
        going = server.wait_event(token, "going-back", time.monotonic() + 30, alive)
        back = server.wait_event(token, "back", time.monotonic() + 30, alive)
        return {"ok": True, "samples": samples, "back": (back - going) if going and back else None}
    finally:
        kill_tree(proc)
        log.close()


# --- Reporting ---


def kind_medians(runs):
    """Per kind of process, the medians over the runs of its unique, PSS and RSS memory and count."""
    out = {}
    for kind in KINDS:
        values = [r["kinds"][kind] for r in runs if kind in r.get("kinds", {})]
        if not values:
            continue
        out[kind] = {key: (statistics.median(v[key] for v in values)
                           if all(v[key] is not None for v in values) else None)
                     for key in ("unique", "pss", "rss", "count")}
    return out


def kind_text(k):
    if not k:
        return "-"
    unique = f"{mb(k['unique']):.0f}" if k["unique"] is not None else "-"
    return f"{unique}/{mb(k['pss']):.0f}/{mb(k['rss']):.0f} ({k['count']:g})"


def report_page_changes(browsers, results, opts):
    print(f"page changes (medians of the runs): tree MB (unique resident memory), processes; Back")
    any_ok = False
    for name, *_ in browsers:
        ok = [r for r in results[name] if r["ok"]]
        if not ok:
            print(f"  {name}: no successful run")
            continue
        any_ok = True
        by_n = {}
        for r in ok:
            for sample in r["samples"]:
                by_n.setdefault(sample["n"], []).append(sample)
        print(f"  {name} ({len(ok)} runs)")
        for n in sorted(by_n):
            samples = by_n[n]
            unique = [x["unique"] for x in samples]
            tree = statistics.median(unique) if all(u is not None for u in unique) else None
            procs = statistics.median(x["procs"] for x in samples)
            kinds = kind_medians([{"kinds": x["kinds"]} for x in samples])
            print(f"    after {n:4d}: tree {mb(tree) if tree else float('nan'):7.1f} MB, {procs:g} processes;  "
                  + "   ".join(f"{kind} {kind_text(kinds.get(kind))}" for kind in KINDS))
        backs = [r["back"] for r in ok if r.get("back") is not None]
        if backs:
            print(f"    Back: {statistics.median(backs):.3f} s (median of {len(backs)})")
        last = [x["unique"] for r in ok for x in r["samples"] if x["n"] == opts.page_changes]
        if last and all(u is not None for u in last) and name.startswith("Glimmerwick"):
            m = mb(statistics.median(last))
            print(f"    after {opts.page_changes}: {m:.0f} MB (target <= {TARGET_PAGE_CHANGES_MB} MB: "
                  f"{'met' if m <= TARGET_PAGE_CHANGES_MB else 'MISSED'})")
    return 0 if any_ok else 2


def mb(kb):
    return kb / 1024.0


COLUMNS = f"{'load s':>8} {'req s':>8} {'tree MB':>9} {'PSS MB':>9} {'RSS MB':>9}"


def figures(load, request, unique, pss, rss):
    def cell(value, fmt):
        return format(value, fmt) if value is not None and value == value else "-"
    return (f"{cell(load, '.3f'):>8} {cell(request, '.3f'):>8} {cell(unique and mb(unique), '.1f'):>9} "
            f"{cell(mb(pss), '.1f'):>9} {cell(mb(rss), '.1f'):>9}")


def print_run(label, name, r, verbose):
    if not r["ok"]:
        print(f"{label:>6} {name:<12} FAILED: {r['why']} (log: {r['log']})", flush=True)
        return
    print(f"{label:>6} {name:<12} {figures(r['load'], r['request'], r['unique'], r['pss'], r['rss'])} "
          f"{len(r['parts']):6d}", flush=True)
    if verbose:
        for pid, pname, pss, rss in r["parts"]:
            print(f"{'':>20} {pid:>8} {pname:<22} PSS {mb(pss):7.1f} MB  RSS {mb(rss):7.1f} MB")


def find_glimmerwick(repo):
    candidates = sorted(repo.glob("build*/bin/Glimmerwick"), key=lambda p: p.stat().st_mtime, reverse=True)
    return candidates[0] if candidates else None


def main():
    repo = Path(__file__).resolve().parents[2]
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--glimmerwick", type=Path, help="the Glimmerwick program (default: the newest "
                        "build*/bin/Glimmerwick of the source tree)")
    parser.add_argument("--epiphany", default=shutil.which("epiphany-browser") or shutil.which("epiphany"),
                        help="the GNOME Web program (default: epiphany-browser from PATH)")
    parser.add_argument("--runs", type=int, default=10, help="measured runs per browser (default 10)")
    parser.add_argument("--warmup", type=int, default=1, help="discarded warm-up runs (default 1)")
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds between the beacon and the memory reading (default 1)")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds a start may take (default 60)")
    parser.add_argument("--screen", default="1280x1024x24", help="Xvfb screen (default 1280x1024x24)")
    parser.add_argument("--only", choices=("glimmerwick", "epiphany"), help="measure one browser only")
    parser.add_argument("--bare-view", type=Path, metavar="PROGRAM",
                        help="also measure this least program on the same engine (bench_bareview: one "
                        "window, one view, the page), the floor the engine sets for any browser")
    parser.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                        help="extra environment for both browsers (may repeat)")
    parser.add_argument("--glimmerwick-env", action="append", default=[], metavar="NAME=VALUE",
                        help="extra environment for Glimmerwick only, for experiments (may repeat)")
    parser.add_argument("--screenshots", type=Path, metavar="DIR",
                        help="save a picture of the screen after each measurement (needs ImageMagick's "
                        "import)")
    parser.add_argument("--blacklist-hosts", default="0", metavar="N[,N...]",
                        help="Glimmerwick cases: the theme's blacklist holds N generated hosts "
                        "(http://blocked0000000.example ...); 0 is the empty list (default 0; e.g. "
                        "0,1000000,5000000)")
    parser.add_argument("--first-starts", action="store_true",
                        help="with --blacklist-hosts: every Glimmerwick run a first start (a fresh data "
                        "folder, the lists compiled at the start) instead of a normal start (the data folder "
                        "and the compiled lists of the case's earlier starts)")
    parser.add_argument("--page-changes", type=int, default=0, metavar="N",
                        help="instead of the start page: N page changes made by the pages themselves, "
                        "alternating between two sites with twenty pictures each, memory read every "
                        "--sample-every pages, then Back")
    parser.add_argument("--sample-every", type=int, default=100, help="page changes between readings")
    parser.add_argument("--keep", action="store_true", help="keep the run folders (logs, profiles)")
    parser.add_argument("--verbose", action="store_true", help="per-process memory and server log")
    opts = parser.parse_args()
    opts.normal_starts = not opts.first_starts and not opts.page_changes and \
        any(int(h) for h in opts.blacklist_hosts.split(","))

    def parse_env(items):
        result = {}
        for item in items:
            name, sep, value = item.partition("=")
            if not sep or not name:
                parser.error(f"not NAME=VALUE: {item}")
            result[name] = value
        return result

    both_env = parse_env(opts.env)
    glimmerwick_env = {**both_env, **parse_env(opts.glimmerwick_env)}

    browsers = []
    if opts.only != "epiphany":
        program = opts.glimmerwick or find_glimmerwick(repo)
        if program is None or not Path(program).is_file():
            print("Glimmerwick not found: build it (cmake --build <build> --target Glimmerwick) or pass "
                  "--glimmerwick PATH", file=sys.stderr)
            return 2
        for hosts in (int(h) for h in opts.blacklist_hosts.split(",")):
            name = "Glimmerwick" if hosts == 0 else f"Glimmerwick {hosts // 1000}k"
            browsers.append((name, glimmerwick_command, Path(program).resolve(), glimmerwick_env, hosts))
    if opts.only != "glimmerwick":
        if opts.epiphany and Path(opts.epiphany).is_file():
            browsers.append(("GNOME Web", epiphany_command, Path(opts.epiphany), both_env, 0))
        else:
            print("*** GNOME Web (epiphany-browser) is NOT INSTALLED: no comparison figures. Install it with "
                  "'apt-get install epiphany-browser' or pass --epiphany PATH. ***", flush=True)
    if opts.bare_view and not opts.page_changes:
        if not opts.bare_view.is_file():
            parser.error(f"--bare-view: no program {opts.bare_view}")
        browsers.append(("Bare view", bare_view_command, opts.bare_view.resolve(), both_env, 0))
    if not browsers:
        return 2
    if opts.screenshots and shutil.which("import") is None:
        parser.error("--screenshots needs ImageMagick's 'import'")
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            print(f"{tool} is needed and was not found", file=sys.stderr)
            return 2

    width, height = (int(v) for v in opts.screen.split("x")[:2])
    work = Path(tempfile.mkdtemp(prefix="zoobrix-bench-startup-"))
    shared = work / "shared"
    shared.mkdir()
    xvfb, display = start_xvfb(opts.screen)
    # One session bus for both browsers; the services it starts on demand (desktop portals, the
    # accessibility bus) keep their files under the work folder and end with it.
    bus_home = work / "bus-home"
    (bus_home / "runtime").mkdir(parents=True)
    (bus_home / "runtime").chmod(0o700)
    bus_proc, bus = start_session_bus({**os.environ, "DISPLAY": display, "HOME": str(bus_home),
                                       "XDG_RUNTIME_DIR": str(bus_home / "runtime")})
    server = PageServer(opts.verbose, opts.page_changes)
    results = {name: [] for name, *_ in browsers}
    try:
        print(f"Xvfb {display} {opts.screen}; start page {server.url('<run>')}; settle {opts.settle:g} s; "
              f"{opts.warmup} warm-up + {opts.runs} runs", flush=True)
        for name, _, program, env, _ in browsers:
            print(f"  {name}: {program}" + (f"  env {env}" if env else ""))
        if opts.normal_starts:
            print("  Glimmerwick: normal starts (each case's data folder and compiled lists kept from its "
                  "warm-up start; --first-starts for fresh ones)")
        print("load average at start: %.2f %.2f %.2f (the figures are only as steady as the machine)"
              % os.getloadavg())
        print(f"{'run':>6} {'browser':<12} {COLUMNS} {'procs':>6}")
        for index in range(-opts.warmup, opts.runs):
            # Alternate who goes first, so that neither always runs right after the other.
            order = browsers if index % 2 == 0 else list(reversed(browsers))
            for name, command_for, program, env, hosts in order:
                key = name.replace(" ", "-").lower()
                token = f"{index + opts.warmup}-{key}"
                run_dir = work / f"run{index + opts.warmup:02d}-{key}"
                run_dir.mkdir()
                r = measure(name, command_for, program, run_dir, shared, server, token, opts, display, bus,
                            (width, height), env, hosts)
                label = "warmup" if index < 0 else str(index + 1)
                if opts.page_changes:
                    print(f"{label:>6} {name:<12} " + ("back %.3f s" % r["back"] if r.get("back") else
                                                      "FAILED: %s" % r.get("why", "no Back")), flush=True)
                else:
                    print_run(label, name, r, opts.verbose)
                if index >= 0:
                    results[name].append(r)
                if not opts.keep and r["ok"]:
                    shutil.rmtree(run_dir, ignore_errors=True)
    finally:
        server.stop()
        for proc in (bus_proc, xvfb):
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
        if not opts.keep and not any(not r["ok"] for rs in results.values() for r in rs):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"run folders kept in {work}")

    print("load average at end: %.2f %.2f %.2f" % os.getloadavg())
    print()
    if opts.page_changes:
        return report_page_changes(browsers, results, opts)
    print(f"{'median':<12} {'ok runs':>7} {COLUMNS}")
    medians = {}
    for name, *_ in browsers:
        ok = [r for r in results[name] if r["ok"]]
        if not ok:
            print(f"{name:<12} {0:>7}   no successful run")
            continue

        def median(key):
            values = [r[key] for r in ok]
            return statistics.median(values) if all(v is not None for v in values) else None

        medians[name] = {key: median(key) for key in ("load", "request", "unique", "pss", "rss")}
        medians[name]["kinds"] = kind_medians(ok)
        m = medians[name]
        print(f"{name:<12} {len(ok):>7} {figures(m['load'], m['request'], m['unique'], m['pss'], m['rss'])}")
    print()
    print("per process (medians; MB: unique resident / PSS / RSS, and how many processes):")
    for name in medians:
        print(f"  {name:<18} " + "   ".join(
            f"{kind} {kind_text(medians[name]['kinds'].get(kind))}" for kind in KINDS))
    if "Glimmerwick" in medians and "GNOME Web" in medians:
        g, e = medians["Glimmerwick"], medians["GNOME Web"]
        print()
        print(f"Glimmerwick / GNOME Web (targets: start-to-page <= {TARGET_LOAD_RATIO}, memory <= "
              f"{TARGET_MEMORY_RATIO} and <= {TARGET_MEMORY_MB} MB):")
        for key, label, target in (("load", "start to page loaded", TARGET_LOAD_RATIO),
                                   ("unique", "memory (tree, unique)", TARGET_MEMORY_RATIO),
                                   ("pss", "memory (PSS sum)", None), ("rss", "memory (RSS sum)", None)):
            if g[key] is None or e[key] is None:
                print(f"  {label:<22}   -    (not measurable here; unique memory needs root)")
                continue
            ratio = g[key] / e[key]
            verdict = "" if target is None else ("met" if ratio <= target else "MISSED")
            print(f"  {label:<22} {ratio:5.2f}  {verdict}")
        if g["unique"] is not None:
            print(f"  {'tree of Glimmerwick':<22} {mb(g['unique']):5.0f} MB  "
                  f"{'met' if mb(g['unique']) <= TARGET_MEMORY_MB else 'MISSED'}")
    if "Bare view" in medians:
        bare = medians["Bare view"]
        print()
        print("The least program on the same engine (one window, one view, the page):")
        for name in ("GNOME Web", "Glimmerwick"):
            if name in medians:
                print(f"  {'Bare view / ' + name:<26} start to page {bare['load'] / medians[name]['load']:5.2f}")
    if "Glimmerwick" in medians:
        empty = medians["Glimmerwick"]
        for name, _, _, _, hosts in browsers:
            if hosts == 0 or name not in medians:
                continue
            m = medians[name]
            ratio_target, memory_target = BLACKLIST_TARGETS.get(hosts, (None, None))
            ratio = m["load"] / empty["load"]
            print()
            print(f"{name} against the empty blacklist, same run:")
            print(f"  start to page {ratio:5.2f} x" + (f"  (target <= {ratio_target}: "
                  f"{'met' if ratio <= ratio_target else 'MISSED'})" if ratio_target else ""))
            if m["unique"] is not None and empty["unique"] is not None:
                above = mb(m["unique"] - empty["unique"])
                print(f"  memory {above:+7.1f} MB" + (f"  (target <= {memory_target} MB: "
                      f"{'met' if above <= memory_target else 'MISSED'})" if memory_target else ""))
    elif "GNOME Web" not in medians and opts.only != "glimmerwick":
        print("\nNo GNOME Web figures (see above: not installed, or every run failed): no ratios.")
    return 0 if medians else 2


if __name__ == "__main__":
    sys.exit(main())
