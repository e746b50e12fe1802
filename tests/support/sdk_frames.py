"""A small frame codec of the receiver SDK wire, our peer in the tests.

Written from the wire layout alone: frames of 09 17, kind, 0, 0, sequence,
0, a 16-bit payload length and the CRC-16/X-25 of those nine bytes, then the
payload and its CRC-16/X-25, numbers high byte first. The payload is one
value tree in the binary element form: an identifier letter with bit 7 set
and fixed big-endian fields.

Trees are described as {"i": n}, {"s": hex}, {"f": hex of the 8-byte
pattern}, {"t": hex of the 4-byte pattern}, {"l": [...]} and
{"d": [[hex key, value], ...]} with the keys in byte order.

parse: each input line is a frame stream in hex; prints one JSON line per
line: the frames found, each with kind, sequence, length, whether both
checksums hold and the tree.
make COUNT SEED: prints COUNT frames of its own, each as a JSON line with
the frame in hex, its kind, sequence and tree.
"""
import json
import random
import struct
import sys

import crcmod.predefined

crc16 = crcmod.predefined.mkCrcFun('x-25')


class Truncated(Exception):
    pass


def encode(d):
    if 'i' in d:
        return b'\xe9' + struct.pack('>i', d['i'])
    if 'f' in d:
        return b'\xe6' + bytes.fromhex(d['f'])
    if 't' in d:
        return b'\xf4' + bytes.fromhex(d['t'])
    if 's' in d:
        s = bytes.fromhex(d['s'])
        return b'\xf3' + struct.pack('>I', len(s)) + s
    if 'l' in d:
        return b'\xec' + struct.pack('>I', len(d['l'])) + b''.join(encode(x) for x in d['l'])
    entries = sorted(d['d'], key=lambda e: bytes.fromhex(e[0]))
    return b'\xe4' + struct.pack('>I', len(entries)) + b''.join(
        encode({'s': k}) + encode(v) for k, v in entries)


def take(data, pos, n):
    if pos + n > len(data):
        raise Truncated()
    return data[pos:pos + n], pos + n


def decode(data, pos=0):
    ident, pos = take(data, pos, 1)
    letter = ident[0] & 0x7F
    if letter == ord('i'):
        b, pos = take(data, pos, 4)
        return {'i': struct.unpack('>i', b)[0]}, pos
    if letter == ord('f'):
        b, pos = take(data, pos, 8)
        return {'f': b.hex()}, pos
    if letter == ord('t'):
        b, pos = take(data, pos, 4)
        return {'t': b.hex()}, pos
    b, pos = take(data, pos, 4)
    n = struct.unpack('>I', b)[0]
    if letter == ord('s'):
        s, pos = take(data, pos, n)
        return {'s': s.hex()}, pos
    if letter == ord('l'):
        items = []
        for _ in range(n):
            x, pos = decode(data, pos)
            items.append(x)
        return {'l': items}, pos
    if letter == ord('d'):
        entries = {}
        for _ in range(n):
            k, pos = decode(data, pos)
            v, pos = decode(data, pos)
            entries[bytes.fromhex(k.get('s', ''))] = v
        return {'d': [[k.hex(), entries[k]] for k in sorted(entries)]}, pos
    raise ValueError('unknown identifier %r' % ident)


def frame(kind, sequence, payload):
    header = bytes([0x09, 0x17, kind, 0, 0, sequence, 0]) + struct.pack('>H', len(payload))
    return header + struct.pack('>H', crc16(header)) + payload + struct.pack('>H', crc16(payload))


def frames_in(data):
    """Every frame whose header checks, in stream order."""
    found = []
    pos = 0
    while pos + 11 <= len(data):
        if data[pos] != 0x09 or data[pos + 1] != 0x17 or data[pos + 2] not in (1, 2, 3):
            pos += 1
            continue
        header = data[pos:pos + 9]
        if struct.unpack('>H', data[pos + 9:pos + 11])[0] != crc16(header):
            pos += 1
            continue
        length = struct.unpack('>H', data[pos + 7:pos + 9])[0]
        payload = data[pos + 11:pos + 11 + length]
        tail = data[pos + 11 + length:pos + 13 + length]
        if len(tail) < 2:
            break
        entry = {'kind': data[pos + 2], 'sequence': data[pos + 5], 'length': length,
                 'header_ok': True, 'payload_ok': struct.unpack('>H', tail)[0] == crc16(payload),
                 'reserved': [data[pos + 3], data[pos + 4], data[pos + 6]]}
        try:
            tree, end = decode(payload)
            entry['tree'] = tree
            entry['trailing'] = len(payload) - end
        except (Truncated, ValueError) as e:
            entry['error'] = str(e)
        found.append(entry)
        pos += 13 + length
    return found


def random_bytes(rng, most):
    return bytes(0 if rng.random() < 0.25 else rng.randrange(256) for _ in range(rng.randrange(most + 1)))


def random_tree(rng, depth):
    kinds = ['i', 's', 'f', 't'] + (['l', 'd'] if depth > 0 else [])
    k = rng.choice(kinds)
    if k == 'i':
        return {'i': rng.randrange(-2 ** 31, 2 ** 31)}
    if k == 's':
        return {'s': random_bytes(rng, 12).hex()}
    if k == 'f':
        return {'f': struct.pack('>d', rng.choice([0.0, 1.5, -2.25, 1e300, rng.uniform(-1e6, 1e6)])).hex()}
    if k == 't':
        return {'t': struct.pack('>f', rng.choice([0.0, 0.25, -8.5])).hex()}
    if k == 'l':
        return {'l': [random_tree(rng, depth - 1) for _ in range(rng.randrange(5))]}
    entries = {random_bytes(rng, 6): random_tree(rng, depth - 1) for _ in range(rng.randrange(5))}
    return {'d': [[k.hex(), v] for k, v in sorted(entries.items())]}


def random_message(rng):
    """A dictionary as the receiver sends: a type string and some values."""
    entries = {
        b'type': {'s': rng.choice([b'rpc-result', b'rpc-callback', b'rpc-error']).hex()},
        b'result': {'l': [{'i': rng.randrange(0, 8)}] + [random_tree(rng, 3) for _ in range(rng.randrange(4))]},
    }
    if rng.random() < 0.5:
        entries[b'function'] = {'s': rng.choice([b'obsPosition', b'pong', b'obsUnknown']).hex()}
    for _ in range(rng.randrange(3)):
        entries[random_bytes(rng, 6)] = random_tree(rng, 3)
    return {'d': [[k.hex(), v] for k, v in sorted(entries.items())]}


def main():
    if sys.argv[1] == 'parse':
        for line in sys.stdin:
            print(json.dumps(frames_in(bytes.fromhex(line.strip()))))
        return
    count, seed = int(sys.argv[2]), int(sys.argv[3])
    rng = random.Random(seed)
    for _ in range(count):
        tree = random_message(rng)
        kind = rng.choice([1, 2, 3])
        sequence = rng.randrange(256)
        print(json.dumps({'frame': frame(kind, sequence, encode(tree)).hex(), 'kind': kind,
                          'sequence': sequence, 'tree': tree}))


if __name__ == '__main__':
    main()
