#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets into fuzz/corpus/<target>/.

Each seed is a small input in the encoding its target's header comment describes: call
sequences, file specifications, position blocks, damage descriptions and field bytes that take
the fuzzer straight to the interesting paths (transactions that end while a handle reads, locks,
duplicates, a variable-length file, Create's refusals, ...). Run it again after changing an
encoding; the seeds are kept in the tree.
"""
import pathlib
import struct

CORPUS = pathlib.Path(__file__).resolve().parent / "corpus"


def le16(value):
    return struct.pack("<H", value & 0xFFFF)


def le32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def write(target, name, data):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(bytes(data))


# --- recmgr_calls_fuzz -------------------------------------------------------------------------
# Key choices (shape >> 5): 0 key 0, 2 key 1, 3 key 2, 5 key -1, 6 key 3, 7 key 24.
# Open modes by the same choice: 0 normal, 2 accelerated, 3 read-only, 4 verify, 5 exclusive.
KEY0, KEY1, KEY2 = 0 << 5, 2 << 5, 3 << 5
BIAS = {0: 0, 100: 4 << 2, 200: 5 << 2, 300: 6 << 2, 400: 7 << 2}
A, B, C, E = 0, 1, 2, 3


def shape(block=0, key=KEY0, bias=0):
    return block | key | BIAS[bias]


def op(code, block=0, key=KEY0, bias=0, sizes=0, seed=0, extra=b""):
    return bytes([code, shape(block, key, bias), sizes]) + le16(seed) + extra


def open_(block=0, file=A, mode_choice=0):
    return bytes([0, block | (mode_choice << 5), file])


def create(block=0, which=A, choice=0):
    return bytes([14, block | (choice << 5), which])


def begin():
    return bytes([0xC0, 0])


def end():
    return bytes([0xC1, 0])


def abort():
    return bytes([0xC2, 0])


def reset():
    return bytes([0xB8, 0])


def copy_block(source, target):
    return bytes([0xB0, source | (target << 2)])


def calls_seeds():
    t = "recmgr_calls_fuzz"
    inserts = b"".join(op(2, seed=s) for s in (0x0101, 0x2202, 0x0303, 0x4404, 0x0505))
    write(t, "insert_walk", open_() + inserts + op(12) + op(6) * 5 + op(13, key=KEY1) +
          op(7, key=KEY1) * 5 + op(12, key=KEY2) + op(6, key=KEY2) * 3)
    # A handle that reads in a transaction, then again in the next one.
    write(t, "transactions_reuse", open_() + open_(1, A, 3) + inserts + begin() + op(2, seed=7) +
          op(12) + op(6) + op(12, block=1) + end() + begin() + op(6) + op(2, seed=9) + op(6) +
          op(6, block=1) + abort() + op(6) + op(7) + begin() + op(4) + op(6) + end() + op(6))
    write(t, "transaction_after_transaction", open_() + inserts + begin() + op(2, seed=7) +
          op(12) + end() + begin() + op(2, seed=9) + op(6) + op(6, key=KEY1) + end())
    write(t, "transaction_then_snapshot", open_() + inserts + op(12) + begin() + op(3, seed=0x0101) +
          op(6) + end() + op(6) + op(6) + begin() + op(12, key=KEY1) + abort() + op(6, key=KEY1))
    # Update on another key than the one the record was reached by.
    write(t, "update_other_key", open_() + inserts + op(5, seed=0x0303) +
          op(3, key=KEY2, seed=0x0303) + op(5, seed=0x0101) + op(3, key=KEY1, seed=0x0101))
    write(t, "locks", open_() + open_(1) + inserts + op(12, bias=100) + op(12, block=1, bias=200) +
          op(3, block=1, seed=0x0101) + op(4, block=1) + op(27) + op(12, block=1, bias=300) +
          op(6, block=1, bias=400) + op(4, block=1) + op(6, block=1) + op(24, block=1))
    write(t, "positions", open_() + inserts + op(12, key=KEY1) + op(22) + op(23, key=KEY2, sizes=0x40)
          + op(24) + op(24) + op(22, sizes=5) + op(23, sizes=5, seed=3) + op(23, sizes=4))
    # The variable-length file: longer records, short buffers, Stat.
    write(t, "variable_length", open_(0, B) + op(2, sizes=3, seed=1) + op(2, sizes=7, seed=2,
          extra=le16(40)) + op(12) + op(12, sizes=2) + op(15, sizes=6) + op(15, sizes=4) +
          op(12, sizes=7, extra=le16(100)) + op(6, key=KEY1))
    write(t, "segmented_file", open_(0, C) + b"".join(op(2, seed=s) for s in (1, 2, 3, 2)) +
          op(5, seed=2) + op(6) + op(8, seed=1) + op(10, seed=3) + op(11, seed=2) + op(9, seed=0))
    own = definition(16, [[(1, 4, 0)]])
    write(t, "directories_and_create", bytes([17, 0, 0]) + open_(0, 4) + bytes([18, 0, 0]) +
          create(1, E | (3 << 2)) + le16(len(own)) + own + open_(1, E) + op(2, block=1) +
          create(2, A) + create(2, E, 2) + create(2, E | (1 << 2)) + open_(2, E) +
          op(2, block=2, seed=5) + op(12, block=2) + reset() + create(0, A) + open_(0, A))
    write(t, "copied_blocks", open_() + inserts + copy_block(0, 1) + op(12, block=1) + op(1, block=1)
          + op(12) + open_(2) + copy_block(2, 3) + open_(3, B) + op(12, block=2) + op(12, block=3))
    write(t, "modes", open_(0, A, 5) + open_(1, A) + open_(1, A, 3) + op(2, block=1) + op(1) +
          open_(1, A, 2) + op(2, block=1, seed=1) + open_(2, A, 4) + open_(3, A, 6) + open_(3, 5))
    # Buffers the call does not use, shorter than any key, and codes that are no operation.
    write(t, "short_buffers", open_() + inserts + op(12) + op(15, sizes=0x10 | 6, seed=1) +
          op(22, sizes=0x18 | 5, seed=0) + op(27, sizes=0x10) + op(4, sizes=0x18, seed=2) +
          bytes([0xA0]) + le16(25) + bytes([0, 0x10]) + le16(0) + bytes([0xA0]) + le16(0xFFFF) +
          bytes([0, 0]) + le16(0) + bytes([0xA0]) + le16(502) + bytes([0, 0]) + le16(0) +
          bytes([0xA0]) + le16(102) + bytes([0, 0]) + le16(0))
    # The key buffer over the data buffer.
    write(t, "key_over_data", open_() + inserts + op(12, sizes=0x18) + op(6, sizes=0x18, seed=1) +
          op(2, sizes=0x18, seed=0x0707) + op(3, sizes=0x18, seed=0x0101))


# --- recmgr_create_fuzz ------------------------------------------------------------------------
def definition(record_length, keys, page_size=1024, flags=0):
    out = le16(record_length) + le16(page_size) + le16(len(keys)) + b"\0" * 4 + le16(flags) + b"\0" * 4
    for key in keys:
        for position, length, key_flags in key:
            out += le16(position) + le16(length) + le16(key_flags) + b"\0" * 10
    return out


def create_seeds():
    t = "recmgr_create_fuzz"
    simple = definition(32, [[(1, 6, 0)], [(7, 4, 3)], [(11, 3, 18), (20, 2, 2)]])
    write(t, "three_keys", b"\x00" + simple)
    write(t, "variable_length", b"\x00" + definition(16, [[(1, 8, 1)]], flags=1))
    write(t, "longest_key", b"\x00" + definition(300, [[(1, 200, 16), (201, 55, 0)]]))
    write(t, "longest_record", b"\x00" + definition(65535, [[(65530, 6, 1)]]))
    write(t, "most_keys", b"\x00" + definition(48, [[(k + 1, 2, 1)] for k in range(24)]))
    segments = [[(s + 1, 1, 16) for s in range(7)] + [(8, 1, 0)] for _ in range(8)]
    write(t, "most_segments", b"\x00" + definition(8, segments))
    write(t, "keep_missing", b"\x01" + simple)
    write(t, "keep_existing", b"\x03" + simple)
    write(t, "replace_existing", b"\x02" + simple)
    write(t, "bad_key_number", b"\x08" + simple)
    write(t, "length_short", b"\x04" + le16(len(simple) - 1) + simple)
    write(t, "length_long", b"\x04" + le16(len(simple) + 16) + simple)
    write(t, "no_keys", b"\x00" + definition(10, []))
    write(t, "too_many_keys", b"\x00" + definition(60, [[(k + 1, 1, 0)] for k in range(25)]))
    write(t, "segment_at_zero", b"\x00" + definition(10, [[(0, 4, 0)]]))
    write(t, "segment_past_record", b"\x00" + definition(10, [[(8, 4, 0)]]))
    write(t, "record_length_zero", b"\x00" + definition(0, [[(1, 4, 0)]]))
    write(t, "segment_length_zero", b"\x00" + definition(10, [[(1, 0, 0)]]))
    write(t, "key_too_long", b"\x00" + definition(300, [[(1, 200, 16), (201, 56, 0)]]))
    write(t, "unknown_flag", b"\x00" + definition(10, [[(1, 4, 4)]]))
    write(t, "flags_differ", b"\x00" + definition(10, [[(1, 4, 17), (5, 2, 0)]]))
    write(t, "continues_past_end", b"\x00" + definition(10, [[(1, 4, 16)]]))


# --- recmgr_position_block_fuzz ----------------------------------------------------------------
CODES = [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
         27, 28, 105, 206, 307, 412, 113, 223, 324, 25, 26, 29, 102, 500, -1]


def item(kind, block_bytes, code, data_len):
    return bytes([kind]) + block_bytes + bytes([CODES.index(code), data_len])


def position_block_seeds():
    t = "recmgr_position_block_fuzz"
    everything = [c for c in CODES if c not in (28,)]
    write(t, "zeros_every_op", b"".join(item(1, b"", c, 40) for c in everything))
    write(t, "spaces_every_op", b"".join(item(2, b"", c, 20) for c in everything))
    write(t, "stale_copy", b"".join(item(3, b"", c, 20) for c in (12, 15, 6, 2, 3, 4, 1, 22, 24, 23, 27)))
    # The live block with its mark, number or check changed, one byte each.
    write(t, "changed_byte", b"".join(item(5 | (n << 3), b"\x01", c, 20)
                                      for n in range(16) for c in (15, 12)))
    write(t, "cut_short", b"".join(item(4 | (n << 3), b"\0" * (128 - n), 15, 20) for n in range(16)))
    write(t, "garbage", item(0, bytes(range(128)), 12, 20) + item(0, b"\xff" * 128, 1, 0) +
          item(7, b"\x01\0\0\0" + b"\0" * 120, 15, 40))
    write(t, "closed_after_open", item(1, b"", 0, 0) + item(6, b"", 12, 20) + item(6, b"", 1, 0) +
          item(1, b"", 28, 0) + item(6, b"", 15, 40) + item(3, b"", 15, 40))
    write(t, "transactions", item(1, b"", 19, 0) + item(1, b"", 2, 20) + item(3, b"", 3, 20) +
          item(1, b"", 20, 0) + item(1, b"", 21, 0) + item(1, b"", 14, 0) + item(1, b"", 17, 0) +
          item(1, b"", 18, 0))


# --- recmgr_damaged_file_fuzz ------------------------------------------------------------------
PAGE = 4096


def kind_byte(kind, test=lambda byte: True):
    """The first byte that is `kind` modulo 5 and passes `test` (the operand bits it carries)."""
    return bytes([next(b for b in range(256) if b % 5 == kind and test(b))])


def flip(offset, bit):
    return kind_byte(0, lambda b: b >> 5 == bit) + le32(offset)


def overwrite(offset, data):
    return kind_byte(1) + le32(offset) + bytes([len(data) - 1]) + data


def page_copy(source, target):
    return kind_byte(2) + bytes([source, target])


def truncate(length, to_page=False):
    return kind_byte(3, lambda b: bool(b & 0x80) == to_page) + le32(length)


def word(offset, value_index, wide=False):
    """Values: 0, all ones, 1, the page count, the page count + 1, the size, 2^31 - 1, 0x8000."""
    return kind_byte(4, lambda b: (b >> 4) & 7 == value_index and bool(b & 8) == wide) + le32(offset)


def damage_seeds():
    t = "recmgr_damaged_file_fuzz"
    write(t, "undamaged", b"")
    write(t, "leaf_bit", flip(3 * PAGE + 200, 3))
    write(t, "branch_bit", flip(2 * PAGE + 20, 1))
    write(t, "meta_bits", flip(16 + 40, 2) + flip(PAGE + 16 + 120, 0))
    write(t, "page_header_ff", overwrite(4 * PAGE, b"\xff" * 16))
    write(t, "page_copies", page_copy(3, 4) + page_copy(5, 2))
    write(t, "page_over_meta", page_copy(4, 0) + page_copy(4, 1))
    write(t, "truncated_to_pages", truncate(3 * PAGE, True))
    write(t, "truncated_mid_page", truncate(5 * PAGE + 77))
    write(t, "page_numbers", b"".join(word(p * PAGE, v, True) for p, v in ((2, 3), (3, 4), (4, 0))))
    write(t, "lower_upper", word(3 * PAGE + 12, 7) + word(4 * PAGE + 12, 1))
    write(t, "overflow_count", word(5 * PAGE + 12, 6) + word(6 * PAGE, 5, True))


# --- fields_fuzz -------------------------------------------------------------------------------
def decimal_operands(scale, units, digits):
    return bytes([scale]) + units.to_bytes(16, "big", signed=True) + bytes([digits])


def fields_seeds():
    t = "fields_fuzz"
    d = decimal_operands
    write(t, "zoned", bytes([0, 0, 5]) + b"00042" + d(2, 1234567, 39) +
          bytes([0, 1, 3]) + b"00r" + d(0, -12345, 39) + bytes([0, 1, 3]) + b"00p" + d(18, 10**37, 39) +
          bytes([0, 4, 4]) + b" A:9" + d(3, -5, 2))
    write(t, "zoned_wide", bytes([0, 1, 40]) + b"9" * 39 + b"y" + d(18, 10**38 - 1, 39))
    write(t, "packed", bytes([1, 1, 4]) + b"\x01\x23\x4c" + d(0, 1234, 39) + bytes([1, 0, 5]) +
          b"\x12\x34\x5f" + d(2, -99999, 39) + bytes([1, 1, 3]) + b"\x00\x0d" + d(0, 0, 0) +
          bytes([1, 5, 6]) + b"\xfa\xbc\xdb\x1b" + d(1, -7, 39))
    write(t, "binary", bytes([2, 0]) + b"\xfe\xff" + (65537).to_bytes(8, "big") + bytes([2, 1]) +
          b"\x00\x00\x00\x80" + (2**40 + 5).to_bytes(8, "big"))
    write(t, "text", bytes([3, 6, 4]) + b"0101" + bytes([3]) + bytes([3, 0x80 | 4, 6]) + b"abcdef" +
          bytes([8]) + bytes([3, 0, 0, 0]))
    write(t, "decimal", bytes([4, 6]) + b"-12.50" + d(2, 1250, 39) + d(1, -3, 39) + bytes([4]) +
          bytes([4, 41]) + b"1" * 38 + b".0" + b"\0" + d(18, 10**38 - 1, 39) + d(18, -(10**38 - 1), 39) +
          bytes([18]) + bytes([4, 3]) + b"+0." + d(0, 0, 0) + d(0, 0, 0) + bytes([0]))


if __name__ == "__main__":
    calls_seeds()
    create_seeds()
    position_block_seeds()
    damage_seeds()
    fields_seeds()
