#!/usr/bin/env python3
"""Makes geschuetzt-cryptoapi-128.xls and -40.xls from starters.xls: the workbook
as Excel 2003 and later save one whose structure alone is protected, encrypted
with RC4 through the CryptoAPI (128- and 40-bit keys) under the password of
files that have none. Checked afterwards with msoffcrypto-tool
(python3-msoffcrypto-tool), an independent reader, which must decrypt them.
Run: /usr/bin/python3 make_cryptoapi.py"""
import hashlib, io, os, struct
import olefile
import msoffcrypto

here = os.path.dirname(os.path.abspath(__file__))
PASSWORD = "VelvetSweatshop".encode("utf-16-le")
PLAIN = {0x0809, 0x002F, 0x0194, 0x0195, 0x00E1, 0x0196, 0x0138}


def rc4(key, data):
    s, j = list(range(256)), 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) % 256
        s[i], s[j] = s[j], s[i]
    out, i, j = bytearray(), 0, 0
    for b in data:
        i = (i + 1) % 256
        j = (j + s[i]) % 256
        s[i], s[j] = s[j], s[i]
        out.append(b ^ s[(s[i] + s[j]) % 256])
    return bytes(out)


def records(stream):
    at = 0
    while at + 4 <= len(stream):
        kind, length = struct.unpack_from("<HH", stream, at)
        yield at, kind, length
        at += 4 + length


def encrypted(stream, bits):
    salt = bytes(range(16))
    h0 = hashlib.sha1(salt + PASSWORD).digest()

    def key(block):
        h = hashlib.sha1(h0 + struct.pack("<I", block)).digest()
        return h[:5] + b"\0" * 11 if bits == 40 else h[:bits // 8]

    verifier = bytes(range(100, 116))
    secret = rc4(key(0), verifier + hashlib.sha1(verifier).digest())
    csp = "Microsoft Enhanced Cryptographic Provider v1.0\0".encode("utf-16-le")
    header = struct.pack("<IIIIIIII", 4, 0, 0x6801, 0x8004, bits, 1, 0, 0) + csp
    data = (struct.pack("<HHHII", 1, 4, 2, 4, len(header)) + header +
            struct.pack("<I", 16) + salt + secret[:16] + struct.pack("<I", 20) + secret[16:])
    filepass = struct.pack("<HH", 0x002F, len(data)) + data
    # FILEPASS right after the first BOF; the sheets' positions move by its length.
    first_end = 4 + struct.unpack_from("<H", stream, 2)[0]
    out = bytearray(stream[:first_end] + filepass + stream[first_end:])
    for at, kind, length in records(bytes(out)):
        if kind == 0x0085:
            struct.pack_into("<I", out, at + 4, struct.unpack_from("<I", out, at + 4)[0] + len(filepass))
    before = bytes(out)
    blocks = {}
    for at, kind, length in list(records(bytes(out))):
        if at < first_end + len(filepass) or kind in PLAIN:
            continue
        first = at + 4 + (4 if kind == 0x0085 else 0)
        for p in range(first, at + 4 + length):
            block = p // 1024
            if block not in blocks:
                blocks[block] = rc4(key(block), bytes(1024))
            out[p] ^= blocks[block][p % 1024]
    return before, bytes(out), (first_end, first_end + len(filepass))


def compound_file(stream):
    """A compound file of one stream "Workbook", 512-byte sectors: FAT, directory, stream."""
    stream = stream.ljust(max(4096, -(-len(stream) // 512) * 512), b"\0")
    sectors = len(stream) // 512
    assert sectors + 2 <= 128
    header = (b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16 +
              struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + b"\0" * 10 +
              struct.pack("<IIIIIIIII", 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0, 0))
    header += struct.pack("<I", 0) + b"\xff" * (512 - len(header) - 4)
    fat = struct.pack("<II", 0xFFFFFFFD, 0xFFFFFFFE)
    for i in range(sectors):
        fat += struct.pack("<I", 0xFFFFFFFE if i + 1 == sectors else i + 3)
    fat = fat.ljust(512, b"\xff")

    def entry(name, kind, start, size, child=0xFFFFFFFF):
        n = name.encode("utf-16-le")
        e = n.ljust(64, b"\0") + struct.pack("<HBB", len(n) + 2, kind, 1)
        e += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child)
        return e.ljust(116, b"\0") + struct.pack("<III", start, size, 0)

    directory = (entry("Root Entry", 5, 0xFFFFFFFE, 0, 1) +
                 entry("Workbook", 2, 2, len(stream))).ljust(512, b"\0")
    return header + fat + directory + stream


plain = olefile.OleFileIO(os.path.join(here, "starters.xls")).openstream("Workbook").read()
for bits in (128, 40):
    path = os.path.join(here, "geschuetzt-cryptoapi-%d.xls" % bits)
    before, after, filepass = encrypted(plain, bits)
    with open(path, "wb") as f:
        f.write(compound_file(after))
    office = msoffcrypto.OfficeFile(open(path, "rb"))
    office.load_key(password="VelvetSweatshop")
    out = io.BytesIO()
    office.decrypt(out)
    back = olefile.OleFileIO(out.getvalue()).openstream("Workbook").read()[:len(before)]
    # Everything but FILEPASS itself comes back as it was before encryption.
    assert back[:filepass[0]] == before[:filepass[0]] and back[filepass[1]:] == before[filepass[1]:]
    print(path, "decrypted by msoffcrypto-tool to the workbook it was made from")
