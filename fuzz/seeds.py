#!/usr/bin/env python3
"""Writes the seed corpus: real frames of every dialect, in each target's
input format. Run from anywhere; rewrites fuzz/corpus/."""
import pathlib
import shutil

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"


def plain(*body):
    """A plain frame from the controller: header, length, payload, sum."""
    frame = [body[0], len(body) + 2, *body[1:]]
    return bytes(frame + [sum(frame) & 0xFF])


def sync(type_, *payload):
    """A synchronised frame from the controller: AA DF, type|length, payload, XOR."""
    frame = [0xDF, (type_ << 4) | len(payload), *payload]
    check = 0
    for b in frame:
        check ^= b
    return bytes([0xAA] + frame + [check])


def chunks(*frames, like_device=True):
    out = b""
    for f in frames:
        assert 1 <= len(f) <= 32
        out += bytes([(0x80 if like_device else 0) | (len(f) - 1)]) + f
    return out


SEEDS = {
    # Board index, then chunks. Boards: kinds 1, 2 model 1; kinds 1, 2 model 2.
    "parser_zb70": {
        "press": b"\0" + chunks(bytes.fromhex("AADFE1152B")),
        "two_keys": b"\0" + chunks(bytes.fromhex("AADFE215163E")),
        "release": b"\1" + chunks(bytes.fromhex("AADFE1003E")),
        "fillers": b"\0" + chunks(bytes.fromhex("06156E") + bytes.fromhex("AADFE1152B")),
        "reboot": b"\0" + chunks(sync(0xD, 0x01)),
        "over_range": b"\0" + chunks(sync(0xE, 41, 5)),
        "split": b"\0" + chunks(bytes.fromhex("AADF"), bytes.fromhex("E1152B"), like_device=False),
        "model2": b"\2" + chunks(sync(0xE, 25)),
    },
    # Kinds 3, 4 model 1; kinds 3, 4 model 2.
    "parser_stb34": {
        "key_len6": b"\0" + chunks(bytes.fromhex("120601050000")),
        "key_bad_sum": b"\0" + chunks(bytes.fromhex("12060105001E")),
        "ack_waits": b"\0" + chunks(bytes.fromhex("1004FA0E"), bytes.fromhex("120501051D")),
        "short_key": b"\0" + chunks(bytes.fromhex("1204010517")),
        "sleep_bad_sum": b"\2" + chunks(bytes.fromhex("1304AAC2")),
        "wake": b"\2" + chunks(plain(0x13, 0xBB)),
        "model2_key": b"\2" + chunks(bytes.fromhex("1205020019")),
        "long_key": b"\0" + chunks(bytes([0x12, 0x20]) + bytes(29), bytes(1)),
    },
    # Kind 7 model 1; model 2.
    "parser_stb7": {
        "press": b"\0" + chunks(bytes.fromhex("1105010A21"), like_device=False),
        "release": b"\0" + chunks(bytes.fromhex("1105010A21"), bytes.fromhex("1105110A31")),
        "sleep": b"\0" + chunks(bytes.fromhex("1204A4BA")),
        "power_off": b"\0" + chunks(bytes.fromhex("1204CCE2")),
        "ack_then_key": b"\0" + chunks(bytes.fromhex("1004FA0E1105010A21")),
        "model2": b"\1" + chunks(bytes.fromhex("1105030019")),
    },
    # Kind 8 model 1; model 2.
    "parser_zb40": {
        "press_release": b"\0" + chunks(bytes.fromhex("AADFE2010539"), bytes.fromhex("AADFE201FAC6"),
                                        bytes.fromhex("AADFE201FAC6")),
        "over_range": b"\0" + chunks(bytes.fromhex("AADFE20190AC")),
        "eeprom": b"\0" + chunks(bytes.fromhex("AADF87001122334455662F")),
        "status": b"\0" + chunks(sync(0xA, 0x00, 0xA4)),
        "fillers": b"\0" + chunks(bytes.fromhex("06156E") + bytes.fromhex("AADFE2010539")),
        "model2": b"\1" + chunks(bytes.fromhex("AADFA1A3DD"), bytes.fromhex("AADFE2010539")),
    },
    # Board index (0-5: kinds 1, 2, 3, 4, 7, 8 model 1), then reads.
    "serial_poll": {
        "k7_press_release": b"\4" + chunks(bytes.fromhex("1105010A21"), bytes.fromhex("1105110A31"),
                                           like_device=False),
        "k7_modes": b"\4" + chunks(bytes.fromhex("1204A4BA"), bytes.fromhex("1204A3B9"),
                                   bytes.fromhex("1204CCE2"), like_device=False),
        "k7_replies": b"\4" + chunks(bytes.fromhex("1305210740"), plain(0x14, 0x05),
                                     bytes.fromhex("1004A3B7"), bytes.fromhex("1004FB0F"),
                                     b"\x13\x07KOLM\x00", bytes.fromhex("AADFE1152B"), like_device=False),
        "k3_sleep": b"\2" + chunks(bytes.fromhex("1204A4BA"), like_device=False),
        "k1_key": b"\0" + chunks(bytes.fromhex("11AADFE1152B"), like_device=False),
        "k8_key": b"\5" + chunks(bytes.fromhex("11AADFE2010539"), like_device=False),
        "full_buffer": b"\4" + chunks(bytes([0x11]) + bytes(27), bytes.fromhex("1105010A21"),
                                      like_device=False),
        "k7_ack_then_key": b"\4" + chunks(bytes.fromhex("1004FA0E1105010A21"), like_device=False),
        # Header bit 6: key frames built from the raw codes that follow.
        "k7_built_burst": b"\4" + bytes([0x45, 1, 2, 3, 4, 5, 6]),
        "k1_built_row": b"\0" + bytes([0x41, 21, 22]),
        "k3_built": b"\2" + bytes([0x42, 5, 6, 7]),
        "k8_built": b"\5" + bytes([0x42, 5, 6, 7]),
    },
    # Choice byte (bit 0: kind 6, bit 1: dump mode), then steps of 4-byte records.
    "infrared": {
        "ch_up_held": b"\0" + b"".join(b"\4" + r for r in [bytes.fromhex("CE5F4000"), b"", b""]),
        "digit": b"\0" + b"\4" + bytes.fromhex("CE5F2100") + b"\0" + b"\4" + bytes.fromhex("CE5F2100")
                 + b"\4" + bytes.fromhex("CE5FFF00"),
        "bad_magic": b"\0" + b"\4" + bytes.fromhex("00004100"),
        "dump": b"\2" + b"\4" + bytes.fromhex("CE5F4000") + b"\0",
    },
    # Board kind + 16 * (model - 1), operation (0 text, 1 bracketed, 2 channel), then data.
    "text_display": {
        "k3_banner": b"\3\0-VFD TEST-",
        "k7_banner": b"\7\0-VFD TEST-",
        "k8_banner": b"\x08\0-VFD TEST-",
        "k2_banner": b"\2\0-VFD TEST-",
        "k7_pattern": b"\7\0012345678901234",
        "k7_twelve": b"\7\0ABCDEFGHIJKL",
        "k1_underscore": b"\1\0a_b",
        "k7_bracketed": b"\7\1ABC",
        "k7_channel": b"\7\2\0\0\0\x7b",
        "k1_channel": b"\1\2\0\0\0\5",
    },
    # Board kind, then the MAC text.
    "eeprom_write": {
        "k8_mac": b"\x08" + b"0a1B2c3D4e5F",
        "k8_colons": b"\x08" + b"0a:1B:2c:3D:4e:5F",
        "k1_long": b"\1" + b"001122334455EXTRA",
        "k7_mac": b"\7" + b"0a1B2c3D4e5F",
    },
}


def main():
    if CORPUS.exists():
        shutil.rmtree(CORPUS)
    for target, seeds in SEEDS.items():
        d = CORPUS / target
        d.mkdir(parents=True)
        for name, data in seeds.items():
            (d / name).write_bytes(data)


if __name__ == "__main__":
    main()
