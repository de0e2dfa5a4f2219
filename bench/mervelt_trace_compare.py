#!/usr/bin/env python3
"""Bitmap tracing: Mervelt against the potrace command, picture by picture.

Makes the pictures (halftones, dithers, scan-like drawings clean and rough, banners, stripes,
checkerboards, nested rings and lone dots of several sizes) with bench_mervelt_trace --make,
then traces each with the potrace command and with Mervelt (bench_mervelt_trace, the host
picture's settings), with the same potrace parameters, both pinned to the same core, one
after the other, several times. Prints the medians side by side: for potrace, the CPU time (user + system) and peak
memory of the command; for Mervelt, what a host that has already started Qt pays for the
call (CPU of the process from reading the picture to the end of the trace plus the tracing
child's; the child's peak memory plus the process's growth during the call), the ratios of
these to potrace's, the whole process's figures (Qt's start-up included) beside them,
whether it traced or refused, and its time on the clock (for a refusal: the time to it).
The machine may be shared: pin to a core others use least.

  bench/mervelt_trace_compare.py [--build build] [--core 2] [--repeats 3] [--dir DIR]
                                 [--only SUBSTRING]
"""
import argparse
import os
import statistics
import subprocess
import sys

# kind, width, height. The last ones cost potrace most: they may be refused.
CASES = [
    ("halftone", 2000, 2000),
    ("halftone", 4000, 4000),
    ("halftone", 8000, 600),
    ("halftone", 20000, 240),
    ("halftone", 12000, 1200),
    ("dither", 1000, 1000),
    ("dither", 2000, 2000),
    ("scan", 2000, 2000),
    ("scan", 4000, 4000),
    ("rough_scan", 2000, 2000),
    ("rough_scan", 4000, 4000),
    ("banner", 10000, 600),
    ("banner", 20000, 1200),
    ("stripes", 113000, 256),
    ("stripes", 262144, 16),
    ("checker", 1000, 1000),
    ("checker", 10000, 10),
    ("rings", 6000, 6000),
    ("dots", 5000, 5000),
    ("dots", 10000, 10000),
    ("thin_rings", 10000, 10000),
    ("stripes", 655376, 16),
    ("checker", 25000, 10),
]

# potrace's options for the parameters the tracing gives it: crumbs of 2 pixels, ambiguous
# turns to the right, corner threshold 1, curve optimisation with tolerance 0.1.
POTRACE = ["potrace", "-b", "svg", "-t", "2", "-z", "right", "-a", "1", "-O", "0.1",
           "-o", "/dev/null"]


def wait4_run(cmd, core, timeout):
    """Runs cmd pinned to core; returns (cpu seconds, peak MB, stdout, wall seconds)."""
    import select
    import time
    debut = time.monotonic()
    r, w = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(r)
        os.dup2(w, 1)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 2)
        os.environ["QT_QPA_PLATFORM"] = "offscreen"
        try:
            os.execvp("taskset", ["taskset", "-c", str(core)] + cmd)
        finally:
            os._exit(127)
    os.close(w)
    out = b""
    limit = time.monotonic() + timeout
    timed_out = False
    while True:
        left = limit - time.monotonic()
        if left <= 0:
            os.kill(pid, 9)
            timed_out = True
            break
        ready, _, _ = select.select([r], [], [], min(left, 1.0))
        if ready:
            chunk = os.read(r, 65536)
            if not chunk:
                break
            out += chunk
    os.close(r)
    _, _, usage = os.wait4(pid, 0)
    if timed_out:
        return None, None, "timeout", None
    cpu = usage.ru_utime + usage.ru_stime
    return (cpu, usage.ru_maxrss / 1024.0, out.decode(errors="replace").strip(),
            time.monotonic() - debut)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build")
    ap.add_argument("--core", type=int, default=2)
    ap.add_argument("--repeats", type=int, default=3)
    ap.add_argument("--dir", default="/tmp/mervelt_trace_bench")
    ap.add_argument("--only", default="")
    ap.add_argument("--timeout", type=float, default=150)
    a = ap.parse_args()
    tool = os.path.join(a.build, "bench", "bench_mervelt_trace")
    os.makedirs(a.dir, exist_ok=True)
    print(f"core {a.core}, {a.repeats} runs each (medians), potrace and Mervelt interleaved")
    print("| picture | potrace CPU s | potrace MB | Mervelt call CPU s | Mervelt call MB "
          "| CPU ratio | memory ratio | Mervelt process CPU s | Mervelt process MB | Mervelt "
          "| Mervelt wall s |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    for kind, w, h in CASES:
        name = f"{kind}_{w}x{h}"
        if a.only and a.only not in name:
            continue
        stem = os.path.join(a.dir, name)
        if not os.path.exists(stem + ".png"):
            subprocess.run([tool, "--make", kind, str(w), str(h), stem], check=True,
                           stderr=subprocess.DEVNULL,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        p_cpu, p_mem, c_cpu, c_mem, m_cpu, m_mem, m_wall = [], [], [], [], [], [], []
        outcome = ""
        for _ in range(a.repeats):
            cpu, mem, _, _ = wait4_run(POTRACE + [stem + ".pbm"], a.core, a.timeout)
            if cpu is not None:
                p_cpu.append(cpu)
                p_mem.append(mem)
            cpu, mem, out, wall = wait4_run([tool, stem + ".png", "100", "0.1"], a.core,
                                            a.timeout)
            if cpu is not None:
                m_cpu.append(cpu)
                m_mem.append(mem)
                m_wall.append(wall)
                fields = out.split()
                outcome = fields[0] if fields else "?"
                values = dict(f.split("=", 1) for f in fields[1:] if "=" in f)
                if "call_cpu" in values:
                    c_cpu.append(float(values["call_cpu"]))
                    c_mem.append(float(values["call_kb"]) / 1024.0)
            # A picture potrace needs minutes for is timed once.
            if cpu is not None and p_cpu and p_cpu[-1] > 30:
                break

        def med(v):
            return statistics.median(v) if v else None

        pc, pm, cc, cm, mc, mm, mw = (med(v) for v in (p_cpu, p_mem, c_cpu, c_mem, m_cpu, m_mem,
                                                       m_wall))
        fmt = lambda v, d=2: "-" if v is None else f"{v:.{d}f}"
        ratio = lambda x, y: "-" if x is None or y is None or y == 0 else f"{x / y:.2f}"
        pcs = fmt(pc) if pc is not None else f"> {a.timeout:.0f}"
        print(f"| {name} | {pcs} | {fmt(pm, 0)} | {fmt(cc)} | {fmt(cm, 0)} | {ratio(cc, pc)} "
              f"| {ratio(cm, pm)} | {fmt(mc)} | {fmt(mm, 0)} | {outcome} | {fmt(mw)} |", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
