"""fastbencode as the peer of our bencode codec.

check: each input line is our encoding in hex, a blank and the tree's
description; prints per line "ok" or what differs.
make COUNT SEED: prints COUNT random trees of its own, each as fastbencode's
encoding in hex, a blank and the description.

A description is {"i": n}, {"s": hex}, {"l": [...]} or {"d": [[hex key, ...]]}.
"""
import json
import random
import sys

from fastbencode import bdecode, bencode


def build(d):
    if 'i' in d:
        return d['i']
    if 's' in d:
        return bytes.fromhex(d['s'])
    if 'l' in d:
        return [build(x) for x in d['l']]
    return {bytes.fromhex(k): build(v) for k, v in d['d']}


def describe(o):
    if isinstance(o, int):
        return {'i': o}
    if isinstance(o, bytes):
        return {'s': o.hex()}
    if isinstance(o, list):
        return {'l': [describe(x) for x in o]}
    return {'d': [[k.hex(), describe(v)] for k, v in sorted(o.items())]}


def random_bytes(rng, most):
    return bytes(0 if rng.random() < 0.25 else rng.randrange(256) for _ in range(rng.randrange(most + 1)))


def random_tree(rng, depth):
    kinds = ['i', 's'] + (['l', 'd'] if depth > 0 else [])
    kind = rng.choice(kinds)
    if kind == 'i':
        return rng.randrange(-2**31, 2**31)
    if kind == 's':
        return random_bytes(rng, 12)
    if kind == 'l':
        return [random_tree(rng, depth - 1) for _ in range(rng.randrange(6))]
    return {random_bytes(rng, 6): random_tree(rng, depth - 1) for _ in range(rng.randrange(6))}


def check():
    for n, line in enumerate(sys.stdin):
        ours_hex, desc = line.rstrip('\n').split(' ', 1)
        ours = bytes.fromhex(ours_hex)
        tree = build(json.loads(desc))
        theirs = bencode(tree)
        if theirs != ours:
            print(f'{n}: fastbencode writes {theirs.hex()}')
            continue
        try:
            back = bdecode(ours)
        except ValueError as e:
            print(f'{n}: fastbencode cannot read ours: {e!r}')
            continue
        print(f'{n}: ok' if back == tree else f'{n}: fastbencode reads {back!r}')


def make(count, seed):
    rng = random.Random(seed)
    for _ in range(count):
        tree = {random_bytes(rng, 6): random_tree(rng, 4) for _ in range(rng.randrange(1, 6))}
        print(bencode(tree).hex(), json.dumps(describe(tree)))


if __name__ == '__main__':
    if sys.argv[1] == 'check':
        check()
    else:
        make(int(sys.argv[2]), int(sys.argv[3]))
