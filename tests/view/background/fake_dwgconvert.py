#!/usr/bin/python3
# Stands in for the drawing converter: reads the private block's name from
# KVDCFMO, says what it was given in a log, and reports the result that
# QV_FAKE_CONVERT asks for (code=N,progress=N,write=0/1,stay=0/1,ogr=0/1).
import json, mmap, os, signal, struct, subprocess, sys

opts = dict(kv.split("=", 1) for kv in os.environ.get("QV_FAKE_CONVERT", "").split(",") if "=" in kv)
name = os.environ.get("KVDCFMO", "")
fd = os.open("/dev/shm/" + name.lstrip("/"), os.O_RDWR)
st = os.fstat(fd)
block = mmap.mmap(fd, 518)
args = dict(a.split("=", 1) for a in sys.argv[1:] if a.startswith("-") and "=" in a)
with open(os.environ["QV_FAKE_CONVERT_LOG"], "w") as log:
    json.dump({"argv": sys.argv[1:], "pid": os.getpid(), "block": name,
               "mode": st.st_mode & 0o777, "size": st.st_size}, log)
code = int(opts.get("code", "0"))
if opts.get("ogr") == "1":
    r = subprocess.run(["ogr2ogr", "-f", "DXF", args["-OutputFile"], args["-InputFile"]],
                       stderr=subprocess.DEVNULL)
    code = 0 if r.returncode == 0 else 5
elif opts.get("write") == "1":
    with open(args["-OutputFile"], "w") as out:
        out.write("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n")
struct.pack_into("<i", block, 0, code)
struct.pack_into("<i", block, 8, int(opts.get("progress", "100")))
block.flush()
if opts.get("stay") == "1":
    signal.pause()
