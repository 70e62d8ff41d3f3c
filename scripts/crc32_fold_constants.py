#!/usr/bin/env python3
"""Fold and reduction constants for the carry-less-multiply CRC-32 routines.

The CRC is the reflected one of zlib and PNG: polynomial P = 0x104C11DB7, processed with the
least significant bit first. A running remainder held in a 128-bit lane is moved forward by D
bits by multiplying its two 64-bit halves by x^(D+32) mod P and x^(D-32) mod P. In the
reflected bit order every constant is bit-reversed over 32 bits and shifted left once, because a
carry-less product of two reflected operands lands one bit lower than the reflected product.

Output: one C++ line per constant pair, ready to paste into digest/arch/x86/crc32_*.cpp.
Run: python3 scripts/crc32_fold_constants.py
"""

POLY = 0x104C11DB7  # x^32 + x^26 + ... + 1, normal (not reflected) order


def xpow_mod(n: int) -> int:
    """x^n mod P as a 32-bit polynomial in normal order."""
    r = 1
    for _ in range(n):
        r <<= 1
        if r & (1 << 32):
            r ^= POLY
    return r


def reflect(value: int, width: int) -> int:
    out = 0
    for i in range(width):
        if value >> i & 1:
            out |= 1 << (width - 1 - i)
    return out


def fold_constant(n: int) -> int:
    """The 33-bit multiplier that stands for x^n mod P in the reflected domain."""
    return reflect(xpow_mod(n), 32) << 1


def barrett_mu() -> int:
    """floor(x^64 / P), reflected over 33 bits: the Barrett quotient estimate."""
    q, r = 0, 1 << 64
    for bit in range(64, 31, -1):
        if r >> bit & 1:
            r ^= POLY << (bit - 32)
            q |= 1 << (bit - 32)
    return reflect(q, 33)


def fold_pair(distance_bits: int) -> tuple[int, int]:
    """(low-half, high-half) multipliers that fold a 128-bit lane forward by distance_bits."""
    return fold_constant(distance_bits + 32), fold_constant(distance_bits - 32)


def main() -> None:
    for name, distance in [("fold 128 bits", 128), ("fold 256 bits", 256),
                           ("fold 384 bits", 384), ("fold 512 bits", 512),
                           ("fold 1024 bits", 1024), ("fold 2048 bits", 2048)]:
        lo, hi = fold_pair(distance)
        print(f"// {name}: x^{distance + 32}, x^{distance - 32} mod P")
        print(f"{{0x{lo:09x}, 0x{hi:09x}}},")
    print("// 64 -> 32 bits: x^64 mod P")
    print(f"0x{fold_constant(64):09x},")
    print("// Barrett: reflected P (33 bits), floor(x^64 / P) reflected")
    print(f"{{0x{reflect(POLY, 33):09x}, 0x{barrett_mu():09x}}},")


if __name__ == "__main__":
    main()
