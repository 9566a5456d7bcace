#!/usr/bin/env python3
"""Damaged copies of real Access files through `zeda tables` and `zeda export`.

Each copy of a Jet 3, Jet 4 or ACE file gets one kind of damage, in turn:
  truncated   cut at a random byte or page boundary
  flipped     a few bytes changed in one to three random pages
  past-end    a page number in the file's structures (a definition's next page or usage map, a
              data page's table, a long value's next link) made to name a page past the end
  zeroed      one to three random pages (not the header) filled with zeros
Then `zeda tables FILE` runs, and `zeda export FILE TABLE` for every table it lists, each under a
30-second limit, with its peak memory measured. A run passes when it exits 0, or 1 with one DAO
error line ("zeda: FILE: error N: ..."); a signal, a time-out, a peak above 500 MiB or any other
exit fails it. The summary counts copies, runs and outcomes; each failed copy is kept in the
output folder with its command and what it printed.

usage: scripts/jet-damage-campaign.py ZEDA OUTDIR [--copies N] [--seed S] [--jobs J] [--guard-mb M] [FIXTURE_DIR...]
(FIXTURE_DIR defaults to tests/fixtures/mdb; --guard-mb caps each run's address space, 8192 MiB by
default, only to protect the machine.)
"""

import argparse
import collections
import concurrent.futures
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile

TIME_LIMIT = 30
MEMORY_LIMIT_MB = 500
KINDS = ("truncated", "flipped", "past-end", "zeroed")
ERROR_LINE = re.compile(r"^zeda: .*: error (\d+): .+$")


def layout(data):
    jet3 = data[0x14] == 0
    return {
        "page": 2048 if jet3 else 4096,
        "usage_map": 35 if jet3 else 55,
        "row_count": 8 if jet3 else 12,
    }


def damage(data, kind, rng):
    out = bytearray(data)
    lay = layout(data)
    size = lay["page"]
    pages = len(data) // size
    if kind == "truncated":
        if rng.random() < 0.5:
            return bytes(out[: rng.randrange(1, len(out))]), "cut at byte"
        return bytes(out[: size * rng.randrange(1, pages)]), "cut at page"
    if kind == "flipped":
        for page in rng.sample(range(1, pages), min(pages - 1, rng.randint(1, 3))):
            for _ in range(rng.randint(1, 8)):
                out[page * size + rng.randrange(size)] ^= rng.randrange(1, 256)
        return bytes(out), "bytes flipped"
    if kind == "zeroed":
        for page in rng.sample(range(1, pages), min(pages - 1, rng.randint(1, 3))):
            out[page * size : (page + 1) * size] = bytes(size)
        return bytes(out), "pages zeroed"
    # past-end: every page-number field the file's structures give, one picked at random
    fields = []
    for page in range(1, pages):
        base = page * size
        kind_byte = out[base]
        if kind_byte == 0x02:
            fields.append(("definition next page", base + 4, 0))
            fields.append(("usage map row", base + lay["usage_map"], 8))
        elif kind_byte == 0x01:
            if out[base + 4 : base + 8] == b"LVAL":
                rows = struct.unpack_from("<H", out, base + lay["row_count"])[0]
                for row in range(min(rows, 64)):
                    start = struct.unpack_from("<H", out, base + lay["row_count"] + 2 + 2 * row)[0] & 0x1FFF
                    if 0 < start <= size - 4 and struct.unpack_from("<I", out, base + start)[0]:
                        fields.append(("long value link", base + start, 8))
            else:
                fields.append(("data page table", base + 4, 0))
    name, at, shift = rng.choice(fields)
    beyond = pages + rng.randrange(0, 1 << 16)
    old = struct.unpack_from("<I", out, at)[0]
    struct.pack_into("<I", out, at, (beyond << shift) | (old & ((1 << shift) - 1)))
    return bytes(out), name + " past the end"


def private_environment(workdir):
    """The tool's own world in the copy's folder: its home (and so its workgroup file), registry and
    profile, as the tests give it, so that no other program's files change what it answers."""
    env = dict(os.environ)
    env.update({"HOME": workdir, "ZEDA_REGISTRY_MACHINE": os.path.join(workdir, "machine.reg"),
                "ZEDA_REGISTRY_USER": os.path.join(workdir, "user.reg"), "ZEDA_PROFILE": os.path.join(workdir, "win.ini")})
    env.pop("XDG_DATA_HOME", None)
    return env


def run(zeda, args, workdir, guard_mb):
    peak_file = os.path.join(workdir, "peak")
    command = ["/usr/bin/timeout", "-s", "KILL", str(TIME_LIMIT), "/usr/bin/time", "-q", "-o", peak_file, "-f", "%M",
               "prlimit", "--as=%d" % (guard_mb << 20), zeda] + args
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=workdir, env=private_environment(workdir))
    try:
        with open(peak_file) as f:
            peak_mb = int(f.read().split()[-1]) // 1024
    except (OSError, ValueError, IndexError):
        peak_mb = -1
    out = done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace")
    status = done.returncode
    if status in (124, 137) or status < 0:
        outcome = "time-out or signal %d" % status
    elif status > 128:
        outcome = "signal %d" % (status - 128)
    elif peak_mb > MEMORY_LIMIT_MB:
        outcome = "memory %d MiB" % peak_mb
    elif status == 0:
        outcome = "ok"
    elif status == 1 and len(err.strip().splitlines()) == 1 and ERROR_LINE.match(err.strip()):
        outcome = "error %s" % ERROR_LINE.match(err.strip()).group(1)
    else:
        outcome = "exit %d" % status
    return outcome, out, err, peak_mb


def one_copy(task):
    zeda, source, kind, seed, outdir, guard_mb = task
    rng = random.Random(seed)
    with open(source, "rb") as f:
        data = f.read()
    damaged, how = damage(data, kind, rng)
    workdir = tempfile.mkdtemp(prefix="jet-damage-")
    try:
        path = os.path.join(workdir, "copy" + os.path.splitext(source)[1])
        with open(path, "wb") as f:
            f.write(damaged)
        results = []
        outcome, out, err, peak = run(zeda, ["tables", path], workdir, guard_mb)
        results.append(("tables", outcome, err, peak))
        if outcome == "ok":
            for table in [t for t in out.splitlines() if t]:
                outcome2, _, err2, peak2 = run(zeda, ["export", path, table], workdir, guard_mb)
                results.append(("export " + table, outcome2, err2, peak2))
        failed = [r for r in results if not (r[1] == "ok" or r[1].startswith("error "))]
        if failed:
            keep = os.path.join(outdir, "%s-%s-%d" % (os.path.basename(source), kind, seed))
            os.makedirs(keep, exist_ok=True)
            shutil.copy(path, keep)
            with open(os.path.join(keep, "runs.txt"), "w") as f:
                for command, outcome, err, peak in results:
                    f.write("%s: %s (peak %d MiB)\n%s\n" % (command, outcome, peak, err))
        return source, kind, how, results
    finally:
        shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zeda")
    parser.add_argument("outdir")
    parser.add_argument("fixtures", nargs="*")
    parser.add_argument("--copies", type=int, default=520)
    parser.add_argument("--seed", type=int, default=31)
    parser.add_argument("--jobs", type=int, default=4)
    # Far above the limit checked, so that a runaway run is measured over it before it is stopped.
    parser.add_argument("--guard-mb", type=int, default=8192)
    parser.add_argument("--log", help="a file that gets one line per run: copy, damage, command, outcome, peak MiB")
    args = parser.parse_intermixed_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    folders = args.fixtures or [os.path.join(root, "tests/fixtures/mdb")]
    sources = {}
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if name.endswith((".mdb", ".accdb")):
                sources.setdefault(name, os.path.join(folder, name))
    files = sorted(sources.values())
    os.makedirs(args.outdir, exist_ok=True)
    rng = random.Random(args.seed)
    tasks = [(os.path.abspath(args.zeda), files[i % len(files)], KINDS[i % len(KINDS)], rng.randrange(1 << 30),
              args.outdir, args.guard_mb) for i in range(args.copies)]
    by_kind = collections.Counter()
    outcomes = collections.Counter()
    failed_copies = 0
    runs = 0
    peak_max = 0
    log = open(args.log, "w") if args.log else None
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for number, (source, kind, how, results) in enumerate(pool.map(one_copy, tasks)):
            by_kind[kind] += 1
            bad = False
            for command, outcome, err, peak in results:
                if log:
                    log.write("%d\t%s\t%s\t%s\t%s\t%d\n" % (number, os.path.basename(source), how, command, outcome, peak))
                runs += 1
                peak_max = max(peak_max, peak)
                outcomes[("tables" if command == "tables" else "export", outcome)] += 1
                bad = bad or not (outcome == "ok" or outcome.startswith("error "))
            failed_copies += bad
    if log:
        log.close()
    print("files: %d (%s)" % (len(files), ", ".join(folders)))
    print("copies: %d (%s)" % (args.copies, ", ".join("%s %d" % (k, by_kind[k]) for k in KINDS)))
    print("runs: %d; the highest peak memory: %d MiB" % (runs, peak_max))
    for (command, outcome), count in sorted(outcomes.items()):
        print("  %-7s %-22s %6d" % (command, outcome, count))
    print("copies with a failed run: %d (kept in %s)" % (failed_copies, args.outdir))
    return 1 if failed_copies else 0


if __name__ == "__main__":
    sys.exit(main())
