// The classifier of scan.h with NEON: 64 bytes in one interleaving load, a
// few compares each, and each mask gathered from the compares in a few
// shifts and inserts.
#include "scan_neon.h"

#ifdef PARITYGEN_ARM_KERNELS

#include <arm_neon.h>

namespace {

// Bytes from lo to lo + n - 1, unsigned: c - lo is below n.
PG_NEON inline uint8x16_t within(uint8x16_t c, std::uint8_t lo, std::uint8_t n)
{
    return vcltq_u8(vsubq_u8(c, vdupq_n_u8(lo)), vdupq_n_u8(n));
}

// The top bits of four registers of the interleaving load, register k
// holding bytes 4i + k, as bit i of the 64 bytes: each insert by a shift
// puts a register's top bit below the one before, until each byte holds the
// top bits of its four bytes twice, and a narrowing shift keeps a nibble of
// each byte, in order.
PG_NEON inline std::uint64_t bits(uint8x16_t m0, uint8x16_t m1, uint8x16_t m2, uint8x16_t m3)
{
    const uint8x16_t t0 = vsriq_n_u8(m1, m0, 1);
    const uint8x16_t t1 = vsriq_n_u8(m3, m2, 1);
    const uint8x16_t t2 = vsriq_n_u8(t1, t0, 2);
    const uint8x16_t t3 = vsriq_n_u8(t2, t2, 4);
    return vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(t3), 4)), 0);
}

#if !defined(__aarch64__)
// The bits set in x by NEON's count of each byte and pairwise adds: 32-bit
// ARM's baseline has no instruction for it, and the library's is slower.
PG_NEON inline int count_neon(std::uint64_t x)
{
    const uint8x8_t c = vcnt_u8(vcreate_u8(x));
    return static_cast<int>(vget_lane_u64(vpaddl_u32(vpaddl_u16(vpaddl_u8(c))), 0));
}
#endif

} // namespace

PG_NEON void scan_blocks_neon(scan_carry &b, const unsigned char *p, std::size_t n)
{
    for (std::size_t i = 0; i < n; i += 64) {
        const uint8x16x4_t c = vld4q_u8(p + i);
        uint8x16_t digit[4];
        uint8x16_t space[4];
        uint8x16_t odd[4];
        uint8x16_t zero[4];
        for (int k = 0; k < 4; ++k) {
            digit[k] = within(c.val[k], '0', 10);
            space[k] = vorrq_u8(vceqq_u8(c.val[k], vdupq_n_u8(' ')), within(c.val[k], '\t', 5));
            odd[k] = vshlq_n_u8(c.val[k], 7);
            zero[k] = vceqq_u8(c.val[k], vdupq_n_u8('0'));
        }
        const masks m = {bits(digit[0], digit[1], digit[2], digit[3]), bits(space[0], space[1], space[2], space[3]),
                         bits(odd[0], odd[1], odd[2], odd[3]), bits(zero[0], zero[1], zero[2], zero[3])};
#if defined(__aarch64__)
        scan_block(b, m);
#else
        scan_block<prefix_xor, count_neon>(b, m);
#endif
    }
}

#endif
