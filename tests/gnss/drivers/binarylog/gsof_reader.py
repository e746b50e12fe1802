#!/usr/bin/env python3
# Reads data-collector packets (one hex line each) by the boards' published
# layouts and prints what they hold as JSON lines: for GSOF reports (type
# 0x40) one line per whole report with its records, for application files
# (type 0x64) one line per packet with its header and records. Packets with
# a wrong sum or length print {"dropped": reason}.
import json
import struct
import sys

SV = struct.Struct('>BBBBbHBBB')


def satellites(data, count):
    out = []
    for i in range(count):
        prn, system, f1, f2, elev, az, l1, l2, l5 = SV.unpack_from(data, i * 10)
        out.append(dict(prn=prn, system=system, flags1=f1, flags2=f2, elevation=elev, azimuth=az, snr1=l1))
    return out


def gsof_record(kind, d):
    if kind == 1:
        ms, week, svs, f1, f2, init = struct.unpack_from('>IHBBBB', d)
        return dict(ms=ms, week=week, svs=svs, flags1=f1, flags2=f2)
    if kind == 2:
        lat, lon, h = struct.unpack_from('>ddd', d)
        return dict(lat=lat, lon=lon, height=h)
    if kind == 6:
        x, y, z = struct.unpack_from('>ddd', d)
        return dict(dx=x, dy=y, dz=z)
    if kind == 8:
        flags, speed, heading, vertical = struct.unpack_from('>Bfff', d)
        return dict(speed=speed, heading=heading)
    if kind == 9:
        p, h, v, t = struct.unpack_from('>ffff', d)
        return dict(pdop=p, hdop=h, vdop=v)
    if kind == 11:
        rms, xx, xy, xz, yy, yz, zz, unit, epochs = struct.unpack_from('>ffffffffH', d)
        return dict(xx=xx, xy=xy, xz=xz, yy=yy, yz=yz, zz=zz)
    if kind == 12:
        rms, east, north, cov, up, major, minor, orient, unit, epochs = struct.unpack_from('>fffffffffH', d)
        return dict(east=east, north=north, up=up)
    if kind == 34:
        return dict(satellites=satellites(d[1:], d[0]))
    if kind == 48:
        version, page, count = struct.unpack_from('>BBB', d)
        return dict(page=page, satellites=satellites(d[3:], count))
    if kind == 35:
        flags, name, base, lat, lon, h = struct.unpack_from('>B8sHddd', d)
        return dict(valid=bool(flags & 8), id=base, lat=lat, lon=lon, height=h)
    return dict()


def records(data):
    out = []
    at = 0
    while at + 2 <= len(data):
        kind, length = data[at], data[at + 1]
        body = data[at + 2:at + 2 + length]
        if len(body) < length:
            break
        out.append(dict(type=kind, length=length, body=body))
        at += 2 + length
    return out


def main():
    pages = b''
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        p = bytes.fromhex(line)
        stx, status, kind, length = struct.unpack_from('>BBBB', p)
        if stx != 2 or p[-1] != 3 or len(p) != length + 6:
            print(json.dumps(dict(dropped='frame')))
            continue
        if sum(p[1:4 + length]) & 0xFF != p[4 + length]:
            print(json.dumps(dict(dropped='sum')))
            continue
        data = p[4:4 + length]
        if kind == 0x40:
            transmission, page, last = struct.unpack_from('>BBB', data)
            if page == 0:
                pages = b''
            pages += data[3:]
            if page == last:
                out = []
                for r in records(pages):
                    d = gsof_record(r['type'], r['body'])
                    d['type'] = r['type']
                    out.append(d)
                print(json.dumps(dict(report=out)))
                pages = b''
        elif kind == 0x64:
            header = list(data[:7])
            out = []
            for r in records(data[7:]):
                b = r['body']
                d = dict(type=r['type'], length=r['length'], bytes=list(b))
                if r['type'] == 7 and r['length'] == 6:
                    d.update(gsof=b[4], rate=b[2], port=b[1])
                if r['type'] == 8 and r['length'] == 12:
                    d['height'] = struct.unpack_from('>d', b)[0]
                if r['type'] == 3 and r['length'] == 37:
                    name, lat, lon, h, ident, low = struct.unpack_from('>2x8sdddHB', b)
                    d.update(name=name.rstrip(b'\0').decode(), lat=lat, lon=lon, height=h, id=ident, low=low)
                out.append(d)
            print(json.dumps(dict(file=header, records=out)))
        else:
            print(json.dumps(dict(dropped='type')))


main()
