#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (corpus/<target>/seed-*) from
the table the tests play: seat names and profiles, a hand from the deal to
its results and settlement, a reconnect with its snapshot, a spectator's
snapshot, proxy answers, lobby messages, settings files, WAVE files and a
practice client's packets. Run it again after changing an input format:
  python3 tests/fuzz/make_seeds.py"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OWN, RIGHT, TOP, LEFT = 1, 2, 4, 8


def rec_packet(t, seat=0, values=(0, 0, 0, 0), body=b"", aux_a=0, aux_b=0, op=0):
    """A client_fuzz packet record (op 0): type, AuxA, seat, AuxB, values, body."""
    return bytes([op, t]) + pkt_fields(seat, values, body, aux_a, aux_b)


def pkt_fields(seat, values, body, aux_a=0, aux_b=0):
    out = bytes([aux_a, seat, aux_b])
    for v in values:
        out += struct.pack(">h", v)
    body = body[:244]
    return out + bytes([len(body)]) + body


def step(n):  # n x 50 ms, or seconds with the top bit
    return bytes([2, n])


def seconds(s):
    return bytes([2, 0x80 | s])


def deal_body(tiles):
    return b"".join(struct.pack(">H", t) for t in tiles)


OWN_TILES = [0x11, 0x11, 0x12, 0x21, 0x22, 0x23, 0x24, 0x41, 0x42, 0x43, 0x81, 0x82]


def hand_start(dealer=RIGHT):
    out = rec_packet(4, dealer, (1, 1, 1, 1))
    for b in range(3):
        out += rec_packet(1, OWN, (0, 4, 0, 0), deal_body(OWN_TILES[4 * b:4 * b + 4] + [0] * 8))
    return out


def draws_and_wild(first=0x83):
    return (rec_packet(5, OWN, (0, 0, 0, first)) + rec_packet(5, RIGHT) + rec_packet(5, TOP) + rec_packet(5, LEFT) +
            rec_packet(5, RIGHT) + rec_packet(14, 0, (0, 0, 0x25, 0x24)))


def result(seat, value, sign=1):
    return rec_packet(9, seat, (0, sign, 0, 0), struct.pack("<q", value))


def settlement(moneys):
    body = bytearray(244)
    for k, (seat, money) in enumerate(moneys):
        at = 60 * k
        body[at + 20:at + 28] = struct.pack("<Q", abs(money))
        body[at + 28] = 2 if money < 0 else 1
        body[at + 54] = seat
        body[at + 2 - 2] = 5
    return rec_packet(17, 0, (0, 5, 0, 1), bytes(body))


def snapshot(seat, discards, front, back, entries):
    body = b"".join(bytes([f, c]) for f, c in entries[:24])
    return seat, discards, front, back, body


def hand_in_progress():
    alice = [0x11, 0x47, 0x82, 0x21, 0x81, 0x45, 0x23, 0x17, 0x84, 0x46, 0x11, 0x22, 0x83, 0x25]
    return [
        snapshot(OWN, 3, 70, 7, [(0x10, c) for c in alice]),
        snapshot(RIGHT, 4, 71, 6, [(0x20, c) for c in (0x15, 0x83, 0x83, 0x83, 0x25)] + [(0x10, 0)] * 10),
        snapshot(TOP, 9, 71, 6, [(0x20, c) for c in (0x47, 0x29, 0x47, 0x29, 0x47, 0x29, 0x47)] + [(0x10, 0)] * 7),
        snapshot(LEFT, 2, 71, 6, [(0x20, 0x15), (0x30, 0x11), (0x2F, 0x15), (0x00, 0x12), (0x40, 0x13)] +
                 [(0x1F, 0)] * 13),
    ]


def snapshot_records(msgs):
    return b"".join(rec_packet(40, seat, (0, front, 0, back), body, aux_b=d) for seat, d, front, back, body in msgs)


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)


def client_seeds():
    drawn = b"".join(result(s, 0) for s in (OWN, RIGHT, TOP, LEFT))
    write("client_fuzz", "drawn-hand", bytes([0]) + hand_start() + draws_and_wild() +
          rec_packet(2, RIGHT, (0, 0, 0, 0x11)) + rec_packet(6, OWN, (1 | 8, 0, 0, 0)) + step(10) +
          rec_packet(7, OWN, (8, 0x11, 0x11, 0x11)) + rec_packet(15, TOP, (0, 0, 0, 0x13), bytes([0x11, 0x25, 0, 0, 0])) +
          drawn + seconds(16))
    write("client_fuzz", "won-hand", bytes([0]) + hand_start(OWN) + draws_and_wild() +
          rec_packet(6, OWN, (128 | 1, 0, 0, 0)) + bytes([6, 13]) +
          rec_packet(7, OWN, (128, 0, 0, 0)) + result(OWN, 300) + result(RIGHT, 100, 0) + result(TOP, 100, 0) +
          result(LEFT, 100, 0) + settlement([(OWN, 300), (RIGHT, -100), (TOP, -100), (LEFT, -100)]) + bytes([6, 2]))
    write("client_fuzz", "auto-turn", bytes([2]) + hand_start(OWN) + draws_and_wild() +
          rec_packet(6, OWN, (1 | 2 | 4, 0, 0, 0)) + seconds(12) + rec_packet(2, OWN, (0, 0, 0, 0x11)) +
          rec_packet(6, OWN, (1 | 32, 0, 0, 0)) + seconds(12))
    write("client_fuzz", "reconnect", bytes([0]) + hand_start() + draws_and_wild() + bytes([4]) + seconds(5) +
          rec_packet(29, 0, (0, 0, 0, 1)) + snapshot_records(hand_in_progress()) + seconds(3))
    write("client_fuzz", "watching", bytes([1]) + hand_start() + rec_packet(5, TOP, (0, 0, 0, 0x21)) +
          rec_packet(2, TOP, (0, 0, 0, 0x21)) + rec_packet(7, LEFT, (8, 0x21, 0x21, 0x21)) +
          snapshot_records(hand_in_progress()) + drawn)
    # The set-up from the input itself, a packet split over two chunks.
    login = bytes(3) + bytes([18, 0, 0, 0, 0]) + struct.pack(">hhhh", 0, 8, 0, 1) + bytes(256)
    name = bytes(3) + bytes([3, 0, 1, 0, 0]) + bytes(8) + b"alice" + bytes(251)
    write("client_fuzz", "raw-set-up", bytes([4, 3, 100]) + login[:100] + bytes([3, 172]) + login[100:] +
          bytes([3, 255]) + name[:255] + bytes([3, 17]) + name[255:] + seconds(2))
    # A result of -2^31 negated by a sign flag of 0: the fault exit.
    write("client_fuzz", "result-min-negated", bytes([0]) + hand_start() + result(TOP, -2**31, 0) + seconds(1))
    write("client_fuzz", "lobby-leave", bytes([0]) + hand_start() + bytes([5, 1, 5, 2, 5, 3]) + seconds(3))
    write("client_fuzz", "chat", bytes([0]) + rec_packet(19, TOP, (1, 0, 1, 2), "你好".encode("gbk")) +
          rec_packet(23, 0, (1, 0, 0, 0), b"bob") + rec_packet(21, 0, body=b"carol") +
          rec_packet(22, 0, body="离开".encode("gbk")) + rec_packet(41, RIGHT, (0, 0, 1, 0)) +
          rec_packet(16, TOP, body=b"dave") + seconds(3))


def snapshot_seeds():
    for flags, name in ((0, "seated"), (1, "watching"), (8, "after-hand-start")):
        prefix = bytes([flags]) + (bytes([1, 1, 1, 1, 1]) if flags & 8 else b"")
        write("snapshot_fuzz", name, prefix + b"".join(pkt_fields(seat, (0, front, 0, back), body, aux_b=d)
                                                       for seat, d, front, back, body in hand_in_progress()))


def socks_seeds():
    connect = bytes([5, 0, 0, 1, 127, 0, 0, 1, 0x0F, 0xA0])
    login = bytes(3) + bytes([18, 0, 0, 0, 0]) + struct.pack(">hhhh", 0, 8, 0, 1) + bytes(256)
    write("socks_fuzz", "no-auth", bytes([2, 5, 0, 1]) + bytes([len(connect)]) + connect + bytes([4]))
    write("socks_fuzz", "auth", bytes([2, 5, 2, 1, 2, 1, 0, 1, len(connect)]) + connect + bytes([4]))
    write("socks_fuzz", "one-byte-at-a-time", b"".join(bytes([1, b, 1]) for b in bytes([5, 0]) + connect))
    write("socks_fuzz", "game-data-behind", bytes([2, 5, 0, 1, 255]) + (connect + login)[:255] + bytes([1]) +
          bytes([len(login) - (255 - len(connect))]) + login[255 - len(connect):] + bytes([10]))
    write("socks_fuzz", "domain-answer", bytes([2, 5, 0, 1]) + bytes([5 + 1 + 9 + 2 + 2]) +
          bytes([5, 0, 0, 3, 9]) + b"localhost" + bytes([0, 80]) + bytes([4]))
    write("socks_fuzz", "refused", bytes([2, 5, 0xFF, 4]))
    write("socks_fuzz", "auth-failed", bytes([2, 5, 2, 1, 2, 1, 1, 4]))


def lobby_seeds():
    def dgram(msg, w=0, l=0, bound=False):
        d = struct.pack("<III", msg, w, l)
        return bytes([0x80 if bound else 0, len(d)]) + d

    write("lobby_fuzz", "leave-request", bytes([0]) + dgram(771) + bytes([1, 20]))
    write("lobby_fuzz", "hand-query", bytes([0, 2, 4, 0, 2, 0, 1, 1, 1, 1, 0]) + dgram(1125) + dgram(1024))
    write("lobby_fuzz", "connect", bytes([4]) + dgram(22) + bytes([1, 40]))
    write("lobby_fuzz", "restore-minimise", bytes([0]) + dgram(0x112, 0xF120, bound=True) +
          dgram(0x112, 0xF020, bound=True) + dgram(0x112, 0xF012, bound=True))
    write("lobby_fuzz", "short-and-long", bytes([1]) + bytes([0, 5]) + b"12345" + bytes([0, 31]) + bytes(range(31)))


def settings_seeds():
    crlf = "\r\n"
    write("settings_fuzz", "chat-ini", bytes([1]) + crlf.join(
        ["[Phrase1]", "num=3", "1=快点吧，我等到花儿都谢了", "2=你好", "3= 再见 ", "[Phrase2]", "num=2", "1=a", "2=b", ""]
    ).encode("gbk"))
    write("settings_fuzz", "chat-ini-bom", bytes([1]) + b"\xef\xbb\xbf" + "[Phrase1]\nnum=1\n1=x\n".encode("gbk"))
    lines = ["[juNum:1]"]
    for k in range(8):
        lines += ["count( %d )=2" % k, "count( %d )( 0 )=   房间条数:  5" % k, "count( %d )( 1 )=最终分：-10金币" % k]
    lines += ["[juNum:2]", "count( 0 )=101", "count( 1 )=x"]
    write("settings_fuzz", "info-kb", bytes([2 | 8]) + crlf.join(lines).encode("gbk"))
    write("settings_fuzz", "settings", bytes([0 | 8]) + "; note\r\n[juNum:1]\r\nCOUNT( 0 )( 0 ) = v \r\n[Phrase1]\nnum=7\n=x\n[a\nk=v".encode("gbk"))


def wave(fmt=1, channels=1, rate=22050, bits=16, frames=8, data_len=None, extra=b""):
    block = channels * bits // 8
    data = bytes((i * 37) & 0xFF for i in range(frames * block))
    fmt_chunk = struct.pack("<HHIIHH", fmt, channels, rate, rate * block, block, bits) + extra
    dl = len(data) if data_len is None else data_len
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt_chunk)) + fmt_chunk + b"data" + struct.pack("<I", dl) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def wave_seeds():
    write("wave_fuzz", "mono16", wave())
    write("wave_fuzz", "stereo8", wave(channels=2, bits=8, rate=11025))
    write("wave_fuzz", "float32", wave(fmt=3, bits=32, rate=44100))
    write("wave_fuzz", "cut-short", wave(data_len=1000))
    write("wave_fuzz", "adpcm", wave(fmt=2, bits=4, extra=struct.pack("<HHH", 4, 500, 7) + bytes(28)))


def practice_seeds():
    def pkt(t, values=(0, 0, 0, 0), body=b"", op=0):
        return bytes([op, t]) + pkt_fields(0, values, body)

    login = pkt(18, body=b"alice".ljust(16, b"\0") + b"key")
    write("practice_fuzz", "play", login + bytes([2, 60]) + pkt(2, (0, 0, 0, 0x11)) + bytes([2, 30]) +
          pkt(7, (1, 0, 0, 0)) + bytes([2, 200]) + pkt(16, (0, 0, 0, 1)) + pkt(24) + pkt(19, (0, 0, 0, 0), "你好".encode("gbk")))
    write("practice_fuzz", "reconnect", login + bytes([2, 60, 3]) +
          pkt(28, body=b"alice".ljust(16, b"\0") + b"key") + bytes([2, 50]))
    write("practice_fuzz", "spectator", pkt(18, body=b"sam".ljust(16, b"\0") + b"key#1002") + bytes([2, 100]))
    write("practice_fuzz", "bad-zero-bytes", login + bytes([0x80, 2]) + pkt_fields(0, (0, 0, 0, 0x11), b"") + bytes([7]))


def decode_seeds():
    def chunked(packet, decode=True):
        out = b""
        for at in range(0, len(packet), 200):
            part = packet[at:at + 200]
            last = at + 200 >= len(packet)
            out += bytes([0x80 if decode and last else 0, len(part)]) + part
        return out

    chat = bytes(3) + bytes([19, 0, 0, 4, 0]) + struct.pack(">hhhh", 1, 0, 1, 2) + "你好吗".encode("gbk").ljust(244, b"\0") + b"\x12\x34" + bytes(10)
    name = bytes(3) + bytes([3, 0, 0, 2, 0]) + bytes(8) + b"bob".ljust(244, b"\0") + bytes(12)
    result = bytes(3) + bytes([15, 0, 0, 8, 0]) + struct.pack(">hhhh", -2, 0, 0, 0x13) + bytes(256)
    write("decode_fuzz", "chat", bytes([1]) + chunked(chat))
    write("decode_fuzz", "seat-names", bytes([4]) + chunked(name) + chunked(result))


if __name__ == "__main__":
    client_seeds()
    snapshot_seeds()
    socks_seeds()
    lobby_seeds()
    settings_seeds()
    wave_seeds()
    practice_seeds()
    decode_seeds()
