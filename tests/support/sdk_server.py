"""A scripted receiver of the SDK wire on a loopback TCP port, our peer in
the tests that go through the link's socket channel.

sdk_server.py SCRIPT: SCRIPT is a JSON file. The server binds 127.0.0.1 on
a free port, prints {"event": "listening", "port": N} (or {"event":
"missing", "module": ...} without python3-crcmod) and takes one
connection. Each request frame the client sends is printed as
{"event": "request", "n": index, "sequence": s, "kind": k, "type": ...,
"function": ..., "arguments": "i:1,d:0.25,s:text"} and answered by the next
step of the script (the "default" step once the steps are used up; nothing
without one). A step may hold "expect" (the function, type and arguments
the request must carry; a request that differs is printed as
{"event": "mismatch", ...} and not answered) and "send", a list of actions
done in order:

  {"reply": [values], "type": "rpc-result", "offset": 0, "sequence": n,
   "corrupt": false, "split": [sizes]}
      a kind-3 frame carrying the request's sequence byte (plus offset,
      or the given sequence); corrupt spoils one payload byte so that only
      the payload checksum fails; split sends the frame in pieces.
  {"callback": name, "arguments": [values], "corrupt": ..., "split": ...}
      a notification, kind 3 and sequence 0.
  {"raw": hex}                  bytes as they stand.
  {"hold": true}                waits for a line on standard input first.
  {"say": text}                 prints {"event": "said", "text": text}.

With "subscriptions": "accept" every rpc-callback-add and -remove request is
answered with its empty result at once, beside the steps.

Values: a JSON integer is an integer atom, a JSON number with a fraction a
double atom, a text a string atom; {"double": x} is a double atom also for
a whole number, {"float": x} a float atom, {"hex": h}
a string atom of those bytes and {"list": [...]} a list. Once the client
closes, the server prints {"event": "closed"} and ends.
"""
import json
import os
import socket
import struct
import sys



def say(event, **fields):
    fields['event'] = event
    sys.stdout.write(json.dumps(fields) + '\n')
    sys.stdout.flush()


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    import sdk_frames  # noqa: E402
except ImportError:
    say('missing', module='python3-crcmod')
    sys.exit(0)


def tree(value):
    if isinstance(value, bool):
        return {'i': int(value)}
    if isinstance(value, int):
        return {'i': value}
    if isinstance(value, float):
        return {'f': struct.pack('>d', value).hex()}
    if isinstance(value, str):
        return {'s': value.encode('utf-8').hex()}
    if 'double' in value:
        return {'f': struct.pack('>d', value['double']).hex()}
    if 'float' in value:
        return {'t': struct.pack('>f', value['float']).hex()}
    if 'hex' in value:
        return {'s': value['hex']}
    return {'l': [tree(v) for v in value['list']]}


def dictionary(entries):
    return {'d': [[k.encode().hex(), v] for k, v in sorted(entries.items())]}


def describe(node):
    """The argument list as the tests write it: kind letter and value."""
    out = []
    for e in node.get('l', []):
        if 'i' in e:
            out.append('i:%d' % e['i'])
        elif 'f' in e:
            out.append('d:%r' % struct.unpack('>d', bytes.fromhex(e['f']))[0])
        elif 't' in e:
            out.append('f:%r' % struct.unpack('>f', bytes.fromhex(e['t']))[0])
        elif 's' in e:
            out.append('s:' + bytes.fromhex(e['s']).decode('utf-8', 'backslashreplace'))
        else:
            out.append('?')
    return ','.join(out)


def entry(d, key):
    for k, v in d.get('d', []):
        if bytes.fromhex(k) == key:
            return v
    return None


def text(node):
    return bytes.fromhex(node['s']).decode('utf-8', 'backslashreplace') if node and 's' in node else ''


def read_request(kind, sequence, payload):
    try:
        message, _ = sdk_frames.decode(payload)
    except (sdk_frames.Truncated, ValueError):
        message = {}
    arguments = entry(message, b'arguments') or {}
    return {'sequence': sequence, 'kind': kind, 'type': text(entry(message, b'type')),
            'function': text(entry(message, b'function')), 'arguments': describe(arguments)}


def frames(buffer):
    """Complete frames at the front of the buffer and the bytes left."""
    found = []
    pos = 0
    while len(buffer) - pos >= 11:
        if buffer[pos] != 0x09 or buffer[pos + 1] != 0x17:
            pos += 1
            continue
        header = buffer[pos:pos + 9]
        if struct.unpack('>H', buffer[pos + 9:pos + 11])[0] != sdk_frames.crc16(header):
            pos += 1
            continue
        length = struct.unpack('>H', buffer[pos + 7:pos + 9])[0]
        if len(buffer) - pos < 13 + length:
            break
        payload = buffer[pos + 11:pos + 11 + length]
        good = struct.unpack('>H', buffer[pos + 11 + length:pos + 13 + length])[0] == sdk_frames.crc16(payload)
        if good:
            found.append((buffer[pos + 2], buffer[pos + 5], payload))
        pos += 13 + length
    return found, buffer[pos:]


def send(conn, data, action):
    if action.get('corrupt'):
        spoiled = bytearray(data)
        spoiled[11] ^= 0x5A
        data = bytes(spoiled)
    pieces = action.get('split') or []
    start = 0
    for size in pieces:
        conn.sendall(data[start:start + size])
        start += size
    if start < len(data):
        conn.sendall(data[start:])


def act(conn, request, action):
    if action.get('hold'):
        sys.stdin.readline()
    if 'say' in action:
        say('said', text=action['say'])
    if 'raw' in action:
        conn.sendall(bytes.fromhex(action['raw']))
    if 'reply' in action:
        sequence = action.get('sequence', (request['sequence'] + action.get('offset', 0)) % 256)
        message = dictionary({'type': tree(action.get('type', 'rpc-result')),
                              'result': {'l': [tree(v) for v in action['reply']]}})
        send(conn, sdk_frames.frame(3, sequence, sdk_frames.encode(message)), action)
    if 'callback' in action:
        message = dictionary({'type': tree('rpc-callback'), 'function': tree(action['callback']),
                              'arguments': {'l': [tree(v) for v in action.get('arguments', [])]}})
        send(conn, sdk_frames.frame(3, action.get('sequence', 0), sdk_frames.encode(message)), action)


def matches(expect, request):
    return all(request.get(key) == value for key, value in expect.items())


def main():
    with open(sys.argv[1], encoding='utf-8') as f:
        script = json.load(f)
    steps = list(script.get('steps', []))
    default = script.get('default')
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    say('listening', port=listener.getsockname()[1])
    conn, _ = listener.accept()
    listener.close()
    say('connected')
    buffer = b''
    count = 0
    while True:
        chunk = conn.recv(65536)
        if not chunk:
            break
        found, buffer = frames(buffer + chunk)
        for kind, sequence, payload in found:
            request = read_request(kind, sequence, payload)
            say('request', n=count, **request)
            count += 1
            if script.get('subscriptions') == 'accept' and request['type'] in ('rpc-callback-add',
                                                                               'rpc-callback-remove'):
                act(conn, request, {'reply': [], 'type': request['type'] + '-result'})
                continue
            step = steps.pop(0) if steps else default
            if step is None:
                continue
            expect = step.get('expect', {})
            if not matches(expect, request):
                say('mismatch', expected=expect, got=request)
                continue
            for action in step.get('send', []):
                act(conn, request, action)
    conn.close()
    say('closed')


if __name__ == '__main__':
    main()
